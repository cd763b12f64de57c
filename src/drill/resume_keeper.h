#pragma once
// Brings each medium back as the learner left it: the named range that was
// selected, the play range, the position, the dictation input and test mode,
// kept in ResumePoints when the medium closes and when the program ends. A
// medium played to its end comes back at its start, not at its last moment.

#include "drill/resume_points.h"

class DictationSession;
class MediaPlayer;
class RangeController;
class RangeList;

class ResumeKeeper {
  public:
    // A medium left within this much of its end comes back at the start of its range.
    static constexpr MediaTime kNothingLeftToHear = kMediaTimePerSecond;

    ResumeKeeper(QString storePath, MediaPlayer& player, RangeController& range, RangeList& ranges,
                 DictationSession& dictation);

    // After the medium's range file and sentence answers were read: where it
    // was left, when it was (and "resume" is on). True when a named range was
    // selected again.
    bool OnMediaOpened();
    // Each tick's position: the medium's graph is gone when it closes.
    void OnPosition(MediaTime position) { m_position = position; }
    // The medium closed, or the program ends: where it stands is kept and written.
    void Keep();
    // The drill went through the whole medium: it comes back at its beginning.
    void MarkFinished() { m_finished = true; }

  private:
    ResumePoints m_points;
    MediaPlayer& m_player;
    RangeController& m_range;
    RangeList& m_ranges;
    DictationSession& m_dictation;
    // The open medium, as the player no longer knows it once it has closed.
    QString m_mediaPath;
    MediaTime m_duration = 0;
    MediaTime m_position = 0;
    bool m_finished = false;
};
