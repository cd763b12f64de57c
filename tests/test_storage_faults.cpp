// A full disk or a read-only folder under each of the program's saves: the
// learner is told, the file on disk is the old one, whole, and the change is
// still in memory, so that a save once there is room writes it. And what
// stands under a file's name that is not one of the program's files (a FIFO,
// a file far larger than its format holds): every reader refuses it at once,
// unread, and the next save of a list does not wait on it either.

#include "answers/dictation_session.h"
#include "answers/model_answer_commands.h"
#include "answers/model_answer_editing.h"
#include "answers/model_answer_file.h"
#include "favorites/favorite_list.h"
#include "files/extension_list.h"
#include "ranges/range_list.h"
#include "small_file_system.h"
#include "test_world.h"

#include <QtTest>

#include <functional>
#include <sys/stat.h>

enum class Writer { RangeFile, Favorites, ModelAnswer, ModelAnswerEditor, ExtensionList };
enum class Obstacle { FullDisk, ReadOnlyFolder };
enum class Reader { RangeFile, Favorites, ExtensionList, ModelAnswer };
enum class Stranger { Fifo, TooLarge };
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Obstacle)
Q_DECLARE_METATYPE(Reader)
Q_DECLARE_METATYPE(Stranger)

namespace {

// One of the program's saves, set up on its old file.
struct Save {
    QString path;                          // the file it writes
    std::function<void()> change;          // a change of the learner, saved at once
    std::function<bool()> changeInMemory;  // the change is still held
    std::function<void()> saveAgain;       // the next save, once the obstacle is gone
    std::function<bool()> changeInTheFile; // the file holds the change
};

// One of the program's readers, and the change of the learner saved after it.
struct Reading {
    QString path;                        // the file it reads
    qint64 largestBytes = 0;             // the largest file it reads
    QString firstLine;                   // a well-formed beginning of the file
    std::function<bool()> load;          // reads it as the program does; true when anything loaded
    std::function<void()> changeAndSave; // none for the model answer
    QByteArray saved;                    // what that save writes
};

QStringList FolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestStorageFaults : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<SmallFileSystem> m_disk;
    // What the save under test works on; they live as long as one test.
    std::unique_ptr<RangeList> m_ranges;
    std::unique_ptr<FavoriteList> m_favorites;
    std::unique_ptr<DictationSession> m_session;
    std::unique_ptr<ModelAnswerEditing> m_editing;
    ExtensionList m_extensions;

    QString Folder() const { return m_disk->Path() + QStringLiteral("/教材"); }

    Save SetUp(Writer writer) {
        const QString folder = Folder();
        switch (writer) {
        case Writer::RangeFile: {
            const QString path = folder + QStringLiteral("/track01.prl");
            WriteBytes(path, Utf16WithBom(RangeFileText({{QStringLiteral("一"), 0, 20'000'000}})));
            m_ranges = std::make_unique<RangeList>();
            m_ranges->LoadRangeFile(path);
            const auto hasThrough = [this] {
                return m_ranges->FindRangeByName(RangeList::ThroughName()).has_value();
            };
            return {
                path,
                [this] { m_ranges->AddRange(30'000'000, 40'000'000, RangeList::AddMode::Through); },
                hasThrough, [this] { m_ranges->SaveRangeFile(); },
                [this, path] {
                    RangeList reread;
                    reread.LoadRangeFile(path);
                    return reread.Records() == m_ranges->Records();
                }};
        }
        case Writer::Favorites: {
            m_favorites = std::make_unique<FavoriteList>(folder);
            WriteBytes(m_favorites->FilePath(),
                       Utf16WithBom(FavoritesText({{QStringLiteral("教材"), folder, "1"}})));
            m_favorites->LoadFavorites();
            const favlist added{QStringLiteral("新しい"), folder + QStringLiteral("/b.mp3"), "0"};
            return {m_favorites->FilePath(),
                    [this, added] {
                        m_favorites->InsertFavorite(added, FavoriteIcon::File);
                        m_favorites->SaveFavorites();
                    },
                    [this, added] { return m_favorites->Records().contains(added); },
                    [this] { m_favorites->SaveFavorites(); },
                    [this] {
                        FavoriteList reread(m_disk->Path() + QStringLiteral("/教材"));
                        reread.LoadFavorites();
                        return reread.Records() == m_favorites->Records();
                    }};
        }
        case Writer::ModelAnswer: {
            const QString path = folder + QStringLiteral("/track01.fofk");
            WriteBytes(path, Utf16WithBom(QStringLiteral("old answer")));
            m_session = std::make_unique<DictationSession>();
            m_session->OnMediaOpened(path);
            m_session->PasteText(u"new answer");
            return {
                path, [this, path] { SaveInputAsModelAnswer(*m_session, path, false, nullptr); },
                [this] { return m_session->ModelAnswer() == QStringLiteral("new answer"); },
                [this, path] { SaveInputAsModelAnswer(*m_session, path, false, nullptr); },
                [path] { return ReadBytes(path) == Utf16WithBom(QStringLiteral("new answer")); }};
        }
        case Writer::ModelAnswerEditor: {
            const QString path = folder + QStringLiteral("/track01.fofk");
            WriteBytes(path, Utf16WithBom(QStringLiteral("old answer")));
            m_editing = std::make_unique<ModelAnswerEditing>(path);
            return {path,
                    [this] {
                        m_editing->TextChanged();
                        m_editing->Save(QStringLiteral("edited\r\nanswer"));
                    },
                    // The frame takes the saved text as the model answer at closing.
                    [this] {
                        return m_editing->Outcome() == EditorOutcome::SavedText &&
                               m_editing->SavedText() == QStringLiteral("edited\nanswer");
                    },
                    [this] { m_editing->Save(QStringLiteral("edited\r\nanswer")); },
                    [path] {
                        return ReadBytes(path) == Utf16WithBom(QStringLiteral("edited\nanswer"));
                    }};
        }
        case Writer::ExtensionList: {
            const QString path = folder + QStringLiteral("/exlist.txt");
            WriteBytes(path, Utf16WithBom(QStringLiteral("wav\n")));
            m_extensions = LoadExtensionList(folder);
            return {
                path,
                [this, folder] {
                    m_extensions.entries.append(QStringLiteral("mp3"));
                    SaveExtensionList(folder, m_extensions);
                },
                [this] { return m_extensions.entries.contains(QStringLiteral("mp3")); },
                [this, folder] { SaveExtensionList(folder, m_extensions); },
                [path] { return ReadBytes(path) == Utf16WithBom(QStringLiteral("wav\nmp3\n")); }};
        }
        }
        Q_UNREACHABLE();
    }

