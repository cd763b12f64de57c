#pragma once
// Sentences of a medium found by the pauses between them, from its envelope:
//
//   loud blocks (peak at or above the threshold)
//     -> sounds: loud runs with the quiet shorter than shortestPause bridged
//     -> each sound's edges moved out over soft sound 6 dB or more above the
//        noise floor (up to 200 ms, never past the middle of the pause), where
//        a soft consonant begins or a vowel fades under the threshold
//     -> a sound shorter than shortestSentence joins the next (the last one, the one before)
//     -> a sound longer than longestSentence cut at its longest inner pause of 200 ms or more
//     -> each padded, the padding clamped to the middle of the pause and to the medium
//
// Spans are SubtitleCue values with an empty text, so that they can be timed
// and named like the sentences of a subtitle file.

#include "analysis/envelope.h"
#include "sentences/sentence_timing.h"
#include "sentences/subtitle_cue.h"

#include <optional>

struct PauseFinderOptions {
    // In dBFS; nothing: AutomaticThresholdDb.
    std::optional<double> thresholdDb;
    MediaTime shortestPause = 500 * kMillisecond;
    MediaTime shortestSentence = 300 * kMillisecond;
    MediaTime longestSentence = kLongestSentence;
    MediaTime padBefore = 150 * kMillisecond;
    MediaTime padAfter = 250 * kMillisecond;
};

// A sound too long is cut only at an inner pause of at least this.
inline constexpr MediaTime kShortestCutPause = 200 * kMillisecond;

// The noise floor (the 10th percentile of the blocks' peaks) plus 15 dB,
// within -50 and -25 dBFS; -50 for an empty envelope.
double AutomaticThresholdDb(const Envelope& envelope);

struct FoundSentences {
    // Where there is sound, in order and apart.
    QList<SubtitleCue> sounds;
    // The same sounds padded: one sentence per sound.
    QList<SubtitleCue> sentences;
    double thresholdDb = 0;
    // The medium's length the sounds were cut at.
    MediaTime mediumLength = 0;
};

// The sentences of the medium whose sound `envelope` holds. Times beyond
// `mediumLength` are cut off; when it is not above 0, the envelope's length
// stands for it. A silent envelope gives no sentence; one whose every block
// is loud (constant noise above the threshold) gives one sentence as long as
// the medium, since it has no pause to be cut at.
FoundSentences FindSentences(const Envelope& envelope, const PauseFinderOptions& options,
                             MediaTime mediumLength);

// Where `sound` would be cut in two: its longest inner pause (quiet blocks
// between loud ones) of at least `shortestPause`, of those that leave each
// piece at least `shortestPiece` long. The first piece ends at `end`, the
// second starts at `nextStart`.
struct SoundCut {
    MediaTime end = 0;
    MediaTime nextStart = 0;
};
std::optional<SoundCut> LongestInnerPause(const Envelope& envelope, const SubtitleCue& sound,
                                          double thresholdDb, MediaTime shortestPiece,
                                          MediaTime shortestPause);

// `sounds` padded as FindSentences pads them.
QList<SubtitleCue> PaddedSentences(const QList<SubtitleCue>& sounds,
                                   const PauseFinderOptions& options, MediaTime mediumLength);
