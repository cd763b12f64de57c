#pragma once
// A transcript cut into its sentences, as it comes: typed by hand, or copied
// from a PDF with its sentences wrapped over several lines.
//
// By sentences, a paragraph (lines up to an empty line) is read as one text:
// its lines trimmed and joined as subtitle lines are (with one space, none
// where Japanese or Chinese meets), so a line's end is no end of a
// sentence by itself. A sentence ends after . ! ? 。 ！ ？ (a run of them such
// as "?!" or "...") with the closing quotes or brackets right after it; a
// full-width mark ends one anywhere, the others only before a space or the
// paragraph's end, so "3.5", "$12.50" and "www.example.com" stay whole. The
// paragraph's end always ends a sentence.
//
// A single "." after one of the common English abbreviations of the table
// in the .cpp does not end a sentence, wherever it stands in the line:
// titles such as "Mr." or "Dr." and lead-ins such as "e.g." never do ("Mr."
// at a line's end joins the next line's "Smith"); abbreviations that often
// close a sentence, such as "a.m.", "etc." or "Inc.", end one when the next
// word begins with a capital ("at 9 a.m. Please come" is two sentences, "at
// 9 a.m. every day" one; "at 9 a.m. Tokyo time" is taken for two as well,
// the rarer case).
//
// By lines, for lists made by hand, each non-empty line is one sentence as
// it is, trimmed.

#include <QStringList>

enum class TranscriptBreaks { Sentences, Lines };

QStringList SplitTranscript(const QString& text,
                            TranscriptBreaks breaks = TranscriptBreaks::Sentences);
