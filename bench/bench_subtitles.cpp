// How long a subtitle file takes to become sentences: ReadSubtitleFile and
// TimeSentences on a two-hour SRT of 2,000 cues, against GStreamer's own
// subtitle parser reading the same file (filesrc ! subparse ! appsink, every
// buffer pulled until the end of the stream), side by side in the same run.
// Prints both medians and their ratio; the goal is a ratio of at most 0.1.
// Then one hour of rolling automatic captions as a downloader saves them,
// read into words and sentences: the goal is at most 50 ms.

#include "bench_support.h"
#include "platform/gst_handles.h"
#include "sentences/sentence_timing.h"
#include "sentences/subtitle_reader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gst/app/gstappsink.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 21;
constexpr int kCues = 2000;
constexpr qint64 kCueStepMs = 2 * 60 * 60 * 1000 / kCues;

QByteArray SrtTime(qint64 milliseconds) {
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", milliseconds / 3'600'000,
                             milliseconds / 60'000 % 60, milliseconds / 1000 % 60,
                             milliseconds % 1000)
        .toLatin1();
}

// Lesson-like cues: English and Japanese lines, some markup and entities.
QByteArray TwoHourSrt() {
    QByteArray srt;
    for (int i = 0; i < kCues; ++i) {
        const qint64 start = i * kCueStepMs;
        srt += QByteArray::number(i + 1) + "\r\n" + SrtTime(start) + " --> " +
               SrtTime(start + kCueStepMs - 400) + "\r\n";
        srt += i % 2
                   ? "<i>Sentence number " + QByteArray::number(i) +
                         " of the lesson,</i>\r\nsaid twice &amp; slowly.\r\n\r\n"
                   : QStringLiteral(
                         "{\\an8}第%1課の文です。\r\n<ruby>漢字<rt>かんじ</rt></ruby>も。\r\n\r\n")
                         .arg(i)
                         .toUtf8();
    }
    return srt;
}

QByteArray VttTime(qint64 milliseconds) {
    return QString::asprintf("%02lld:%02lld:%02lld.%03lld", milliseconds / 3'600'000,
                             milliseconds / 60'000 % 60, milliseconds / 1000 % 60,
                             milliseconds % 1000)
        .toLatin1();
}

constexpr qint64 kCaptionMs = 60 * 60 * 1000;
constexpr qint64 kWordStepMs = 400;
constexpr int kWordsALine = 8;

// One hour of YouTube-style captions: a word each 400 ms, eight to a line, a
// pause after every fourth line; each cue shows the line before again above
// the new one, whose words are timed inline, and a 10 ms cue repeats it.
QByteArray RollingCaptions() {
    QByteArray vtt = "WEBVTT\nKind: captions\nLanguage: en\n\n";
    QByteArray shown = " ";
    qint64 at = 0;
    for (int line = 0; at < kCaptionMs; ++line) {
        const qint64 lineEnd = at + kWordsALine * kWordStepMs;
        QByteArray timed, plain;
        for (int word = 0; word < kWordsALine; ++word) {
            const QByteArray text = "word" + QByteArray::number((line * kWordsALine + word) % 97);
            if (word == 0) {
                timed = text;
            } else {
                timed += "<" + VttTime(at + word * kWordStepMs) + "><c> " + text + "</c>";
            }
            plain += (word == 0 ? "" : " ") + text;
        }
        vtt += VttTime(at) + " --> " + VttTime(lineEnd) + " align:start position:0%\n" + shown +
               "\n" + timed + "\n\n";
        vtt += VttTime(lineEnd) + " --> " + VttTime(lineEnd + 10) + " align:start position:0%\n" +
               plain + "\n \n\n";
        shown = plain;
        at = lineEnd + 10 + (line % 4 == 3 ? 1500 : 0);
    }
    return vtt;
}

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Timed(const std::function<void()>& work) {
    const Clock::time_point begin = Clock::now();
    work();
    return Milliseconds(Clock::now() - begin);
}

int OursSentences(const QString& path) {
    const SubtitleFileReading reading = ReadSubtitleFile(path, 0);
    return static_cast<int>(TimeSentences(reading.cues, {}, 0).sentences.size());
}

// The buffers that subparse gives for the file, or -1 when the pipeline fails.
int SubparseBuffers(const QString& path) {
    const QByteArray description = "filesrc location=\"" + QFile::encodeName(path) +
                                   "\" ! subparse ! appsink name=sink sync=false";
    GError* rawError = nullptr;
    const GstElementPtr pipeline =
        AdoptElement(gst_parse_launch(description.constData(), &rawError));
    const GErrorPtr error(rawError);
    if (!pipeline || error) return -1;
    const GstElementPtr sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "sink"));
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return -1;
    int buffers = 0;
    while (const GstSamplePtr sample{gst_app_sink_pull_sample(GST_APP_SINK(sink.get()))})
        ++buffers;
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return buffers;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    EnsureGstInitialised();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lesson.srt"));
    QFile file(path);
    const QByteArray srt = TwoHourSrt();
    if (!file.open(QIODevice::WriteOnly) || file.write(srt) != srt.size()) return 1;
    file.close();

    const int sentences = OursSentences(path);
    const int buffers = SubparseBuffers(path);
    std::printf("%d cues, %lld bytes: ours %d sentences, subparse %d buffers\n", kCues,
                static_cast<long long>(srt.size()), sentences, buffers);
    if (sentences != kCues || buffers != kCues) return 1;

    std::vector<double> ours;
    std::vector<double> subparse;
    for (int round = 0; round < kRounds; ++round) {
        ours.push_back(Timed([&] { OursSentences(path); }));
        subparse.push_back(Timed([&] { SubparseBuffers(path); }));
    }
    const double oursMedian = Median(ours);
    const double subparseMedian = Median(subparse);
    std::printf("ReadSubtitleFile + TimeSentences median %7.2f ms (min %7.2f)\n", oursMedian,
                Min(ours));
    std::printf("filesrc ! subparse ! appsink    median %7.2f ms (min %7.2f)\n", subparseMedian,
                Min(subparse));
    std::printf("ratio ours / subparse %.2f (goal: at most 0.1)\n", oursMedian / subparseMedian);

    const QString captionsPath = dir.filePath(QStringLiteral("lesson.en.vtt"));
    QFile captionsFile(captionsPath);
    const QByteArray captions = RollingCaptions();
    if (!captionsFile.open(QIODevice::WriteOnly) || captionsFile.write(captions) != captions.size())
        return 1;
    captionsFile.close();
    const SubtitleFileReading reading = ReadSubtitleFile(captionsPath, 0);
    std::printf("one hour of rolling captions, %lld bytes: %lld words, %lld sentences\n",
                static_cast<long long>(captions.size()),
                static_cast<long long>(reading.words.size()),
                static_cast<long long>(reading.cues.size()));
    if (reading.words.isEmpty()) return 1;
    std::vector<double> rolling;
    for (int round = 0; round < kRounds; ++round)
        rolling.push_back(Timed([&] { OursSentences(captionsPath); }));
    std::printf("rolling captions: ReadSubtitleFile + TimeSentences median %7.2f ms (min %7.2f, "
                "goal: at most 50)\n",
                Median(rolling), Min(rolling));
    return 0;
}
