// Sentences: the sentence answers beside a medium, named ranges made from a
// subtitle file through the dialog, and test mode sentence by sentence.

#include "answers/answer_check.h"
#include "answers/dictation_session.h"
#include "answers/sentence_step.h"
#include "app/main_frame.h"
#include "base/command_ids.h"
#include "base/messages.h"
#include "dialogs/file_chooser.h"
#include "dialogs/one_str_dlg.h"
#include "files/sidecar_paths.h"
#include "lesson_fixtures.h"
#include "media_fixtures.h"
#include "platform/file_fingerprint.h"
#include "platform/settings_store.h"
#include "playback/playback.h"
#include "ranges/play_range.h"
#include "ranges/sentence_answer_file.h"
#include "sentences/sentence_commands.h"
#include "sentences/sentence_import.h"
#include "sentences/subtitle_import_dlg.h"
#include "test_world.h"
#include "widgets/command_table.h"
#include "words/word_times_cache.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

namespace {

// A lesson time of 0.4 s is written 4 * kSecond / 10, multiplied first so that the whole-number
// division loses nothing. The cached word times further down show the unit: 0.9 s is 9'000'000, so
// a second is 10'000'000.
constexpr MediaTime kSecond = kMediaTimePerSecond;

} // namespace

// Each test gets a main frame of its own, but all of them share one TestWorld with its files and
// settings. A test that writes a setting or installs a handler therefore depends on cleanup() to
// undo it, and a test that needs files depends on OpenLesson() or a path of its own to keep them
// apart from those of the others.
class TestSentences : public QObject {
    Q_OBJECT
  private:
    // Made once in initTestCase() and kept to the end, so files written by one test are still
    // there when the next one runs.
    std::unique_ptr<TestWorld> m_world;
    // Owned by hand: init() makes it and cleanup() deletes it. The restart test deletes it and
    // puts a new one here, so that cleanup() still finds exactly one frame to delete.
    CMainFrame* m_frame = nullptr;
    QString m_track;
    // Not set back between tests. Each OpenLesson() counts it up, so every test and every data row
    // gets a fresh folder, and no range file or sentence file left by an earlier one is found
    // beside its track.
    int m_lessons = 0;

    // These four look the part up through m_frame at each call instead of keeping a pointer,
    // because the frame is replaced for every test and once within the restart test.
    MediaPlayer& Player() { return m_frame->PlaybackPart().Player(); }
    CPlayRange* RangePane() { return m_frame->findChild<CPlayRange*>(); }
    RangeList& Ranges() { return RangePane()->Ranges(); }
    DictationSession& Dictation() { return m_frame->Dictation(); }

    // A track in a folder of its own, with `srt` beside it when given.
    void OpenLesson(const QByteArray& srt = kLessonSrt) {
        const QString folder = m_world->Path(QStringLiteral("lesson%1").arg(++m_lessons));
        // The track has the same name in every lesson; only the numbered folder tells the lessons
        // apart.
        m_track = MakeToneWav(folder, QStringLiteral("track.wav"), 6.0);
        // Empty bytes mean no subtitle file at all, not an empty one. The caption and drop tests
        // pass {} so that no track.srt can be taken in place of their own file.
        if (!srt.isEmpty()) WriteBytes(SidecarPath(m_track, u".srt"), srt);
        // A check that fails in a helper returns from the helper only; the test that called it is
        // marked as failed but runs on.
        QVERIFY(m_frame->OpenMedia(m_track));
        // The medium may be open only after events have been handled, so the check runs the event
        // loop until it is, or until time is up.
        QTRY_VERIFY(Player().IsOpen());
    }
    // Needs a lesson opened with the default subtitles and no named ranges yet, since its check
    // wants exactly three afterwards. The accepting handler stays installed until cleanup().
    void ImportLesson() {
        SetSubtitleImportHandler(AcceptAsShown);
        QVERIFY(m_frame->OnCommand(Command::kImportSubtitles));
        QCOMPARE(Ranges().NamedRangeCount(), 3);
    }
    // Sent, not posted: the callers compare the current range on the very next line, so the step
    // must be done when this returns.
    void NextRange() { SendAppMessage(RangePane(), WM_APP_NEXT_RANGE); }

