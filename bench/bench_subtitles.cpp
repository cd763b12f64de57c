// How long a subtitle file takes to become sentences: ReadSubtitleFile and
// TimeSentences on a two-hour SRT of 2,000 cues, against GStreamer's own
// subtitle parser reading the same file (filesrc ! subparse ! appsink, every
// buffer pulled until the end of the stream), side by side in the same run.
// Prints both medians and their ratio; the goal is a ratio of at most 1.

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
    std::printf("ratio ours / subparse %.2f (goal: at most 1)\n", oursMedian / subparseMedian);
    return 0;
}
