// How the media graph sounds and responds, measured at its sink: the silence
// at the loop point of a seamless range repeat, the time of one restart (Stop,
// SetPositions, Run) and from RenderFile to the first sample at the sink.
// Runs against the clock-synchronised null sink, which keeps time like the
// sound server's sink. Prints medians.

#include "media_fixtures.h"
#include "platform/media_graph.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// Drains the graph's events on notification, as the main frame does.
class EventCounter : public QObject {
  public:
    explicit EventCounter(MediaGraph& graph) : m_graph(graph) {
        graph.SetNotifyWindow(this, WM_APP_MEDIA_EVENT, 0);
    }
    ~EventCounter() override { m_graph.SetNotifyWindow(nullptr, WM_APP_MEDIA_EVENT, 0); }
    int repeats = 0;
    int completes = 0;

  protected:
    bool event(QEvent* event) override {
        if (event->type() != static_cast<QEvent::Type>(WM_APP_MEDIA_EVENT))
            return QObject::event(event);
        while (const std::optional<MediaEvent> e = m_graph.GetEvent()) {
            if (e->code == EC_REPEATED) ++repeats;
            if (e->code == EC_COMPLETE) ++completes;
        }
        return true;
    }

  private:
    MediaGraph& m_graph;
};

template <typename Predicate> bool Pump(Predicate done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return done();
}

void Spin(int milliseconds) {
    Pump([] { return false; }, milliseconds);
}

double Median(std::vector<double> values) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Max(const std::vector<double>& values) {
    return values.empty() ? NAN : *std::max_element(values.begin(), values.end());
}

// Runs of near-silence inside the played record, in milliseconds.
std::vector<double> SilentRuns(const std::vector<float>& samples) {
    constexpr float kSilence = 0.01f; // the tone's peak is 0.5
    auto audible = [&](float s) { return std::fabs(s) >= kSilence; };
    const auto first = std::find_if(samples.begin(), samples.end(), audible);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), audible).base();
    std::vector<double> runs;
    size_t run = 0;
    for (auto it = first; it < last; ++it) {
        if (!audible(*it)) {
            ++run;
            continue;
        }
        // A sine passes through the threshold within a sample; longer is a gap.
        if (run > 2) runs.push_back(run * 1000.0 / AudioTap::kRate);
        run = 0;
    }
    return runs;
}

constexpr MediaTime kRangeStart = 10'000'000;
constexpr MediaTime kRangeEnd = 16'000'000;

void LoopGap(const QString& file, const char* label, double rate) {
    AudioTap tap;
    MediaGraph graph(AudioOutput::Null);
    EventCounter events(graph);
    std::vector<double> gaps;
    if (!graph.RenderFile(file)) return;
    graph.SetSeamlessRepeat(true, kRangeStart);
    graph.SetRate(rate);
    graph.SetPositions(kRangeStart, Positioning::Absolute, kRangeEnd, Positioning::Absolute);
    graph.Run();
    constexpr int kPasses = 8;
    Pump([&] { return events.repeats >= kPasses; }, 20000);
    // Let the last repeat be heard before reading the record.
    Spin(static_cast<int>(300 / rate));
    graph.Stop();
    const std::vector<float> samples = tap.Samples();
    std::vector<double> runs = SilentRuns(samples);
    const double recorded = samples.size() * 1.0 / AudioTap::kRate;
    const double passSeconds = (kRangeEnd - kRangeStart) / 1e7 / rate;
    const int loops = static_cast<int>(recorded / passSeconds);
    std::vector<double> perLoop = runs;
    perLoop.resize(std::max<size_t>(runs.size(), static_cast<size_t>(loops)), 0.0);
    std::printf(
        "loop gap, %s at %.1fx: median %.2f ms, max %.2f ms over %d loop points (%zu gaps)\n",
        label, rate, Median(perLoop), Max(perLoop), loops, runs.size());
}

void Restart(const QString& file) {
    AudioTap tap;
    MediaGraph graph(AudioOutput::Null);
    EventCounter events(graph);
    if (!graph.RenderFile(file)) return;
    graph.Run();
    Spin(300);
    std::vector<double> calls;
    std::vector<double> heard;
    for (int i = 0; i < 60; ++i) {
        const MediaTime at = kRangeStart + (i % 10) * 1'000'000;
        const Clock::time_point begin = Clock::now();
        graph.Stop();
        graph.SetPositions(at, Positioning::Absolute, kRangeEnd, Positioning::Absolute);
        graph.Run();
        const Clock::time_point end = Clock::now();
        calls.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
        if (Pump([&] { return tap.FirstSampleTime() && *tap.FirstSampleTime() > begin; }, 1000)) {
            heard.push_back(
                std::chrono::duration<double, std::milli>(*tap.FirstSampleTime() - begin).count());
        }
        Spin(16);
    }
    std::printf("restart: calls median %.2f ms (max %.2f), sound again after median %.2f ms\n",
                Median(calls), Max(calls), Median(heard));
}

void FirstSample(const QString& file, const char* label) {
    std::vector<double> latencies;
    for (int i = 0; i < 15; ++i) {
        AudioTap tap;
        MediaGraph graph(AudioOutput::Null);
        const Clock::time_point begin = Clock::now();
        if (!graph.RenderFile(file) || !graph.Run()) return;
        if (Pump([&] { return tap.FirstSampleTime().has_value(); }, 3000)) {
            latencies.push_back(
                std::chrono::duration<double, std::milli>(*tap.FirstSampleTime() - begin).count());
        }
    }
    std::printf("RenderFile+Run to first sample, %s: median %.2f ms (max %.2f)\n", label,
                Median(latencies), Max(latencies));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString wav = MakeToneWav(dir.path(), QStringLiteral("tone.wav"), 4.0);
    const QString mp3 = MakeToneMp3(dir.path(), QStringLiteral("tone.mp3"), 4.0);
    if (wav.isEmpty() || mp3.isEmpty()) return 1;
    for (const double rate : {0.5, 1.0, 2.0})
        LoopGap(wav, "WAV", rate);
    for (const double rate : {0.5, 1.0, 2.0})
        LoopGap(mp3, "MP3", rate);
    Restart(wav);
    FirstSample(wav, "WAV");
    FirstSample(mp3, "MP3");
    return 0;
}
