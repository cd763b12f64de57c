/*
 * Waits between a finished sentence and the call that selects the next; the timer and m_held are
 * the two waiting states, and StepNow leaves both.
 */
#include "answers/sentence_step.h"

#include "answers/dictation_session.h"
#include "platform/settings_store.h"

#include <QTimerEvent>

SentenceStep::SentenceStep(DictationSession& session, std::function<void()> selectNext,
                           QObject* parent)
    : QObject(parent), m_session(session), m_selectNext(std::move(selectNext)) {
    connect(&session, &DictationSession::SentenceFinished, this, &SentenceStep::OnSentenceFinished);
    connect(&session, &DictationSession::LetterAfterFinish, this, [this] {
        if (m_moment.isActive() || m_held) StepNow();
    });
}

void SentenceStep::OnSentenceFinished() {
    m_held = false;
    if (!IsOne(Setting::kSentenceNext)) return;
    // Stamped now, so StepNow can tell whether this medium is still open a second later.
    m_opening = m_session.Opening();
    m_moment.start(kMomentMs, this);
}

void SentenceStep::Hold() {
    // Once the step is made or cancelled, a late call changes nothing.
    if (!m_moment.isActive()) return;
    m_moment.stop();
    m_held = true;
}

void SentenceStep::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_moment.timerId()) StepNow();
}

void SentenceStep::StepNow() {
    m_moment.stop();
    // Cleared before the callback, which may start another wait.
    m_held = false;
    if (m_session.IsTestMode() && m_session.IsStillOpen(m_opening)) m_selectNext();
}
