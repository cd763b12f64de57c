#pragma once
// The settings dialog's "ドリル" group: the drill's count, speeds, pause and
// how it waits, each within its bounds.

#include "drill/drill_plan.h"

#include <QGroupBox>

class QCheckBox;
class QLineEdit;
class QSpinBox;

class DrillSettingsBox : public QGroupBox {
    Q_OBJECT
  public:
    DrillSettingsBox(const DrillSettings& settings, QWidget* parent = nullptr);

    // What the group shows; speeds that do not read fall back as stored ones do.
    DrillSettings Settings() const;

  private:
    QSpinBox* m_repeats;
    QLineEdit* m_speeds;
    QSpinBox* m_pause;
    QSpinBox* m_pauseRate;
    QCheckBox* m_holdWhileTyping;
    QCheckBox* m_waitForKey;
};
