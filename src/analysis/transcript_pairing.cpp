/*
 * Fits the found sounds to a wanted number of sentences and lays texts on sentences. Joining and
 * cutting change the bare sounds, and PaddedSentences then makes the sentences anew from them.
 * SentencesFromWords needs no such fitting: it takes its sounds from word times and sends them
 * through the same padding.
 */
#include "analysis/transcript_pairing.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Needs at least two sounds. The strict comparison keeps the earliest of equal pauses: with pauses
// of 300, 200 and 200 ms, the second and third sounds are joined.
void JoinAtShortestPause(QList<SubtitleCue>& sounds) {
    qsizetype shortest = 0;
    for (qsizetype i = 1; i + 1 < sounds.size(); ++i) {
        if (sounds[i + 1].start - sounds[i].end < sounds[shortest + 1].start - sounds[shortest].end)
            shortest = i;
    }
    sounds[shortest].end = sounds[shortest + 1].end;
    sounds.removeAt(shortest + 1);
}

// Cuts the longest sound that has a cut; false when none has.
bool CutLongestSound(QList<SubtitleCue>& sounds, const Envelope& envelope, double thresholdDb,
                     MediaTime shortestPiece) {
    // Indices are sorted because the sounds themselves must stay in time order; among equally long
    // sounds the earlier is tried first.
    std::vector<qsizetype> byLength(static_cast<size_t>(sounds.size()));
    std::iota(byLength.begin(), byLength.end(), 0);
    std::stable_sort(byLength.begin(), byLength.end(), [&](qsizetype a, qsizetype b) {
        return sounds[a].end - sounds[a].start > sounds[b].end - sounds[b].start;
    });
    for (const qsizetype index : byLength) {
        const std::optional<SoundCut> cut =
            LongestInnerPause(envelope, sounds[index], thresholdDb, shortestPiece, kEnvelopeBlock);
        if (!cut) continue;
        // Takes the old end before the next line overwrites it: 0 to 10 s, cut at 4 and 5, becomes
        // 0 to 4 and 5 to 10.
        const SubtitleCue second{cut->nextStart, sounds[index].end, {}};
        sounds[index].end = cut->end;
        sounds.insert(index + 1, second);
        // The insertion has shifted the later indices, so byLength no longer holds.
        return true;
    }
    return false;
}

} // namespace

FoundSentences MatchSentenceCount(const FoundSentences& found, qsizetype count,
                                  const Envelope& envelope, const PauseFinderOptions& options) {
    if (count < 1) return found;
    FoundSentences matched = found;
    while (matched.sounds.size() > count)
        JoinAtShortestPause(matched.sounds);
    // Ends with fewer than count sounds when none can be cut any more.
    while (matched.sounds.size() < count &&
           CutLongestSound(matched.sounds, envelope, found.thresholdDb, options.shortestSentence)) {
    }
    matched.sentences = PaddedSentences(matched.sounds, options, found.mediumLength);
    return matched;
}

QList<SubtitleCue> PairTranscript(const QList<SubtitleCue>& sentences, const QStringList& texts) {
    QList<SubtitleCue> paired;
    const qsizetype count = std::min(sentences.size(), texts.size());
    for (qsizetype i = 0; i < count; ++i)
        paired.append({sentences[i].start, sentences[i].end, texts[i]});
    return paired;
}

QList<SubtitleCue> SentencesFromWords(const QStringList& texts, const QList<WordTimes>& heard,
                                      const PauseFinderOptions& options, MediaTime mediumLength) {
    QList<SubtitleCue> sounds;
    for (qsizetype i = 0; i < std::min(texts.size(), heard.size()); ++i) {
        if (!heard[i].isEmpty())
            sounds.append({heard[i].first().start, heard[i].last().end, texts[i]});
    }
    return PaddedSentences(sounds, options, mediumLength);
}
