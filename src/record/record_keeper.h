#pragma once
// Keeps the practice record of test mode: the keys the dictation checks
// become attempts and misses in the store, the passes of the sound their plays.
//
//   first key ──> Begin (the selected sentence, or the model answer)
//   letters, misses, hints, words heard alone ──> the attempt
//   the answer typed to its end ──> End(finished)
//   the input started again, test mode off, the medium closed ──> End(left)
//
// Keys after the end of the answer (a letter typed again after Backspace)
// begin no attempt until the input starts again.
//
// Plays heard before the first key count for the attempt only when they were
// of the same play range (any range for the model answer): listening to one
// sentence and typing another is no practice of the second.

#include "answers/dictation_session.h"
#include "record/practice_record.h"

#include <QObject>

class RecordStore;
class SentenceSelection;

class RecordKeeper : public QObject {
    Q_OBJECT
  public:
    RecordKeeper(RecordStore& store, DictationSession& session, const SentenceSelection& sentences,
                 QObject* parent = nullptr);
    // Ends an attempt under way as left.
    ~RecordKeeper() override;

    // How the medium is known in the record; read here, not at the first key,
    // so that a keystroke never waits for the disk.
    void OnMediaOpened(const QString& mediaPath);
    void OnMediaClosed();
    const std::optional<MediumIdentity>& Medium() const { return m_medium; }

    // A pass of the sound began at `rate` over the play range from `rangeStart` to `rangeEnd`.
    void OnPassStarted(double rate, MediaTime rangeStart, MediaTime rangeEnd);
    // A word of the sentence over the play range from `rangeStart` to `rangeEnd` was heard alone.
    void OnWordPlayed(MediaTime rangeStart, MediaTime rangeEnd);

  signals:
    // An attempt was handed to the store.
    void AttemptEnded(const Attempt& attempt);

  private:
    // What is heard before the first key counts only for the range it was heard of.
    void KeepPlaysOf(MediaTime rangeStart, MediaTime rangeEnd);
    void OnTestKey(const TestKey& key);
    void OnInputChanged(bool restart);

    DictationSession& m_session;
    const SentenceSelection& m_sentences;
    AttemptRecorder m_recorder;
    std::optional<MediumIdentity> m_medium;
    // The answer was typed to its end: what is typed after it, until the
    // input starts again, is no new attempt.
    bool m_answerDone = false;
    // The play range of the plays heard before the first key.
    std::pair<MediaTime, MediaTime> m_playedRange{-1, -1};
};
