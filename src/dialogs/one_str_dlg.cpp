/*
 * Asks for one line of text through a replaceable handler whose default runs a modal dialog. The
 * request's kind travels into the dialog, where it sets the length limit and decides whether
 * accept() checks for the reserved name. A refusal leaves the dialog open; otherwise the entered
 * text becomes the result.
 */
#include "dialogs/one_str_dlg.h"

#include "dialogs/dialog_seams.h"
#include "platform/message_box.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The window title holds at most this many characters.
constexpr int kCaptionMaxLength = 128;

std::optional<QString> ShowRealTextEntry(const TextEntryRequest& request) {
    COneStrDlg dialog(request.owner, request.kind);
    dialog.SetCaption(request.caption);
    dialog.SetText(request.text);
    // This must precede exec(), since the flag is read when the dialog first appears.
    dialog.SetSelectAll(true);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Text();
}

DialogSeam<std::optional<QString>(const TextEntryRequest&)>& Seam() {
    static DialogSeam<std::optional<QString>(const TextEntryRequest&)> seam(ShowRealTextEntry);
    return seam;
}

} // namespace

std::optional<QString> RefusalOfDisplayName(const QString& name) {
    // Only A–Z are folded: a full-width "ｎｏｎｅ" is a name like any other.
    QString folded = name;
    // Folding works on a copy, so the caller's name keeps its case. For example "NoNe" becomes
    // "none" and is refused, while "None1" becomes "none1" and passes.
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    }
    if (folded == u"none") return QStringLiteral("None を指定することはできません");
    return std::nullopt;
}

COneStrDlg::COneStrDlg(QWidget* parent, TextEntryKind kind)
    : QDialog(parent), m_edit(new QLineEdit(this)), m_kind(kind) {
    // The limit is set before any text arrives, so a longer starting text is cut in the edit box
    // as well.
    m_edit->setMaxLength(kind == TextEntryKind::Sentence ? kSentenceMaxLength
                                                         : kDisplayNameMaxLength);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &COneStrDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COneStrDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addStretch();
    layout->addWidget(buttons);
    // The units give 359 x 137 pixels, enlarged if the contents need more.
    setFixedSize(
        QSize(DialogUnitsToPixelsX(239), DialogUnitsToPixelsY(84)).expandedTo(minimumSizeHint()));
}

void COneStrDlg::SetCaption(const QString& caption) {
    setWindowTitle(caption.left(kCaptionMaxLength));
}

void COneStrDlg::SetText(const QString& text) {
    // Kept here as well as in the edit box, so that Text() still gives the starting text when the
    // dialog is cancelled.
    m_text = text;
    m_edit->setText(text);
}

void COneStrDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown again after being hidden; the flag keeps a later show from replacing
    // the learner's selection or cursor position.
    if (!m_firstShowPending) return;
    m_firstShowPending = false;
    if (m_selectAll) {
        m_edit->setFocus();
        m_edit->selectAll();
    }
}

void COneStrDlg::accept() {
    const QString entered = m_edit->text();
    // A sentence is never refused, so "none" is a valid one.
    const std::optional<QString> refusal =
        m_kind == TextEntryKind::DisplayName ? RefusalOfDisplayName(entered) : std::nullopt;
    if (refusal) {
        ShowMessage({.text = *refusal, .caption = ErrorCaption()});
        m_edit->setFocus();
        // With everything selected, the next key typed replaces the refused name.
        m_edit->selectAll();
        return;
    }
    m_text = entered;
    QDialog::accept();
}

TextEntryHandler SetTextEntryHandler(TextEntryHandler handler) {
    return Seam().Set(std::move(handler));
}

std::optional<QString> AskText(QWidget* owner, const QString& caption, const QString& initialText,
                               TextEntryKind kind) {
    return Seam().Ask({.owner = owner, .caption = caption, .text = initialText, .kind = kind});
}
