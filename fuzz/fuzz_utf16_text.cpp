// The reader that the program's text files share: the UTF-16LE file as a
// text, and the text cut into its records, at the extension list's line limit
// and at a small one that the fuzzer reaches often.

#include "fuzz_support.h"
#include "platform/utf16_text_file.h"

namespace {

void CheckSplit(const QString& text, qsizetype longestLine) {
    const Utf16Records split = SplitRecords(text, longestLine);
    for (const QString& record : split.records) {
        FuzzCheck(record.size() < longestLine && !record.contains(u'\n'),
                  "a record is one line shorter than the limit");
    }
    const QString joined = JoinRecords(split.records);
    FuzzCheck(split.malformed ? text.startsWith(joined) && text != joined : text == joined,
              "the records are the text up to the first malformed line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = WriteFuzzInput(QStringLiteral("text.txt"), data, size);
    const Utf16Text file = ReadUtf16File(path);
    FuzzCheck(!file.failure, "a readable file reads");

    const bool marked = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    const QString units = marked ? Utf16FromBytes(data + 2, size - 2) : Utf16FromBytes(data, size);
    const qsizetype nul = units.indexOf(QChar(0));
    FuzzCheck(file.text == (nul < 0 ? units : units.left(nul)),
              "the text is the code units after the mark, up to the first NUL");

    CheckSplit(file.text, 256);
    CheckSplit(file.text, 4);
    return 0;
}
