// Questions answered while playback goes on. Every box, the name dialog and the
// model answer editor run an event loop of their own in which the range ends,
// list order opens the next file or a failing medium is closed. An answer
// applies to the medium it was asked about, or nowhere with a word to the
// learner: never to the next medium, and no file is lost on the strength of
// what was read before the question.

#include "answers/model_answer_editor.h"
#include "app/main_frame.h"
#include "base/command_ids.h"
#include "base/messages.h"
#include "dialogs/one_str_dlg.h"
#include "files/sidecar_paths.h"
#include "media_fixtures.h"
#include "platform/settings_store.h"
#include "ranges/play_range.h"
#include "test_world.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

enum class Question {
    RangeName,       // F3: the name of the new range
    RangeOverwrite,  // F3 with a name that exists: overwrite it?
    RangeRename,     // the range list's rename
    JoinOverwrite,   // Ctrl+R with "通し" stored: overwrite it?
    AnswerOverwrite, // Ctrl+S over a model answer
    AnswerDelete,    // Ctrl+S with nothing typed: delete the model answer?
};

// What happens to the medium while its question is up; PassTime turns the value into code that
// runs inside the question.
enum class Meanwhile { MediumClosed, NextFileOpened };

const QString kDropped = QStringLiteral("答える前にファイルが閉じられたため");

QByteArray RangeLines(const QStringList& names) {
    QString text;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The numbers are put into the literal before the name is joined to it, so a name holding
        // %1 would survive. Times count 10,000,000 to the second: the first name gets 0.1 s to 0.2
        // s, the second 0.2 s to 0.4 s.
        text +=
            names[i] +
            QStringLiteral("●御●目●%1●御●目●%2\n").arg((i + 1) * 1000000).arg((i + 1) * 2000000);
    }
    return Utf16WithBom(text);
}

} // namespace

// Test columns store values by meta type, and the macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Question)
Q_DECLARE_METATYPE(Meanwhile)

class TestQuestions : public QObject {
    Q_OBJECT
  private:
    // Made once and shared by all tests, so cleanup has to take back what a test installs in it.
    std::unique_ptr<TestWorld> m_world;
    CMainFrame* m_frame = nullptr;
    QString m_first;
    QString m_second;
    // Gives each row a folder of its own; a reused one could still hold range or answer files from
    // an earlier row.
    int m_lessons = 0;

    MediaPlayer& Player() { return m_frame->PlaybackPart().Player(); }
    RangeList& Ranges() { return m_frame->findChild<CPlayRange*>()->Ranges(); }

    // A lesson of a short first track and a longer second one, in a folder of its own.
    void MakeLesson() {
        const QString folder = m_world->Path(QStringLiteral("lesson%1").arg(++m_lessons));
        // This track has to end within the 5000 ms that PassTime waits, and the next one has to
        // outlast the answer.
        m_first = MakeToneWav(folder, QStringLiteral("1 first.wav"), 1.0);
        m_second = MakeToneWav(folder, QStringLiteral("2 second.wav"), 6.0);
    }
    void OpenLesson() {
        // List order is set first: the end of the first track then opens the second without a
        // command, which the NextFileOpened rows wait for.
        m_frame->OnCommand(Command::kModeListOrder);
        m_frame->OpenPath(QFileInfo(m_first).path(), false);
        QCOMPARE(Player().MediaPath(), m_first);
    }
    void CloseMediumAsAFailureDoes() {
        // The close is posted, not called, so it is handled by whatever event loop is running,
        // here the one that QTRY_VERIFY turns inside the question.
        PostAppMessage(m_frame, WM_APP_CLOSE_MEDIA);
        QTRY_VERIFY(!Player().IsOpen());
    }
    std::function<void()> PassTime(Meanwhile meanwhile) {
        return [this, meanwhile] {
            if (meanwhile == Meanwhile::MediumClosed) {
                CloseMediumAsAFailureDoes();
            } else {
                QTRY_COMPARE_WITH_TIMEOUT(Player().MediaPath(), m_second, 5000);
            }
        };
    }
    // Counts the notices since the last call. TakeMessages also empties the record, so a notice is
    // counted once.
    int DroppedAnswersTold() {
        int told = 0;
        for (const MessageRequest& shown : m_world->TakeMessages())
            told += shown.text.startsWith(kDropped) ? 1 : 0;
        return told;
    }

