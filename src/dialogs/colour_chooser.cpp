/*
 * Asks for a colour through a replaceable handler whose default runs Qt's colour dialog modally.
 */
#include "dialogs/colour_chooser.h"

#include "dialogs/dialog_seams.h"

#include <QColorDialog>

namespace {

std::optional<QColor> ShowRealColourChooser(QWidget* owner, QColor initial) {
    // Qt keeps the custom colours for the whole process, not per dialog, so they are reset here,
    // before the dialog is built, or an earlier call's colours would show up again.
    for (int index = 0; index < QColorDialog::customCount(); ++index)
        QColorDialog::setCustomColor(index, Qt::white);
    QColorDialog dialog(initial, owner);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedColor();
}

DialogSeam<std::optional<QColor>(QWidget*, QColor)>& Seam() {
    static DialogSeam<std::optional<QColor>(QWidget*, QColor)> seam(ShowRealColourChooser);
    return seam;
}

} // namespace

ColourChooserHandler SetColourChooserHandler(ColourChooserHandler handler) {
    return Seam().Set(std::move(handler));
}

std::optional<QColor> AskColour(QWidget* owner, QColor initial) {
    return Seam().Ask(owner, initial);
}
