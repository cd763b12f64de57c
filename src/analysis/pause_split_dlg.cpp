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

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace {

std::optional<QList<SubtitleCue>> ShowRealDialog(const PauseSplitRequest& request) {
    CPauseSplitDlg dialog(request);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Sentences();
}

DialogSeam<std::optional<QList<SubtitleCue>>(const PauseSplitRequest&)>& Seam() {
    static DialogSeam<std::optional<QList<SubtitleCue>>(const PauseSplitRequest&)> seam(
        ShowRealDialog);
    return seam;
}

MediaTime Milliseconds(int ms) {
    return ms * kMillisecond;
}

} // namespace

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
      m_table(new TextTable(QStringLiteral("sentences"),
                            {QStringLiteral("名前"), QStringLiteral("開始"), QStringLiteral("終了"),
                             QStringLiteral("文")},
                            this)),
      m_summary(new QLabel(this)), m_ok(nullptr) {
    setWindowTitle(QStringLiteral("無音で文に区切る"));
    setObjectName(QStringLiteral("PauseSplit"));
    m_automatic->setObjectName(QStringLiteral("automatic"));
    m_automatic->setChecked(true);
    m_threshold->setEnabled(false);
    m_shortestPause->setSingleStep(50);
    m_shortestSentence->setSingleStep(50);
    m_padBefore->setSingleStep(50);
    m_padAfter->setSingleStep(50);
    m_transcript->setObjectName(QStringLiteral("transcript"));
    m_transcript->setPlaceholderText(
        QStringLiteral("台本 (. ! ? 。 ！ ？ で文に区切る。折り返した行はつなぐ)"));
    m_transcript->setTabChangesFocus(true);
    m_transcriptLines->setObjectName(QStringLiteral("transcriptLines"));
    m_transcriptLines->setChecked(IsOne(Setting::kTranscriptLines));
    m_matchTranscript->setObjectName(QStringLiteral("matchTranscript"));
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
    layout->addWidget(m_table, 2);
    layout->addWidget(m_summary);
    layout->addWidget(buttons);
    resize(640, 640);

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
    if (m_request.pass) {
        connect(m_request.pass, &SoundPass::Progressed, this, &CPauseSplitDlg::Find);
        connect(m_request.pass, &SoundPass::Finished, this, &CPauseSplitDlg::Find);
    }
    Find();
    StandClearOfBar();
    // Return takes the sentences as they are shown.
    m_ok->setFocus();
}

CPauseSplitDlg::~CPauseSplitDlg() {
    if (m_request.preview) m_request.preview({});
}

PauseFinderOptions CPauseSplitDlg::Options() const {
    PauseFinderOptions options;
    if (!m_automatic->isChecked()) options.thresholdDb = m_threshold->value();
    options.shortestPause = Milliseconds(m_shortestPause->value());
    options.shortestSentence = Milliseconds(m_shortestSentence->value());
    options.longestSentence = m_longestSentence->value() * kMediaTimePerSecond;
    options.padBefore = Milliseconds(m_padBefore->value());
    options.padAfter = Milliseconds(m_padAfter->value());
    return options;
}

