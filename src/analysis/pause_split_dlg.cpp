/*
 * Splits a medium into sentences in a modal dialog, either at its pauses or where a transcript's
 * words are heard. Find is the centre: control changes and progress of the two background passes
 * lead to it, and it works out the sentences anew from the controls, the current envelope and the
 * transcript, then refreshes the table, summary, buttons and preview. The words' way is a small
 * state held in m_wordsTexts, m_wordsDone and m_wordsDelay, which SentencesByWords, AlignWords,
 * StopWords and WordsFinished move along. Callers enter through AskPauseSplit, whose seam lets a
 * handler stand in for the dialog.
 */
#include "analysis/pause_split_dlg.h"

#include "analysis/dialog_placement.h"
#include "analysis/sound_pass.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/file_chooser.h"
#include "files/sidecar_paths.h"
#include "platform/settings_store.h"
#include "platform/utf16_text_file.h"
#include "sentences/sentence_import.h"
#include "sentences/subtitle_reader.h"
#include "widgets/form_rows.h"
#include "widgets/text_table.h"
#include "words/transcript_alignment_pass.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Sentences() refers to a member of the dialog, so the list goes into the returned optional before
// the dialog is destroyed. The destructor then clears the preview, after OK as after Cancel.
std::optional<QList<SubtitleCue>> ShowRealDialog(const PauseSplitRequest& request) {
    CPauseSplitDlg dialog(request);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Sentences();
}

// A static inside the function is made at the first call, so a handler can be set from other
// static initialisation without depending on its order.
DialogSeam<std::optional<QList<SubtitleCue>>(const PauseSplitRequest&)>& Seam() {
    static DialogSeam<std::optional<QList<SubtitleCue>>(const PauseSplitRequest&)> seam(
        ShowRealDialog);
    return seam;
}

MediaTime Milliseconds(int ms) {
    return ms * kMillisecond;
}

// How long the typing in the transcript must pause before its words are aligned again.
constexpr int kWordsDelayMs = 600;

} // namespace

