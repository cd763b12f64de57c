#pragma once
// WebVTT read by the W3C WebVTT parsing rules, not by the lenient SRT reader:
// the "WEBVTT" signature, blocks apart by blank lines, the header, NOTE,
// STYLE and REGION blocks, cue identifiers, timing lines of the exact
// timestamp syntax with settings ignored, cue text that ends at a blank line
// or a line holding "-->", and the cue text parsing rules (tags and classes
// removed across lines, references decoded, a ruby's reading dropped).

#include "sentences/subtitle_cue.h"

#include <optional>

// A stretch of a cue's line: from the line's start, or from an inline
// timestamp (<00:00:01.500>), to the next timestamp or the line's end.
struct CueTextPiece {
    std::optional<MediaTime> time; // of the timestamp it starts at
    QString text;                  // without markup; whitespace as written

    friend bool operator==(const CueTextPiece&, const CueTextPiece&) = default;
};
using CueTextLine = QList<CueTextPiece>;

struct WebVttCue {
    MediaTime start = 0;
    MediaTime end = 0;
    QList<CueTextLine> lines;
};

struct WebVttFile {
    QList<WebVttCue> cues; // in the file's order
    // Blocks skipped because a line of theirs that holds "-->", where a
    // timing line belongs, is no valid timing line.
    int invalidTimings = 0;
};

// The cues of `text`; nothing when it does not begin with the signature
// ("WEBVTT" alone on its line or followed by a space or tab).
std::optional<WebVttFile> ParseWebVtt(QStringView text);

// A cue's text by the cue text parsing rules: lines at "\n", each cut at its
// timestamps; a line is there even when it has no text left.
QList<CueTextLine> ParseWebVttCueText(QStringView text);

// A line's text as a sentence's (PlainLineText of its pieces together).
QString CueLineText(const CueTextLine& line);

// A cue's lines as one sentence, joined as CleanCueText joins lines.
QString CueText(const QList<CueTextLine>& lines);
