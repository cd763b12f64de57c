#pragma once
// "字幕・台本から範囲を作る": a subtitle file read as the sentences it would
// make, shown cue by cue (number, start, end, text) with the encoding it was
// read in, and read or timed again at once when the file, the encoding, the
// paddings or the joining of fragments change. OK (Return) takes them.

#include "sentences/sentence_timing.h"
#include "sentences/subtitle_reader.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TextTable;

struct SubtitleImportRequest {
    QWidget* owner = nullptr;
    QString mediaPath;
    MediaTime mediumLength = 0;
    // The file read first; the dialog can choose another.
    QString subtitlePath;
};

class CSubtitleImportDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CSubtitleImportDlg(const SubtitleImportRequest& request);

    const TimedSentences& Sentences() const { return m_timed; }
    const QList<TimedWord>& Words() const { return m_reading.words; }
    // Keeps the paddings and the joining for the next time, then closes.
    void accept() override;

  private:
    void Browse();
    void ReadFile();
    void Retime();

    SubtitleImportRequest m_request;
    SubtitleFileReading m_reading;
    TimedSentences m_timed;

    QLineEdit* m_path;
    QComboBox* m_encoding;
    QSpinBox* m_padBefore;
    QSpinBox* m_padAfter;
    QCheckBox* m_joinFragments;
    TextTable* m_table;
    QLabel* m_summary;
    QPushButton* m_ok;
};

// The dialog's line under its table: the sentences and the encoding, whether
// automatic captions were read as words, and the cues merged or left out.
QString SubtitleImportSummary(const SubtitleFileReading& reading, const TimedSentences& timed);

// What OK takes: the sentences, and the words of automatic captions with
// their own times (none for other subtitles).
struct SubtitleImport {
    QList<SubtitleCue> sentences;
    QList<TimedWord> words;
};

// What OK takes, nothing after Cancel.
using SubtitleImportHandler =
    std::function<std::optional<SubtitleImport>(const SubtitleImportRequest&)>;

// Replaces the dialog (tests) and returns the handler it replaces; an empty
// handler brings the real dialog back.
SubtitleImportHandler SetSubtitleImportHandler(SubtitleImportHandler handler);
std::optional<SubtitleImport> AskSubtitleImport(const SubtitleImportRequest& request);
