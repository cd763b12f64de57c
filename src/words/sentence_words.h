#pragma once
// The words of a sentence as the learner types them: runs of letters and
// digits, with the apostrophes inside them ("don't", "rock'n'roll"). A hyphen
// or any other mark stands between words.

#include <QList>
#include <QString>

struct SentenceWord {
    QString text;
    qsizetype offset = 0; // where it starts in the sentence, in code units
};

QList<SentenceWord> SentenceWords(const QString& sentence);
