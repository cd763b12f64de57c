/*
 * Tests how the program starts and ends: the first-run set-up that fills the data folder, the lock
 * that allows one running copy, the hand-over of a path from a second start, and the close on
 * SIGTERM. Each test gets a fresh world with a small program folder, then either calls the set-up
 * directly or starts Cm73App in this process. Tests of the app store a version first, so that the
 * set-up does not run and fill in files and a last path of its own. Where a real second process is
 * needed, the built program is started beside the app.
 */
#include "app/app.h"
#include "app/first_run.h"
#include "app/main_frame.h"
#include "drill/resume_points.h"
#include "files/media_file_list.h"
#include "media_fixtures.h"
#include "platform/instance_channel.h"
#include "platform/settings_store.h"
#include "platform/utf16_text_file.h"
#include "test_world.h"

#include <QLockFile>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class TestStartup : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestWorld> m_world;
    // The data folder is not made by init, so tests can check that the code under test makes it,
    // or put something in its place.
    QString DataFolder() const { return m_world->Path(QStringLiteral("Documents/Talvane")); }
    QString Program() const { return m_world->Path(QStringLiteral("program")); }
    QString ProgramSamples() const { return Program() + QStringLiteral("/samples"); }

  private slots:
    void init() {
        m_world = std::make_unique<TestWorld>();
        // Two levels and different contents, so that a missed subfolder or a mixed-up file shows.
        WriteBytes(ProgramSamples() + QStringLiteral("/lesson1.wav"), "shipped 1");
        WriteBytes(ProgramSamples() + QStringLiteral("/lesson1.fofk"), "answer");
        WriteBytes(ProgramSamples() + QStringLiteral("/unit2/track1.mp3"), "shipped 2");
    }
    void cleanup() { m_world.reset(); }

    void firstRunPreparesTheDataFolder() {
        RunFirstRunSetup(Program());
        const QString samples = DataFolder() + QStringLiteral("/samples");
        QCOMPARE(ReadBytes(samples + QStringLiteral("/lesson1.wav")), QByteArray("shipped 1"));
        QCOMPARE(ReadBytes(samples + QStringLiteral("/lesson1.fofk")), QByteArray("answer"));
        QCOMPARE(ReadBytes(samples + QStringLiteral("/unit2/track1.mp3")), QByteArray("shipped 2"));
        const QString documents = m_world->Path(QStringLiteral("Documents"));
        // One favourite on one line, its fields parted by ●御●目●: the name, the path of the copied
        // samples and 0.
        QCOMPARE(ReadBytes(DataFolder() + QStringLiteral("/favlist.txt")),
                 Utf16WithBom(
                     QStringLiteral("samples●御●目●%1/Talvane/samples●御●目●0\n").arg(documents)));
        QCOMPARE(ReadBytes(DataFolder() + QStringLiteral("/exlist.txt")),
                 Utf16WithBom(QStringLiteral("wav\nWAV\nmp3\nMP3\nmpg\nwmv\n")));
        QCOMPARE(ReadSetting(Setting::kLastPath), samples);
        QCOMPARE(ReadSetting(Setting::kLooks), 119);
    }

    void firstRunKeepsWhatTheLearnerAlreadyHas() {
        const QByteArray favorites = Utf16WithBom(QStringLiteral("mine●御●目●/x●御●目●1\n"));
        const QByteArray extensions = Utf16WithBom(QStringLiteral("ogg\n"));
        WriteBytes(DataFolder() + QStringLiteral("/favlist.txt"), favorites);
        WriteBytes(DataFolder() + QStringLiteral("/exlist.txt"), extensions);
        // Only this one sample exists beforehand. It must stay, while lesson1.wav beside it is
        // still copied: the choice is made for each file, not for the folder.
        WriteBytes(DataFolder() + QStringLiteral("/samples/lesson1.fofk"), "my own answer");
        RunFirstRunSetup(Program());
        QCOMPARE(ReadBytes(DataFolder() + QStringLiteral("/favlist.txt")), favorites);
        QCOMPARE(ReadBytes(DataFolder() + QStringLiteral("/exlist.txt")), extensions);
        QCOMPARE(ReadBytes(DataFolder() + QStringLiteral("/samples/lesson1.fofk")),
                 QByteArray("my own answer"));
        QCOMPARE(ReadBytes(DataFolder() + QStringLiteral("/samples/lesson1.wav")),
                 QByteArray("shipped 1"));
    }

    void firstRunStopsWhenTheDataFolderCannotBeMade() {
        // A plain file under the folder's name makes creating the folder fail, whatever the user's
        // rights.
        WriteBytes(DataFolder(), "a file where the folder should be");
        RunFirstRunSetup(Program());
        QCOMPARE(ReadBytes(DataFolder()), QByteArray("a file where the folder should be"));
        // The last path must stay unset, or the next start would look for samples that were never
        // copied.
        QCOMPARE(ReadSetting(Setting::kLastPath), QString());
    }

    void copyDoesNotFollowALinkIntoAFolder() {
        // The link points back to the folder being copied, so following it would copy samples into
        // unit2/loop, and again inside that, without end.
        QVERIFY(QFile::link(ProgramSamples(), ProgramSamples() + QStringLiteral("/unit2/loop")));
        CopyTreeWithoutOverwrite(ProgramSamples(), m_world->Path(QStringLiteral("copy")));
        QVERIFY(QFileInfo::exists(m_world->Path(QStringLiteral("copy/unit2/track1.mp3"))));
        QVERIFY(!QFileInfo::exists(m_world->Path(QStringLiteral("copy/unit2/loop"))));
    }

    void startUpRestoresTheLastPathAndRefusesASecondCopy() {
        WriteSetting(Setting::kVersion, 160);
        const QString folder = m_world->Path(QStringLiteral("music"));
        MakeToneWav(folder, QStringLiteral("b.wav"), 0.5);
        MakeToneWav(folder + QStringLiteral("/sub"), QStringLiteral("a.wav"), 0.5);
        WriteSetting(Setting::kLastPath, folder);
        // With this at 0 the list holds b.wav only; sub/a.wav is there to show that subfolders are
        // left out.
        WriteSetting(Setting::kLastSubSeek, 0);
        {
            // The block ends the first app's life before the last start below, which needs the
            // lock to be free.
            Cm73App first;
            QCOMPARE(first.InitInstance(), StartOutcome::Running);
            QCOMPARE(first.MainFrame()->windowTitle(), QStringLiteral("タルヴァン"));
            QCOMPARE(first.MainFrame()->FileList().Files(),
                     QStringList{folder + QStringLiteral("/b.wav")});
            // Version 160: no first-run set-up, but the data folder is there to write in.
            QVERIFY(!QFileInfo::exists(DataFolder() + QStringLiteral("/samples")));
            QVERIFY(QFileInfo(DataFolder()).isDir());

            // Started without a path, the second copy has nothing to hand over, so it tells the
            // user and gives up.
            Cm73App second;
            QCOMPARE(second.InitInstance(), StartOutcome::Refused);
            const auto shown = m_world->TakeMessages();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].text, QStringLiteral("複数起動はできません"));
            QCOMPARE(shown[0].caption, QStringLiteral("Talvane"));
        }
        // The frame wrote its lists on the way out, and the lock is gone.
        QCOMPARE(ReadSetting(Setting::kLastPath), folder);
        QVERIFY(QFileInfo::exists(DataFolder() + QStringLiteral("/exlist.txt")));
        Cm73App again;
        QCOMPARE(again.InitInstance(), StartOutcome::Running);
    }

    void aLockLeftByACrashedCopyDoesNotBlock() {
        // A real process is needed, because the lock has to name an owner that no longer exists.
        const pid_t crashed = fork();
        if (crashed == 0) {
            QLockFile lock(InstanceLockPath());
            _exit(lock.tryLock(0) ? 0 : 1); // ends without unlocking, as a crash would
        }
        int status = -1;
        // The child must be reaped before the app starts: until then its process id still exists
        // and the lock would look held. If fork or waitpid fails, status stays -1 and the check
        // below stops the test.
        waitpid(crashed, &status, 0);
        QCOMPARE(status, 0);
        // Makes sure the lock file really was left behind, without which the start below would
        // prove nothing.
        QVERIFY(QFileInfo::exists(InstanceLockPath()));
        WriteSetting(Setting::kVersion, 160);
        Cm73App app;
        QCOMPARE(app.InitInstance(), StartOutcome::Running);
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    void aPathOnTheCommandLineIsOpenedInsteadOfTheLastOne() {
        WriteSetting(Setting::kVersion, 160);
        const QString last =
            MakeToneWav(m_world->Path(QStringLiteral("last")), QStringLiteral("a.wav"), 0.5);
        const QString given =
            MakeToneWav(m_world->Path(QStringLiteral("given")), QStringLiteral("b.wav"), 0.5);
        // Both files exist, so the list shows which of the two paths won.
        WriteSetting(Setting::kLastPath, last);
        Cm73App app;
        QCOMPARE(app.InitInstance(given), StartOutcome::Running);
        QCOMPARE(app.MainFrame()->FileList().Files(), QStringList{given});
        QVERIFY(!app.MainFrame()->windowIcon().isNull());
    }

    // The desktop's "open with" while the program runs: a second process hands
    // the path to the running copy and ends without a box; a socket left by a
    // copy that crashed is no obstacle.
    void aSecondStartHandsItsPathToTheRunningCopy() {
        WriteSetting(Setting::kVersion, 160);
        // A plain file where the socket belongs: the running copy has to clear it away before it
        // can listen.
        WriteBytes(InstanceChannel::SocketPath(), "left by a crashed copy");
        const QString given =
            MakeToneWav(m_world->Path(QStringLiteral("given")), QStringLiteral("b.wav"), 0.5);
        Cm73App running;
        QCOMPARE(running.InitInstance(), StartOutcome::Running);
        QVERIFY(running.MainFrame()->FileList().Files().isEmpty());

        QProcess second;
        // QProcess passes on this process's environment; the child must arrive at the same lock
        // and socket paths for the hand-over to work.
        second.start(QStringLiteral(TALVANE_PROGRAM), {given});
        // The waiting macros keep the event loop turning, and the running copy needs that to
        // receive the path. The long limit leaves time for a whole program to start.
        QTRY_COMPARE_WITH_TIMEOUT(running.MainFrame()->FileList().Files(), QStringList{given},
                                  10000);
        QTRY_COMPARE(running.MainFrame()->PlaybackPart().Player().MediaPath(), given);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    // A second start while the first is still starting waits for it to
    // listen, and its file is opened there, not lost.
    void aSecondStartDuringTheFirstsStartOpensItsFile() {
        WriteSetting(Setting::kVersion, 160);
        const QString given =
            MakeToneWav(m_world->Path(QStringLiteral("early")), QStringLiteral("b.wav"), 0.5);
        // The test holds the lock itself and listens to nothing, which is how a first copy looks
        // while it is still starting.
        QLockFile starting(InstanceLockPath());
        QVERIFY(starting.tryLock(0));
        QProcess second;
        second.start(QStringLiteral(TALVANE_PROGRAM), {given});
        // Gives the second process time to start and find the lock taken.
        QTest::qWait(1000);
        // The app below takes the same lock, so it has to be free before InitInstance.
        starting.unlock();
        Cm73App running;
        QCOMPARE(running.InitInstance(), StartOutcome::Running);
        QTRY_COMPARE_WITH_TIMEOUT(running.MainFrame()->PlaybackPart().Player().MediaPath(), given,
                                  10000);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    // SIGTERM at a logout ends the program as its own 終了 does: what was
    // typed is kept, and the window closes.
    void sigtermEndsTheProgramAsExitDoes() {
        WriteSetting(Setting::kVersion, 160);
        const QString track =
            MakeToneWav(m_world->Path(QStringLiteral("term")), QStringLiteral("t.wav"), 0.5);
        Cm73App running;
        QCOMPARE(running.InitInstance(track), StartOutcome::Running);
        // Typing must wait until the track is open, since the resume point is looked up by the
        // track's path.
        QTRY_COMPARE(running.MainFrame()->PlaybackPart().Player().MediaPath(), track);
        for (const QChar c : QStringLiteral("BYE"))
            running.MainFrame()->Dictation().InputCharacter(c.unicode(), KeyCase::Lower);
        // By default SIGTERM would kill the test itself, so getting past this line already shows
        // that the app handles the signal.
        QVERIFY(::raise(SIGTERM) == 0);
        // The window closes from the event loop, not inside raise, so this has to wait. The resume
        // file is read only after the frame is gone.
        QTRY_VERIFY(!running.MainFrame());
        const std::optional<ResumePoint> point =
            ResumePoints(DataFolder() + QStringLiteral("/resume.json")).PointFor(track);
        QVERIFY(point);
        // The capitals went in with KeyCase::Lower, so they are kept as small letters.
        QCOMPARE(point->typed, QStringLiteral("bye"));
    }

    void aVanishedLastPathStartsWithNothingOpen() {
        WriteSetting(Setting::kVersion, 160);
        // The folder is never made, as when a drive is unplugged or a folder deleted between two
        // runs; the start goes on without a message.
        WriteSetting(Setting::kLastPath, m_world->Path(QStringLiteral("gone")));
        Cm73App app;
        QCOMPARE(app.InitInstance(), StartOutcome::Running);
        QVERIFY(app.MainFrame()->FileList().Files().isEmpty());
        QVERIFY(m_world->TakeMessages().isEmpty());
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
