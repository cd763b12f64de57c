/*
 * Builds the version dialog and shows it through a replaceable handler. ShowVersionDialog passes
 * the owner to the seam, which starts out with the function that runs the real dialog;
 * SetVersionDialogHandler swaps that handler.
 */
#include "dialogs/ver_dlg.h"

#include "dialogs/dialog_seams.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// The resources live in a static library; the linker keeps them only when named.
static void InitDialogResources() {
    // Q_INIT_RESOURCE declares an external function and cannot be used inside a namespace, so this
    // helper stays outside the unnamed one below.
    Q_INIT_RESOURCE(dialogs);
}

namespace {

void ShowRealVersionDialog(QWidget* owner) {
    CVerDlg dialog(owner);
    dialog.exec();
}

DialogSeam<void(QWidget*)>& Seam() {
    // Constructed on first use, so setting a handler early does not depend on the initialisation
    // order of other globals.
    static DialogSeam<void(QWidget*)> seam(ShowRealVersionDialog);
    return seam;
}

} // namespace

CVerDlg::CVerDlg(QWidget* parent) : QDialog(parent) {
    // Must come before the QPixmap below, which finds its ":/bmp" path only once the resources are
    // registered.
    InitDialogResources();
    setWindowTitle(QStringLiteral("バージョン情報"));
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap(QStringLiteral(":/bmp/341.png")));
    auto* terms =
        new QLabel(QStringLiteral("タルヴァン %1\n"
                                  "GNU General Public License v3 以降 (GPL-3.0-or-later)\n"
                                  "このプログラムは無保証です。")
                       .arg(QCoreApplication::applicationVersion()),
                   this);
    terms->setObjectName(QStringLiteral("terms"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CVerDlg::accept);

    // The picture stands at (13, 9) dialog units from the top left.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(DialogUnitsToPixelsX(13), DialogUnitsToPixelsY(9),
                               DialogUnitsToPixelsX(13), DialogUnitsToPixelsY(7));
    layout->addWidget(picture, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(terms);
    layout->addStretch();
    layout->addWidget(buttons);
    // Taken after the layout is filled, so that the size hint covers all the content; the fixed
    // size grows past 321 by 196 units when the text needs more room.
    setFixedSize(
        QSize(DialogUnitsToPixelsX(321), DialogUnitsToPixelsY(196)).expandedTo(minimumSizeHint()));
}

VersionDialogHandler SetVersionDialogHandler(VersionDialogHandler handler) {
    return Seam().Set(std::move(handler));
}

void ShowVersionDialog(QWidget* owner) {
    Seam().Ask(owner);
}
