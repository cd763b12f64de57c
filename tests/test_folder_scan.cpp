/*
 * Checks how a path becomes a list of playable files: the sort order of names, the walk through
 * folders, and the list and wait dialog that serve a scan. The walk runs on a worker that asks the
 * list about extensions on the user-interface thread, so a scan needs that thread to keep handling
 * events. Tests build a small tree of files below one root, scan it and compare paths relative to
 * that root. A scan that is stopped or finds nothing must leave the list's earlier files, current
 * file and scanned path as they were.
 */
#include "base/messages.h"
#include "files/folder_scan.h"
#include "files/folder_walk.h"
#include "files/media_file_list.h"
#include "files/wait_dlg.h"
#include "test_world.h"

#include <QApplication>
#include <QtTest>

#include <functional>
#include <optional>

// Watches the extension questions that a scan asks the list, on the
// user-interface thread, just before the list answers them.
class QuestionWatcher : public QObject {
  public:
    QuestionWatcher(MediaFileList& list, std::function<void(const QString& path)> onQuestion)
        : m_onQuestion(std::move(onQuestion)) {
        // Qt drops an event filter when the filter object is destroyed, so a watcher local to a
        // test may go before the list does.
        list.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Other events reach this filter too; for those the pointer is null and the callback is
        // not run.
        if (AppMessageEvent* message = AppMessageEvent::From(event);
            message && message->Message() == WM_APP_CHECK_EXTENSION) {
            m_onQuestion(PathOf(*message));
        }
        // False lets the event travel on to the list. True would swallow the question, and the
        // list would never answer it.
        return false;
    }

  private:
    std::function<void(const QString& path)> m_onQuestion;
};

// The ways in which the user-interface thread can stop answering a scan that is still under way.
enum class GoingAway { Quit, LeaveEventLoop, DestroyWaitDialog };
// Lets the enum travel through the test data columns, which store their values as QVariant.
Q_DECLARE_METATYPE(GoingAway)
Q_DECLARE_METATYPE(MessageAnswer)

