// Subtitle files as the import reads them (ReadSubtitleFile), and their bytes
// through each step on their own: decoded, read as each format, timed as
// sentences and written out again.

#include "fuzz_support.h"
#include "sentences/sentence_timing.h"
#include "sentences/subtitle_export.h"
#include "sentences/subtitle_reader.h"

namespace {

constexpr MediaTime kMediumLength = 90 * kMediaTimePerSecond;

void CheckCues(const QList<SubtitleCue>& cues) {
    for (const SubtitleCue& cue : cues) {
        FuzzCheck(cue.start >= 0, "no cue starts before 0");
        FuzzCheck(!cue.text.isEmpty() && cue.text == cue.text.trimmed(),
                  "a cue's text is trimmed and not empty");
        FuzzCheck(!cue.text.contains(u'\n') && !cue.text.contains(u'\r'),
                  "a cue's text is one line");
    }
}

void CheckSentences(const TimedSentences& timed, qsizetype cues, MediaTime mediumLength) {
    FuzzCheck(timed.skipped >= 0 && timed.sentences.size() + timed.skipped <= cues,
              "each cue is a sentence, part of one or skipped");
    for (qsizetype i = 0; i < timed.sentences.size(); ++i) {
        const SubtitleCue& sentence = timed.sentences[i];
        FuzzCheck(sentence.start >= 0 && sentence.end > sentence.start,
                  "a sentence starts at 0 or later and ends after it starts");
        FuzzCheck(mediumLength <= 0 || sentence.end <= mediumLength,
                  "a sentence ends within the medium");
        FuzzCheck(i == 0 || timed.sentences[i - 1].end <= sentence.start,
                  "sentences follow each other without overlapping");
    }
}

MediaTime ToMillisecond(MediaTime time) {
    return (time + kMillisecond / 2) / kMillisecond * kMillisecond;
}

// WebVTT written out reads back, to the millisecond. An ASS override in a
// text (made from entities, "&#123;\\an8}") is read back as an override.
void CheckWebVttReadsBack(const QList<SubtitleCue>& cues) {
    QList<SubtitleCue> expected;
    for (const SubtitleCue& cue : cues) {
        if (cue.text.contains(QStringLiteral("{\\"))) return;
        expected.append({ToMillisecond(cue.start), ToMillisecond(cue.end), cue.text});
    }
    const QByteArray bytes = SubtitleFileBytes(cues, SubtitleExportFormat::WebVtt);
    const QList<SubtitleCue> again =
        ParseSubtitleText(QString::fromUtf8(bytes), SubtitleFormat::WebVtt, 0);
    FuzzCheck(again == expected, "cues written as WebVTT read back the same");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const DecodedText decoded = DecodeSubtitleBytes(bytes);
    FuzzCheck(SubtitleEncodings().contains(decoded.encoding) ||
                  decoded.encoding == QStringLiteral("UTF-16LE") ||
                  decoded.encoding == QStringLiteral("UTF-16BE"),
              "the encoding is one of those named");

    const QString path = WriteFuzzInput(QStringLiteral("lesson.srt"), data, size);
    const SubtitleFileReading reading = ReadSubtitleFile(path, kMediumLength);
    const QList<SubtitleCue> srt =
        ParseSubtitleText(decoded.text, SubtitleFormat::Srt, kMediumLength);
    FuzzCheck(reading.cues == srt && reading.error.has_value() == srt.isEmpty(),
              "a file reads as its bytes parse, with an error only when it holds no cue");

    for (const SubtitleFormat format :
         {SubtitleFormat::Srt, SubtitleFormat::WebVtt, SubtitleFormat::Lrc}) {
        const QList<SubtitleCue> cues = ParseSubtitleText(decoded.text, format, kMediumLength);
        CheckCues(cues);
        CheckWebVttReadsBack(cues);
        for (const bool joinFragments : {false, true}) {
            for (const MediaTime length : {MediaTime(0), kMediumLength}) {
                const TimedSentences timed =
                    TimeSentences(cues, {.joinFragments = joinFragments}, length);
                CheckSentences(timed, cues.size(), length);
                const QByteArray labels =
                    SubtitleFileBytes(timed.sentences, SubtitleExportFormat::AudacityLabels);
                FuzzCheck(labels.count('\n') == timed.sentences.size(),
                          "one label line a sentence");
                SubtitleFileBytes(timed.sentences, SubtitleExportFormat::Srt);
            }
        }
    }
    return 0;
}
