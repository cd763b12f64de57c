/*
 * Runs the program's text file readers and writers against real files and checks three things:
 * what was read, which messages were shown, and which bytes are on the disk afterwards. Most tests
 * put chosen bytes at a path inside a TestWorld, load them, take the messages, then save and
 * compare bytes again. Two tables cross the four readers with several encodings through Read and
 * SaveAChange, which share the lists held as members, so Read has to come first. The others look
 * closer at the extension list, its backups, failed saves, path rules and a save that is killed.
 */
#include "answers/model_answer_file.h"
#include "base/messages.h"
#include "favorites/favorite_list.h"
#include "files/extension_list.h"
#include "files/media_file_list.h"
#include "files/sidecar_paths.h"
#include "platform/utf16_text_file.h"
#include "ranges/range_list.h"
#include "test_world.h"

#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_METATYPE(QList<MessageRequest>)

// What stands in the way of a save: fixtures that root cannot write through either.
enum class Obstacle { FolderAtTheFile, DataFolderThroughAFile };
// Qt Test keeps table values in QVariant, so an enum used as a column is declared to the metatype
// system. The macro has to stand outside any namespace, which is why the enums come before the
// unnamed one.
Q_DECLARE_METATYPE(Obstacle)

// The program's readers of text files.
enum class Reader { ModelAnswer, RangeFile, Favorites, ExtensionList };
Q_DECLARE_METATYPE(Reader)

namespace {

// A text that each reader reads whole as it is: a model answer, one named
// range "日本語" from 1 to 2, one favorite, one extension.
const QString kEveryReadersText = QStringLiteral("日本語●御●目●1●御●目●2\n");

// "日本語●御●目●1●御●目●2\n" in Shift_JIS, as a Japanese text editor may save it.
const QByteArray kShiftJisText("\x93\xFA\x96\x7B\x8C\xEA\x81\x9C\x8C\xE4\x81\x9C\x96\xDA\x81\x9C"
                               "1\x81\x9C\x8C\xE4\x81\x9C\x96\xDA\x81\x9C"
                               "2\n");

// The message of a malformed file names the file.
QString MalformedMessage(const QString& path) {
    return QStringLiteral("ファイルが異常です\n\n[%1]").arg(path);
}

// The tables that cross all readers walk this array, so a new Reader is tested there only once it
// is listed here. The name goes into the row's tag and tells which reader failed.
const std::pair<Reader, const char*> kReaders[] = {
    {Reader::ModelAnswer, "model answer"},
    {Reader::RangeFile, "range file"},
    {Reader::Favorites, "favorites"},
    {Reader::ExtensionList, "extension list"},
};

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row, with init and cleanup around each row.
class TestTextFiles : public QObject {
    Q_OBJECT
  private:
    // Made anew for each row, so files and messages of one row cannot reach the next.
    std::unique_ptr<TestWorld> m_world;
    // What the readers under test read into; they live as long as one test.
    std::unique_ptr<RangeList> m_ranges;
    // Kept after Read because SaveAChange edits the very list that was loaded; a fresh list would
    // not show how loading and saving work together.
    std::unique_ptr<FavoriteList> m_favorites;
    // Held as the whole ExtensionList, not just its entries, and handed back to SaveExtensionList
    // as it was loaded.
    ExtensionList m_extensions;

    QString DataFolder() const { return m_world->Path(QStringLiteral("Documents/Talvane")); }
    QString ExtensionFile() const { return DataFolder() + QStringLiteral("/exlist.txt"); }