  private slots:
    void initTestCase() {
        m_world = std::make_unique<TestWorld>();
        // Stored before the first frame is built, and left alone by cleanup(), so it holds for the
        // whole run.
        WriteSetting(Setting::kVersion, 160);
    }
    // Qt Test calls this before each test function and again before each row of a data table, so
    // rows do not share a frame.
    void init() {
        m_frame = new CMainFrame;
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
    }
    // Runs after a failed test as well. A failing check returns from the test at once, so anything
    // put back at the end of a test body could be skipped; here it is not.
    void cleanup() {
        delete m_frame;
        // Some handlers hold references to local variables of the test that installed them. Those
        // are gone by now, so a handler left in place would write to dead memory when next called.
        SetSubtitleImportHandler({});
        SetTextEntryHandler({});
        SetFileChoiceHandler({});
        // The values the other tests count on: going on to the next sentence, and a range that
        // starts 100 ms before its cue. One test stores 0 for the first, and accepting the dialog
        // with 250 stores that for the second.
        WriteSetting(Setting::kSentenceNext, 1);
        WriteSetting(Setting::kSubtitlePadBefore, 100);
        m_world->SetWhileAsked({});
        m_world->SetAnswer(MessageAnswer::Ok);
        // Takes away messages that the test did not look at, so that the next test counts from
        // none.
        m_world->TakeMessages();
    }