// The initial values are set before the signals that lead to Find are connected. Find touches
// nearly all the widgets, m_ok included, which stays null until the button box is made, so an
// earlier signal would reach a half-built dialog.
CPauseSplitDlg::CPauseSplitDlg(const PauseSplitRequest& request)
    : QDialog(request.owner), m_request(request),
      m_automatic(new QCheckBox(QStringLiteral("自動"), this)),
      m_threshold(
          NewSpinBox(this, QStringLiteral("threshold"), -60, -20, -40, QStringLiteral(" dBFS"))),
      m_shortestPause(
          NewSpinBox(this, QStringLiteral("shortestPause"), 200, 2000, 500, QStringLiteral(" ms"))),
      m_shortestSentence(NewSpinBox(this, QStringLiteral("shortestSentence"), 100, 5000, 300,
                                    QStringLiteral(" ms"))),
      m_longestSentence(NewSpinBox(this, QStringLiteral("longestSentence"), 5, 120,
                                   int(kLongestSentence / kMediaTimePerSecond),
                                   QStringLiteral(" 秒"))),
      m_padBefore(
          NewSpinBox(this, QStringLiteral("padBefore"), 0, 1000, 150, QStringLiteral(" ms"))),
      m_padAfter(NewSpinBox(this, QStringLiteral("padAfter"), 0, 1000, 250, QStringLiteral(" ms"))),
      m_transcript(new QPlainTextEdit(this)),
      m_transcriptLines(new QCheckBox(QStringLiteral("1行に1文"), this)),
      m_matchTranscript(new QCheckBox(QStringLiteral("台本の文の数に合わせる"), this)),
      m_byPauses(new QRadioButton(QStringLiteral("無音で"), this)),
      m_byWords(new QRadioButton(QStringLiteral("台本の単語で"), this)),
      m_stopWords(new QPushButton(QStringLiteral("中止"), this)),
      m_table(new TextTable(QStringLiteral("sentences"),
                            {QStringLiteral("名前"), QStringLiteral("開始"), QStringLiteral("終了"),
                             QStringLiteral("文")},
                            this)),
      m_way(new QLabel(this)), m_summary(new QLabel(this)), m_ok(nullptr),
      m_words(new TranscriptAlignmentPass(this)), m_wordsDelay(new QTimer(this)) {
    setWindowTitle(QStringLiteral("無音で文に区切る"));
    setObjectName(QStringLiteral("PauseSplit"));
    m_automatic->setObjectName(QStringLiteral("automatic"));
    m_automatic->setChecked(true);
    // Matches the ticked box above by hand, since the toggled handler that keeps the two in step
    // is not connected yet.
    m_threshold->setEnabled(false);
    m_shortestPause->setSingleStep(50);
    m_shortestSentence->setSingleStep(50);
    m_padBefore->setSingleStep(50);
    m_padAfter->setSingleStep(50);
    m_transcript->setObjectName(QStringLiteral("transcript"));
    m_transcript->setPlaceholderText(
        QStringLiteral("台本 (. ! ? 。 ！ ？ で文に区切る。折り返した行はつなぐ)"));
    // Tab moves on to the next control instead of typing a tab character into the transcript.
    m_transcript->setTabChangesFocus(true);
    m_transcriptLines->setObjectName(QStringLiteral("transcriptLines"));
    m_transcriptLines->setChecked(IsOne(Setting::kTranscriptLines));
    m_matchTranscript->setObjectName(QStringLiteral("matchTranscript"));
    m_byPauses->setObjectName(QStringLiteral("byPauses"));
    // The two radio buttons share this dialog as parent, so Qt makes them exclusive: checking one
    // unchecks the other, which StopWords relies on.
    m_byPauses->setChecked(true);
    m_byWords->setObjectName(QStringLiteral("byWords"));
    m_stopWords->setObjectName(QStringLiteral("stopWords"));
    // Push buttons in a QDialog are auto-default, and one with the focus would take Return from
    // OK.
    m_stopWords->setAutoDefault(false);
    m_stopWords->setEnabled(false);
    m_way->setObjectName(QStringLiteral("way"));
    // Starting a running timer begins its interval again, so a burst of edits leads to one
    // alignment, kWordsDelayMs after the last of them.
    m_wordsDelay->setSingleShot(true);
    m_wordsDelay->setInterval(kWordsDelayMs);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);

    auto* thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(m_automatic);
    thresholdRow->addWidget(m_threshold);
    thresholdRow->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("しきい値"), thresholdRow);
    form->addRow(QStringLiteral("最短の無音"), m_shortestPause);
    form->addRow(QStringLiteral("最短の文"), m_shortestSentence);
    form->addRow(QStringLiteral("最長の文"), m_longestSentence);
    form->addRow(QStringLiteral("余白"), NewPaddingRow(this, m_padBefore, m_padAfter));

    auto* fromFile = new QPushButton(QStringLiteral("ファイルから..."), this);
    fromFile->setAutoDefault(false);
    connect(fromFile, &QPushButton::clicked, this, &CPauseSplitDlg::ChooseTranscript);
    auto* transcriptRow = new QHBoxLayout;
    transcriptRow->addWidget(new QLabel(QStringLiteral("台本"), this));
    transcriptRow->addStretch();
    transcriptRow->addWidget(m_transcriptLines);
    transcriptRow->addWidget(fromFile);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("ok"));
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPauseSplitDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPauseSplitDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(transcriptRow);
    layout->addWidget(m_transcript, 1);
    layout->addWidget(m_matchTranscript);
    auto* wayRow = new QHBoxLayout;
    wayRow->addWidget(new QLabel(QStringLiteral("区切り方"), this));
    wayRow->addWidget(m_byPauses);
    wayRow->addWidget(m_byWords);
    wayRow->addStretch();
    wayRow->addWidget(m_stopWords);
    layout->addLayout(wayRow);
    layout->addWidget(m_table, 2);
    layout->addWidget(m_way);
    layout->addWidget(m_summary);
    layout->addWidget(buttons);
    resize(640, 640);

    // Unticking keeps the number that Find last wrote into the box, so the search goes on from the
    // automatic threshold rounded to whole dB.
    connect(m_automatic, &QCheckBox::toggled, this, [this](bool automatic) {
        m_threshold->setEnabled(!automatic);
        Find();
    });
    for (QSpinBox* box : {m_threshold, m_shortestPause, m_shortestSentence, m_longestSentence,
                          m_padBefore, m_padAfter})
        connect(box, &QSpinBox::valueChanged, this, &CPauseSplitDlg::Find);
    connect(m_transcript, &QPlainTextEdit::textChanged, this, &CPauseSplitDlg::Find);
    connect(m_transcriptLines, &QCheckBox::toggled, this, &CPauseSplitDlg::Find);
    connect(m_matchTranscript, &QCheckBox::toggled, this, &CPauseSplitDlg::Find);
    // Leaving the words' way drops an alignment that is still unfinished. A finished one is kept,
    // so coming back with the same transcript shows its sentences at once.
    connect(m_byWords, &QRadioButton::toggled, this, [this](bool byWords) {
        if (byWords) m_wordsNote.clear();
        if (!byWords && !m_wordsDone) StopWords({});
        Find();
    });
    connect(m_stopWords, &QPushButton::clicked, this,
            [this] { StopWords(QStringLiteral("台本の単語で区切るのを中止しました")); });
    connect(m_wordsDelay, &QTimer::timeout, this, &CPauseSplitDlg::AlignWords);
    connect(m_words, &TranscriptAlignmentPass::Progressed, this, &CPauseSplitDlg::Find);
    connect(m_words, &TranscriptAlignmentPass::Finished, this, &CPauseSplitDlg::WordsFinished);
    // The request may come without a pass; the dialog then works on an empty envelope.
    if (m_request.pass) {
        connect(m_request.pass, &SoundPass::Progressed, this, &CPauseSplitDlg::Find);
        connect(m_request.pass, &SoundPass::Finished, this, &CPauseSplitDlg::Find);
    }
    Find();
    // Comes after the layout is filled and the first Find has run, because the placement uses the
    // dialog's size and its minimum size hint.
    StandClearOfBar();
    // Return takes the sentences as they are shown.
    m_ok->setFocus();
}

