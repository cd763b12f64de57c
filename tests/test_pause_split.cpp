// Sentences found by their pauses in the open medium: the pass over its sound
// behind the frame, the dialog with a transcript laid onto the sentences and
// its table of the ranges, where it stands beside the position bar, and the
// named ranges with their sentence answers that OK makes.

#include "analysis/dialog_placement.h"
#include "analysis/pause_split_dlg.h"
#include "analysis/sound_pass.h"
#include "app/main_frame.h"
#include "base/command_ids.h"
#include "base/messages.h"
#include "files/sidecar_paths.h"
#include "platform/settings_store.h"
#include "playback/playback.h"
#include "ranges/play_range.h"
#include "sentences/sentence_import.h"
#include "sentences/sentence_timing.h"
#include "speech_fixtures.h"
#include "test_world.h"
#include "view/child_view.h"
#include "widgets/command_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One millisecond in media time, so that expected positions and tolerances can be written in ms:
// `350 * kMs` is 0.35 s.
constexpr MediaTime kMs = kMediaTimePerSecond / 1000;

// A stretch of the WAV to be made: a tone if `loud`, zero samples otherwise.
struct Segment {
    double seconds;
    bool loud;
};

// A mono 16-bit 8 kHz WAV of tone and silence.
QByteArray WavOf(const QList<Segment>& segments) {
    // Samples per second; the tone, the segment lengths and the header fields are reckoned from
    // this one value, so they stay in step.
    constexpr int rate = 8000;
    QByteArray samples;
    // Counts samples over the whole file instead of starting anew in each segment, so position and
    // tone phase follow the file's own time.
    qint64 at = 0;
    for (const Segment& segment : segments) {
        const auto count = static_cast<qint64>(segment.seconds * rate);
        for (qint64 i = 0; i < count; ++i, ++at) {
            // Half of full scale, about -6 dBFS, which is far above any threshold the finder
            // chooses by itself (at most -25).
            const double value = segment.loud ? 0.5 * std::sin(2 * M_PI * 440 * at / rate) : 0.0;
            const auto sample = static_cast<qint16>(value * 32767);
            // Low byte first, as WAV wants its 16-bit samples, whatever the byte order of the
            // machine.
            samples.append(static_cast<char>(sample & 0xff));
            samples.append(static_cast<char>((sample >> 8) & 0xff));
        }
    }
    // Writes a header number in `bytes` bytes, lowest first: `le(16, 4)` gives 10 00 00 00 in hex.
    const auto le = [](quint32 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out.append(static_cast<char>((value >> (8 * i)) & 0xff));
        return out;
    };
    // A header of 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk, 8 in front of the
    // samples. The RIFF size leaves out its own first 8 bytes, hence 36 plus the samples. The test
    // with the broken lesson counts on these 44 bytes when it cuts the file.
    return "RIFF" + le(36 + samples.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
           le(rate, 4) + le(rate * 2, 4) + le(2, 2) + le(16, 2) + "data" + le(samples.size(), 4) +
           samples;
}

// Sounds at 0.5-1.5 s, 2.3-3.0 s and 3.8-5.3 s, the last with a comma's
// pause of 0.3 s inside it.
const QList<Segment> kLesson{{0.5, false}, {1.0, true},  {0.8, false}, {0.7, true}, {0.8, false},
                             {0.6, true},  {0.3, false}, {0.6, true},  {0.5, false}};

// Reads the table as the user sees it, cell by cell. It expects an item in each cell, as `item()`
// gives null for a cell that was never filled.
QList<QStringList> RowsOf(const QTableWidget* table) {
    QList<QStringList> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells.append(table->item(row, column)->text());
        rows.append(cells);
    }
    return rows;
}

// The rows the table should show for `sentences`, named by `names`.
QList<QStringList> RowsFor(const QList<SubtitleCue>& sentences, const QStringList& names) {
    // Builds the cells through `CueRow`, so the tests compare names and order without repeating
    // how times are written. Names beyond the sentences are ignored, and a missing name becomes an
    // empty string; that lets one list of four numbers serve for three rows.
    QList<QStringList> rows;
    for (qsizetype i = 0; i < sentences.size(); ++i)
        rows.append(CueRow(names.value(i), sentences[i]));
    return rows;
}

QStringList TextsOf(const QList<SubtitleCue>& sentences) {
    QStringList texts;
    for (const SubtitleCue& sentence : sentences)
        texts.append(sentence.text);
    return texts;
}

} // namespace

