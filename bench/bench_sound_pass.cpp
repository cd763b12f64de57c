// How long the pass over a medium's sound takes: SoundPass over a long MP3
// (60 minutes of stereo 128 kb/s speech-like tone bursts and pauses, made once
// with sox and kept in the temporary folder) against decoding the same file
// alone (uridecodebin caps=audio/x-raw ! fakesink sync=false), run in turns in
// the same process. The whole process runs at the pass's low priority, so
// both sides get the cores alike when other work shares them, and waits for a
// pass in an event loop that sleeps between events, as the program's
// user-interface thread does: a loop that spun would take a core from the
// pass that decoding alone keeps. A third peer in the same rounds is the pass
// that also hands the aligner the medium's sound (SpeechFeed, every burst a
// sentence, so every second of the file is wanted: the worst case), its
// pieces taken on a thread of their own and dropped: making them 16 kHz and
// aligning them is the aligner's work, not the pass's. Prints the medians of
// wall and processor time, the pass's ratio to decoding alone (goal: at most
// 1.2) and the fed pass's (goal: at most 1.1), the envelope's bytes per hour
// in memory and in its cache entry (goal: under 1 MB), and how soon a pass
// stopped half-way lets the next one run.
//
//   bench_sound_pass [minutes]     default 60

#include "analysis/envelope_cache.h"
#include "analysis/sound_pass.h"
#include "bench_support.h"
#include "platform/file_fingerprint.h"
#include "platform/gst_handles.h"
#include "platform/low_priority_tasks.h"
#include "words/medium_alignment.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 3;
constexpr int kPassWaitMs = 30 * 60 * 1000;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The processor time of every thread of the process so far.
double CpuMilliseconds() {
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

// Wall and processor time of one run.
struct Times {
    double ms = 0;
    double cpuMs = 0;
};

class Stopwatch {
  public:
    Times Read() const {
        return {Milliseconds(Clock::now() - m_begin), CpuMilliseconds() - m_cpuBegin};
    }

  private:
    Clock::time_point m_begin = Clock::now();
    double m_cpuBegin = CpuMilliseconds();
};

// Bursts of a falling tone with pauses between them, as sentences come.
QString LongMp3(int minutes) {
    const QString path =
        QDir::temp().filePath(QStringLiteral("talvane-bench-sound-pass-%1min.mp3").arg(minutes));
    if (QFileInfo(path).size() > 0) return path;
    std::printf("making %s with sox...\n", qPrintable(path));
    std::fflush(stdout);
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
               QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-C"),
               QStringLiteral("128"), path, QStringLiteral("synth"), QStringLiteral("2.5"),
               QStringLiteral("sine"), QStringLiteral("300-180"), QStringLiteral("pad"),
               QStringLiteral("0"), QStringLiteral("0.7"), QStringLiteral("repeat"),
               QString::number(minutes * 60 * 10 / 32 - 1), QStringLiteral("vol"),
               QStringLiteral("0.5")});
    if (!sox.waitForFinished(-1) || sox.exitCode() != 0) {
        std::fprintf(stderr, "sox failed: %s\n", sox.readAllStandardError().constData());
        QFile::remove(path);
        return {};
    }
    return path;
}

