/*
 * Tests the model answer editor at three depths: plain functions for saved text, window place,
 * keys and list entries; the ModelAnswerEditing object, which saves and reports without a window;
 * and the real window, driven by simulated keys, toolbar actions and the clipboard. Text goes from
 * the box through a save into a UTF-16 file, and the outcome reaches the frame's recorder when the
 * editor closes. Message boxes are collected by the test world and read back through Questions. A
 * new world, path and pair of recorders is set up before each test.
 */
#include "answers/model_answer_editing.h"
#include "answers/model_answer_editor.h"
#include "base/command_ids.h"
#include "base/messages.h"
#include "base/settings.h"
#include "platform/settings_store.h"
#include "test_world.h"
#include "widgets/display_face.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolBar>
#include <QWindow>
#include <QtTest>

#include <memory>

using namespace Command;

namespace {

// Stands in for the main frame or the range list pane: keeps every message it gets.
class Recorder : public QObject {
  public:
    // Plain copies of what a message carried, because the event does not outlive its handling and
    // the tests look at it later.
    struct Received {
        int message;
        int wParam;
        QString text; // the saved text of WM_APP+37
    };
    QList<Received> received;

    // Picks out the commands in arrival order, so that other messages to the frame do not disturb
    // a comparison with an expected list.
    QList<int> Commands() const {
        QList<int> ids;
        for (const Received& r : received) {
            if (r.message == WM_COMMAND_MESSAGE) ids.append(r.wParam);
        }
        return ids;
    }
    // Returns a list rather than the last report, because the tests also check that one editor
    // reports its end only once.
    QList<Received> Closings() const {
        QList<Received> closings;
        for (const Received& r : received) {
            if (r.message == WM_APP_EDITOR_CLOSED) closings.append(r);
        }
        return closings;
    }

  protected:
    bool event(QEvent* event) override {
        AppMessageEvent* message = AppMessageEvent::From(event);
        if (!message) return QObject::event(event);
        Received r{message->Message(), static_cast<int>(message->WParam()), {}};
        // Only a closing message is unpacked as an editor closing; for other messages the text
        // stays empty.
        if (message->Message() == WM_APP_EDITOR_CLOSED)
            r.text = EditorClosingOf(*message).savedText;
        received.append(r);
        return true;
    }
};

// Takes unsigned char because 0xFF in a braced list would be a narrowing error where char is
// signed; each byte is cast on its way into the array.
QByteArray Bytes(std::initializer_list<unsigned char> bytes) {
    QByteArray out;
    for (unsigned char b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

// One character but two UTF-16 code units, which lets the tests tell a limit counted in units from
// one counted in characters.
QString Emoji() {
    return QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, a surrogate pair
}

// Finds a toolbar action by the command number stored in its data. The result is null when no
// action has that number, and the tests dereference it directly, so ask only for commands the
// toolbar holds.
QAction* ToolAction(CModelAnswerEditor* editor, int command) {
    for (QAction* action : editor->ToolBar()->actions()) {
        if (action->data().toInt() == command) return action;
    }
    return nullptr;
}

} // namespace

class TestModelAnswerEditor : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<Recorder> m_frame;
    std::unique_ptr<Recorder> m_rangeList;
    QString m_path;
    // Turns null by itself when the editor is destroyed, so tests can wait for that, and cleanup
    // can delete it whether or not the window has already gone.
    QPointer<CModelAnswerEditor> m_editor;

    // Opens the editor as the frame does: on the medium's model answer file.
    CModelAnswerEditor* Open(const QString& text, int playMode = 1) {
        // Kept in the member as well as returned, so that cleanup destroys an editor that a test
        // leaves open, as the Cancel row of closeQuestion does.
        m_editor = OpenModelAnswerEditor(m_frame.get(), m_rangeList.get(), m_path, text, playMode);
        return m_editor;
    }
    // Taking also empties the list: tests that call this twice expect the second call to return
    // only boxes shown since the first.
    QList<MessageRequest> Questions() { return m_world->TakeMessages(); }

  private slots:
    // QtTest calls this before each test function and again for each data row, so every row starts
    // with empty recorders.
    void init() {
        m_world = std::make_unique<TestWorld>();
        m_frame = std::make_unique<Recorder>();
        m_rangeList = std::make_unique<Recorder>();
        m_path = m_world->Path(QStringLiteral("track.fofk"));
    }
    void cleanup() {
        // The editor goes first because it was given plain pointers to both recorders. The world,
        // made first in init, goes last.
        delete m_editor;
        m_rangeList.reset();
        m_frame.reset();
        m_world.reset();
    }

    // What a save keeps of the box's text.
    void savedForm_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("saved");
        const QString x2000(2000, u'x');
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("only carriage returns") << QStringLiteral("\r\r") << QString();
        QTest::newRow("two lines") << QStringLiteral("ab\r\ncd") << QStringLiteral("ab\ncd");
        // Only line feeds end a line, and carriage returns are dropped wherever they stand: the
        // lone one in c\rd joins the letters to cd, and \r\r\n leaves a single line feed.
        QTest::newRow("mixed line ends")
            << QStringLiteral("a\r\nb\nc\rd\r\r\ne") << QStringLiteral("a\nb\ncd\ne");
        QTest::newRow("5000 characters") << QString(5000, u'x') << x2000;
        // 3000 code units in the box, but exactly 2000 once the carriage returns are gone, so
        // nothing is cut.
        QTest::newRow("limit counted without carriage returns")
            << QStringLiteral("a\r\n").repeated(1000) << QStringLiteral("a\n").repeated(1000);
        // The order matters: 3003 units shrink to 2002, and the cut at 2000 then drops just the
        // last line. Cutting first would keep 666 lines and a lone a, only 1333 units after the
        // carriage returns went.
        QTest::newRow("cut after carriage returns went")
            << QStringLiteral("a\r\n").repeated(1001) << QStringLiteral("a\n").repeated(1000);
        QTest::newRow("surrogate pairs")
            << Emoji() + QStringLiteral("\r\n") + Emoji() << Emoji() + u'\n' + Emoji();
        // 1999 + 2 = 2001 units, so the cut falls inside the pair and its first half stays. The
        // limit counts code units and does not step back to a whole character.
        QTest::newRow("pair across the limit keeps 2000 units")
            << QString(1999, u'x') + Emoji() << QString(1999, u'x') + Emoji().left(1);
    }
    void savedForm() {
        QFETCH(QString, box);
        QFETCH(QString, saved);
        QCOMPARE(SavedFormOf(box), saved);
    }

