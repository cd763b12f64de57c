/*
 * Activates the widget's window first, then moves the focus within it.
 */
#include "widgets/keyboard_focus.h"

#include <QWidget>

void GiveKeysTo(QWidget* widget, Qt::FocusReason reason) {
    widget->window()->activateWindow();
    widget->setFocus(reason);
}
