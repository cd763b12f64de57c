#pragma once
// Our own reader of subtitle files (SRT, WebVTT, LRC): their bytes decoded
// (byte order mark, strict UTF-8, then the usual legacy encodings of
// textbook material), their cues read one format at a time behind one
// interface, and each cue's text cleaned of tags, ruby readings and entities.

#include "sentences/subtitle_cue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

enum class SubtitleFormat { Srt, WebVtt, Lrc };

// By the file's extension (".srt", ".vtt", ".lrc", in any case); nothing for others.
std::optional<SubtitleFormat> SubtitleFormatOfPath(const QString& path);

// The encodings the learner may choose, in the order they are tried after a
// byte order mark and strict UTF-8: "UTF-8", "Shift_JIS" (CP932), "EUC-JP",
// "GB18030", "windows-1252".
QStringList SubtitleEncodings();

struct DecodedText {
    QString text;
    QString encoding; // one of SubtitleEncodings(), or "UTF-16LE" / "UTF-16BE" by their mark
};

// `bytes` decoded: with `encoding` empty, by a byte order mark, else as the
// first of SubtitleEncodings() that decodes without error (CP932 that reads
// as half-width katakana gives way to EUC-JP); with an encoding named, by that
// one (undecodable bytes become U+FFFD, an incomplete last character is
// dropped). A name that is none of these is ignored.
DecodedText DecodeSubtitleBytes(const QByteArray& bytes, const QString& encoding = {});

// The cues of a decoded file in the order the file gives them, each text
// cleaned (CleanCueText); a cue left without text is dropped. LRC cues end at
// the next later stamp and the last at `mediumLength` (at its own start when
// that is not above 0, so it is skipped as empty). Cues are not checked or
// sorted here: see sentence_timing.h.
QList<SubtitleCue> ParseSubtitleText(QStringView text, SubtitleFormat format,
                                     MediaTime mediumLength);

// A cue's lines as one sentence: tags (<i>, <c.x>, <v Name>, {\an8}) removed,
// a ruby's base kept and its reading dropped, entities unescaped, whitespace
// runs made one space and trimmed, control characters dropped, the lines
// joined with a space, or with nothing where Japanese or Chinese (kana, kanji,
// their punctuation, full-width forms) meets a side that is no letter or
// digit of a script written with spaces: "Hello" + "world" gives
// "Hello world", "こんにちは" + "世界" gives "こんにちは世界".
QString CleanCueText(const QStringList& lines);

// Joins two sentences by the same rule as a cue's lines.
QString JoinSentenceText(const QString& first, const QString& second);

struct SubtitleFileReading {
    QList<SubtitleCue> cues;
    QString encoding;
    // Set when the file gave nothing usable: why, as the dialog shows it.
    std::optional<QString> error;
};

// The largest subtitle file read, far beyond any real one.
inline constexpr qint64 kLargestSubtitleFile = 8 * 1024 * 1024;

// Reads, decodes and parses the file at `path`; its format by its extension.
// A file that cannot be opened, is larger than kLargestSubtitleFile, is not
// a subtitle file, or holds no cue gives an error and no cues.
SubtitleFileReading ReadSubtitleFile(const QString& path, MediaTime mediumLength,
                                     const QString& encoding = {});
