// Times a step of today's review from one medium to another: from the step
// after a finished sentence (what SentenceStep runs once its moment is over)
// to the next due sentence, in the other medium, playing at the sink and its
// input started in test mode. The peer in the same run: Ctrl+N from one
// medium to the other, to its first sample at the sink. Goal: the review's
// step within 1.5 times the peer. The sink is the null sink behind a tap.
//   bench_review_round

#include "answers/dictation_session.h"
#include "app/main_frame.h"
#include "base/command_ids.h"
#include "bench_support.h"
#include "files/media_file_list.h"
#include "files/sidecar_paths.h"
#include "media_fixtures.h"
#include "platform/settings_store.h"
#include "ranges/play_range.h"
#include "review/review_part.h"
#include "sentences/subtitle_import_dlg.h"
#include "test_world.h"

#include <QApplication>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// Makes two tone files with equal subtitles, imports them through the main frame and records their
// sentences as typed long ago, so that a review has work in both media. Two loops then run on the
// same frame: the peer steps between the files by command, the review by Next. Both take the first
// sample's time from the AudioTap, while the review also waits for the DictationSession to
// announce a restarted input. The imports come before the attempts, which copy names and bounds
// from the imported ranges.
constexpr int kSentences = 8;
constexpr int kSteps = 12;

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A cue starts every 1500 ms and lasts 1000: i = 2 gives 4000, so 00:00:04,000 to 00:00:05,000
// with "Word C.". The minutes are fixed at 00, so the last cue must end before 60 seconds.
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

// Every named range of the open medium, typed to its end well before today.
void RecordTypedLongAgo(CMainFrame& frame, const QString& track) {
    // These are the ranges of whichever medium is open, so the caller has to open track and import
    // its subtitles first.
    const RangeList& ranges = frame.findChild<CPlayRange*>()->Ranges();
    const QList<rangelist> rows = ranges.Rows();
    for (qsizetype row = 1; row < rows.size(); ++row) {
        Attempt attempt;
        attempt.started = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
        attempt.medium = IdentityOf(track);
        attempt.rangeName = rows[row].name;
        attempt.rangeStart = rows[row].start;
        attempt.rangeEnd = rows[row].end;
        // The lesson's sentences, such as "Word A.", have five letters each.
        attempt.letters = 5;
        attempt.plays = 2;
        attempt.seconds = 10;
        attempt.finished = true;
        frame.Record().Store().Add(attempt, {});
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // Qt picks its platform plugin when the application object is made, so this has to be set
    // before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TALVANE_AUDIO_SINK", "null");
    QApplication application(argc, argv);
    TestWorld world;
    WriteSetting(Setting::kVersion, Setting::kCurrentVersion);
    WriteSetting(Setting::kEffect, 2);
    WriteSetting(Setting::kResume, 0);
    AudioTap tap;
    const QString folder = world.Path(QStringLiteral("lessons"));
    QStringList tracks;
    for (const char* name : {"a.wav", "b.wav"}) {
        // The list is still empty when the first pitch is chosen: a.wav gets 440 and b.wav 520.
        // Each lasts 14 seconds, and the last cue ends at 12.5.
        tracks += MakeToneWav(folder, QString::fromLatin1(name), 1.0 + kSentences * 1.5 + 1.0,
                              tracks.isEmpty() ? 440 : 520);
        WriteBytes(SidecarPath(tracks.last(), u".srt"), LessonSrt());
    }
    QDir().mkpath(world.Path(QStringLiteral("Documents/Talvane")));

    auto* frame = new CMainFrame;
    frame->show();
    // Answers the import with what the dialog holds as soon as it is built, so the command below
    // runs without anyone to press a button.
    SetSubtitleImportHandler([](const SubtitleImportRequest& request) {
        CSubtitleImportDlg dialog(request);
        return std::optional(SubtitleImport{dialog.Sentences().sentences, dialog.Words()});
    });
    frame->OpenPath(folder, false);
    for (const QString& track : tracks) {
        if (frame->PlaybackPart().Player().MediaPath() != track) frame->OpenMedia(track);
        frame->OnCommand(Command::kImportSubtitles);
        RecordTypedLongAgo(*frame, track);
    }
    frame->Record().Store().WaitUntilWritten(10000);
    // 56 days after the recorded attempts of 5 January.
    frame->Review().SetToday([] { return QDate(2026, 3, 2); });
    DictationSession& session = frame->Dictation();
    std::optional<Clock::time_point> inputReady;
    QObject::connect(&session, &DictationSession::InputChanged, frame, [&](bool restart) {
        // Only a restarted input sets the time; other changes leave it alone.
        if (restart) inputReady = Clock::now();
    });
    const auto openTrack = [frame] { return frame->PlaybackPart().Player().MediaPath(); };

    frame->FileList().SetCurrentFile(tracks.first());
    frame->OpenMedia(tracks.first());
    // The peer: Ctrl+N to the other medium, to its first sample (Ctrl+P back).
    std::vector<double> peer;
    for (int step = 0; step < kSteps; ++step) {
        const QString before = openTrack();
        Spin(200);
        const Clock::time_point start = Clock::now();
        frame->OnCommand(step % 2 == 0 ? Command::kNextFile : Command::kPreviousFile);
        if (!Pump(
                [&] {
                    // A sample no later than start belongs to the medium that was playing before
                    // the step.
                    const auto first = tap.FirstSampleTime();
                    return openTrack() != before && first && *first > start;
                },
                5000)) {
            std::fprintf(stderr, "Ctrl+N: the other medium was not heard\n");
            return 1;
        }
        // Uses the tap's own time, so the delay until Pump notices the sample is not counted.
        peer.push_back(MsBetween(start, *tap.FirstSampleTime()));
    }

    frame->OnCommand(Command::kReviewToday);
    std::vector<double> review;
    for (int step = 0; step < kSteps && frame->Review().IsRunning(); ++step) {
        const QString before = openTrack();
        Spin(200);
        // Cleared before Next, or the previous step's time would pass for this one.
        inputReady.reset();
        const Clock::time_point start = Clock::now();
        frame->Review().Next();
        if (!frame->Review().IsRunning()) break;
        if (!Pump(
                [&] {
                    const auto first = tap.FirstSampleTime();
                    return inputReady && first && *first > start;
                },
                5000) ||
            openTrack() == before) {
            std::fprintf(stderr, "review step %d: the next medium was not heard\n", step + 1);
            return 1;
        }
        // The later of the two counts: input at 40 ms and sound at 55 make a step of 55.
        review.push_back(MsBetween(start, std::max(*inputReady, *tap.FirstSampleTime())));
    }
    std::printf("review, next due sentence in the other medium playing and ready: median %.1f ms,"
                " max %.1f ms (%zu steps)\n",
                Median(review), Max(review), review.size());
    std::printf("peer, Ctrl+N to the other medium playing: median %.1f ms, max %.1f ms\n",
                Median(peer), Max(peer));
    std::printf("ratio, median: %.2f (goal 1.5): %s\n", Median(review) / Median(peer),
                Median(review) <= 1.5 * Median(peer) ? "met" : "NOT met");
    // Ends the connection made above while inputReady, which its handler writes to, still exists,
    // and the frame while the application does.
    delete frame;
    return 0;
}
