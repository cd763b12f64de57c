/*
 * Drives ResumePoints against files on disk and checks what a second reader finds there. A test
 * makes media of known sizes, keeps points for them, saves, then asks a new ResumePoints on the
 * same path, which stands for the next start of the program. Other tests put damage at the store's
 * path first, or leave the log unsaved, and look at the files afterwards. The world that holds
 * these files is built anew before each test row and dropped after it, so no row sees another's
 * store.
 */
#include "drill/resume_points.h"
#include "test_world.h"

#include <QtTest>

#include <sys/stat.h>

// Lets a ResumePoint travel as a column through QTest::addColumn and QFETCH. It stands at global
// scope because the macro specialises a Qt template there.
Q_DECLARE_METATYPE(ResumePoint)

// Points print as their fields when a comparison fails.
char* toString(const ResumePoint& point) {
    // The caller owns the text: QCOMPARE frees it with delete[], so it has to come from
    // QTest::toString or qstrdup, not from a literal or a local buffer.
    return QTest::toString(QStringLiteral("{\"%1\", %2, %3, %4, \"%5\"}")
                               .arg(point.rangeName)
                               .arg(point.rangeStart)
                               .arg(point.rangeEnd)
                               .arg(point.position)
                               .arg(point.typed));
}
// Serves the comparisons with what PointFor returns, where having no point is a normal answer and
// prints as "nothing".
char* toString(const std::optional<ResumePoint>& point) {
    return point ? toString(*point) : qstrdup("nothing");
}

namespace {

// What is at the store's path when the program starts.
enum class Unreadable { Bytes, Folder, Fifo, Oversized };

// No field is at its default and the three times differ, with the position inside the range, so a
// field lost or swapped on the way to the disk shows up in a comparison.
const ResumePoint kSomePoint{QStringLiteral("003 Hello"), 10'000'000, 32'000'000, 15'000'000,
                             QStringLiteral("Hello, wor")};

// lstat looks at the entry itself without opening it or following a link. Opening a FIFO to read
// would block until a writer came.
bool IsFifo(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

} // namespace

// Comes after the unnamed namespace closes, since the macro must be at global scope while its type
// is still visible from there.
Q_DECLARE_METATYPE(Unreadable)

class TestResume : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestWorld> m_world;

    QString StorePath() const {
        return m_world->Path(QStringLiteral("Documents/Talvane/resume.json"));
    }
    // The first choice of name for a store moved aside. When it is taken, the numbered names
    // ".1.bak", ".2.bak" come next.
    QString BackupPath() const { return StorePath() + QStringLiteral(".bak"); }
    // A medium of `sizeBytes` under the test's home.
    QString MakeMedium(const QString& relative, qsizetype sizeBytes = 1000) const {
        const QString path = m_world->Path(relative);
        // The size is what matters here, not the content: a point belongs to a medium of the size
        // it had when kept.
        WriteBytes(path, QByteArray(sizeBytes, 'm'));
        return path;
    }
    // The point of `medium` as the next start of the program reads the store.
    std::optional<ResumePoint> AfterRestart(const QString& medium) const {
        // The temporary shares nothing in memory with the test's own object, so the answer comes
        // from the disk alone. It is not a mere look: starting on a path can move a bad store
        // aside or fold in a log.
        return ResumePoints(StorePath()).PointFor(medium);
    }

  private slots:
    // QtTest calls this before every data row, not just once per test. The store's folder is made
    // here because mkfifo and QFile::open do not create missing folders.
    void init() {
        m_world = std::make_unique<TestWorld>();
        QDir().mkpath(QFileInfo(StorePath()).path());
    }
    // Runs after the test function has returned, so the ResumePoints it held as locals are gone
    // before the world and its files are.
    void cleanup() {
        QVERIFY2(m_world->TakeMessages().isEmpty(), "the store never shows a box");
        m_world.reset();
    }

