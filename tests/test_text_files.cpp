#include "base/messages.h"
#include "files/extension_list.h"
#include "files/media_file_list.h"
#include "files/sidecar_paths.h"
#include "platform/utf16_text_file.h"
#include "test_world.h"

#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_METATYPE(QList<MessageRequest>)

// What stands in the way of a save: fixtures that root cannot write through either.
enum class Obstacle { FolderAtTheFile, DataFolderThroughAFile, FolderAtTheBackup };
Q_DECLARE_METATYPE(Obstacle)

class TestTextFiles : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestWorld> m_world;
    QString DataFolder() const { return m_world->Path(QStringLiteral("Documents/Talvane")); }
    QString ExtensionFile() const { return DataFolder() + QStringLiteral("/exlist.txt"); }

  private slots:
    void init() { m_world = std::make_unique<TestWorld>(); }
    void cleanup() { m_world.reset(); }

    void loadingTheExtensionList_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("message");
        const QString malformed = QStringLiteral("ファイルが異常です");
        QTest::newRow("default file")
            << Utf16WithBom(QStringLiteral("wav\nWAV\nmp3\nMP3\nmpg\nwmv\n"))
            << QStringList{"wav", "WAV", "mp3", "MP3", "mpg", "wmv"} << QString();
        QTest::newRow("without byte order mark")
            << Utf16WithBom(QStringLiteral("ogg\n")).mid(2) << QStringList{"ogg"} << QString();
        QTest::newRow("only the mark") << QByteArray("\xFF\xFE", 2) << QStringList{} << QString();
        QTest::newRow("zero bytes") << QByteArray() << QStringList{} << QString();
        QTest::newRow("one byte") << QByteArray("\xFF", 1) << QStringList{} << QString();
        QTest::newRow("empty line is an entry") << Utf16WithBom(QStringLiteral("wav\n\nmp3\n"))
                                                << QStringList{"wav", "", "mp3"} << QString();
        QTest::newRow("no final line feed keeps what came before")
            << Utf16WithBom(QStringLiteral("wav\nmp3")) << QStringList{"wav"} << malformed;
        QTest::newRow("255 characters is fine") << Utf16WithBom(QString(255, u'x') + u'\n')
                                                << QStringList{QString(255, u'x')} << QString();
        QTest::newRow("256 characters is malformed")
            << Utf16WithBom(QStringLiteral("wav\n") + QString(256, u'x') + u'\n')
            << QStringList{"wav"} << malformed;
        QTest::newRow("odd byte count drops the half unit")
            << Utf16WithBom(QStringLiteral("wav\n")) + 'x' << QStringList{"wav"} << QString();
        // What follows a NUL is not read: the file did not load whole.
        QTest::newRow("lines after a NUL")
            << Utf16WithBom(QStringLiteral("wav\n") + QChar(0) + QStringLiteral("mp3\n"))
            << QStringList{"wav"} << malformed;
        QTest::newRow("a NUL after a NUL")
            << Utf16WithBom(QStringLiteral("wav\n") + QChar(0) + QChar(0)) << QStringList{"wav"}
            << malformed;
        QTest::newRow("a NUL that ends the file")
            << Utf16WithBom(QStringLiteral("wav\n") + QChar(0)) << QStringList{"wav"} << QString();
        QTest::newRow("a NUL inside a line")
            << Utf16WithBom(QStringLiteral("wav\nm") + QChar(0) + QStringLiteral("p3\n"))
            << QStringList{"wav"} << malformed;
        QTest::newRow("CR stays part of the entry")
            << Utf16WithBom(QStringLiteral("wav\r\n")) << QStringList{"wav\r"} << QString();
    }
    void loadingTheExtensionList() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, list);
        QFETCH(QString, message);
        WriteBytes(ExtensionFile(), bytes);
        QCOMPARE(LoadExtensionList(DataFolder()).entries, list);
        const QList<MessageRequest> shown = m_world->TakeMessages();
        if (message.isEmpty()) {
            QVERIFY(shown.isEmpty());
        } else {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].text, message);
            QCOMPARE(shown[0].caption, QStringLiteral("err"));
        }
        QCOMPARE(ReadBytes(ExtensionFile()), bytes); // reading never changes the file
    }

    void missingFileOrFolderGivesTheTwoWaveEntries() {
        QCOMPARE(LoadExtensionList(DataFolder()).entries, (QStringList{"wav", "WAV"}));
        QDir().mkpath(DataFolder());
        QCOMPARE(LoadExtensionList(DataFolder()).entries, (QStringList{"wav", "WAV"}));
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    void unreadableFileIsReportedAndLeavesTheListEmpty() {
        // A folder where the file should be cannot be read, not even by root.
        QVERIFY(QDir().mkpath(ExtensionFile()));
        WriteBytes(ExtensionFile() + QStringLiteral("/inside"), "x");
        const ExtensionList list = LoadExtensionList(DataFolder());
        QCOMPARE(list.entries, QStringList{});
        const auto shown = m_world->TakeMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text,
                 QStringLiteral("ファイル読み込み失敗\n\n[%1]").arg(ExtensionFile()));

        // Unchanged, it is not written back: what stood there stays, quietly.
        SaveExtensionList(DataFolder(), list);
        QVERIFY(m_world->TakeMessages().isEmpty());
        QVERIFY(QFileInfo(ExtensionFile()).isDir());
        QCOMPARE(ReadBytes(ExtensionFile() + QStringLiteral("/inside")), QByteArray("x"));
    }

    // Loads the list as the file list pane does, edits it where the settings
    // dialog does (through the address the pane lends), and writes it back.
    void writingBackKeepsAFileThatDidNotLoadWhole_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QStringList>("edited");
        const QByteArray utf8 = QStringLiteral("wav\nmp3\n日本\n").toUtf8();
        const QByteArray noLastLineFeed = Utf16WithBom(QStringLiteral("wav\nWAV\nmp3"));
        const QByteArray linesAfterANul =
            Utf16WithBom(QStringLiteral("wav\nWAV\n") + QChar(0) + QStringLiteral("mp3\n"));
        const QStringList waves{"wav", "WAV"};
        QTest::newRow("UTF-8, unchanged") << utf8 << QStringList{} << QStringList{};
        QTest::newRow("UTF-8, changed") << utf8 << QStringList{} << QStringList{"mp3"};
        QTest::newRow("UTF-16 without the last line feed, unchanged")
            << noLastLineFeed << waves << waves;
        QTest::newRow("UTF-16 without the last line feed, changed")
            << noLastLineFeed << waves << QStringList{"wav", "WAV", "mp3"};
        QTest::newRow("lines after a NUL, unchanged") << linesAfterANul << waves << waves;
        QTest::newRow("lines after a NUL, changed")
            << linesAfterANul << waves << QStringList{"wav", "WAV", "ogg"};
    }
    void writingBackKeepsAFileThatDidNotLoadWhole() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, loaded);
        QFETCH(QStringList, edited);
        const QByteArray olderBackup = Utf16WithBom(QStringLiteral("older\n"));
        WriteBytes(ExtensionFile(), bytes);
        WriteBytes(ExtensionFile() + QStringLiteral(".bak"), olderBackup);
        MediaFileList files;
        files.Extensions() = LoadExtensionList(DataFolder());
        QCOMPARE(files.Extensions().entries, loaded);
        QStringList* lent = SendLendExtensionList(&files);
        QVERIFY(lent);
        if (edited != loaded) *lent = edited;
        const auto shownAtLoad = m_world->TakeMessages();
        QCOMPARE(shownAtLoad.size(), 1);
        QCOMPARE(shownAtLoad[0].text, QStringLiteral("ファイルが異常です"));
        SaveExtensionList(DataFolder(), files.Extensions());
        QVERIFY(m_world->TakeMessages().isEmpty());

        if (edited == loaded) {
            QCOMPARE(ReadBytes(ExtensionFile()), bytes);
            QCOMPARE(ReadBytes(ExtensionFile() + QStringLiteral(".bak")), olderBackup);
            QCOMPARE(LoadExtensionList(DataFolder()).entries, loaded);
            QCOMPARE(m_world->TakeMessages().size(), 1); // reported again at the next start
        } else {
            QCOMPARE(ReadBytes(ExtensionFile() + QStringLiteral(".bak")), bytes);
            QCOMPARE(ReadBytes(ExtensionFile()), Utf16WithBom(JoinRecords(edited)));
            QCOMPARE(LoadExtensionList(DataFolder()).entries, edited);
            QVERIFY(m_world->TakeMessages().isEmpty());
        }
    }

    void aFileThatLoadedWholeIsWrittenBackInTheProgramsForm_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("written");
        const QByteArray waves = Utf16WithBom(QStringLiteral("wav\nWAV\n"));
        QTest::newRow("no file: the defaults reach the disk") << QByteArray() << waves;
        QTest::newRow("without the byte order mark") << waves.mid(2) << waves;
        QTest::newRow("odd last byte") << waves + 'x' << waves;
    }
    void aFileThatLoadedWholeIsWrittenBackInTheProgramsForm() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, written);
        if (!bytes.isEmpty()) WriteBytes(ExtensionFile(), bytes);
        SaveExtensionList(DataFolder(), LoadExtensionList(DataFolder()));
        QCOMPARE(ReadBytes(ExtensionFile()), written);
        QVERIFY(!QFileInfo::exists(ExtensionFile() + QStringLiteral(".bak")));
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    void savingWritesTheExactBytesAndCreatesTheFolder() {
        SaveExtensionList(DataFolder(), {"wav", "", "mp3", "日本"});
        QCOMPARE(ReadBytes(ExtensionFile()), Utf16WithBom(QStringLiteral("wav\n\nmp3\n日本\n")));
        SaveExtensionList(DataFolder(), {});
        QCOMPARE(ReadBytes(ExtensionFile()), QByteArray("\xFF\xFE", 2));
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    void aFailedSaveIsReportedAndKeepsWhatWasThere_data() {
        QTest::addColumn<Obstacle>("obstacle");
        QTest::addColumn<QString>("failedPath");
        QTest::newRow("a folder where the file should be")
            << Obstacle::FolderAtTheFile << "Documents/Talvane/exlist.txt";
        QTest::newRow("the data folder runs through a file")
            << Obstacle::DataFolderThroughAFile << "Documents/Talvane/exlist.txt";
        QTest::newRow("a folder where the backup should be")
            << Obstacle::FolderAtTheBackup << "Documents/Talvane/exlist.txt.bak";
    }
    void aFailedSaveIsReportedAndKeepsWhatWasThere() {
        QFETCH(Obstacle, obstacle);
        QFETCH(QString, failedPath);
        const QByteArray malformed = Utf16WithBom(QStringLiteral("wav"));
        ExtensionList list{"mp3"};
        switch (obstacle) {
        case Obstacle::FolderAtTheFile:
            WriteBytes(ExtensionFile() + QStringLiteral("/inside"), "x");
            break;
        case Obstacle::DataFolderThroughAFile:
            QVERIFY(QDir(m_world->Path(QStringLiteral("Documents"))).removeRecursively());
            WriteBytes(m_world->Path(QStringLiteral("Documents")), "x");
            break;
        case Obstacle::FolderAtTheBackup:
            WriteBytes(ExtensionFile(), malformed);
            WriteBytes(ExtensionFile() + QStringLiteral(".bak/inside"), "x");
            list = LoadExtensionList(DataFolder());
            list.entries.append(QStringLiteral("mp3"));
            m_world->TakeMessages();
            break;
        }
        SaveExtensionList(DataFolder(), list);
        const auto shown = m_world->TakeMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text,
                 QStringLiteral("ファイル作成失敗\n\n[%1]").arg(m_world->Path(failedPath)));
        QCOMPARE(shown[0].caption, QStringLiteral("err"));
        switch (obstacle) {
        case Obstacle::FolderAtTheFile:
            QCOMPARE(ReadBytes(ExtensionFile() + QStringLiteral("/inside")), QByteArray("x"));
            break;
        case Obstacle::DataFolderThroughAFile:
            QCOMPARE(ReadBytes(m_world->Path(QStringLiteral("Documents"))), QByteArray("x"));
            break;
        case Obstacle::FolderAtTheBackup:
            QCOMPARE(ReadBytes(ExtensionFile()), malformed);
            break;
        }
    }

    void validExtension_data() {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("valid");
        const QStringList waves{"wav", "WAV"};
        QTest::newRow("lower") << waves << "/a/b.wav" << true;
        QTest::newRow("upper") << waves << "/a/b.WAV" << true;
        QTest::newRow("mixed case is another extension") << waves << "/a/b.Wav" << false;
        QTest::newRow("needs the dot") << waves << "/a/bwav" << false;
        QTest::newRow("path must be longer than the extension")
            << QStringList{"wav"} << "wav" << false;
        QTest::newRow("dot alone before it") << QStringList{"wav"} << ".wav" << true;
        QTest::newRow("double extension") << QStringList{"tar.gz"} << "/x/a.tar.gz" << true;
        QTest::newRow("empty entry accepts a final dot") << QStringList{""} << "/x/a." << true;
        QTest::newRow("empty entry alone") << QStringList{""} << "/x/a" << false;
        QTest::newRow("empty list") << QStringList{} << "/x/a.wav" << false;
    }
    void validExtension() {
        QFETCH(QStringList, list);
        QFETCH(QString, path);
        QFETCH(bool, valid);
        QCOMPARE(HasValidExtension(list, path), valid);
    }

    void sidecarPaths_data() {
        QTest::addColumn<QString>("media");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("ranges");
        QTest::newRow("plain") << "/英語/lesson1.mp3"
                               << "/英語/lesson1.fofk"
                               << "/英語/lesson1.prl";
        QTest::newRow("dots in folder and name") << "/d/a.b/track.01.wav"
                                                 << "/d/a.b/track.01.fofk"
                                                 << "/d/a.b/track.01.prl";
        QTest::newRow("no dot in the name") << "/d/a.b/track"
                                            << "/d/a.b/track.fofk"
                                            << "/d/a.b/track.prl";
        QTest::newRow("whole name is the extension") << "/d/.mp3"
                                                     << "/d/.fofk"
                                                     << "/d/.prl";
    }
    void sidecarPaths() {
        QFETCH(QString, media);
        QFETCH(QString, answer);
        QFETCH(QString, ranges);
        QCOMPARE(ModelAnswerPath(media), answer);
        QCOMPARE(RangeFilePath(media), ranges);
    }

    void recordsRoundTripThroughTheSharedWriter() {
        const QString path = m_world->Path(QStringLiteral("r.txt"));
        const QStringList records{QStringLiteral("名前") + kFieldSeparator + QStringLiteral("/p") +
                                  kFieldSeparator + u'1'};
        QVERIFY(!WriteUtf16File(path, JoinRecords(records)));
        const Utf16Text read = ReadUtf16File(path);
        QVERIFY(!read.failure);
        const Utf16Records parsed = SplitRecords(read.text, 1024);
        QVERIFY(!parsed.malformed);
        QCOMPARE(parsed.records, records);
        QCOMPARE(ReadUtf16File(m_world->Path(QStringLiteral("missing"))).failure,
                 FileFailure::Open);
    }

    // A save killed at any moment leaves the old file or the new one, whole.
    void aSaveKilledHalfwayLeavesOneWholeFile() {
        const QString path = m_world->Path(QStringLiteral("lesson/track.prl"));
        const QString older = QString(200000, u'o');
        const QString newer = QString(300000, u'n');
        QDir().mkpath(m_world->Path(QStringLiteral("lesson")));
        QVERIFY(!WriteUtf16File(path, older));
        const QByteArray olderBytes = ReadBytes(path);
        const QByteArray newerBytes = Utf16WithBom(newer);
        for (int round = 0; round < 20; ++round) {
            const pid_t saver = fork();
            if (saver == 0) {
                for (;;)
                    WriteUtf16File(path, round % 2 ? older : newer);
            }
            QThread::usleep(1000 + 1500 * round); // somewhere inside a save
            kill(saver, SIGKILL);
            waitpid(saver, nullptr, 0);
            const QByteArray found = ReadBytes(path);
            QVERIFY2(found == olderBytes || found == newerBytes,
                     qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(found.size())));
        }
    }
};

QTEST_GUILESS_MAIN(TestTextFiles)
#include "test_text_files.moc"
