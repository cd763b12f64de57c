/*
 * Drives the real main frame with keys, commands, messages and drops, and checks what the user
 * would see: panes, focus, title, message boxes, settings and files beside the medium. One
 * TestWorld and its clips serve all tests, while each test gets a frame of its own. Dialogs are
 * replaced by handlers that return a prepared answer, and message boxes are collected until
 * TakeMessages() fetches them. Command states are refreshed at a later turn of the event loop, so
 * tests wait, process events or call RefreshStates() before they rely on them.
 */
#include "answers/dictation_session.h"
#include "answers/model_answer_editor.h"
#include "app/focus_cycle.h"
#include "app/help_document.h"
#include "app/main_frame.h"
#include "app/open_dialog.h"
#include "base/command_ids.h"
#include "dialogs/file_chooser.h"
#include "dialogs/one_str_dlg.h"
#include "dialogs/set_dialog.h"
#include "files/media_file_list.h"
#include "files/sidecar_paths.h"
#include "media_fixtures.h"
#include "paint_counter.h"
#include "platform/settings_store.h"
#include "playback/tool_sliders.h"
#include "playback/video_view.h"
#include "ranges/play_range.h"
#include "test_world.h"
#include "view/child_view.h"
#include "view/effect_sounds.h"
#include "widgets/auto_hide_panes.h"
#include "widgets/command_table.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

// Lets the enum be used as a column type in the focus tests' data.
Q_DECLARE_METATYPE(FocusPlace)

using namespace Qt::StringLiterals;