CPauseSplitDlg::~CPauseSplitDlg() {
    // The preview is called once more here, so whatever the caller's function captured must
    // outlive the dialog.
    if (m_request.preview) m_request.preview({});
}

PauseFinderOptions CPauseSplitDlg::Options() const {
    PauseFinderOptions options;
    // Left unset while automatic is ticked, which makes FindSentences work out the threshold from
    // the envelope.
    if (!m_automatic->isChecked()) options.thresholdDb = m_threshold->value();
    options.shortestPause = Milliseconds(m_shortestPause->value());
    options.shortestSentence = Milliseconds(m_shortestSentence->value());
    options.longestSentence = m_longestSentence->value() * kMediaTimePerSecond;
    options.padBefore = Milliseconds(m_padBefore->value());
    options.padAfter = Milliseconds(m_padAfter->value());
    return options;
}

// Runs from the start each time and keeps no partial result, so it may be called at any change. It
// can also start or stop the alignment, through SentencesByWords and StopWords.
void CPauseSplitDlg::Find() {
    const Envelope envelope = m_request.pass ? m_request.pass->Current() : Envelope{};
    const PauseFinderOptions options = Options();
    FoundSentences found = FindSentences(envelope, options, m_request.mediumLength);
    if (m_automatic->isChecked()) {
        // Without the blocker, writing the value would emit valueChanged and run Find inside
        // itself. Only the display is rounded: -42.6 is shown as -43 while the sentences were
        // found with -42.6.
        const QSignalBlocker quiet(m_threshold);
        m_threshold->setValue(qRound(found.thresholdDb));
    }
    const QStringList texts = SplitTranscript(
        m_transcript->toPlainText(),
        m_transcriptLines->isChecked() ? TranscriptBreaks::Lines : TranscriptBreaks::Sentences);
    // Taken before the counts are matched, so it compares the transcript with what the pauses
    // alone give: 12 texts and 10 sentences make 2. Once ticked, the box stays enabled even at a
    // difference of 0, so that it can be unticked.
    const qsizetype difference = texts.size() - found.sentences.size();
    m_matchTranscript->setEnabled(!texts.isEmpty() && !m_byWords->isChecked() &&
                                  (difference != 0 || m_matchTranscript->isChecked()));
    if (!texts.isEmpty() && m_matchTranscript->isChecked())
        found = MatchSentenceCount(found, texts.size(), envelope, options);
    m_byWords->setEnabled(!texts.isEmpty());
    // The words' way cannot go on without a transcript. StopWords checks the other button before
    // it calls Find, so the nested run does not come back here, and this outer run must end or it
    // would go on with outdated values.
    if (texts.isEmpty() && m_byWords->isChecked()) {
        StopWords({}); // finds again, by the pauses
        return;
    }

    // Empty while the words are not chosen or not aligned yet; the pauses' sentences then fill the
    // table in the meantime.
    const std::optional<QList<SubtitleCue>> byWords = SentencesByWords(texts);
    if (byWords) {
        m_sentences = *byWords;
    } else {
        m_sentences = texts.isEmpty() ? found.sentences : PairTranscript(found.sentences, texts);
    }
    QList<QStringList> rows;
    for (const SubtitleCue& sentence : m_sentences)
        rows.append(
            CueRow(SentenceRangeName(static_cast<int>(rows.size()) + 1, sentence.text), sentence));
    m_table->SetRows(rows);
    m_way->setText(byWords ? QStringLiteral("この表は台本の単語で区切った範囲です")
                           : QStringLiteral("この表は無音で区切った範囲です"));

    QString summary;
    if (byWords) {
        summary = QStringLiteral("%1 文").arg(m_sentences.size());
        // Sentences whose words were not found are left out of the list: 20 texts with 18
        // sentences report 2 missing.
        const qsizetype missing = texts.size() - m_sentences.size();
        if (missing > 0)
            summary += QStringLiteral("。台本の %1 文のうち %2 文は音の中に見つかりません")
                           .arg(texts.size())
                           .arg(missing);
    } else {
        summary = PauseSummary(found, texts.size(), envelope);
    }
    // Also true during the typing delay, before the pass has been started again.
    const bool aligning = m_byWords->isChecked() && !byWords && !texts.isEmpty();
    if (aligning) {
        // A medium of unknown length shows 0% instead of dividing by zero. With 45 s reached of
        // 180 s it shows 25%.
        const double reached = m_request.mediumLength > 0
                                   ? 100.0 * static_cast<double>(m_words->Reached()) /
                                         static_cast<double>(m_request.mediumLength)
                                   : 0.0;
        summary += QStringLiteral("（台本の単語を音に合わせています: %1%）")
                       .arg(qBound(0.0, reached, 100.0), 0, 'f', 0);
    } else if (!m_wordsNote.isEmpty()) {
        summary += QStringLiteral("（%1）").arg(m_wordsNote);
    }
    m_stopWords->setEnabled(aligning);
    m_summary->setText(summary);
    // What OK makes is what the table shows, by the way that was chosen.
    const bool canTake = !m_sentences.isEmpty() && !aligning;
    // The focus leaves OK for the way chosen, not for キャンセル, where Return
    // would throw the words away once they are found.
    if (!canTake && focusWidget() == m_ok && m_byWords->isEnabled()) m_byWords->setFocus();
    // Disabled only after the focus has moved on, since Qt would otherwise pass the focus of a
    // disabled widget to the next one in the tab order.
    m_ok->setEnabled(canTake);
    if (m_request.preview) m_request.preview(m_sentences);
}

