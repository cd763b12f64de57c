// Subtitle files as the import reads them (ReadSubtitleFile), and their bytes
// through each step on their own: decoded, read as each format (WebVTT by its
// standard, rolling captions as words), timed as sentences and written out
// again.

#include "fuzz_support.h"
#include "sentences/sentence_timing.h"
#include "sentences/subtitle_export.h"
#include "sentences/subtitle_reader.h"

namespace {

// Long enough for ordinary cues, yet short enough that an input can easily name times past the
// end.
constexpr MediaTime kMediumLength = 90 * kMediaTimePerSecond;

// What each parser owes its callers, whatever the input. Cue ends and overlaps are not checked
// here; those are settled by TimeSentences and checked in CheckSentences.
void CheckCues(const QList<SubtitleCue>& cues) {
    for (const SubtitleCue& cue : cues) {
        FuzzCheck(cue.start >= 0, "no cue starts before 0");
        FuzzCheck(!cue.text.isEmpty() && cue.text == cue.text.trimmed(),
                  "a cue's text is trimmed and not empty");
        FuzzCheck(!cue.text.contains(u'\n') && !cue.text.contains(u'\r'),
                  "a cue's text is one line");
    }
}

// `cues` is the number that went into TimeSentences. Joining makes several cues one sentence, so
// sentences and skipped cues together may be fewer than the cues but not more.
void CheckSentences(const TimedSentences& timed, qsizetype cues, MediaTime mediumLength) {
    FuzzCheck(timed.skipped >= 0 && timed.sentences.size() + timed.skipped <= cues,
              "each cue is a sentence, part of one or skipped");
    for (qsizetype i = 0; i < timed.sentences.size(); ++i) {
        const SubtitleCue& sentence = timed.sentences[i];
        FuzzCheck(sentence.start >= 0 && sentence.end > sentence.start,
                  "a sentence starts at 0 or later and ends after it starts");
        // A length of 0 means that the medium's length is unknown, so there is no end to hold the
        // sentence to.
        FuzzCheck(mediumLength <= 0 || sentence.end <= mediumLength,
                  "a sentence ends within the medium");
        // Touching is allowed: one sentence may end exactly where the next starts.
        FuzzCheck(i == 0 || timed.sentences[i - 1].end <= sentence.start,
                  "sentences follow each other without overlapping");
    }
}

// Adding half a millisecond before the integer division rounds to the nearest one, halves upward.
// With 10,000 units to a millisecond, 12,345,678 becomes 12,350,000. Division truncates toward
// zero, so this holds for times from 0 up.
MediaTime ToMillisecond(MediaTime time) {
    return (time + kMillisecond / 2) / kMillisecond * kMillisecond;
}

// WebVTT written out reads back, to the millisecond, by the standard's rules.
void CheckWebVttReadsBack(const QList<SubtitleCue>& cues) {
    // The file format holds whole milliseconds, so the cues are rounded the same way before the
    // comparison; finer times would differ without any fault in the writer or the parser.
    QList<SubtitleCue> expected;
    for (const SubtitleCue& cue : cues)
        expected.append({ToMillisecond(cue.start), ToMillisecond(cue.end), cue.text});
    const QByteArray bytes = SubtitleFileBytes(cues, SubtitleExportFormat::WebVtt);
    const SubtitleContent again =
        ParseSubtitleText(QString::fromUtf8(bytes), SubtitleFormat::WebVtt, 0);
    // Plain cues must not be taken for rolling captions on the way back, hence no words, and every
    // timing line written must be accepted.
    FuzzCheck(again.cues == expected && again.words.isEmpty() && again.invalidTimings == 0,
              "cues written as WebVTT read back the same");
}

// Words of rolling captions come once each, in order, and their sentences
// run from the first word's start to the last one's end, in order.
void CheckWords(const SubtitleContent& content) {
    const QList<TimedWord>& words = content.words;
    // Without words the cues do not come from rolling captions, and the rules below do not apply.
    if (words.isEmpty()) return;
    for (qsizetype i = 0; i < words.size(); ++i) {
        FuzzCheck(!words[i].text.isEmpty() && words[i].text == words[i].text.trimmed(),
                  "a word is trimmed and not empty");
        // A word may have no length, unlike a sentence from TimeSentences, which must end after it
        // starts.
        FuzzCheck(words[i].end >= words[i].start, "a word ends at or after its start");
        FuzzCheck(i == 0 ||
                      (words[i - 1].start <= words[i].start && words[i - 1].end <= words[i].start),
                  "words follow each other");
    }
    const QList<SubtitleCue>& sentences = content.cues;
    // Checked before first() and last() are used below, as both need a list that is not empty.
    FuzzCheck(!sentences.isEmpty() && sentences.size() <= words.size(),
              "each sentence holds one word or more");
    FuzzCheck(sentences.first().start == words.first().start &&
                  sentences.last().end == words.last().end,
              "the sentences span the words");
    for (qsizetype i = 1; i < sentences.size(); ++i)
        FuzzCheck(sentences[i - 1].end <= sentences[i].start, "sentences follow each other");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input carries no terminating NUL, so its size has to be passed along.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const DecodedText decoded = DecodeSubtitleBytes(bytes);
    FuzzCheck(SubtitleEncodings().contains(decoded.encoding), "the encoding is one of those named");

    // The extension decides the format, and the second name has a language part before it.
    // SubtitleFormatOfPath is dereferenced unchecked, so each name here must end in an extension
    // it knows.
    for (const QString& name : {QStringLiteral("lesson.srt"), QStringLiteral("lesson.en.vtt")}) {
        const QString path = WriteFuzzInput(name, data, size);
        const SubtitleFileReading reading = ReadSubtitleFile(path, kMediumLength);
        // The same steps taken by hand, with the same medium length, give the result the file
        // reading has to match.
        const SubtitleContent content =
            ParseSubtitleText(decoded.text, *SubtitleFormatOfPath(path), kMediumLength);
        FuzzCheck(reading.cues == content.cues && reading.words == content.words &&
                      reading.error.has_value() == content.cues.isEmpty(),
                  "a file reads as its bytes parse, with an error only when it holds no cue");
    }

    // Every format is tried on the same text whatever it looks like, so each parser also meets
    // text meant for another. LRC is covered only here, as the loop above writes no such file.
    for (const SubtitleFormat format :
         {SubtitleFormat::Srt, SubtitleFormat::WebVtt, SubtitleFormat::Lrc}) {
        const SubtitleContent content = ParseSubtitleText(decoded.text, format, kMediumLength);
        const QList<SubtitleCue>& cues = content.cues;
        FuzzCheck(content.invalidTimings >= 0, "invalid timing lines are counted");
        CheckCues(cues);
        CheckWords(content);
        CheckWebVttReadsBack(cues);
        // Joining on and off, with the length unknown and known, makes four timings for each
        // format.
        for (const bool joinFragments : {false, true}) {
            for (const MediaTime length : {MediaTime(0), kMediumLength}) {
                const TimedSentences timed =
                    TimeSentences(cues, {.joinFragments = joinFragments}, length);
                CheckSentences(timed, cues.size(), length);
                const QByteArray labels =
                    SubtitleFileBytes(timed.sentences, SubtitleExportFormat::AudacityLabels);
                // Each label ends in one line feed, so a line break let through from a sentence's
                // text would make the count too high.
                FuzzCheck(labels.count('\n') == timed.sentences.size(),
                          "one label line a sentence");
                // The bytes are dropped; the call is here to run the SRT writer on the same
                // sentences.
                SubtitleFileBytes(timed.sentences, SubtitleExportFormat::Srt);
            }
        }
    }
    return 0;
}
