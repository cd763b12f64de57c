#pragma once
// The learner's keys to `widget`: its window is made the active one (a dialog
// or a question may have taken the activation with it) and the widget takes
// the focus, so that the next key needs no click first.

#include <Qt>

class QWidget;

void GiveKeysTo(QWidget* widget, Qt::FocusReason reason);
