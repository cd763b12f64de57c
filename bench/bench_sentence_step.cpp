// Times the step to the next sentence in test mode: from the keystroke that
// ends a sentence to the next sentence's input started and drawn, against
// the same keystroke to the first sample of the next range at the sink (the
// peer: what the learner hears). The goal: the input is ready first, a ratio
// below 1. Sounds of keys are off; the sink is the null sink behind a tap.
//   bench_sentence_step

#include "answers/answer_check.h"
#include "answers/dictation_session.h"
#include "app/main_frame.h"
#include "base/command_ids.h"
#include "base/messages.h"
#include "bench_support.h"
#include "files/sidecar_paths.h"
#include "media_fixtures.h"
#include "platform/settings_store.h"
#include "ranges/play_range.h"
#include "sentences/subtitle_import_dlg.h"
#include "test_world.h"
#include "view/child_view.h"

#include <QApplication>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// Plays a lesson of one tone file in test mode and answers its sentences with simulated
// keystrokes. The text to type comes from the DictationSession itself, and only the last letter of
// a sentence is timed. Two moments are measured from that keystroke: the session's restart signal,
// followed by a forced repaint of the main view, and the first sample the AudioTap saw. Both are
// stored together at each step, which lets the end compare them step by step as well as by median.
constexpr int kSentences = 20;

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

QByteArray LessonSrt() {
    QByteArray srt;
    for (int i = 0; i < kSentences; ++i) {
        const int from = 1000 + i * 1500;
        srt += QStringLiteral("%1\n00:00:%2,%3 --> 00:00:%4,%5\nWord %6.\n\n")
                   .arg(i + 1)
                   .arg(from / 1000, 2, 10, QLatin1Char('0'))
                   .arg(from % 1000, 3, 10, QLatin1Char('0'))
                   .arg((from + 1000) / 1000, 2, 10, QLatin1Char('0'))
                   .arg((from + 1000) % 1000, 3, 10, QLatin1Char('0'))
                   .arg(QChar(u'A' + i))
                   .toUtf8();
    }
    return srt;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TALVANE_AUDIO_SINK", "null");
    QApplication application(argc, argv);
    TestWorld world;
    WriteSetting(Setting::kVersion, Setting::kCurrentVersion);
    WriteSetting(Setting::kEffect, 2);
    AudioTap tap;
    const QString track = MakeToneWav(world.Path(QStringLiteral("lesson")),
                                      QStringLiteral("track.wav"), 1.0 + kSentences * 1.5 + 1.0);
    WriteBytes(SidecarPath(track, u".srt"), LessonSrt());

    auto* frame = new CMainFrame;
    frame->show();
    // A true result is not yet taken as an open player, which gets up to 5 seconds more.
    if (!frame->OpenMedia(track) ||
        !Pump([&] { return frame->PlaybackPart().Player().IsOpen(); }, 5000)) {
        std::fprintf(stderr, "the track did not open\n");
        return 1;
    }
    SetSubtitleImportHandler([](const SubtitleImportRequest& request) {
        CSubtitleImportDlg dialog(request);
        return std::optional(SubtitleImport{dialog.Sentences().sentences, dialog.Words()});
    });
    frame->OnCommand(Command::kImportSubtitles);
    auto* rangePane = frame->findChild<CPlayRange*>();
    SendAppMessage(rangePane, WM_APP_NEXT_RANGE);
    frame->OnCommand(Command::kTestMode);
    DictationSession& session = frame->Dictation();

    std::optional<Clock::time_point> inputReady;
    QObject::connect(&session, &DictationSession::InputChanged, frame, [&](bool restart) {
        if (!restart) return;
        // repaint draws before it returns, where update would only queue the drawing, so the time
        // taken next includes it.
        frame->MainView()->repaint();
        inputReady = Clock::now();
    });

    std::vector<double> input, sound;
    // The last sentence has no next one to step to, so twenty sentences give 19 steps.
    for (int sentence = 0; sentence + 1 < kSentences; ++sentence) {
        const QString answer = session.SentenceAnswer().value_or(QString());
        // Every letter but the last, then a moment of the range playing.
        QString letters;
        for (const QChar c : answer) {
            // Spaces and the full stop are dropped: "Word A." becomes WORDA, of which WORD is
            // typed before the wait and A is the timed keystroke.
            if (IsAsciiLetter(c.unicode())) letters += c.toUpper();
        }
        for (const QChar c : letters.chopped(1))
            session.InputCharacter(c.unicode(), KeyCase::Lower);
        Spin(200);
        // Cleared just before the timed keystroke, so a time set earlier cannot end the wait.
        inputReady.reset();
        const Clock::time_point keystroke = Clock::now();
        session.InputCharacter(letters.back().unicode(), KeyCase::Lower);
        const bool heard = Pump(
            [&] {
                const auto first = tap.FirstSampleTime();
                return inputReady && first && *first > keystroke;
            },
            3000);
        if (!heard) {
            std::fprintf(stderr, "sentence %d: the next range was not heard\n", sentence + 2);
            return 1;
        }
        input.push_back(MsBetween(keystroke, *inputReady));
        sound.push_back(MsBetween(keystroke, *tap.FirstSampleTime()));
    }
    std::printf("next sentence, input started and drawn: median %.2f ms, max %.2f ms\n",
                Median(input), Max(input));
    std::printf("peer, first sample of the next range at the sink: median %.2f ms, min %.2f ms\n",
                Median(sound), Min(sound));
    // A median can hide one slow step, so each input time is also compared with the sound time of
    // its own step; a single one that is not smaller turns the answer to no.
    std::printf("ratio (input / first sample), median: %.3f; every step ready first: %s\n",
                Median(input) / Median(sound),
                std::equal(input.begin(), input.end(), sound.begin(),
                           [](double a, double b) { return a < b; })
                    ? "yes"
                    : "no");
    // The signal's handler uses the frame and inputReady, so the frame goes while the locals still
    // exist.
    delete frame;
    return 0;
}
