#include "answers/answer_check.h"

CheckedCharacter CheckCharacter(char16_t typed, QStringView modelAnswer, qsizetype caret) {
    const char16_t expected = caret < modelAnswer.size() ? modelAnswer[caret].unicode() : u'\0';
    if (typed >= u'A' && typed <= u'Z') {
        if (expected == typed) return {Verdict::Accepted, typed};
        if (expected == typed + 32) return {Verdict::Accepted, expected};
        return {Verdict::Miss};
    }
    if (typed == expected && typed != u'\0') return {Verdict::Accepted, typed};
    return {typed == u' ' ? Verdict::Ignored : Verdict::Miss};
}
