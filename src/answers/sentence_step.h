#pragma once
// The step from a sentence typed to its end in test mode to the next one
// ("sentnext"): the finished sentence stays on the screen for a moment, then
// the next one is selected and played; a letter typed in that moment goes on
// at once, and is the next sentence's first letter.
//
//   last letter ──> moment (kMomentMs) ──> select the next sentence
//        ├── letter key ─────────────────┘ (at once, before the letter is checked)
//        └── Hold (a word of it heard) ──> until a letter key

#include "base/opening_count.h"

#include <QBasicTimer>
#include <QObject>

#include <functional>

class DictationSession;

class SentenceStep : public QObject {
    Q_OBJECT
  public:
    static constexpr int kMomentMs = 1000;

    SentenceStep(DictationSession& session, std::function<void()> selectNext,
                 QObject* parent = nullptr);

    // The finished sentence stays until the next letter key.
    void Hold();

  protected:
    void timerEvent(QTimerEvent* event) override;

  private:
    void OnSentenceFinished();
    void StepNow();

    DictationSession& m_session;
    std::function<void()> m_selectNext;
    QBasicTimer m_moment;
    bool m_held = false;
    // The medium the sentence was finished on: another one has no next step.
    OpeningCount::Stamp m_opening = 0;
};
