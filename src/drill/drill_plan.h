#pragma once
// The drill: each range played a number of times, repeat k at the k-th speed
// of a list (the last speed holds for later repeats), with a pause after each
// repeat, fixed or in proportion to what was just heard, then the next range.
// Plain logic: the drill runner turns its answers into playback.

#include "base/media_time.h"

#include <QList>
#include <QString>

#include <optional>

struct DrillSettings {
    // Bounds of each value, as the settings dialog offers them.
    static constexpr int kMostRepeats = 99;
    static constexpr int kSlowestPercent = 50;
    static constexpr int kFastestPercent = 200;
    static constexpr int kLongestPauseMs = 15000;
    static constexpr int kLargestPauseRate = 500;
    // A proportional pause stays within these.
    static constexpr MediaTime kShortestRatedPause = kMediaTimePerSecond / 2;
    static constexpr MediaTime kLongestRatedPause = 15 * kMediaTimePerSecond;

    int repeats = 3; // 0: until the learner moves on
    QList<int> speedsPercent{75, 100, 100};
    int pauseMs = 1000;
    int pauseRatePercent = 0; // 0: the fixed pause
    bool holdWhileTyping = true;
    bool waitForKey = false;

    friend bool operator==(const DrillSettings&, const DrillSettings&) = default;
};

// The speeds as stored ("75,100,100"): each taken within 50..200; a list
// without one valid number is the default list.
QList<int> ParseDrillSpeeds(const QString& text);
QString DrillSpeedsText(const QList<int>& speedsPercent);

// Every drill setting read with its default and taken within its bounds.
DrillSettings ReadDrillSettings();
void StoreDrillSettings(const DrillSettings& settings);

class DrillPlan {
  public:
    explicit DrillPlan(DrillSettings settings = {}) : m_settings(std::move(settings)) {}

    const DrillSettings& Settings() const { return m_settings; }
    void SetSettings(DrillSettings settings) { m_settings = std::move(settings); }

    // A range newly selected (any navigation): the count starts at 1.
    void Restart() { m_repeat = 1; }
    // The repeat under way, from 1.
    int Repeat() const { return m_repeat; }
    // The rate of the repeat under way (1.0 = normal).
    double Rate() const { return RateOf(m_repeat); }
    double RateOf(int repeat) const;

    // What follows the end of the repeat under way.
    struct Step {
        bool moveOn = false; // to the next range, else the same range again
        double rate = 1.0;   // of what plays next on this range
        // How long to pause first; nothing when the learner's Space or F9 ends it.
        std::optional<MediaTime> pause;
    };
    // The step after the repeat under way, without taking it.
    Step Next(MediaTime rangeLength) const;
    // The repeat under way has ended: the count moves on (or starts again
    // when the range is left). Returns the step taken.
    Step Advance(MediaTime rangeLength);
    // The next repeat joins the one under way without a break: the same range,
    // no pause and no wait, so playback may loop by itself (at the next
    // repeat's speed).
    bool JoinsWithoutBreak(MediaTime rangeLength) const;

    // The pause after hearing `rangeLength` of the medium at `rate`.
    MediaTime PauseAfter(MediaTime rangeLength, double rate) const;

  private:
    DrillSettings m_settings;
    int m_repeat = 1;
};

// When a pause that began at `pauseStart` ends: after `pause`, and while the
// learner types (with holdWhileTyping) not before `pause` has gone by without
// a key since the last one.
MediaTime PauseEnd(MediaTime pauseStart, MediaTime pause, std::optional<MediaTime> lastKey,
                   bool holdWhileTyping);

// The status bar's word on the drill: "2/3 · 0.75× · 次まで 0.6 秒"; without a
// count ("2 · 1.00×") when it runs until the learner moves on, and without the
// time outside a pause.
QString DrillStatusText(int repeat, int repeats, double rate, std::optional<MediaTime> untilNext);
