// Cues to sentences, in passes over the cues sorted by start:
//
//   drop empty -> merge overlaps -> join fragments (optional) -> pad
//
// Padding goes to neighbours' middles computed from the unpadded times, so
// the sentence before and the one after stop at the same point.

#include "sentences/sentence_timing.h"

#include "sentences/sentence_text.h"

#include <algorithm>

namespace {

// Needs cues sorted by start, each ending after it starts. A cue is compared only with the last
// sentence, which may already hold several cues.
QList<SubtitleCue> MergeOverlaps(const QList<SubtitleCue>& cues, int& mergedCues) {
    QList<SubtitleCue> merged;
    bool lastMerged = false; // the last sentence holds more than one cue
    for (const SubtitleCue& cue : cues) {
        if (merged.isEmpty()) {
            merged.append(cue);
            continue;
        }
        SubtitleCue& last = merged.last();
        // Negative when there is a gap. The overlap begins at cue.start because the sort puts that
        // at or after last.start.
        const MediaTime overlap = std::min(last.end, cue.end) - cue.start;
        const MediaTime shorter = std::min(last.end - last.start, cue.end - cue.start);
        // Cues of 0-4 s and 3-5 s share 1 s, and 1 * 2 > 2 fails, so the first is clipped to 0-3
        // s. Had the second begun at 2.5 s, 1.5 * 2 > 2.5 would merge them into 0-5 s.
        if (cue.start == last.start || overlap * 2 > shorter) {
            AppendSentenceText(last.text, cue.text);
            // The earlier cue may be the one that ends later, when it encloses this one.
            last.end = std::max(last.end, cue.end);
            // The first merge counts both cues and each further one adds its own: three cues in
            // one sentence give 2 + 1 = 3.
            mergedCues += lastMerged ? 1 : 2;
            lastMerged = true;
            continue;
        }
        lastMerged = false;
        // The starts differ here, so the clipped sentence keeps some length. From here on
        // neighbours do not overlap, which the middles in Pad rely on.
        if (overlap > 0) last.end = cue.start;
        merged.append(cue);
    }
    return merged;
}

QList<SubtitleCue> JoinFragments(const QList<SubtitleCue>& sentences) {
    QList<SubtitleCue> joined;
    for (const SubtitleCue& sentence : sentences) {
        // The text joined so far is tested, so a run of fragments grows until a mark ends it or a
        // gap exceeds kFragmentGap; a gap of exactly that length still joins.
        if (!joined.isEmpty() && !EndsSentence(joined.last().text) &&
            sentence.start - joined.last().end <= kFragmentGap) {
            AppendSentenceText(joined.last().text, sentence.text);
            joined.last().end = sentence.end;
            continue;
        }
        joined.append(sentence);
    }
    return joined;
}

MediaTime Middle(MediaTime from, MediaTime to) {
    return from + (to - from) / 2;
}

void Pad(QList<SubtitleCue>& sentences, const SentenceTimingOptions& options,
         MediaTime mediumLength) {
    const QList<SubtitleCue> unpadded = sentences;
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        const SubtitleCue& own = unpadded[i];
        MediaTime start = std::max<MediaTime>(0, own.start - options.padBefore);
        // With one sentence ending at 1.0 s and the next starting at 1.2 s, the middle is 1.1 s:
        // by default the first is padded up to there and the second from there.
        if (i > 0) start = std::max(start, Middle(unpadded[i - 1].end, own.start));
        MediaTime end = own.end + options.padAfter;
        if (i + 1 < unpadded.size()) end = std::min(end, Middle(own.end, unpadded[i + 1].start));
        // TimeSentences has already cut the cues at this length, so only padding is lost here.
        if (mediumLength > 0) end = std::min(end, mediumLength);
        sentences[i].start = start;
        sentences[i].end = end;
    }
}

} // namespace

bool EndsSentence(QStringView text) {
    text = text.trimmed();
    // Tested before the loop, which would strip this bracket and then ask for a mark in front of
    // it.
    if (text.endsWith(u'」')) return true;
    // A closing quote or bracket after the mark: `He said "no."`
    while (!text.isEmpty() && QStringView(u"\"'”’»」』)）").contains(text.back()))
        text.chop(1);
    return !text.isEmpty() && QStringView(u".!?。！？").contains(text.back());
}

TimedSentences TimeSentences(QList<SubtitleCue> cues, const SentenceTimingOptions& options,
                             MediaTime mediumLength) {
    TimedSentences timed;
    QList<SubtitleCue> kept;
    kept.reserve(cues.size());
    for (SubtitleCue& cue : cues) {
        if (mediumLength > 0) cue.end = std::min(cue.end, mediumLength);
        if (cue.end > cue.start)
            kept.append(std::move(cue));
        else
            ++timed.skipped;
    }
    // Stable, so that cues with the same start have their texts joined in the order they were
    // given.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const SubtitleCue& a, const SubtitleCue& b) { return a.start < b.start; });
    timed.sentences = MergeOverlaps(kept, timed.merged);
    if (options.joinFragments) timed.sentences = JoinFragments(timed.sentences);
    Pad(timed.sentences, options, mediumLength);
    return timed;
}

QString CueTimeText(MediaTime time) {
    // Negative times show as zero, and fractions of a millisecond are dropped, not rounded.
    const qint64 ms = std::max<MediaTime>(time, 0) / (kMediaTimePerSecond / 1000);
    const qint64 seconds = ms / 1000, minutes = seconds / 60, hours = minutes / 60;
    const QString inHour =
        QString::asprintf("%02lld:%02lld.%03lld", minutes % 60, seconds % 60, ms % 1000);
    // 3,723,456 ms gives 3723 s, 62 min and 1 h, shown as "1:02:03.456"; 65 s shows as "1:05.000".
    if (hours > 0) return QString::number(hours) + u':' + inHour;
    return QString::asprintf("%lld:%02lld.%03lld", minutes, seconds % 60, ms % 1000);
}

QStringList CueRow(const QString& first, const SubtitleCue& sentence) {
    return {first, CueTimeText(sentence.start), CueTimeText(sentence.end), sentence.text};
}
