/*
 * Keeps the positions of the speed, file volume and effect volume sliders and turns mouse input
 * into messages for the caller to send. A drag begins in LeftPress, which notes the slider and
 * where its knob was taken, goes on in MoveTo, and ends in Release. The slider areas lie side by
 * side and only x decides which one is meant. The speed can also be changed by steps or set back
 * to normal by a right press, and a shown rate, when there is one, takes precedence over m_speed
 * in the display.
 */
#include "playback/speed_volume_sliders.h"

#include "playback/media_player.h"

#include "platform/settings_store.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

// Traces of the mouse handling, off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(lcSliders, "talvane.sliders", QtWarningMsg)

namespace {

int StoredVolume(const NumberSetting& setting) {
    // A stored volume outside the travel of the knob is brought to the nearer end, so later code
    // can rely on the range.
    return std::clamp(ReadSetting(setting), 0, SpeedVolumeSliders::kVolumeMax);
}

const char* TraceName(Slider slider) {
    switch (slider) {
    case Slider::Speed:
        return "speed";
    case Slider::FileVolume:
        return "f_vol";
    case Slider::EffectVolume:
        return "e_vol";
    case Slider::None:
        break;
    }
    return "none";
}

} // namespace

void SpeedVolumeSliders::LoadSettings() {
    m_fileVolume = StoredVolume(Setting::kFileVolume);
    m_effectVolume = StoredVolume(Setting::kEffectVolume);
    m_speedChange = IsOne(Setting::kSpeedChange);
    // The speed is not among the saved settings; each load starts at normal speed.
    m_speed = kNormalSpeed;
}

void SpeedVolumeSliders::SaveSettings() const {
    WriteSetting(Setting::kFileVolume, m_fileVolume);
    WriteSetting(Setting::kEffectVolume, m_effectVolume);
}

int SpeedVolumeSliders::Position(Slider slider) const {
    switch (slider) {
    case Slider::Speed:
        if (m_shownRate) {
            // Turns a rate back into a knob position, 30 steps for each 1.0 of rate from 0.5 up:
            // 1.0 gives 15 and 1.5 gives 30. Rates beyond the travel rest at its ends.
            return std::clamp(static_cast<int>(std::lround((*m_shownRate - 0.5) * 30.0)), 0,
                              kSpeedMax);
        }
        return m_speed;
    case Slider::FileVolume:
        return m_fileVolume;
    case Slider::EffectVolume:
        return m_effectVolume;
    case Slider::None:
        break;
    }
    return 0;
}

int& SpeedVolumeSliders::PositionRef(Slider slider) {
    switch (slider) {
    case Slider::Speed:
        return m_speed;
    case Slider::FileVolume:
        return m_fileVolume;
    case Slider::EffectVolume:
    case Slider::None:
        break;
    }
    // A reference must name something, so None shares the effect volume here. MoveTo returns
    // before asking for None.
    return m_effectVolume;
}

int SpeedVolumeSliders::AreaLeft(Slider slider) {
    switch (slider) {
    case Slider::Speed:
        return 490;
    case Slider::FileVolume:
        return 290;
    case Slider::EffectVolume:
        return 390;
    case Slider::None:
        break;
    }
    return 0;
}

// Each area ends one pixel short of the right edge of a knob at the top of
// its travel, so that last pixel of the knob passes the press on.
int SpeedVolumeSliders::AreaRight(Slider slider) {
    // With a left edge of 0 and a right edge of -1, the area of None holds no x at all.
    if (slider == Slider::None) return -1;
    const int top = slider == Slider::Speed ? kSpeedMax : kVolumeMax;
    return AreaLeft(slider) + top + kKnobSize - 2;
}

QString SpeedVolumeSliders::SpeedReadout() const {
    const double rate = m_shownRate.value_or(MediaPlayer::RateOf(Position(Slider::Speed)));
    // Two decimals with a point: a rate of 1.25 reads ×1.25.
    return QStringLiteral("×%1").arg(rate, 0, 'f', 2);
}

