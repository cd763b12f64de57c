/*
 * Builds the drill's form from one DrillSettings and reads the widgets back into a new one on
 * request. Nothing is stored or applied here, and edits stay in the widgets until the caller asks
 * for Settings().
 */
#include "drill/drill_settings_box.h"

#include "widgets/form_rows.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// A count or a length whose 0 means something of its own.
QSpinBox* NewSettingBox(QWidget* parent, const char* name, int most, int value,
                        const QString& suffix, const QString& whenZero) {
    QSpinBox* box = NewSpinBox(parent, QString::fromLatin1(name), 0, most, value, suffix);
    // A spin box shows this text in place of the number only at its minimum, which is why the
    // range above starts at 0.
    box->setSpecialValueText(whenZero);
    return box;
}

} // namespace

// The group is passed as parent to each widget, so Qt deletes them with it and the member pointers
// need no delete.
DrillSettingsBox::DrillSettingsBox(const DrillSettings& settings, QWidget* parent)
    : QGroupBox(QStringLiteral("ドリル"), parent),
      m_repeats(NewSettingBox(this, "drillrep", DrillSettings::kMostRepeats, settings.repeats,
                              QStringLiteral(" 回"), QStringLiteral("次へ進むまで"))),
      m_speeds(new QLineEdit(DrillSpeedsText(settings.speedsPercent), this)),
      m_pause(NewSettingBox(this, "drillpause", DrillSettings::kLongestPauseMs, settings.pauseMs,
                            QStringLiteral(" ms"), QStringLiteral("なし"))),
      m_pauseRate(NewSettingBox(this, "drillpauserate", DrillSettings::kLargestPauseRate,
                                settings.pauseRatePercent, QStringLiteral(" %"),
                                QStringLiteral("固定の休止"))),
      m_holdWhileTyping(new QCheckBox(QStringLiteral("入力中は休止を延ばす"), this)),
      m_waitForKey(new QCheckBox(QStringLiteral("休止の代わりに F9 / Insert を待つ"), this)) {
    setObjectName(QStringLiteral("drill"));
    m_speeds->setObjectName(QStringLiteral("drillspeeds"));
    // The bounds are written out in the text: a change to kSlowestPercent or kFastestPercent must
    // be made here too.
    m_speeds->setToolTip(QStringLiteral("1 回目、2 回目…の速さ (%、50〜200)。最後の値が後も続く"));
    // Likewise tied to kShortestRatedPause and kLongestRatedPause.
    m_pauseRate->setToolTip(QStringLiteral("聞いた長さに対する休止の割合 (0.5〜15 秒)"));
    m_holdWhileTyping->setChecked(settings.holdWhileTyping);
    m_waitForKey->setChecked(settings.waitForKey);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("回数"), m_repeats);
    form->addRow(QStringLiteral("速さ (%)"), m_speeds);
    form->addRow(QStringLiteral("休止"), m_pause);
    form->addRow(QStringLiteral("長さに比例"), m_pauseRate);
    form->addRow(m_holdWhileTyping);
    form->addRow(m_waitForKey);
    // The drill is a speed control of its own: a learner with the slider off must not wonder.
    auto* speedsNote =
        new QLabel(QStringLiteral("ドリルの速さは「速度変更機能有効」に関係なく使われます"), this);
    // Lets the long sentence break into lines instead of widening the form.
    speedsNote->setWordWrap(true);
    form->addRow(speedsNote);
}

// The spin boxes keep their own bounds, but the speeds are free text and are checked only here:
// "abc" comes back as 75, 100, 100. The named fields must stay in the order DrillSettings declares
// them.
DrillSettings DrillSettingsBox::Settings() const {
    return {.repeats = m_repeats->value(),
            .speedsPercent = ParseDrillSpeeds(m_speeds->text()),
            .pauseMs = m_pause->value(),
            .pauseRatePercent = m_pauseRate->value(),
            .holdWhileTyping = m_holdWhileTyping->isChecked(),
            .waitForKey = m_waitForKey->isChecked()};
}