class TestFolderScan : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestWorld> m_world;
    // Declared after the world and so destroyed before it, the same order that cleanup() keeps.
    std::unique_ptr<MediaFileList> m_list;

    QString Root() const { return m_world->Path(QStringLiteral("media")); }
    // The folders in between come into being with the file, as no test makes them beforehand.
    void Touch(const QString& relative) { WriteBytes(Root() + u'/' + relative, "x"); }
    // Cuts the root and the slash after it from each path, so the paths must lie below Root().
    // With the root "/t/media" (8 characters), "/t/media/B/c.wav" is cut at index 9 and gives
    // "B/c.wav".
    QStringList Relative(const QStringList& paths) const {
        QStringList result;
        for (const QString& path : paths)
            result.append(path.mid(Root().size() + 1));
        return result;
    }

  private slots:
    // Qt Test runs this before each test function and each of its data rows, so no list carries
    // over from one row to the next.
    void init() {
        m_world = std::make_unique<TestWorld>();
        m_list = std::make_unique<MediaFileList>();
        // Two spellings of one extension, because the match is by exact case: "Wav" stays invalid
        // and B/g.Wav is left out below.
        m_list->Extensions() = {QStringLiteral("wav"), QStringLiteral("WAV")};
    }
    void cleanup() {
        m_list.reset();
        m_world.reset();
    }

    void naturalOrder_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // Character by character "track10" would come first, as '1' sorts before '2'; by number 2
        // comes before 10.
        QTest::newRow("numbers as numbers") << "track2"
                                            << "track10";
        QTest::newRow("leading zeros") << "track02"
                                       << "track10";
        // Plain character codes would put 'B' (66) before 'a' (97).
        QTest::newRow("case after letters") << "apple"
                                            << "Banana";
        QTest::newRow("prefix first") << "track"
                                      << "track1";
        // Both numbers are beyond the signed 64-bit range, so a comparison that converted them to
        // such an integer would overflow and could not tell them apart.
        QTest::newRow("huge numbers") << "t99999999999999999998"
                                      << "t99999999999999999999";
        QTest::newRow("digits before letters") << "1a"
                                               << "a1";
    }
    // Each pair is compared both ways round, since a sort needs an order that reverses its sign
    // when its arguments are swapped and gives 0 for equal names.
    void naturalOrder() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QVERIFY(NaturalCompare(a, b) < 0);
        QVERIFY(NaturalCompare(b, a) > 0);
        QCOMPARE(NaturalCompare(a, a), 0);
    }

    // A folder takes its place among the files by name and its contents are listed right there: B
    // comes between a.wav and d.wav, and B/D between B/c.wav and B/f.WAV.
    void subfoldersAreWalkedWhereTheyAreMet() {
        for (const char* file : {"a.wav", "B/c.wav", "B/D/e.wav", "d.wav", "track10.wav",
                                 "track2.wav", "notes.txt", "B/f.WAV", "B/g.Wav", ".hidden.wav"}) {
            Touch(QString::fromLatin1(file));
        }
        QVERIFY(ScanPath(*m_list, Root(), true, nullptr));
        QCOMPARE(Relative(m_list->Files()),
                 (QStringList{".hidden.wav", "a.wav", "B/c.wav", "B/D/e.wav", "B/f.WAV", "d.wav",
                              "track2.wav", "track10.wav"}));
        // After a scan the current file is the first of the sorted list.
        QCOMPARE(m_list->CurrentFile(), Root() + QStringLiteral("/.hidden.wav"));
        QCOMPARE(m_list->ScannedPath(), Root());

        // Without subfolders only the root's own files remain. The new result replaces the old
        // list and is not added to it.
        QVERIFY(ScanPath(*m_list, Root(), false, nullptr));
        QCOMPARE(Relative(m_list->Files()),
                 (QStringList{".hidden.wav", "a.wav", "d.wav", "track2.wav", "track10.wav"}));
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    // Followed blindly, sub/loop would lead back to the root without end, and sub/self would list
    // b.wav a second time.
    void aLinkBackToAnAncestorIsWalkedOnce() {
        Touch(QStringLiteral("a.wav"));
        Touch(QStringLiteral("sub/b.wav"));
        QVERIFY(QFile::link(Root(), Root() + QStringLiteral("/sub/loop")));
        QVERIFY(QFile::link(Root() + QStringLiteral("/sub"), Root() + QStringLiteral("/sub/self")));
        QVERIFY(ScanPath(*m_list, Root(), true, nullptr));
        QCOMPARE(Relative(m_list->Files()), (QStringList{"a.wav", "sub/b.wav"}));
    }

    void aFolderThatCannotBeReadIsPassedOver() {
        // The subfolder becomes a file after its parent was listed: nobody,
        // root included, can enumerate it when the walk gets there.
        Touch(QStringLiteral("a.wav"));
        Touch(QStringLiteral("gone/b.wav"));
        Touch(QStringLiteral("z.wav"));
        QuestionWatcher watcher(*m_list, [this](const QString& path) {
            // In sorted order a.wav comes before "gone", so at this question the folder has been
            // listed with its parent but not yet entered.
            if (!path.endsWith(QStringLiteral("/a.wav"))) return;
            QVERIFY(QDir(Root() + QStringLiteral("/gone")).removeRecursively());
            Touch(QStringLiteral("gone"));
        });
        QVERIFY(ScanPath(*m_list, Root(), true, nullptr));
        QCOMPARE(Relative(m_list->Files()), (QStringList{"a.wav", "z.wav"}));
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    // Runs the walk directly, without a list or a worker. The stop is requested from inside the
    // question about c.wav; that question still ends, but d.wav in the same folder and e.wav in
    // the parent are not asked.
    void aStoppedWalkAsksNothingMore() {
        for (const char* file : {"a.wav", "B/c.wav", "B/d.wav", "e.wav"}) {
            Touch(QString::fromLatin1(file));
        }
        WalkStop stop;
        QStringList asked;
        const FolderWalk walk{true,
                              [&](const QString& path) {
                                  asked.append(path);
                                  if (path.endsWith(QStringLiteral("/c.wav"))) stop.Request();
                                  return true;
                              },
                              nullptr, &stop};
        WalkFolder(Root(), walk);
        QCOMPARE(Relative(asked), (QStringList{"a.wav", "B/c.wav"}));
        // A stopped walk's question is given up without waiting for an answer.
        QCOMPARE(stop.Ask(m_list.get(), [] { return true; }), std::nullopt);
    }

    void aScanStopsWhenTheApplicationGoesAway_data() {
        QTest::addColumn<GoingAway>("how");
        QTest::newRow("the application is asked to quit") << GoingAway::Quit;
        QTest::newRow("the event loop is left") << GoingAway::LeaveEventLoop;
        QTest::newRow("the wait dialog is destroyed") << GoingAway::DestroyWaitDialog;
    }
    void aScanStopsWhenTheApplicationGoesAway() {
        QFETCH(GoingAway, how);
        Touch(QStringLiteral("old/a.wav"));
        // Gives the list an earlier content, which the interrupted scan must not touch.
        QVERIFY(ScanPath(*m_list, Root() + QStringLiteral("/old"), true, nullptr));
        constexpr int kFiles = 50;
        for (int i = 0; i < kFiles; ++i)
            Touch(QStringLiteral("many/%1.wav").arg(i));

        // Asked from a timer while the walk is under way, so that the worker
        // waits on its next question when the user-interface thread stops
        // answering.
        int asked = 0;
        QuestionWatcher watcher(*m_list, [&asked, how](const QString&) {
            // Acts once only, at the second of fifty questions, while most of the walk is still
            // ahead.
            if (++asked != 2) return;
            // The zero timer lets the present question be answered first and fires at a later turn
            // of the event loop.
            QTimer::singleShot(0, qApp, [how] {
                switch (how) {
                case GoingAway::Quit:
                    QCoreApplication::quit();
                    return;
                case GoingAway::LeaveEventLoop:
                    QCoreApplication::exit(0);
                    return;
                case GoingAway::DestroyWaitDialog:
                    for (QWidget* window : QApplication::topLevelWidgets()) {
                        // The cast gives null for other windows, and deleting null does nothing.
                        delete qobject_cast<CWaitDlg*>(window);
                    }
                    return;
                }
            });
        });
        // Stays empty unless ScanPath returns, so the comparison below tells a scan that gave up
        // from one that never came back.
        std::optional<bool> scanned;
        QTimer::singleShot(0, qApp, [&] {
            scanned = ScanPath(*m_list, Root() + QStringLiteral("/many"), true, nullptr);
            // Ends exec() also when only the wait dialog was destroyed and nothing has asked the
            // application to leave.
            QCoreApplication::exit(0);
        });
        // A running application, as quit() does nothing without one.
        QApplication::exec();

        QCOMPARE(scanned, std::optional<bool>(false));
        QVERIFY(asked < kFiles);
        // The files found before the stop are thrown away, and no box claims that nothing was
        // found.
        QCOMPARE(Relative(m_list->Files()), QStringList{"old/a.wav"});
        QCOMPARE(m_list->CurrentFile(), Root() + QStringLiteral("/old/a.wav"));
        QCOMPARE(m_list->ScannedPath(), Root() + QStringLiteral("/old"));
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    void singleFilesNeedOnlyAValidExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("found");
        // For a single path the extension alone decides; whether the file exists is not checked
        // here.
        QTest::newRow("missing but valid") << "/nowhere/x.wav" << true;
        QTest::newRow("missing and invalid") << "/nowhere/x.mp3" << false;
        QTest::newRow("missing folder") << "/nowhere/folder" << false;
    }
    void singleFilesNeedOnlyAValidExtension() {
        QFETCH(QString, path);
        QFETCH(bool, found);
        QCOMPARE(ScanPath(*m_list, path, true, nullptr), found);
        QCOMPARE(m_list->Files(), found ? QStringList{path} : QStringList{});
        // For a single file the scanned path is the file itself, not its folder.
        QCOMPARE(m_list->ScannedPath(), found ? path : QString());
    }

    // A single file of a kind the list does not hold: the learner is asked
    // whether to make its extension valid; Yes adds it and the file is found,
    // No leaves everything as it was, without a second box.
    void aSingleFileOfANewKindAsksToAddItsExtension_data() {
        QTest::addColumn<MessageAnswer>("answer");
        QTest::newRow("yes") << MessageAnswer::Yes;
        QTest::newRow("no") << MessageAnswer::No;
    }
    void aSingleFileOfANewKindAsksToAddItsExtension() {
        QFETCH(MessageAnswer, answer);
        Touch(QStringLiteral("a.wav"));
        QVERIFY(ScanPath(*m_list, Root(), true, nullptr));
        const QStringList before = m_list->Files();
        const QString clip = Root() + QStringLiteral("/lesson/clip.mp4");
        WriteBytes(clip, "x");
        m_world->SetAnswer(answer);
        const bool yes = answer == MessageAnswer::Yes;
        // The scan returns true only after Yes, as mp4 is in neither of the two spellings set by
        // init().
        QCOMPARE(ScanPath(*m_list, clip, true, nullptr), yes);
        const auto shown = m_world->TakeMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("拡張子の新規登録"));
        QVERIFY(shown[0].text.contains(QStringLiteral("有効にする拡張子")));
        QCOMPARE(shown[0].buttons, MessageButtons::YesNo);
        QCOMPARE(m_list->Files(), yes ? QStringList{clip} : before);
        QCOMPARE(m_list->HasValidExtension(clip), yes);
        m_world->SetAnswer(MessageAnswer::Ok);
    }

    // A walk that ends without a valid file reports it in one box, unlike a stopped walk, which
    // shows none.
    void findingNothingReportsAndKeepsTheList() {
        Touch(QStringLiteral("a.wav"));
        Touch(QStringLiteral("empty/readme.txt"));
        QVERIFY(ScanPath(*m_list, Root(), true, nullptr));
        m_list->NextFile();
        const QStringList files = m_list->Files();
        const QString current = m_list->CurrentFile();

        QVERIFY(!ScanPath(*m_list, Root() + QStringLiteral("/empty"), true, nullptr));
        const auto shown = m_world->TakeMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("再生可能ファイルが存在しませんでした"));
        QCOMPARE(shown[0].caption, QStringLiteral("Talvane"));
        QCOMPARE(m_list->Files(), files);
        QCOMPARE(m_list->CurrentFile(), current);
        QCOMPARE(m_list->ScannedPath(), Root());
    }

    // From 1.wav, the current file after the scan, one step back wraps to 3.wav, one step on wraps
    // to 1.wav and the next gives 2.wav.
    void nextAndPreviousWrap() {
        for (const char* file : {"1.wav", "2.wav", "3.wav"})
            Touch(QString::fromLatin1(file));
        QVERIFY(ScanPath(*m_list, Root(), true, nullptr));
        QCOMPARE(Relative({*m_list->PreviousFile()}), QStringList{"3.wav"});
        QCOMPARE(Relative({*m_list->NextFile()}), QStringList{"1.wav"});
        QCOMPARE(Relative({*m_list->NextFile()}), QStringList{"2.wav"});
        // A current file outside the list has no neighbours: both calls return nothing and leave
        // it current.
        m_list->SetCurrentFile(QStringLiteral("/elsewhere.wav"));
        QVERIFY(!m_list->NextFile());
        QVERIFY(!m_list->PreviousFile());
        QCOMPARE(m_list->CurrentFile(), QStringLiteral("/elsewhere.wav"));
    }

    void questionsOfTheFavoritesPane() {
        QCOMPARE(SendGetPath(m_list.get(), WM_APP_GET_SCANNED_PATH), std::nullopt);
        QCOMPARE(SendGetPath(m_list.get(), WM_APP_GET_CURRENT_FILE), std::nullopt);
        Touch(QStringLiteral("a.wav"));
        QVERIFY(ScanPath(*m_list, Root() + QStringLiteral("/a.wav"), true, nullptr));
        QCOMPARE(SendGetPath(m_list.get(), WM_APP_GET_SCANNED_PATH),
                 Root() + QStringLiteral("/a.wav"));
        QCOMPARE(SendGetPath(m_list.get(), WM_APP_GET_CURRENT_FILE),
                 Root() + QStringLiteral("/a.wav"));
        // The addresses are compared: the list lends its own entries, not a copy, so the borrower
        // depends on the list staying alive.
        QCOMPARE(SendLendExtensionList(m_list.get()), &m_list->Extensions().entries);
    }

    void waitDialogCannotBeDismissedByTheLearner() {
        std::atomic<int> found{0};
        CWaitDlg dialog(found, nullptr);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTest::keyClick(&dialog, Qt::Key_Return);
        dialog.close();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("ファイルカウント中"));
        // Only this message ends the dialog. It is posted, so the event loop has to turn before
        // the dialog hides.
        PostAppMessage(&dialog, WM_APP_SCAN_DONE);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestFolderScan)
#include "test_folder_scan.moc"