  private slots:
    void initTestCase() {
        m_world = std::make_unique<TestWorld>();
        WriteSetting(Setting::kVersion, 160);
        WriteSetting(Setting::kModelOverwrite, 1);
    }
    void init() {
        MakeLesson();
        m_frame = new CMainFrame;
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
    }
    void cleanup() {
        // The frame goes before its handlers are removed, and the messages are taken last, so that
        // none from the deletion is counted in the next row.
        delete m_frame;
        SetTextEntryHandler({});
        m_world->SetWhileAsked({});
        m_world->SetAnswer(MessageAnswer::Ok);
        m_world->TakeMessages();
    }

    void answersApplyToTheMediumTheyWereAskedAbout_data() {
        QTest::addColumn<Question>("question");
        QTest::addColumn<Meanwhile>("meanwhile");
        const std::pair<const char*, Question> questions[] = {
            {"range name", Question::RangeName},
            {"range overwrite", Question::RangeOverwrite},
            {"range rename", Question::RangeRename},
            {"join overwrite", Question::JoinOverwrite},
            {"model answer overwrite", Question::AnswerOverwrite},
            {"model answer delete", Question::AnswerDelete},
        };
        for (const auto& [name, question] : questions) {
            QTest::addRow("%s, the medium closed", name) << question << Meanwhile::MediumClosed;
            QTest::addRow("%s, the next file opened", name)
                << question << Meanwhile::NextFileOpened;
        }
    }
    void answersApplyToTheMediumTheyWereAskedAbout() {
        QFETCH(Question, question);
        QFETCH(Meanwhile, meanwhile);
        const QString firstRanges = RangeFilePath(m_first);
        const QString firstAnswer = ModelAnswerPath(m_first);
        switch (question) {
        case Question::RangeOverwrite:
        case Question::RangeRename:
            WriteBytes(firstRanges, RangeLines({QStringLiteral("mine")}));
            break;
        case Question::JoinOverwrite:
            // The stored 通し brings up the overwrite question, and the list also meets the rule
            // that a join needs two ranges.
            WriteBytes(firstRanges, RangeLines({QStringLiteral("a"), QStringLiteral("b"),
                                                QStringLiteral("通し")}));
            break;
        case Question::AnswerOverwrite:
        case Question::AnswerDelete:
            WriteBytes(firstAnswer, Utf16WithBom(QStringLiteral("old")));
            break;
        case Question::RangeName:
            break;
        }
        // An empty snapshot stands for a file that is not there; the checks at the end turn it
        // back into a test that none was made.
        const QByteArray rangesBefore = ReadBytes(firstRanges);
        const QByteArray answerBefore = ReadBytes(firstAnswer);
        OpenLesson();

        // Set only once the lesson is open, so that it runs in the question under test and not
        // during the opening.
        m_world->SetWhileAsked(PassTime(meanwhile));
        m_world->SetAnswer(MessageAnswer::Yes);
        SetTextEntryHandler([this, question](const TextEntryRequest&) {
            // This handler takes the place of the name dialog, so it has to let the time pass
            // itself before it answers.
            m_world->PassTimeInQuestion();
            // A rename needs a new name, because entering the old one writes nothing and would
            // prove nothing.
            return std::optional<QString>(question == Question::RangeRename ? "yours" : "mine");
        });
        switch (question) {
        case Question::RangeName:
        case Question::RangeOverwrite:
            m_frame->OnCommand(Command::kSaveRange);
            break;
        case Question::RangeRename:
            Ranges().RenameRange(*Ranges().IdOfName(QStringLiteral("mine")));
            break;
        case Question::JoinOverwrite:
            m_frame->OnCommand(Command::kJoinRanges);
            break;
        case Question::AnswerOverwrite:
            m_frame->Dictation().PasteText(u"new");
            m_frame->OnCommand(Command::kSaveModelAnswer);
            break;
        case Question::AnswerDelete:
            m_frame->OnCommand(Command::kSaveModelAnswer);
            break;
        }

        QCOMPARE(DroppedAnswersTold(), 1);
        // Existence is checked apart from the bytes, since an empty file and a missing one read
        // alike.
        QCOMPARE(QFile::exists(firstRanges), !rangesBefore.isEmpty());
        QCOMPARE(ReadBytes(firstRanges), rangesBefore);
        QCOMPARE(QFile::exists(firstAnswer), !answerBefore.isEmpty());
        QCOMPARE(ReadBytes(firstAnswer), answerBefore);
        QVERIFY(!QFile::exists(RangeFilePath(m_second)));
        QVERIFY(!QFile::exists(ModelAnswerPath(m_second)));
        // The second track has no files, so a range or answer in memory now could only come from
        // the dropped answer.
        if (meanwhile == Meanwhile::NextFileOpened) {
            QCOMPARE(Ranges().NamedRangeCount(), 0);
            QVERIFY(!m_frame->Dictation().HasModelAnswer());
        }
    }