// Most tests go through the frame's command. `SetPauseSplitHandler` puts a function in place of
// the shown dialog: it gets the frame's request, builds a `CPauseSplitDlg` on it without showing
// it, and returns the sentences, or an empty optional for a cancel. The frame then makes the
// ranges. Other tests build the dialog themselves and look at its widgets, which stores no ranges.
class TestPauseSplit : public QObject {
    Q_OBJECT
  private:
    // Lives through the whole run, so its files, settings and recorded messages are shared;
    // `cleanup()` puts back what a test changed.
    std::unique_ptr<TestWorld> m_world;
    // Made by `init()` and deleted by `cleanup()`, so each test has a frame of its own.
    CMainFrame* m_frame = nullptr;
    QString m_track;
    // Gives each lesson its own folder. A range file or answers file left by an earlier test is
    // then not picked up by the next.
    int m_lessons = 0;

    // Looked up anew at each call, because the frame and its children change from test to test.
    RangeList& Ranges() { return m_frame->findChild<CPlayRange*>()->Ranges(); }
    SoundPass& Pass() { return *m_frame->findChild<SoundPass*>(); }

    void OpenLesson() {
        m_track = m_world->Path(QStringLiteral("lesson%1/track.wav").arg(++m_lessons));
        WriteBytes(m_track, WavOf(kLesson));
        QVERIFY(m_frame->OpenMedia(m_track));
        // The pass goes on after `OpenMedia` has returned. Waiting for it here means that a dialog
        // built afterwards has the whole envelope from the start, and its sentences can be checked
        // at once.
        QTRY_VERIFY_WITH_TIMEOUT(Pass().Current().complete, 10000);
    }

  private slots:
    void initTestCase() {
        m_world = std::make_unique<TestWorld>();
        // Written before any frame exists, so that the frames made by `init()` start with these
        // settings.
        WriteSetting(Setting::kVersion, Setting::kCurrentVersion);
        WriteSetting(Setting::kResume, 0);
    }
    void init() {
        m_frame = new CMainFrame;
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
    }
    void cleanup() {
        // The frame goes first, while handler and answers are still those of the test. The rest is
        // state outside the frame that would carry over: the handler, the hook and the answer for
        // questions, the messages, and the choice of one sentence per line, which a dialog stores.
        delete m_frame;
        SetPauseSplitHandler({});
        WriteSetting(Setting::kTranscriptLines, 0);
        m_world->SetWhileAsked({});
        m_world->SetAnswer(MessageAnswer::Ok);
        m_world->TakeMessages();
    }

    // Ctrl+D with a transcript: three ranges named by their lines, each with its sentence.
    void theTranscriptIsLaidOntoTheSentences() {
        OpenLesson();
        int previews = 0;
        SetPauseSplitHandler([&](PauseSplitRequest request) {
            const auto show = request.preview;
            // Counts the calls that carry sentences and still passes them on to the frame's own
            // preview, so the command runs as it would without the count. `show` is copied before
            // the member is replaced; calling `request.preview` inside would call itself.
            request.preview = [&previews, show](const QList<SubtitleCue>& sentences) {
                if (!sentences.isEmpty()) ++previews;
                show(sentences);
            };
            CPauseSplitDlg dialog(request);
            auto* summary = dialog.findChild<QLabel*>(QStringLiteral("summary"));
            // A wrong count cancels the dialog, and the checks after the command then fail.
            // `QVERIFY` cannot stand in this lambda, since it returns without a value. The type is
            // spelled out because both returns must have the same one.
            if (!summary->text().startsWith(QStringLiteral("3 文")))
                return std::optional<QList<SubtitleCue>>();
            // The first line holds two sentences, so the three texts come from splitting at marks
            // and not at lines.
            dialog.findChild<QPlainTextEdit*>(QStringLiteral("transcript"))
                ->setPlainText(QStringLiteral("Good morning. Open your books.\nListen!"));
            dialog.accept();
            return std::optional(dialog.Sentences());
        });
        QVERIFY(m_frame->OnCommand(Command::kSplitByPauses));
        QVERIFY(previews > 0);
        QCOMPARE(Ranges().NamedRangeCount(), 3);
        // Row 0 is not one of the new ranges; the first of them is at index 1, and so on.
        const QList<rangelist> rows = Ranges().Rows();
        QCOMPARE(rows.at(1).name, QStringLiteral("001 Good morning."));
        QCOMPARE(rows.at(3).name, QStringLiteral("003 Listen!"));
        // The sound from 0.5 s, with 150 ms before it; the end 250 ms after 1.5 s.
        QVERIFY2(std::abs(rows.at(1).start - 350 * kMs) <= 60 * kMs,
                 qPrintable(QString::number(rows.at(1).start)));
        QVERIFY2(std::abs(rows.at(1).end - 1750 * kMs) <= 60 * kMs,
                 qPrintable(QString::number(rows.at(1).end)));
        // Reads both files back into a fresh list, which shows that the ranges were stored and not
        // just held in memory. The name carries the number, "002 ...", while the sentence answer
        // is the bare text.
        RangeList reread;
        reread.LoadRangeFile(RangeFilePath(m_track), SentenceAnswersPath(m_track));
        QCOMPARE(reread.Rows().at(2), rows.at(2));
        QCOMPARE(reread.SentenceAt(2), QStringLiteral("Open your books."));
    }

