// How soon a typing effect is heard: from the PlayEffect call to the first
// sample rendered by the clock-synchronised null sink, for the first play of a
// freshly built set (its players rest until then, as after a pause in the
// typing), a restart while the sound plays (typing fast) and a
// restart after it has ended (typing slowly). Next to it, in the same run and
// on the same sound file, two peers: a plain playbin started from READY, and
// the media graph restarted as a medium is (Stop, SetPositions to 0, Run).
// Also how long the call itself holds the user-interface thread. Prints
// medians and maxima; the goal is the first sample within 30 ms.

#include "bench_support.h"
#include "media_fixtures.h"
#include "platform/gst_audio_chain.h"
#include "platform/gst_handles.h"
#include "platform/media_graph.h"
#include "view/effect_sounds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 40;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

struct Figures {
    std::vector<double> heard; // call to first sample at the sink
    std::vector<double> calls; // time spent inside the call
    int unheard = 0;

    // Times `start` and waits for its first sample at the tap.
    void Measure(const AudioTap& tap, const std::function<void()>& start) {
        const Clock::time_point begin = Clock::now();
        start();
        calls.push_back(Milliseconds(Clock::now() - begin));
        auto heardAgain = [&] { return tap.FirstSampleTime() && *tap.FirstSampleTime() > begin; };
        if (Pump(heardAgain, 2000))
            heard.push_back(Milliseconds(*tap.FirstSampleTime() - begin));
        else
            ++unheard;
    }

    void Print(const char* label) const {
        std::printf("%-44s first sample median %6.2f ms, max %6.2f ms; call median %5.2f ms, "
                    "max %5.2f ms; %d unheard\n",
                    label, Median(heard), Max(heard), Median(calls), Max(calls), unheard);
    }
};

// The first play of a set that has just been built (resting, never played).
Figures EffectFirstPlay(const QString& folder) {
    Figures figures;
    for (int i = 0; i < kRounds; ++i) {
        AudioTap tap;
        EffectSounds sounds(folder, AudioOutput::Null);
        sounds.SelectEffectSet(0);
        figures.Measure(tap, [&] { sounds.PlayEffect(EffectSounds::kLetterSound); });
        Spin(20);
    }
    return figures;
}

// Sound 0 (1.16 s) restarted 150 ms in; sound 2 (0.36 s) once it has ended.
Figures EffectRestart(const QString& folder, bool afterEnd) {
    Figures figures;
    AudioTap tap;
    EffectSounds sounds(folder, AudioOutput::Null);
    sounds.SelectEffectSet(0);
    const int sound = afterEnd ? EffectSounds::kMissSound : EffectSounds::kLetterSound;
    sounds.PlayEffect(sound);
    for (int i = 0; i < kRounds; ++i) {
        Spin(afterEnd ? 420 : 150);
        figures.Measure(tap, [&] { sounds.PlayEffect(sound); });
    }
    return figures;
}

// A plain playbin on the same file, prepared up to READY.
Figures PlaybinFromReady(const QString& file) {
    Figures figures;
    GCharPtr uri(gst_filename_to_uri(QFile::encodeName(file).constData(), nullptr));
    for (int i = 0; i < kRounds; ++i) {
        AudioTap tap;
        GstElementPtr playbin = MakeElement("playbin");
        GstElementPtr audioSink = MakeAudioSink(AudioOutput::Null);
        GstElementPtr videoSink = MakeElement("fakesink");
        g_object_set(playbin.get(), "uri", uri.get(), "audio-sink", audioSink.get(), "video-sink",
                     videoSink.get(), nullptr);
        gst_element_set_state(playbin.get(), GST_STATE_READY);
        figures.Measure(tap, [&] { gst_element_set_state(playbin.get(), GST_STATE_PLAYING); });
        gst_element_set_state(playbin.get(), GST_STATE_NULL);
    }
    return figures;
}

// The media graph on the same file, restarted while it plays.
Figures MediaGraphRestart(const QString& file) {
    Figures figures;
    AudioTap tap;
    MediaGraph graph(AudioOutput::Null);
    if (!graph.RenderFile(file)) return figures;
    graph.Run();
    for (int i = 0; i < kRounds; ++i) {
        Spin(150);
        figures.Measure(tap, [&] {
            graph.Stop();
            graph.SetPositions(0, Positioning::Absolute, 0, Positioning::None);
            graph.Run();
        });
    }
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    EnsureGstInitialised();
    QTemporaryDir dir;
    // The peers play the same sound, from a copy of their own: every
    // EffectSounds removes its files when it goes.
    const QString sound = dir.filePath(QStringLiteral("peer-sound"));
    {
        EffectSounds files(dir.path(), AudioOutput::Null);
        if (!QFile::copy(EffectSounds::TemporaryFilePath(dir.path(), 401), sound)) return 1;
    }

    const Figures first = EffectFirstPlay(dir.path());
    const Figures playing = EffectRestart(dir.path(), false);
    const Figures ended = EffectRestart(dir.path(), true);
    const Figures playbin = PlaybinFromReady(sound);
    const Figures graph = MediaGraphRestart(sound);

    first.Print("PlayEffect, first play of a built set:");
    playing.Print("PlayEffect, restart while playing:");
    ended.Print("PlayEffect, restart after the end:");
    playbin.Print("peer: plain playbin, READY to PLAYING:");
    graph.Print("peer: MediaGraph Stop+SetPositions+Run:");
    const double peer = Median(playbin.heard);
    std::printf(
        "\nratio to the playbin peer (median first sample): first play %.2f, restart "
        "while playing %.2f, after the end %.2f; MediaGraph restart %.2f (goal: <= 30 ms)\n",
        Median(first.heard) / peer, Median(playing.heard) / peer, Median(ended.heard) / peer,
        Median(graph.heard) / peer);
    return 0;
}
