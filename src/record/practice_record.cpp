/*
 * Tallies one practice attempt at a time and hands it to a sink, and also identifies a medium file
 * and finds the word at a text position. Begin opens an attempt, the event methods add to it, and
 * End passes it on with its misses. Plays and words that come before Begin are saved up for the
 * next attempt, while letters, misses and hints outside an attempt are dropped.
 */
#include "record/practice_record.h"

#include "platform/file_fingerprint.h"

#include <QFileInfo>

// A path that is not a file gets size 0, and a hash that cannot be made becomes an empty array.
MediumIdentity IdentityOf(const QString& mediaPath) {
    const QFileInfo info(mediaPath);
    return {info.absoluteFilePath(), info.isFile() ? info.size() : 0,
            HashOfEnds(mediaPath).value_or(QByteArray())};
}

QString WordAround(QStringView text, qsizetype place) {
    const auto inWord = [text](qsizetype i) {
        const QChar c = text[i];
        if (c.isLetterOrNumber()) return true;
        // "don't", "l'eau": an apostrophe between two letters belongs to the word.
        const bool apostrophe = c == u'\'' || c == u'\u2019';
        return apostrophe && i > 0 && i + 1 < text.size() && text[i - 1].isLetterOrNumber() &&
               text[i + 1].isLetterOrNumber();
    };
    // Place 3 in "don't" is the apostrophe and yields the whole word; a quote mark at the edge of
    // a word yields nothing.
    if (place < 0 || place >= text.size() || !inWord(place)) return {};
    qsizetype first = place;
    while (first > 0 && inWord(first - 1))
        --first;
    qsizetype last = place;
    while (last + 1 < text.size() && inWord(last + 1))
        ++last;
    return text.mid(first, last - first + 1).toString();
}

AttemptRecorder::AttemptRecorder(Sink sink, Clock clock)
    : m_sink(std::move(sink)), m_clock(std::move(clock)) {}

void AttemptRecorder::Begin(const MediumIdentity& medium, const QString& rangeName,
                            MediaTime rangeStart, MediaTime rangeEnd) {
    // An attempt still open is handed over as unfinished before the new one replaces it.
    End(false);
    Attempt attempt;
    attempt.started = m_clock();
    attempt.medium = medium;
    attempt.rangeName = rangeName;
    attempt.rangeStart = rangeStart;
    attempt.rangeEnd = rangeEnd;
    attempt.rates = std::exchange(m_ratesBeforeBegin, {});
    attempt.plays = static_cast<int>(attempt.rates.size());
    attempt.wordsPlayed = std::exchange(m_wordsBeforeBegin, 0);
    m_attempt = std::move(attempt);
    m_missedPlaces.clear();
}

void AttemptRecorder::Letter() {
    if (m_attempt) ++m_attempt->letters;
}

void AttemptRecorder::Miss(char16_t expected, char16_t typed, const QString& word, int place) {
    if (!m_attempt || !IsListeningMiss(expected, typed)) return;
    // Repeated misses at one place count once per attempt; Begin empties the set.
    if (m_missedPlaces.contains(place)) return;
    m_missedPlaces.insert(place);
    ++m_attempt->misses;
    m_misses.append({m_clock(), expected, typed, word, place});
}

void AttemptRecorder::Hint() {
    if (m_attempt) ++m_attempt->hints;
}

void AttemptRecorder::WordPlayed() {
    if (m_attempt)
        ++m_attempt->wordsPlayed;
    else
        ++m_wordsBeforeBegin;
}

void AttemptRecorder::Played(double rate) {
    if (!m_attempt) {
        m_ratesBeforeBegin.append(rate);
        return;
    }
    ++m_attempt->plays;
    m_attempt->rates.append(rate);
}

void AttemptRecorder::End(bool finished) {
    if (!m_attempt) return;
    Attempt attempt = std::move(*m_attempt);
    // Closed before the sink runs, so a call back into the recorder from there finds no open
    // attempt.
    m_attempt.reset();
    attempt.finished = finished;
    attempt.seconds = static_cast<double>(attempt.started.msecsTo(m_clock())) / 1000.0;
    m_sink(std::move(attempt), std::exchange(m_misses, {}));
}