// Settings, files and saved layouts outlive a single test here, because the world is made once. A
// test that changes them in a way later tests would notice has to put them back.
class TestMainFrame : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestWorld> m_world;
    // Null after a test has closed the frame itself; the delete in cleanup() and in ReopenFrame()
    // then does nothing.
    CMainFrame* m_frame = nullptr;
    // Path of lesson/track1.wav, made once and shared, so a test that writes a file beside it
    // should remove that file again.
    QString m_clip;

    void Drop(const QList<QUrl>& urls) { m_frame->OpenDropped(urls); }
    QDockWidget* Pane(const char* caption) const {
        return m_frame->Pane(QString::fromLatin1(caption));
    }
    // Finds the button in the docked pane's title bar. While a pane is slid out, the slide panel
    // has a pin button of its own.
    QToolButton* PinButton(const char* caption) const {
        return Pane(caption)->titleBarWidget()->findChild<QToolButton*>(QStringLiteral("pin"));
    }
    // Where a pane slid out from the left edge lies when it is fully out.
    QRect SlidOutFromTheLeft(int extent) const {
        // The pane keeps its extent unless the view is narrower: with an extent of 200 and a view
        // 120 wide and 300 high the result is 120 by 300. The position is in the coordinates of
        // the view's parent, as geometry() gives it for the panel too.
        const QRect view = m_frame->MainView()->geometry();
        return QRect(view.topLeft(), QSize(qMin(extent, view.width()), view.height()));
    }
    // Builds a new frame from what is stored. Deleting the old one does not store its layout, so a
    // test that wants the layout kept closes the frame first and clears the pointer.
    void ReopenFrame() {
        delete m_frame;
        m_frame = new CMainFrame;
        m_frame->show();
        // A failed check here returns from this helper only, not from the test that called it.
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
    }

  private slots:
    // Runs once, before the first test. Settings must be written here already, as each frame built
    // by init() starts from them.
    void initTestCase() {
        m_world = std::make_unique<TestWorld>();
        WriteSetting(Setting::kVersion, 160);
        // These tests open the same clips again and again, each from its start;
        // coming back where a clip was left is tested with the drill.
        WriteSetting(Setting::kResume, 0);
        // track1 sorts before track2, so opening the folder plays this clip first.
        m_clip =
            MakeToneWav(m_world->Path(QStringLiteral("lesson")), QStringLiteral("track1.wav"), 1.5);
        MakeToneWav(m_world->Path(QStringLiteral("lesson")), QStringLiteral("track2.wav"), 1.5);
    }
    void init() {
        m_frame = new CMainFrame;
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
    }
    void cleanup() {
        delete m_frame;
        // A handler left behind could still refer to local variables of the test that has just
        // ended.
        SetOpenDialogHandler({});
        // Boxes that a test did not fetch would otherwise be counted by the next one.
        m_world->TakeMessages();
    }

    void menusCarryTheCommandsAndTheirKeys() {
        QStringList titles;
        for (QAction* menu : m_frame->menuBar()->actions())
            titles.append(menu->text());
        QCOMPARE(titles, (QStringList{"ファイル(&F)", "コマンド(&C)", "ウィンドウ(&V)", "設定(&S)",
                                      "お気に入り(&A)", "ヘルプ(&H)"}));
        // Texts and shortcuts are read from the command table, whose actions the menus share.
        CommandTable& commands = m_frame->Commands();
        QCOMPARE(commands.Action(Command::kSetStart)->text(), QStringLiteral("先頭セット"));
        QCOMPARE(commands.Action(Command::kSetStart)->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(commands.Action(Command::kNextFile)->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_N));
        // Eleven buttons, five separators and the sliders.
        QCOMPARE(m_frame->findChild<QToolBar*>(QStringLiteral("COrigToolSlid"))->actions().size(),
                 17);
        // These four panes are shown from the start; the Record pane is not.
        for (const char* pane : {"FileList", "Favorite", "RangeList", "Video"}) {
            QDockWidget* dock = m_frame->Pane(QString::fromLatin1(pane));
            QVERIFY(dock);
            QCOMPARE(dock->windowTitle(), QString::fromLatin1(pane));
            QVERIFY(dock->isVisible());
        }
    }

    // A medium whose name takes the file system's 255 bytes has a model answer
    // name one byte too long: the save fails, says which file, and the
    // indicator does not claim a file that is not there.
    void aModelAnswerThatCannotBeWrittenIsNotShownAsSaved() {
        // 251 letters and ".wav" make 255 bytes; with ".fofk" in its place the name has 256.
        const QString longest = MakeToneWav(m_world->Path(QStringLiteral("long names")),
                                            QString(251, u'a') + QStringLiteral(".wav"), 1.0);
        QVERIFY(!longest.isEmpty());
        m_frame->OpenPath(longest, std::nullopt);
        // Drops whatever the opening itself may have reported, so that the count below concerns
        // the save alone.
        m_world->TakeMessages();
        m_frame->Dictation().PasteText(u"abc");
        m_frame->OnCommand(Command::kSaveModelAnswer);
        const auto shown = m_world->TakeMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("err"));
        QVERIFY2(shown[0].text.contains(ModelAnswerPath(longest)), qPrintable(shown[0].text));
        QVERIFY(!QFile::exists(ModelAnswerPath(longest)));
        // The view's answer stands for the saved file and the session's for the text in memory, so
        // after a failed save only the session has one.
        QCOMPARE(m_frame->MainView()->ModelAnswer(), std::nullopt);
        QVERIFY(m_frame->Dictation().HasModelAnswer()); // test mode still uses it

        // The same sound under a short name can be saved, which shows that the length of the name
        // was the obstacle.
        const QString writable = m_world->Path(QStringLiteral("long names/short.wav"));
        QVERIFY(QFile::copy(longest, writable));
        m_frame->OpenPath(writable, std::nullopt);
        m_frame->Dictation().PasteText(u"abc");
        m_frame->OnCommand(Command::kSaveModelAnswer);
        QCOMPARE(m_frame->MainView()->ModelAnswer(), std::optional<QString>(u"abc"_s));
    }

    // List-order study goes on past a file that cannot be played.
    void theNextFileAfterOneThatFailedToOpen() {
        const QString folder = m_world->Path(QStringLiteral("one broken"));
        // Sorts before "2 good.wav", so opening the folder tries the unplayable file first.
        WriteBytes(folder + QStringLiteral("/1 broken.wav"), "not a sound");
        const QString good = MakeToneWav(folder, QStringLiteral("2 good.wav"), 1.0);
        m_frame->OpenPath(folder, false);
        QVERIFY(!m_frame->PlaybackPart().Player().IsOpen());
        m_world->TakeMessages();
        // Brings the states up to date at once instead of at the next turn of the event loop.
        m_frame->Commands().RefreshStates();
        // Both commands depend on the list and not on an open medium; otherwise a broken file
        // would be a dead end.
        QVERIFY(m_frame->Commands().Action(Command::kNextFile)->isEnabled());
        QVERIFY(m_frame->Commands().Action(Command::kPreviousFile)->isEnabled());
        QVERIFY(m_frame->OnCommand(Command::kNextFile));
        QCOMPARE(m_frame->PlaybackPart().Player().MediaPath(), good);
    }

    // The picture is 160 by 120. In a pane of 400 by 150 the height limits the scale to 1.25,
    // giving 200 by 150 with (400 - 200) / 2 = 100 left over on each side. In a pane of 200 by 300
    // the width limits it to 1.25, with 75 above and below.
    void theVideoKeepsItsShape_data() {
        QTest::addColumn<QSize>("pane");
        QTest::addColumn<QRect>("place");
        QTest::newRow("wider pane: bars left and right")
            << QSize(400, 150) << QRect(100, 0, 200, 150);
        QTest::newRow("taller pane: bars above and below")
            << QSize(200, 300) << QRect(0, 75, 200, 150);
        QTest::newRow("the picture's own shape") << QSize(320, 240) << QRect(0, 0, 320, 240);
    }
    void theVideoKeepsItsShape() {
        QFETCH(QSize, pane);
        QFETCH(QRect, place);
        QCOMPARE(PictureRect(QSize(160, 120), pane), place);

        CVideoView view;
        QImage red(160, 120, QImage::Format_RGB32);
        red.fill(Qt::red);
        view.SetFrameSource([red] { return red; });
        view.resize(pane);
        // grab() paints the widget into a pixmap, so the view need not be shown.
        const QImage shown = view.grab().toImage();
        QCOMPARE(shown.pixelColor(place.center()), QColor(Qt::red));
        // Samples the middle of the left bar, x = 50 in the first row. Rows without such a bar
        // skip the check.
        if (place.left() > 0)
            QVERIFY(shown.pixelColor(place.left() / 2, place.center().y()) != QColor(Qt::red));
        // Likewise for the bar above, y = 37 in the second row.
        if (place.top() > 0)
            QVERIFY(shown.pixelColor(place.center().x(), place.top() / 2) != QColor(Qt::red));
    }

    void theEditorWaitsForAMarkerDragToEnd() {
        m_frame->OpenPath(m_clip, std::nullopt);
        CChildView* view = m_frame->MainView();
        // The point has to hit the end marker; the check after the press confirms that a drag has
        // begun.
        const QPoint endMarker(view->Bar().MarkerLeft(DragMarker::End) + 35, 140);
        QTest::mousePress(view, Qt::LeftButton, {}, endMarker);
        QVERIFY(view->IsDragging() != DragMarker::None);
        // While the button is down the command has no effect, and it is not remembered: after the
        // release it has to be given again.
        m_frame->OnCommand(Command::kEditModelAnswer);
        QVERIFY(!m_frame->Dictation().IsEditorOpen());
        QTest::mouseRelease(view, Qt::LeftButton, {}, endMarker);

        m_frame->OnCommand(Command::kEditModelAnswer);
        QVERIFY(m_frame->Dictation().IsEditorOpen());
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<CModelAnswerEditor*>(window)) window->close();
        }
        // The session learns of the closed editor only as events are handled, hence the waiting
        // check.
        QTRY_VERIFY(!m_frame->Dictation().IsEditorOpen());
    }

    // A disabled menu action stops only the menu and its key. Direct calls and posted messages do
    // not pass through it, so OnCommand() has to refuse by itself when no medium is open.
    void commandsNeedAnOpenMediumWhicheverWayTheyCome() {
        QVERIFY(!m_frame->Commands().IsEnabled(Command::kBackToRangeStart));
        QVERIFY(!m_frame->OnCommand(Command::kBackToRangeStart));
        // Posting only queues the command; it is carried out, and has to be refused, in
        // processEvents() below.
        PostAppCommand(m_frame, Command::kPlayStop); // a posted command after the medium closed
        QTest::keyClick(m_frame, Qt::Key_F9);
        QCoreApplication::processEvents();
        QVERIFY(!m_frame->PlaybackPart().Player().IsOpen());

        m_frame->OpenPath(m_clip, std::nullopt);
        QVERIFY(m_frame->PlaybackPart().Player().IsOpen());
        QVERIFY(!m_frame->PlaybackPart().Player().IsStopped());
        QCoreApplication::processEvents(); // the states follow at the next turn of the event loop
        QTest::keyClick(m_frame, Qt::Key_F9); // play / stop by key
        QVERIFY(m_frame->PlaybackPart().Player().IsStopped());
        QVERIFY(!m_frame->Commands().Action(Command::kPlayStop)->isChecked());
        // Sent, not posted: the command has run by the time the call returns, and the play button
        // already shows it.
        SendAppCommand(m_frame, Command::kPlayStop);
        QVERIFY(!m_frame->PlaybackPart().Player().IsStopped());
        QVERIFY(m_frame->Commands().Action(Command::kPlayStop)->isChecked());

        SendAppMessage(m_frame, WM_APP_CLOSE_MEDIA);
        // This time a medium was open before, so state left over from it must not let the command
        // through.
        PostAppCommand(m_frame, Command::kBackToRangeStart);
        QCoreApplication::processEvents();
        QVERIFY(!m_frame->PlaybackPart().Player().IsOpen());
    }

    void commandStatesFollowWhatThePlaybackDoesByItself() {
        // A one-way range ends by itself: the play button pops up.
        m_frame->OnCommand(Command::kModeOneWay);
        m_frame->OpenPath(m_clip, std::nullopt);
        QAction* playStop = m_frame->Commands().Action(Command::kPlayStop);
        QTRY_VERIFY(playStop->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(m_frame->PlaybackPart().Player().IsStopped(), 5000);
        QTRY_VERIFY(!playStop->isChecked());

        // List order reaches a file with a model answer: Ctrl+T works at once.
        const QString folder = m_world->Path(QStringLiteral("answered"));
        // This clip ends after 0.6 seconds, which makes list order go on to the second. That one
        // lasts 4 seconds, leaving time to try the key while it plays.
        MakeToneWav(folder, QStringLiteral("1 plain.wav"), 0.6);
        const QString answered = MakeToneWav(folder, QStringLiteral("2 answered.wav"), 4.0);
        // The model answer lies beside its medium, with the same base name and the ending .fofk.
        WriteBytes(folder + QStringLiteral("/2 answered.fofk"),
                   Utf16WithBom(QStringLiteral("It's 5 o'clock.")));
        m_frame->OnCommand(Command::kModeListOrder);
        m_frame->OpenPath(folder, false);
        QAction* testMode = m_frame->Commands().Action(Command::kTestMode);
        // The first file has no model answer, so there is nothing to test against yet.
        QVERIFY(!testMode->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(m_frame->PlaybackPart().Player().MediaPath(), answered, 5000);
        // No command is given here: the state has to follow the change of file that the playback
        // made by itself.
        QTRY_VERIFY(testMode->isEnabled());
        QTest::keyClick(m_frame->MainView(), Qt::Key_T, Qt::ControlModifier);
        QVERIFY(testMode->isChecked());
        m_frame->OnCommand(Command::kModeRepeat);
    }

    void f3StoresThePlayRangeBesideTheMedium() {
        // Takes the place of the name dialog and enters "Intro". The earlier handler is kept and
        // put back before the checks, so a failed check cannot leave this one in force.
        const TextEntryHandler previous = SetTextEntryHandler([](const TextEntryRequest&) {
            return std::optional<QString>(QStringLiteral("Intro"));
        });
        QVERIFY(m_frame->OpenMedia(m_clip));
        // Lets the command states follow the opening; the key would do nothing while its command
        // is still disabled.
        QCoreApplication::processEvents();
        QTest::keyClick(m_frame->MainView(), Qt::Key_F3);
        SetTextEntryHandler(previous);
        const QString rangeFile = RangeFilePath(m_clip);
        const QByteArray bytes = ReadBytes(rangeFile);
        // The clip is shared, so its range file is read into memory and removed before anything is
        // compared.
        QFile::remove(rangeFile);
        const QString duration = QString::number(m_frame->PlaybackPart().Player().Duration());
        // One line holds one range: name, start and end with the same separator between them. With
        // no markers set, the range is the whole medium, from 0 to its duration.
        QCOMPARE(bytes, Utf16WithBom(QStringLiteral("Intro●御●目●0●御●目●%1\n").arg(duration)));
        // The indicator was lit by the save and is not affected by the removal of the file above.
        QCOMPARE(m_frame->MainView()->HasRangeListIndicator(), true);
    }

    void aTypedAnswerIsSavedAndThenTypedInTestMode() {
        const QString folder = m_world->Path(QStringLiteral("typed"));
        const QString clip = MakeToneWav(folder, QStringLiteral("a.wav"), 1.0);
        QVERIFY(m_frame->OpenMedia(clip));
        QWidget* view = m_frame->MainView();
        m_frame->activateWindow();
        view->setFocus();
        // The Ctrl keys below are shortcuts, which Qt matches against the active window, so the
        // focus must have arrived first.
        QTRY_VERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_O, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_K);
        QTest::keyClick(view, Qt::Key_Period);
        QCOMPARE(m_frame->Dictation().Typed(), QStringLiteral("Ok."));
        QTRY_VERIFY(m_frame->Commands().Action(Command::kCopyInput)->isEnabled());
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        // Byte order mark FF FE and then three characters of two bytes each, low byte first: 2 + 3
        // * 2 = 8. The length is given because the text contains zero bytes, at which a plain
        // string would end.
        QCOMPARE(ReadBytes(folder + QStringLiteral("/a.fofk")), QByteArray("\xFF\xFE"
                                                                           "O\0k\0.\0",
                                                                           8));
        QVERIFY(m_frame->MainView()->ModelAnswer().has_value()); // the indicator lights

        QTest::keyClick(view, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(m_frame->Commands().Action(Command::kTestMode)->isChecked());
        // Test mode accepts the letter without Shift and enters it as the answer has it. The wrong
        // X adds nothing, and the full stop is filled in by itself, so O, X, K give "Ok.".
        QTest::keyClick(view, Qt::Key_O);
        QTest::keyClick(view, Qt::Key_X); // a miss
        QTest::keyClick(view, Qt::Key_K);
        QCOMPARE(m_frame->Dictation().Typed(), QStringLiteral("Ok."));
        // With saving disabled, the text typed in a test cannot replace the answer it is tested
        // against.
        QVERIFY(!m_frame->Commands().Action(Command::kSaveModelAnswer)->isEnabled());
    }

    void theEditorWritesAnAnswerThatTestModeThenChecks() {
        const QString folder = m_world->Path(QStringLiteral("edited"));
        const QString clip = MakeToneWav(folder, QStringLiteral("a.wav"), 1.0);
        QVERIFY(m_frame->OpenMedia(clip));
        // The command is enabled only after the opening has been followed by a turn of the event
        // loop.
        QTRY_VERIFY(m_frame->Commands().Action(Command::kEditModelAnswer)->isEnabled());
        QVERIFY(m_frame->OnCommand(Command::kEditModelAnswer));
        // The editor is a window of its own, so it is looked for among the top-level widgets.
        CModelAnswerEditor* editor = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<CModelAnswerEditor*>(window)) editor = found;
        QVERIFY(editor);
        // The open editor locks the frame against input, but it does not close the medium.
        QVERIFY(!m_frame->isEnabled());
        QVERIFY(m_frame->PlaybackPart().Player().IsOpen()); // playback goes on
        editor->TextBox()->setPlainText(QStringLiteral("Hi!\nBye."));
        // Answers the question that close() brings up. The usual answer is put back at once,
        // because the world is shared with later tests.
        m_world->SetAnswer(MessageAnswer::Yes);
        editor->close(); // asks to save: yes
        m_world->SetAnswer(MessageAnswer::Ok);
        QTRY_VERIFY(m_frame->isEnabled());
        QCOMPARE(ReadBytes(folder + QStringLiteral("/a.fofk")),
                 Utf16WithBom(QStringLiteral("Hi!\nBye.")));
        // The file is saved, but the command state has not caught up. The key must then neither
        // start test mode nor be typed as a letter.
        QTest::keyClick(m_frame->MainView(), Qt::Key_T, Qt::ControlModifier); // not yet enabled
        QCOMPARE(m_frame->Dictation().Typed(), QString());
        QTRY_VERIFY(m_frame->Commands().Action(Command::kTestMode)->isEnabled());
        QTest::keyClick(m_frame->MainView(), Qt::Key_T, Qt::ControlModifier);
        QVERIFY(m_frame->Dictation().IsTestMode());
        // Only the five letters are typed; the exclamation mark, the line break and the full stop
        // come by themselves.
        for (const Qt::Key key : {Qt::Key_H, Qt::Key_I, Qt::Key_B, Qt::Key_Y, Qt::Key_E})
            QTest::keyClick(m_frame->MainView(), key);
        QCOMPARE(m_frame->Dictation().Typed(), QStringLiteral("Hi!\nBye."));
    }

    void settingsAreStoredAndAppliedAtOnce() {
        QVERIFY(m_frame->OpenMedia(m_clip));
        // Stands in for the dialog being confirmed with this draft. Fields not set here keep the
        // draft's own defaults.
        SetSettingsDialogHandler([](const SettingsDialogRequest&) {
            SettingsDraft draft;
            draft.titleCaption = true;
            draft.speedChange = true;
            draft.effectSet = 1;
            draft.backColour = QColor(0, 0, 128);
            return std::optional<SettingsDraft>(draft);
        });
        QVERIFY(m_frame->OnCommand(Command::kSettings));
        SetSettingsDialogHandler({});
        // From here on the same frame is checked, without reopening it: the settings must act on
        // what is already open.
        QCOMPARE(m_frame->windowTitle(), QStringLiteral("track1.wav - タルヴァン"));
        QCOMPARE(ReadSetting(Setting::kEffect), 1);
        QCOMPARE(m_frame->MainView()->Effects()->EffectSet(), 1);
        m_frame->MainView()->setFocus();
        QTRY_COMPARE(m_frame->MainView()->BackgroundColour(), QColor(0, 0, 128));
        QVERIFY(m_frame->findChild<CToolSliders*>()->Sliders().SpeedChangeEnabled());
        // Later frames read the same store, so the changed settings are put back by hand.
        WriteSetting(Setting::kTitleCaption, 0);
        WriteSetting(Setting::kSpeedChange, 0);
        WriteSetting(Setting::kEffect, 0);
        WriteSetting(Setting::kBackColour, 0xFFFFFF);
    }

    // Alt+Up / Alt+Down move the speed knob one step and the medium's speed
    // with it, only while speed change is on and a medium is open.
    void theSpeedKeysStepTheSpeedWithinItsScale() {
        CommandTable& commands = m_frame->Commands();
        QCOMPARE(commands.Action(Command::kSpeedUp)->text(), QStringLiteral("速度を上げる"));
        QCOMPARE(commands.Action(Command::kSpeedDown)->text(), QStringLiteral("速度を下げる"));
        QCOMPARE(commands.Action(Command::kSpeedUp)->shortcut(),
                 QKeySequence(Qt::ALT | Qt::Key_Up));
        QCOMPARE(commands.Action(Command::kSpeedDown)->shortcut(),
                 QKeySequence(Qt::ALT | Qt::Key_Down));
        // Index 1 is the second menu of the bar, the one with the commands.
        QVERIFY(m_frame->menuBar()->actions()[1]->menu()->actions().contains(
            commands.Action(Command::kSpeedUp)));

        auto* sliders = m_frame->findChild<CToolSliders*>();
        const MediaPlayer& player = m_frame->PlaybackPart().Player();
        // Gives the position only if the knob and the player agree, and otherwise -1, which no
        // comparison below expects. Each check thus covers both.
        const auto speed = [&] {
            const int position = sliders->Sliders().Position(Slider::Speed);
            return player.SpeedPosition() == position ? position : -1;
        };
        sliders->SetSpeedChangeEnabled(true);
        // Speed change alone is not enough: without a medium the command is refused.
        QVERIFY(!m_frame->OnCommand(Command::kSpeedUp)); // nothing open
        QVERIFY(m_frame->OpenMedia(m_clip));
        QTRY_VERIFY(commands.Action(Command::kSpeedUp)->isEnabled());
        // Kept to show that Alt+Up changes the speed only and leaves the play range alone.
        const QString range = m_frame->findChild<CPlayRange*>()->Ranges().CurrentRange();
        QTest::keyClick(m_frame->MainView(), Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(speed(), SpeedVolumeSliders::kNormalSpeed + 1);
        QCOMPARE(m_frame->findChild<CPlayRange*>()->Ranges().CurrentRange(), range);
        QTest::keyClick(m_frame->MainView(), Qt::Key_Down, Qt::AltModifier);
        QTest::keyClick(m_frame->MainView(), Qt::Key_Down, Qt::AltModifier);
        // One step up and two down end one below normal.
        QCOMPARE(speed(), SpeedVolumeSliders::kNormalSpeed - 1);
        // More steps than the scale has, so the end is reached from any position. A step at the
        // end still counts as carried out, but the knob stays where it is.
        for (int step = 0; step < SpeedVolumeSliders::kSpeedMax + 5; ++step)
            QVERIFY(m_frame->OnCommand(Command::kSpeedUp));
        QCOMPARE(speed(), SpeedVolumeSliders::kSpeedMax);
        for (int step = 0; step < SpeedVolumeSliders::kSpeedMax + 5; ++step)
            QVERIFY(m_frame->OnCommand(Command::kSpeedDown));
        QCOMPARE(speed(), 0);

        sliders->SetSpeedChangeEnabled(false);
        QVERIFY(!m_frame->OnCommand(Command::kSpeedUp));
        QVERIFY(!commands.Action(Command::kSpeedUp)->isEnabled());
        // Switching speed change off blocks the commands but does not move the knob or the
        // medium's speed.
        QCOMPARE(speed(), 0);
    }

    // The answer is read from a.fofk at the opening. The view must hold a text of its own, as it
    // may still paint after the playback has let go of the medium.
    void theViewKeepsItsOwnModelAnswer() {
        const QString folder = m_world->Path(QStringLiteral("kept"));
        const QString clip = MakeToneWav(folder, QStringLiteral("a.wav"), 1.0);
        WriteBytes(folder + QStringLiteral("/a.fofk"),
                   Utf16WithBom(QStringLiteral("Good morning.")));
        QVERIFY(m_frame->OpenMedia(clip));
        // Closed without a reset, as when the frame goes: the view's answer stays valid.
        m_frame->PlaybackPart().Player().CloseMedia(false);
        QCOMPARE(m_frame->MainView()->ModelAnswer(),
                 std::optional<QString>(QStringLiteral("Good morning.")));
    }

    // The handler adds 300 commands to the table that is running it. Storage that grows may move
    // its entries, so the handler must not be run from a place that can go away beneath it.
    void aCommandMayAddCommandsWhileItRuns() {
        CommandTable table(nullptr);
        QStringList ran;
        // Captured by value, so the string lives inside the handler. If the handler were destroyed
        // while running, the text appended at its end would no longer be valid.
        const QString note = QStringLiteral("favorites menu rebuilt");
        table.Add({1, QStringLiteral("rebuild"), {}, [&table, &ran, note] {
                       for (int id = 35001; id <= 35300; ++id)
                           table.Add({id, QString::number(id)});
                       ran.append(
                           note); // the running handler's own state outlives the table's growth
                   }});
        QVERIFY(table.OnCommand(1));
        QCOMPARE(ran, QStringList{note});
        // The last command added is there and enabled, although it was given no handler and no
        // text beyond its number.
        QVERIFY(table.IsEnabled(35300));
    }

    void theViewHasTheKeysAfterEveryOpening_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a folder") << QStringLiteral("lesson") << true;
        QTest::newRow("a file") << QStringLiteral("lesson/track2.wav") << true;
        // Even when nothing can be opened the keys have to come back to the view.
        QTest::newRow("nothing playable") << QStringLiteral("nowhere.txt") << false;
    }
    void theViewHasTheKeysAfterEveryOpening() {
        QFETCH(QString, path);
        QFETCH(bool, opens);
        QWidget elsewhere; // the wait dialog or a message box took the activation
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        m_frame->OpenPath(m_world->Path(path), false);
        QCOMPARE(m_frame->PlaybackPart().Player().IsOpen(), opens);
        // The window system grants the activation with a delay, so it is waited for; the focus
        // widget is meaningful only after that.
        QTRY_COMPARE(QApplication::activeWindow(), m_frame);
        QCOMPARE(QApplication::focusWidget(), m_frame->MainView());
        // The key goes to whatever has the focus, which shows that the shortcuts work there
        // without a click first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QVERIFY(m_frame->Commands().Action(Command::kModeOneWay)->isChecked());
        m_frame->OnCommand(Command::kModeRepeat);
    }

    // The bar was active for the earlier medium. When the next opening fails it goes inactive, and
    // without a repaint the old bar would stay on the screen.
    void aFailedOpeningRedrawsTheView() {
        QVERIFY(m_frame->OpenMedia(m_clip));
        QVERIFY(m_frame->MainView()->Bar().IsActive());
        // A repaint still pending from here would be counted below and hide a missing one.
        QCoreApplication::processEvents(); // the opening's own repaint
        const QString broken = m_world->Path(QStringLiteral("broken.wav"));
        WriteBytes(broken, "not a wave");
        PaintCounter painted(m_frame->MainView());
        QVERIFY(!m_frame->OpenMedia(broken));
        QTRY_VERIFY(painted.count > 0);
        QVERIFY(!m_frame->MainView()->Bar().IsActive());
        // One failure, one box.
        QCOMPARE(m_world->TakeMessages().size(), 1);
    }

    void aFloatingPaneComesBackAboveTheFrameAndTakesTheFocus() {
        Pane("RangeList")->setFloating(true);
        m_frame->close();
        // The pointer is cleared after close(), so that ReopenFrame() does not delete the frame
        // again.
        m_frame = nullptr;
        ReopenFrame();
        QDockWidget* ranges = Pane("RangeList");
        QVERIFY(ranges->isFloating());
        QVERIFY(ranges->isVisible());
        // The transient parent is what makes the window system keep the floating pane above the
        // frame.
        QTRY_COMPARE(ranges->windowHandle()->transientParent(), m_frame->windowHandle());

        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
        m_frame->MainView()->setFocus();
        // Backwards from the view comes the last shown pane of the round, here the floating one.
        // The focus has to cross into another window, so the active window is checked as well.
        QTest::keyClick(m_frame->MainView(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::activeWindow(), ranges);
        QVERIFY(ranges->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::activeWindow(), m_frame);
        QCOMPARE(QApplication::focusWidget(), m_frame->MainView());
        // Removes the layout stored by close(), so that the next frame does not start with a
        // floating pane.
        DeleteWorkspaceState();
    }

    void panesGiveWayToTheViewAndComeBack() {
        QDockWidget* files = Pane("FileList");
        QTRY_VERIFY(files->width() > 150);
        const int extent = files->width();
        // Too small for all panes at their widths. The view keeps its smallest size and the panes
        // give way.
        m_frame->resize(249, 208);
        QTRY_VERIFY(m_frame->MainView()->width() >= PositionBar::kSmallestView.width());
        QVERIFY(m_frame->MainView()->height() >= PositionBar::kSmallestView.height());
        m_frame->resize(900, 600);
        // The pane remembers the width it had before it was squeezed and takes it back exactly.
        QTRY_COMPARE(files->width(), extent);
    }

    // A larger frame gives the Video pane a fifth of its width and two fifths
    // of its height, not only the view; made smaller again, the pane goes back
    // to its width. A layout saved that large comes back as it was.
    void theVideoPaneTakesItsShareOfALargerFrame() {
        QDockWidget* video = Pane("Video");
        QTRY_VERIFY(video->width() > 150);
        const QSize before = video->size();
        m_frame->resize(1600, 1000);
        // A fifth of 1600 is 320, and two fifths of 1000 are 400; 8 pixels of slack are allowed in
        // each.
        QTRY_VERIFY(video->width() >= 1600 / 5 - 8);
        QTRY_VERIFY(video->height() >= 1000 * 2 / 5 - 8);
        QVERIFY(m_frame->MainView()->width() > video->width());
        m_frame->resize(900, 600);
        // Only the width is compared with the earlier one, not the height.
        QTRY_COMPARE(video->width(), before.width());

        m_frame->resize(1600, 1000);
        QTRY_VERIFY(video->width() >= 1600 / 5 - 8);
        const QSize saved = video->size();
        m_frame->close();
        m_frame = nullptr;
        ReopenFrame();
        // The saved size is taken as it is. Giving the pane its share once more on top of it would
        // make it grow with each start.
        QTRY_COMPARE(Pane("Video")->size(), saved);
        DeleteWorkspaceState();
    }

    // Opened from the Window menu, the Record pane is as wide as it asks to
    // be, so that its sentences' names are not cut to their numbers.
    void theRecordPaneOpensWideEnoughForItsNames() {
        QDockWidget* record = Pane("Record");
        QVERIFY(!record->isVisible());
        QVERIFY(m_frame->OnCommand(Command::kToggleRecordPane));
        QTRY_VERIFY(record->isVisible());
        // Compares the content with its own size hint, since the dock's width may include more
        // than the content.
        QTRY_VERIFY(record->widget()->width() >= record->widget()->sizeHint().width());
        QVERIFY(m_frame->MainView()->width() >= PositionBar::kSmallestView.width());
        DeleteWorkspaceState();
    }

    void playModesAreRadioLikeChecks() {
        QTest::keyClick(m_frame, Qt::Key_F1);
        QCOMPARE(m_frame->PlaybackPart().Controller().Mode(), PlayMode::OneWay);
        QVERIFY(m_frame->Commands().Action(Command::kModeOneWay)->isChecked());
        // Choosing a mode clears the mark of the one before, although the marks are separate
        // checkable actions.
        QVERIFY(!m_frame->Commands().Action(Command::kModeRepeat)->isChecked());
        m_frame->OnCommand(Command::kModeListOrder);
        QVERIFY(m_frame->Commands().Action(Command::kModeListOrder)->isChecked());
        m_frame->close(); // closing stores the mode
        m_frame = nullptr;
        // The setting holds a number for the mode: 2 is list order.
        QCOMPARE(ReadSetting(Setting::kRepType), 2);
        m_frame = new CMainFrame;
        // A new frame takes the mode from the setting; it need not be shown for that.
        QCOMPARE(m_frame->PlaybackPart().Controller().Mode(), PlayMode::ListOrder);
    }

    // The round is view, favorites, file list, range list and back to the view, and hidden panes
    // are left out. With only the ranges shown, both directions lead from the view to them and
    // back.
    void focusCycle_data() {
        QTest::addColumn<FocusPlace>("from");
        QTest::addColumn<bool>("favorites");
        QTest::addColumn<bool>("fileList");
        QTest::addColumn<bool>("rangeList");
        QTest::addColumn<FocusPlace>("forward");
        QTest::addColumn<FocusPlace>("backward");
        using enum FocusPlace;
        QTest::newRow("view, all shown")
            << MainView << true << true << true << Favorites << RangeList;
        // With no pane to go to, the focus stays in the view.
        QTest::newRow("view, none shown")
            << MainView << false << false << false << MainView << MainView;
        QTest::newRow("view, only ranges")
            << MainView << false << false << true << RangeList << RangeList;
        QTest::newRow("ranges, only ranges")
            << RangeList << false << false << true << MainView << MainView;
        QTest::newRow("favorites") << Favorites << true << true << true << FileList << MainView;
        QTest::newRow("favorites, no file list")
            << Favorites << true << false << true << RangeList << MainView;
        QTest::newRow("file list") << FileList << true << true << true << RangeList << Favorites;
        QTest::newRow("file list alone")
            << FileList << false << true << false << MainView << MainView;
        QTest::newRow("ranges") << RangeList << true << true << true << MainView << FileList;
        QTest::newRow("ranges, no file list")
            << RangeList << true << false << true << MainView << Favorites;
        // From a place outside the round, both directions lead to the view.
        QTest::newRow("elsewhere") << Other << true << true << true << MainView << MainView;
    }
    void focusCycle() {
        QFETCH(FocusPlace, from);
        QFETCH(bool, favorites);
        QFETCH(bool, fileList);
        QFETCH(bool, rangeList);
        QFETCH(FocusPlace, forward);
        QFETCH(FocusPlace, backward);
        // The record pane is not named here and counts as hidden, so that backwards from the view
        // comes the range list.
        const VisiblePanes visible{favorites, fileList, rangeList};
        QCOMPARE(NextFocusPlace(from, visible, true), forward);
        QCOMPARE(NextFocusPlace(from, visible, false), backward);
    }

    // The record pane comes last in the round, when it is shown.
    void focusCycleEndsAtTheRecordPane() {
        using enum FocusPlace;
        const VisiblePanes all{true, true, true, true};
        QCOMPARE(NextFocusPlace(RangeList, all, true), Record);
        QCOMPARE(NextFocusPlace(Record, all, true), MainView);
        QCOMPARE(NextFocusPlace(Record, all, false), RangeList);
        QCOMPARE(NextFocusPlace(MainView, all, false), Record);
        const VisiblePanes recordAlone{false, false, false, true};
        QCOMPARE(NextFocusPlace(MainView, recordAlone, true), Record);
        QCOMPARE(NextFocusPlace(Record, recordAlone, false), MainView);
    }

    void tabMovesTheFocusThroughTheVisiblePanes() {
        m_frame->activateWindow();
        m_frame->MainView()->setFocus();
        // With these two hidden, one Tab from the view must pass over them and reach the range
        // list.
        for (const char* pane : {"Favorite", "FileList"})
            m_frame->Pane(QString::fromLatin1(pane))->hide();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(
            m_frame->Pane(QStringLiteral("RangeList"))->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), m_frame->MainView());
        // The command shows the hidden pane again, and its mark follows without a refresh from
        // here.
        m_frame->OnCommand(Command::kToggleFileListPane);
        QVERIFY(m_frame->Pane(QStringLiteral("FileList"))->isVisible());
        QVERIFY(m_frame->Commands().Action(Command::kToggleFileListPane)->isChecked());
    }

    void droppingOpensOneItemOnly() {
        // The number of items alone is refused: the first is a playable clip, yet it is not
        // opened.
        Drop({QUrl::fromLocalFile(m_clip),
              QUrl::fromLocalFile(m_world->Path(QStringLiteral("x.wav")))});
        const auto shown = m_world->TakeMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text,
                 QStringLiteral("１ファイル ｏｒ １フォルダのみドロップしてください"));
        QVERIFY(!m_frame->PlaybackPart().Player().IsOpen());

        // A dropped folder brings no choice about subfolders of its own, so the stored setting
        // applies and is noted as the last one used.
        WriteSetting(Setting::kSubSeek, 1);
        Drop({QUrl::fromLocalFile(m_world->Path(QStringLiteral("lesson")))});
        QCOMPARE(m_frame->FileList().Files().size(), 2);
        // The first file of the list is opened.
        QCOMPARE(m_frame->PlaybackPart().Player().MediaPath(), m_clip);
        QCOMPARE(ReadSetting(Setting::kLastSubSeek), 1);
    }

    // The handler stands in for the dialog: it notes the folder it is given and returns a choice.
    // An empty choice means cancelled; a chosen file is opened and its folder is stored for the
    // next time.
    void openDialog() {
        WriteSetting(Setting::kOpenFolder, m_world->Path(QStringLiteral("start")));
        QDir().mkpath(m_world->Path(QStringLiteral("start")));
        QString startedIn;
        SetOpenDialogHandler([&](QWidget*, const QString& start) {
            startedIn = start;
            return OpenDialogChoice{};
        });
        m_frame->OnCommand(Command::kOpen);
        QCOMPARE(startedIn, m_world->Path(QStringLiteral("start")));
        QCOMPARE(ReadSetting(Setting::kOpenFolder),
                 m_world->Path(QStringLiteral("start"))); // cancelled: nothing changes

        SetOpenDialogHandler([&](QWidget*, const QString&) {
            return OpenDialogChoice{m_clip, {}};
        });
        m_frame->OnCommand(Command::kOpen);
        QCOMPARE(m_frame->FileList().Files(), QStringList{m_clip});
        QVERIFY(m_frame->PlaybackPart().Player().IsOpen());
        QCOMPARE(ReadSetting(Setting::kOpenFolder), m_world->Path(QStringLiteral("lesson")));
    }

    // The order of preference is the folder of the open medium, then the samples, then the stored
    // folder. The samples are offered in the first row too, which shows that an open medium goes
    // before them.
    void openDialogStartsInTheOpenMediumsFolderElseTheSamples_data() {
        QTest::addColumn<QString>("medium");
        QTest::addColumn<bool>("samples");
        QTest::addColumn<QString>("startsIn");
        const QString lesson = m_world->Path(QStringLiteral("lesson"));
        const QString samples = m_world->Path(QStringLiteral("Documents/Talvane/samples"));
        QTest::newRow("a medium is open") << m_clip << true << lesson;
        QTest::newRow("none: the samples") << QString() << true << samples;
        QTest::newRow("none, no samples: the stored folder") << QString() << false << lesson;
    }
    void openDialogStartsInTheOpenMediumsFolderElseTheSamples() {
        QFETCH(QString, medium);
        QFETCH(bool, samples);
        QFETCH(QString, startsIn);
        const QString samplesFolder = m_world->Path(QStringLiteral("Documents/Talvane/samples"));
        QDir().mkpath(samplesFolder);
        // An empty samples path means that there are none.
        QCOMPARE(OpenDialogStartFolder(medium, samples ? samplesFolder : QString(),
                                       m_world->Path(QStringLiteral("lesson"))),
                 startsIn);
    }

    // The real dialog gives its file name box the keys, so a typed path goes there.
    void theOpenDialogTakesATypedPath() {
        // Without a handler the command opens the real dialog.
        SetOpenDialogHandler({});
        QString focused;
        // The command does not return while the dialog is open. The timer was set beforehand and
        // fires in the dialog's own event loop, where it can look at the dialog and end it.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                        dialog->isAncestorOf(QApplication::focusWidget()));
            // The object name that Qt's own file dialog gives to its file name box.
            QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("fileNameEdit"));
            // Carried out of the timer, so that the check after the command also fails if the
            // timer never got this far.
            focused = QApplication::focusWidget()->objectName();
            dialog->reject();
        });
        m_frame->OnCommand(Command::kOpen);
        QCOMPARE(focused, QStringLiteral("fileNameEdit"));
    }

    // A folder that is gone is replaced by its nearest parent that still exists: from
    // lesson/gone/deeper two steps up to lesson. A file's path leads to the folder holding it, and
    // an empty path to the home folder.
    void openDialogStartsInAFolderThatExists_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("startsIn");
        const QString lesson = m_world->Path(QStringLiteral("lesson"));
        QTest::newRow("stored folder") << lesson << lesson;
        QTest::newRow("vanished folder")
            << m_world->Path(QStringLiteral("unplugged")) << m_world->Path({});
        QTest::newRow("vanished deep folder") << lesson + QStringLiteral("/gone/deeper") << lesson;
        QTest::newRow("a file's path") << m_clip << lesson;
        QTest::newRow("nothing stored") << QString() << QDir::homePath();
    }
    void openDialogStartsInAFolderThatExists() {
        QFETCH(QString, stored);
        QFETCH(QString, startsIn);
        // cleanPath() brings the expected path to one spelling, without a slash at its end, before
        // the two are compared.
        QCOMPARE(NearestExistingFolder(stored), QDir::cleanPath(startsIn));
    }

    // A missing document is named by its file name alone, unlike one that exists but does not
    // open, which is named by its full path.
    void missingHelpDocumentsAreReported() {
        m_frame->OnCommand(Command::kManual);
        const auto shown = m_world->TakeMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("manual.pdf が存在しません"));
        QCOMPARE(shown[0].caption, QString());
    }

    // The export says where it wrote the record; a place it cannot write keeps its error box.
    void exportingTheRecordSaysWhereItWent() {
        const QString csv = m_world->Path(QStringLiteral("export/record.csv"));
        QVERIFY(QDir().mkpath(m_world->Path(QStringLiteral("export"))));
        QString chosen = csv;
        // Refers to the variable and does not copy it, so changing "chosen" below changes the
        // answer to the second export.
        SetFileChoiceHandler([&chosen](const FileChoiceRequest&) { return chosen; });
        QVERIFY(m_frame->OnCommand(Command::kExportRecord));
        QVERIFY(QFileInfo(csv).isFile());
        QCOMPARE(m_frame->statusBar()->currentMessage(),
                 QStringLiteral("記録を書き出しました: ") + csv);
        QVERIFY(m_world->TakeMessages().isEmpty());

        // Otherwise the message of the first export could still stand there and spoil the last
        // check.
        m_frame->statusBar()->clearMessage();
        chosen = m_world->Path(QStringLiteral("export")); // a folder where the file should be
        // True says that the command was carried out, not that the file was written; the failure
        // shows only in the box.
        QVERIFY(m_frame->OnCommand(Command::kExportRecord));
        SetFileChoiceHandler({});
        const auto shown = m_world->TakeMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("記録を書き出す"));
        QVERIFY(!m_frame->statusBar()->currentMessage().startsWith(
            QStringLiteral("記録を書き出しました")));
    }

    // A document that no program opens is named by its full path; for a PDF
    // the likely reason is given too.
    void helpDocumentsThatDoNotOpenAreNamedInFull_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("told");
        QTest::newRow("PDF without a viewer")
            << "manual.pdf" << false
            << QStringLiteral(" 起動失敗\nPDF を開くプログラムが見つからない可能性があります");
        QTest::newRow("text without a program")
            << "readme.txt" << false << QStringLiteral(" 起動失敗");
        QTest::newRow("opened") << "manual.pdf" << true << QString();
    }
    // The document exists in all rows; what varies is whether the opener reports success. The box
    // then holds the full path followed by the text from the row, and success shows no box at all.
    void helpDocumentsThatDoNotOpenAreNamedInFull() {
        QFETCH(QString, fileName);
        QFETCH(bool, opens);
        QFETCH(QString, told);
        const QString folder = m_world->Path(QStringLiteral("help"));
        WriteBytes(folder + u'/' + fileName, "document");
        QList<QUrl> handed;
        // Takes the place of the system's opener: it records what it is handed and returns the
        // result for this row.
        SetDocumentOpener([&](const QUrl& document) {
            handed.append(document);
            return opens;
        });
        OpenHelpDocument(m_frame, folder, fileName);
        // The opener refers to local variables, so it must not stay in place after the test.
        SetDocumentOpener({});
        QCOMPARE(handed, QList<QUrl>{QUrl::fromLocalFile(folder + u'/' + fileName)});
        const auto shown = m_world->TakeMessages();
        QCOMPARE(shown.size(), told.isEmpty() ? 0 : 1);
        if (told.isEmpty()) return;
        QCOMPARE(shown[0].text, folder + u'/' + fileName + told);
        QCOMPARE(shown[0].caption, QString());
    }

    // The command's number is itself the value stored in the setting. The style items exclude each
    // other, and a style without a menu item still clears the mark of the one before.
    void visualStyleIsStoredAndMarked() {
        m_frame->OnCommand(117);
        QCOMPARE(ReadSetting(Setting::kLooks), 117);
        QVERIFY(m_frame->Commands().Action(117)->isChecked());
        QVERIFY(!m_frame->Commands().Action(119)->isChecked());
        QCOMPARE(m_frame->Commands().Action(117)->text(),
                 QStringLiteral("Office 2007 ブラック スタイル"));
        // Disabled items and indicators look disabled in every scheme.
        const QPalette palette = QApplication::palette();
        QVERIFY(palette.color(QPalette::Disabled, QPalette::WindowText) !=
                palette.color(QPalette::Active, QPalette::WindowText));
        // 111-113 have no menu item, but a posted command works.
        PostAppCommand(m_frame, 112);
        // The command was only posted, so the setting changes once the event loop turns.
        QTRY_COMPARE(ReadSetting(Setting::kLooks), 112);
        QVERIFY(!m_frame->Commands().Action(117)->isChecked());
    }

    void titleShowsTheFileNameWhenAsked_data() {
        QTest::addColumn<int>("titlecap");
        QTest::addColumn<QString>("whileOpen");
        QTest::newRow("off") << 0 << QStringLiteral("タルヴァン");
        QTest::newRow("on") << 1 << QStringLiteral("track1.wav - タルヴァン");
        QTest::newRow("any other number is on") << 2 << QStringLiteral("track1.wav - タルヴァン");
    }
    void titleShowsTheFileNameWhenAsked() {
        QFETCH(int, titlecap);
        QFETCH(QString, whileOpen);
        WriteSetting(Setting::kTitleCaption, titlecap);
        // The setting was written directly to the store, so a new frame is built to read it.
        ReopenFrame();
        m_frame->OpenMedia(m_clip);
        QCOMPARE(m_frame->windowTitle(), whileOpen);
        SendAppMessage(m_frame, WM_APP_CLOSE_MEDIA);
        // Without a medium the title is the plain program name, whatever the setting.
        QCOMPARE(m_frame->windowTitle(), QStringLiteral("タルヴァン"));
        WriteSetting(Setting::kTitleCaption, 0);
    }

    void pinnedPaneSlidesOutOverTheViewAndBack() {
        m_frame->activateWindow();
        AutoHidePanes& autoHide = m_frame->AutoHide();
        QDockWidget* pane = Pane("FileList");
        QWidget* content = pane->widget();
        // Measured while the pane is docked; it is also the width to which the pane slides out
        // later.
        const int extent = pane->width();
        // Unpins the pane: the dock disappears and a tab at the window's edge takes its place.
        QTest::mouseClick(PinButton("FileList"), Qt::LeftButton);
        QVERIFY(autoHide.IsAutoHidden(pane));
        QVERIFY(!pane->isVisible());
        QAbstractButton* tab = autoHide.Tab(pane);
        QVERIFY(tab && tab->isVisible());
        QCOMPARE(tab->text(), QStringLiteral("FileList"));
        // Both points are mapped to the frame, so that the tab's right edge can be compared with
        // the view's left edge: the tab must lie beside the view and not cover it.
        QVERIFY(tab->mapTo(m_frame, QPoint(tab->width(), 0)).x() <=
                m_frame->MainView()->mapTo(m_frame, QPoint()).x());
        m_frame->Commands().RefreshStates();
        // A pane reduced to its tab still counts as shown, although the dock itself is hidden.
        QVERIFY(m_frame->Commands().Action(Command::kToggleFileListPane)->isChecked());

        QWidget* panel = autoHide.SlidePanel();
        QTest::mouseClick(tab, Qt::LeftButton);
        // The panel moves by degrees, so the test waits until it has reached its full place.
        QTRY_COMPARE(panel->geometry(), SlidOutFromTheLeft(extent));
        QCOMPARE(autoHide.SlidOutPane(), pane);
        // While slid out, the pane's content is shown in the panel, not in the dock.
        QVERIFY(content->isVisible());
        QVERIFY(content->isAncestorOf(QApplication::focusWidget()));

        m_frame->MainView()->setFocus(); // working in the view slides it back
        QTRY_VERIFY(!panel->isVisible());
        QCOMPARE(autoHide.SlidOutPane(), nullptr);

        QTest::mouseClick(tab, Qt::LeftButton);
        QTRY_VERIFY(panel->isVisible());
        // Escape is the other way back, and it hands the focus to the view.
        QTest::keyClick(content, Qt::Key_Escape);
        QTRY_VERIFY(!panel->isVisible());
        QCOMPARE(QApplication::focusWidget(), m_frame->MainView());

        QTest::mouseClick(tab, Qt::LeftButton);
        // Waits for the full extent, so that the pin button is in its final place when it is
        // clicked.
        QTRY_COMPARE(panel->geometry(), SlidOutFromTheLeft(extent));
        QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("pin")), Qt::LeftButton);
        QVERIFY(!autoHide.IsAutoHidden(pane));
        QVERIFY(!panel->isVisible());
        QVERIFY(pane->isVisible());
        // The same widget has moved back from the panel into the dock; it was not made anew, so
        // its state is kept.
        QCOMPARE(pane->widget(), content);
        QCOMPARE(m_frame->dockWidgetArea(pane), Qt::LeftDockWidgetArea);
    }

    void pinnedPanesAreKeptWithTheLayout() {
        m_frame->resize(1100, 700);
        // FileList goes to the left edge and Video to the right, so both sides are stored and
        // restored.
        m_frame->AutoHide().AutoHide(Pane("FileList"));
        m_frame->AutoHide().AutoHide(Pane("Video"));
        m_frame->close();
        m_frame = nullptr;
        ReopenFrame();
        QCOMPARE(m_frame->size(), QSize(1100, 700));
        AutoHidePanes& autoHide = m_frame->AutoHide();
        const int viewLeft = m_frame->MainView()->mapTo(m_frame, QPoint()).x();
        QVERIFY(autoHide.IsAutoHidden(Pane("FileList")));
        QVERIFY(autoHide.Tab(Pane("FileList"))->mapTo(m_frame, QPoint()).x() < viewLeft);
        QVERIFY(autoHide.IsAutoHidden(Pane("Video")));
        // viewLeft + width - 1 is the view's last column: with 30 and 500 it is 529, and the tab
        // may start at 530.
        QVERIFY(autoHide.Tab(Pane("Video"))->mapTo(m_frame, QPoint()).x() >
                viewLeft + m_frame->MainView()->width() - 1);
        QVERIFY(!autoHide.IsAutoHidden(Pane("Favorite")));

        // Closed from the Window menu it leaves its edge; shown again, it is docked where it was.
        m_frame->OnCommand(Command::kToggleFileListPane);
        QVERIFY(!m_frame->IsPaneShown(QStringLiteral("FileList")));
        // Once the pane is closed, its tab is gone too and the lookup gives null.
        QVERIFY(!autoHide.Tab(Pane("FileList")));
        m_frame->OnCommand(Command::kToggleFileListPane);
        QVERIFY(Pane("FileList")->isVisible());
        QVERIFY(Pane("FileList")->widget());
        QCOMPARE(m_frame->dockWidgetArea(Pane("FileList")), Qt::LeftDockWidgetArea);

        // A damaged entry is passed over; the rest of the saved layout still holds.
        delete m_frame;
        // The frame was deleted, not closed, so it does not store its layout; cleared, the pointer
        // is not deleted a second time by ReopenFrame().
        m_frame = nullptr;
        // An entry needs three fields that make sense. The first four fail by a second field of
        // 99, a name that no pane has, a missing field and an x in place of a number. The fifth is
        // whole and must be honoured in spite of its neighbours.
        WriteWorkspaceState(QStringLiteral("AutoHide"),
                            "FileList,99,1;Nope,1,200;Video,8;RangeList,1,x;Favorite,2,300");
        ReopenFrame();
        for (const char* pane : {"FileList", "Video", "RangeList"})
            QVERIFY(!m_frame->AutoHide().IsAutoHidden(Pane(pane)));
        QVERIFY(m_frame->AutoHide().IsAutoHidden(Pane("Favorite")));

        DeleteWorkspaceState(); // what the first run does
        ReopenFrame();
        // With nothing stored the frame takes its first size, and the four panes are docked again.
        QCOMPARE(m_frame->size(), QSize(900, 600));
        for (const char* pane : {"FileList", "Video", "RangeList", "Favorite"})
            QVERIFY(Pane(pane)->isVisible());
    }

    // A tab needs an edge of the frame, which a floating pane does not have. The button is
    // disabled, and a direct call that bypasses the button is ignored as well.
    void floatingPaneHasNoEdgeToPinTo() {
        QDockWidget* pane = Pane("RangeList");
        pane->setFloating(true);
        QVERIFY(!PinButton("RangeList")->isEnabled());
        m_frame->AutoHide().AutoHide(pane);
        QVERIFY(!m_frame->AutoHide().IsAutoHidden(pane));
        pane->setFloating(false);
        QVERIFY(PinButton("RangeList")->isEnabled());
    }

    void tabReachesAPinnedPaneThroughItsSlideOut() {
        m_frame->activateWindow();
        m_frame->MainView()->setFocus();
        // Takes Favorite out of the round, so the pinned FileList is the next stop after the view.
        Pane("Favorite")->hide();
        m_frame->AutoHide().AutoHide(Pane("FileList"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(m_frame->AutoHide().SlidOutPane(), Pane("FileList"));
        // The content is asked for through AutoHide(), as it sits in the panel and no longer in
        // the dock.
        QVERIFY(m_frame->AutoHide()
                    .Content(Pane("FileList"))
                    ->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(Pane("RangeList")->isAncestorOf(QApplication::focusWidget()));
        // Once the focus has left for the range list, the panel goes back by itself.
        QTRY_VERIFY(!m_frame->AutoHide().SlidePanel()->isVisible());
    }

    void slidOutPaneStaysOnTheViewAtAnyWidth_data() {
        QTest::addColumn<int>("frameWidth");
        QTest::newRow("as narrow as it goes") << 200;
        QTest::newRow("wider than the bar's bitmap") << 2600;
    }
    // The frame is resized while the pane is out, so the panel has to follow the view's new
    // geometry. Where the view is narrower than the pane, the panel is cut to the view's width.
    void slidOutPaneStaysOnTheViewAtAnyWidth() {
        QFETCH(int, frameWidth);
        m_frame->OpenMedia(m_clip);
        QDockWidget* pane = Pane("FileList");
        // Taken before the pane is pinned, because its dock is hidden afterwards.
        const int extent = pane->width();
        m_frame->activateWindow();
        m_frame->AutoHide().AutoHide(pane);
        m_frame->AutoHide().SlideOut(pane, true);
        m_frame->resize(frameWidth, 500);
        QTRY_COMPARE(m_frame->AutoHide().SlidePanel()->geometry(), SlidOutFromTheLeft(extent));
        QVERIFY(
            !m_frame->grab().isNull()); // the view, the bar and the panel all paint at this width
    }
};

// Includes the creation of a QApplication, which widgets need. The .moc after it holds the
// meta-object code of the class defined in this source.
QTEST_MAIN(TestMainFrame)
#include "test_main_frame.moc"
