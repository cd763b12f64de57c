#pragma once
// Brings each medium back as the learner left it: the named range that was
// selected, the play range, the position, the dictation input and test mode,
// kept in ResumePoints when the medium closes and when the program ends, and
// within two seconds of a key, so that what was typed outlives a crash or a
// kill. A medium played to its end comes back at its start, not at its last
// moment.

#include "drill/resume_points.h"

#include <QTimer>

class DictationSession;
class MediaPlayer;
class RangeController;
class RangeList;

class ResumeKeeper {
  public:
    // A medium left within this much of its end comes back at the start of its range.
    static constexpr MediaTime kNothingLeftToHear = kMediaTimePerSecond;
    // What was typed is kept at most this long after a key.
    static constexpr int kDraftDelayMs = 1500;

    ResumeKeeper(QString storePath, MediaPlayer& player, RangeController& range, RangeList& ranges,
                 DictationSession& dictation);
    // Writes the whole store, as the program ends.
    ~ResumeKeeper();

    // After the medium's range file and sentence answers were read: where it
    // was left, when it was (and "resume" is on). True when a named range was
    // selected again.
    bool OnMediaOpened();
    // Each tick's position: the medium's graph is gone when it closes.
    void OnPosition(MediaTime position) { m_position = position; }
    // The medium closed, or the program ends: where it stands is kept and written.
    void Keep();
    // Where the open medium stands now is kept, and it stays open (a key
    // typed a moment ago, the session manager asking to save).
    void Note();
    // The drill went through the whole medium: it comes back at its beginning.
    void MarkFinished() { m_finished = true; }

  private:
    std::optional<ResumePoint> PointNow() const;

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
    QTimer m_draftTimer;
};
