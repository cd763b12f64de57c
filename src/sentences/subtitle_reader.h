#pragma once
// Our own reader of subtitle files (SRT, WebVTT, LRC): their bytes decoded
// (byte order mark, strict UTF-8, UTF-16 by its zero bytes, then an encoding
// detector), their cues read one format at a time behind one interface, and
// each cue's text cleaned of tags, ruby readings and character references.
// Rolling automatic captions are read as a stream of timed words.

#include "sentences/caption_words.h"
#include "sentences/subtitle_cue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

enum class SubtitleFormat { Srt, WebVtt, Lrc };

// By the file's extension (".srt", ".vtt", ".lrc", in any case); nothing for others.
std::optional<SubtitleFormat> SubtitleFormatOfPath(const QString& path);

// The encodings the learner may choose: "UTF-8", "Shift_JIS" (CP932),
// "EUC-JP", "GB18030", "windows-1252", "UTF-16LE", "UTF-16BE".
QStringList SubtitleEncodings();

struct DecodedText {
    QString text;
    QString encoding; // one of SubtitleEncodings()
};

// `bytes` decoded. With `encoding` empty: by a byte order mark; as UTF-8 when
// they are strict UTF-8; as UTF-16 when every other byte is mostly zero
// (text without a mark: its ASCII, such as a subtitle file's times); else in
// the encoding uchardet finds, if it is one of SubtitleEncodings() (its
// ISO-8859-1 read as windows-1252, its ASCII as UTF-8) and decodes without
// error, and in windows-1252 when it is not. With an encoding named, by that
// one (undecodable bytes become U+FFFD, an incomplete last character is
// dropped). A name that is none of these is ignored.
DecodedText DecodeSubtitleBytes(const QByteArray& bytes, const QString& encoding = {});

// What a decoded subtitle file holds.
struct SubtitleContent {
    // In the order the file gives them, each text cleaned; a cue left without
    // text is dropped. Not checked or sorted here: see sentence_timing.h.
    QList<SubtitleCue> cues;
    // Rolling automatic captions: their words, each once with its time; the
    // cues are then the sentences made of them (SentencesOfWords).
    QList<TimedWord> words;
    // WebVTT blocks skipped because their timing line is not valid.
    int invalidTimings = 0;
};

// SRT and LRC by their lenient readers, each cue's text by CleanCueText; LRC
// cues end at the next later stamp and the last at `mediumLength` (at its own
// start when that is not above 0, so it is skipped as empty). WebVTT by its
// standard (webvtt_reader.h); rolling automatic captions as words made into
// sentences of at most kLongestSentence.
SubtitleContent ParseSubtitleText(QStringView text, SubtitleFormat format, MediaTime mediumLength);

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
    QList<TimedWord> words; // of rolling automatic captions (SubtitleContent)
    int invalidTimings = 0; // as SubtitleContent's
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
