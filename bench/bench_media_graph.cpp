// How the media graph sounds and responds, measured at its sink: the silence
// at the loop point of a seamless range repeat, the time of one restart (Stop,
// SetPositions, Run) and from RenderFile to the first sample at the sink.
// Also the end of each pass at the tempo rates: a range whose last 100 ms are a
// marker tone of another pitch, played one-way and in repeat; the tempo filter
// keeps the pitch, so the marker's length in the record times the rate is the
// range end that was heard, beside a marker in the middle of the range. And the
// silence that a rate change while playing leaves at the sink. Runs against the
// clock-synchronised null sink, which keeps time like the sound server's sink.
// Prints medians.

#include "bench_support.h"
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
    int errors = 0;

  protected:
    bool event(QEvent* event) override {
        if (event->type() != static_cast<QEvent::Type>(WM_APP_MEDIA_EVENT))
            return QObject::event(event);
        while (const std::optional<MediaEvent> e = m_graph.GetEvent()) {
            if (e->code == EC_REPEATED) ++repeats;
            if (e->code == EC_COMPLETE) ++completes;
            if (e->code == EC_ERRORABORT) ++errors;
        }
        return true;
    }

  private:
    MediaGraph& m_graph;
};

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

// The range end: the last 100 ms of the range are this marker tone, the rest of
// the file the body tone.
constexpr int kBodyHz = 440;
constexpr int kMarkerHz = 1000;
constexpr double kMarkerMs = 100.0;

// Lengths in milliseconds of the stretches of the record at the marker's pitch,
// told apart from the body by the spacing of the rising zero crossings.
std::vector<double> MarkerRuns(const std::vector<float>& samples) {
    const double markerPeriod = AudioTap::kRate * 1.0 / kMarkerHz;
    // Below 1x the tempo filter plays every stretch of input twice, so the
    // change from the body to the marker may come twice, with the body between:
    // up to a stride of its output (30 ms) less the input it moves on by (15 ms
    // at 0.5x) plus how far it searches (14 ms). A run goes on across up to
    // this much of other periods; with less, a start that puts 5 ms of the
    // marker before 20.6 ms of the body again counted those 5 ms as a marker
    // heard 2.6 ms in content time, beside the whole one that followed.
    const double bridge = AudioTap::kRate * 0.030;
    // A crossfade may put a stray period of about the marker's length among
    // the body's (where a pass joins the next, say); two of them a bridge
    // apart are no marker. A run needs this many marker periods in a row.
    constexpr int kFirmPeriods = 5;
    std::vector<double> runs;
    size_t previous = 0;
    bool havePrevious = false;
    double run = 0.0;
    double other = 0.0;
    int inARow = 0;
    bool firm = false;
    auto close = [&] {
        if (firm) runs.push_back(run * 1000.0 / AudioTap::kRate);
        run = 0.0;
        other = 0.0;
        firm = false;
    };
    for (size_t i = 1; i < samples.size(); ++i) {
        if (!(samples[i - 1] < 0.0f && samples[i] >= 0.0f && std::fabs(samples[i]) < 0.3f))
            continue;
        if (havePrevious) {
            const double period = static_cast<double>(i - previous);
            if (std::fabs(period - markerPeriod) < markerPeriod * 0.25) {
                run += other + period;
                other = 0.0;
                firm = firm || ++inARow >= kFirmPeriods;
            } else {
                inARow = 0;
                if (run > 0.0) {
                    other += period;
                    if (other > bridge) close();
                }
            }
        }
        previous = i;
        havePrevious = true;
    }
    close();
    return runs;
}

struct PassEndFigures {
    std::vector<double> heard; // of the marker, in content time, per pass
    double loopGapMax = 0.0;
    int errors = 0;

    void Add(const PassEndFigures& more) {
        heard.insert(heard.end(), more.heard.begin(), more.heard.end());
        loopGapMax = std::max(loopGapMax, more.loopGapMax);
        errors += more.errors;
    }
};

// The marked range [start, stop] at `rate`, one-way or repeated a few times.
PassEndFigures PassEnd(const QString& file, MediaTime start, MediaTime stop, double rate,
                       bool repeat) {
    AudioTap tap;
    MediaGraph graph(AudioOutput::Null);
    EventCounter events(graph);
    PassEndFigures figures;
    if (!graph.RenderFile(file)) return figures;
    constexpr int kPasses = 4;
    graph.SetSeamlessRepeat(repeat, start);
    graph.SetRate(rate);
    graph.SetPositions(start, Positioning::Absolute, stop, Positioning::Absolute);
    graph.Run();
    if (repeat) {
        // The demuxer announces a pass's end well ahead of its sound: wait for the sound.
        const auto passSamples =
            static_cast<size_t>(static_cast<double>(stop - start) / 1e7 / rate * AudioTap::kRate);
        Pump([&] { return tap.RenderedSamples() >= (kPasses + 1) * passSamples || events.errors; },
             20000);
    } else {
        Pump([&] { return events.completes >= 1 || events.errors > 0; }, 10000);
        // Let the end of the range be heard before reading the record.
        Spin(static_cast<int>(400 / rate));
    }
    graph.Stop();
    const std::vector<float> samples = tap.Samples();
    for (const double ms : MarkerRuns(samples))
        figures.heard.push_back(ms * rate);
    // The pass still playing when the record was read may be cut by the reading.
    if (repeat && !figures.heard.empty()) figures.heard.pop_back();
    figures.errors = events.errors;
    const std::vector<double> gaps = SilentRuns(samples);
    if (repeat && !gaps.empty()) figures.loopGapMax = Max(gaps);
    return figures;
}