// Counts the sentences after any matching to the transcript. 12 texts against 9 sentences are 3
// breaks short; 7 against 9 are 2 too many.
QString CPauseSplitDlg::PauseSummary(const FoundSentences& found, qsizetype texts,
                                     const Envelope& envelope) const {
    QString summary = QStringLiteral("%1 文").arg(found.sentences.size());
    if (texts > 0) {
        const qsizetype left = texts - found.sentences.size();
        if (left > 0) {
            summary +=
                QStringLiteral("。台本は %1 文で、区切りが %2 足りません").arg(texts).arg(left);
        } else if (left < 0) {
            summary +=
                QStringLiteral("。台本は %1 文で、区切りが %2 多すぎます").arg(texts).arg(-left);
        } else {
            summary += QStringLiteral("。台本の文と同じ数です");
        }
    }
    // Tested before completeness, so that a failed pass with an incomplete envelope is not
    // reported as still being analysed.
    if (m_request.pass && m_request.pass->Failed()) {
        return found.sentences.isEmpty()
                   ? QStringLiteral("この媒体の音を読めません")
                   : summary + QStringLiteral("（音は途中までしか読めません）");
    }
    if (!envelope.complete) {
        const double reached = m_request.mediumLength > 0
                                   ? 100.0 * static_cast<double>(envelope.Covered()) /
                                         static_cast<double>(m_request.mediumLength)
                                   : 0.0;
        return summary + QStringLiteral("（音を解析中: %1%）").arg(qMin(reached, 100.0), 0, 'f', 0);
    }
    // Reached only with a complete envelope, so the advice to lower the threshold does not appear
    // while sound may still turn up.
    if (found.sentences.isEmpty())
        return QStringLiteral("音が見つかりません。しきい値を下げてみてください");
    return summary;
}

// Called by each Find that gets past the empty-transcript case, and moves the alignment along as a
// side effect. The texts, not the raw transcript, decide whether it is still valid: switching
// between lines and sentences starts it again only if the split changes.
std::optional<QList<SubtitleCue>> CPauseSplitDlg::SentencesByWords(const QStringList& texts) {
    if (!m_byWords->isChecked() || texts.isEmpty()) return std::nullopt;
    if (texts != m_wordsTexts) {
        // A new transcript: aligned again once the typing pauses, at once
        // when the way was just chosen.
        const bool first = m_wordsTexts.isEmpty();
        // The old run is stopped and its result disowned before the new texts are stored;
        // otherwise its sentences could be taken for the new transcript's. AlignWords reads
        // m_wordsTexts, so they must be stored before it is called.
        m_words->Stop();
        m_wordsDone = false;
        m_wordsTexts = texts;
        if (first)
            AlignWords();
        else
            m_wordsDelay->start();
        return std::nullopt;
    }
    if (!m_wordsDone) return std::nullopt;
    // Built again from the finished alignment at each Find, with the current options, so a changed
    // option needs no new alignment.
    return SentencesFromWords(texts, m_words->Sentences(), Options(), m_request.mediumLength);
}