    Reading SetUp(Reader reader) {
        const QString folder = m_world->Path(QStringLiteral("教材"));
        QDir().mkpath(folder);
        switch (reader) {
        case Reader::RangeFile: {
            const QString path = folder + QStringLiteral("/track01.prl");
            const QList<rangelist> through{{RangeList::ThroughName(), 10, 20}};
            m_ranges = std::make_unique<RangeList>();
            return {path,
                    kLargestListFileBytes,
                    RangeFileText({{QStringLiteral("一"), 0, 20'000'000}}),
                    [this, path] {
                        m_ranges->LoadRangeFile(path);
                        return !m_ranges->Records().isEmpty();
                    },
                    [this] { m_ranges->AddRange(10, 20, RangeList::AddMode::Through); },
                    Utf16WithBom(RangeFileText(through))};
        }
        case Reader::Favorites: {
            m_favorites = std::make_unique<FavoriteList>(folder);
            const favlist added{QStringLiteral("新しい"), folder + QStringLiteral("/b.mp3"), "0"};
            return {m_favorites->FilePath(),
                    kLargestListFileBytes,
                    FavoritesText({{QStringLiteral("教材"), folder, "1"}}),
                    [this] {
                        m_favorites->LoadFavorites();
                        return !m_favorites->Records().isEmpty();
                    },
                    [this, added] {
                        m_favorites->InsertFavorite(added, FavoriteIcon::File);
                        m_favorites->SaveFavorites();
                    },
                    Utf16WithBom(FavoritesText({added}))};
        }
        case Reader::ExtensionList:
            return {folder + QStringLiteral("/exlist.txt"),
                    kLargestListFileBytes,
                    QStringLiteral("wav\n"),
                    [this, folder] {
                        m_extensions = LoadExtensionList(folder);
                        return !m_extensions.entries.isEmpty();
                    },
                    [this, folder] {
                        m_extensions.entries.append(QStringLiteral("mp3"));
                        SaveExtensionList(folder, m_extensions);
                    },
                    Utf16WithBom(QStringLiteral("mp3\n"))};
        case Reader::ModelAnswer: {
            const QString path = folder + QStringLiteral("/track01.fofk");
            return {path,
                    kLargestModelAnswerFileBytes,
                    QStringLiteral("answer"),
                    [path] { return ReadModelAnswerFile(path).has_value(); },
                    {},
                    {}};
        }
        }
        Q_UNREACHABLE();
    }

  private slots:
    void init() { m_world = std::make_unique<TestWorld>(); }
    void cleanup() {
        m_ranges.reset();
        m_favorites.reset();
        m_session.reset();
        m_editing.reset();
        m_extensions = {};
        m_disk.reset();
        m_world.reset();
    }

