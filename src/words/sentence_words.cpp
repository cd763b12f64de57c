/*
 * Splits a sentence in one scan from left to right, keeping each word's place in the original
 * string.
 */
#include "words/sentence_words.h"

namespace {

bool IsWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}

bool IsApostrophe(QChar c) {
    return c == u'\'' || c == u'\u2019';
}

} // namespace

QList<SentenceWord> SentenceWords(const QString& sentence) {
    QList<SentenceWord> words;
    qsizetype i = 0;
    while (i < sentence.size()) {
        if (!IsWordCharacter(sentence[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        // An apostrophe needs a word character after it: "dogs' tails" gives "dogs" at 0 and
        // "tails" at 6.
        while (i < sentence.size() && (IsWordCharacter(sentence[i]) ||
                                       (IsApostrophe(sentence[i]) && i + 1 < sentence.size() &&
                                        IsWordCharacter(sentence[i + 1]))))
            ++i;
        words.append({sentence.mid(start, i - start), start});
    }
    return words;
}
