#pragma once
// Automatic captions as video sites make them and downloaders save them
// (".en.vtt"): the cues roll, each showing the line before it again above a
// new line whose words carry their own times ("hello<00:00:00.480><c>
// everyone</c>"), with cues of 10 ms between them that repeat the line just
// shown. Read as one stream of words, each once with its time, and made into
// sentences from that stream.

#include "sentences/webvtt_reader.h"

#include <optional>

struct TimedWord {
    MediaTime start = 0;
    // The next word's start, or the end of the cue it first showed in if that is earlier.
    MediaTime end = 0;
    QString text;
    // Written against the word before it, without a space ("ね" after "です").
    bool attached = false;

    friend bool operator==(const TimedWord&, const TimedWord&) = default;
};

// The words of rolling captions, in the order of their times; nothing when
// the cues do not roll (no inline timestamps, or no line shown again by the
// next cue). A word is the text between two timestamps, or from a line's
// start (at its cue's start) to the first; a line that repeats one shown by
// the cue before, and has no timestamps, is not read again.
std::optional<QList<TimedWord>> RollingCaptionWords(const QList<WebVttCue>& cues);

// From one word's start to the next one's, at least this is a pause between sentences.
inline constexpr MediaTime kWordPause = kMediaTimePerSecond;

// The sentences of a stream of words, each from its first word's start to its
// last word's end: cut after a word that ends a sentence (EndsSentence) or,
// when no word does (captions without punctuation), where the next word
// starts kWordPause or more after it. A sentence longer than `longest` is cut
// where, within `longest` of its start, the time to the next word's start is
// the longest.
QList<SubtitleCue> SentencesOfWords(const QList<TimedWord>& words, MediaTime longest);
