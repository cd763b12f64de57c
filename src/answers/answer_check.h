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

inline bool IsAsciiLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// `typed` against the model answer's character at `caret` (U+0000 past its end).
// A letter key arrives in upper case and takes the case of the model answer; a
// wrong space is ignored, any other wrong character is a miss.
CheckedCharacter CheckCharacter(char16_t typed, QStringView modelAnswer, qsizetype caret);
