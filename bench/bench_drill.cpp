// Drill mode as heard at the sink, beside range repeat in the same run: a
// one-second range of a tone in the main frame, played into the audio tap.
// - range repeat: the silence at each loop point (the peer);
// - drill, no pause, one speed: the silence at each join (goal: as repeat, <= 5 ms);
// - drill, no pause, 75 % then 100 %: the silence at the join across the speed change;
// - drill, 1000 ms pause, 75,100,100 %: each pause between repeats heard (goal:
//   1000 ms within 20 ms), the pause before the next range, and each pass heard as
//   long as the range at its speed (the end heard whole).
// The track has two named ranges of one second; range repeat plays the first.
// Range repeat is measured again while the pass over a 10-minute file's sound
// runs behind it. Prints medians and extremes of each.
//   bench_drill

#include "analysis/sound_pass.h"
#include "app/main_frame.h"
#include "bench_support.h"
#include "files/sidecar_paths.h"
#include "media_fixtures.h"
#include "platform/settings_store.h"
#include "playback/playback.h"
#include "playback/range_controller.h"
#include "test_world.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr MediaTime kSecond = kMediaTimePerSecond;

struct Heard {
    std::vector<double> passesMs; // each stretch of sound
    std::vector<double> gapsMs;   // the silence between two stretches, 0 when joined
};

Heard Listen(const AudioTap& tap) {
    Heard heard;
    const std::vector<AudioTap::Stretch> stretches = tap.HeardStretches();
    for (size_t i = 0; i < stretches.size(); ++i) {
        heard.passesMs.push_back(stretches[i].endMs - stretches[i].startMs);
        if (i > 0) heard.gapsMs.push_back(stretches[i].startMs - stretches[i - 1].endMs);
    }
    return heard;
}

// Plays the track's folder in `mode` for `seconds` and returns what was heard.
Heard Play(const QString& track, PlayMode mode, int seconds) {
    WriteSetting(Setting::kRepType, static_cast<int>(mode));
    AudioTap tap;
    auto* frame = new CMainFrame;
    frame->OpenPath(FolderOf(track), false);
    Spin(seconds * 1000);
    Heard heard = Listen(tap);
    delete frame;
    return heard;
}

void Report(const char* name, const std::vector<double>& values) {
    std::printf("%-52s median %8.2f ms  min %8.2f  max %8.2f  (%zu)\n", name, Median(values),
                Min(values), Max(values), values.size());
}

// The silence at the joins of a run that should have none: every gap, or 0 when none showed.
std::vector<double> JoinSilence(const Heard& heard) {
    return heard.gapsMs.empty() ? std::vector<double>{0.0} : heard.gapsMs;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TALVANE_AUDIO_SINK", "null");
    QApplication application(argc, argv);
    TestWorld world;
    WriteSetting(Setting::kVersion, Setting::kCurrentVersion);
    WriteSetting(Setting::kEffect, 2);
    const QString track =
        MakeToneWav(world.Path(QStringLiteral("drill")), QStringLiteral("track.wav"), 3.0);
    WriteBytes(RangeFilePath(track),
               Utf16WithBom(QStringLiteral("one●御●目●%1●御●目●%2\ntwo●御●目●%3●御●目●%4\n")
                                .arg(kSecond / 2)
                                .arg(3 * kSecond / 2)
                                .arg(2 * kSecond)
                                .arg(3 * kSecond)));

    // Range repeat plays the whole file until a range is chosen: the first one.
    WriteSetting(Setting::kRepType, static_cast<int>(PlayMode::Repeat));
    const auto playRepeat = [&] {
        AudioTap tap;
        auto* frame = new CMainFrame;
        frame->OpenPath(FolderOf(track), false);
        frame->PlaybackPart().Controller().SetRange(kSecond / 2, 3 * kSecond / 2);
        Spin(6000);
        Heard heard = Listen(tap);
        delete frame;
        // The first stretch is the file's start, cut by the seek to the range:
        // the silence after it is no loop point.
        if (!heard.gapsMs.empty()) heard.gapsMs.erase(heard.gapsMs.begin());
        return heard;
    };
    const Heard repeat = playRepeat();
    Report("range repeat: silence at the loop point", JoinSilence(repeat));
    // The same while the pass over another medium's sound runs behind it.
    {
        const QString longTrack =
            MakeToneMp3(world.Path(QStringLiteral("long")), QStringLiteral("long.mp3"), 600.0);
        SoundPass pass;
        bool passEnded = false;
        QObject::connect(&pass, &SoundPass::Finished, [&passEnded] { passEnded = true; });
        pass.Start(longTrack);
        const Heard whilePass = playRepeat();
        Report(passEnded ? "range repeat, a 10-minute pass (ended before 6 s)"
                         : "range repeat while a 10-minute pass runs",
               JoinSilence(whilePass));
        pass.Stop();
    }

    WriteSetting(Setting::kDrillRepeats, 0);
    WriteSetting(Setting::kDrillPause, 0);
    WriteSetting(Setting::kDrillSpeeds, QStringLiteral("100"));
    Report("drill, no pause, 100 %: silence at the join",
           JoinSilence(Play(track, PlayMode::Drill, 6)));

    // Two repeats a range, 75 % then 100 %: joins alternate within a range and to the next.
    WriteSetting(Setting::kDrillRepeats, 2);
    WriteSetting(Setting::kDrillSpeeds, QStringLiteral("75,100"));
    const Heard changing = Play(track, PlayMode::Drill, 10);
    std::vector<double> withinRange, nextRange;
    for (size_t i = 0; i < changing.gapsMs.size(); ++i)
        (i % 2 == 0 ? withinRange : nextRange).push_back(changing.gapsMs[i]);
    Report("drill, no pause, 75 % then 100 %: silence at the join", withinRange);
    Report("drill, no pause: silence before the next range", nextRange);

    WriteSetting(Setting::kDrillRepeats, 3);
    WriteSetting(Setting::kDrillPause, 1000);
    WriteSetting(Setting::kDrillSpeeds, QStringLiteral("75,100,100"));
    const Heard paused = Play(track, PlayMode::Drill, 16);
    std::vector<double> repeatPauses, nextPauses, wholeness;
    for (size_t i = 0; i < paused.gapsMs.size(); ++i)
        (i % 3 == 2 ? nextPauses : repeatPauses).push_back(paused.gapsMs[i]);
    // Passes go 75 %, 100 %, 100 %: a whole range is heard for 1333 ms, then 1000 ms.
    for (size_t i = 0; i < paused.passesMs.size(); ++i)
        wholeness.push_back(paused.passesMs[i] - (i % 3 == 0 ? 1000.0 / 0.75 : 1000.0));
    Report("drill, 1000 ms pause: each pause between repeats", repeatPauses);
    Report("drill, 1000 ms pause: the pause before the next range", nextPauses);
    Report("drill, 1000 ms pause: pass heard minus range at speed", wholeness);
    return 0;
}
