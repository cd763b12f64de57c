/*
 * Tests the command line at two levels: first by calling ReadCommandLine and CommandLineHelp
 * directly, then by starting the built program as a child process and checking its output, its
 * exit status and the files it leaves. Each function ending in _data fills the table of rows for
 * the test of the same name, which fetches them column by column. The child tests make a TestWorld
 * first and only then copy the environment, so variables set by the world would reach the child
 * too. Where they need a practice record, they write it through RecordStore and let the store go
 * before the program starts.
 */
#include "app/app.h"
#include "app/command_line.h"
#include "app/data_folder.h"
#include "record/record_export.h"
#include "record/record_store.h"
#include "test_world.h"

#include <QProcess>
#include <QtTest>

using Action = CommandLine::Action;
// Lets Qt's meta-type system carry an Action, which the table column and QFETCH below depend on.
Q_DECLARE_METATYPE(Action)

class TestCommandLine : public QObject {
    Q_OBJECT
  private slots:
    // Each row streams its values in the order the columns are added, and the types must match; a
    // bare string literal is stored as a QString.
    void argumentsAreRead_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        // The file or folder to open, or the file to export to.
        QTest::addColumn<QString>("openPath");
        // A piece of the error that names what was wrong.
        QTest::addColumn<QString>("errorNames");

