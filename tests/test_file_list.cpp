/*
 * Checks, on real files, how a listed medium is moved to another folder with its sidecars, and how
 * the pane over the list highlights, opens and deletes. MediaFileList holds the list and the
 * current file; MoveFileAway and CFileList work on it and send their requests to a frame object.
 * Here FrameStandIn takes that place and only records, so a test that needs another current file
 * must set it itself. Media lie in "lesson" and are moved to "moved", both inside a TestWorld that
 * is built anew for each run of a test.
 */
#include "base/command_ids.h"
#include "base/messages.h"
#include "files/file_list.h"
#include "files/media_file_list.h"
#include "files/move_file_away.h"
#include "platform/file_move.h"
#include "platform/settings_store.h"
#include "test_world.h"
#include "widgets/coloured_list.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Stands in for the main frame: records what it is asked and, for each
// request, whether the file being moved away was still in its place.
class FrameStandIn : public QObject {
  public:
    // Set this before the move under test: its presence on disk is looked up when a request
    // arrives, not when the test reads the records.
    QString watchedFile;
    // Holds entries such as "close before", or a command number followed by "before". Files asked
    // to be opened go to the other list, so an empty list here says nothing about them.
    QStringList requests;
    QStringList opened;

  protected:
    // Application messages count as handled even when they are not recorded; other events go on to
    // QObject.
    bool event(QEvent* event) override {
        AppMessageEvent* message = AppMessageEvent::From(event);
        if (!message) return QObject::event(event);
        const QString stillThere = QFile::exists(watchedFile) ? "before" : "after";
        switch (message->Message()) {
        case WM_APP_CLOSE_MEDIA:
            requests.append("close " + stillThere);
            break;
        case WM_COMMAND_MESSAGE:
            requests.append(QString::number(NumberOf(*message)) + ' ' + stillThere);
            break;
        case WM_APP_OPEN_FILE:
            opened.append(PathOf(*message));
            break;
        default:
            break;
        }
        return true;
    }
};