    void aPointComesBackAfterARestart_data() {
        QTest::addColumn<QString>("medium");
        QTest::addColumn<ResumePoint>("kept");
        QTest::addColumn<ResumePoint>("expected");
        // Holds what JSON has to escape (a quote, a backslash, a line break, a tab, the control
        // character 1) and a character that takes two UTF-16 units.
        const QString unicodeText = QStringLiteral("こんにちは、世界🌏\n\"引用\" \\ タブ\t制御\x01");
        // 2000 characters is the most that is kept of an input. The last row keeps 2002 and
        // expects these 2000 back.
        const QString longest(2000, u'あ');
        QTest::newRow("a named range and an input")
            << "lessons/lesson 1.mp3" << kSomePoint << kSomePoint;
        const ResumePoint none{QString(), 0, 0, 0, QString()};
        QTest::newRow("no range, no input") << "lesson.wav" << none << none;
        // Beyond 32 bits, and the largest a double holds exactly (28 years).
        const ResumePoint large{QStringLiteral("long"), 3 * 3600 * kMediaTimePerSecond,
                                (qint64(1) << 53) - 1, (qint64(1) << 53) - 2, QString()};
        QTest::newRow("large times stay exact") << "long.mp4" << large << large;
        const ResumePoint unicode{QStringLiteral("第3課「挨拶」"), 1, 2, 1, unicodeText};
        QTest::newRow("Unicode path, range and input")
            << QStringLiteral("日本語の教材/レッスン①🎧 \"x\" \\.mp3") << unicode << unicode;
        const ResumePoint whole{QString(), 0, 5, 3, longest};
        QTest::newRow("an input of the longest kept whole") << "a.mp3" << whole << whole;
        QTest::newRow("a longer input cut to the longest")
            << "a.mp3" << ResumePoint{QString(), 0, 5, 3, longest + QStringLiteral("いう")}
            << whole;
    }
    void aPointComesBackAfterARestart() {
        QFETCH(QString, medium);
        QFETCH(ResumePoint, kept);
        QFETCH(ResumePoint, expected);
        const QString path = MakeMedium(medium);
        ResumePoints points(StorePath());
        QCOMPARE(points.PointFor(path), std::nullopt);
        points.Keep(path, kept);
        // Asked before saving, so the cut to 2000 characters must already be made by Keep, not
        // first when the file is written or read.
        QCOMPARE(points.PointFor(path), expected);
        QVERIFY(points.Save());
        QCOMPARE(AfterRestart(path), expected);
    }

    // Each medium has a point of its own; keeping one again replaces it.
    void eachMediumKeepsItsLatestPoint() {
        const QString first = MakeMedium(QStringLiteral("first.mp3"));
        const QString second = MakeMedium(QStringLiteral("second.mp3"));
        const ResumePoint later{QStringLiteral("004 Bye"), 40, 50, 45, QStringLiteral("Bye")};
        ResumePoints points(StorePath());
        points.Keep(first, kSomePoint);
        points.Keep(second, kSomePoint);
        // Both media had the same point until now, so the checks below tell a replaced entry from
        // one that spilled over to the other medium.
        points.Keep(first, later);
        QVERIFY(points.Save());
        QCOMPARE(AfterRestart(first), later);
        QCOMPARE(AfterRestart(second), kSomePoint);
    }

    // A medium that changed or went starts from its beginning.
    void aChangedOrMissingMediumHasNoPoint_data() {
        // The rows wrap each lambda in std::function, which deduces exactly this column type. A
        // bare lambda has a type of its own and would not match the column.
        QTest::addColumn<std::function<void(const QString&)>>("change");
        QTest::newRow("grown by a byte")
            << std::function([](const QString& path) { WriteBytes(path, QByteArray(1001, 'm')); });
        QTest::newRow("emptied") << std::function(
            [](const QString& path) { WriteBytes(path, {}); });
        QTest::newRow("removed") << std::function([](const QString& path) { QFile::remove(path); });
        // The path still exists here, so checking for existence alone would not be enough to
        // refuse the point.
        QTest::newRow("a folder in its place") << std::function([](const QString& path) {
            QFile::remove(path);
            QDir().mkpath(path);
        });
    }
    void aChangedOrMissingMediumHasNoPoint() {
        QFETCH(std::function<void(const QString&)>, change);
        const QString medium = MakeMedium(QStringLiteral("lesson.mp3"));
        ResumePoints points(StorePath());
        points.Keep(medium, kSomePoint);
        QVERIFY(points.Save());
        change(medium);
        // The object that kept the point is asked too: it must look at the medium when asked, not
        // rely on what it saw in Keep.
        QCOMPARE(points.PointFor(medium), std::nullopt);
        QCOMPARE(AfterRestart(medium), std::nullopt);
    }

