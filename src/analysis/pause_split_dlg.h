#pragma once
// "無音で文に区切る": the sentences that the pauses of the open medium make,
// with the threshold, the shortest pause and sentence, the longest sentence
// and the paddings, found again at once when a value changes or the pass
// over the sound goes on; a transcript pasted or read from a file gives each
// sentence its text, and its sentences can be made as many by joining the
// shortest pauses or cutting the longest sentences. Or, with a transcript,
// the sentences are where its words are heard: the whole transcript is
// aligned to the sound in the background (words/transcript_alignment_pass.h),
// with its progress shown and a button that stops it; the pauses' sentences
// stand until it is done. A table shows the ranges that OK (Return) makes,
// a line says which of the two ways made them, and the dialog stands clear of
// the position bar whose marks it draws.

#include "analysis/transcript_pairing.h"
#include "words/transcript_alignment.h"

#include <QDialog>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class SoundPass;
class TextTable;
class TranscriptAlignmentPass;

struct PauseSplitRequest {
    QWidget* owner = nullptr;
    QString mediaPath;
    MediaTime mediumLength = 0;
    // The pass over the medium's sound, under way or done.
    QPointer<SoundPass> pass;
    // Shows the sentences the dialog would make (on the position bar); an empty list at the end.
    std::function<void(const QList<SubtitleCue>&)> preview;
    // The position bar on the screen, which the dialog leaves in sight; empty when there is none.
    QRect barOnScreen;
    // The blocks in which the transcript's words are aligned to the sound.
    MediaTime wordBlock = kTranscriptBlock;
};

class CPauseSplitDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CPauseSplitDlg(const PauseSplitRequest& request);
    ~CPauseSplitDlg() override;

    // The sentences as the dialog shows them, with the transcript's texts when there is one.
    const QList<SubtitleCue>& Sentences() const { return m_sentences; }
    // Reads a transcript file into the text box (the subtitle files' encodings).
    bool ReadTranscript(const QString& path);
    // Keeps the transcript's reading (by sentences or by lines) for the next time, then closes.
    void accept() override;

  private:
    PauseFinderOptions Options() const;
    void Find();
    // The summary of the sentences found by their pauses.
    QString PauseSummary(const FoundSentences& found, qsizetype texts,
                         const Envelope& envelope) const;
    // The transcript's sentences by their words, once aligned; nothing before.
    std::optional<QList<SubtitleCue>> SentencesByWords(const QStringList& texts);
    void AlignWords();
    void StopWords(const QString& note);
    void WordsFinished(bool ok);
    void ChooseTranscript();
    void StandClearOfBar();

    PauseSplitRequest m_request;
    QList<SubtitleCue> m_sentences;

    QCheckBox* m_automatic;
    QSpinBox* m_threshold;
    QSpinBox* m_shortestPause;
    QSpinBox* m_shortestSentence;
    QSpinBox* m_longestSentence;
    QSpinBox* m_padBefore;
    QSpinBox* m_padAfter;
    QPlainTextEdit* m_transcript;
    QCheckBox* m_transcriptLines;
    QCheckBox* m_matchTranscript;
    QRadioButton* m_byPauses;
    QRadioButton* m_byWords;
    QPushButton* m_stopWords;
    TextTable* m_table;
    QLabel* m_way;
    QLabel* m_summary;
    QPushButton* m_ok;

    TranscriptAlignmentPass* m_words;
    // Waits for the typing to pause before the transcript is aligned again.
    QTimer* m_wordsDelay;
    // The transcript's sentences that the alignment under way, or done, is for.
    QStringList m_wordsTexts;
    bool m_wordsDone = false;
    // Why the words' way was left, until the way is chosen again.
    QString m_wordsNote;
};

// The sentences after OK, none after Cancel.
using PauseSplitHandler =
    std::function<std::optional<QList<SubtitleCue>>(const PauseSplitRequest&)>;
// Replaces the dialog (tests) and returns the handler it replaces; an empty
// handler brings the real dialog back.
PauseSplitHandler SetPauseSplitHandler(PauseSplitHandler handler);
std::optional<QList<SubtitleCue>> AskPauseSplit(const PauseSplitRequest& request);
