// The model answer file beside a medium ("<name>.fofk"), read as opening the
// medium reads it; what was read is written and read back, and written over
// the file itself, which is first kept when it was read as UTF-8.

#include "answers/model_answer_file.h"
#include "fuzz_support.h"
#include "platform/utf16_text_file.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = WriteFuzzInput(QStringLiteral("media/clip.fofk"), data, size);
    const QString backup = path + QStringLiteral(".bak");
    QFile::remove(backup);
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const std::optional<QString> answer = ReadModelAnswerFile(path);
    const bool text = DecodeTextFile(bytes).has_value();
    FuzzCheck(answer.has_value() == text && TakeMessageCount() == (text ? 0 : 1),
              "a file of text always reads, and anything else is reported once");
    if (!answer) return 0;
    FuzzCheck(answer->size() <= kLongestModelAnswer, "at most 2000 code units are used");
    FuzzCheck(!answer->contains(QChar(0)), "the text ends at the first NUL");

    const QString copy = FuzzFolder() + QStringLiteral("/media/copy.fofk");
    FuzzCheck(WriteModelAnswerFile(copy, *answer), "the answer is written");
    FuzzCheck(ReadModelAnswerFile(copy) == answer, "the answer written reads back unchanged");

    FuzzCheck(WriteModelAnswerFile(path, *answer), "the answer is written over its file");
    const bool utf8 = EncodingOf(bytes) == TextEncoding::Utf8;
    QFile kept(backup);
    FuzzCheck(utf8 ? kept.open(QIODevice::ReadOnly) && kept.readAll() == bytes.toByteArray()
                   : !kept.exists(),
              "a file read as UTF-8 is kept whole before it is written over, and no other");
    FuzzCheck(TakeMessageCount() == 0, "the writes show no box");
    return 0;
}
