#pragma once
// Subtitle cues to sentences for named ranges: sorted by start, cues that
// overlap much become one, a small overlap clips the earlier end, fragments
// may join the next, and each sentence gets a little sound before and after.

#include "sentences/subtitle_cue.h"

#include <QStringList>

inline constexpr MediaTime kMillisecond = kMediaTimePerSecond / 1000;

struct SentenceTimingOptions {
    MediaTime padBefore = 100 * kMillisecond;
    MediaTime padAfter = 300 * kMillisecond;
    // A cue that does not end a sentence (. ! ? 。 ！ ？ 」, also before a
    // closing quote: `."` `?”`) joins the next one when the gap between them
    // is at most kFragmentGap.
    bool joinFragments = false;
};

inline constexpr MediaTime kFragmentGap = 300 * kMillisecond;

// The longest sentence made where nothing in the text marks its end: cut at
// the longest pause within it (the pause finder's default, and what rolling
// captions are cut to).
inline constexpr MediaTime kLongestSentence = 30 * kMediaTimePerSecond;

struct TimedSentences {
    QList<SubtitleCue> sentences;
    // Cues whose end was not after their start, once cut at the medium's
    // length when it is above 0 (a cue after the medium's end, too).
    int skipped = 0;
    // Cues that, starting together or overlapping, became one sentence with
    // another (both are counted).
    int merged = 0;
};

// The sentences of `cues`:
// - sorted by start (stable); a cue whose end is not after its start is
//   skipped, once its end is cut at `mediumLength` when that is above 0;
// - cues with the same start, or overlapping by more than half the shorter,
//   become one (texts joined, the later end); a smaller overlap clips the
//   earlier end to the later start;
// - with joinFragments, fragments join the next (above);
// - padded by padBefore and padAfter, each clamped to the middle of the gap
//   to the neighbour, to 0 and, when `mediumLength` is above 0, to it.
TimedSentences TimeSentences(QList<SubtitleCue> cues, const SentenceTimingOptions& options,
                             MediaTime mediumLength);

// A time as the dialogs show it: "m:ss.mmm", with hours when there are any.
QString CueTimeText(MediaTime time);

// A sentence as a row of the dialogs' tables: `first`, its start, its end and its text.
QStringList CueRow(const QString& first, const SubtitleCue& sentence);
