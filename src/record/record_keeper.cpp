/*
 * Turns checked keys and passes of the sound into attempts for the store. The first key that
 * counts fixes the medium and sentence of an attempt; later keys add to it until the answer is
 * finished, the input restarts, test mode ends or the medium changes. Plays heard beforehand wait
 * in the recorder, and m_playedRange tells which range they belong to. A medium has to be opened
 * first, since keys without one are dropped.
 */
#include "record/record_keeper.h"

#include "record/record_store.h"
#include "sentences/sentence_selection.h"

RecordKeeper::RecordKeeper(RecordStore& store, DictationSession& session,
                           const SentenceSelection& sentences, QObject* parent)
    : QObject(parent), m_session(session), m_sentences(sentences),
      m_recorder([this, &store](Attempt attempt, QList<Miss> misses) {
          // The signal goes out first because the next line moves the attempt away.
          emit AttemptEnded(attempt);
          store.Add(std::move(attempt), std::move(misses));
      }) {
    connect(&session, &DictationSession::TestKeyChecked, this, &RecordKeeper::OnTestKey);
    connect(&session, &DictationSession::AnswerFinished, this, [this] {
        m_recorder.End(true);
        m_answerDone = true;
    });
    connect(&session, &DictationSession::InputChanged, this, &RecordKeeper::OnInputChanged);
}

RecordKeeper::~RecordKeeper() {
    // Ending the attempt runs the callback given in the constructor, so the store must still exist
    // here.
    m_recorder.End(false);
}

void RecordKeeper::OnMediaOpened(const QString& mediaPath) {
    // The old attempt ends before m_medium changes, and what was heard of the old medium is
    // dropped with it.
    m_recorder.End(false);
    m_recorder.ForgetPlays();
    m_answerDone = false;
    m_medium = IdentityOf(mediaPath);
}

void RecordKeeper::OnMediaClosed() {
    m_recorder.End(false);
    m_recorder.ForgetPlays();
    m_medium.reset();
}

void RecordKeeper::KeepPlaysOf(MediaTime rangeStart, MediaTime rangeEnd) {
    // Two plays of 1 to 3 s followed by one of 3 to 5 s leave just the last one. During an attempt
    // nothing is dropped, whatever range is played.
    if (!m_recorder.IsUnderWay() && m_playedRange != std::pair(rangeStart, rangeEnd)) {
        m_recorder.ForgetPlays();
        m_playedRange = {rangeStart, rangeEnd};
    }
}

void RecordKeeper::OnPassStarted(double rate, MediaTime rangeStart, MediaTime rangeEnd) {
    KeepPlaysOf(rangeStart, rangeEnd);
    m_recorder.Played(rate);
}

void RecordKeeper::OnWordPlayed(MediaTime rangeStart, MediaTime rangeEnd) {
    KeepPlaysOf(rangeStart, rangeEnd);
    m_recorder.WordPlayed();
}

void RecordKeeper::OnTestKey(const TestKey& key) {
    if (!m_medium || m_answerDone) return;
    // A stray comma is no practice of the sentence: it begins no attempt.
    if (key.kind == TestKey::Kind::Miss && !IsListeningMiss(key.expected, key.typed)) return;
    if (!m_recorder.IsUnderWay()) {
        const std::optional<rangelist> sentence =
            m_session.SentenceAnswer() ? m_sentences.SelectedRange() : std::nullopt;
        const rangelist range = sentence.value_or(rangelist{});
        // The plays of another range were not of this sentence.
        if (sentence && m_playedRange != std::pair(range.start, range.end))
            m_recorder.ForgetPlays();
        m_recorder.Begin(*m_medium, range.name, range.start, range.end);
    }
    switch (key.kind) {
    case TestKey::Kind::Right:
        m_recorder.Letter();
        break;
    case TestKey::Kind::Miss: {
        const QString& answer = *m_session.AnswerInForce();
        m_recorder.Miss(key.expected, key.typed, WordAround(answer, key.place),
                        static_cast<int>(key.place));
        break;
    }
    case TestKey::Kind::Hint:
        m_recorder.Hint();
        break;
    }
}

void RecordKeeper::OnInputChanged(bool restart) {
    // Typing on in test mode leaves the attempt running. Leaving test mode ends it but keeps
    // m_answerDone, which a restart or a newly opened medium clears.
    if (restart || !m_session.IsTestMode()) m_recorder.End(false);
    if (restart) m_answerDone = false;
}
