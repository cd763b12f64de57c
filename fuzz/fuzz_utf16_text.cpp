// The reader that the program's text files share: the file as a text in the
// encoding its bytes show, and the text cut into its records, at the
// extension list's line limit and at a small one that the fuzzer reaches often.

#include "fuzz_support.h"
#include "platform/utf16_text_file.h"

namespace {

void CheckSplit(const QString& text, qsizetype longestLine) {
    const Utf16Records split = SplitRecords(text, longestLine);
    for (const QString& record : split.records) {
        FuzzCheck(record.size() < longestLine && !record.contains(u'\n'),
                  "a record is one line shorter than the limit");
    }
    const TextUpToNul cut = CutAtNul(text);
    const QString joined = JoinRecords(split.records);
    FuzzCheck(cut.text.startsWith(joined), "the records are the text up to the first NUL");
    FuzzCheck(split.malformed == (cut.text != joined || cut.cutShort),
              "the text is malformed where a line is, or when anything follows its NUL");
}

// The bytes as UTF-8, when they are valid UTF-8. A letter goes first, so that
// a byte order mark among them is text, as it is after the reader's own mark.
std::optional<QString> ValidUtf8(QByteArrayView bytes) {
    const QByteArray lettered = "x" + bytes.toByteArray();
    const QString text = QString::fromUtf8(lettered);
    if (text.toUtf8() != lettered) return std::nullopt;
    return text.mid(1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = WriteFuzzInput(QStringLiteral("text.txt"), data, size);
    const Utf16Text file = ReadUtf16File(path);

    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    if (EncodingOf(bytes) == TextEncoding::Utf16Le) {
        FuzzCheck(!file.failure, "UTF-16LE always reads");
        const bool marked = bytes.startsWith("\xFF\xFE");
        FuzzCheck(file.text ==
                      (marked ? Utf16FromBytes(data + 2, size - 2) : Utf16FromBytes(data, size)),
                  "the text is every code unit after the mark");
    } else {
        const QByteArrayView body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
        const std::optional<QString> utf8 = ValidUtf8(body);
        FuzzCheck(utf8 ? !file.failure && file.text == *utf8
                       : file.failure == FileFailure::Malformed,
                  "UTF-8 is the text after the mark when it is valid, and malformed when not");
    }

    CheckSplit(file.text, 256);
    CheckSplit(file.text, 4);
    return 0;
}
