#pragma once
// The sentence answers of a medium's named ranges, kept beside the medium in
// a file of their own ("<base>.sentences.tsv") so that the range file and the
// model answer file keep their formats. UTF-8 text, one line per range:
//
//     # comment lines and blank lines are skipped
//     <start><TAB><end><TAB><sentence>
//
// start and end in 100 ns as the range file has them: a line belongs to the
// range with those times (the first such line to the first such range in the
// range file's order, and so on). In the sentence "\t", "\n" and "\\" stand
// for a tab, a line break and a backslash. A line that does not read so is
// skipped. The range list (range_list.h) reads and writes the file together
// with the range file.

#include "base/media_time.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

struct SentenceAnswer {
    MediaTime start = 0;
    MediaTime end = 0;
    QString text;

    friend bool operator==(const SentenceAnswer&, const SentenceAnswer&) = default;
};

struct SentenceAnswersContent {
    QList<SentenceAnswer> answers;
    int malformedLines = 0;
};

SentenceAnswersContent ParseSentenceAnswers(QStringView text);
QByteArray SentenceAnswersBytes(const QList<SentenceAnswer>& answers);