// Reached from the timer or directly; stopping the timer keeps a pending timeout from starting the
// same work twice.
void CPauseSplitDlg::AlignWords() {
    m_wordsDelay->stop();
    m_words->Start(m_request.mediaPath, m_wordsTexts, m_request.wordBlock);
}

// Returns to the pauses' way and forgets the alignment. With m_wordsTexts empty, choosing the
// words again counts as a first time and aligns without the typing delay.
void CPauseSplitDlg::StopWords(const QString& note) {
    m_wordsDelay->stop();
    m_words->Stop();
    m_wordsTexts.clear();
    m_wordsDone = false;
    m_wordsNote = note;
    if (m_byWords->isChecked()) {
        // Checking m_byPauses unchecks m_byWords. Its toggled handler would then call StopWords
        // with an empty note and wipe the reason just stored.
        const QSignalBlocker quiet(m_byWords);
        m_byPauses->setChecked(true);
    }
    Find();
}

// A failure falls back to the pauses with the reason in the summary; on success the Find below
// picks up the aligned sentences.
void CPauseSplitDlg::WordsFinished(bool ok) {
    if (!ok) {
        StopWords(QStringLiteral("台本の単語を音に合わせられません"));
        return;
    }
    m_wordsDone = true;
    Find();
}

void CPauseSplitDlg::StandClearOfBar() {
    if (m_request.barOnScreen.isEmpty()) return;
    const QScreen* screen = QGuiApplication::screenAt(m_request.barOnScreen.center());
    // screenAt gives null when the bar's centre lies on no screen.
    if (!screen) screen = this->screen();
    // The window's frame is not known before it is shown: a title bar is allowed for.
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    // The placement works with the whole window, while resize takes the size without the frame and
    // move the frame's corner. With a title bar of 30, 640 x 640 is placed as 640 x 670, and the
    // 30 come off again below.
    const QSize frame = size() + QSize(0, titleBar);
    const QRect placed =
        PlaceClearOf(m_request.barOnScreen, frame, minimumSizeHint() + QSize(0, titleBar),
                     screen->availableGeometry());
    resize(placed.size() - QSize(0, titleBar));
    move(placed.topLeft());
}

void CPauseSplitDlg::accept() {
    if (m_sentences.isEmpty()) return;
    // Stored only on OK, so a cancelled dialog leaves the setting as it was.
    WriteSetting(Setting::kTranscriptLines, m_transcriptLines->isChecked() ? 1 : 0);
    QDialog::accept();
}

bool CPauseSplitDlg::ReadTranscript(const QString& path) {
    const FileBytes file = ReadRegularFile(path, kLargestSubtitleFile);
    if (file.failure) {
        // The transcript already in the box is kept, and the message stands until the next Find
        // writes the summary again.
        m_summary->setText(QStringLiteral("台本のファイルを読めません。\n\n[%1]").arg(path));
        return false;
    }
    // Changing the text emits textChanged, which runs Find, so no call is needed here.
    m_transcript->setPlainText(DecodeSubtitleBytes(file.bytes).text);
    return true;
}

void CPauseSplitDlg::ChooseTranscript() {
    const QString chosen =
        ChooseFile({.owner = this,
                    .caption = QStringLiteral("台本のファイルの選択"),
                    .start = FolderOf(m_request.mediaPath),
                    .filter = QStringLiteral("テキスト (*.txt);;すべてのファイル (*)")});
    // An empty path means nothing was chosen. The result can be ignored, as ReadTranscript shows
    // its own failure in the summary.
    if (!chosen.isEmpty()) ReadTranscript(chosen);
}

PauseSplitHandler SetPauseSplitHandler(PauseSplitHandler handler) {
    return Seam().Set(std::move(handler));
}

// With the real dialog this returns only once it is closed, events being handled meanwhile, so the
// pass can go on reporting its progress.
std::optional<QList<SubtitleCue>> AskPauseSplit(const PauseSplitRequest& request) {
    return Seam().Ask(request);
}
