/*
 * Takes a subtitle file from its path to cleaned cues: format by suffix, bytes, decoded text, then
 * the parser for that format. ParseSubtitleText hides the differences between the parsers, and
 * ReadSubtitleFile turns a failure at any step into a message for the user. WebVTT has two
 * outcomes, one sentence per cue or, for rolling captions, sentences built from timed words.
 */
#include "sentences/subtitle_reader.h"

#include "platform/utf16_text_file.h"
#include "sentences/sentence_timing.h"
#include "sentences/subtitle_parsers.h"
#include "sentences/webvtt_reader.h"

#include <QFileInfo>

namespace {

SubtitleFileReading Failure(const QString& error) {
    return {.error = error};
}

SubtitleContent WebVttContent(QStringView text) {
    const std::optional<WebVttFile> file = ParseWebVtt(text);
    // Text without the WebVTT signature gives no cues, which ReadSubtitleFile reports as an error.
    if (!file) return {};
    SubtitleContent content{.invalidTimings = file->invalidTimings};
    if (std::optional<QList<TimedWord>> words = RollingCaptionWords(file->cues)) {
        // The sentences have to be made before the next line moves the words away.
        content.cues = SentencesOfWords(*words, kLongestSentence);
        content.words = std::move(*words);
        return content;
    }
    for (const WebVttCue& cue : file->cues) {
        QString cueText = CueText(cue.lines);
        if (!cueText.isEmpty()) content.cues.append({cue.start, cue.end, std::move(cueText)});
    }
    return content;
}

} // namespace

std::optional<SubtitleFormat> SubtitleFormatOfPath(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"srt") return SubtitleFormat::Srt;
    if (suffix == u"vtt") return SubtitleFormat::WebVtt;
    if (suffix == u"lrc") return SubtitleFormat::Lrc;
    return std::nullopt;
}

SubtitleContent ParseSubtitleText(QStringView text, SubtitleFormat format, MediaTime mediumLength) {
    switch (format) {
    case SubtitleFormat::Srt:
        return {ParseTimedBlocks(text)};
    case SubtitleFormat::WebVtt:
        return WebVttContent(text);
    case SubtitleFormat::Lrc:
        return {ParseLrc(text, mediumLength)};
    }
    return {};
}

SubtitleFileReading ReadSubtitleFile(const QString& path, MediaTime mediumLength,
                                     const QString& encoding) {
    // Tested before the file is opened, so an unsuitable suffix costs no reading.
    const std::optional<SubtitleFormat> format = SubtitleFormatOfPath(path);
    if (!format) return Failure(QStringLiteral("字幕ファイル（.srt・.vtt・.lrc）ではありません。"));
    const FileBytes file = ReadRegularFile(path, kLargestSubtitleFile);
    // Only a regular file that is too large is refused for its size.
    if (file.failure == FileFailure::Malformed && QFileInfo(path).isFile())
        return Failure(QStringLiteral("字幕ファイルとしては大きすぎます。"));
    if (file.failure) return Failure(QStringLiteral("ファイルを開けません。"));

    DecodedText decoded = DecodeSubtitleBytes(file.bytes, encoding);
    SubtitleContent content = ParseSubtitleText(decoded.text, *format, mediumLength);
    // The encoding is returned along with the error.
    if (content.cues.isEmpty())
        return {.encoding = decoded.encoding,
                .error =
                    QStringLiteral("字幕の時刻が見つかりません。字幕ファイルではないようです。")};
    // Filled by position, so this order must follow the fields of SubtitleFileReading.
    return {std::move(content.cues), std::move(content.words), content.invalidTimings,
            decoded.encoding, std::nullopt};
}
