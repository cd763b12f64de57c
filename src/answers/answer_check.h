#pragma once
// The check of one keystroke against the model answer in test mode. Only the
// ASCII letters are typed by the learner; everything else of the model answer
// is filled in, so any other character must match exactly, code unit by code
// unit.

#include <QStringView>

#include <optional>

enum class Verdict { Accepted, Miss, Ignored };

struct CheckedCharacter {
    Verdict verdict;
    char16_t stored = 0; // when accepted: the character in the model answer's case
};

// A fill region of the answer, filled in whole, lies between two of these.
inline constexpr char16_t kFillRegionMark = u'@';

inline bool IsAsciiLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// What a wrong key other than a letter is: a miss, as the rules have it, or
// let go like a wrong space, for a learner who types punctuation from habit.
enum class WrongNonLetter { Miss, Ignored };

// `typed` against the model answer's character at `caret` (U+0000 past its end).
// A letter key arrives in upper case and takes the case of the model answer; a
// wrong space is ignored, any other wrong character is a miss, or ignored too
// when `wrongNonLetter` says so.
CheckedCharacter CheckCharacter(char16_t typed, QStringView modelAnswer, qsizetype caret,
                                WrongNonLetter wrongNonLetter = WrongNonLetter::Miss);

// How much of `answer` a test-mode input left as `typed` still holds after the
// answer may have changed: the beginning they share, cut back to just after
// its last letter outside a fill region (what follows it is filled in again).
qsizetype KeptBeginning(QStringView answer, QStringView typed);