    // Model answers and range files lie beside the media file, under the endings that sidecarPaths
    // checks; the other two lie in the data folder. Read, SaveAChange and the checks all take the
    // path from here, so they speak of the same file.
    QString PathOf(Reader reader) const {
        switch (reader) {
        case Reader::ModelAnswer:
            return m_world->Path(QStringLiteral("media/track.fofk"));
        case Reader::RangeFile:
            return m_world->Path(QStringLiteral("media/track.prl"));
        case Reader::Favorites:
            return DataFolder() + QStringLiteral("/favlist.txt");
        case Reader::ExtensionList:
            return ExtensionFile();
        }
        // Reaching this is undefined behavior, so a new Reader needs a case here and in the
        // switches of Read and SaveAChange.
        Q_UNREACHABLE();
    }
    // Reads the file as the program does: what was read, as the text of the
    // file that the reader would write.
    QString Read(Reader reader) {
        // Turning the loaded records back into text lets one expected string serve all four
        // readers, and a field lost in loading shows up as a difference.
        switch (reader) {
        case Reader::ModelAnswer:
            // A failed read and an empty file both give empty text here; the caller tells them
            // apart by the messages.
            return ReadModelAnswerFile(PathOf(reader)).value_or(QString());
        case Reader::RangeFile:
            // A new list for each load, so nothing read earlier can pass for the contents of this
            // file.
            m_ranges = std::make_unique<RangeList>();
            m_ranges->LoadRangeFile(PathOf(reader));
            return RangeFileText(m_ranges->Records());
        case Reader::Favorites:
            m_favorites = std::make_unique<FavoriteList>(DataFolder());
            m_favorites->LoadFavorites();
            return FavoritesText(m_favorites->Records());
        case Reader::ExtensionList:
            m_extensions = LoadExtensionList(DataFolder());
            // Each entry gets a line feed after it, so the single entry gives back the whole line,
            // and an empty list gives empty text.
            return JoinRecords(m_extensions.entries);
        }
        Q_UNREACHABLE();
    }
    // A change of the learner after Read, saved as the program saves it;
    // returns the text that the file should then hold.
    QString SaveAChange(Reader reader, const QString& read) {
        // Needs a Read with the same reader first, since the range and favorite cases use the
        // lists it made. The test calls this twice in a row, passing the text returned by the
        // first call into the second.
        switch (reader) {
        case Reader::ModelAnswer:
            // Replaces the whole answer, so the expected text does not depend on what was read.
            WriteModelAnswerFile(PathOf(reader), QStringLiteral("新しい解答"));
            return QStringLiteral("新しい解答");
        case Reader::RangeFile:
            // No separate save follows: the test expects AddRange itself to write the file that
            // LoadRangeFile was given.
            m_ranges->AddRange(30, 40, RangeList::AddMode::Through);
            return RangeFileText(m_ranges->Records());
        case Reader::Favorites:
            m_favorites->InsertFavorite({QStringLiteral("新"), QStringLiteral("/new"), "0"},
                                        FavoriteIcon::File);
            // Unlike the range list, the favorites are written by a call of their own after the
            // change.
            m_favorites->SaveFavorites();
            return FavoritesText(m_favorites->Records());
        case Reader::ExtensionList:
            m_extensions.entries.append(QStringLiteral("mp3"));
            SaveExtensionList(DataFolder(), m_extensions);
            // Built from the text passed in and not from the list, so it also checks that the old
            // lines stayed. After two calls the file ends in "mp3\nmp3\n"; this works because the
            // text passed in ends with a line feed.
            return read + QStringLiteral("mp3\n");
        }
        Q_UNREACHABLE();
    }

  private slots:
    void init() { m_world = std::make_unique<TestWorld>(); }
    // Lets go of the lists before the world whose folder they were loaded from, so the world has
    // to stay last.
    void cleanup() {
        m_ranges.reset();
        m_favorites.reset();
        m_extensions = {};
        m_world.reset();
    }

