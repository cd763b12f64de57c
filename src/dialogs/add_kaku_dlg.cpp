/*
 * Asks for one extension through a replaceable handler whose default runs a small modal dialog.
 * The OK button ends in accept(), which checks the text and either keeps the dialog open or stores
 * the text and closes it.
 */
#include "dialogs/add_kaku_dlg.h"

#include "dialogs/dialog_seams.h"
#include "platform/message_box.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

std::optional<QString> ShowRealExtensionEntry(QWidget* owner) {
    CAddKakuDlg dialog(owner);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Text();
}

DialogSeam<std::optional<QString>(QWidget*)>& Seam() {
    static DialogSeam<std::optional<QString>(QWidget*)> seam(ShowRealExtensionEntry);
    return seam;
}

} // namespace

std::optional<QString> RefusalOfExtension(const QString& extension) {
    // A blank such as " " is not empty and is taken.
    if (extension.isEmpty()) return QStringLiteral("入力されていません");
    return std::nullopt;
}

CAddKakuDlg::CAddKakuDlg(QWidget* parent) : QDialog(parent), m_edit(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("拡張子の新規登録"));
    // The edit box enforces the length, so accept() has no need to check it.
    m_edit->setMaxLength(kExtensionMaxLength);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAddKakuDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAddKakuDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("有効にする拡張子を入力してください"), this));
    layout->addWidget(m_edit);
    layout->addStretch();
    layout->addWidget(buttons);
    // The units give 299 x 158 pixels; expandedTo() enlarges that when the system font needs more
    // room.
    setFixedSize(
        QSize(DialogUnitsToPixelsX(199), DialogUnitsToPixelsY(97)).expandedTo(minimumSizeHint()));
}

void CAddKakuDlg::accept() {
    const QString entered = m_edit->text();
    if (const std::optional<QString> refusal = RefusalOfExtension(entered)) {
        ShowMessage({.owner = this, .text = *refusal, .caption = ErrorCaption()});
        m_edit->setFocus();
        return;
    }
    // m_text is written nowhere else, so Text() stays empty after Cancel or a refused entry. It
    // must be set before the dialog closes, because the caller reads it once exec() returns.
    m_text = entered;
    QDialog::accept();
}

ExtensionEntryHandler SetExtensionEntryHandler(ExtensionEntryHandler handler) {
    return Seam().Set(std::move(handler));
}

std::optional<QString> AskNewExtension(QWidget* owner) {
    return Seam().Ask(owner);
}
