/*
 * Shows a subtitle file as the sentences it would become and returns them once OK is pressed. Data
 * runs one way: ReadFile fills m_reading from the path and the encoding, then Retime makes m_timed
 * from it and refreshes the table, the summary and the OK button. A new file or encoding starts at
 * ReadFile, a new padding or joining only at Retime. Callers go through AskSubtitleImport, whose
 * seam runs the real dialog or a handler set in its place.
 */
#include "sentences/subtitle_import_dlg.h"

#include "dialogs/dialog_seams.h"
#include "dialogs/file_chooser.h"
#include "files/sidecar_paths.h"
#include "platform/settings_store.h"
#include "widgets/form_rows.h"
#include "widgets/text_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Limits both the spin boxes and the values read back from the settings.
constexpr int kLongestPaddingMs = 2000;
constexpr int kAutomatic = 0; // the encoding box's first entry

QSpinBox* NewPaddingBox(const NumberSetting& setting, const QString& name, QWidget* parent) {
    // A stored value outside the range is pulled in before it is shown: 5000 becomes 2000, -10
    // becomes 0.
    QSpinBox* box =
        NewSpinBox(parent, name, 0, kLongestPaddingMs,
                   std::clamp(ReadSetting(setting), 0, kLongestPaddingMs), QStringLiteral(" ms"));
    box->setSingleStep(50);
    return box;
}

std::optional<SubtitleImport> ShowRealImportDialog(const SubtitleImportRequest& request) {
    CSubtitleImportDlg dialog(request);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The results are copied out here because the dialog, which owns them, ends with this
    // function.
    return SubtitleImport{dialog.Sentences().sentences, dialog.Words()};
}

DialogSeam<std::optional<SubtitleImport>(const SubtitleImportRequest&)>& Seam() {
    // A static inside the function is built at its first use and shared by
    // SetSubtitleImportHandler and AskSubtitleImport, so a handler set by one is seen by the
    // other.
    static DialogSeam<std::optional<SubtitleImport>(const SubtitleImportRequest&)> seam(
        ShowRealImportDialog);
    return seam;
}

} // namespace

CSubtitleImportDlg::CSubtitleImportDlg(const SubtitleImportRequest& request)
    : QDialog(request.owner), m_request(request), m_path(new QLineEdit(this)),
      m_encoding(new QComboBox(this)),
      m_padBefore(NewPaddingBox(Setting::kSubtitlePadBefore, QStringLiteral("padBefore"), this)),
      m_padAfter(NewPaddingBox(Setting::kSubtitlePadAfter, QStringLiteral("padAfter"), this)),
      m_joinFragments(
          new QCheckBox(QStringLiteral("文の途中で終わる字幕を次の字幕とつなげる"), this)),
      m_table(new TextTable(QStringLiteral("sentences"),
                            {QStringLiteral("番号"), QStringLiteral("開始"), QStringLiteral("終了"),
                             QStringLiteral("文")},
                            this)),
      m_summary(new QLabel(this)), m_ok(nullptr) {
    setWindowTitle(QStringLiteral("字幕・台本から範囲を作る"));
    setObjectName(QStringLiteral("SubtitleImport"));
    m_path->setObjectName(QStringLiteral("path"));
    m_path->setReadOnly(true);
    m_path->setText(request.subtitlePath);
    m_encoding->setObjectName(QStringLiteral("encoding"));
    // This entry has to stay first: ReadFile compares the index with kAutomatic and takes any
    // other entry's text as the encoding's name.
    m_encoding->addItem(QStringLiteral("自動"));
    m_encoding->addItems(SubtitleEncodings());
    m_joinFragments->setObjectName(QStringLiteral("joinFragments"));
    m_joinFragments->setChecked(IsOne(Setting::kSubtitleJoin));
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);

    auto* browse = new QPushButton(QStringLiteral("参照..."), this);
    // In a dialog a push button is auto-default, so with the focus on it Return would open the
    // file chooser instead of pressing OK.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &CSubtitleImportDlg::Browse);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_path, 1);
    fileRow->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ファイル"), fileRow);
    form->addRow(QStringLiteral("文字コード"), m_encoding);
    form->addRow(QStringLiteral("余白"), NewPaddingRow(this, m_padBefore, m_padAfter));
    form->addRow(QString(), m_joinFragments);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSubtitleImportDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSubtitleImportDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_summary);
    layout->addWidget(buttons);
    resize(640, 480);

    // Connected only after the widgets have their first values: adding the first encoding already
    // changes the current index, and ReadFile would then run before m_ok exists, which Retime
    // uses.
    connect(m_encoding, &QComboBox::currentIndexChanged, this, &CSubtitleImportDlg::ReadFile);
    connect(m_padBefore, &QSpinBox::valueChanged, this, &CSubtitleImportDlg::Retime);
    connect(m_padAfter, &QSpinBox::valueChanged, this, &CSubtitleImportDlg::Retime);
    connect(m_joinFragments, &QCheckBox::toggled, this, &CSubtitleImportDlg::Retime);
    // The first reading is started by hand, since no signal has fired yet. An empty or unsuitable
    // path is no special case: the reading's error appears in the summary.
    ReadFile();
    // Return takes the sentences as they are shown.
    m_ok->setFocus();
}

