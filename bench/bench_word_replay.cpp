// How soon a word asked for with Ctrl+J is heard: from RangeController::
// PlayExcerpt to the first sample of the word rendered by the clock-
// synchronised null sink, while the sentence plays (the learner stops it
// with the word) and after it stopped. Next to it, in the same run and on the
// same file, the peer of a medium restarted (Stop, SetPositions, Run on the
// media graph). Prints medians and maxima; the goal is the first sample
// within 30 ms.

#include "bench_support.h"
#include "media_fixtures.h"
#include "no_windows.h"
#include "playback/range_controller.h"

#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 30;
constexpr MediaTime kMs = kMediaTimePerSecond / 1000;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

struct Figures {
    std::vector<double> heard;
    int unheard = 0;

    void Print(const char* label) const {
        std::printf("%-40s first sample median %6.2f ms, max %6.2f ms; %d unheard\n", label,
                    Median(heard), Max(heard), unheard);
    }
};

// Times `start` kRounds times, each after `before` set the scene.
Figures Time(const AudioTap& tap, const std::function<void()>& before,
             const std::function<void()>& start) {
    Figures figures;
    for (int round = 0; round < kRounds; ++round) {
        before();
        const Clock::time_point begin = Clock::now();
        start();
        const auto heard = [&] { return tap.FirstSampleTime() && *tap.FirstSampleTime() > begin; };
        if (Pump(heard, 2000))
            figures.heard.push_back(Milliseconds(*tap.FirstSampleTime() - begin));
        else
            ++figures.unheard;
    }
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString track = MakeToneWav(dir.path(), QStringLiteral("lesson.wav"), 8.0);
    AudioTap tap;
    NoWindows windows;
    Playback playback(windows, AudioOutput::Null);
    if (!playback.Player().OpenMedia(track)) {
        std::fprintf(stderr, "the lesson did not open\n");
        return 1;
    }
    RangeController& controller = playback.Controller();
    controller.SetPlayMode(PlayMode::OneWay);
    controller.SetRange(1000 * kMs, 6000 * kMs);
    const auto word = [&] { controller.PlayExcerpt(3000 * kMs, 3400 * kMs); };

    const Figures playing = Time(
        tap,
        [&] {
            controller.SetRange(1000 * kMs, 6000 * kMs);
            playback.Player().Run();
            Pump([&] { return tap.FirstSampleTime().has_value(); }, 1000);
            Spin(200);
        },
        word);
    const Figures stopped = Time(
        tap,
        [&] {
            playback.Player().Stop();
            Spin(100);
        },
        word);
    MediaGraph& graph = playback.Player().Graph();
    const Figures peer = Time(
        tap, [&] { Spin(150); },
        [&] {
            graph.Stop();
            graph.SetPositions(3000 * kMs, Positioning::Absolute, 3400 * kMs,
                               Positioning::Absolute);
            graph.Run();
        });
    playing.Print("Ctrl+J while the sentence plays:");
    stopped.Print("Ctrl+J after it stopped:");
    peer.Print("peer: media graph Stop+SetPositions+Run:");
    std::printf("ratio to the peer: playing %.2f, stopped %.2f\n",
                Median(playing.heard) / Median(peer.heard),
                Median(stopped.heard) / Median(peer.heard));
    playback.Player().CloseMedia(false);
    return 0;
}
