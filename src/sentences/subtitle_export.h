#pragma once
// Named ranges written out as subtitles, for other players and editors.

#include "sentences/subtitle_cue.h"

#include <QByteArray>
#include <QString>

#include <optional>

enum class SubtitleExportFormat { Srt, WebVtt, AudacityLabels };

// By the extension: ".srt", ".vtt", ".txt" (Audacity's label text), in any case.
std::optional<SubtitleExportFormat> SubtitleExportFormatOfPath(const QString& path);

// The whole file, UTF-8 without a byte order mark: SRT numbered from 1 with
// "HH:MM:SS,mmm"; WebVTT with its header and "HH:MM:SS.mmm"; Audacity labels
// as "start<TAB>end<TAB>text" in seconds with six decimals. A line break in a
// text becomes a space in labels and stays a line in SRT and WebVTT (a blank
// line inside a cue is dropped, as it would end the cue).
QByteArray SubtitleFileBytes(const QList<SubtitleCue>& cues, SubtitleExportFormat format);