QString SpeedVolumeSliders::SpeedToolTip() const {
    if (!m_speedChange) {
        return QStringLiteral("速度変更は「設定」の「速度変更機能有効」で有効になります");
    }
    return QStringLiteral("再生速度 %1（右クリックで標準速度）").arg(SpeedReadout());
}

int SpeedVolumeSliders::SpeedKnobImage() const {
    if (!m_speedChange) return kSpeedOffImage;
    return m_speed == kNormalSpeed ? kNormalSpeedImage : kOtherSpeedImage;
}

SliderMessage SpeedVolumeSliders::MessageFor(Slider slider) const {
    switch (slider) {
    case Slider::FileVolume:
        // The message carries the distance from full volume, not the volume: a knob at the top
        // sends 0 and one at the bottom sends kVolumeMax.
        return {WM_APP_FILE_VOLUME, kVolumeMax - m_fileVolume};
    case Slider::EffectVolume:
        return {WM_APP_EFFECT_VOLUME, kVolumeMax - m_effectVolume};
    case Slider::Speed:
    case Slider::None:
        break;
    }
    return {WM_APP_SPEED, m_speed};
}

SliderPress SpeedVolumeSliders::LeftPress(QPoint point) {
    const int x = point.x();
    qCDebug(lcSliders, "x = %d y = %d", x, point.y());
    for (const Slider slider : {Slider::Speed, Slider::FileVolume, Slider::EffectVolume}) {
        if (x < AreaLeft(slider) || x > AreaRight(slider)) continue;
        // The speed slider swallows a press while it may not be moved.
        if (slider == Slider::Speed && !m_speedChange) return SliderPress::Swallow;
        qCDebug(lcSliders, "%s slid_in", TraceName(slider));
        const int left = KnobLeft(slider);
        // A press in the area but beside the knob is consumed without moving anything; the knob
        // does not jump to the pointer.
        if (x < left || x > left + kKnobSize - 1) {
            qCDebug(lcSliders, "non_drag");
            return SliderPress::Swallow;
        }
        m_dragging = slider;
        // The distance from the knob's centre to the pointer, negative on its left half. MoveTo
        // subtracts it, so a knob taken 3 pixels right of its centre does not jump by those 3
        // pixels on the first move.
        m_grabOffset = x - left - kKnobCentre;
        qCDebug(lcSliders, "%s drag add[%d]", TraceName(slider), m_grabOffset);
        return SliderPress::Drag;
    }
    qCDebug(lcSliders, "slid_out");
    return SliderPress::PassOn;
}

std::optional<SliderMessage> SpeedVolumeSliders::MoveTo(int x) {
    if (m_dragging == Slider::None) return std::nullopt;
    const int knobCentre = x - m_grabOffset;
    const int max = m_dragging == Slider::Speed ? kSpeedMax : kVolumeMax;
    int& position = PositionRef(m_dragging);
    // Dragging past either end holds the knob there, and a message is still returned for each
    // move.
    position = std::clamp(knobCentre - AreaLeft(m_dragging) - kKnobCentre, 0, max);
    qCDebug(lcSliders, "[moved] x = %d %s = %d", knobCentre, TraceName(m_dragging), position);
    return MessageFor(m_dragging);
}

bool SpeedVolumeSliders::Release() {
    // Read before the reset, so the caller learns whether this release ended a drag.
    const bool wasDragging = m_dragging != Slider::None;
    m_dragging = Slider::None;
    return wasDragging;
}

std::optional<SliderMessage> SpeedVolumeSliders::StepSpeed(int step) {
    if (!m_speedChange) return std::nullopt;
    // Steps that would leave the travel stop at its ends: from position 1, a step of -3 gives 0.
    m_speed = std::clamp(m_speed + step, 0, kSpeedMax);
    return MessageFor(Slider::Speed);
}

std::optional<SliderMessage> SpeedVolumeSliders::RightPress(int x) {
    // The whole speed area counts, not just the knob; a press elsewhere returns nothing.
    if (x < AreaLeft(Slider::Speed) || x > AreaRight(Slider::Speed)) return std::nullopt;
    m_speed = kNormalSpeed;
    return MessageFor(Slider::Speed);
}