// Gives 0 when the path cannot be examined, so two unreadable paths compare as the same device and
// the test that needs two is skipped.
dev_t DeviceOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : 0;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name. As the class is declared in a .cpp file, its moc output has to be included at
// the end.
class TestFileList : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<FrameStandIn> m_frame;
    std::unique_ptr<MediaFileList> m_files;

    // With an empty name this gives the folder itself with a trailing slash; callers that need a
    // plain folder path cut that slash off with chopped(1).
    QString Media(const QString& name) const {
        return m_world->Path(QStringLiteral("lesson/") + name);
    }
    QString Moved(const QString& name) const {
        return m_world->Path(QStringLiteral("moved/") + name);
    }
    // Three media in "lesson", each with its model answer, ranges and sentence
    // answers; "moved" exists.
    void MakeLesson() {
        QStringList paths;
        for (const char* base : {"a", "b", "c"}) {
            const QString name = QString::fromLatin1(base);
            WriteBytes(Media(name + ".mp3"), "sound of " + name.toLatin1());
            WriteBytes(Media(name + ".fofk"), "answer");
            WriteBytes(Media(name + ".prl"), "ranges");
            WriteBytes(Media(name + ".sentences.tsv"), "sentences");
            paths.append(Media(name + ".mp3"));
        }
        QVERIFY(QDir().mkpath(m_world->Path(QStringLiteral("moved"))));
        m_files->InstallScanResult(Media({}), paths);
    }
    // Gives the key, a full path, of the first row whose first cell is pure yellow, or a null
    // string when no row is.
    QString Highlighted(const ColouredList* list) const {
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->item(row, 0)->background().color() == QColor(255, 255, 0))
                return list->KeyAt(row);
        }
        return {};
    }
    // Right-clicks the selected row and chooses the menu's only item, when a
    // menu opens; tells whether one did.
    bool ChooseFromMenuByMouse(ColouredList* list) {
        bool menuOpened = false;
        // Queued before the click, because a menu that runs its own event loop would keep
        // sendEvent from returning. The lambda holds references to locals, so it must run before
        // this function ends.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menuOpened = true;
                QCOMPARE(menu->actions().first()->text(), QStringLiteral("削除"));
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        });
        // A row must be selected beforehand. The rectangle is in viewport coordinates, which is
        // why the event goes to the viewport and not to the list.
        const QRect row = list->visualItemRect(list->item(list->SelectedRow(), 0));
        QContextMenuEvent click(QContextMenuEvent::Mouse, row.center(),
                                list->viewport()->mapToGlobal(row.center()));
        QApplication::sendEvent(list->viewport(), &click);
        // When no menu opened, the queued lambda runs here, finds no popup and leaves menuOpened
        // false.
        QApplication::processEvents();
        return menuOpened;
    }

  private slots:
    // Runs before each data row too, so no files or list entries carry over from one row to the
    // next.
    void init() {
        m_world = std::make_unique<TestWorld>();
        m_frame = std::make_unique<FrameStandIn>();
        m_files = std::make_unique<MediaFileList>();
    }
    void cleanup() {
        // Reverse order of init: the list and the frame go before the world whose paths they hold.
        m_files.reset();
        m_frame.reset();
        m_world.reset();
    }

    void aMoveNeverReplacesAFile_data() {
        // alreadyThere names files put in the target folder first; movedAs is the expected name
        // without extension, shared by the medium and its sidecars.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("alreadyThere");
        QTest::addColumn<QString>("movedAs");
        QTest::newRow("free name") << "a.mp3" << QStringList{} << "a";
        QTest::newRow("taken") << "a.mp3" << QStringList{"a.mp3"} << "a (2)";
        QTest::newRow("taken twice") << "a.mp3" << QStringList{"a.mp3", "a (2).mp3"} << "a (3)";
        // Writing "a.mp3/inside" makes a.mp3 a folder, which occupies the name just as a file
        // would.
        QTest::newRow("a folder of that name") << "a.mp3" << QStringList{"a.mp3/inside"} << "a (2)";
        // "a" fails on a.prl and "a (2)" on a (2).fofk, so the whole group becomes "a (3)",
        // although a.mp3 itself was free.
        QTest::newRow("only a sidecar's name taken")
            << "a.mp3" << QStringList{"a.prl", "a (2).fofk"} << "a (3)";
        QTest::newRow("only the sentence answers' name taken")
            << "a.mp3" << QStringList{"a.sentences.tsv"} << "a (2)";
        QTest::newRow("no extension") << "track" << QStringList{"track"} << "track (2)";
        QTest::newRow("dots in the name")
            << "unit 1.2.wav" << QStringList{"unit 1.2.wav"} << "unit 1.2 (2)";
    }
    // The medium and its sidecars arrive together under one free name.
    void aMoveNeverReplacesAFile() {
        QFETCH(QString, name);
        QFETCH(QStringList, alreadyThere);
        QFETCH(QString, movedAs);
        const QString source = Media(name);
        // Cuts at the last dot only: "unit 1.2.wav" gives "unit 1.2" and ".wav", so the number is
        // expected between them. "track" has no dot, so its extension stays empty.
        const QString base = QFileInfo(name).completeBaseName();
        const QString extension = name.contains(u'.') ? u'.' + QFileInfo(name).suffix() : QString();
        WriteBytes(source, "the learner's file");
        WriteBytes(Media(base + ".fofk"), "answer");
        WriteBytes(Media(base + ".prl"), "ranges");
        WriteBytes(Media(base + ".sentences.tsv"), "sentences");
        // The second entry is only listed, not written to disk. It keeps the moved file from being
        // the only one, a case tested separately.
        m_files->InstallScanResult(Media({}), {source, Media("other.mp3")});
        QVERIFY(QDir().mkpath(Moved({})));
        for (const QString& other : alreadyThere)
            WriteBytes(Moved(other), "another file");

        QVERIFY(MoveFileAway(*m_files, source, Moved({}).chopped(1), m_frame.get()));
        QVERIFY(!QFile::exists(source));
        QCOMPARE(ReadBytes(Moved(movedAs + extension)), QByteArray("the learner's file"));
        QCOMPARE(ReadBytes(Moved(movedAs + ".fofk")), QByteArray("answer"));
        QCOMPARE(ReadBytes(Moved(movedAs + ".prl")), QByteArray("ranges"));
        QCOMPARE(ReadBytes(Moved(movedAs + ".sentences.tsv")), QByteArray("sentences"));
        for (const QString& other : alreadyThere)
            QCOMPARE(ReadBytes(Moved(other)), QByteArray("another file"));
    }

    void aMoveAcrossFileSystemsCopiesChecksAndRemoves() {
        // A rename cannot cross file systems, so the target must be on another device than the
        // test's home; otherwise there is nothing to test.
        QTemporaryDir elsewhere(QStringLiteral("/dev/shm/talvane-test-XXXXXX"));
        if (!elsewhere.isValid() || DeviceOf(elsewhere.path()) == DeviceOf(m_world->Home()))
            QSKIP("no second file system to move to");
        // That is 3,145,745 bytes, an odd number, so chunks of any larger power of two leave a
        // partial last one.
        QByteArray sound(3 * 1024 * 1024 + 17, '\0'); // more than one copy chunk
        // Neighbouring bytes differ (0, 7, 14 and so on, wrapping at 256), so a lost or shifted
        // byte shows in the comparison.
        for (qsizetype i = 0; i < sound.size(); ++i)
            sound[i] = static_cast<char>(i * 7);
        WriteBytes(Media("a.mp3"), sound);
        WriteBytes(elsewhere.filePath("a.mp3"), "another file");

        // FreeTargetIn only picks the name; MoveFileTo does the moving. A missing result ends the
        // test at the comparison, before it is dereferenced.
        const std::optional<QString> target = FreeTargetIn(elsewhere.path(), "a.mp3");
        QCOMPARE(target, elsewhere.filePath("a (2).mp3"));
        QVERIFY(MoveFileTo(Media("a.mp3"), *target));
        QVERIFY(!QFile::exists(Media("a.mp3")));
        QCOMPARE(ReadBytes(elsewhere.filePath("a (2).mp3")), sound);
        QCOMPARE(ReadBytes(elsewhere.filePath("a.mp3")), QByteArray("another file"));
    }

    void aFailedMoveLosesNothing_data() {
        QTest::addColumn<QString>("moveFolder");
        QTest::newRow("move folder gone") << "gone";
        QTest::newRow("move folder is a file") << "lesson/b.mp3";
        // Here the target folder exists and is writable, yet the move must be refused, not turned
        // into "c (2).mp3" beside the original.
        QTest::newRow("its own folder") << "lesson";
    }
    void aFailedMoveLosesNothing() {
        QFETCH(QString, moveFolder);
        MakeLesson();
        // Moving the current file is the case that sends the frame a request, so an empty record
        // afterwards means the failure came first.
        m_files->SetCurrentFile(Media("c.mp3"));
        const QStringList before = m_files->Files();
        QVERIFY(!MoveFileAway(*m_files, Media("c.mp3"), m_world->Path(moveFolder), m_frame.get()));
        QCOMPARE(m_files->Files(), before);
        // Found out before the next file was opened: playback was left alone.
        QVERIFY(m_frame->requests.isEmpty());
        for (const char* name : {"c.mp3", "c.fofk", "c.prl", "c.sentences.tsv", "b.mp3"})
            QVERIFY2(QFile::exists(Media(name)), name);
        // Three media with four files each; a leftover copy under a new name would raise the
        // count.
        QVERIFY(QDir(Media({})).entryList(QDir::Files).size() == 12);
    }

    void movingAFileAwayTakesItsSidecarsAndItsRow() {
        MakeLesson();
        m_files->SetCurrentFile(Media("b.mp3"));
        const QString moveFolder = Moved({}).chopped(1);
        // On POSIX systems, renaming or removing a file depends on the permissions of its folder,
        // not on its own.
        QFile::setPermissions(Media("a.fofk"), QFileDevice::ReadOwner); // read-only is no obstacle

        // Not the current file: playback is left alone.
        m_frame->watchedFile = Media("a.mp3");
        QVERIFY(MoveFileAway(*m_files, Media("a.mp3"), moveFolder, m_frame.get()));
        QVERIFY(m_frame->requests.isEmpty());
        QCOMPARE(m_files->Files(), (QStringList{Media("b.mp3"), Media("c.mp3")}));
        QCOMPARE(m_files->CurrentFile(), Media("b.mp3"));
        QVERIFY(QFile::exists(Moved("a.mp3")));
        QVERIFY(!QFile::exists(Media("a.fofk")));
        QVERIFY(!QFile::exists(Media("a.prl")));
        QVERIFY(!QFile::exists(Media("a.sentences.tsv")));
        QCOMPARE(ReadBytes(Moved("a.fofk")), QByteArray("answer"));
        QCOMPARE(ReadBytes(Moved("a.prl")), QByteArray("ranges"));
        QCOMPARE(ReadBytes(Moved("a.sentences.tsv")), QByteArray("sentences"));
        QVERIFY(QFile::exists(Media("b.fofk")));

        // The current file: the next one is opened before it moves.
        m_frame->watchedFile = Media("b.mp3");
        QVERIFY(MoveFileAway(*m_files, Media("b.mp3"), moveFolder, m_frame.get()));
        // Exactly one request, and "before" shows that b.mp3 was still in its place when it came.
        QCOMPARE(m_frame->requests, QStringList{QString::number(Command::kNextFile) + " before"});
        QCOMPARE(m_files->Files(), QStringList{Media("c.mp3")});

        // The only file: the medium is closed first; the file stays current.
        m_frame->requests.clear();
        m_files->SetCurrentFile(Media("c.mp3"));
        m_frame->watchedFile = Media("c.mp3");
        QVERIFY(MoveFileAway(*m_files, Media("c.mp3"), moveFolder, m_frame.get()));
        QCOMPARE(m_frame->requests, QStringList{"close before"});
        QVERIFY(m_files->Files().isEmpty());
        QCOMPARE(m_files->CurrentFile(), Media("c.mp3"));
        // The list still remembers the path, but asked by message it reports no current file once
        // it is empty.
        QCOMPARE(SendGetPath(m_files.get(), WM_APP_GET_CURRENT_FILE), std::nullopt);
        QCOMPARE(
            QDir(moveFolder).entryList(QDir::Files),
            (QStringList{"a.fofk", "a.mp3", "a.prl", "a.sentences.tsv", "b.fofk", "b.mp3", "b.prl",
                         "b.sentences.tsv", "c.fofk", "c.mp3", "c.prl", "c.sentences.tsv"}));
    }

    void thePaneHighlightsAndActivates() {
        MakeLesson();
        CFileList pane(*m_files);
        pane.SetFrameReceiver(m_frame.get());
        pane.resize(200, 300);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        ColouredList* list = pane.List();
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(list->item(1, 0)->text(), QStringLiteral("b.mp3"));
        // No current file was set, so the first one of the scan result is it.
        QCOMPARE(Highlighted(list), Media("a.mp3"));

        m_files->NextFile();
        // No events are processed in between, so the highlight must follow the list at once.
        QCOMPARE(Highlighted(list), Media("b.mp3"));
        // This is the last row: Down has nowhere to go, and Space then acts on c.mp3.
        list->selectRow(2);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down); // arrow keys only select
        QVERIFY(m_frame->opened.isEmpty());
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(m_frame->opened, QStringList{Media("c.mp3")});
        // The frame only recorded the request, so the highlight moved without its help.
        QCOMPARE(Highlighted(list), Media("c.mp3"));
        const QPoint lastRow = list->visualItemRect(list->item(2, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, lastRow); // opens nothing
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, lastRow);
        // One entry from Space and one from the double click; a single click that opened the file
        // would add a third.
        QCOMPARE(m_frame->opened, (QStringList{Media("c.mp3"), Media("c.mp3")}));
    }

    void theMenuMovesAFileOnlyWhenTheLearnerAllowsIt() {
        MakeLesson();
        WriteSetting(Setting::kMovePath, Moved({}).chopped(1));
        // The refused round comes first because it leaves c.mp3 in place for the second, which
        // moves it. The setting is written before each pane is built.
        for (const int allowed : {0, 1}) {
            WriteSetting(Setting::kDeleteAllowed, allowed);
            CFileList pane(*m_files);
            pane.SetFrameReceiver(m_frame.get());
            pane.resize(200, 300);
            pane.show();
            QVERIFY(QTest::qWaitForWindowExposed(&pane));
            pane.List()->selectRow(2);
            QCOMPARE(ChooseFromMenuByMouse(pane.List()), allowed == 1);
            QCOMPARE(QFile::exists(Media("c.mp3")), allowed == 0);
            QCOMPARE(pane.List()->rowCount(), allowed == 1 ? 2 : 3);
            // a.mp3 stays current in both rounds, as c.mp3 is never the current file.
            QCOMPARE(Highlighted(pane.List()), Media("a.mp3"));
        }
        QVERIFY(QFile::exists(Moved("c.mp3")));

        // The Delete key of the main frame moves the current file.
        CFileList pane(*m_files);
        // This pane is never shown; deletion is still allowed from the last round of the loop, and
        // a.mp3 is current.
        pane.SetFrameReceiver(m_frame.get());
        pane.DeleteCurrentFile();
        QVERIFY(QFile::exists(Moved("a.mp3")));
        QCOMPARE(m_files->Files(), QStringList{Media("b.mp3")});
        // No message after the successful moves, so the one counted at the end belongs to the
        // failing move.
        QVERIFY(m_world->TakeMessages().isEmpty());

        // A move that fails says so and keeps the row.
        QVERIFY(QDir(Moved({})).removeRecursively());
        m_files->SetCurrentFile(Media("b.mp3"));
        pane.DeleteCurrentFile();
        QCOMPARE(m_files->Files(), QStringList{Media("b.mp3")});
        QCOMPARE(m_world->TakeMessages().size(), 1);
    }
};

QTEST_MAIN(TestFileList)
#include "test_file_list.moc"