// Where the marker lies in the range: at its end, where the goal applies, or in
// its middle, the peer. Above 1x the tempo filter plays only part of each
// stride of input and skips the rest, anywhere in a file, so a marker is heard
// shorter or longer by up to a stride as the strides happen to fall on it: the
// figures are taken over range starts a tenth of a stride apart. The end should
// lose nothing on average, and its worst case no more than the middle's.
PassEndFigures Sweep(const QString& file, double rate, bool repeat) {
    constexpr MediaTime kStep = 60'000; // a tenth of the filter's input stride at 2x
    PassEndFigures sweep;
    for (int phase = 0; phase < 10; ++phase)
        sweep.Add(PassEnd(file, kRangeStart + phase * kStep, kRangeEnd, rate, repeat));
    return sweep;
}

// The range (start swept) whose last 100 ms are the marker, beside the same
// range with the marker in its middle.
void RangeEnds(const QString& atEnd, const QString& inTheMiddle) {
    std::printf("\nthe range's last %.0f ms, heard in content time over 10 range starts (goal: "
                "at most 5 ms lost on average, at worst 5 ms more than in the middle; loop gap < 5 "
                "ms)\n",
                kMarkerMs);
    std::printf("  %-8s %5s %26s %26s %12s %7s\n", "mode", "rate", "at the end mean min-max (n)",
                "in the middle mean min-max", "loop gap max", "errors");
    for (const bool repeat : {false, true}) {
        for (const double rate : {0.5, 1.0, 2.0}) {
            const PassEndFigures end = Sweep(atEnd, rate, repeat);
            const PassEndFigures middle = Sweep(inTheMiddle, rate, repeat);
            const double endMean = Mean(end.heard);
            const bool misses = !(kMarkerMs - endMean <= 5.0) ||
                                !(Min(end.heard) >= std::min(kMarkerMs, Min(middle.heard)) - 5.0) ||
                                end.loopGapMax >= 5.0 || end.errors > 0;
            std::printf("  %-8s %5.1f %8.1f %6.1f-%5.1f (%3zu) %11.1f %6.1f-%5.1f %9.2f ms %7d%s\n",
                        repeat ? "repeat" : "one-way", rate, endMean, Min(end.heard),
                        Max(end.heard), end.heard.size(), Mean(middle.heard), Min(middle.heard),
                        Max(middle.heard), end.loopGapMax, end.errors, misses ? "  MISSES" : "");
        }
    }
}

// Rate changes while a range repeats. A change flushes, dropping what the sink
// had queued, so the silence it makes is the time from the call to the first
// sample of the new record; a change that comes before any sound is back
// counts as silent up to the next one.
void RateChanges(const QString& file, const char* label, int interval, int changes) {
    AudioTap tap;
    MediaGraph graph(AudioOutput::Null);
    EventCounter events(graph);
    if (!graph.RenderFile(file)) return;
    graph.SetSeamlessRepeat(true, kRangeStart);
    graph.SetPositions(kRangeStart, Positioning::Absolute, kRangeEnd, Positioning::Absolute);
    graph.Run();
    Pump([&] { return tap.FirstSampleTime().has_value(); }, 3000);
    Spin(300);
    std::vector<double> silences;
    int unheard = 0;
    for (int i = 0; i < changes; ++i) {
        const Clock::time_point begin = Clock::now();
        graph.SetRate(i % 2 == 0 ? 1.25 : 0.8);
        auto heardAgain = [&] { return tap.FirstSampleTime() && *tap.FirstSampleTime() > begin; };
        Pump(heardAgain, interval);
        if (heardAgain()) {
            silences.push_back(
                std::chrono::duration<double, std::milli>(*tap.FirstSampleTime() - begin).count());
        } else {
            silences.push_back(interval);
            ++unheard;
        }
        Spin(static_cast<int>(
            interval - std::chrono::duration<double, std::milli>(Clock::now() - begin).count()));
    }
    graph.Stop();
    std::printf("rate changes, %s: silence per change median %.1f ms, max %.1f ms, %d of %d "
                "changes without sound before the next, %d errors (goal: <= 10 ms)\n",
                label, Median(silences), Max(silences), unheard, changes, events.errors);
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
    // --range-ends: only the range end tables.
    const bool rangeEndsOnly = app.arguments().contains(QStringLiteral("--range-ends"));
    for (const double rate : {0.5, 1.0, 2.0}) {
        if (!rangeEndsOnly) LoopGap(wav, "WAV", rate);
    }
    for (const double rate : {0.5, 1.0, 2.0}) {
        if (!rangeEndsOnly) LoopGap(mp3, "MP3", rate);
    }
    // A 4 s file marked from 1.5 to 1.6 s, and its peer marked from 1.25 to 1.35 s.
    const QString marked = MakeMarkedWav(dir.filePath(QStringLiteral("marked.wav")), 4.0, 1.5, 1.6,
                                         kBodyHz, kMarkerHz);
    const QString middle = MakeMarkedWav(dir.filePath(QStringLiteral("middle.wav")), 4.0, 1.25,
                                         1.35, kBodyHz, kMarkerHz);
    if (marked.isEmpty() || middle.isEmpty()) return 1;
    RangeEnds(marked, middle);
    if (rangeEndsOnly) return 0;
    RateChanges(wav, "every 200 ms", 200, 10);
    RateChanges(wav, "every 20 ms (a slider)", 20, 50);
    std::printf("\n");
    Restart(wav);
    FirstSample(wav, "WAV");
    FirstSample(mp3, "MP3");
    return 0;
}
