/*
 * Compares typed text with the model answer by UTF-16 code units, either one key at a time or as
 * the beginning that both share.
 */
#include "answers/answer_check.h"

CheckedCharacter CheckCharacter(char16_t typed, QStringView modelAnswer, qsizetype caret,
                                WrongNonLetter wrongNonLetter) {
    const char16_t expected = caret < modelAnswer.size() ? modelAnswer[caret].unicode() : u'\0';
    if (typed >= u'A' && typed <= u'Z') {
        if (expected == typed) return {Verdict::Accepted, typed};
        // ASCII small letters lie 32 above the capitals: a typed "R" (82) matches an expected "r"
        // (114).
        if (expected == typed + 32) return {Verdict::Accepted, expected};
        return {Verdict::Miss};
    }
    // Past the answer's end expected is U+0000, which a typed U+0000 must not match.
    if (typed == expected && typed != u'\0') return {Verdict::Accepted, typed};
    const bool ignored =
        typed == u' ' || (wrongNonLetter == WrongNonLetter::Ignored && !QChar(typed).isLetter());
    return {ignored ? Verdict::Ignored : Verdict::Miss};
}

qsizetype KeptBeginning(QStringView answer, QStringView typed) {
    qsizetype kept = 0;
    bool inRegion = false;
    for (qsizetype i = 0; i < answer.size() && i < typed.size() && answer[i] == typed[i]; ++i) {
        const char16_t c = answer[i].unicode();
        if (c == kFillRegionMark) {
            inRegion = !inRegion;
        } else if (!inRegion && IsAsciiLetter(c)) {
            kept = i + 1;
        }
    }
    return kept;
}