        QTest::newRow("nothing") << QStringList{} << Action::Run << QString() << QString();
        QTest::newRow("a path") << QStringList{"lesson 1.mp3"} << Action::Run << "lesson 1.mp3"
                                << QString();
        QTest::newRow("help") << QStringList{"--help"} << Action::ShowHelp << QString()
                              << QString();
        QTest::newRow("version") << QStringList{"--version"} << Action::ShowVersion << QString()
                                 << QString();
        // A path does not end the reading of options, so --version still decides the action here.
        QTest::newRow("an option after a path")
            << QStringList{"a.wav", "--version"} << Action::ShowVersion << "a.wav" << QString();
        // Reading stops at --help, so the bad option behind it is not refused. The row "unknown
        // before help" turns the order round and gets the refusal.
        QTest::newRow("the first option answers")
            << QStringList{"--help", "--bogus"} << Action::ShowHelp << QString() << QString();
        QTest::newRow("unknown long option")
            << QStringList{"--bogus"} << Action::Refuse << QString() << "unknown option '--bogus'";
        QTest::newRow("unknown short option")
            << QStringList{"-h"} << Action::Refuse << QString() << "unknown option '-h'";
        // The error quotes the argument whole, with its value, and not just the part before the
        // equals sign.
        QTest::newRow("an option with a value it does not take")
            << QStringList{"--help=all"} << Action::Refuse << QString() << "'--help=all'";
        QTest::newRow("unknown before help")
            << QStringList{"--bogus", "--help"} << Action::Refuse << QString() << "'--bogus'";
        // The "--" is dropped, and what follows is a path even with a leading dash.
        QTest::newRow("a dash path after the end of options")
            << QStringList{"--", "-take 2.wav"} << Action::Run << "-take 2.wav" << QString();
        QTest::newRow("an option's name as a path")
            << QStringList{"--", "--help"} << Action::Run << "--help" << QString();
        // Only the first "--" is a marker; the second is already past the end of options, so it
        // becomes the path.
        QTest::newRow("a second end of options is a path")
            << QStringList{"--", "--"} << Action::Run << "--" << QString();
        // The error names the second path, the one that was too many, and not the first.
        QTest::newRow("two paths") << QStringList{"a.wav", "b.wav"} << Action::Refuse << QString()
                                   << "only one file or folder can be opened: 'b.wav'";
        QTest::newRow("review count") << QStringList{"--review-count", "a.wav"}
                                      << Action::ReviewCount << QString() << QString();
        QTest::newRow("export") << QStringList{"--export-record", "out.csv"} << Action::ExportRecord
                                << "out.csv" << QString();
        // The argument after --export-record is taken as its file whatever it looks like, so
        // --help is not read as an option here.
        QTest::newRow("export to a file named like an option")
            << QStringList{"--export-record", "--help"} << Action::ExportRecord << "--help"
            << QString();
        // For this action the openPath column holds the expected export file, b.csv; the earlier
        // a.wav does not cause a refusal.
        QTest::newRow("export after a path") << QStringList{"a.wav", "--export-record", "b.csv"}
                                             << Action::ExportRecord << "b.csv" << QString();
        QTest::newRow("export without its file")
            << QStringList{"--export-record"} << Action::Refuse << QString()
            << "option '--export-record' needs FILE.csv";
        // The limit of one path counts across the marker: a.wav comes before it and -b.wav after
        // it, and together they are two.
        QTest::newRow("two paths, one after the end of options")
            << QStringList{"a.wav", "--", "-b.wav"} << Action::Refuse << QString() << "'-b.wav'";
    }
    // The path is compared only for Run and ExportRecord, each against its own field, and the
    // error text only for Refuse.
    void argumentsAreRead() {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(QString, openPath);
        QFETCH(QString, errorNames);
        const CommandLine command = ReadCommandLine(arguments);
        QCOMPARE(command.action, action);
        if (action == Action::Run) QCOMPARE(command.openPath, openPath);
        if (action == Action::ExportRecord) QCOMPARE(command.exportPath, openPath);
        if (action == Action::Refuse) {
            // An empty errorNames would match any text, so a Refuse row must give one.
            QVERIFY2(command.error.contains(errorNames), qPrintable(command.error));
            // The message carries its own line end; the child test below expects exactly this text
            // on standard error.
            QVERIFY(command.error.endsWith(u'\n'));
        } else {
            QVERIFY(command.error.isEmpty());
        }
    }

    // The help names every option in both languages, Japanese first.
    void helpListsTheOptionsInJapaneseThenEnglish() {
        const QString help = CommandLineHelp();
        const qsizetype english = help.indexOf(QStringLiteral("Usage: talvane"));
        QVERIFY(help.startsWith(QStringLiteral("使い方: talvane")));
        // Above 0 rules out both a missing English part, which gives -1, and one that comes first.
        QVERIFY(english > 0);
        for (const QString& option : {QStringLiteral("--help"), QStringLiteral("--version"),
                                      QStringLiteral("--export-record")}) {
            // The two spaces before and the space after the option pick out an entry in the list,
            // not a mention in running text. The first match must lie before the English part, and
            // a second search, begun at that part, must find another.
            const qsizetype first = help.indexOf(QStringLiteral("  ") + option + u' ');
            QVERIFY2(first > 0 && first < english, qPrintable(option));
            QVERIFY2(help.indexOf(QStringLiteral("  ") + option + u' ', english) > english,
                     qPrintable(option));
        }
    }

    // The program answers these before it makes its application object: with
    // no display to reach, making one would end the process, and no lock or
    // settings appear in the private world.
    void theProgramAnswersWithoutAWindow_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("standardOutput");
        QTest::addColumn<QString>("standardError");

        QTest::newRow("version") << QStringList{"--version"} << 0
                                 << QStringLiteral("talvane " TALVANE_VERSION "\n") << QString();
        QTest::newRow("help") << QStringList{"--help"} << 0 << CommandLineHelp() << QString();
        // The expected text comes from the same reader in this process, so the wording is not
        // repeated here. Status 2 marks a refused command line, while the failed exports below end
        // with 1.
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QString()
                                        << ReadCommandLine({QStringLiteral("--bogus")}).error;
    }
    void theProgramAnswersWithoutAWindow() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, standardOutput);
        QFETCH(QString, standardError);
        TestWorld world;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Naming xcb overrides a platform inherited from the caller, such as offscreen, with which
        // an application object could be made without a display and the test would prove nothing.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TALVANE_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(30000));
        // Checked before the exit code, which means something only after a normal exit.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromUtf8(program.readAllStandardError()), standardError);
        QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()), standardOutput);
        QCOMPARE(program.exitCode(), status);
        QVERIFY(!QFileInfo::exists(InstanceLockPath()));
        QVERIFY(QDir(world.Path(QStringLiteral("config"))).isEmpty());
    }

    // The count of sentences due today, for a shell prompt: those tried long
    // ago are due, one typed just now is not; no record yet is none due.
    void theProgramCountsTheSentencesDue() {
        TestWorld world;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // A timeout or a status other than 0 gives an empty array, which equals neither expected
        // count, so such a failure shows in the comparison.
        const auto count = [&environment] {
            QProcess program;
            program.setProcessEnvironment(environment);
            program.start(QStringLiteral(TALVANE_PROGRAM), {QStringLiteral("--review-count")});
            if (!program.waitForFinished(30000) || program.exitCode() != 0) return QByteArray();
            return program.readAllStandardOutput();
        };
        QCOMPARE(count(), QByteArray("0\n"));
        QVERIFY(QDir().mkpath(DataFolderPath()));
        {
            // The block ends the store's life before the program reads the same file.
            RecordStore store(RecordFileIn(DataFolderPath()));
            QCOMPARE(store.Open(), RecordStore::Opening::Opened);
            const QDateTime longAgo(QDate(2020, 1, 6), QTime(9, 0));
            // The three attempts differ only in range name and start time, so the start time alone
            // decides which are due: s1 and s2 from 2020 are, s3 from this moment is not, which
            // makes 2.
            for (const auto& [name, started] : {std::pair{"s1", longAgo}, std::pair{"s2", longAgo},
                                                std::pair{"s3", QDateTime::currentDateTime()}}) {
                Attempt attempt;
                attempt.started = started;
                attempt.medium = {QStringLiteral("/a.mp3"), 1, QByteArray(20, 'a')};
                attempt.rangeName = QString::fromLatin1(name);
                attempt.letters = 30;
                attempt.plays = 2;
                attempt.seconds = 20;
                attempt.finished = true;
                store.Add(attempt, {});
            }
            // Adding an attempt does not by itself show that it is in the file, so the test waits
            // for the writing and fails here if it does not finish.
            QVERIFY(store.WaitUntilWritten(10000));
        }
        QCOMPARE(count(), QByteArray("2\n"));
        QVERIFY(!QFileInfo::exists(InstanceLockPath()));
    }

    // The export runs without a window too, and says why it cannot on
    // standard error, with a status that is not 0.
    void theProgramExportsTheRecord_data() {
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorNames");
        QTest::newRow("a record") << true << "out.csv" << 0 << QString();
        QTest::newRow("no record") << false << "out.csv" << 1 << "no practice record";
        QTest::newRow("a folder as the target") << true << "Documents" << 1 << "cannot write";
        // The record's own files are never written over, by any of their names.
        const QString itself = QStringLiteral("practice record itself");
        // Relative, like the other targets, because the program is started in the world's home
        // folder.
        const QString record = QStringLiteral("Documents/Talvane/record.sqlite");
        QTest::newRow("the record") << true << record << 1 << itself;
        // These are the names SQLite gives the files it keeps beside a database: the rollback
        // journal, the write-ahead log and its shared memory.
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QTest::newRow(suffix) << true << record + QLatin1String(suffix) << 1 << itself;
        QTest::newRow("a link to the record") << true << "link.csv" << 1 << itself;
        // The text differs from the record's plain path but leads to the same file, so comparing
        // the strings alone would not catch it.
        QTest::newRow("the record through another path")
            << true << "Documents/../Documents/Talvane/record.sqlite" << 1 << itself;
    }
    void theProgramExportsTheRecord() {
        QFETCH(bool, recorded);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QString, errorNames);
        TestWorld world;
        const QString record = RecordFileIn(DataFolderPath());
        if (recorded) {
            QVERIFY(QDir().mkpath(DataFolderPath()));
            RecordStore store(record);
            QCOMPARE(store.Open(), RecordStore::Opening::Opened);
            Attempt attempt;
            attempt.started = QDateTime::currentDateTime();
            attempt.medium = {QStringLiteral("/a.mp3"), 1, QByteArray(20, 'a')};
            attempt.letters = 3;
            store.Add(attempt, {{attempt.started, u'a', u'b', QStringLiteral("word"), 0}});
            QVERIFY(store.WaitUntilWritten(10000));
        }
        // The link is made here and not in the table, since the world it lives in exists only
        // while a row runs.
        if (target == QStringLiteral("link.csv"))
            QVERIFY(QFile::link(record, world.Path(QStringLiteral("link.csv"))));
        // Read after the store is gone, so that anything it writes while closing is already in
        // these bytes.
        const QByteArray recordBefore = recorded ? ReadBytes(record) : QByteArray();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(world.Home());
        program.start(QStringLiteral(TALVANE_PROGRAM), {QStringLiteral("--export-record"), target});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const QString standardError = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitCode(), status);
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
        if (status == 0) {
            QCOMPARE(standardError, QString());
            QString why;
            // The expected file is made by ExportRecord in this process from the same record, so
            // the test holds the program to that function's output byte for byte without fixing
            // the format here.
            QVERIFY(ExportRecord(record, world.Path(QStringLiteral("expected.csv")), &why));
            QCOMPARE(ReadBytes(world.Path(target)),
                     ReadBytes(world.Path(QStringLiteral("expected.csv"))));
        } else {
            // The message must have at least two lines that begin with the program's name, the
            // first of them at the very start.
            QVERIFY2(standardError.startsWith(QStringLiteral("talvane: ")) &&
                         standardError.contains(QStringLiteral("\ntalvane: ")) &&
                         standardError.contains(errorNames) && standardError.endsWith(u'\n'),
                     qPrintable(standardError));
            // This matters for the row without a record, whose target is out.csv: a failed export
            // must not leave a file behind.
            QVERIFY(!QFileInfo::exists(world.Path(QStringLiteral("out.csv"))));
            if (recorded) QCOMPARE(ReadBytes(record), recordBefore);
        }
        QVERIFY(!QFileInfo::exists(InstanceLockPath()));
    }
};

// Runs the tests with a core application only, so the test program itself needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
