#pragma once
// Pieces of the small dialogs' forms: a named spin box with its range and
// unit, and the "前 [ ] 後 [ ]" row of the paddings before and after a sentence.

#include <QString>

class QHBoxLayout;
class QSpinBox;
class QWidget;

QSpinBox* NewSpinBox(QWidget* parent, const QString& name, int least, int most, int value,
                     const QString& suffix);

QHBoxLayout* NewPaddingRow(QWidget* parent, QSpinBox* before, QSpinBox* after);
