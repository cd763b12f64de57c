// The valid extension list "exlist.txt" in the data folder, read as the
// program reads it at start and before a folder scan, and then used.

#include "files/extension_list.h"
#include "fuzz_support.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString dataFolder = FuzzFolder() + QStringLiteral("/Documents/Talvane");
    WriteFuzzInput(QStringLiteral("Documents/Talvane/exlist.txt"), data, size);
    const ExtensionList list = LoadExtensionList(dataFolder);
    FuzzCheck(TakeMessageCount() == (list.file.whole ? 0 : 1), "a malformed list is reported once");
    FuzzCheck(list.file.listText == JoinRecords(list.entries), "the list as read is kept as text");

    // Every entry names files with its extension, and a path no longer than an entry matches none.
    for (qsizetype i = 0; i < std::min<qsizetype>(list.entries.size(), 8); ++i) {
        const QString& entry = list.entries[i];
        FuzzCheck(entry.size() < 256 && !entry.contains(u'\n'), "an entry is one short line");
        FuzzCheck(HasValidExtension(list.entries, QStringLiteral("clip.") + entry),
                  "a file with a listed extension is valid");
    }
    FuzzCheck(!HasValidExtension(list.entries, QString()), "an empty path is never valid");
    HasValidExtension(list.entries, QStringLiteral("/media/clip.wav"));
    return 0;
}
