/*
 * Plans a listening drill: which speed each repeat plays at, how long the pause after it lasts,
 * and when to move on to the next range. Settings are limited to their ranges when read from the
 * store. DrillPlan keeps the current repeat, counted from 1; Next works out the coming step
 * without changing it, and Advance takes that step.
 */
#include "drill/drill_plan.h"

#include "platform/settings_store.h"

#include <algorithm>

// Parts that are not whole numbers are skipped and the others clamped, keeping their order. When
// none is left the default speeds apply, so the result is empty only if those are.
QList<int> ParseDrillSpeeds(const QString& text) {
    QList<int> speeds;
    for (const QString& part : text.split(u',')) {
        bool ok = false;
        const int percent = part.trimmed().toInt(&ok);
        if (ok)
            speeds.append(std::clamp(percent, DrillSettings::kSlowestPercent,
                                     DrillSettings::kFastestPercent));
    }
    return speeds.isEmpty() ? DrillSettings{}.speedsPercent : speeds;
}

QString DrillSpeedsText(const QList<int>& speedsPercent) {
    QStringList parts;
    for (const int percent : speedsPercent)
        parts.append(QString::number(percent));
    return parts.join(u',');
}

DrillSettings ReadDrillSettings() {
    DrillSettings settings;
    settings.repeats =
        std::clamp(ReadSetting(Setting::kDrillRepeats), 0, DrillSettings::kMostRepeats);
    settings.speedsPercent = ParseDrillSpeeds(ReadSetting(Setting::kDrillSpeeds));
    settings.pauseMs =
        std::clamp(ReadSetting(Setting::kDrillPause), 0, DrillSettings::kLongestPauseMs);
    settings.pauseRatePercent =
        std::clamp(ReadSetting(Setting::kDrillPauseRate), 0, DrillSettings::kLargestPauseRate);
    settings.holdWhileTyping = IsNotZero(Setting::kDrillHoldTyping);
    settings.waitForKey = IsNotZero(Setting::kDrillWait);
    return settings;
}

// Writes the values as given; the limits are applied by ReadDrillSettings on the next read.
void StoreDrillSettings(const DrillSettings& settings) {
    WriteSetting(Setting::kDrillRepeats, settings.repeats);
    WriteSetting(Setting::kDrillSpeeds, DrillSpeedsText(settings.speedsPercent));
    WriteSetting(Setting::kDrillPause, settings.pauseMs);
    WriteSetting(Setting::kDrillPauseRate, settings.pauseRatePercent);
    WriteSetting(Setting::kDrillHoldTyping, settings.holdWhileTyping ? 1 : 0);
    WriteSetting(Setting::kDrillWait, settings.waitForKey ? 1 : 0);
}

double DrillPlan::RateOf(int repeat) const {
    const QList<int>& speeds = m_settings.speedsPercent;
    // Needed before the clamp, whose upper bound would otherwise be -1, below its lower bound,
    // which is undefined behaviour.
    if (speeds.isEmpty()) return 1.0;
    // Repeats past the end of the list keep its last speed: with 60, 80, 100, repeat 2 plays at
    // 0.8 and repeat 5 at 1.0.
    const qsizetype index = std::clamp<qsizetype>(repeat - 1, 0, speeds.size() - 1);
    return speeds[index] / 100.0;
}

MediaTime DrillPlan::PauseAfter(MediaTime rangeLength, double rate) const {
    // A rate of 0 percent selects the fixed pause, which skips the clamp below and so can be
    // exactly 0, as JoinsWithoutBreak needs.
    if (m_settings.pauseRatePercent == 0)
        return static_cast<MediaTime>(m_settings.pauseMs) * (kMediaTimePerSecond / 1000);
    // The pause follows the time heard, not the media length: 3 s at rate 0.5 is heard for 6 s,
    // and 150 percent of that is 9 s before clamping.
    const double heard = static_cast<double>(std::max<MediaTime>(rangeLength, 0)) / rate;
    const auto pause = static_cast<MediaTime>(heard * m_settings.pauseRatePercent / 100.0);
    return std::clamp(pause, DrillSettings::kShortestRatedPause, DrillSettings::kLongestRatedPause);
}

DrillPlan::Step DrillPlan::Next(MediaTime rangeLength) const {
    // Zero repeats means the range repeats without end. With 3, the steps after repeats 1 and 2
    // stay and the one after repeat 3 moves on, restarting at the first speed.
    const bool moveOn = m_settings.repeats != 0 && m_repeat >= m_settings.repeats;
    Step step;
    step.moveOn = moveOn;
    step.rate = moveOn ? RateOf(1) : RateOf(m_repeat + 1);
    // Uses Rate() rather than step.rate, which already belongs to the coming pass. When waiting
    // for a key, the pause keeps its default.
    if (!m_settings.waitForKey) step.pause = PauseAfter(rangeLength, Rate());
    return step;
}

DrillPlan::Step DrillPlan::Advance(MediaTime rangeLength) {
    // The step has to be taken before m_repeat changes, because Next derives it from the current
    // count.
    const Step step = Next(rangeLength);
    m_repeat = step.moveOn ? 1 : m_repeat + 1;
    return step;
}

bool DrillPlan::JoinsWithoutBreak(MediaTime rangeLength) const {
    const Step step = Next(rangeLength);
    return !step.moveOn && step.pause == MediaTime{0};
}

MediaTime PauseEnd(MediaTime pauseStart, MediaTime pause, std::optional<MediaTime> lastKey,
                   bool holdWhileTyping) {
    MediaTime end = pauseStart + pause;
    // Each key restarts the full pause, but never shortens it: with a 3 s pause from 10 s, a key
    // at 12 s moves the end to 15 s, while one at 9 s leaves it at 13 s.
    if (holdWhileTyping && lastKey) end = std::max(end, *lastKey + pause);
    return end;
}

// Repeat 2 of 3 at 0.8 with 1.5 s left reads "2/3 · 0.80× · 次まで 1.5 秒"; endless repeats show just
// the count, and an overdue time shows as 0.0.
QString DrillStatusText(int repeat, int repeats, double rate, std::optional<MediaTime> untilNext) {
    QString text =
        repeats > 0 ? QStringLiteral("%1/%2").arg(repeat).arg(repeats) : QString::number(repeat);
    text += QStringLiteral(" · %1×").arg(rate, 0, 'f', 2);
    if (untilNext) {
        const double seconds = static_cast<double>(std::max<MediaTime>(*untilNext, 0)) /
                               static_cast<double>(kMediaTimePerSecond);
        text += QStringLiteral(" · 次まで %1 秒").arg(seconds, 0, 'f', 1);
    }
    return text;
}