    // The file beside the medium, as a text editor may leave it.
    void sentenceAnswerFileIsReadTolerantly_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<SentenceAnswer>>("answers");
        QTest::addColumn<int>("malformed");
        // The rows that share this answer differ only in how the bytes around it are laid out.
        const QList<SentenceAnswer> one{{10, 20, QStringLiteral("Hello.")}};
        // A line that starts with # is a comment and is not counted as malformed.
        QTest::newRow("as written") << QByteArray("# header\n10\t20\tHello.\n") << one << 0;
        // The carriage returns do not end up in the sentence, and the empty line counts neither as
        // an answer nor as malformed.
        QTest::newRow("CRLF, no last line end") << QByteArray("10\t20\tHello.\r\n\r\n") << one << 0;
        // In the file a backslash with t, n or another backslash stands for a tab, a line break or
        // one backslash. A pair that means nothing, such as \x, is kept as both its characters.
        QTest::newRow("escapes") << QByteArray("1\t2\ta\\tb\\nc\\\\d\\x\n")
                                 << QList<SentenceAnswer>{{1, 2, QStringLiteral("a\tb\nc\\d\\x")}}
                                 << 0;
        // Only the first two tabs separate fields; whatever follows the second is the sentence,
        // further tabs included.
        QTest::newRow("a raw tab stays in the sentence")
            << QByteArray("1\t2\ta\tb\n") << QList<SentenceAnswer>{{1, 2, QStringLiteral("a\tb")}}
            << 0;
        QTest::newRow("Japanese") << QByteArray("5\t6\t\xe3\x81\x82\xe3\x80\x82\n")
                                  << QList<SentenceAnswer>{{5, 6, QStringLiteral("あ。")}} << 0;
        // Three lines fail in three ways: a start that is no number, a missing third field, and
        // spaces where tabs belong. The good line after them is still read, so one bad line does
        // not end the reading.
        QTest::newRow("bad lines skipped")
            << QByteArray("x\t20\tA\n10\t20\n10 20 B\n10\t20\tHello.\n") << one << 3;
    }
    void sentenceAnswerFileIsReadTolerantly() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<SentenceAnswer>, answers);
        QFETCH(int, malformed);
        const SentenceAnswersContent content = ParseSentenceAnswers(QString::fromUtf8(bytes));
        QCOMPARE(content.answers, answers);
        QCOMPARE(content.malformedLines, malformed);
        if (malformed == 0) {
            // Writing and reading again must give equal answers, which holds only if the writer
            // escapes what the reader unescapes. Answers are compared and not bytes, since a
            // header or a CRLF is not part of them and cannot come back.
            QCOMPARE(ParseSentenceAnswers(QString::fromUtf8(SentenceAnswersBytes(answers))).answers,
                     answers);
        }
    }

    // Works on a RangeList alone, without the frame. It follows one file through a load with a bad
    // line, a first write, a second write, a reload and its removal, and each step relies on the
    // one before.
    void aDamagedAnswerFileIsKeptBeforeItIsWrittenOver() {
        const QString media = m_world->Path(QStringLiteral("kept/track.wav"));
        const QString path = SentenceAnswersPath(media);
        // The answer file's 10 and 20 are the start and end of range a, and that is how its
        // sentence finds the range; b, from 30 to 40, starts without one.
        WriteBytes(RangeFilePath(media),
                   Utf16WithBom(QStringLiteral("a●御●目●10●御●目●20\nb●御●目●30●御●目●40\n")));
        const QByteArray damaged("10\t20\tHello.\nnot a line\n");
        WriteBytes(path, damaged);
        RangeList ranges;
        ranges.LoadRangeFile(RangeFilePath(media), path);
        // One message for the whole load tells of the bad line; taking it here lets the later
        // check see that the reload gives none.
        QCOMPARE(m_world->TakeMessages().size(), 1);
        QCOMPARE(ranges.SentenceAt(1), QStringLiteral("Hello."));
        const RangeId b = *ranges.IdOfName(QStringLiteral("b"));
        QVERIFY(ranges.SetSentence(b, QStringLiteral("World.")));
        // The first write would lose the line that could not be read, so the old file is copied
        // first, byte for byte.
        QCOMPARE(ReadBytes(path + QStringLiteral(".bak")), damaged);
        // By now the file holds only what the program wrote, so a further write needs no second
        // copy.
        QVERIFY(ranges.SetSentence(b, QStringLiteral("Again.")));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".1.bak")));
        ranges.LoadRangeFile(RangeFilePath(media), path);
        QCOMPARE(ranges.SentenceAt(2), QStringLiteral("Again."));
        // The rewritten file has no bad line any more, so loading it is silent.
        QVERIFY(m_world->TakeMessages().isEmpty());
        // The last answer taken away takes the file with it; the ranges stay.
        QVERIFY(ranges.SetSentence(*ranges.IdOfName(QStringLiteral("a")), {}));
        QVERIFY(ranges.SetSentence(*ranges.IdOfName(QStringLiteral("b")), {}));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(ranges.NamedRangeCount(), 2);
    }

    void rangeNamesHoldTheStartOfTheSentence_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("short") << 1 << QStringLiteral("Hi there.")
                               << QStringLiteral("001 Hi there.");
        // Spaces at both ends go, and each run of spaces and line breaks inside becomes one space.
        QTest::newRow("lines and spaces")
            << 12 << QStringLiteral("  Hi\nthere  you ") << QStringLiteral("012 Hi there you");
        // The text part is held to 40 characters: of 60 letters 39 stay and the ellipsis is the
        // fortieth. The number and its space are not counted.
        QTest::newRow("long") << 7 << QString(60, u'a')
                              << QStringLiteral("007 ") + QString(39, u'a') + u'…';
        // The range file puts this mark between name, start and end. Left inside a name it would
        // be read back as a field boundary, so it is taken out.
        QTest::newRow("the field separator")
            << 2 << QStringLiteral("a●御●目●b") << QStringLiteral("002 ab");
        // Three digits are the least, not the most: 1 becomes 001, and 1000 is written whole.
        QTest::newRow("past 999") << 1000 << QStringLiteral("x") << QStringLiteral("1000 x");
        QTest::newRow("no text") << 3 << QString() << QStringLiteral("003");
    }
    void rangeNamesHoldTheStartOfTheSentence() {
        QFETCH(int, number);
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(SentenceRangeName(number, text), name);
    }

    // The base name has a space and square brackets on purpose. In a wildcard pattern [1] would
    // match the single character 1, so a search that used the name as a pattern would miss these
    // files.
    void theSubtitleFileBesideTheMediumIsProposed_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("none") << QStringList{QStringLiteral("other.srt")} << QString();
        // The plain name wins although the one with the language is listed first, so the order of
        // the files does not decide.
        QTest::newRow("plain first")
            << QStringList{QStringLiteral("t [1].en.srt"), QStringLiteral("t [1].srt")}
            << QStringLiteral("t [1].srt");
        // The kind of file counts before the exactness of the name: an .srt with a language goes
        // before a plain .vtt.
        QTest::newRow("a language")
            << QStringList{QStringLiteral("t [1].en.srt"), QStringLiteral("t [1].vtt")}
            << QStringLiteral("t [1].en.srt");
        QTest::newRow("lrc last") << QStringList{QStringLiteral("t [1].lrc"),
                                                 QStringLiteral("t [1].vtt")}
                                  << QStringLiteral("t [1].vtt");
        // The name begins with the base, but an x follows where a dot must, so it belongs to
        // another medium.
        QTest::newRow("not another base")
            << QStringList{QStringLiteral("t [1]x.srt"), QStringLiteral("t [1].lrc")}
            << QStringLiteral("t [1].lrc");
    }
    void theSubtitleFileBesideTheMediumIsProposed() {
        QFETCH(QStringList, files);
        QFETCH(QString, proposed);
        // The row's name is the folder's name. Files of earlier rows stay on the disk, so two rows
        // with the same name would see each other's files.
        const QString folder =
            m_world->Path(QStringLiteral("propose/%1").arg(QTest::currentDataTag()));
        for (const QString& file : files)
            WriteBytes(folder + u'/' + file, kLessonSrt);
        // Only the path is used; no such medium is written.
        const QString media = folder + QStringLiteral("/t [1].mp3");
        QCOMPARE(ProposedSubtitleFile(media),
                 proposed.isEmpty() ? QString() : folder + u'/' + proposed);
    }

    // Test mode on the selected range's sentence, without a model answer.
    void testModeChecksTheSelectedSentence() {
        DictationSession session;
        session.OnMediaOpened(m_world->Path(QStringLiteral("no-answer.fofk")));
        QVERIFY(!session.AnswerInForce());
        session.SetSentenceAnswer(QStringLiteral("\"Hi,\" he said."));
        session.SetTestMode(true);
        // The opening quote stands before the first letter, so it is there before any key.
        QCOMPARE(session.Typed(), QStringLiteral("\""));
        QCOMPARE(session.InputCharacter(u'X'), EffectSound::Miss);
        QSignalSpy finished(&session, &DictationSession::SentenceFinished);
        // Seven letters give twelve characters. The miss on X before them left nothing behind.
        TypeLetters(session, QStringLiteral("Hihesai"));
        QCOMPARE(session.Typed(), QStringLiteral("\"Hi,\" he sai"));
        QCOMPARE(finished.size(), 0);
        // The hint supplies the d. The full stop after it is filled in, which completes the
        // sentence, so a hint can finish a sentence just as typing does.
        session.GiveHint();
        QCOMPARE(session.Typed(), QStringLiteral("\"Hi,\" he said."));
        QCOMPARE(finished.size(), 1);

        // Another range, even with the same sentence, starts again.
        session.SetSentenceAnswer(QStringLiteral("\"Hi,\" he said."));
        QCOMPARE(session.Typed(), QStringLiteral("\""));
        // Without a sentence and a model answer nothing is left to check.
        session.SetSentenceAnswer(std::nullopt);
        QVERIFY(!session.IsTestMode());
    }

    void betweenRangesWithoutSentencesTheModelAnswerStays() {
        const QString path = m_world->Path(QStringLiteral("model/track.fofk"));
        WriteBytes(path, Utf16WithBom(QStringLiteral("Model answer.")));
        DictationSession session;
        session.OnMediaOpened(path);
        session.SetTestMode(true);
        TypeLetters(session, QStringLiteral("Mod"));
        // There was no sentence before and there is none now, so the answer being checked does not
        // change and the typed letters stay. Moving through ranges without sentences must not cost
        // the learner the work on the model answer.
        session.SetSentenceAnswer(std::nullopt);
        QCOMPARE(session.Typed(), QStringLiteral("Mod"));
        session.SetSentenceAnswer(QStringLiteral("Hi."));
        QCOMPARE(session.Typed(), QString());
        // The model answer takes over again and keeps test mode on, but it starts from its
        // beginning: the earlier "Mod" was dropped when the sentence came in.
        session.SetSentenceAnswer(std::nullopt);
        QVERIFY(session.IsTestMode());
        QCOMPARE(session.Typed(), QString());
        TypeLetters(session, QStringLiteral("M"));
        QCOMPARE(session.Typed(), QStringLiteral("M"));
    }

    void theDialogShowsWhatItWillMake() {
        OpenLesson();
        const QString srt = SidecarPath(m_track, u".srt");
        // Shift_JIS without a mark, as old textbook discs have them.
        const QByteArray sjis =
            QStringEncoder("Shift_JIS")
                .encode(QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nこんにちは。\n"));
        // Replaces the lesson's subtitles before the dialog is built, since the dialog reads the
        // file when it is made.
        WriteBytes(srt, sjis);
        CSubtitleImportDlg dialog({m_frame, m_track, Player().Duration(), srt});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The parts are found by object name, so renaming one in the dialog makes the lookup give
        // null here.
        auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("sentences"));
        auto* summary = dialog.findChild<QLabel*>(QStringLiteral("summary"));
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("こんにちは。"));
        // The cue runs from 1.000 s to 2.000 s. The range starts 100 ms earlier, at 0.900, and
        // ends 300 ms later, at 2.300.
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("0:00.900"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("0:02.300"));
        QVERIFY2(summary->text().contains(QStringLiteral("Shift_JIS")),
                 qPrintable(summary->text()));
        // 1.000 s less 250 ms is 0.750. The table has to follow the box at once, with no button in
        // between.
        dialog.findChild<QSpinBox*>(QStringLiteral("padBefore"))->setValue(250);
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("0:00.750"));
        // The learner's encoding reads it as that, at once.
        dialog.findChild<QComboBox*>(QStringLiteral("encoding"))
            ->setCurrentText(QStringLiteral("windows-1252"));
        QVERIFY(table->item(0, 3)->text() != QStringLiteral("こんにちは。"));
        // Return takes it, from where the focus is when the dialog opens.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Accepting stores the padding as the default for the next import.
        QCOMPARE(ReadSetting(Setting::kSubtitlePadBefore), 250);
    }

    void aFileThatIsNoSubtitleMakesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a PDF") << QByteArray(
            "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n");
        // The length is given because the first byte is zero. Without it the array would end there
        // and be empty, and OpenLesson() would write no file.
        QTest::newRow("random bytes") << QByteArray("\x00\xff\x13\x80\x7f\x01", 6);
        // The only cue ends before it starts, so it is dropped and nothing remains to import.
        QTest::newRow("all cues backwards")
            << QByteArray("1\n00:00:02,000 --> 00:00:01,000\nBack.\n");
    }
    void aFileThatIsNoSubtitleMakesNothing() {
        QFETCH(QByteArray, bytes);
        OpenLesson(bytes);
        const QString srt = SidecarPath(m_track, u".srt");
        CSubtitleImportDlg dialog({m_frame, m_track, Player().Duration(), srt});
        QVERIFY(!dialog.findChild<QLabel*>(QStringLiteral("summary"))->text().isEmpty());
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("ok"))->isEnabled());
        // Called past the disabled button, accept() must still refuse, as a key could reach it
        // too.
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        SetSubtitleImportHandler(AcceptAsShown);
        // The same file once more through the frame's command: neither ranges nor either of the
        // two files may come of it.
        m_frame->OnCommand(Command::kImportSubtitles);
        QCOMPARE(Ranges().NamedRangeCount(), 0);
        QVERIFY(!QFileInfo::exists(RangeFilePath(m_track)));
        QVERIFY(!QFileInfo::exists(SentenceAnswersPath(m_track)));
    }

    // Ctrl+I, Return, Down, Ctrl+T, and typing sentence after sentence.
    void sentencesAreTypedOneAfterAnother() {
        OpenLesson();
        // With neither a sentence nor a model answer there is nothing to check against, so the
        // command is off until the import.
        QVERIFY(!m_frame->Commands().IsEnabled(Command::kTestMode));
        ImportLesson();
        QCOMPARE(Ranges().Rows().at(1).name, QStringLiteral("001 Hi there."));
        QCOMPARE(Ranges().Rows().at(1).start, 4 * kSecond / 10);
        const SentenceAnswersContent stored =
            ParseSentenceAnswers(QString::fromUtf8(ReadBytes(SentenceAnswersPath(m_track))));
        QCOMPARE(stored.answers.size(), 3);
        // Answers count from 0, while the named ranges count from 1 in Rows(), so this is the
        // sentence of range 003.
        QCOMPARE(stored.answers.at(2).text, QStringLiteral("Bye."));

        NextRange();
        QCOMPARE(Ranges().CurrentRange(), QStringLiteral("001 Hi there."));
        QVERIFY(m_frame->OnCommand(Command::kTestMode));
        QVERIFY(Dictation().IsTestMode());
        TypeLetters(Dictation(), QStringLiteral("Hithere"));
        // The step to the next range comes a moment after the last letter, so it is waited for.
        QTRY_COMPARE(Ranges().CurrentRange(), QStringLiteral("002 I am Ken."));
        QCOMPARE(Dictation().Typed(), QString());
        // The player's range has moved to 1.9 s as well, not only the selection in the list.
        QCOMPARE(m_frame->PlaybackPart().Controller().RangeStart(), 19 * kSecond / 10);
        TypeLetters(Dictation(), QStringLiteral("IamKen"));
        QTRY_COMPARE(Ranges().CurrentRange(), QStringLiteral("003 Bye."));
        // The last sentence of the file stays on the screen, finished.
        TypeLetters(Dictation(), QStringLiteral("Bye"));
        // Nothing is expected to change, so there is no condition to wait for; the event loop is
        // given time in which a wrong step could show.
        QTest::qWait(50);
        QCOMPARE(Ranges().CurrentRange(), QStringLiteral("003 Bye."));
        QCOMPARE(Dictation().Typed(), QStringLiteral("Bye."));
        QVERIFY(Dictation().IsTestMode());

        // Down stays on the last; "None", chosen in the list, has no sentence
        // and no model answer, so test mode ends.
        NextRange();
        QCOMPARE(Ranges().CurrentRange(), QStringLiteral("003 Bye."));
        QVERIFY(Dictation().IsTestMode());
        RangePane()->SelectRange(RangeList::NoneName());
        QVERIFY(!Dictation().IsTestMode());

        // Opened again, the sentences are there.
        QVERIFY(m_frame->OpenMedia(m_track));
        QTRY_VERIFY(Player().IsOpen());
        // None was selected when the medium was left, so one step down leads to the first
        // sentence.
        NextRange();
        QCOMPARE(Dictation().SentenceAnswer(), QStringLiteral("Hi there."));
    }

    void withTheSettingOffTheSentenceStays() {
        WriteSetting(Setting::kSentenceNext, 0);
        OpenLesson();
        ImportLesson();
        NextRange();
        m_frame->OnCommand(Command::kTestMode);
        TypeLetters(Dictation(), QStringLiteral("Hithere"));
        // Waits past the moment after which a finished sentence would give way, with 200 ms to
        // spare. Without the wait the check would hold even with the setting on.
        QTest::qWait(SentenceStep::kMomentMs + 200);
        QCOMPARE(Ranges().CurrentRange(), QStringLiteral("001 Hi there."));
    }

    // The full stop typed from habit after the last letter belongs to the
    // sentence just finished: it is no miss and nothing of the next one. The
    // finished sentence stays a moment; a letter typed in it goes on at once.
    void keysAfterTheLastLetterStayWithTheFinishedSentence() {
        OpenLesson();
        ImportLesson();
        NextRange();
        QVERIFY(m_frame->OnCommand(Command::kTestMode));
        QList<TestKey> checked;
        // Collects every key the session judges, so that the check at the end covers the full
        // stops and the question mark between the letters too.
        connect(&Dictation(), &DictationSession::TestKeyChecked, this,
                [&checked](const TestKey& key) { checked.append(key); });
        TypeLetters(Dictation(), QStringLiteral("Hithere"));
        Dictation().InputCharacter(u'.');
        QCOMPARE(Ranges().CurrentRange(), QStringLiteral("001 Hi there."));
        QCOMPARE(Dictation().Typed(), QStringLiteral("Hi there."));
        QTRY_COMPARE(Ranges().CurrentRange(), QStringLiteral("002 I am Ken."));
        // This one comes just after the change, before any letter of the new sentence. It must
        // neither count as a miss nor appear in the text.
        Dictation().InputCharacter(u'?');
        QCOMPARE(Dictation().Typed(), QString());
        TypeLetters(Dictation(), QStringLiteral("IamKen"));
        Dictation().InputCharacter(u'.');
        // The next letter does not wait for the moment to pass.
        TypeLetters(Dictation(), QStringLiteral("B"));
        // Compared without waiting: the letter itself must bring on the next range and then count
        // as its first letter.
        QCOMPARE(Ranges().CurrentRange(), QStringLiteral("003 Bye."));
        QCOMPARE(Dictation().Typed(), QStringLiteral("B"));
        const bool anyMiss = std::ranges::any_of(
            checked, [](const TestKey& key) { return key.kind == TestKey::Kind::Miss; });
        QVERIFY(!anyMiss);
    }

    // Test mode is part of where a medium was left: after a restart the
    // sentence comes back in test mode with what was typed of it.
    void testModeComesBackAfterARestart() {
        OpenLesson();
        ImportLesson();
        NextRange();
        NextRange();
        QVERIFY(m_frame->OnCommand(Command::kTestMode));
        TypeLetters(Dictation(), QStringLiteral("Iam"));
        QCOMPARE(Dictation().Typed(), QStringLiteral("I am "));
        // close() sends the close event, as quitting does; deleting a widget sends none, so the
        // state would not be left the way a user leaves it.
        QVERIFY(m_frame->close());
        delete m_frame;
        m_frame = new CMainFrame;
        m_frame->show();
        QVERIFY(m_frame->OpenMedia(m_track));
        QTRY_VERIFY(Player().IsOpen());
        QCOMPARE(Ranges().CurrentRange(), QStringLiteral("002 I am Ken."));
        QVERIFY(Dictation().IsTestMode());
        // The menu entry follows the session a little later, so its check mark is waited for.
        QTRY_VERIFY(m_frame->Commands().Action(Command::kTestMode)->isChecked());
        QCOMPARE(Dictation().Typed(), QStringLiteral("I am "));
        TypeLetters(Dictation(), QStringLiteral("Ken"));
        QTRY_COMPARE(Ranges().CurrentRange(), QStringLiteral("003 Bye."));
    }

    void namedRangesAreReplacedOrAddedTo_data() {
        QTest::addColumn<MessageAnswer>("answer");
        QTest::addColumn<int>("ranges");
        QTest::addColumn<bool>("kept");
        // One range is there already and the import brings three: replacing gives 3, adding 4,
        // cancelling leaves 1. Only replacing loses something, so only then is the old range file
        // copied.
        QTest::newRow("replace") << MessageAnswer::Yes << 3 << true;
        QTest::newRow("add") << MessageAnswer::No << 4 << false;
        QTest::newRow("cancel") << MessageAnswer::Cancel << 1 << false;
    }
    void namedRangesAreReplacedOrAddedTo() {
        QFETCH(MessageAnswer, answer);
        QFETCH(int, ranges);
        QFETCH(bool, kept);
        const QByteArray mine = Utf16WithBom(QStringLiteral("mine●御●目●0●御●目●10000000\n"));
        OpenLesson();
        // The folder is known only after OpenLesson(), so the range file is written afterwards and
        // the medium opened again to read it.
        WriteBytes(RangeFilePath(m_track), mine);
        QVERIFY(m_frame->OpenMedia(m_track));
        QCOMPARE(Ranges().NamedRangeCount(), 1);
        m_world->SetAnswer(answer);
        SetSubtitleImportHandler(AcceptAsShown);
        m_frame->OnCommand(Command::kImportSubtitles);
        QCOMPARE(m_world->TakeMessages().size(), 1);
        QCOMPARE(Ranges().NamedRangeCount(), ranges);
        // For the answers that keep no copy the .bak file must be missing, which reads as empty
        // bytes.
        QCOMPARE(ReadBytes(RangeFilePath(m_track) + QStringLiteral(".bak")),
                 kept ? mine : QByteArray());
        QCOMPARE(QFileInfo::exists(SentenceAnswersPath(m_track)), answer != MessageAnswer::Cancel);
    }

    void anAnswerAfterTheMediumClosedChangesNothing() {
        OpenLesson();
        WriteBytes(RangeFilePath(m_track), Utf16WithBom(QStringLiteral("mine●御●目●0●御●目●9\n")));
        QVERIFY(m_frame->OpenMedia(m_track));
        const QByteArray before = ReadBytes(RangeFilePath(m_track));
        m_world->SetAnswer(MessageAnswer::Yes);
        // Closes the medium while the question about replacing is still on the screen. The message
        // is posted, so the event loop run by the check below delivers it.
        m_world->SetWhileAsked([this] {
            PostAppMessage(m_frame, WM_APP_CLOSE_MEDIA);
            QTRY_VERIFY(!Player().IsOpen());
        });
        SetSubtitleImportHandler(AcceptAsShown);
        m_frame->OnCommand(Command::kImportSubtitles);
        QCOMPARE(ReadBytes(RangeFilePath(m_track)), before);
        QVERIFY(!QFileInfo::exists(SentenceAnswersPath(m_track)));
        const QList<MessageRequest> shown = m_world->TakeMessages();
        // The question, and then a message that names the medium the import was meant for.
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.last().text.contains(m_track));
    }

    // Automatic captions time each word: the sentences made of them have
    // their words' times at once, kept in the cache, with no alignment.
    void automaticCaptionsGiveTheirWordTimes() {
        OpenLesson({});
        // The three cues roll: the second repeats the first line for 10 ms and the third shows it
        // again above a new one. The repeats must not count, which leaves one sentence of five
        // words.
        WriteBytes(SidecarPath(m_track, u".en.vtt"),
                   "WEBVTT\n\n"
                   "00:00:00.500 --> 00:00:02.000 align:start position:0%\n \n"
                   "hello<00:00:00.900><c> everyone</c><00:00:01.400><c> and</c>\n\n"
                   "00:00:02.000 --> 00:00:02.010 align:start position:0%\n"
                   "hello everyone and\n \n\n"
                   "00:00:02.010 --> 00:00:03.500 align:start position:0%\n"
                   "hello everyone and\nwelcome<00:00:02.500><c> back.</c>\n\n");
        SetSubtitleImportHandler(AcceptAsShown);
        QVERIFY(m_frame->OnCommand(Command::kImportSubtitles));
        QCOMPARE(Ranges().NamedRangeCount(), 1);
        // Read through a cache object of its own, so the times must have been stored and not just
        // held by the importer.
        const AlignedSentences kept = WordTimesCache().Load(*MediumCacheKey(m_track));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept[0].sentence.text, QStringLiteral("hello everyone and welcome back."));
        QCOMPARE(kept[0].words.size(), 5);
        // A word ends where the next one starts: "everyone" runs from its mark at 0.9 s to that of
        // "and" at 1.4 s.
        QCOMPARE(kept[0].words[1], (WordTime{QStringLiteral("everyone"), 9'000'000, 14'000'000}));
        QCOMPARE(kept[0].words[4].start, 25'000'000);
    }

    void aDroppedSubtitleFileOpensTheDialogOnIt() {
        OpenLesson({});
        // Far from the track, so the dialog can know this path only from the drop and not from a
        // search beside the medium.
        const QString dropped = m_world->Path(QStringLiteral("elsewhere/lesson.en.vtt"));
        WriteBytes(dropped, "WEBVTT\n\n00:01.000 --> 00:02.000 align:start\n<v Ken>Hello</v>\n");
        QString asked;
        SetSubtitleImportHandler([&asked](const SubtitleImportRequest& request) {
            asked = request.subtitlePath;
            return AcceptAsShown(request);
        });
        m_frame->OpenDropped({QUrl::fromLocalFile(dropped)});
        QCOMPARE(asked, dropped);
        // The dropped file is taken as subtitles for the open medium, which stays open.
        QCOMPARE(Player().MediaPath(), m_track);
        // The speaker tag around the text does not get into the name.
        QCOMPARE(Ranges().Rows().at(1).name, QStringLiteral("001 Hello"));
    }

    void aSentenceAnswerIsEditedFromTheRangeList() {
        OpenLesson();
        ImportLesson();
        NextRange();
        m_frame->OnCommand(Command::kTestMode);
        TextEntryRequest asked;
        // Takes the place of the entry box: it keeps what was asked, for the checks below, and
        // answers with a longer sentence.
        SetTextEntryHandler([&asked](const TextEntryRequest& request) {
            asked = request;
            return std::optional<QString>(QStringLiteral("Hi there, Ken."));
        });
        EditSentenceAnswer(Ranges(), *Ranges().IdOfName(QStringLiteral("001 Hi there.")),
                           RangePane());
        QVERIFY(asked.caption.contains(QStringLiteral("001 Hi there.")));
        QCOMPARE(asked.kind, TextEntryKind::Sentence);
        QCOMPARE(asked.text, QStringLiteral("Hi there."));
        // The edited range is the selected one, so the session must check against the new text at
        // once, without selecting the range again.
        QCOMPARE(Dictation().SentenceAnswer(), QStringLiteral("Hi there, Ken."));
        QCOMPARE(Dictation().Typed(), QString());
        QVERIFY(
            QString::fromUtf8(ReadBytes(SentenceAnswersPath(m_track))).contains(u"Hi there, Ken."));
    }

    void namedRangesAreWrittenOutAsSubtitles_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("starts");
        // The times are those of the range, padding included: the start is the 0.4 s that the
        // import gave it.
        QTest::newRow("SRT") << QStringLiteral("out.srt")
                             << QByteArray("1\n00:00:00,400 --> 00:00:01,750\nHi there.\n");
        QTest::newRow("WebVTT") << QStringLiteral("out.vtt") << QByteArray("WEBVTT\n");
        // Start and end in seconds with six decimals, then the sentence, with tabs between them.
        QTest::newRow("labels") << QStringLiteral("out.txt")
                                << QByteArray("0.400000\t1.750000\tHi there.\n");
    }
    void namedRangesAreWrittenOutAsSubtitles() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, starts);
        OpenLesson();
        ImportLesson();
        const QString target = m_world->Path(QStringLiteral("export/") + fileName);
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        // Holds the path by value, since the handler stays installed until cleanup(), after this
        // function's variables are gone.
        SetFileChoiceHandler([target](const FileChoiceRequest&) { return target; });
        QVERIFY(m_frame->OnCommand(Command::kExportSubtitles));
        const QByteArray written = ReadBytes(target);
        QVERIFY2(written.startsWith(starts), written.constData());
        QVERIFY(written.contains("I am Ken."));
    }
};

// Supplies main() with a QApplication. The include below it is needed because a Q_OBJECT class
// declared in a .cpp file has its generated code in a .moc file.
QTEST_MAIN(TestSentences)
#include "test_sentences.moc"