    // The saves of one opening, what the file holds and what the frame is told.
    void saveAndOutcome_data() {
        QTest::addColumn<QStringList>("saves");
        QTest::addColumn<QByteArray>("fileBefore");
        // The wParam of the closing message: 0 when nothing was saved, 1 when the last save held
        // text, 2 when the last save was empty.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("frameText");
        QTest::addColumn<QByteArray>("fileAfter");
        const QByteArray old = Utf16WithBom(QStringLiteral("old"));
        QTest::newRow("no save") << QStringList() << QByteArray() << 0 << QString() << QByteArray();
        // Spelled out byte by byte, so that the file format does not rest on the helper used by
        // the other rows: FF FE is the byte order mark of little-endian UTF-16, then each letter
        // comes low byte first.
        QTest::newRow("three letters")
            << QStringList{QStringLiteral("abc")} << QByteArray() << 1 << QStringLiteral("abc")
            << Bytes({0xFF, 0xFE, 'a', 0, 'b', 0, 'c', 0});
        QTest::newRow("lines and a pair")
            << QStringList{QStringLiteral("a\r\n") + Emoji()} << old << 1
            << QStringLiteral("a\n") + Emoji() << Utf16WithBom(QStringLiteral("a\n") + Emoji());
        QTest::newRow("empty is not written")
            << QStringList{QString()} << old << 2 << QString() << old;
        // The file still holds abc, because an empty save writes nothing, yet the outcome is 2.
        // The frame therefore has to go by the report and not by what it finds in the file.
        QTest::newRow("the last save decides: empty")
            << QStringList{QStringLiteral("abc"), QString()} << old << 2 << QString()
            << Utf16WithBom(QStringLiteral("abc"));
        QTest::newRow("the last save decides: text")
            << QStringList{QString(), QStringLiteral("d")} << old << 1 << QStringLiteral("d")
            << Utf16WithBom(QStringLiteral("d"));
        QTest::newRow("5000 characters")
            << QStringList{QString(5000, u'y')} << QByteArray() << 1 << QString(2000, u'y')
            << Utf16WithBom(QString(2000, u'y'));
    }
    void saveAndOutcome() {
        QFETCH(QStringList, saves);
        QFETCH(QByteArray, fileBefore);
        QFETCH(int, outcome);
        QFETCH(QString, frameText);
        QFETCH(QByteArray, fileAfter);
        WriteBytes(m_path, fileBefore);

        ModelAnswerEditing editing(m_path);
        for (const QString& text : saves) {
            // Announces a change before each save, so that the IsModified check below shows the
            // save clearing it.
            editing.TextChanged();
            QVERIFY(editing.Save(text));
            QVERIFY(!editing.IsModified());
        }
        // The report is sent, not posted: it is read from the recorder right below without the
        // event loop running in between.
        editing.ReportClosed(m_frame.get());

        const auto closings = m_frame->Closings();
        QCOMPARE(closings.size(), 1);
        QCOMPARE(closings[0].wParam, outcome);
        QCOMPARE(closings[0].text, frameText);
        QCOMPARE(ReadBytes(m_path), fileAfter);
        QVERIFY(Questions().isEmpty());
    }

