// Drill mode as heard at the sink, beside range repeat in the same run: a
// one-second range of a tone in the main frame, played into the audio tap.
// - range repeat: the silence at each loop point (the peer);
// - drill, no pause, one speed: the silence at each join (goal: as repeat, <= 5 ms);
// - drill, no pause, 75 % then 100 %: the silence at the join across the speed change
//   (goal: as repeat, <= 5 ms), and both repeats heard as long as the range at their speeds;
// - drill, 1000 ms pause, 75,100,100 %: each pause between repeats heard (goal:
//   1000 ms within 20 ms), the pause before the next range, and each pass heard as
//   long as the range at its speed (the end heard whole).
// The track has two named ranges of one second; range repeat plays the first. The
// drill's runs are sorted by how long each stretch is heard (see SortDrill).
// Range repeat is measured again while the pass over a 10-minute file's sound
// runs behind it. Last, list order through three one-second tracks, three
// rounds: the silence from one track's end to the next track's sound (opening
// the next file), and each track heard minus its second (goal: 0, each whole).
// Prints medians and extremes of each.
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
#include <optional>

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

// A drill's run told apart by how long each stretch is heard, against how long
// the repeats of a one-second range last at their speeds: a stretch holds one
// repeat, or several that joined without a break (a silence of 0 between them).
// A stretch that matches no repeats (cut by the opening of the file) is left
// out, with the gap after it.
struct DrillHeard {
    std::vector<double> betweenRepeats; // the silence between two repeats of a range
    std::vector<double> beforeNextRange;
    std::vector<double> wholeness; // each stretch heard minus its repeats at their speeds
};

DrillHeard SortDrill(const Heard& heard, const std::vector<double>& speedsPercent) {
    constexpr double kToleranceMs = 100.0;
    const auto lengthMs = [&](size_t from, size_t count) {
        double sum = 0.0;
        for (size_t i = from; i < from + count; ++i)
            sum += 1000.0 * 100.0 / speedsPercent[i];
        return sum;
    };
    // The repeats that stretch `length` holds from `next` on: how many, none when it fits none.
    const auto match = [&](double length, size_t next) -> size_t {
        for (size_t count = 1; next + count <= speedsPercent.size(); ++count) {
            if (std::abs(length - lengthMs(next, count)) < kToleranceMs) return count;
        }
        return 0;
    };
    DrillHeard sorted;
    std::optional<size_t> next = 0; // the repeat that the next stretch begins with
    for (size_t i = 0; i < heard.passesMs.size(); ++i) {
        const double length = heard.passesMs[i];
        size_t count = next ? match(length, *next) : 0;
        if (count == 0 && next != size_t{0}) {
            next = 0;
            count = match(length, 0);
        }
        if (count == 0) {
            next.reset();
            continue;
        }
        sorted.wholeness.push_back(length - lengthMs(*next, count));
        sorted.betweenRepeats.insert(sorted.betweenRepeats.end(), count - 1, 0.0);
        *next += count;
        const bool rangeDone = *next == speedsPercent.size();
        if (rangeDone) next = 0;
        if (i >= heard.gapsMs.size()) continue;
        (rangeDone ? sorted.beforeNextRange : sorted.betweenRepeats).push_back(heard.gapsMs[i]);
    }
    return sorted;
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

    // Two repeats a range, 75 % then 100 %.
    WriteSetting(Setting::kDrillRepeats, 2);
    WriteSetting(Setting::kDrillSpeeds, QStringLiteral("75,100"));
    const DrillHeard changing = SortDrill(Play(track, PlayMode::Drill, 10), {75, 100});
    Report("drill, no pause, 75 % then 100 %: silence at the join", changing.betweenRepeats);
    Report("drill, no pause: silence before the next range", changing.beforeNextRange);
    Report("drill, no pause: heard minus range at speeds", changing.wholeness);

    WriteSetting(Setting::kDrillRepeats, 3);
    WriteSetting(Setting::kDrillPause, 1000);
    WriteSetting(Setting::kDrillSpeeds, QStringLiteral("75,100,100"));
    const DrillHeard paused = SortDrill(Play(track, PlayMode::Drill, 16), {75, 100, 100});
    Report("drill, 1000 ms pause: each pause between repeats", paused.betweenRepeats);
    Report("drill, 1000 ms pause: the pause before the next range", paused.beforeNextRange);
    Report("drill, 1000 ms pause: pass heard minus range at speed", paused.wholeness);

    QString firstTrack;
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        const QString made =
            MakeToneWav(world.Path(QStringLiteral("list")), QString::fromLatin1(name), 1.0);
        if (firstTrack.isEmpty()) firstTrack = made;
    }
    Heard list = Play(firstTrack, PlayMode::ListOrder, 9);
    // The last stretch may be cut by the end of the run.
    if (!list.passesMs.empty()) list.passesMs.pop_back();
    for (double& pass : list.passesMs)
        pass -= 1000.0;
    Report("list order: silence from a track's end to the next", list.gapsMs);
    Report("list order: track heard minus its length", list.passesMs);
    return 0;
}
