// The favorites file in the data folder, read as the favorites pane reads it
// at start (FavoriteList::LoadFavorites), and its parser on the raw text.

#include "favorites/favorite_file.h"
#include "favorites/favorite_list.h"
#include "fuzz_support.h"
#include "platform/utf16_text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString dataFolder = FuzzFolder() + QStringLiteral("/Documents/Talvane");
    const QString path =
        WriteFuzzInput(QStringLiteral("Documents/Talvane/favlist.txt"), data, size);
    FavoriteList list(dataFolder);
    list.LoadFavorites();
    const Utf16Text read = ReadUtf16File(path);
    const FavoriteFileContent parsed = ParseFavorites(read.text);
    FuzzCheck(TakeMessageCount() == (read.failure || parsed.malformed ? 1 : 0),
              "a file that is not text or malformed is reported once");
    FuzzCheck(list.Records() == parsed.records, "the list holds the records in file order");
    FuzzCheck(list.Rows().size() == list.Records().size(), "one row per record");

    // Fields end only at the separator, so the records are the text they came
    // from, up to its first NUL.
    const QString units = Utf16FromBytes(data, size);
    const QStringView text = CutAtNul(units).text;
    const FavoriteFileContent raw = ParseFavorites(units);
    const QString written = FavoritesText(raw.records);
    FuzzCheck(raw.malformed ? text.startsWith(written) : text == written,
              "the records write back as the text they were read from");
    for (const favlist& record : raw.records) {
        FuzzCheck(record.disp.size() <= kLongestFavoriteDisp &&
                      record.fullpath.size() <= kLongestFavoritePath &&
                      record.sub.size() <= kLongestFavoriteSub,
                  "no field is longer than its limit");
    }
    return 0;
}