    // A file longer than the editor shows (from another program) is kept whole
    // as .bak before the first save, empty or not, and the learner is told once.
    void aLongerFileIsKeptBeforeTheFirstSave_data() {
        QTest::addColumn<QString>("firstSave");
        QTest::newRow("text") << QStringLiteral("abc");
        QTest::newRow("empty") << QString();
    }
    void aLongerFileIsKeptBeforeTheFirstSave() {
        QFETCH(QString, firstSave);
        // 2500 units, over the limit of 2000, so a save would lose the end of this text if no copy
        // were made.
        const QByteArray longer = Utf16WithBom(QString(2500, u'x'));
        WriteBytes(m_path, longer);
        ModelAnswerEditing editing(m_path);
        editing.TextChanged();
        QVERIFY(editing.Save(firstSave));
        const auto told = Questions();
        QCOMPARE(told.size(), 1);
        QVERIFY(told[0].text.contains(m_path + QStringLiteral(".bak")));
        QCOMPARE(ReadBytes(m_path + QStringLiteral(".bak")), longer);

        // The copy is made once only. After the text row the file holds abc, and a second copy
        // would overwrite the long original with it. After the empty row the file is still the
        // long one, yet no second message may appear.
        editing.TextChanged();
        QVERIFY(editing.Save(QStringLiteral("abcd")));
        QVERIFY(Questions().isEmpty());
        QCOMPARE(ReadBytes(m_path + QStringLiteral(".bak")), longer);
        QCOMPARE(ReadBytes(m_path), Utf16WithBom(QStringLiteral("abcd")));
    }

    void whereTheEditorOpens_data() {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<bool>("placeStored");
        QTest::addColumn<QRect>("place");
        const QRect defaults(100, 100, 300, 300);
        // The stored 300 x 300 is widened to the 500 x 250 minimum in the direction that falls
        // short, giving 500 x 300. The frame's centre is (200 + 400, 100 + 300) = (600, 400), so
        // the corner is (600 - 250, 400 - 150) = (350, 250).
        QTest::newRow("first time: over the frame, toolbar whole")
            << defaults << false << QRect(350, 250, 500, 300);
        QTest::newRow("where the learner left it")
            << QRect(40, 500, 600, 350) << true << QRect(40, 500, 600, 350);
        // Nothing of the stored place is on the screen, so only its size is kept and centred on
        // the frame: (600 - 300, 400 - 175) = (300, 225).
        QTest::newRow("off the screen: over the frame")
            << QRect(3000, 2000, 600, 350) << true << QRect(300, 225, 600, 350);
        // Part of the window is still on the screen, so it is moved just far enough to fit: 1920 -
        // 600 = 1320 and 1080 - 350 = 730. The size does not change.
        QTest::newRow("half off: pulled back")
            << QRect(1700, 900, 600, 350) << true << QRect(1320, 730, 600, 350);
    }
    void whereTheEditorOpens() {
        QFETCH(QRect, stored);
        QFETCH(bool, placeStored);
        QFETCH(QRect, place);
        const QRect frame(200, 100, 800, 600), screen(0, 0, 1920, 1080);
        QCOMPARE(EditorPlace(stored, QSize(500, 250), frame, screen, placeStored), place);
    }

