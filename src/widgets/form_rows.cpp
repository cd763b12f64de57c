/*
 * Builds form pieces whose widgets belong to the given parent, while the padding row is left for
 * the caller to place in a layout.
 */
#include "widgets/form_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

QSpinBox* NewSpinBox(QWidget* parent, const QString& name, int least, int most, int value,
                     const QString& suffix) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    // The range comes before the value: setValue clamps to the range in force, which is 0 to 99 by
    // default.
    box->setRange(least, most);
    box->setSuffix(suffix);
    box->setValue(value);
    return box;
}

QHBoxLayout* NewPaddingRow(QWidget* parent, QSpinBox* before, QSpinBox* after) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("前"), parent));
    row->addWidget(before);
    row->addWidget(new QLabel(QStringLiteral("後"), parent));
    row->addWidget(after);
    row->addStretch();
    return row;
}