    void aTranscriptOfAnotherCountIsMatchedOnRequest() {
        OpenLesson();
        CPauseSplitDlg dialog(
            {m_frame, m_track, m_frame->PlaybackPart().Player().Duration(), &Pass(), {}});
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("transcript"))
            ->setPlainText(QStringLiteral("One.\nTwo.\nThree.\nFour."));
        auto* summary = dialog.findChild<QLabel*>(QStringLiteral("summary"));
        // The summary says that one is lacking: four texts for three sentences.
        QVERIFY2(summary->text().contains(QStringLiteral("1 足りません")),
                 qPrintable(summary->text()));
        // A differing count alone changes nothing; the sentences stay as the pauses give them
        // until the box is checked.
        QCOMPARE(dialog.Sentences().size(), 3);
        auto* match = dialog.findChild<QCheckBox*>(QStringLiteral("matchTranscript"));
        QVERIFY(match->isEnabled());
        match->setChecked(true);
        QCOMPARE(dialog.Sentences().size(), 4);
        // The last sound runs from 3.8 to 5.3 s with its pause from 4.4 to 4.7 s. The pads of 250
        // and 150 ms do not fit into these 300 ms, so the cut lies in the middle, at 4.55 s.
        QCOMPARE(dialog.Sentences().last().text, QStringLiteral("Four."));
        // Cut at the comma: the last sound's second half.
        QVERIFY(std::abs(dialog.Sentences().last().start - 4550 * kMs) <= 60 * kMs);
        // Fewer lines than sentences: the shortest pause is joined.
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("transcript"))
            ->setPlainText(QStringLiteral("One. Two."));
        // The box is still checked, so the new text by itself brings a new match, this time by
        // joining.
        QCOMPARE(dialog.Sentences().size(), 2);
    }

    void withoutATranscriptRangesAreNumbered() {
        OpenLesson();
        // The range file is written after the medium was opened, so the medium is opened a second
        // time to have "mine" read. That starts the sound pass again, which is why it is waited
        // for once more.
        WriteBytes(RangeFilePath(m_track),
                   Utf16WithBom(QStringLiteral("mine●御●目●0●御●目●100\n")));
        QVERIFY(m_frame->OpenMedia(m_track));
        QTRY_VERIFY_WITH_TIMEOUT(Pass().Current().complete, 10000);
        SetPauseSplitHandler([](const PauseSplitRequest& request) {
            CPauseSplitDlg dialog(request);
            dialog.accept();
            return std::optional(dialog.Sentences());
        });
        m_world->SetAnswer(MessageAnswer::No); // added after the range that is there
        m_frame->OnCommand(Command::kSplitByPauses);
        // One question was asked, because there was a range already.
        QCOMPARE(m_world->TakeMessages().size(), 1);
        // "mine" and the three new ones.
        QCOMPARE(Ranges().NamedRangeCount(), 4);
        // Without a text the name is the bare number.
        QVERIFY(Ranges().FindRangeByName(QStringLiteral("002")));
        // No transcript means no sentences to keep, so no file for them appears.
        QVERIFY(!QFileInfo::exists(SentenceAnswersPath(m_track)));
    }

    void anAnswerAfterTheMediumClosedStoresNothing() {
        OpenLesson();
        WriteBytes(RangeFilePath(m_track),
                   Utf16WithBom(QStringLiteral("mine●御●目●0●御●目●100\n")));
        QVERIFY(m_frame->OpenMedia(m_track));
        // The file as it stands before the command; the comparison at the end is byte for byte, so
        // a rewrite with other content would show.
        const QByteArray before = ReadBytes(RangeFilePath(m_track));
        SetPauseSplitHandler([](const PauseSplitRequest& request) {
            CPauseSplitDlg dialog(request);
            dialog.accept();
            return std::optional(dialog.Sentences());
        });
        QTRY_VERIFY_WITH_TIMEOUT(Pass().Current().complete, 10000);
        // Yes is the answer given here, so the ranges would be changed if the medium were still
        // open.
        m_world->SetAnswer(MessageAnswer::Yes);
        // Closes the medium while the question is open. The message is posted, and `QTRY_VERIFY`
        // runs the event loop until the player has closed. By the time the answer comes back to
        // the command, there is nothing left to store for.
        m_world->SetWhileAsked([this] {
            PostAppMessage(m_frame, WM_APP_CLOSE_MEDIA);
            QTRY_VERIFY(!m_frame->PlaybackPart().Player().IsOpen());
        });
        m_frame->OnCommand(Command::kSplitByPauses);
        QCOMPARE(ReadBytes(RangeFilePath(m_track)), before);
        // One message more than in the test above, where the medium stays open.
        QCOMPARE(m_world->TakeMessages().size(), 2);
    }

    void aSilentFileMakesNothing() {
        m_track = m_world->Path(QStringLiteral("silent/track.wav"));
        WriteBytes(m_track, WavOf({{2.0, false}}));
        QVERIFY(m_frame->OpenMedia(m_track));
        QTRY_VERIFY_WITH_TIMEOUT(Pass().Current().complete, 10000);
        CPauseSplitDlg dialog(
            {m_frame, m_track, m_frame->PlaybackPart().Player().Duration(), &Pass(), {}});
        // With no sentence to make a range of, OK is disabled.
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("ok"))->isEnabled());
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("summary"))
                    ->text()
                    .contains(u"音が見つかりません"));
    }

    // A lesson that breaks off 0.3 s into its second sound, cut mid-sample:
    // the frame opens it without waiting for the pass, the pass ends at the
    // break, and Ctrl+D finds the sentences before it; cancelled, it stores
    // nothing.
    void aLessonThatBreaksOffGivesTheSentencesBeforeTheBreak() {
        m_track = m_world->Path(QStringLiteral("broken/track.wav"));
        QByteArray wav = WavOf(kLesson);
        constexpr int kHeader = 44;
        // Keeps 20800 samples of 2 bytes, which is 2.6 s, and one odd byte, half of the next
        // sample. The header is left as it was and still announces the full length.
        wav.truncate(kHeader + static_cast<qsizetype>(2.6 * 8000) * 2 + 1);
        WriteBytes(m_track, wav);
        // Connected before the medium is opened, so the signal cannot be missed.
        QSignalSpy finished(&Pass(), &SoundPass::Finished);
        QVERIFY(m_frame->OpenMedia(m_track));
        QCOMPARE(finished.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        // Sound that stops early still counts as read: the pass reports success with what it got.
        QCOMPARE(finished.first().first().toBool(), true);
        QString summary;
        SetPauseSplitHandler([&summary](const PauseSplitRequest& request) {
            CPauseSplitDlg dialog(request);
            summary = dialog.findChild<QLabel*>(QStringLiteral("summary"))->text();
            dialog.reject();
            // An empty optional stands for a cancelled dialog. The summary was copied out before,
            // since the dialog is gone when the command returns.
            return std::optional<QList<SubtitleCue>>();
        });
        m_frame->OnCommand(Command::kSplitByPauses);
        // The sounds at 0.5 to 1.5 s and at 2.3 to 2.6 s, where the file ends.
        QCOMPARE(summary, QStringLiteral("2 文"));
        QCOMPARE(Ranges().NamedRangeCount(), 0);
        QVERIFY(!QFileInfo::exists(RangeFilePath(m_track)));
        QVERIFY(!QFileInfo::exists(SentenceAnswersPath(m_track)));
    }

    // The pass could not read the sound at all: the dialog says so rather
    // than waiting for it.
    void aPassThatFailedSaysSo() {
        const QString path = m_world->Path(QStringLiteral("garbage/track.mp3"));
        // A run of one repeated byte under an audio file's name: there is no sound in it to
        // decode.
        WriteBytes(path, QByteArray(64 * 1024, '\x5a'));
        // A pass of its own, so that the frame need not open the file. It is declared before the
        // dialog and so outlives it.
        SoundPass pass;
        QSignalSpy finished(&pass, &SoundPass::Finished);
        pass.Start(path);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.first().first().toBool(), false);
        // The length is made up, as no player has opened this file.
        CPauseSplitDlg dialog({m_frame, path, 5 * kMediaTimePerSecond, &pass, {}});
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("summary"))->text(),
                 QStringLiteral("この媒体の音を読めません"));
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("ok"))->isEnabled());
    }
    // A transcript copied from a PDF, three sentences wrapped over four lines:
    // three ranges, one per sentence; with "1行に1文", one per line (matched
    // to four), a choice kept for the next time.
    void aWrappedTranscriptGivesOneRangePerSentence_data() {
        QTest::addColumn<bool>("byLines");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("by sentences") << false
                                      << QStringList{u"001 Good morning, class."_s,
                                                     u"002 Please open your books to page 12."_s,
                                                     u"003 Now listen to Mr. Brown."_s};
        QTest::newRow("by lines") << true
                                  << QStringList{u"001 Good morning, class. Please open"_s,
                                                 u"002 your books to page 12. Now listen"_s,
                                                 u"003 to Mr."_s, u"004 Brown."_s};
    }
    void aWrappedTranscriptGivesOneRangePerSentence() {
        QFETCH(bool, byLines);
        QFETCH(QStringList, names);
        OpenLesson();
        bool keptUnchecked = false;
        SetPauseSplitHandler([&](const PauseSplitRequest& request) {
            CPauseSplitDlg dialog(request);
            auto* lines = dialog.findChild<QCheckBox*>(QStringLiteral("transcriptLines"));
            // Read before the box is set: a dialog starts with it unchecked, also in the second
            // row, because `cleanup()` resets the stored choice.
            keptUnchecked = !lines->isChecked();
            lines->setChecked(byLines);
            dialog.findChild<QPlainTextEdit*>(QStringLiteral("transcript"))
                ->setPlainText(u"Good morning, class. Please open\nyour books to page 12. Now "
                               "listen\nto Mr.\nBrown.\n"_s);
            dialog.findChild<QCheckBox*>(QStringLiteral("matchTranscript"))->setChecked(byLines);
            dialog.accept();
            return std::optional(dialog.Sentences());
        });
        QVERIFY(m_frame->OnCommand(Command::kSplitByPauses));
        QVERIFY(keptUnchecked);
        QStringList made;
        for (const rangelist& range : Ranges().Rows()) {
            // The list also holds an entry that stands for no range; it is left out of the
            // comparison.
            if (range.name != RangeList::NoneName()) made.append(range.name);
        }
        QCOMPARE(made, names);
        // A second dialog, built after the first was accepted, takes the choice from the settings.
        CPauseSplitDlg again({m_frame, m_track, 0, &Pass(), {}});
        QCOMPARE(again.findChild<QCheckBox*>(QStringLiteral("transcriptLines"))->isChecked(),
                 byLines);
    }

    // The table shows the ranges that OK makes, named as the range list will
    // name them, and follows the pass over the sound, the options and the
    // transcript.
    void theTableShowsTheRangesToBeMade() {
        m_track = m_world->Path(QStringLiteral("table/track.wav"));
        WriteBytes(m_track, WavOf(kLesson));
        QVERIFY(m_frame->OpenMedia(m_track));
        // Built without waiting for the pass, unlike in the other tests: the table has to fill as
        // the pass goes on, which the wait for three rows below checks.
        CPauseSplitDlg dialog(
            {m_frame, m_track, m_frame->PlaybackPart().Player().Duration(), &Pass(), {}});
        auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("sentences"));
        const QStringList numbers{u"001"_s, u"002"_s, u"003"_s, u"004"_s};
        QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 3, 10000);
        // Compared with the dialog's own sentences, since these are what it hands back on OK.
        QCOMPARE(RowsOf(table), RowsFor(dialog.Sentences(), numbers));

        const QString firstStart = RowsOf(table)[0][1];
        // The first sentence begins 150 ms before its sound, at 0.35 s; without the pad it moves
        // to 0.5 s, and its row must follow at once.
        dialog.findChild<QSpinBox*>(QStringLiteral("padBefore"))->setValue(0);
        QVERIFY(RowsOf(table)[0][1] != firstStart);
        QCOMPARE(RowsOf(table), RowsFor(dialog.Sentences(), numbers));

        auto* transcript = dialog.findChild<QPlainTextEdit*>(QStringLiteral("transcript"));
        transcript->setPlainText(u"Good morning. Open your books.\nListen!"_s);
        QCOMPARE(RowsOf(table),
                 RowsFor(dialog.Sentences(),
                         {u"001 Good morning."_s, u"002 Open your books."_s, u"003 Listen!"_s}));
        // The last column shows the text without the number that the name carries.
        QCOMPARE(RowsOf(table)[2][3], u"Listen!"_s);

        transcript->setPlainText(u"One. Two. Three. Four."_s);
        // Four texts on three sounds: the table gains a fourth row when the last sound is cut.
        dialog.findChild<QCheckBox*>(QStringLiteral("matchTranscript"))->setChecked(true);
        QCOMPARE(TextsOf(dialog.Sentences()),
                 (QStringList{u"One."_s, u"Two."_s, u"Three."_s, u"Four."_s}));
        QCOMPARE(RowsOf(table), RowsFor(dialog.Sentences(), {u"001 One."_s, u"002 Two."_s,
                                                             u"003 Three."_s, u"004 Four."_s}));
    }

    // A spoken transcript whose pauses mislead (a long one inside the second
    // sentence, none between the second and the third), through the real
    // dialog and its keys: by the pauses the second range ends at the pause
    // inside it; by the transcript's words, in blocks that end inside
    // sentences, every range lies within 100 ms of its sentence, OK (Return)
    // makes them, and the keys are the view's again.
    void theTranscriptsWordsMakeTheRanges() {
        QDir().mkpath(m_world->Path(QStringLiteral("spoken")));
        const std::optional<SpokenTranscript> spoken =
            SpeakMisleadingTranscript(m_world->Path(QStringLiteral("spoken")), u"track.wav"_s);
        // The speech is made on the spot, so without the synthesizer there is nothing to test; the
        // run counts as skipped and not as failed.
        if (!spoken) QSKIP("festival or its voice is not installed");
        m_track = spoken->path;
        QVERIFY(m_frame->OpenMedia(m_track));
        QTRY_VERIFY_WITH_TIMEOUT(Pass().Current().complete, 10000);

        // The real dialog, shown and answered by the script below.
        const PauseSplitHandler real = SetPauseSplitHandler({});
        // Shortens the blocks in which the words are aligned to 4 s, so that block ends fall
        // inside sentences, and hands the rest of the request on unchanged.
        SetPauseSplitHandler([real](PauseSplitRequest request) {
            request.wordBlock = 4 * kMediaTimePerSecond;
            return real(request);
        });
        QList<SubtitleCue> byPauses;
        QStringList ways;
        // `OnCommand` does not return while the dialog is open, so the timer plays the user from
        // inside the dialog's own event loop. It tries every 20 ms, and does nothing until the
        // dialog is there.
        QTimer script;
        script.setInterval(20);
        connect(&script, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<CPauseSplitDlg*>(QApplication::activeModalWidget());
            if (!dialog) return;
            const QString way = dialog->findChild<QLabel*>(u"way"_s)->text();
            // An empty `byPauses` marks the first step as not yet done. Filling it below moves the
            // script on to waiting for the words.
            if (byPauses.isEmpty()) {
                // Without pads the ranges should meet the spoken times directly, so the tolerance
                // of 100 ms measures the alignment alone.
                dialog->findChild<QSpinBox*>(u"padBefore"_s)->setValue(0);
                dialog->findChild<QSpinBox*>(u"padAfter"_s)->setValue(0);
                dialog->findChild<QPlainTextEdit*>(u"transcript"_s)
                    ->setPlainText(spoken->sentences.join(u' '));
                // Taken before the switch to the words, to be compared with the spoken times at
                // the end.
                byPauses = dialog->Sentences();
                ways.append(way);
                dialog->findChild<QRadioButton*>(u"byWords"_s)->click();
                // The alignment has just begun, and until it is done there is nothing for OK to
                // take.
                QVERIFY(!dialog->findChild<QPushButton*>(u"ok"_s)->isEnabled());
            } else if (way != ways.last()) {
                ways.append(way);
                // Stopped before the key is pressed, because Return closes the dialog and a
                // further tick must not act on it.
                script.stop();
                // The key goes to the widget that has the focus, as a real one would, or to the
                // dialog if none has it.
                QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
                QTest::keyClick(focus, Qt::Key_Return);
            }
        });
        script.start();
        QVERIFY(m_frame->OnCommand(Command::kSplitByPauses));
        // Two entries in this order: the table began with the pauses and later changed to the
        // words.
        QCOMPARE(ways, (QStringList{u"この表は無音で区切った範囲です"_s,
                                    u"この表は台本の単語で区切った範囲です"_s}));

        // Four sentences by either way; by the pauses the second ends too soon.
        QCOMPARE(byPauses.size(), 4);
        // The pause inside the second sentence ends it more than a second early. This shows that
        // the recording does mislead the pauses, without which the checks on the words would prove
        // little.
        QVERIFY(spoken->spans[1].endSeconds - double(byPauses[1].end) / kMediaTimePerSecond > 1.0);
        QCOMPARE(Ranges().NamedRangeCount(), 4);
        const QList<rangelist> rows = Ranges().Rows();
        for (int i = 0; i < 4; ++i) {
            // Shifted by one, as row 0 is not a range made here.
            const rangelist& range = rows.at(i + 1);
            const QString where = QStringLiteral("%1: %2-%3, spoken %4-%5")
                                      .arg(range.name)
                                      .arg(range.start)
                                      .arg(range.end)
                                      .arg(spoken->spans[i].startSeconds)
                                      .arg(spoken->spans[i].endSeconds);
            QVERIFY2(range.name.startsWith(SentenceRangeName(i + 1, spoken->sentences[i])),
                     qPrintable(where));
            QCOMPARE(Ranges().SentenceAt(i + 1), spoken->sentences[i]);
            QVERIFY2(std::abs(double(range.start) / kMediaTimePerSecond -
                              spoken->spans[i].startSeconds) <= 0.1,
                     qPrintable(where));
            QVERIFY2(std::abs(double(range.end) / kMediaTimePerSecond -
                              spoken->spans[i].endSeconds) <= 0.1,
                     qPrintable(where));
        }
        // The window system may take a moment to give the activation back to the frame, so this is
        // waited for.
        QTRY_COMPARE(QApplication::activeWindow(), m_frame);
        QCOMPARE(QApplication::focusWidget(), m_frame->MainView());
        // The key is sent to whatever has the focus; the changed mode shows that it reached the
        // frame's commands. The mode is then set back to repeat.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QVERIFY(m_frame->Commands().Action(Command::kModeOneWay)->isChecked());
        m_frame->OnCommand(Command::kModeRepeat);
    }

    // "中止" while the words are aligned goes back to the pauses at once;
    // chosen again, the words are aligned again, and a sentence that is not
    // in the sound is left out and counted.
    void aStoppedAlignmentLeavesThePauses() {
        QDir().mkpath(m_world->Path(QStringLiteral("stopped")));
        const std::optional<SpokenTranscript> spoken =
            SpeakMisleadingTranscript(m_world->Path(QStringLiteral("stopped")), u"track.wav"_s);
        if (!spoken) QSKIP("festival or its voice is not installed");
        QVERIFY(m_frame->OpenMedia(spoken->path));
        QTRY_VERIFY_WITH_TIMEOUT(Pass().Current().complete, 10000);
        CPauseSplitDlg dialog(
            {m_frame, spoken->path, m_frame->PlaybackPart().Player().Duration(), &Pass(), {}});
        auto* byWords = dialog.findChild<QRadioButton*>(u"byWords"_s);
        auto* stop = dialog.findChild<QPushButton*>(u"stopWords"_s);
        auto* ok = dialog.findChild<QPushButton*>(u"ok"_s);
        auto* way = dialog.findChild<QLabel*>(u"way"_s);
        auto* summary = dialog.findChild<QLabel*>(u"summary"_s);
        QVERIFY(!byWords->isEnabled()); // no transcript yet
        // Adds a fifth sentence that is not spoken in the recording, for the count at the end.
        dialog.findChild<QPlainTextEdit*>(u"transcript"_s)
            ->setPlainText(spoken->sentences.join(u' ') + u" Thank you very much."_s);
        const QList<SubtitleCue> byPauses = dialog.Sentences();
        byWords->click();
        QVERIFY(summary->text().contains(u"台本の単語を音に合わせています"));
        QVERIFY(stop->isEnabled());
        // The checks that follow run without a wait, so stopping must put the radio button, OK,
        // the table and the sentences back within the click itself.
        stop->click();
        QVERIFY(dialog.findChild<QRadioButton*>(u"byPauses"_s)->isChecked());
        QVERIFY(!stop->isEnabled());
        QVERIFY(ok->isEnabled());
        // The same list as before the alignment: a stopped one leaves no trace in the sentences.
        QCOMPARE(dialog.Sentences(), byPauses);
        QCOMPARE(way->text(), u"この表は無音で区切った範囲です"_s);
        QVERIFY2(summary->text().contains(u"中止しました"), qPrintable(summary->text()));

        byWords->click();
        // This time the alignment is let run to its end, with up to 30 s for it.
        QTRY_COMPARE_WITH_TIMEOUT(way->text(), u"この表は台本の単語で区切った範囲です"_s, 30000);
        QVERIFY(ok->isEnabled());
        // The four spoken sentences in order; the fifth has no place in the sound and gets no
        // range.
        QCOMPARE(TextsOf(dialog.Sentences()), spoken->sentences);
        QVERIFY2(
            summary->text().startsWith(u"4 文。台本の 5 文のうち 1 文は音の中に見つかりません"_s),
            qPrintable(summary->text()));
    }

    // Ctrl+D opens the dialog clear of the position bar whose marks it draws.
    void theDialogLeavesTheBarInSight() {
        OpenLesson();
        QRect bar;
        QRect placed;
        SetPauseSplitHandler([&](const PauseSplitRequest& request) {
            bar = request.barOnScreen;
            CPauseSplitDlg dialog(request);
            // The place is settled when the dialog is built, so it can be read without showing it.
            placed = dialog.geometry();
            return std::optional<QList<SubtitleCue>>();
        });
        m_frame->OnCommand(Command::kSplitByPauses);
        // An empty rectangle meets nothing, and the check below would then pass without showing
        // anything.
        QVERIFY(!bar.isEmpty());
        QVERIFY2(!placed.intersects(bar), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(placed.x())
                                                         .arg(placed.y())
                                                         .arg(placed.width())
                                                         .arg(placed.height())));
    }

    // Screens of 1920x1080 and 1366x768 (and one right of another), a dialog
    // of 640x640 that can shrink to 640x400.
    void placementClearOfTheBar_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("bar");
        QTest::addColumn<QRect>("expected");
        const QRect large(0, 0, 1920, 1080);
        const QRect small(0, 0, 1366, 768);
        // The bar ends at 265 and 8 are left free, so the top is at 273. The bar's centre is at
        // 599, and half the width less is 279.
        QTest::newRow("below, centred on the bar")
            << large << QRect(100, 150, 1000, 115) << QRect(279, 273, 640, 640);
        QTest::newRow("below, kept on the screen")
            << large << QRect(0, 150, 300, 115) << QRect(0, 273, 640, 640);
        // Below the bar, 823 + 640 would pass 1080; above it, 700 - 8 - 640 = 52.
        QTest::newRow("above a bar low on the screen")
            << large << QRect(100, 700, 1000, 115) << QRect(279, 52, 640, 640);
        // Below are 345 and above 292, both under the least height of 400, so the dialog goes
        // beside the bar at 600 + 8. Its top is 768 - 640 = 128, the lowest place where it fits
        // whole.
        QTest::newRow("to the right on a small screen")
            << small << QRect(0, 300, 600, 115) << QRect(608, 128, 640, 640);
        QTest::newRow("to the left on a small screen")
            << small << QRect(760, 300, 600, 115) << QRect(112, 128, 640, 640);
        // No room at either side, but 768 - 223 = 545 below is enough for the least height, so the
        // dialog shrinks to it.
        QTest::newRow("a bar as wide as the screen: cut to the room below")
            << QRect(0, 0, 1024, 768) << QRect(0, 100, 1024, 115) << QRect(191, 223, 640, 545);
        QTest::newRow("cut to the room above")
            << QRect(0, 0, 1024, 768) << QRect(0, 500, 1024, 115) << QRect(191, 0, 640, 492);
        // Above are 242 and below 227, both under 400. Staying on the screen then counts more than
        // leaving the bar clear, and the height is cut to the screen's 600.
        QTest::newRow("no room: over the bar, on the screen")
            << QRect(0, 0, 800, 600) << QRect(0, 250, 800, 115) << QRect(79, 0, 640, 600);
        // Checks that positions are reckoned from the screen's own corner: the left edge is 2499 -
        // 320 = 2179, not moved towards 0.
        QTest::newRow("a second screen")
            << QRect(1920, 0, 1280, 1024) << QRect(2000, 100, 1000, 115)
            << QRect(2179, 223, 640, 640);
    }
    void placementClearOfTheBar() {
        QFETCH(QRect, screen);
        QFETCH(QRect, bar);
        QFETCH(QRect, expected);
        QCOMPARE(PlaceClearOf(bar, QSize(640, 640), QSize(640, 400), screen), expected);
    }
};

// Frame and dialogs are widgets, so unlike the test of the finder this one needs a full
// `QApplication`.
QTEST_MAIN(TestPauseSplit)
#include "test_pause_split.moc"
