// The practice record kept of test mode in the program: attempts at sentences
// and at the model answer as they are typed, the plays heard, the result in
// the status bar, the weak-sentence drill and the export of the ファイル menu.

#include "answers/answer_check.h"
#include "answers/model_answer_file.h"
#include "app/data_folder.h"
#include "app/main_frame.h"
#include "base/command_ids.h"
#include "base/messages.h"
#include "dialogs/file_chooser.h"
#include "files/sidecar_paths.h"
#include "lesson_fixtures.h"
#include "media_fixtures.h"
#include "platform/settings_store.h"
#include "ranges/play_range.h"
#include "record/record_pane.h"
#include "record/record_part.h"
#include "record/record_reader.h"
#include "sentences/sentence_selection.h"
#include "sentences/subtitle_import_dlg.h"
#include "test_world.h"
#include "view/child_view.h"
#include "widgets/command_table.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>

namespace {

const QString kFirst = QStringLiteral("001 Hi there.");
const QString kSecond = QStringLiteral("002 I am Ken.");
const QString kThird = QStringLiteral("003 Bye.");

} // namespace

class TestRecordKeeping : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestWorld> m_world;
    CMainFrame* m_frame = nullptr;
    QString m_track;
    int m_lessons = 0;

    CPlayRange* RangePane() { return m_frame->findChild<CPlayRange*>(); }
    RangeList& Ranges() { return RangePane()->Ranges(); }
    DictationSession& Dictation() { return m_frame->Dictation(); }
    void NextRange() { SendAppMessage(RangePane(), WM_APP_NEXT_RANGE); }
    void PreviousRange() { SendAppMessage(RangePane(), WM_APP_PREVIOUS_RANGE); }
    QString ResultShown() {
        const QList<QLabel*> labels = m_frame->statusBar()->findChildren<QLabel*>();
        for (const QLabel* label : labels) {
            if (label->text().startsWith(QStringLiteral("ミス"))) return label->text();
        }
        return {};
    }

    // A track of its own sound (so that no two lessons are taken for one
    // moved medium), with its sentences, or with `modelAnswer` and no sentences.
    void OpenLesson(const QString& modelAnswer = {}) {
        const QString folder = m_world->Path(QStringLiteral("lesson%1").arg(++m_lessons));
        m_track = MakeToneWav(folder, QStringLiteral("track.wav"), 6.0, 300 + 40 * m_lessons);
        if (!modelAnswer.isEmpty()) {
            QVERIFY(WriteModelAnswerFile(ModelAnswerPath(m_track), modelAnswer));
        } else {
            WriteBytes(SidecarPath(m_track, u".srt"), kLessonSrt);
        }
        QVERIFY(m_frame->OpenMedia(m_track));
        QTRY_VERIFY(m_frame->PlaybackPart().Player().IsOpen());
        if (!modelAnswer.isEmpty()) return;
        SetSubtitleImportHandler(AcceptAsShown);
        QVERIFY(m_frame->OnCommand(Command::kImportSubtitles));
        QCOMPARE(Ranges().NamedRangeCount(), 3);
    }
    QList<Attempt> Attempts() {
        if (!m_frame->Record().Store().WaitUntilWritten(5000)) return {};
        return RecordReader(RecordFileIn(DataFolderPath())).AttemptsOf(IdentityOf(m_track));
    }

  private slots:
    void initTestCase() {
        m_world = std::make_unique<TestWorld>();
        WriteSetting(Setting::kVersion, 160);
        WriteSetting(Setting::kResume, 0);
        // Made by the first run in the program.
        QVERIFY(QDir().mkpath(DataFolderPath()));
    }
    void init() {
        m_frame = new CMainFrame;
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
    }
    void cleanup() {
        delete m_frame;
        SetSubtitleImportHandler({});
        SetFileChoiceHandler({});
        WriteSetting(Setting::kRepType, static_cast<int>(PlayMode::Repeat));
        m_world->TakeMessages();
    }

    // Heard twice, typed with a miss and a hint to its end: one finished attempt.
    void aSentenceTypedToItsEndIsOneFinishedAttempt() {
        OpenLesson();
        QSignalSpy passes(&m_frame->PlaybackPart(), &Playback::PassStarted);
        NextRange();
        QCOMPARE(Ranges().CurrentRange(), kFirst);
        // The range loops by itself in range repeat: each loop is a play.
        QTRY_VERIFY_WITH_TIMEOUT(passes.size() >= 2, 5000);
        QVERIFY(m_frame->OnCommand(Command::kTestMode));
        TypeLetters(Dictation(), QStringLiteral("HX"));
        QVERIFY(m_frame->OnCommand(Command::kHint));
        const int heard = static_cast<int>(passes.size());
        TypeLetters(Dictation(), QStringLiteral("there"));
        QTRY_COMPARE(Ranges().CurrentRange(), kSecond);

        const QList<Attempt> attempts = Attempts();
        QCOMPARE(attempts.size(), 1);
        const Attempt& attempt = attempts.first();
        QCOMPARE(attempt.rangeName, kFirst);
        QCOMPARE(attempt.letters, 6);
        QCOMPARE(attempt.misses, 1);
        QCOMPARE(attempt.hints, 1);
        QVERIFY(attempt.finished);
        QVERIFY2(attempt.plays >= heard, qPrintable(QString::number(attempt.plays)));
        QCOMPARE(attempt.rates.size(), attempt.plays);
        QCOMPARE(attempt.rates.first(), 1.0);
        QVERIFY(ResultShown().startsWith(QStringLiteral("ミス 1 · ヒント 1 · ")));

        const QList<WordMisses> words =
            RecordReader(RecordFileIn(DataFolderPath())).MostMissedWords(IdentityOf(m_track));
        QCOMPARE(words, (QList<WordMisses>{{QStringLiteral("Hi"), 1}}));
        const QList<Confusion> confusions = RecordReader(RecordFileIn(DataFolderPath()))
                                                .MostFrequentConfusions(IdentityOf(m_track));
        QCOMPARE(confusions, (QList<Confusion>{{u'i', u'x', 1}}));
    }

    // Leaving a sentence, and the medium, ends its attempt as left; the plays
    // of a sentence heard before do not count for the next one.
    void aSentenceLeftIsRecordedAsLeft() {
        OpenLesson();
        NextRange();
        QVERIFY(m_frame->OnCommand(Command::kTestMode));
        NextRange();
        QCOMPARE(Ranges().CurrentRange(), kSecond);
        TypeLetters(Dictation(), QStringLiteral("Ia"));
        NextRange();
        TypeLetters(Dictation(), QStringLiteral("B"));
        m_frame->PlaybackPart().Player().CloseMedia(true);

        const QList<Attempt> attempts = Attempts();
        QCOMPARE(attempts.size(), 2);
        QCOMPARE(attempts.at(0).rangeName, kSecond);
        QCOMPARE(attempts.at(0).letters, 2);
        QVERIFY(!attempts.at(0).finished);
        QCOMPARE(attempts.at(1).rangeName, kThird);
        QVERIFY(!attempts.at(1).finished);
        for (const Attempt& attempt : attempts)
            QVERIFY2(attempt.plays <= 1, qPrintable(attempt.rangeName));
        QCOMPARE(ResultShown(), QString());
    }

    // The model answer is an attempt without a range; letters typed again
    // after its end begin no attempt of their own.
    void theModelAnswerIsAttemptedWithoutARange() {
        OpenLesson(QStringLiteral("Good day."));
        QVERIFY(m_frame->OnCommand(Command::kTestMode));
        TypeLetters(Dictation(), QStringLiteral("Goodday"));
        Dictation().EraseBack();
        TypeLetters(Dictation(), QStringLiteral("y"));
        QCOMPARE(Dictation().Typed(), QStringLiteral("Good day."));

        const QList<Attempt> attempts = Attempts();
        QCOMPARE(attempts.size(), 1);
        QCOMPARE(attempts.first().rangeName, QString());
        QCOMPARE(attempts.first().letters, 7);
        QVERIFY(attempts.first().finished);
    }

    // Ctrl+W: the sentences not mastered, the weakest first, then those
    // never tried; a round over, what the record says then.
    void weakSentencesAreDrilledWeakestFirst() {
        OpenLesson();
        WriteSetting(Setting::kRepType, static_cast<int>(PlayMode::Repeat));
        NextRange();
        QVERIFY(m_frame->OnCommand(Command::kTestMode));
        TypeLetters(Dictation(), QStringLiteral("Hithere")); // clean: on to the second
        QTRY_COMPARE(Ranges().CurrentRange(), kSecond);
        TypeLetters(Dictation(), QStringLiteral("IXXXamKen")); // a miss
        QTRY_COMPARE(Ranges().CurrentRange(), kThird);
        PreviousRange();
        PreviousRange();
        TypeLetters(Dictation(), QStringLiteral("Hithere")); // the first, clean again: mastered
        QTRY_COMPARE(Ranges().CurrentRange(), kSecond);

        QVERIFY(m_frame->OnCommand(Command::kDrillWeakSentences));
        QCOMPARE(m_frame->PlaybackPart().Controller().Mode(), PlayMode::Drill);
        QCOMPARE(Ranges().CurrentRange(), kSecond);
        TypeLetters(Dictation(), QStringLiteral("IamKen"));
        QTRY_COMPARE(Ranges().CurrentRange(), kThird); // never tried
        TypeLetters(Dictation(), QStringLiteral("Bye"));
        // A new round: both tried once more and clean, the one tried fewer
        // times first, typed again from its start.
        QTRY_COMPARE(Dictation().Typed(), QString());
        QCOMPARE(Ranges().CurrentRange(), kThird);
        TypeLetters(Dictation(), QStringLiteral("Bye"));
        QTRY_COMPARE(Ranges().CurrentRange(), kSecond);

        // Out of drill mode the list order is back.
        QVERIFY(m_frame->OnCommand(Command::kModeRepeat));
        TypeLetters(Dictation(), QStringLiteral("IamKen"));
        QTRY_COMPARE(Ranges().CurrentRange(), kThird);
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    // The pane shows the open medium's record as it grows; Tab reaches it
    // from the range list; a double-click on a sentence plays it.
    void theRecordPaneFollowsThePractice() {
        OpenLesson();
        QDockWidget* pane = m_frame->Pane(QStringLiteral("Record"));
        QVERIFY(m_frame->OnCommand(Command::kToggleRecordPane));
        QTRY_VERIFY(pane->isVisible());
        QTableWidget* sentences = m_frame->Record().Pane()->Sentences();
        NextRange();
        QVERIFY(m_frame->OnCommand(Command::kTestMode));
        TypeLetters(Dictation(), QStringLiteral("HXithere"));
        QTRY_COMPARE(sentences->rowCount(), 1);
        QVERIFY(sentences->item(0, 0)->text().contains(kFirst));
        QTRY_COMPARE(Ranges().CurrentRange(), kSecond);

        m_frame->activateWindow();
        RangePane()->FocusCurrentRange(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(pane->isAncestorOf(QApplication::focusWidget()));

        const QRect cell = sentences->visualItemRect(sentences->item(0, 0));
        // A click, then the second press that makes it double.
        QTest::mouseClick(sentences->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(sentences->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(Ranges().CurrentRange(), kFirst);
        QCOMPARE(QApplication::focusWidget(), m_frame->MainView());
    }

    void withoutSentencesThereIsNothingToDrill() {
        OpenLesson(QStringLiteral("Good day."));
        QVERIFY(m_frame->OnCommand(Command::kDrillWeakSentences));
        const QList<MessageRequest> messages = m_world->TakeMessages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text, QStringLiteral("文の解答のある範囲がありません。"));
        QCOMPARE(m_frame->PlaybackPart().Controller().Mode(), PlayMode::Repeat);
    }

    // The sentence just finished may still wait for the writer: the export has it.
    void theRecordIsExportedFromTheFileMenu() {
        OpenLesson();
        NextRange();
        QVERIFY(m_frame->OnCommand(Command::kTestMode));
        TypeLetters(Dictation(), QStringLiteral("Hithere"));
        const QString csv = m_world->Path(QStringLiteral("record.csv"));
        SetFileChoiceHandler([&csv](const FileChoiceRequest& request) {
            return request.purpose == FileChoiceRequest::Purpose::Write ? csv : QString();
        });
        QVERIFY(m_frame->OnCommand(Command::kExportRecord));
        const QByteArray text = ReadBytes(csv);
        QVERIFY(text.startsWith("record,attempt,time,medium"));
        QVERIFY(text.contains("," + kFirst.toUtf8() + ","));
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    // A record that cannot be read is kept aside and told once.
    void anUnreadableRecordIsKeptAsideAndToldOnce() {
        delete m_frame;
        const QString record = RecordFileIn(DataFolderPath());
        QFile::remove(record);
        WriteBytes(record, QByteArray(4096, 'x'));
        m_frame = new CMainFrame;
        QList<MessageRequest> messages = m_world->TakeMessages();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().text.contains(QStringLiteral("record.sqlite.bad")));
        QCOMPARE(ReadBytes(record + QStringLiteral(".bad")), QByteArray(4096, 'x'));
        delete m_frame;
        m_frame = new CMainFrame;
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    // A record that cannot be opened (its folder runs through a file) is told
    // once, in a box at the start; practice goes on, and each result says
    // that it is not kept.
    void anUnusableRecordIsToldOnce() {
        const QString blocked = m_world->Path(QStringLiteral("blocked"));
        WriteBytes(blocked, "a file, not a folder");
        DictationSession session;
        RangeList ranges;
        SentenceSelection sentences(ranges, session);
        RecordPart record(RecordFileIn(blocked), session, sentences);
        m_world->TakeMessages();
        record.Open(nullptr);
        const QList<MessageRequest> shown = m_world->TakeMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.contains(RecordFileIn(blocked)), qPrintable(shown[0].text));
        QVERIFY(record.Store().WritingHasFailed());

        QSignalSpy results(&record, &RecordPart::SentenceResult);
        Attempt attempt;
        attempt.finished = true;
        emit record.Keeper().AttemptEnded(attempt);
        QCOMPARE(results.size(), 1);
        QVERIFY(results[0][0].toString().startsWith(QStringLiteral("記録を書き込めません")));
        QVERIFY(m_world->TakeMessages().isEmpty());
    }
};

QTEST_MAIN(TestRecordKeeping)
#include "test_record_keeping.moc"