void CSubtitleImportDlg::Browse() {
    const QString chosen = ChooseFile(
        {.owner = this,
         .caption = QStringLiteral("字幕ファイルの選択"),
         .start = m_path->text().isEmpty() ? FolderOf(m_request.mediaPath) : m_path->text(),
         .filter = QStringLiteral("字幕ファイル (*.srt *.vtt *.lrc);;すべてのファイル (*)")});
    // An empty answer means nothing was chosen, so the current file and its sentences stay.
    if (chosen.isEmpty()) return;
    m_path->setText(chosen);
    ReadFile();
}

void CSubtitleImportDlg::ReadFile() {
    const int choice = m_encoding->currentIndex();
    // An empty name leaves the choice of encoding to the decoder.
    const QString encoding = choice == kAutomatic ? QString() : m_encoding->itemText(choice);
    // The old reading is replaced even when the new one fails, so words and cues of an earlier
    // file never mix with this one's.
    m_reading = ReadSubtitleFile(m_path->text(), m_request.mediumLength, encoding);
    Retime();
}

void CSubtitleImportDlg::Retime() {
    // Sentences of automatic captions are already made from their words.
    const bool automaticCaptions = !m_reading.words.isEmpty();
    // Only the box is disabled, its check mark stays. The mark applies again if another file has
    // ordinary cues, and accept stores it either way.
    m_joinFragments->setEnabled(!automaticCaptions);
    const SentenceTimingOptions options{
        .padBefore = m_padBefore->value() * kMillisecond,
        .padAfter = m_padAfter->value() * kMillisecond,
        .joinFragments = m_joinFragments->isChecked() && !automaticCaptions,
    };
    // Starts from the cues as read, not from m_timed, so changing a padding from 100 to 150 ms
    // gives 150 and not 250.
    m_timed = TimeSentences(m_reading.cues, options, m_request.mediumLength);

    QList<QStringList> rows;
    for (const SubtitleCue& sentence : m_timed.sentences)
        rows.append(CueRow(QString::number(rows.size() + 1), sentence));
    m_table->SetRows(rows);

    m_summary->setText(m_reading.error ? *m_reading.error
                                       : SubtitleImportSummary(m_reading, m_timed));
    m_ok->setEnabled(!m_timed.sentences.isEmpty());
}

void CSubtitleImportDlg::accept() {
    // accept is public and can be called without the OK button, so the button's condition is
    // tested again.
    if (m_timed.sentences.isEmpty()) return;
    // Written only on this path, so Cancel leaves the stored values as they were. The encoding is
    // not kept.
    WriteSetting(Setting::kSubtitlePadBefore, m_padBefore->value());
    WriteSetting(Setting::kSubtitlePadAfter, m_padAfter->value());
    WriteSetting(Setting::kSubtitleJoin, m_joinFragments->isChecked() ? 1 : 0);
    QDialog::accept();
}

QString SubtitleImportSummary(const SubtitleFileReading& reading, const TimedSentences& timed) {
    // The first part is always there, and each later one only when its count is above zero. Each
    // of those brings its own leading "。", so they can follow in any combination without a stray
    // mark at the end.
    QString summary =
        QStringLiteral("%1 文（文字コード: %2）").arg(timed.sentences.size()).arg(reading.encoding);
    if (!reading.words.isEmpty())
        summary += QStringLiteral("。自動字幕として %1 語を読み、間と句読点で文に分けました")
                       .arg(reading.words.size());
    if (timed.merged > 0)
        summary += QStringLiteral("。同時・重なる字幕 %1 件をまとめました").arg(timed.merged);
    if (reading.invalidTimings > 0)
        summary += QStringLiteral("。時刻の行が正しくない字幕 %1 件は除きました")
                       .arg(reading.invalidTimings);
    if (timed.skipped > 0)
        summary +=
            QStringLiteral("。終わりが始まりより後でない字幕 %1 件は除きました").arg(timed.skipped);
    return summary;
}

SubtitleImportHandler SetSubtitleImportHandler(SubtitleImportHandler handler) {
    return Seam().Set(std::move(handler));
}

std::optional<SubtitleImport> AskSubtitleImport(const SubtitleImportRequest& request) {
    return Seam().Ask(request);
}
