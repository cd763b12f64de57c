// A full disk or a read-only folder under each of the program's saves: the
// learner is told, the file on disk is the old one, whole, and the change is
// still in memory, so that a save once there is room writes it.

#include "answers/dictation_session.h"
#include "answers/model_answer_commands.h"
#include "answers/model_answer_editing.h"
#include "favorites/favorite_list.h"
#include "files/extension_list.h"
#include "ranges/range_list.h"
#include "small_file_system.h"
#include "test_world.h"

#include <QtTest>

#include <functional>

enum class Writer { RangeFile, Favorites, ModelAnswer, ModelAnswerEditor, ExtensionList };
enum class Obstacle { FullDisk, ReadOnlyFolder };
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Obstacle)

namespace {

// One of the program's saves, set up on its old file.
struct Save {
    QString path;                          // the file it writes
    std::function<void()> change;          // a change of the learner, saved at once
    std::function<bool()> changeInMemory;  // the change is still held
    std::function<void()> saveAgain;       // the next save, once the obstacle is gone
    std::function<bool()> changeInTheFile; // the file holds the change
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

  private slots:
    void init() {
        m_world = std::make_unique<TestWorld>();
        m_disk = std::make_unique<SmallFileSystem>(m_world->Path(QStringLiteral("disk")));
        if (!m_disk->IsMounted())
            QSKIP(qPrintable(QStringLiteral("no small file system: ") + m_disk->WhyNot()));
    }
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
        QCOMPARE(shown[0].text, obstacle == Obstacle::FullDisk
                                    ? QStringLiteral("ファイル書き込み失敗")
                                    : QStringLiteral("ファイル作成失敗\n\n[%1]").arg(save.path));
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
};

QTEST_GUILESS_MAIN(TestStorageFaults)
#include "test_storage_faults.moc"