    // Every reader finds the encoding of a file from its bytes.
    void everyReaderFindsTheEncoding_data() {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text"); // null: malformed
        const QByteArray utf8Mark("\xEF\xBB\xBF");
        // Only the name is ASCII; the separators are not. The first byte above 0x7F comes seventh,
        // after "Unit 3", so a reader that judged by the first few bytes alone would not see it.
        const QString ascii = QStringLiteral("Unit 3●御●目●1●御●目●2\n");
        // mid(2) cuts off the two bytes of the UTF-16 mark. E6 97 are the first two of the three
        // UTF-8 bytes of 日, so that row ends inside a character, and C0 AF is a sequence that
        // UTF-8 forbids, which the mark in front must not excuse.
        const QList<std::tuple<const char*, QByteArray, QString>> files{
            {"UTF-16LE with the mark", Utf16WithBom(kEveryReadersText), kEveryReadersText},
            {"UTF-16LE without the mark", Utf16WithBom(kEveryReadersText).mid(2),
             kEveryReadersText},
            {"UTF-8 with the mark", utf8Mark + kEveryReadersText.toUtf8(), kEveryReadersText},
            {"Japanese UTF-8 without the mark", kEveryReadersText.toUtf8(), kEveryReadersText},
            {"ASCII names in UTF-8", ascii.toUtf8(), ascii},
            {"Shift_JIS is malformed", kShiftJisText, QString()},
            {"a UTF-8 character cut off at the end", kEveryReadersText.toUtf8() + "\xE6\x97",
             QString()},
            {"invalid bytes after the UTF-8 mark",
             utf8Mark + "\xC0\xAF" + kEveryReadersText.toUtf8(), QString()},
            {"empty file", QByteArray(), QStringLiteral("")},
        };
        // Four readers times nine files give 36 rows.
        for (const auto& [reader, readerName] : kReaders) {
            for (const auto& [fileName, bytes, text] : files)
                QTest::addRow("%s, %s", readerName, fileName) << reader << bytes << text;
        }
    }
    void everyReaderFindsTheEncoding() {
        QFETCH(Reader, reader);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        WriteBytes(PathOf(reader), bytes);
        QCOMPARE(Read(reader), text.isNull() ? QString() : text);
        const QList<MessageRequest> shown = m_world->TakeMessages();
        // Asks for null and not for empty: a file of zero bytes reads as empty text without any
        // message, while a malformed one must report itself.
        if (text.isNull()) {
            // A failing QCOMPARE returns from the test, so shown[0] is reached only when there is
            // a message to look at.
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].text, MalformedMessage(PathOf(reader)));
            QCOMPARE(shown[0].caption, QStringLiteral("err"));
        } else {
            QVERIFY(shown.isEmpty());
        }
        QCOMPARE(ReadBytes(PathOf(reader)), bytes); // reading never changes the file
    }

    // The program writes its own form only; a text editor's UTF-8 file is
    // kept as .bak the first time it is written over, and that copy stays.
    void aFileReadAsUtf8IsKeptBeforeItIsRewritten_data() {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("kept");
        for (const auto& [reader, name] : kReaders) {
            QTest::addRow("%s, UTF-8", name) << reader << kEveryReadersText.toUtf8() << true;
            QTest::addRow("%s, UTF-8 with the mark", name)
                << reader << "\xEF\xBB\xBF" + kEveryReadersText.toUtf8() << true;
            // This is the program's own encoding short of its mark, so writing over it loses
            // nothing and no backup is expected.
            QTest::addRow("%s, UTF-16LE without the mark", name)
                << reader << Utf16WithBom(kEveryReadersText).mid(2) << false;
        }
    }
    void aFileReadAsUtf8IsKeptBeforeItIsRewritten() {
        QFETCH(Reader, reader);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, kept);
        const QString path = PathOf(reader);
        const QString backup = path + QStringLiteral(".bak");
        WriteBytes(path, bytes);
        const QString read = Read(reader);
        // Checked before anything is saved, so that a wrong reading is not mistaken for a fault of
        // the writer.
        QCOMPARE(read, kEveryReadersText);

        QString saved = SaveAChange(reader, read);
        QCOMPARE(ReadBytes(path), Utf16WithBom(saved));
        // Compares in both directions: a backup that should not exist fails the row as much as a
        // missing one.
        QCOMPARE(QFileInfo::exists(backup), kept);
        if (kept) QCOMPARE(ReadBytes(backup), bytes);
        // By now the file is in the program's own form. A second save must neither copy that form
        // over the backup nor lose the first change.
        saved = SaveAChange(reader, saved);
        QCOMPARE(ReadBytes(path), Utf16WithBom(saved));
        if (kept) QCOMPARE(ReadBytes(backup), bytes); // not replaced by the program's own form
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    void loadingTheExtensionList_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<bool>("malformed");
        // Gives the flag a name in the rows that expect a message; the plain false in the others
        // means a quiet load.
        const bool malformed = true;
        QTest::newRow("default file")
            << Utf16WithBom(QStringLiteral("wav\nWAV\nmp3\nMP3\nmpg\nwmv\n"))
            << QStringList{"wav", "WAV", "mp3", "MP3", "mpg", "wmv"} << false;
        QTest::newRow("without byte order mark")
            << Utf16WithBom(QStringLiteral("ogg\n")).mid(2) << QStringList{"ogg"} << false;
        QTest::newRow("only the mark") << QByteArray("\xFF\xFE", 2) << QStringList{} << false;
        QTest::newRow("zero bytes") << QByteArray() << QStringList{} << false;
        // Half a UTF-16 code unit, or a byte that no UTF-8 text holds.
        QTest::newRow("one byte") << QByteArray("\xFF", 1) << QStringList{} << malformed;
        QTest::newRow("empty line is an entry") << Utf16WithBom(QStringLiteral("wav\n\nmp3\n"))
                                                << QStringList{"wav", "", "mp3"} << false;
        // A line counts only once its line feed is read: "wav\nmp3" gives "wav" alone, and the
        // cut-off "mp3" is reported instead of being taken for an entry.
        QTest::newRow("no final line feed keeps what came before")
            << Utf16WithBom(QStringLiteral("wav\nmp3")) << QStringList{"wav"} << malformed;
        QTest::newRow("255 characters is fine")
            << Utf16WithBom(QString(255, u'x') + u'\n') << QStringList{QString(255, u'x')} << false;
        // With the row above this pins the limit: 255 characters before the line feed pass, 256 do
        // not. The "wav" read before the long line is still kept.
        QTest::newRow("256 characters is malformed")
            << Utf16WithBom(QStringLiteral("wav\n") + QString(256, u'x') + u'\n')
            << QStringList{"wav"} << malformed;
        // The mark and four characters make 10 bytes, and the added 'x' is an eleventh that forms
        // no UTF-16 unit. It is dropped without a message, unlike the file of a single byte above.
        QTest::newRow("odd byte count drops the half unit")
            << Utf16WithBom(QStringLiteral("wav\n")) + 'x' << QStringList{"wav"} << false;
        // What follows a NUL is not read: the file did not load whole.
        QTest::newRow("lines after a NUL")
            << Utf16WithBom(QStringLiteral("wav\n") + QChar(0) + QStringLiteral("mp3\n"))
            << QStringList{"wav"} << malformed;
        QTest::newRow("a NUL after a NUL")
            << Utf16WithBom(QStringLiteral("wav\n") + QChar(0) + QChar(0)) << QStringList{"wav"}
            << malformed;
        // One NUL as the very last character is accepted, since nothing follows it that would go
        // unread.
        QTest::newRow("a NUL that ends the file")
            << Utf16WithBom(QStringLiteral("wav\n") + QChar(0)) << QStringList{"wav"} << false;
        // The "m" before the NUL has no line feed yet, so it is dropped along with what follows;
        // only the finished line "wav" stays.
        QTest::newRow("a NUL inside a line")
            << Utf16WithBom(QStringLiteral("wav\nm") + QChar(0) + QStringLiteral("p3\n"))
            << QStringList{"wav"} << malformed;
        // Only the line feed ends an entry, so a CR is neither stripped nor reported.
        QTest::newRow("CR stays part of the entry")
            << Utf16WithBom(QStringLiteral("wav\r\n")) << QStringList{"wav\r"} << false;
    }
    void loadingTheExtensionList() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, list);
        QFETCH(bool, malformed);
        WriteBytes(ExtensionFile(), bytes);
        QCOMPARE(LoadExtensionList(DataFolder()).entries, list);
        const QList<MessageRequest> shown = m_world->TakeMessages();
        if (!malformed) {
            QVERIFY(shown.isEmpty());
        } else {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].text, MalformedMessage(ExtensionFile()));
            QCOMPARE(shown[0].caption, QStringLiteral("err"));
        }
        QCOMPARE(ReadBytes(ExtensionFile()), bytes); // reading never changes the file
    }

    // A missing file is no error and gives the defaults, whereas a file that exists but is empty
    // gives an empty list. The first load runs before the folder is made here, the second with the
    // folder there but no file in it.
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
        // Not the two defaults: those are for a file that is missing, and here something stands at
        // its path.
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
        // The last line has no line feed, so loading yields only the two entries in waves and
        // reports the file.
        const QByteArray noLastLineFeed = Utf16WithBom(QStringLiteral("wav\nWAV\nmp3"));
        const QByteArray linesAfterANul =
            Utf16WithBom(QStringLiteral("wav\nWAV\n") + QChar(0) + QStringLiteral("mp3\n"));
        const QStringList waves{"wav", "WAV"};
        QTest::newRow("Shift_JIS, unchanged") << kShiftJisText << QStringList{} << QStringList{};
        QTest::newRow("Shift_JIS, changed") << kShiftJisText << QStringList{} << QStringList{"mp3"};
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
        // Its text differs from everything else the test writes, so the checks below can tell
        // whether this backup was touched.
        const QByteArray olderBackup = Utf16WithBom(QStringLiteral("older\n"));
        WriteBytes(ExtensionFile(), bytes);
        WriteBytes(ExtensionFile() + QStringLiteral(".bak"), olderBackup);
        MediaFileList files;
        files.Extensions() = LoadExtensionList(DataFolder());
        QCOMPARE(files.Extensions().entries, loaded);
        // The pointer leads into the list inside files, so it may be used only while files lives.
        // A change made through it must show up in files.Extensions() when that is saved.
        QStringList* lent = SendLendExtensionList(&files);
        QVERIFY(lent);
        if (edited != loaded) *lent = edited;
        // Taking the messages also empties the store, so the later check for no messages speaks of
        // the save alone.
        const auto shownAtLoad = m_world->TakeMessages();
        QCOMPARE(shownAtLoad.size(), 1);
        QCOMPARE(shownAtLoad[0].text, MalformedMessage(ExtensionFile()));
        SaveExtensionList(DataFolder(), files.Extensions());
        QVERIFY(m_world->TakeMessages().isEmpty());

        // Without a change the save must leave the damaged file as it is, for writing the shorter
        // list would lose the part that was not read. With a change the file is written, but its
        // old bytes are kept first.
        if (edited == loaded) {
            QCOMPARE(ReadBytes(ExtensionFile()), bytes);
            QCOMPARE(ReadBytes(ExtensionFile() + QStringLiteral(".bak")), olderBackup);
            QCOMPARE(LoadExtensionList(DataFolder()).entries, loaded);
            QCOMPARE(m_world->TakeMessages().size(), 1); // reported again at the next start
        } else {
            // An older backup is never replaced: this one takes the next free name.
            QCOMPARE(ReadBytes(ExtensionFile() + QStringLiteral(".bak")), olderBackup);
            QCOMPARE(ReadBytes(ExtensionFile() + QStringLiteral(".1.bak")), bytes);
            QCOMPARE(ReadBytes(ExtensionFile()), Utf16WithBom(JoinRecords(edited)));
            QCOMPARE(LoadExtensionList(DataFolder()).entries, edited);
            QVERIFY(m_world->TakeMessages().isEmpty());
        }
    }

    void aFileThatLoadedWholeIsWrittenBackInTheProgramsForm_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("written");
        const QByteArray waves = Utf16WithBom(QStringLiteral("wav\nWAV\n"));
        // Empty bytes mean here that no file is made at all, not a file of zero bytes; the test
        // skips WriteBytes for this row.
        QTest::newRow("no file: the defaults reach the disk") << QByteArray() << waves;
        QTest::newRow("without the byte order mark") << waves.mid(2) << waves;
        QTest::newRow("odd last byte") << waves + 'x' << waves;
    }
    void aFileThatLoadedWholeIsWrittenBackInTheProgramsForm() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, written);
        if (!bytes.isEmpty()) WriteBytes(ExtensionFile(), bytes);
        // Saved without any change, and still written: the rule that an unchanged list stays off
        // the disk holds only for a file that did not load whole.
        SaveExtensionList(DataFolder(), LoadExtensionList(DataFolder()));
        QCOMPARE(ReadBytes(ExtensionFile()), written);
        QVERIFY(!QFileInfo::exists(ExtensionFile() + QStringLiteral(".bak")));
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    void savingWritesTheExactBytesAndCreatesTheFolder() {
        // This list was never loaded, and the data folder is not made beforehand, so the save has
        // to create it.
        SaveExtensionList(DataFolder(), {"wav", "", "mp3", "日本"});
        QCOMPARE(ReadBytes(ExtensionFile()), Utf16WithBom(QStringLiteral("wav\n\nmp3\n日本\n")));
        // An empty list is written too and replaces the longer file, leaving just the two bytes of
        // the mark.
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
    }
    void aFailedSaveIsReportedAndKeepsWhatWasThere() {
        QFETCH(Obstacle, obstacle);
        QFETCH(QString, failedPath);
        ExtensionList list{"mp3"};
        switch (obstacle) {
        case Obstacle::FolderAtTheFile:
            // Writing a file below exlist.txt turns that name into a folder. The file inside later
            // shows that the failed save did not clear the folder away.
            WriteBytes(ExtensionFile() + QStringLiteral("/inside"), "x");
            break;
        case Obstacle::DataFolderThroughAFile:
            QVERIFY(QDir(m_world->Path(QStringLiteral("Documents"))).removeRecursively());
            // A plain file now has the name of the parent folder, so nothing can be created below
            // it, whatever rights the user has.
            WriteBytes(m_world->Path(QStringLiteral("Documents")), "x");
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
        }
    }

    // Whatever stands at the backup's name is passed by, never replaced.
    void aBackupGoesPastWhatIsInItsWay() {
        // The missing line feed makes the file malformed, so the changed list below can be saved
        // only after a backup. The list loads empty and then holds just "mp3".
        const QByteArray malformed = Utf16WithBom(QStringLiteral("wav"));
        WriteBytes(ExtensionFile(), malformed);
        // Makes a folder, not a file, at the first backup name, so the copy has to go to .1.bak.
        WriteBytes(ExtensionFile() + QStringLiteral(".bak/inside"), "x");
        ExtensionList list = LoadExtensionList(DataFolder());
        list.entries.append(QStringLiteral("mp3"));
        // Drops the message about the malformed file, which loading is expected to show; the next
        // check is about the save.
        m_world->TakeMessages();
        SaveExtensionList(DataFolder(), list);
        QVERIFY(m_world->TakeMessages().isEmpty());
        QCOMPARE(ReadBytes(ExtensionFile() + QStringLiteral(".1.bak")), malformed);
        QCOMPARE(ReadBytes(ExtensionFile() + QStringLiteral(".bak/inside")), QByteArray("x"));
        QCOMPARE(LoadExtensionList(DataFolder()).entries, list.entries);
    }

    // An entry matches when the path ends in a dot followed by exactly that entry, case included.
    // For "wav", "/a/b.wav" passes, while "/a/bwav" has no dot and "/a/b.Wav" differs in case.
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
        // An empty line in the file loads as an empty entry, which by the same rule matches a path
        // that ends in a bare dot.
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
        // Qt Test turns these char literals into QString, the type of the columns, reading them as
        // UTF-8.
        QTest::newRow("plain") << "/英語/lesson1.mp3"
                               << "/英語/lesson1.fofk"
                               << "/英語/lesson1.prl";
        QTest::newRow("dots in folder and name") << "/d/a.b/track.01.wav"
                                                 << "/d/a.b/track.01.fofk"
                                                 << "/d/a.b/track.01.prl";
        // Only a dot after the last slash starts an extension. Cutting at the last dot of the
        // whole path would give "/d/a.fofk", a file in another folder.
        QTest::newRow("no dot in the name") << "/d/a.b/track"
                                            << "/d/a.b/track.fofk"
                                            << "/d/a.b/track.prl";
        // The dot comes first in the name, so nothing is left before it and the new ending stands
        // alone.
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
        // The writer returns its failure, so a false result means the file was written.
        QVERIFY(!WriteUtf16File(path, JoinRecords(records)));
        const Utf16Text read = ReadUtf16File(path);
        QVERIFY(!read.failure);
        const Utf16Records parsed = SplitRecords(read.text, 1024);
        QVERIFY(!parsed.malformed);
        QCOMPARE(parsed.records, records);
        // A file that is not there is told by its failure value and not by empty text, so a caller
        // can tell it from an empty file.
        QCOMPARE(ReadUtf16File(m_world->Path(QStringLiteral("missing"))).failure,
                 FileFailure::Open);
    }

    // A save killed at any moment leaves the old file or the new one, whole.
    void aSaveKilledHalfwayLeavesOneWholeFile() {
        const QString path = m_world->Path(QStringLiteral("lesson/track.prl"));
        // The two texts differ in letter and in length, 400002 and 600002 bytes with the mark, so
        // a shortened or mixed file equals neither. Their size makes a save last long enough to be
        // interrupted.
        const QString older = QString(200000, u'o');
        const QString newer = QString(300000, u'n');
        QDir().mkpath(m_world->Path(QStringLiteral("lesson")));
        QVERIFY(!WriteUtf16File(path, older));
        const QByteArray olderBytes = ReadBytes(path);
        const QByteArray newerBytes = Utf16WithBom(newer);
        // The wait grows from 1 ms in round 0 to 29.5 ms in round 19, so the kill falls at
        // different points of a save.
        for (int round = 0; round < 20; ++round) {
            const pid_t saver = fork();
            if (saver == 0) {
                // The child saves until it is killed and never leaves this loop, so it cannot go
                // on into the checks or the cleanup that belong to the parent. Even rounds write
                // the newer text and odd rounds the older, so the text usually changes from one
                // round to the next.
                for (;;)
                    WriteUtf16File(path, round % 2 ? older : newer);
            }
            QThread::usleep(1000 + 1500 * round); // somewhere inside a save
            // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up its save.
            kill(saver, SIGKILL);
            // Waits until the child is really gone; otherwise it might still be writing while the
            // file is read below, and it would stay behind as a zombie.
            waitpid(saver, nullptr, 0);
            const QByteArray found = ReadBytes(path);
            QVERIFY2(found == olderBytes || found == newerBytes,
                     qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(found.size())));
        }
    }
};

// Starts a QCoreApplication without a GUI and runs the tests of the class. The moc include after
// it is needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestTextFiles)
#include "test_text_files.moc"