    // A file that cannot be made is reported; the text still counts as saved.
    void failedWriteStillCountsAsSaved() {
        // A plain file stands where the path needs a folder, so track.fofk cannot be created below
        // it.
        WriteBytes(m_world->Path(QStringLiteral("plain")), "not a folder");
        const QString path = m_world->Path(QStringLiteral("plain/track.fofk"));
        ModelAnswerEditing editing(path);
        editing.TextChanged();

        // False reports the failure to the caller, while the state checked below is the same as
        // after a good save, so the text is not lost to whoever reads the outcome.
        QVERIFY(!editing.Save(QStringLiteral("abc")));

        const auto boxes = Questions();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("ファイル作成失敗\n\n[%1]").arg(path));
        QCOMPARE(boxes[0].caption, QStringLiteral("err"));
        QVERIFY(!editing.IsModified());
        QCOMPARE(editing.Outcome(), EditorOutcome::SavedText);
        QCOMPARE(editing.SavedText(), QStringLiteral("abc"));
    }

    void keyFilter_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // 0 means that the key starts no command. The action column then says whether the box
        // still gets the key (PassOn), does not get it (Drop), or one of the three editing steps
        // is carried out.
        QTest::addColumn<int>("command");
        QTest::addColumn<BoxKeyAction>("action");
        const Qt::KeyboardModifiers none;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const auto drop = BoxKeyAction::Drop;
        const auto pass = BoxKeyAction::PassOn;
        QTest::newRow("F1") << int(Qt::Key_F1) << none << kModeOneWay << drop;
        QTest::newRow("F2") << int(Qt::Key_F2) << none << kModeRepeat << drop;
        // Shift makes no difference to the function keys, whereas Ctrl or Alt takes them out of
        // the shortcuts, as the Ctrl+F2 and Alt+F2 rows show.
        QTest::newRow("Shift+F3") << int(Qt::Key_F3) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << kModeListOrder << drop;
        QTest::newRow("F9") << int(Qt::Key_F9) << none << kPlayStop << drop;
        QTest::newRow("F12") << int(Qt::Key_F12) << none << kBackToRangeStart << drop;
        QTest::newRow("Ctrl+F2") << int(Qt::Key_F2) << ctrl << 0 << pass;
        QTest::newRow("Alt+F2") << int(Qt::Key_F2) << Qt::KeyboardModifiers(Qt::AltModifier) << 0
                                << pass;
        QTest::newRow("F5") << int(Qt::Key_F5) << none << 0 << pass;
        QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << ctrl << EditorCommand::kPreviousRange
                                 << drop;
        QTest::newRow("Ctrl+Shift+Down")
            << int(Qt::Key_Down) << (ctrl | Qt::ShiftModifier) << EditorCommand::kNextRange << drop;
        QTest::newRow("Up") << int(Qt::Key_Up) << none << 0 << pass;
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << EditorCommand::kSave << drop;
        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << ctrl << EditorCommand::kClose << drop;
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << 0 << BoxKeyAction::SelectAll;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << 0 << BoxKeyAction::Copy;
        QTest::newRow("Ctrl+Shift+V")
            << int(Qt::Key_V) << (ctrl | Qt::ShiftModifier) << 0 << BoxKeyAction::Paste;
        // With Ctrl held, letters without a use here are dropped, and so are @, [, Backspace and
        // Enter, which keeps the box's own cut, undo and delete shortcuts from running. Cursor
        // keys and digits are passed on.
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << 0 << drop;
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << 0 << drop;
        QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << ctrl << 0 << drop;
        QTest::newRow("Ctrl+K") << int(Qt::Key_K) << ctrl << 0 << drop;
        QTest::newRow("Ctrl+@") << int(Qt::Key_At) << ctrl << 0 << drop;
        QTest::newRow("Ctrl+[") << int(Qt::Key_BracketLeft) << ctrl << 0 << drop;
        QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << ctrl << 0 << drop;
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << ctrl << 0 << drop;
        QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << 0 << pass;
        QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << ctrl << 0 << pass;
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << ctrl << 0 << pass;
        // Windows reports AltGr as Ctrl+Alt, and on some keyboards it is needed to type
        // characters. Were it taken for Ctrl+Q, typing such a character would close the window.
        QTest::newRow("AltGr+Q (Ctrl+Alt)")
            << int(Qt::Key_Q) << (ctrl | Qt::AltModifier) << 0 << pass;
        QTest::newRow("x") << int(Qt::Key_X) << none << 0 << pass;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << 0 << pass;
        QTest::newRow("Enter") << int(Qt::Key_Return) << none << 0 << pass;
        QTest::newRow("Shift+Delete")
            << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0 << pass;
    }
    void keyFilter() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, command);
        QFETCH(BoxKeyAction, action);
        // The extra parentheses are needed: without them the macro would split its arguments at
        // the comma inside the braces.
        QCOMPARE(FilterEditorKey(key, modifiers), (BoxKey{command, action}));
    }

    void entryStartingWith_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<int>("index");
        const QStringList faces{QStringLiteral("Arial"), QStringLiteral("IPAGothic"),
                                QStringLiteral("IPAPGothic"), QStringLiteral("ＭＳ ゴシック")};
        const QString msGothic = QStringLiteral("ＭＳ ゴシック");
        QTest::newRow("exact") << faces << QStringLiteral("IPAPGothic") << msGothic << 2;
        // Case is ignored and the first entry with the prefix wins: ipag fits IPAGothic at 1 but
        // not IPAPGothic at 2.
        QTest::newRow("prefix, any case") << faces << QStringLiteral("ipag") << msGothic << 1;
        QTest::newRow("missing face") << faces << QStringLiteral("Nowhere Sans") << msGothic << 3;
        // An empty name is a prefix of every entry and would pick Arial at 0; it has to count as
        // no match, so that the fallback at 3 is taken.
        QTest::newRow("empty name") << faces << QString() << msGothic << 3;
        // The first three faces leave out the fallback as well, and -1 tells the caller that there
        // is nothing to select.
        QTest::newRow("neither installed")
            << faces.mid(0, 3) << QStringLiteral("Nowhere Sans") << msGothic << -1;
        const QStringList sizes = EditorFontSizes();
        // The sizes run upwards from 4, so an entry's index is its size less 4: 14 is at 10 and 48
        // at 44.
        QTest::newRow("size 14") << sizes << QStringLiteral("14") << QStringLiteral("10") << 10;
        QTest::newRow("size 4") << sizes << QStringLiteral("4") << QStringLiteral("10") << 0;
        QTest::newRow("size 48") << sizes << QStringLiteral("48") << QStringLiteral("10") << 44;
        // No entry begins with 99, so the fallback 10 is chosen, at index 10 - 4 = 6.
        QTest::newRow("size 99") << sizes << QStringLiteral("99") << QStringLiteral("10") << 6;
        QTest::newRow("size -3") << sizes << QStringLiteral("-3") << QStringLiteral("10") << 6;
        // The first entry that begins with "2" is "20".
        QTest::newRow("size 2") << sizes << QStringLiteral("2") << QStringLiteral("10") << 16;
    }
    void entryStartingWith() {
        QFETCH(QStringList, entries);
        QFETCH(QString, wanted);
        QFETCH(QString, fallback);
        QFETCH(int, index);
        QCOMPARE(EntryStartingWith(entries, wanted, fallback), index);
    }

    // The question at closing, answered each way.
    void closeQuestion_data() {
        QTest::addColumn<MessageAnswer>("answer");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("fileText");
        // The -1 is never compared, because the test returns early when the window stays open.
        QTest::newRow("Cancel") << MessageAnswer::Cancel << true << -1 << QStringLiteral("old");
        QTest::newRow("No") << MessageAnswer::No << false << 0 << QStringLiteral("old");
        QTest::newRow("Yes") << MessageAnswer::Yes << false << 1 << QStringLiteral("old\nx");
    }
    void closeQuestion() {
        QFETCH(MessageAnswer, answer);
        QFETCH(bool, stays);
        QFETCH(int, outcome);
        QFETCH(QString, fileText);
        WriteBytes(m_path, Utf16WithBom(QStringLiteral("old")));
        CModelAnswerEditor* editor = Open(QStringLiteral("old"));
        // The keys turn old into old, a line feed and x: the text that Yes must write and that
        // Cancel must leave in the box.
        QTest::keyClick(editor->TextBox(), Qt::Key_Return);
        QTest::keyClick(editor->TextBox(), Qt::Key_X);
        // The answer has to be in place before close(), which asks the question and has acted on
        // the answer by the time it returns.
        m_world->SetAnswer(answer);

        editor->close();

        const auto boxes = Questions();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("模範解答への変更を保存しますか？"));
        QCOMPARE(boxes[0].caption, QString());
        QCOMPARE(boxes[0].buttons, MessageButtons::YesNoCancel);
        QCOMPARE(boxes[0].owner, static_cast<QWidget*>(editor));
        QCOMPARE(ReadBytes(m_path), Utf16WithBom(fileText));
        const auto closings = m_frame->Closings();
        if (stays) {
            QVERIFY(closings.isEmpty());
            QVERIFY(editor->isVisible());
            QCOMPARE(editor->BoxText(), QStringLiteral("old\nx"));
            QCOMPARE(editor->windowTitle(), QStringLiteral("模範解答エディタ *"));
            return;
        }
        QCOMPARE(closings.size(), 1);
        QCOMPARE(closings[0].wParam, outcome);
        // Only a closing with outcome 1 carries text; after No the frame gets an empty string.
        QCOMPARE(closings[0].text, outcome == 1 ? fileText : QString());
        // The window object may outlive close(), so the event loop is given time to destroy it.
        QTRY_VERIFY(m_editor.isNull());
    }

    // An unchanged text closes without a question; Ctrl+Q closes as the close box does.
    void unchangedCloses() {
        CModelAnswerEditor* editor = Open(QStringLiteral("kept"));
        QCOMPARE(editor->windowTitle(), QStringLiteral("模範解答エディタ"));
        // Twice before the close request is handled: the frame hears of the end once.
        QTest::keyClick(editor->TextBox(), Qt::Key_Q, Qt::ControlModifier);
        QTest::keyClick(editor->TextBox(), Qt::Key_Q, Qt::ControlModifier);
        // Still visible, because the key only asks for the close; the window goes once the event
        // loop runs, after both keys have been handled.
        QVERIFY(editor->isVisible());
        QTRY_VERIFY(m_editor.isNull());
        QVERIFY(Questions().isEmpty());
        const auto closings = m_frame->Closings();
        QCOMPARE(closings.size(), 1);
        QCOMPARE(closings[0].wParam, 0);
    }

    // Typing marks the title; Ctrl+S writes the file and clears it; the fonts do not mark it.
    void titleFollowsChangesAndSaves() {
        WriteBytes(m_path, {});
        CModelAnswerEditor* editor = Open(QString());
        QCOMPARE(editor->BoxText(), QString());
        // Moves on from the current entry, so that the font size really changes before the title
        // is checked.
        editor->SizeBox()->setCurrentIndex(editor->SizeBox()->currentIndex() + 3);
        QCOMPARE(editor->windowTitle(), QStringLiteral("模範解答エディタ"));

        QTest::keyClick(editor->TextBox(), Qt::Key_A);
        QCOMPARE(editor->windowTitle(), QStringLiteral("模範解答エディタ *"));
        QTest::keyClick(editor->TextBox(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(editor->windowTitle(), QStringLiteral("模範解答エディタ"));
        QCOMPARE(editor->BoxText(), QStringLiteral("a"));
        QCOMPARE(ReadBytes(m_path), Bytes({0xFF, 0xFE, 'a', 0}));

        // Saving an empty box writes nothing and tells the frame to delete.
        QTest::keyClick(editor->TextBox(), Qt::Key_Backspace);
        // The save clears the change mark even though it writes nothing, which is why close() asks
        // no question and the file still holds the a.
        QTest::keyClick(editor->TextBox(), Qt::Key_S, Qt::ControlModifier);
        editor->close();
        QVERIFY(Questions().isEmpty());
        QCOMPARE(ReadBytes(m_path), Bytes({0xFF, 0xFE, 'a', 0}));
        QCOMPARE(m_frame->Closings().size(), 1);
        QCOMPARE(m_frame->Closings()[0].wParam, 2);
    }

    // Lines end in a line feed in the file and are lines in the box, whatever ended them.
    void linesShownAndSaved() {
        CModelAnswerEditor* editor =
            Open(QStringLiteral("one\u00A0\r\ntwo\nth\rree ") + Emoji(), 1);
        // The \r\n and the \n each end a line, while the lone \r inside three is dropped, which
        // makes 3 lines and not 4.
        QCOMPARE(editor->TextBox()->blockCount(), 3);
        // Qt's toPlainText turns a no-break space into an ordinary one. BoxText has to keep it, or
        // opening and saving would change the learner's text.
        QCOMPARE(editor->BoxText(), QStringLiteral("one\u00A0\ntwo\nthree ") + Emoji());
        // Shift+Enter starts a line too; the caret starts at the end.
        QTest::keyClick(editor->TextBox(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(editor->TextBox(), Qt::Key_Z);
        QTest::keyClick(editor->TextBox(), Qt::Key_S, Qt::ControlModifier);
        // Qt's text box normally puts a line separator character (U+2028) where Shift+Enter was
        // pressed; the file must hold a plain line feed there.
        QCOMPARE(ReadBytes(m_path), Utf16WithBom(QStringLiteral("one\u00A0\ntwo\nthree ") +
                                                 Emoji() + QStringLiteral("\nz")));
    }

    // The keys that play, step the ranges or edit, and the toolbar's buttons.
    void keysReachFrameRangeListAndBox() {
        CModelAnswerEditor* editor = Open(QStringLiteral("ab"), 0);
        QPlainTextEdit* box = editor->TextBox();
        QVERIFY(!editor->windowIcon().isNull());
        int buttons = 0;
        for (QAction* action : editor->ToolBar()->actions()) {
            // An action without stored data reads as 0 and is not one of the command buttons
            // counted here.
            if (action->data().toInt() == 0) continue;
            ++buttons;
            QVERIFY(!action->icon().isNull());
            QVERIFY(!action->toolTip().isEmpty());
        }
        QCOMPARE(buttons, 9);
        // Play mode 0, passed to Open above, shows as the one-way button.
        QVERIFY(ToolAction(editor, kModeOneWay)->isChecked());

        QTest::keyClick(box, Qt::Key_F2);
        // The toolbar follows the key at once and does not wait for the frame, which has not yet
        // received the command.
        QVERIFY(ToolAction(editor, kModeRepeat)->isChecked());
        QVERIFY(!ToolAction(editor, kModeOneWay)->isChecked());
        for (Qt::Key key : {Qt::Key_F9, Qt::Key_F12, Qt::Key_F3, Qt::Key_F1})
            QTest::keyClick(box, key);
        ToolAction(editor, kModeListOrder)->trigger();
        ToolAction(editor, kPlayStop)->trigger();
        // Posted: nothing has arrived while the keys were handled.
        QVERIFY(m_frame->Commands().isEmpty());
        // Five keys (F2, F9, F12, F3, F1) and then two toolbar actions, in the order they were
        // used.
        const QList<int> expected{kModeRepeat, kPlayStop,      kBackToRangeStart, kModeListOrder,
                                  kModeOneWay, kModeListOrder, kPlayStop};
        QTRY_COMPARE(m_frame->Commands(), expected);
        QVERIFY(ToolAction(editor, kModeListOrder)->isChecked());

        QTest::keyClick(box, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Down, Qt::ControlModifier);
        ToolAction(editor, EditorCommand::kNextRange)->trigger();
        // Unlike the frame's commands these are sent, not posted, so all three are here without
        // waiting.
        QCOMPARE(m_rangeList->received.size(), 3);
        QCOMPARE(m_rangeList->received[0].message, int(WM_APP_PREVIOUS_RANGE));
        QCOMPARE(m_rangeList->received[1].message, int(WM_APP_NEXT_RANGE));
        QCOMPARE(m_rangeList->received[2].message, int(WM_APP_NEXT_RANGE));
        QCOMPARE(box->toPlainText(), QStringLiteral("ab"));
        QCOMPARE(editor->windowTitle(), QStringLiteral("模範解答エディタ"));

        // Ctrl+X cuts nothing and Ctrl+Z undoes nothing; Ctrl+A, C and V work.
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->setText(QStringLiteral("before"));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        // With everything selected, a working cut would empty the box and replace the clipboard,
        // and the two checks below look for just that.
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(box->toPlainText(), QStringLiteral("ab"));
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("ab"));
        // Drops the selection; otherwise the typed c would replace ab instead of following it.
        box->moveCursor(QTextCursor::End);
        QTest::keyClick(box, Qt::Key_C);
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(box->toPlainText(), QStringLiteral("abc"));
        clipboard->setText(QStringLiteral("p\r\nq\rr"));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor->BoxText(), QStringLiteral("abcp\nqr"));
    }

    // A paste of 5000 characters (6000 code units) stays in the box whole; the
    // first 2000 code units are saved and returned.
    void longPaste() {
        CModelAnswerEditor* editor = Open(QString());
        const QString line = Emoji() + QStringLiteral("abc\r\n");
        QApplication::clipboard()->setText(line.repeated(1000));
        QTest::keyClick(editor->TextBox(), Qt::Key_V, Qt::ControlModifier);
        // A clipboard line has 7 units (2 for the emoji, 3 letters, \r\n) and 6 in the box, so the
        // box holds 6000 units, well over what a save keeps.
        QCOMPARE(editor->BoxText(), (Emoji() + QStringLiteral("abc\n")).repeated(1000));

        QTest::keyClick(editor->TextBox(), Qt::Key_S, Qt::ControlModifier);
        const QString saved = (Emoji() + QStringLiteral("abc\n")).repeated(334).left(2000);
        QCOMPARE(ReadBytes(m_path), Utf16WithBom(saved));
        editor->close();
        QCOMPARE(m_frame->Closings().size(), 1);
        QCOMPARE(m_frame->Closings()[0].wParam, 1);
        QCOMPARE(m_frame->Closings()[0].text, saved);
    }

    // The window reopens where and as large as it was, with the same font and size.
    void placeAndFontKept() {
        CModelAnswerEditor* editor = Open(QString());
        // The first opening shows the toolbar whole, not the stored 300 x 300.
        const int toolbarWidth = editor->ToolBar()->sizeHint().width();
        QVERIFY(editor->width() >= toolbarWidth);
        QVERIFY(editor->ToolBar()->width() >= toolbarWidth);
        QComboBox* fonts = editor->FontBox();
        QVERIFY(fonts->count() > 0);
        // Takes whatever face is last in the list, so the test does not depend on a particular
        // font being installed.
        const int face = fonts->count() - 1;
        fonts->setCurrentIndex(face);
        editor->SizeBox()->setCurrentText(QStringLiteral("14"));
        editor->move(10, 20);
        editor->resize(toolbarWidth + 20, 330);
        const QString faceName = fonts->currentText();
        QCOMPARE(editor->TextBox()->font().family(), faceName);
        // The list gives sizes in points, while the box's font is set in pixels, converted with
        // the box's own vertical resolution.
        QCOMPARE(editor->TextBox()->font().pixelSize(),
                 PointsToPixels(14, editor->TextBox()->logicalDpiY()));
        editor->close();
        // The first window must be gone before Open points m_editor at the second one.
        QTRY_VERIFY(m_editor.isNull());

        editor = Open(QString());
        QCOMPARE(editor->pos(), QPoint(10, 20));
        QCOMPARE(editor->size(), QSize(toolbarWidth + 20, 330));
        QCOMPARE(editor->FontBox()->currentText(), faceName);
        QCOMPARE(editor->SizeBox()->currentText(), QStringLiteral("14"));
        QCOMPARE(editor->TextBox()->font().family(), faceName);
    }

    // A stored face that is not installed and a size out of range fall back.
    void missingFontFallsBack() {
        WriteSetting(Setting::kEditorFont, QStringLiteral("Nowhere Sans Zz"));
        WriteSetting(Setting::kEditorFontSize, 99);
        CModelAnswerEditor* editor = Open(QStringLiteral("text"));
        QStringList faces;
        for (int i = 0; i < editor->FontBox()->count(); ++i)
            faces.append(editor->FontBox()->itemText(i));
        // An empty name matches nothing, so this gives the index of the default face, or -1 if the
        // font box does not list it.
        const qsizetype fallback =
            EntryStartingWith(faces, QString(), Setting::kEditorFont.defaultValue());
        QCOMPARE(editor->FontBox()->currentIndex(), fallback);
        // The default face is not installed either: another stands in for it.
        QCOMPARE(editor->TextBox()->font().family(),
                 fallback >= 0 ? faces[fallback]
                               : InstalledDisplayFace(Setting::kEditorFont.defaultValue()));
        QCOMPARE(editor->SizeBox()->currentText(), QStringLiteral("10"));
        QCOMPARE(editor->BoxText(), QStringLiteral("text"));
        editor->close();
        // Closing stores the font and size actually in use, so the unusable values are replaced
        // and do not come back at the next opening.
        QCOMPARE(ReadSetting(Setting::kEditorFontSize), 10);
        QVERIFY(ReadSetting(Setting::kEditorFont) != QStringLiteral("Nowhere Sans Zz"));
    }

    // A window frame owns the editor without being its parent: the frame can be
    // disabled while the editor takes input, and the editor goes with the frame.
    void ownedByTheFrameWindow() {
        auto frame = std::make_unique<QWidget>();
        frame->show();
        // Once exposed, the frame has a native window, which the transient parent check below
        // compares with.
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        // Held in a local pointer and not in m_editor, so that cleanup has no part in destroying
        // it: the frame has to do that.
        QPointer<CModelAnswerEditor> editor =
            OpenModelAnswerEditor(frame.get(), nullptr, m_path, QString(), 1);
        frame->setEnabled(false);

        QVERIFY(editor->isEnabled());
        QVERIFY(editor->parent() == nullptr);
        // With no QObject parent, this link between the native windows is what ties the editor to
        // the frame.
        QCOMPARE(editor->windowHandle()->transientParent(), frame->windowHandle());
        QTest::keyClick(editor->TextBox(), Qt::Key_B);
        QCOMPARE(editor->BoxText(), QStringLiteral("b"));
        // Without a range list pane the range buttons do nothing.
        QTest::keyClick(editor->TextBox(), Qt::Key_Up, Qt::ControlModifier);

        frame.reset();
        QVERIFY(editor.isNull());
    }
};

// Starts a full QApplication, which the widgets and the clipboard need.
QTEST_MAIN(TestModelAnswerEditor)
#include "test_model_answer_editor.moc"
