// The model answer file beside a medium ("<name>.fofk"), read as opening the
// medium reads it; what was read is written and read back.

#include "answers/model_answer_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = WriteFuzzInput(QStringLiteral("media/clip.fofk"), data, size);
    const std::optional<QString> answer = ReadModelAnswerFile(path);
    FuzzCheck(answer.has_value() && TakeMessageCount() == 0, "a readable file always reads");
    FuzzCheck(answer->size() <= kLongestModelAnswer, "at most 2000 code units are used");
    FuzzCheck(!answer->contains(QChar(0)), "the text ends at the first NUL");

    const QString copy = FuzzFolder() + QStringLiteral("/media/copy.fofk");
    FuzzCheck(WriteModelAnswerFile(copy, *answer), "the answer is written");
    FuzzCheck(ReadModelAnswerFile(copy) == answer, "the answer written reads back unchanged");
    return 0;
}