void CPauseSplitDlg::Find() {
    const Envelope envelope = m_request.pass ? m_request.pass->Current() : Envelope{};
    const PauseFinderOptions options = Options();
    FoundSentences found = FindSentences(envelope, options, m_request.mediumLength);
    if (m_automatic->isChecked()) {
        const QSignalBlocker quiet(m_threshold);
        m_threshold->setValue(qRound(found.thresholdDb));
    }
    const QStringList texts = SplitTranscript(
        m_transcript->toPlainText(),
        m_transcriptLines->isChecked() ? TranscriptBreaks::Lines : TranscriptBreaks::Sentences);
    const qsizetype difference = texts.size() - found.sentences.size();
    m_matchTranscript->setEnabled(!texts.isEmpty() &&
                                  (difference != 0 || m_matchTranscript->isChecked()));
    if (!texts.isEmpty() && m_matchTranscript->isChecked())
        found = MatchSentenceCount(found, texts.size(), envelope, options);
    m_sentences = texts.isEmpty() ? found.sentences : PairTranscript(found.sentences, texts);
    QList<QStringList> rows;
    for (const SubtitleCue& sentence : m_sentences)
        rows.append(
            CueRow(SentenceRangeName(static_cast<int>(rows.size()) + 1, sentence.text), sentence));
    m_table->SetRows(rows);

    QString summary = QStringLiteral("%1 文").arg(found.sentences.size());
    if (!texts.isEmpty()) {
        const qsizetype left = texts.size() - found.sentences.size();
        if (left > 0) {
            summary += QStringLiteral("。台本は %1 文で、区切りが %2 足りません")
                           .arg(texts.size())
                           .arg(left);
        } else if (left < 0) {
            summary += QStringLiteral("。台本は %1 文で、区切りが %2 多すぎます")
                           .arg(texts.size())
                           .arg(-left);
        } else {
            summary += QStringLiteral("。台本の文と同じ数です");
        }
    }
    if (m_request.pass && m_request.pass->Failed()) {
        summary = found.sentences.isEmpty()
                      ? QStringLiteral("この媒体の音を読めません")
                      : summary + QStringLiteral("（音は途中までしか読めません）");
    } else if (!envelope.complete) {
        const double reached = m_request.mediumLength > 0
                                   ? 100.0 * static_cast<double>(envelope.Covered()) /
                                         static_cast<double>(m_request.mediumLength)
                                   : 0.0;
        summary += QStringLiteral("（音を解析中: %1%）").arg(qMin(reached, 100.0), 0, 'f', 0);
    } else if (found.sentences.isEmpty()) {
        summary = QStringLiteral("音が見つかりません。しきい値を下げてみてください");
    }
    m_summary->setText(summary);
    m_ok->setEnabled(!m_sentences.isEmpty());
    if (m_request.preview) m_request.preview(m_sentences);
}

void CPauseSplitDlg::StandClearOfBar() {
    if (m_request.barOnScreen.isEmpty()) return;
    const QScreen* screen = QGuiApplication::screenAt(m_request.barOnScreen.center());
    if (!screen) screen = this->screen();
    // The window's frame is not known before it is shown: a title bar is allowed for.
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const QSize frame = size() + QSize(0, titleBar);
    const QRect placed =
        PlaceClearOf(m_request.barOnScreen, frame, minimumSizeHint() + QSize(0, titleBar),
                     screen->availableGeometry());
    resize(placed.size() - QSize(0, titleBar));
    move(placed.topLeft());
}

void CPauseSplitDlg::accept() {
    if (m_sentences.isEmpty()) return;
    WriteSetting(Setting::kTranscriptLines, m_transcriptLines->isChecked() ? 1 : 0);
    QDialog::accept();
}

bool CPauseSplitDlg::ReadTranscript(const QString& path) {
    const FileBytes file = ReadRegularFile(path, kLargestSubtitleFile);
    if (file.failure) {
        m_summary->setText(QStringLiteral("台本のファイルを読めません。\n\n[%1]").arg(path));
        return false;
    }
    m_transcript->setPlainText(DecodeSubtitleBytes(file.bytes).text);
    return true;
}

void CPauseSplitDlg::ChooseTranscript() {
    const QString chosen =
        ChooseFile({.owner = this,
                    .caption = QStringLiteral("台本のファイルの選択"),
                    .start = FolderOf(m_request.mediaPath),
                    .filter = QStringLiteral("テキスト (*.txt);;すべてのファイル (*)")});
    if (!chosen.isEmpty()) ReadTranscript(chosen);
}

PauseSplitHandler SetPauseSplitHandler(PauseSplitHandler handler) {
    return Seam().Set(std::move(handler));
}

std::optional<QList<SubtitleCue>> AskPauseSplit(const PauseSplitRequest& request) {
    return Seam().Ask(request);
}
