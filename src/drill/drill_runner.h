#pragma once
// Drill mode at work: at each range end it asks the drill plan what follows,
// readies the range start at the next repeat's rate while the sound pauses
// (so the repeat begins as the pause ends, with nothing to preroll), and runs
// it when the pause is over, or moves on to the next range or file.
//
//   range end ──> Advance ──> stop, rate of the next repeat, seek to the range start
//        pause (held while the learner types) / wait for Space or F9
//        ──> run the range again, or select the next range / open the next file
//
// A repeat that follows without a pause is left to the graph's own seamless
// repeat, armed with the next repeat's rate; the drill counts it and takes
// that rate as the one in force.

#include "drill/drill_plan.h"
#include "playback/range_controller.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

class MediaPlayer;

class DrillHost {
  public:
    virtual ~DrillHost() = default;
    // Selects and plays the named range after the current one; false when there is none.
    virtual bool SelectNextRange() = 0;
    // Opens the next file of the list, the first after the last.
    virtual void OpenNextFile() = 0;
    // Where the drill stands, for the status bar; empty outside drill mode.
    virtual void ShowDrillStatus(const QString& text) = 0;
    // The rate in force changed: the speed slider shows it.
    virtual void ShowDrillRate(double rate) = 0;
    // Drill mode was left, or its medium closed.
    virtual void DrillLeft() {}
};

class DrillRunner : public QObject, public DrillSteps {
    Q_OBJECT
  public:
    DrillRunner(MediaPlayer& player, RangeController& range, DrillHost& host,
                QObject* parent = nullptr);

    const DrillPlan& Plan() const { return m_plan; }
    void SetSettings(DrillSettings settings);
    // A key in the dictation window: a held pause waits for the typing to stop.
    void NoteKey();
    bool IsWaitingForKey() const { return m_phase == Phase::WaitingForKey; }

    // DrillSteps
    bool JoinsWithoutBreak() override;
    double NextRate() override;
    void Looped() override;
    void RangeEnded() override;
    void RangeSelected() override;
    bool IsPausing() const override { return m_phase != Phase::Playing; }
    void EndPauseNow() override;
    void ReplayNow() override;

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    enum class Phase { Playing, Pausing, WaitingForKey };

    bool IsOn() const;
    MediaTime RangeLength() const;
    MediaTime Now() const;
    void ApplyRate(double rate);
    void PauseOver();
    void ShowStatus();

    MediaPlayer& m_player;
    RangeController& m_range;
    DrillHost& m_host;
    DrillPlan m_plan;
    Phase m_phase = Phase::Playing;
    bool m_moveOnAfterPause = false;
    MediaTime m_pauseStart = 0;
    MediaTime m_pause = 0;
    std::optional<MediaTime> m_lastKey;
    QElapsedTimer m_clock;
    QBasicTimer m_pauseTimer;
    QBasicTimer m_statusTimer;
};
