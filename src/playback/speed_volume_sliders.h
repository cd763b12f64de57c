#pragma once
// The three sliders of the main toolbar without a window: file volume, effect
// volume and speed. Where each knob sits, which press grabs it, how a drag
// moves it, and the message each move sends. CToolSliders draws what this
// class says and turns its mouse events into calls.
//
// x is in toolbar pixels (CToolSliders starts at kOrigin); y is never tested.
//
//   x 264 "f-vol"  290 ..... 349   364 "e-vol"  390 ..... 449   462 "speed"  490 ..... 544  550
//   "×1.00"
//                  track 295-345                 track 395-445                scale 495-540 readout
//
// A knob's box is 11 pixels wide from its left edge, AreaLeft + position; a
// press grabs it anywhere on [left, left + 10]. The pixel under the pointer
// stays under it while the knob is dragged, and the knob stops at both ends.
//
// Positions: a volume runs 0..50, 50 the loudest, and its messages carry the
// attenuation 50 - position; the speed runs 0..45, rate 0.5 + position / 30,
// 15 being normal speed.

#include "base/messages.h"

#include <QPoint>
#include <QString>

#include <optional>

enum class Slider { None, Speed, FileVolume, EffectVolume };

// What becomes of a left press.
enum class SliderPress {
    PassOn,  // outside the sliders: the toolbar's own handling
    Swallow, // on a slider but not on a grabbable knob
    Drag,    // on a knob: a drag has started
};

// One message to send: WM_APP+23 or WM_APP+25 to the frame, WM_APP+24 to the view.
struct SliderMessage {
    AppMessage message;
    int number;
};

class SpeedVolumeSliders {
  public:
    // Toolbar x of the first pixel the sliders' widget covers, and its size.
    static constexpr int kOrigin = 260;
    static constexpr int kWidth = 330;
    // Toolbar x of the speed in force, written beside its scale.
    static constexpr int kReadoutLeft = 550;
    static constexpr int kHeight = 24;

    static constexpr int kVolumeMax = 50;
    static constexpr int kSpeedMax = 45;
    static constexpr int kNormalSpeed = 15;
    static constexpr int kKnobSize = 11;
    // From a knob's left edge to its centre, where the tick of its value lies.
    static constexpr int kKnobCentre = 5;

    // Knob images, by resource number.
    static constexpr int kFileVolumeImage = 441;
    static constexpr int kEffectVolumeImage = 442;
    static constexpr int kNormalSpeedImage = 443;
    static constexpr int kOtherSpeedImage = 444;
    static constexpr int kSpeedOffImage = 445;

    // Reads "f-vol" and "e-vol" (kept inside 0..50) and "spdchg"; the speed
    // starts at normal speed on every run.
    void LoadSettings();
    // Stores the two volume positions themselves, not their attenuations.
    void SaveSettings() const;

    void SetSpeedChangeEnabled(bool enabled) { m_speedChange = enabled; }
    bool SpeedChangeEnabled() const { return m_speedChange; }

    int Position(Slider slider) const;
    // The first and last x of a slider's area (empty for None).
    static int AreaLeft(Slider slider);
    static int AreaRight(Slider slider);
    int KnobLeft(Slider slider) const { return AreaLeft(slider) + Position(slider); }
    static int KnobTop(Slider slider) { return slider == Slider::Speed ? 2 : 7; }
    // The speed knob's picture follows the speed and whether it may be changed.
    int SpeedKnobImage() const;
    // The speed in force as it is written beside the scale: "×1.00".
    QString SpeedReadout() const;
    // A rate that plays instead of the speed position (drill mode): the knob
    // stands nearest to it and the readout gives it exactly; none: the position again.
    void ShowRate(std::optional<double> rate) { m_shownRate = rate; }
    // What pointing at the speed says: the speed and the right-click reset,
    // or, while speed change is off, where to turn it on.
    QString SpeedToolTip() const;

    // Left press at x. A press on a knob starts its drag.
    SliderPress LeftPress(QPoint point);
    // A move while a knob is dragged moves it and says what to send, on every
    // move, also when the position stays; nothing while no knob is dragged.
    std::optional<SliderMessage> MoveTo(int x);
    // Left release: ends a drag. True when one was under way.
    bool Release();
    // The speed keys: the speed `step` positions faster (or slower, below 0),
    // kept inside 0..45, and what to send; nothing while speed change is off.
    std::optional<SliderMessage> StepSpeed(int step);
    // Right press: on the speed area the speed returns to normal, also while
    // speed change is off; nothing elsewhere.
    std::optional<SliderMessage> RightPress(int x);

    Slider Dragging() const { return m_dragging; }
    int GrabOffset() const { return m_grabOffset; }

  private:
    int& PositionRef(Slider slider);
    SliderMessage MessageFor(Slider slider) const;

    int m_fileVolume = kVolumeMax;
    int m_effectVolume = kVolumeMax;
    int m_speed = kNormalSpeed;
    std::optional<double> m_shownRate;
    bool m_speedChange = false;
    Slider m_dragging = Slider::None;
    // Pointer x minus the dragged knob's centre when it was grabbed.
    int m_grabOffset = 0;
};
