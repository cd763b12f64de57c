#pragma once
// The readers of each subtitle format behind ParseSubtitleText.

#include "sentences/subtitle_cue.h"

#include <QList>
#include <QStringView>

// SRT, leniently: a cue starts at every line "start --> end" (times as
// [h:]mm:ss,mmm or [h:]mm:ss.mmm, one to three digits after the point,
// anything after the end time ignored) and its text runs to the next blank
// line or the next cue. A line of digits just before a timing line is the
// next cue's number, not text, so a missing blank line merges nothing.
// Anything outside cues is not text. (WebVTT has its own reader: webvtt_reader.h.)
QList<SubtitleCue> ParseTimedBlocks(QStringView text);

// LRC: one cue per stamp [mm:ss], [mm:ss.xx] or [mm:ss.xxx] at the start of a
// line, each with the line's text; [offset:+ms] moves every stamp earlier (a
// negative one later). In the order of their stamps, each cue ends at the
// next later stamp (one without text included), the last at `mediumLength`,
// or at its start when the length is not known.
QList<SubtitleCue> ParseLrc(QStringView text, MediaTime mediumLength);
