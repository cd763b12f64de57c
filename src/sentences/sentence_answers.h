#pragma once
// The sentence answers of a medium's named ranges, kept beside the medium in
// a file of their own ("<base>.sentences.tsv") so that the range file and the
// model answer file keep their formats. UTF-8 text, one line per range:
//
//     # comment lines and blank lines are skipped
//     <start><TAB><end><TAB><sentence>
//
// start and end in 100 ns as the range file has them, so a range finds its
// sentence by its times whatever it is named; in the sentence "\t", "\n" and
// "\\" stand for a tab, a line break and a backslash. A line that does not
// read so is skipped; a file with such lines is reported once and kept as
// "<path>.bak" before the program first writes over it. The file is written
// whole through a temporary file, and removed when no answer is left.

#include "sentences/subtitle_cue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// A sentence answer is keyed by its range's start and end, as a cue is timed.
using SentenceAnswer = SubtitleCue;

struct SentenceAnswersContent {
    QList<SentenceAnswer> answers;
    int malformedLines = 0;
};

SentenceAnswersContent ParseSentenceAnswers(QStringView text);
QByteArray SentenceAnswersBytes(const QList<SentenceAnswer>& answers);

class SentenceAnswers {
  public:
    // Reads the file of a newly opened medium; a failure is reported.
    void Load(const QString& path);
    // The medium closed: nothing is written.
    void Clear();

    const QString& FilePath() const { return m_path; }
    std::optional<QString> For(MediaTime start, MediaTime end) const;
    const QList<SentenceAnswer>& All() const { return m_answers; }

    // The answer of [start, end] becomes `text`; an empty text removes it.
    // True when the file was written.
    bool Set(MediaTime start, MediaTime end, const QString& text);
    // Each of `answers` replaces the answer of its range, or all answers are
    // replaced (`replace`: the file as it was is kept as "<path>.bak").
    bool Put(const QList<SentenceAnswer>& answers, bool replace);

  private:
    void SetOne(const SentenceAnswer& answer);
    bool Write();

    QList<SentenceAnswer> m_answers;
    QString m_path;
    // The file did not read whole: keep it aside before writing over it.
    bool m_keepBeforeWriting = false;
};
