// The finder works on block indices and turns them into media times at the
// end, so that every length rule is a whole number of 10 ms blocks.

#include "analysis/pause_finder.h"

#include <algorithm>
#include <vector>

namespace {

constexpr double kFloorPercentile = 0.10;
constexpr double kAboveFloorDb = 15.0;
constexpr double kLowestAutomaticDb = -50.0;
constexpr double kHighestAutomaticDb = -25.0;
// A soft consonant or a fading vowel at a sound's edge stays under the
// threshold yet above the noise: the sound reaches out over what is this much
// above the floor, as far as kEdgeReach.
constexpr double kEdgeAboveFloorDb = 6.0;
constexpr MediaTime kEdgeReach = 200 * kMillisecond;

// Blocks [first, end).
struct BlockSpan {
    qsizetype first = 0;
    qsizetype end = 0;
    qsizetype Length() const { return end - first; }
};

// Whole blocks that a length of at least `time` needs.
qsizetype BlocksAtLeast(MediaTime time) {
    return static_cast<qsizetype>((std::max<MediaTime>(time, 0) + kEnvelopeBlock - 1) /
                                  kEnvelopeBlock);
}

class Loudness {
  public:
    Loudness(const Envelope& envelope, double thresholdDb) : m_envelope(envelope) {
        for (int level = 0; level < 256; ++level)
            m_loud[level] = DecibelsOfLevel(static_cast<quint8>(level)) >= thresholdDb;
    }
    bool IsLoud(qsizetype block) const { return m_loud[m_envelope.blocks[block].peak]; }

  private:
    const Envelope& m_envelope;
    bool m_loud[256] = {};
};

// Loud runs of the first `usable` blocks, the quiet between them bridged
// where it is shorter than `shortestPause` blocks.
QList<BlockSpan> Sounds(const Loudness& loudness, qsizetype usable, qsizetype shortestPause) {
    QList<BlockSpan> sounds;
    for (qsizetype block = 0; block < usable; ++block) {
        if (!loudness.IsLoud(block)) continue;
        if (!sounds.isEmpty() && block - sounds.last().end < shortestPause)
            sounds.last().end = block + 1;
        else
            sounds.append({block, block + 1});
    }
    return sounds;
}

// Each sound's edges moved out over blocks that `edge` hears, up to `reach`
// blocks and never past the middle of the pause.
QList<BlockSpan> ReachOut(const QList<BlockSpan>& sounds, const Loudness& edge, qsizetype reach,
                          qsizetype usable) {
    QList<BlockSpan> reached = sounds;
    for (qsizetype i = 0; i < sounds.size(); ++i) {
        const qsizetype earliest =
            std::max(sounds[i].first - reach,
                     i > 0 ? (sounds[i - 1].end + sounds[i].first) / 2 : qsizetype{0});
        const qsizetype latest =
            std::min(sounds[i].end + reach,
                     i + 1 < sounds.size() ? (sounds[i].end + sounds[i + 1].first) / 2 : usable);
        BlockSpan& sound = reached[i];
        while (sound.first > earliest && edge.IsLoud(sound.first - 1))
            --sound.first;
        while (sound.end < latest && edge.IsLoud(sound.end))
            ++sound.end;
    }
    return reached;
}

QList<BlockSpan> JoinShortSounds(const QList<BlockSpan>& sounds, qsizetype shortest) {
    QList<BlockSpan> joined;
    for (const BlockSpan& sound : sounds) {
        if (!joined.isEmpty() && joined.last().Length() < shortest)
            joined.last().end = sound.end;
        else
            joined.append(sound);
    }
    // The last has no next: it joins the one before.
    if (joined.size() > 1 && joined.last().Length() < shortest) {
        joined[joined.size() - 2].end = joined.last().end;
        joined.removeLast();
    }
    return joined;
}

struct BlockCut {
    qsizetype end = 0;
    qsizetype nextFirst = 0;
};

// Of the pauses that leave both pieces at least `shortestPiece` long.
std::optional<BlockCut> LongestPauseIn(const Loudness& loudness, BlockSpan sound,
                                       qsizetype shortestPiece, qsizetype shortestPause) {
    std::optional<BlockCut> longest;
    std::optional<qsizetype> lastLoud;
    for (qsizetype block = sound.first; block < sound.end; ++block) {
        if (!loudness.IsLoud(block)) continue;
        if (lastLoud && block - *lastLoud > 1) {
            const BlockCut pause{*lastLoud + 1, block};
            const bool fits = pause.nextFirst - pause.end >= shortestPause &&
                              pause.end - sound.first >= shortestPiece &&
                              sound.end - block >= shortestPiece;
            if (fits &&
                (!longest || pause.nextFirst - pause.end > longest->nextFirst - longest->end))
                longest = pause;
        }
        lastLoud = block;
    }
    return longest;
}

// Each sound longer than `longest` blocks cut until no piece is, or no cut is left.
QList<BlockSpan> CutLongSounds(const Loudness& loudness, const QList<BlockSpan>& sounds,
                               qsizetype longest, qsizetype shortestPiece) {
    const qsizetype shortestPause = BlocksAtLeast(kShortestCutPause);
    QList<BlockSpan> pieces;
    for (const BlockSpan& sound : sounds) {
        // Last in, first out: the earlier piece is on top, so pieces come out in order.
        QList<BlockSpan> pending{sound};
        while (!pending.isEmpty()) {
            const BlockSpan piece = pending.takeLast();
            const std::optional<BlockCut> cut =
                piece.Length() > longest
                    ? LongestPauseIn(loudness, piece, shortestPiece, shortestPause)
                    : std::nullopt;
            if (!cut) {
                pieces.append(piece);
                continue;
            }
            pending.append({cut->nextFirst, piece.end});
            pending.append({piece.first, cut->end});
        }
    }
    return pieces;
}

double NoiseFloorDb(const Envelope& envelope) {
    if (envelope.blocks.isEmpty()) return kEnvelopeFloorDb;
    std::vector<quint8> peaks;
    peaks.reserve(static_cast<size_t>(envelope.blocks.size()));
    for (const EnvelopeBlock& block : envelope.blocks)
        peaks.push_back(block.peak);
    const auto floor = peaks.begin() + static_cast<qsizetype>(peaks.size() * kFloorPercentile);
    std::nth_element(peaks.begin(), floor, peaks.end());
    return DecibelsOfLevel(*floor);
}

} // namespace