    void aFailedSaveLosesNothing_data() {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<Obstacle>("obstacle");
        const std::pair<Writer, const char*> writers[] = {
            {Writer::RangeFile, "range file"},
            {Writer::Favorites, "favorites"},
            {Writer::ModelAnswer, "model answer"},
            {Writer::ModelAnswerEditor, "model answer editor"},
            {Writer::ExtensionList, "extension list"},
        };
        for (const auto& [writer, name] : writers) {
            QTest::addRow("%s, full disk", name) << writer << Obstacle::FullDisk;
            QTest::addRow("%s, read-only folder", name) << writer << Obstacle::ReadOnlyFolder;
        }
    }
    void aFailedSaveLosesNothing() {
        QFETCH(Writer, writer);
        QFETCH(Obstacle, obstacle);
        m_disk = std::make_unique<SmallFileSystem>(m_world->Path(QStringLiteral("disk")));
        if (!m_disk->IsMounted())
            QSKIP(qPrintable(QStringLiteral("no small file system: ") + m_disk->WhyNot()));
        const Save save = SetUp(writer);
        QVERIFY(m_world->TakeMessages().isEmpty());
        const QByteArray oldBytes = ReadBytes(save.path);
        const QStringList oldEntries = FolderEntries(Folder());

        if (obstacle == Obstacle::FullDisk)
            m_disk->Fill();
        else
            m_disk->SetReadOnly(true);
        save.change();

        const auto shown = m_world->TakeMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("err"));
        // Either names the file that could not be written.
        QCOMPARE(shown[0].text,
                 (obstacle == Obstacle::FullDisk ? QStringLiteral("ファイル書き込み失敗\n\n[%1]")
                                                 : QStringLiteral("ファイル作成失敗\n\n[%1]"))
                     .arg(save.path));
        QCOMPARE(ReadBytes(save.path), oldBytes);
        QCOMPARE(FolderEntries(Folder()), oldEntries); // no half-written file left behind
        QVERIFY(save.changeInMemory());

        if (obstacle == Obstacle::FullDisk)
            m_disk->FreeSpace();
        else
            m_disk->SetReadOnly(false);
        save.saveAgain();
        QVERIFY(m_world->TakeMessages().isEmpty());
        QVERIFY(save.changeInTheFile());
    }

    void whatIsNotOneOfOurFilesIsRefusedUnread_data() {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<Stranger>("stranger");
        const std::pair<Reader, const char*> readers[] = {
            {Reader::RangeFile, "range file"},
            {Reader::Favorites, "favorites"},
            {Reader::ExtensionList, "extension list"},
            {Reader::ModelAnswer, "model answer"},
        };
        for (const auto& [reader, name] : readers) {
            QTest::addRow("%s, FIFO", name) << reader << Stranger::Fifo;
            QTest::addRow("%s, larger than its format holds", name) << reader << Stranger::TooLarge;
        }
    }
    // A FIFO would hold a reader at its opening until something writes into
    // it, and a file of gigabytes would be read whole: both must simply return.
    void whatIsNotOneOfOurFilesIsRefusedUnread() {
        QFETCH(Reader, reader);
        QFETCH(Stranger, stranger);
        const Reading reading = SetUp(reader);
        if (stranger == Stranger::Fifo) {
            QCOMPARE(mkfifo(QFile::encodeName(reading.path).constData(), 0600), 0);
        } else {
            // A well-formed beginning, and then a hole that costs no disk.
            WriteBytes(reading.path, Utf16WithBom(reading.firstLine));
            QFile file(reading.path);
            QVERIFY(file.resize(reading.largestBytes + 1));
        }

        QVERIFY(!reading.load());
        const auto shown = m_world->TakeMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("err"));
        QCOMPARE(shown[0].text, QStringLiteral("ファイルが異常です\n\n[%1]").arg(reading.path));
        if (!reading.changeAndSave) return;

        // The list the learner changes is saved in its place, and a file
        // that was not read is kept whole beside it.
        reading.changeAndSave();
        QVERIFY(m_world->TakeMessages().isEmpty());
        QVERIFY(QFileInfo(reading.path).isFile());
        QCOMPARE(ReadBytes(reading.path), reading.saved);
        if (stranger == Stranger::TooLarge) {
            QCOMPARE(QFileInfo(reading.path + QStringLiteral(".bak")).size(),
                     reading.largestBytes + 1);
        }
    }

    // Text editors save longer model answers than the program does; their
    // beginning is used.
    void aLongModelAnswerIsRead() {
        const QString path = m_world->Path(QStringLiteral("track01.fofk"));
        WriteBytes(path, Utf16WithBom(QString(200'000, u'x')));
        QCOMPARE(ReadModelAnswerFile(path), QString(kLongestModelAnswer, u'x'));
        QVERIFY(m_world->TakeMessages().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStorageFaults)
#include "test_storage_faults.moc"