    // A store that cannot be read is moved aside whole, and a fresh one works.
    void anUnreadableStoreIsKeptAside_data() {
        QTest::addColumn<Unreadable>("unreadable");
        QTest::addColumn<QByteArray>("bytes");
        // The first entry passes its length, 3 + 7 + 2 = 12 bytes, because its leading zero byte
        // would otherwise end the text at once. An empty file and a later version count as
        // unreadable as well, so they are moved aside, not taken for a store with no entries.
        const std::pair<const char*, QByteArray> damaged[] = {
            {"garbage bytes", QByteArray("\x00\xFF\x13garbage{\"", 12)},
            {"empty", QByteArray()},
            {"cut short", R"({"version":1,"files":{"/a.mp3":{"size":1)"},
            {"not UTF-8", "{\"version\":1,\"files\":{\"/\xFF.mp3\":{\"size\":1}}}"},
            {"an array", "[]"},
            {"no version", R"({"files":{}})"},
            {"a later version", R"({"version":2,"files":{}})"},
            {"files not an object", R"({"version":1,"files":[]})"},
        };
        for (const auto& [name, bytes] : damaged)
            QTest::newRow(name) << Unreadable::Bytes << bytes;
        // For a folder the bytes are the content of a file inside it, which shows that the folder
        // was moved with all it holds.
        QTest::newRow("a folder") << Unreadable::Folder << QByteArray("inside");
        QTest::newRow("a FIFO") << Unreadable::Fifo << QByteArray();
        QTest::newRow("larger than any store") << Unreadable::Oversized << QByteArray();
    }
    void anUnreadableStoreIsKeptAside() {
        QFETCH(Unreadable, unreadable);
        QFETCH(QByteArray, bytes);
        // One byte over 64 MiB, 67108865 bytes. The same number is compared with the backup's size
        // at the end.
        const qint64 oversized = 64 * 1024 * 1024 + 1;
        switch (unreadable) {
        case Unreadable::Bytes:
            WriteBytes(StorePath(), bytes);
            break;
        case Unreadable::Folder:
            // Writing a file below the store's path turns that path into a folder.
            WriteBytes(StorePath() + QStringLiteral("/inside.txt"), bytes);
            break;
        case Unreadable::Fifo:
            // Nothing ever writes to this FIFO, so a store that simply opened it for reading would
            // hang the test instead of failing it.
            QCOMPARE(::mkfifo(QFile::encodeName(StorePath()).constData(), 0600), 0);
            break;
        case Unreadable::Oversized: {
            QFile file(StorePath());
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(oversized)); // sparse
            break;
        }
        }
        const QString medium = MakeMedium(QStringLiteral("lesson.mp3"));
        ResumePoints points(StorePath());
        QCOMPARE(points.PointFor(medium), std::nullopt);
        // Checked after the first question and before Keep, so the damage must leave the path on
        // reading and not wait for a save.
        QVERIFY(!QFileInfo::exists(StorePath()));
        points.Keep(medium, kSomePoint);
        QVERIFY(points.Save());
        QCOMPARE(AfterRestart(medium), kSomePoint);