double AutomaticThresholdDb(const Envelope& envelope) {
    return std::clamp(NoiseFloorDb(envelope) + kAboveFloorDb, kLowestAutomaticDb,
                      kHighestAutomaticDb);
}

FoundSentences FindSentences(const Envelope& envelope, const PauseFinderOptions& options,
                             MediaTime mediumLength) {
    FoundSentences found;
    found.thresholdDb = options.thresholdDb ? *options.thresholdDb : AutomaticThresholdDb(envelope);
    found.mediumLength = mediumLength > 0 ? mediumLength : envelope.Covered();
    const MediaTime length = found.mediumLength;
    const qsizetype usable = std::min(envelope.blocks.size(), BlocksAtLeast(length));
    const qsizetype shortestSentence = BlocksAtLeast(options.shortestSentence);

    const Loudness loudness(envelope, found.thresholdDb);
    const Loudness edge(envelope,
                        std::min(found.thresholdDb, NoiseFloorDb(envelope) + kEdgeAboveFloorDb));
    QList<BlockSpan> sounds = Sounds(loudness, usable, BlocksAtLeast(options.shortestPause));
    sounds = ReachOut(sounds, edge, BlocksAtLeast(kEdgeReach), usable);
    sounds = JoinShortSounds(sounds, shortestSentence);
    sounds =
        CutLongSounds(loudness, sounds, options.longestSentence / kEnvelopeBlock, shortestSentence);

    for (const BlockSpan& sound : sounds) {
        const MediaTime end = std::min(sound.end * kEnvelopeBlock, length);
        if (end > sound.first * kEnvelopeBlock)
            found.sounds.append({sound.first * kEnvelopeBlock, end, {}});
    }
    found.sentences = PaddedSentences(found.sounds, options, length);
    return found;
}

std::optional<SoundCut> LongestInnerPause(const Envelope& envelope, const SubtitleCue& sound,
                                          double thresholdDb, MediaTime shortestPiece,
                                          MediaTime shortestPause) {
    const BlockSpan blocks{
        std::clamp<qsizetype>(sound.start / kEnvelopeBlock, 0, envelope.blocks.size()),
        std::clamp<qsizetype>(BlocksAtLeast(sound.end), 0, envelope.blocks.size())};
    const Loudness loudness(envelope, thresholdDb);
    const std::optional<BlockCut> cut = LongestPauseIn(
        loudness, blocks, BlocksAtLeast(shortestPiece), BlocksAtLeast(shortestPause));
    if (!cut) return std::nullopt;
    return SoundCut{cut->end * kEnvelopeBlock, cut->nextFirst * kEnvelopeBlock};
}

QList<SubtitleCue> PaddedSentences(const QList<SubtitleCue>& sounds,
                                   const PauseFinderOptions& options, MediaTime mediumLength) {
    const SentenceTimingOptions padding{options.padBefore, options.padAfter, false};
    return TimeSentences(sounds, padding, mediumLength).sentences;
}