    // Answered at once, the same questions still change the medium's files.
    void anAnswerAtOnceStillApplies() {
        // The counterpart of the test above: the handler answers without letting time pass, so a
        // program that drops every answer fails here.
        OpenLesson();
        SetTextEntryHandler([](const TextEntryRequest&) { return std::optional<QString>("mine"); });
        m_frame->OnCommand(Command::kSaveRange);
        QCOMPARE(ReadBytes(RangeFilePath(m_first)).isEmpty(), false);
        QVERIFY(Ranges().FindRangeByName(QStringLiteral("mine")));
        QCOMPARE(DroppedAnswersTold(), 0);
    }

    void theEditorClosedAfterItsMediumClosed_data() {
        QTest::addColumn<QByteArray>("fileBefore"); // empty: none
        QTest::addColumn<bool>("writtenAfterOpening");
        QTest::addColumn<QString>("saved"); // empty: closed without a save
        QTest::addColumn<QByteArray>("fileAfter");
        const QByteArray old = Utf16WithBom(QStringLiteral("old"));
        QTest::newRow("a model answer, closed unchanged") << old << false << "" << old;
        QTest::newRow("none, closed unchanged") << QByteArray() << false << "" << QByteArray();
        // The file appears after the medium was opened without one; closing an untouched editor
        // must not delete it as an empty answer.
        QTest::newRow("one written after the opening, closed unchanged")
            << old << true << "" << old;
        QTest::newRow("a model answer, saved")
            << old << false << "typed" << Utf16WithBom(QStringLiteral("typed"));
    }
    void theEditorClosedAfterItsMediumClosed() {
        QFETCH(QByteArray, fileBefore);
        QFETCH(bool, writtenAfterOpening);
        QFETCH(QString, saved);
        QFETCH(QByteArray, fileAfter);
        const QString answer = ModelAnswerPath(m_first);
        if (!fileBefore.isEmpty() && !writtenAfterOpening) WriteBytes(answer, fileBefore);
        // Repeat keeps the short track from being left at its end, so the posted close is the only
        // change of medium.
        m_frame->OnCommand(Command::kModeRepeat);
        m_frame->OpenPath(m_first, false);
        if (writtenAfterOpening) WriteBytes(answer, fileBefore);

        QVERIFY(m_frame->OnCommand(Command::kEditModelAnswer));
        CModelAnswerEditor* editor = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            editor = editor ? editor : qobject_cast<CModelAnswerEditor*>(window);
        QVERIFY(editor);
        CloseMediumAsAFailureDoes();
        // The medium is gone by now, yet the save still has to reach the file of the medium that
        // the editor was opened for.
        if (!saved.isEmpty()) {
            editor->TextBox()->setPlainText(saved);
            editor->OnCommand(EditorCommand::kSave);
        }
        editor->close();
        QTRY_VERIFY(!m_frame->Dictation().IsEditorOpen());

        QCOMPARE(QFile::exists(answer), !fileAfter.isEmpty());
        QCOMPARE(ReadBytes(answer), fileAfter);
        // The save goes to the file alone: with no medium open, the frame must not take the answer
        // over.
        QVERIFY(!m_frame->Dictation().HasModelAnswer());
        QVERIFY(m_frame->isEnabled());
    }

    // A malformed range file is reported while the medium opens; the medium
    // fails while that box is up, and the opening gives up instead of using it.
    void aBoxWhileOpeningLetsTheMediumClose() {
        WriteBytes(RangeFilePath(m_first), Utf16WithBom(QStringLiteral("no line end")));
        m_world->SetWhileAsked([this] { CloseMediumAsAFailureDoes(); });
        m_frame->OnCommand(Command::kModeRepeat);
        m_frame->OpenPath(m_first, false);
        QVERIFY(!Player().IsOpen());
        QVERIFY(Player().MediaPath().isEmpty());
        QVERIFY(!Ranges().IsLoaded());
        QVERIFY(!m_frame->Dictation().IsMediumOpen());

        // The failed opening must leave the frame usable; the second track has no range file, so
        // no box interrupts it.
        QVERIFY(m_frame->OpenMedia(m_second));
        QVERIFY(Player().IsOpen());
        QTRY_VERIFY(m_frame->PlaybackPart().IsTicking());
    }
};

QTEST_MAIN(TestQuestions)
#include "test_questions.moc"
