#include "sentences/subtitle_reader.h"

#include "platform/utf16_text_file.h"
#include "sentences/subtitle_parsers.h"

#include <QFileInfo>

namespace {

SubtitleFileReading Failure(const QString& error) {
    return {{}, {}, error};
}

} // namespace

std::optional<SubtitleFormat> SubtitleFormatOfPath(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"srt") return SubtitleFormat::Srt;
    if (suffix == u"vtt") return SubtitleFormat::WebVtt;
    if (suffix == u"lrc") return SubtitleFormat::Lrc;
    return std::nullopt;
}

QList<SubtitleCue> ParseSubtitleText(QStringView text, SubtitleFormat format,
                                     MediaTime mediumLength) {
    switch (format) {
    case SubtitleFormat::Srt:
    case SubtitleFormat::WebVtt:
        // The two differ in what lies between cues, which is never text.
        return ParseTimedBlocks(text);
    case SubtitleFormat::Lrc:
        return ParseLrc(text, mediumLength);
    }
    return {};
}

SubtitleFileReading ReadSubtitleFile(const QString& path, MediaTime mediumLength,
                                     const QString& encoding) {
    const std::optional<SubtitleFormat> format = SubtitleFormatOfPath(path);
    if (!format) return Failure(QStringLiteral("字幕ファイル（.srt・.vtt・.lrc）ではありません。"));
    const FileBytes file = ReadRegularFile(path, kLargestSubtitleFile);
    // Only a regular file that is too large is refused for its size.
    if (file.failure == FileFailure::Malformed && QFileInfo(path).isFile())
        return Failure(QStringLiteral("字幕ファイルとしては大きすぎます。"));
    if (file.failure) return Failure(QStringLiteral("ファイルを開けません。"));

    DecodedText decoded = DecodeSubtitleBytes(file.bytes, encoding);
    QList<SubtitleCue> cues = ParseSubtitleText(decoded.text, *format, mediumLength);
    if (cues.isEmpty())
        return {{},
                decoded.encoding,
                QStringLiteral("字幕の時刻が見つかりません。字幕ファイルではないようです。")};
    return {std::move(cues), decoded.encoding, std::nullopt};
}
