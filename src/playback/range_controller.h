#pragma once
// The play range and everything that moves it or the position: the 110 ms
// tick, the end-of-range rule of each play mode, the range commands, skips,
// seeks and marker drags.
//
//   tick / EC_COMPLETE ──> position < range end ? show it
//                                               : show the end, then by play mode:
//        one-way:   stop
//        repeat:    start the range again (stop instead while a marker is dragged)
//        list order: open the next file (stop instead while dragging or editing)
//        drill:     the drill decides (DrillSteps): a pause, the range again, the next one
//
// Range repeat is armed in the media graph, which starts the range again by
// itself without a gap and reports EC_REPEATED; the rule above stays the
// fallback for every other way the range end is met.

#include "playback/media_player.h"

#include <optional>

enum class PlayMode { OneWay = 0, Repeat = 1, ListOrder = 2, Drill = 3 };

// What drill mode says at the range end and hears of every change of range.
class DrillSteps {
  public:
    virtual ~DrillSteps() = default;
    // The next pass may follow by itself without a break (the graph loops).
    virtual bool JoinsWithoutBreak() = 0;
    // The rate at which the next pass plays.
    virtual double NextRate() = 0;
    // The graph started the range again by itself.
    virtual void Looped() = 0;
    // A pass came to the range end.
    virtual void RangeEnded() = 0;
    // Another range, file or play mode: the drill starts over.
    virtual void RangeSelected() = 0;
    // Between two passes, waiting for a pause or a key.
    virtual bool IsPausing() const = 0;
    // F9 or Space ends the pause at once: what it waited for follows.
    virtual void EndPauseNow() = 0;
    // F12 in the pause: the range plays again now, and the drill stays on it.
    virtual void ReplayNow() = 0;
};

// What the controller reads and tells outside the player.
class RangeControllerHost {
  public:
    virtual ~RangeControllerHost() = default;
    // A marker of the position bar is being dragged.
    virtual bool IsDragging() = 0;
    // The model answer editor is open.
    virtual bool IsEditorOpen() = 0;
    virtual void UpdatePosition(MediaTime position) = 0;
    virtual void ShowRange(MediaTime start, MediaTime end) = 0;
    // Moves the file list on; nothing when the current file is not in it.
    virtual std::optional<QString> NextFile() = 0;
    virtual std::optional<QString> PreviousFile() = 0;
    // The file list holds more than one file: the next and previous file
    // commands go on even after a file failed to open.
    virtual bool HasOtherFiles() = 0;
};

class RangeController {
  public:
    static constexpr int kTickMs = 110;
    static constexpr MediaTime kShortestSkippable = 3 * kMediaTimePerSecond;
    // The "skip" setting is taken within these bounds.
    static constexpr int kShortestSkipSeconds = 1;
    static constexpr int kLongestSkipSeconds = 214;

    RangeController(MediaPlayer& player, RangeControllerHost& host);

    // Reads "reptype" and "skip".
    void LoadSettings();
    // Where drill mode's steps go; none: drill mode plays like range repeat.
    void SetDrill(DrillSteps* drill) { m_drill = drill; }
    PlayMode Mode() const { return m_mode; }
    void SetPlayMode(PlayMode mode);

    MediaTime RangeStart() const { return m_rangeStart; }
    MediaTime RangeEnd() const { return m_rangeEnd; }

    // The whole new medium becomes the range.
    void OnMediaOpened();
    // The windows have brought the new medium back as it was left; it has not played yet.
    void OnMediaSettled();

    void Tick();
    // EC_COMPLETE and EC_REPEATED of the graph.
    void OnEndReached(long eventCode);

    void ClearRange();
    void SetStartAtCurrent();
    void SetStartAtFraction(double fraction);
    void SetEndAtCurrent();
    void SetEndAtFraction(double fraction);
    void ShiftRange();
    void EndBack();
    void PlayOrStop();
    void BackToRangeStart();
    // Enabled while a medium is open or the file list holds more than one file.
    bool CanChangeFile();
    void PreviousFile();
    void NextFile();
    void SeekToFraction(double fraction);
    void SkipBack();
    void SkipForward();
    // Both empty: the whole medium. Times are taken within the medium.
    void SetRange(std::optional<MediaTime> start, std::optional<MediaTime> end);
    // Arms or disarms the graph's own repeat as the play mode now wants.
    void ArmRepeat();
    // Plays [start, end] once (a word of the range), faded in and out, the range staying as it
    // is; then playback goes on as the play mode says: the range again from
    // its start in range repeat and drill, a stop in one-way and list order
    // (a word heard is no reason to leave the medium).
    void PlayExcerpt(MediaTime start, MediaTime end);
    bool PlayingExcerpt() const { return m_excerptEnd.has_value(); }

  private:
    void HandleRangeEnd();
    void ExcerptEnded();
    // No excerpt is under way any more: the sound plays without its fades.
    void ForgetExcerpt();
    void Restart(std::optional<MediaTime> current, std::optional<MediaTime> stop);
    void PlayRangeFromStart();
    void SetStartAt(MediaTime position);
    void SetEndAt(MediaTime position, bool jumpToStart);
    bool CanSkip() const;
    // To `position`, playing up to the range end.
    void SeekTo(MediaTime position);
    void PlayFrom(MediaTime position);
    bool IsRepeatArmed();
    bool DrillOn() const { return m_mode == PlayMode::Drill && m_drill; }
    void RangeChanged();
    MediaTime CurrentPosition();
    MediaTime FractionPosition(double fraction) const;
    void OpenFrom(const std::optional<QString>& path);

    MediaPlayer& m_player;
    RangeControllerHost& m_host;
    PlayMode m_mode = PlayMode::Repeat;
    MediaTime m_skipStep = 3 * kMediaTimePerSecond;
    MediaTime m_rangeStart = 0;
    MediaTime m_rangeEnd = 0;
    bool m_endSeenOnLastTick = false;
    // Where the controller last sent the position (the player opens at 0).
    MediaTime m_lastSeek = 0;
    // The next or previous file, or list order, is opening.
    bool m_listStep = false;
    DrillSteps* m_drill = nullptr;
    // Where the excerpt under way ends; the graph's repeat is disarmed meanwhile.
    std::optional<MediaTime> m_excerptEnd;
    // The tick has seen the position inside the excerpt: until then it may
    // still tell where playback was before the excerpt's seek.
    bool m_excerptReached = false;
};
