// The range file beside a medium, read as opening the medium reads it
// (RangeList::LoadRangeFile), and its parser on the raw bytes taken as
// UTF-16LE as well, whatever encoding the reader finds in them.

#include "fuzz_support.h"
#include "ranges/range_list.h"

namespace {

void CheckRecords(const QList<rangelist>& records) {
    for (const rangelist& record : records) {
        FuzzCheck(record.name.size() <= kLongestRangeName, "no name is longer than 127");
        FuzzCheck(!record.name.contains(u'\n') && !record.name.contains(kFieldSeparator),
                  "a name holds no line feed and no separator");
    }
    // A save writes what was read: it must read back as the same records.
    const RangeFileContent again = ParseRangeText(RangeFileText(records));
    FuzzCheck(!again.malformed && again.records == records, "records read write back unchanged");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = WriteFuzzInput(QStringLiteral("media/clip.prl"), data, size);
    RangeList list;
    const bool whole = list.LoadRangeFile(path);
    FuzzCheck(TakeMessageCount() == (whole ? 0 : 1), "a file that is not whole is reported once");
    FuzzCheck(list.Rows().size() == list.Records().size() + 1, "the rows are None and the records");
    CheckRecords(list.Records());

    const RangeFileContent raw = ParseRangeText(Utf16FromBytes(data, size));
    CheckRecords(raw.records);
    return 0;
}