        // Each kind is recognised by what can be checked cheaply: bytes by content, the FIFO by
        // its type without opening it, the large file by its size.
        switch (unreadable) {
        case Unreadable::Bytes:
            QCOMPARE(ReadBytes(BackupPath()), bytes);
            break;
        case Unreadable::Folder:
            QCOMPARE(ReadBytes(BackupPath() + QStringLiteral("/inside.txt")), bytes);
            break;
        case Unreadable::Fifo:
            QVERIFY(IsFifo(BackupPath()));
            break;
        case Unreadable::Oversized:
            QCOMPARE(QFileInfo(BackupPath()).size(), oversized);
            break;
        }
    }

    // An unreadable store is moved aside before a new one is written, and an
    // older backup, or whatever stands at its name, is never replaced.
    void anUnreadableStoreIsNeverWrittenOver() {
        const QByteArray damaged("{\"version\":1,\"files\":");
        WriteBytes(StorePath(), damaged);
        // Makes a folder at the ".bak" name, and the next line takes ".1.bak", so ".2.bak" is the
        // first free name.
        WriteBytes(BackupPath() + QStringLiteral("/in the way.txt"), "x");
        WriteBytes(StorePath() + QStringLiteral(".1.bak"), "an older backup");
        const QString medium = MakeMedium(QStringLiteral("lesson.mp3"));
        ResumePoints points(StorePath());
        // No PointFor comes first here, so keeping and saving alone must also notice the damage
        // and move it aside.
        points.Keep(medium, kSomePoint);
        QVERIFY(points.Save());
        QCOMPARE(ReadBytes(StorePath() + QStringLiteral(".2.bak")), damaged);
        QCOMPARE(ReadBytes(StorePath() + QStringLiteral(".1.bak")), QByteArray("an older backup"));
        QCOMPARE(ReadBytes(BackupPath() + QStringLiteral("/in the way.txt")), QByteArray("x"));
        QCOMPARE(AfterRestart(medium), kSomePoint);
    }

    // Each point kept is one line appended to the log, on the disk before the
    // program ends: a kill loses nothing, and the next start folds the log
    // into the store. A line cut short by the kill is skipped.
    void aKeptPointOutlivesAKill() {
        const QString first = MakeMedium(QStringLiteral("first.mp3"));
        const QString second = MakeMedium(QStringLiteral("second.mp3"));
        {
            // The block ends this object before the store's bytes are read, giving a finished
            // first run to compare with.
            ResumePoints points(StorePath());
            points.Keep(first, kSomePoint);
            QVERIFY(points.Save());
        }
        const QByteArray saved = ReadBytes(StorePath());
        // Never saved, and alive until the test returns, so its destructor cannot write anything
        // before the restarted store reads the disk, just as with a killed process.
        ResumePoints killed(StorePath());
        const ResumePoint later{{}, 0, 0, 7, QStringLiteral("typed before the kill")};
        killed.Keep(second, later);
        // Keep may return before its line is on the disk, so the wait, at most 5 seconds, has to
        // come before the files are looked at.
        QVERIFY(killed.WaitUntilWritten(5000));
        QCOMPARE(ReadBytes(StorePath()), saved); // one line, not the whole store
        QFile log(killed.LogPath());
        QVERIFY(log.open(QIODevice::Append));
        // Ends inside a string with no line break, as a write stopped halfway would. The whole
        // line before it must still count.
        log.write("{\"path\": \"cut sho");
        log.close();
        {
            ResumePoints restarted(StorePath());
            QCOMPARE(restarted.PointFor(first), kSomePoint);
            QCOMPARE(restarted.PointFor(second), later);
        }
        QVERIFY(!QFileInfo::exists(killed.LogPath()));
        // The log is gone by now, so this answer can only come from the store the log was folded
        // into.
        QCOMPARE(AfterRestart(second), later);
    }

    void aStoreThatCannotBeWrittenReturnsFalse() {
        // A plain file stands where the store's folder should be. This fails for every user, while
        // a folder without write permission would not stop root.
        WriteBytes(m_world->Path(QStringLiteral("a file")), "not a folder");
        const QString medium = MakeMedium(QStringLiteral("lesson.mp3"));
        ResumePoints points(m_world->Path(QStringLiteral("a file/resume.json")));
        points.Keep(medium, kSomePoint);
        QVERIFY(!points.Save());
        // A failed save does not drop the point from memory.
        QCOMPARE(points.PointFor(medium), kSomePoint);
    }

    // Entries are read one by one: a bad one is skipped or read as far as it
    // goes, and the store is not kept aside for it.
    void theStoreIsReadTolerantly() {
        const QString good = MakeMedium(QStringLiteral("good.mp3"), 12);
        const QString sizeAsText = MakeMedium(QStringLiteral("size as text.mp3"), 12);
        const QString notAnObject = MakeMedium(QStringLiteral("not an object.mp3"), 12);
        const QString wrongKinds = MakeMedium(QStringLiteral("wrong kinds.mp3"), 12);
        // The unknown keys "later addition", "rating" and "used" must be ignored. The entry of
        // wrong kinds has the right size, so it stays, and each bad field falls back alone: text,
        // a fraction and a negative number become 0, a numeric range name becomes empty, and 2001
        // characters are cut to 2000.
        const QJsonObject store{
            {"version", 1},
            {"later addition", true},
            {"files",
             QJsonObject{
                 {good, QJsonObject{{"size", 12},
                                    {"range", "r"},
                                    {"start", 1},
                                    {"end", 3},
                                    {"position", 2},
                                    {"typed", "t"},
                                    {"rating", 5}}},
                 {sizeAsText, QJsonObject{{"size", "12"}, {"position", 2}}},
                 {notAnObject, 12},
                 {wrongKinds, QJsonObject{{"size", 12},
                                          {"range", 5},
                                          {"start", "1"},
                                          {"end", 1.5},
                                          {"position", -7},
                                          {"typed", QString(2001, u'x')},
                                          {"used", 7}}},
             }},
        };
        WriteBytes(StorePath(), QJsonDocument(store).toJson());
        const ResumePoints points(StorePath());
        QCOMPARE(points.PointFor(good), (ResumePoint{"r", 1, 3, 2, "t"}));
        // The size is given as the text "12", which does not count as a match for 12 bytes, so the
        // entry gives no point.
        QCOMPARE(points.PointFor(sizeAsText), std::nullopt);
        QCOMPARE(points.PointFor(notAnObject), std::nullopt);
        QCOMPARE(points.PointFor(wrongKinds), (ResumePoint{{}, 0, 0, 0, QString(2000, u'x')}));
        QVERIFY(!QFileInfo::exists(BackupPath()));
    }

    // Only the media left most recently are kept, in the order they were left
    // even within one millisecond, and across restarts.
    void theMostRecentlyLeftMediaAreKept() {
        // Their names sort against the order they are left in, so that media
        // left at the same time are not dropped in the right order by chance.
        QStringList media;
        // Makes one medium more than the limit. With a limit of 3 the names would be 0003, 0002,
        // 0001, 0000 in the order left; the padding makes them sort as numbers do.
        for (int i = 0; i <= ResumePoints::kMostMedia; ++i) {
            const int nameOrder = ResumePoints::kMostMedia - i;
            media.append(
                MakeMedium(QStringLiteral("media/%1.mp3").arg(nameOrder, 4, 10, QChar(u'0')), 1));
        }
        {
            ResumePoints points(StorePath());
            // Fills the store exactly to its limit, so nothing is dropped yet.
            for (int i = 0; i < ResumePoints::kMostMedia; ++i)
                points.Keep(media[i], ResumePoint{{}, 0, 0, i, {}});
            QVERIFY(points.Save());
        }
        {
            ResumePoints points(StorePath());
            // Keeping the oldest again makes it recent, which leaves media[1] as the oldest. The
            // next Keep goes one over the limit and pushes out media[1], not media[0].
            points.Keep(media[0], ResumePoint{{}, 0, 0, 0, QStringLiteral("again")});
            points.Keep(media[ResumePoints::kMostMedia], kSomePoint);
            QVERIFY(points.Save());
        }
        const ResumePoints points(StorePath());
        QCOMPARE(points.PointFor(media[1]), std::nullopt);
        QCOMPARE(points.PointFor(media[0]), (ResumePoint{{}, 0, 0, 0, QStringLiteral("again")}));
        QCOMPARE(points.PointFor(media[ResumePoints::kMostMedia]), kSomePoint);
        int kept = 0;
        for (const QString& medium : media)
            kept += points.PointFor(medium).has_value();
        // One of the limit + 1 media is gone and no more, so dropping does not clear out a batch.
        QCOMPARE(kept, ResumePoints::kMostMedia);
    }
};

// Starts only a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestResume)
#include "test_resume.moc"