Times DecodeAlone(const QString& path) {
    GCharPtr uri(gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr));
    const QByteArray description =
        QByteArray("uridecodebin uri=") + uri.get() + " caps=audio/x-raw ! fakesink sync=false";
    const Stopwatch stopwatch;
    GstElementPtr pipeline(AdoptElement(gst_parse_launch(description.constData(), nullptr)));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    GstBusPtr bus(gst_element_get_bus(pipeline.get()));
    GstMessagePtr end(gst_bus_timed_pop_filtered(
        bus.get(), GST_CLOCK_TIME_NONE,
        static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    if (GST_MESSAGE_TYPE(end.get()) != GST_MESSAGE_EOS) std::fprintf(stderr, "decoding failed\n");
    return stopwatch.Read();
}

struct PassRun {
    Times times;
    Envelope envelope;
};

// Runs the event loop until the pass that `pass` has begun finishes.
void WaitForFinished(SoundPass& pass) {
    QEventLoop loop;
    QObject::connect(&pass, &SoundPass::Finished, &loop, [&loop](bool ok) {
        if (!ok) std::fprintf(stderr, "the pass failed\n");
        loop.quit();
    });
    QTimer::singleShot(kPassWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

PassRun Pass(const QString& path, const QString& cacheFolder,
             std::shared_ptr<SpeechSink> speech = nullptr) {
    QDir(cacheFolder).removeRecursively();
    SoundPass pass{EnvelopeCache(cacheFolder)};
    const Stopwatch stopwatch;
    pass.Start(path, std::move(speech));
    WaitForFinished(pass);
    return {stopwatch.Read(), pass.Current()};
}

// The bench file's bursts as sentences: 2.5 s of tone, then 0.7 s of pause.
QList<SentenceToAlign> Bursts(int minutes) {
    QList<SentenceToAlign> sentences;
    constexpr MediaTime kPeriod = kMediaTimePerSecond * 32 / 10;
    for (MediaTime start = 0; start + kPeriod <= minutes * 60 * kMediaTimePerSecond;
         start += kPeriod)
        sentences.append({start, start + kMediaTimePerSecond * 25 / 10, QStringLiteral("a")});
    return sentences;
}

struct FedRun {
    Times times;
    qsizetype pieces = 0;
};

// The pass with a feed whose pieces are taken as they come.
FedRun FedPass(const QString& path, const QString& cacheFolder,
               const QList<SentenceToAlign>& sentences) {
    auto feed = std::make_shared<SpeechFeed>(sentences);
    qsizetype pieces = 0;
    std::thread taker([&] {
        while (feed->Next())
            ++pieces;
    });
    const Times times = Pass(path, cacheFolder, feed).times;
    taker.join();
    return {times, pieces};
}

// From Stop, half-way through a pass, to the end of a pass over a tiny file,
// which waits for the stopped one to let go.
double StopToNextPass(const QString& path, const QString& tinyPath, const QString& cacheFolder) {
    QDir(cacheFolder).removeRecursively();
    SoundPass pass{EnvelopeCache(cacheFolder)};
    pass.Start(path);
    Spin(1000);
    const Clock::time_point begin = Clock::now();
    pass.Start(tinyPath);
    WaitForFinished(pass);
    return Milliseconds(Clock::now() - begin);
}

} // namespace

int main(int argc, char** argv) {
    LowerThisThreadsPriority(); // before any thread: every later one inherits it
    QCoreApplication app(argc, argv);
    const int minutes = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    EnsureGstInitialised();
    const QString path = LongMp3(minutes);
    if (path.isEmpty()) return 1;
    QTemporaryDir work;
    const QString cacheFolder = work.filePath(QStringLiteral("envelopes"));

    const QList<SentenceToAlign> sentences = Bursts(minutes);
    std::vector<double> alone, aloneCpu;
    std::vector<double> passes, passesCpu;
    std::vector<double> fed, fedCpu;
    qsizetype pieces = 0;
    Envelope envelope;
    for (int round = 0; round < kRounds; ++round) {
        const Times decoded = DecodeAlone(path);
        alone.push_back(decoded.ms);
        aloneCpu.push_back(decoded.cpuMs);
        PassRun run = Pass(path, cacheFolder);
        passes.push_back(run.times.ms);
        passesCpu.push_back(run.times.cpuMs);
        envelope = std::move(run.envelope);
        const FedRun fedRun = FedPass(path, cacheFolder, sentences);
        fed.push_back(fedRun.times.ms);
        fedCpu.push_back(fedRun.times.cpuMs);
        pieces = fedRun.pieces;
    }
    const double hours = minutes / 60.0;
    const qint64 entryBytes =
        QFileInfo(EnvelopeCache(cacheFolder).EntryPath(*MediumCacheKey(path))).size();
    std::printf("%d-minute MP3, %d rounds each; wall time, then processor time of all threads\n",
                minutes, kRounds);
    std::printf("decoding alone   median %8.0f ms  (min %.0f, max %.0f)  cpu %8.0f ms\n",
                Median(alone), Min(alone), Max(alone), Median(aloneCpu));
    std::printf("the sound pass   median %8.0f ms  (min %.0f, max %.0f)  cpu %8.0f ms\n",
                Median(passes), Min(passes), Max(passes), Median(passesCpu));
    std::printf("with speech      median %8.0f ms  (min %.0f, max %.0f)  cpu %8.0f ms\n",
                Median(fed), Min(fed), Max(fed), Median(fedCpu));
    std::printf("ratio %.2f (goal: at most 1.20), cpu %.2f\n", Median(passes) / Median(alone),
                Median(passesCpu) / Median(aloneCpu));
    std::printf("ratio with speech %.2f (goal: at most 1.10), cpu %.2f; %lld of %lld stretches "
                "fed\n",
                Median(fed) / Median(alone), Median(fedCpu) / Median(aloneCpu),
                static_cast<long long>(pieces), static_cast<long long>(sentences.size()));
    std::printf("envelope: %lld blocks (%.1f min), complete %d\n",
                static_cast<long long>(envelope.blocks.size()), envelope.Covered() / 600'000'000.0,
                envelope.complete);
    std::printf("bytes per hour: %.0f in memory, %.0f in the cache entry (goal: under 1000000)\n",
                envelope.blocks.size() * sizeof(EnvelopeBlock) / hours, entryBytes / hours);

    const QString tiny = work.filePath(QStringLiteral("tiny.mp3"));
    QProcess::execute(QStringLiteral("sox"),
                      {QStringLiteral("-n"), tiny, QStringLiteral("synth"), QStringLiteral("0.2"),
                       QStringLiteral("sine"), QStringLiteral("440")});
    std::vector<double> stops;
    for (int round = 0; round < kRounds; ++round)
        stops.push_back(StopToNextPass(path, tiny, cacheFolder));
    std::printf("stopped half-way to the next pass's end: median %.0f ms (max %.0f)\n",
                Median(stops), Max(stops));
    return 0;
}
