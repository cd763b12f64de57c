/*
 * Checks the favorites at two levels: FavoriteList alone against the bytes of favlist.txt, and the
 * CFavorite pane with its list, tool bar, context menu and the menu it fills for the frame. init()
 * gives each run a new TestWorld, a Receivers object that plays both of the pane's partners, and a
 * text entry handler that answers from a queue and logs what it was asked. A test usually writes
 * the file, builds the list or the pane, which loads it, acts, and then compares records, rows,
 * bytes and message texts. Records() holds the storage order, which is also the file's order,
 * while Rows() holds the display order; many checks turn on that difference.
 */
#include "base/command_ids.h"
#include "base/messages.h"
#include "base/settings.h"
#include "dialogs/one_str_dlg.h"
#include "favorites/favorite.h"
#include "favorites/favorite_icons.h"
#include "favorites/favorite_list.h"
#include "favorites/favorite_tool_bar.h"
#include "favorites/mfc_list_ctrl_fav.h"
#include "platform/settings_store.h"
#include "test_world.h"
#include "widgets/command_table.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QtTest>

#include <deque>

namespace {

// Stands between the fields of a record. Only the whole run of five characters divides: a shorter
// piece of it inside a name or a path is ordinary text.
const QString kSep = QStringLiteral("●御●目●");

// Builds one record as the file stores it, with two separators and a bare line feed at the end.
// Nothing is escaped, so ("a", "/a", "1") becomes a, separator, /a, separator, 1, line feed.
QString Line(const QString& disp, const QString& path, const QString& sub) {
    return disp + kSep + path + kSep + sub + u'\n';
}

// A record as "disp|fullpath|sub", for comparing lists in one go.
QStringList Shown(const QList<favlist>& records) {
    QStringList shown;
    for (const favlist& record : records)
        shown.append(record.disp + u'|' + record.fullpath + u'|' + record.sub);
    return shown;
}

// The same text form as Shown(), but in display order. Compare with Shown(Records()) when the
// order in the file matters.
QStringList ShownRows(const FavoriteList& favorites) {
    QList<favlist> records;
    for (const FavoriteRow& row : favorites.Rows())
        records.append(row.record);
    return Shown(records);
}

// Cuts off the two bytes FF FE that Utf16WithBom() puts in front.
QByteArray Utf16WithoutBom(const QString& text) {
    return Utf16WithBom(text).mid(2);
}

// Stands in for the main frame (records the favorites it is asked to open)
// and for the file list (answers what is being played).
class Receivers : public QObject {
  public:
    // Kept in order of arrival, so a test can match each request with the key or click that caused
    // it.
    QList<FavoriteToOpen> opened;
    // An empty optional, here and in currentFile, stands for nothing being played; the pane then
    // refuses to add a favorite.
    std::optional<QString> scannedPath;
    std::optional<QString> currentFile;

  protected:
    // Events that are no application message go on to QObject. An application message counts as
    // handled even when it is none of the three below. The two path requests are answered during
    // this call from the fields as they are at that moment, so a test can change them between two
    // actions.
    bool event(QEvent* event) override {
        AppMessageEvent* message = AppMessageEvent::From(event);
        if (!message) return QObject::event(event);
        if (message->Message() == WM_APP_OPEN_FAVORITE) opened.append(FavoriteToOpenOf(*message));
        if (message->Message() == WM_APP_GET_SCANNED_PATH) AnswerPath(*message, scannedPath);
        if (message->Message() == WM_APP_GET_CURRENT_FILE) AnswerPath(*message, currentFile);
        return true;
    }
};

} // namespace

// A slot with a _data partner runs once per row, with init() and cleanup() around each row, so no
// files, answers or pane carry over. The first slots use FavoriteList directly; those from
// addsWhatIsBeingPlayed() on go through the pane.
class TestFavorites : public QObject {
    Q_OBJECT
  private:
    // Supplies the paths of the test and collects the messages shown. It has to outlive the pane,
    // which can still write its file while it is destroyed.
    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<Receivers> m_receivers;
    // Null until MakePane() is called; the tests of FavoriteList alone never build it.
    std::unique_ptr<CFavorite> m_pane;
    std::deque<std::optional<QString>> m_names; // the text entry dialog's answers
    // Each name request in order. An empty list proves that the user was not asked for a name.
    QList<TextEntryRequest> m_asked;
    // The handler that was in place before init(), put back by cleanup().
    TextEntryHandler m_previousTextEntry;

    QString DataFolder() const { return m_world->Path(QStringLiteral("data")); }
    QString FavoritesFile() const { return DataFolder() + QStringLiteral("/favlist.txt"); }
    // Makes the folder on disk, because the display order and the icon after a load depend on
    // whether the path is an existing folder. A folder that is there already is no error.
    QString Folder(const QString& name) const {
        const QString path = m_world->Path(name);
        QDir().mkpath(path);
        return path;
    }
    // Call it before MakePane(): the pane loads the file while it is being made.
    void WriteFavorites(const QString& text) { WriteBytes(FavoritesFile(), Utf16WithBom(text)); }
    // Both receivers are the same object, set before the test can send a command. The fixed size
    // and the wait for exposure give the rows real positions, which the clicks and the scrolling
    // checks need.
    void MakePane() {
        m_pane = std::make_unique<CFavorite>(DataFolder());
        m_pane->SetFrameReceiver(m_receivers.get());
        m_pane->SetFileListReceiver(m_receivers.get());
        m_pane->resize(200, 300);
        m_pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
    }
    // Returns "caption:text" for each message and takes the messages out of the world, so a call
    // sees only what came since the last one. A call whose result is ignored just empties the log.
    QStringList MessageTexts() {
        QStringList texts;
        for (const MessageRequest& request : m_world->TakeMessages())
            texts.append(request.caption + u':' + request.text);
        return texts;
    }
    // Asks for 16 by 15 pixels, the size at which the result can equal FavoriteIconImage(); two
    // QImages of different sizes never compare equal.
    QImage RowImage(int row) const {
        return m_pane->List()->item(row, 0)->icon().pixmap(16, 15).toImage();
    }
    // Clears first, so that `row` ends up as the only selected row even in a list that allows
    // several.
    void Select(int row) {
        m_pane->List()->clearSelection();
        m_pane->List()->selectRow(row);
    }
    // Right-clicks the first selected row, or the first row when none is,
    // and chooses `item` from the menu when one opens; tells whether one did.
    bool ChooseFromMenu(const QString& item, QContextMenuEvent::Reason reason) {
        bool opened = false;
        // Queued before the click, because a menu that runs its own event loop keeps sendEvent()
        // from returning; the timer then fires inside that loop. When no menu opens, it fires in
        // processEvents() below, finds no popup and leaves `opened` false. The lambda refers to
        // locals, so it has to run before this function returns.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            opened = true;
            for (QAction* action : menu->actions()) {
                if (action->text() == item) {
                    // Chosen by the keyboard, which needs no position inside the menu; Return also
                    // closes the menu.
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            // Reached when no entry has that text. The menu is closed so that its event loop ends,
            // and the result is still true because a menu did open.
            menu->close();
        });
        CMFCListCtrl_fav* list = m_pane->List();
        // FirstSelectedRow() is negative when nothing is selected, and the click then falls on row
        // 0. The list must therefore have at least one row.
        const int row = std::max(list->FirstSelectedRow(), 0);
        const QRect place = list->visualItemRect(list->item(row, 0));
        // Built by hand so that the caller can set the reason: a mouse and a keyboard request
        // arrive at the same spot and differ in nothing else.
        QContextMenuEvent click(reason, place.center(),
                                list->viewport()->mapToGlobal(place.center()));
        QApplication::sendEvent(list->viewport(), &click);
        QApplication::processEvents();
        return opened;
    }

  private slots:
    void init() {
        m_world = std::make_unique<TestWorld>();
        m_receivers = std::make_unique<Receivers>();
        m_names.clear();
        m_asked.clear();
        // Replaces the real dialog, which would wait for a user. SetTextEntryHandler() hands back
        // the former handler for cleanup() to restore.
        m_previousTextEntry = SetTextEntryHandler([this](const TextEntryRequest& request) {
            m_asked.append(request);
            // Stays empty when the queue has run out, which the pane takes as Cancel. A dialog the
            // test did not expect thus adds nothing but still shows up in m_asked.
            std::optional<QString> answer;
            if (!m_names.empty()) {
                answer = m_names.front();
                m_names.pop_front();
            }
            return answer;
        });
    }
    void cleanup() {
        // The pane goes first: it was given the address of m_receivers, and it may save into the
        // folder of m_world as it is destroyed. The handler refers to this object and is taken out
        // after the pane that could call it.
        m_pane.reset();
        SetTextEntryHandler(m_previousTextEntry);
        m_receivers.reset();
        m_world.reset();
    }

    // The favorites file, byte by byte.

    void readsTheFile_data() {
        // `records` is what Shown() gives after the load and `malformed` tells whether the error
        // message must appear. Both can apply: loading stops at the first bad line and keeps the
        // records before it.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<bool>("malformed");
        const QString good = Line(QStringLiteral("Unit 3"), QStringLiteral("/audio/unit3"), "1");
        // The longest name and path that load, 255 and 511 characters; path511 is the slash plus
        // 510 letters. The rows with one character more show the other side of each limit.
        const QString name255(255, u'n'), path511 = u'/' + QString(510, u'p');

        QTest::newRow("byte order mark only")
            << QByteArray("\xFF\xFE", 2) << QStringList() << false;
        QTest::newRow("two lines") << Utf16WithBom(good + Line("b", "/b.mp3", "0"))
                                   << QStringList{"Unit 3|/audio/unit3|1", "b|/b.mp3|0"} << false;
        // The carriage return belongs to the sub, making it "1\r", two characters where one is the
        // limit. As this is the first line, nothing loads, not even the good line after it.
        QTest::newRow("carriage return and line feed")
            << Utf16WithBom(QStringLiteral("a") + kSep + "/a" + kSep + "1\r\n" + good)
            << QStringList() << true;
        // With the sub otherwise empty, the carriage return alone fits into the one character and
        // is kept as the sub.
        QTest::newRow("empty sub before carriage return")
            << Utf16WithBom(QStringLiteral("a") + kSep + "/a" + kSep + "\r\n")
            << QStringList{"a|/a|\r"} << false;
        // All three fields are there, yet the record is dropped: a record counts only once its
        // line feed has been read.
        QTest::newRow("last line without line feed")
            << Utf16WithBom(good + QStringLiteral("b") + kSep + "/b" + kSep + "0")
            << QStringList{"Unit 3|/audio/unit3|1"} << true;
        QTest::newRow("disp of 255")
            << Utf16WithBom(Line(name255, "/p", "0")) << QStringList{name255 + "|/p|0"} << false;
        // The same good line stands before and after the long one, but one record is expected:
        // nothing after the bad line is read.
        QTest::newRow("disp of 256") << Utf16WithBom(good + Line(name255 + u'n', "/p", "0") + good)
                                     << QStringList{"Unit 3|/audio/unit3|1"} << true;
        QTest::newRow("fullpath of 511")
            << Utf16WithBom(Line("n", path511, "1")) << QStringList{"n|" + path511 + "|1"} << false;
        QTest::newRow("fullpath of 512")
            << Utf16WithBom(good + Line("n", path511 + u'p', "1") + good)
            << QStringList{"Unit 3|/audio/unit3|1"} << true;
        // Two separators and a line feed make a valid record; no field has to hold text.
        QTest::newRow("empty fields")
            << Utf16WithBom(Line({}, {}, {})) << QStringList{"||"} << false;
        // The text ends where a path should begin, so the begun record is dropped and the file
        // counts as malformed. The next row does the same one field later.
        QTest::newRow("stops after the first separator")
            << Utf16WithBom(good + QStringLiteral("b") + kSep)
            << QStringList{"Unit 3|/audio/unit3|1"} << true;
        QTest::newRow("stops after the second separator")
            << Utf16WithBom(good + QStringLiteral("b") + kSep + "/b" + kSep)
            << QStringList{"Unit 3|/audio/unit3|1"} << true;
        QTest::newRow("sub of two characters")
            << Utf16WithBom(Line("a", "/a", "10")) << QStringList() << true;
        // The mark is optional: without it the bytes are read as the same UTF-16.
        QTest::newRow("no byte order mark")
            << Utf16WithoutBom(good) << QStringList{"Unit 3|/audio/unit3|1"} << false;
        // Loading keeps equal records apart; it neither merges nor reports them.
        QTest::newRow("duplicates")
            << Utf16WithBom(good + good)
            << QStringList{"Unit 3|/audio/unit3|1", "Unit 3|/audio/unit3|1"} << false;
        // The name holds four characters of the separator and then an x, the path the first two.
        // Neither is complete, so both stay in their fields.
        QTest::newRow("part of a separator is text")
            << Utf16WithBom(Line(QStringLiteral("●御●目x"), "/a●御", "1"))
            << QStringList{QStringLiteral("●御●目x|/a●御|1")} << false;
        // A line feed ends a record only in the sub. In the path it is one more character, and the
        // next record still starts in the right place.
        QTest::newRow("line feed inside a path")
            << Utf16WithBom(Line("n", "/a\nb", "1") + good)
            << QStringList{"n|/a\nb|1", "Unit 3|/audio/unit3|1"} << false;
        // A single byte is half a UTF-16 unit. It is ignored and does not make the file malformed.
        QTest::newRow("odd last byte")
            << Utf16WithBom(good) + 'x' << QStringList{"Unit 3|/audio/unit3|1"} << false;
        // The text ends at U+0000: what follows it is not read, so the file did not load whole.
        QTest::newRow("text after U+0000")
            << Utf16WithBom(good + QChar(0) + QStringLiteral("garbage"))
            << QStringList{"Unit 3|/audio/unit3|1"} << true;
        // Nothing follows the U+0000, so nothing was left unread and no error is shown, unlike in
        // the row above.
        QTest::newRow("U+0000 ends the file")
            << Utf16WithBom(good + QChar(0)) << QStringList{"Unit 3|/audio/unit3|1"} << false;
    }
    void readsTheFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, records);
        QFETCH(bool, malformed);
        WriteBytes(FavoritesFile(), bytes);
        FavoriteList favorites(DataFolder());
        favorites.LoadFavorites();
        QCOMPARE(Shown(favorites.Records()), records);
        // Each record gets a row, equal records included.
        QCOMPARE(favorites.Rows().size(), records.size());
        // One message with the full path of the file, in the "caption:text" form of
        // MessageTexts().
        const QString message =
            QStringLiteral("err:ファイルが異常です\n\n[%1]").arg(FavoritesFile());
        QCOMPARE(MessageTexts(), malformed ? QStringList{message} : QStringList());
    }

    // A missing file is a valid empty list, not an error. Saving it still writes a file, which
    // then holds the byte order mark alone.
    void noFolderOrNoFileIsAnEmptyListAndSavingMakesTheFolder() {
        FavoriteList favorites(DataFolder());
        favorites.LoadFavorites();
        QVERIFY(favorites.Records().isEmpty());
        QVERIFY(m_world->TakeMessages().isEmpty());
        QVERIFY(favorites.SaveFavorites());
        QCOMPARE(ReadBytes(FavoritesFile()), QByteArray("\xFF\xFE", 2));
    }

    // The records cover the longest name and path, a line feed and part of a separator in a path,
    // an empty sub and a duplicate. Their order is not the display order, where the name made of n
    // would stand before "Unit 3", so a save that followed the rows would fail here.
    void savesTheBytesAndReadsThemBack() {
        const QList<favlist> records = {
            {QStringLiteral("Unit 3"), QStringLiteral("/audio/unit3"), QStringLiteral("1")},
            {QString(255, u'n'), u'/' + QString(510, u'p'), QStringLiteral("0")},
            {QStringLiteral("新しい & 古い"), QStringLiteral("/a\nb/●御"), QString()},
            {QStringLiteral("Unit 3"), QStringLiteral("/audio/unit3"), QStringLiteral("1")},
        };
        FavoriteList first(DataFolder());
        for (const favlist& record : records)
            first.InsertFavorite(record, FavoriteIcon::File);
        QVERIFY(first.SaveFavorites());
        QString expected;
        for (const favlist& record : records)
            expected += Line(record.disp, record.fullpath, record.sub);
        const QByteArray written = ReadBytes(FavoritesFile());
        QCOMPARE(written, Utf16WithBom(expected));

        FavoriteList second(DataFolder());
        second.LoadFavorites();
        QCOMPARE(second.Records(), records); // storage order, not display order
        // Saving what was just loaded gives the same bytes, so repeated sessions do not alter the
        // file.
        QVERIFY(second.SaveFavorites());
        QCOMPARE(ReadBytes(FavoritesFile()), written);
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    // A file that did not load whole stays as it is while the learner changes
    // nothing, and is kept as favlist.txt.bak when the list changes.
    void aFileThatDidNotLoadWholeIsNotLost_data() {
        QTest::addColumn<QString>("unread"); // what follows the line that loads
        // 300 characters exceed the limit of 255, so loading stops there and the valid line "c"
        // after it is lost to the list as well.
        QTest::newRow("a name too long")
            << Line(QString(300, u'x'), "/long", "0") + Line("c", "/c", "0");
        QTest::newRow("lines after U+0000") << QChar(0) + Line("c", "/c", "0");
    }
    void aFileThatDidNotLoadWholeIsNotLost() {
        QFETCH(QString, unread);
        const QString good = Line("a", "/a", "1");
        const QByteArray original = Utf16WithBom(good + unread);
        WriteBytes(FavoritesFile(), original);
        {
            // First list: loaded in part and not changed. SaveFavorites() returns false and writes
            // neither the file nor a copy, since saving would replace the original by its readable
            // part.
            FavoriteList favorites(DataFolder());
            favorites.LoadFavorites();
            QVERIFY(!favorites.SaveFavorites());
            QCOMPARE(ReadBytes(FavoritesFile()), original);
            QVERIFY(!QFileInfo::exists(FavoritesFile() + ".bak"));
        }
        // Drops the load error of the first list; this test looks only at the files.
        MessageTexts();
        FavoriteList favorites(DataFolder());
        favorites.LoadFavorites();
        // The insertion is the change that lets the save go ahead. The original bytes move to the
        // .bak file, and favlist.txt then holds the line that loaded and the new one.
        favorites.InsertFavorite({"new", "/new", "0"}, FavoriteIcon::File);
        QVERIFY(favorites.SaveFavorites());
        QCOMPARE(ReadBytes(FavoritesFile() + ".bak"), original);
        QCOMPARE(ReadBytes(FavoritesFile()), Utf16WithBom(good + Line("new", "/new", "0")));
        // Later saves keep the first copy.
        favorites.RemoveFavorite("/new", "new");
        // A second copy made now would put the already shortened list over the original, and the
        // unread lines would be gone for good.
        QVERIFY(favorites.SaveFavorites());
        QCOMPARE(ReadBytes(FavoritesFile() + ".bak"), original);
        QCOMPARE(ReadBytes(FavoritesFile()), Utf16WithBom(good));
    }

    // A record is found by path and name together; the sub plays no part. The first call turns
    // record 1 into "z", so the removal of "a" then takes record 2, and a second removal finds
    // nothing and returns false.
    void renameAndRemoveTakeTheFirstMatchInStorageOrder() {
        FavoriteList favorites(DataFolder());
        favorites.InsertFavorite({"b", "/p", "1"}, FavoriteIcon::File);
        favorites.InsertFavorite({"a", "/p", "0"}, FavoriteIcon::File);
        favorites.InsertFavorite({"a", "/p", "1"}, FavoriteIcon::File);
        QVERIFY(favorites.RenameFavorite("/p", "a", "z"));
        QCOMPARE(Shown(favorites.Records()), (QStringList{"b|/p|1", "z|/p|0", "a|/p|1"}));
        QVERIFY(!favorites.RenameFavorite("/P", "a", "y")); // case counts
        QVERIFY(favorites.RemoveFavorite("/p", "a"));
        QVERIFY(!favorites.RemoveFavorite("/p", "a"));
        QCOMPARE(Shown(favorites.Records()), (QStringList{"b|/p|1", "z|/p|0"}));
    }

    // The display order.

    void foldersFirstThenNamesFoldingOnlyAToZ() {
        // The two folders really exist, while the /nowhere paths do not; the order depends on the
        // disk, not on the icon passed in.
        const QString alpha = Folder("alpha"), zed = Folder("zed");
        FavoriteList favorites(DataFolder());
        // Their positions 0 to 6 are the item numbers checked below. "_under" shows which way
        // letters fold: "_" is U+005F, before "a" (U+0061) but after "A" (U+0041), so it comes
        // before "alpha2" only if capitals become small letters.
        const QList<favlist> records = {
            {"Beta", "/nowhere/beta", "0"},
            {"Zed", zed, "1"},
            {"_under", "/nowhere/u", "0"},
            {"alpha2", "/nowhere/a2", "0"},
            {"Alpha", alpha, "1"},
            {QStringLiteral("éa"), "/nowhere/e1", "0"},
            {QStringLiteral("Éa"), "/nowhere/e2", "0"},
        };
        for (const favlist& record : records)
            favorites.InsertFavorite(record, IsExistingFolder(record.fullpath)
                                                 ? FavoriteIcon::Folder
                                                 : FavoriteIcon::File);
        const auto names = [&favorites] {
            QStringList names;
            for (const FavoriteRow& row : favorites.Rows())
                names.append(row.record.disp);
            return names;
        };
        // Only A-Z fold: "É" (U+00C9) stays before "é" (U+00E9).
        QCOMPARE(names(), (QStringList{"Alpha", "Zed", "_under", "alpha2", "Beta",
                                       QStringLiteral("Éa"), QStringLiteral("éa")}));
        QList<int> numbers;
        for (const FavoriteRow& row : favorites.Rows())
            numbers.append(row.itemNumber);
        // The item number is the record's place in storage, whatever its row: Alpha, in the first
        // row, was inserted fifth and has 4, and Beta, inserted first, has 0 in the fifth row.
        QCOMPARE(numbers, (QList<int>{4, 1, 2, 3, 0, 6, 5}));

        // A folder that has gone sorts among the files at the next insertion ...
        QVERIFY(QDir(zed).removeRecursively());
        favorites.InsertFavorite({"m", "/nowhere/m", "0"}, FavoriteIcon::File);
        QCOMPARE(names(), (QStringList{"Alpha", "_under", "alpha2", "Beta", "m", "Zed",
                                       QStringLiteral("Éa"), QStringLiteral("éa")}));
        // Row 5 is now Zed. Its item number is still 1, as sorting moves rows and not records, and
        // it keeps the icon it was inserted with even though it is sorted as a file.
        QCOMPARE(favorites.Rows()[5].itemNumber, 1);
        QCOMPARE(favorites.Rows()[5].icon, FavoriteIcon::Folder);
        // ... and has the disc after the next load.
        QVERIFY(favorites.SaveFavorites());
        // Loading looks at the disk again to choose each icon, so Zed, whose folder is gone, comes
        // back as a file.
        FavoriteList reloaded(DataFolder());
        reloaded.LoadFavorites();
        for (const FavoriteRow& row : reloaded.Rows()) {
            QCOMPARE(row.icon,
                     row.record.disp == "Alpha" ? FavoriteIcon::Folder : FavoriteIcon::File);
        }
    }

    // A standard sort may only be given a comparison with these properties; otherwise its
    // behaviour is undefined. All combinations of a small set of keys are tried.
    void theOrderIsAStrictWeakOrder() {
        QList<FavoriteSortKey> keys;
        for (const bool folder : {false, true}) {
            // Eleven names, each as file and as folder, make 22 keys and 10648 triples. "[", "_"
            // and "`" lie between "Z" and "a", where folding decides the order, and "ab", "aB" and
            // "Ab" differ only in case.
            for (const char* name : {"", "a", "A", "b", "B", "_", "ab", "aB", "Ab", "[", "`"})
                keys.append(SortKeyOf({QString::fromLatin1(name), "/p", "0"}, folder));
        }
        const auto less = FavoriteDisplayLess;
        // Neither comes before the other. This relation must be transitive too, which does not
        // follow from `less` being transitive.
        const auto equivalent = [&](const FavoriteSortKey& x, const FavoriteSortKey& y) {
            return !less(x, y) && !less(y, x);
        };
        for (const FavoriteSortKey& a : keys) {
            QVERIFY(!less(a, a));
            for (const FavoriteSortKey& b : keys) {
                QVERIFY(!(less(a, b) && less(b, a)));
                for (const FavoriteSortKey& c : keys) {
                    if (less(a, b) && less(b, c)) QVERIFY(less(a, c));
                    if (equivalent(a, b) && equivalent(b, c)) QVERIFY(equivalent(a, c));
                }
            }
        }
    }

    // The sub is stored as text, and GetFavoriteAt() turns it into a number; what is no digit
    // gives 0. Opening a row in the pane judges differently: there a sub of "x" means with
    // subfolders.
    void theMenuTakesTheSubAsANumber_data() {
        QTest::addColumn<QString>("sub");
        QTest::addColumn<int>("flag");
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("7") << "7" << 7;
        QTest::newRow("letter") << "x" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("carriage return") << "\r" << 0;
    }
    void theMenuTakesTheSubAsANumber() {
        QFETCH(QString, sub);
        QFETCH(int, flag);
        FavoriteList favorites(DataFolder());
        favorites.InsertFavorite({"a", "/a", sub}, FavoriteIcon::Folder);
        // Takes a row of the display order. A row past the end or below zero gives an empty
        // optional.
        const std::optional<FavoriteAt> at = favorites.GetFavoriteAt(0);
        QVERIFY(at);
        QCOMPARE(at->fullpath, QStringLiteral("/a"));
        QCOMPARE(at->subfolderFlag, flag);
        QCOMPARE(at->icon, FavoriteIcon::Folder);
        QVERIFY(!favorites.GetFavoriteAt(1));
        QVERIFY(!favorites.GetFavoriteAt(-1));
    }

    // The pane.

    void addsWhatIsBeingPlayed_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("byToolbar");
        QTest::addColumn<QString>("played"); // relative to the world
        QTest::addColumn<int>("subSeek");
        QTest::addColumn<QString>("expectedPath");
        QTest::addColumn<QString>("initialName");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<FavoriteIcon>("icon");
        // For a folder the sub is taken from the kSubSeek setting, here 1, and the proposed name
        // is the last part of the path.
        QTest::newRow("scanned folder")
            << Command::kAddFolderToFavorites << false << "unit3" << 1 << "unit3"
            << "unit3"
            << "1" << FavoriteIcon::Folder;
        // The path being played is a file, so the folder that holds it is added. The setting is 0
        // here, and so is the sub.
        QTest::newRow("folder of a single file")
            << Command::kAddFolderToFavorites << true << "unit3/track.wav" << 0 << "unit3"
            << "unit3"
            << "0" << FavoriteIcon::Folder;
        // A single file gets the sub "0" although the setting is 1.
        QTest::newRow("current file")
            << Command::kAddFileToFavorites << false << "unit3/track.wav" << 1 << "unit3/track.wav"
            << "track.wav"
            << "0" << FavoriteIcon::File;
        QTest::newRow("current file by the button")
            << Command::kAddFileToFavorites << true << "unit3/track.wav" << 1 << "unit3/track.wav"
            << "track.wav"
            << "0" << FavoriteIcon::File;
    }
    void addsWhatIsBeingPlayed() {
        QFETCH(int, command);
        QFETCH(bool, byToolbar);
        QFETCH(QString, played);
        QFETCH(int, subSeek);
        QFETCH(QString, expectedPath);
        QFETCH(QString, initialName);
        QFETCH(QString, sub);
        QFETCH(FavoriteIcon, icon);
        // A real folder and a real file, so that a look at the disk tells the one from the other.
        Folder("unit3");
        WriteBytes(m_world->Path("unit3/track.wav"), "RIFF");
        WriteSetting(Setting::kSubSeek, subSeek);
        // Both answers name the same path; the command alone decides which of them the pane asks
        // for.
        m_receivers->scannedPath = m_world->Path(played);
        m_receivers->currentFile = m_world->Path(played);
        MakePane();
        // Differs from each proposed name, so the record proves that the typed name is stored, and
        // m_asked shows what was proposed.
        m_names = {QStringLiteral("My unit")};
        // A triggered action runs before trigger() returns, whereas a posted command waits for the
        // event loop, hence the QTRY_COMPARE in that branch.
        if (byToolbar) {
            CFavoriteToolBar* toolBar = m_pane->ToolBar();
            (command == Command::kAddFolderToFavorites ? toolBar->AddFolderAction()
                                                       : toolBar->AddFileAction())
                ->trigger();
        } else {
            PostAppCommand(m_pane.get(), command); // as the frame's menu does
            QTRY_COMPARE(m_asked.size(), 1);
        }
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked[0].caption, QStringLiteral("表示名の指定"));
        QCOMPARE(m_asked[0].text, initialName);
        QCOMPARE(Shown(m_pane->Favorites().Records()),
                 QStringList{"My unit|" + m_world->Path(expectedPath) + u'|' + sub});
        QCOMPARE(m_pane->List()->item(0, 0)->text(), QStringLiteral("My unit"));
        QCOMPARE(m_pane->Favorites().Rows()[0].icon, icon);
        // Comes before the comparison below, where two null images would count as equal.
        QVERIFY(!FavoriteIconImage(icon).isNull()); // the images are linked in
        QCOMPARE(RowImage(0), FavoriteIconImage(icon).toImage());
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    // What is a favorite already is not added again: its row is selected
    // and brought into view, and no name is asked for.
    void addingAFavoriteAgainSelectsItsRow_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("played"); // relative to the world
        QTest::addColumn<QString>("favorite");
        QTest::newRow("scanned folder") << Command::kAddFolderToFavorites << "unit3"
                                        << "unit3";
        QTest::newRow("folder of a single file")
            << Command::kAddFolderToFavorites << "unit3/track.wav"
            << "unit3";
        QTest::newRow("current file") << Command::kAddFileToFavorites << "unit3/track.wav"
                                      << "unit3/track.wav";
    }
    void addingAFavoriteAgainSelectsItsRow() {
        QFETCH(int, command);
        QFETCH(QString, played);
        QFETCH(QString, favorite);
        Folder("unit3");
        WriteBytes(m_world->Path("unit3/track.wav"), "RIFF");
        // The favorite is the first row, out of view below a hundred others.
        QString lines;
        for (int i = 0; i < 120; ++i)
            lines += Line(QStringLiteral("f%1").arg(i, 3, 10, QChar(u'0')), "/f", "0");
        // Stored last but shown first, as "a" sorts before "f". Its name and, in the file case,
        // its sub differ from what adding would give, so the path is what identifies a favorite.
        WriteFavorites(lines + Line("a mine", m_world->Path(favorite), "1"));
        const QByteArray file = ReadBytes(FavoritesFile());
        m_receivers->scannedPath = m_world->Path(played);
        m_receivers->currentFile = m_world->Path(played);
        MakePane();
        CMFCListCtrl_fav* list = m_pane->List();
        // Selects the last of the 121 rows and scrolls to it, so the command has to change both
        // the selection and the scroll position.
        Select(120);
        list->scrollToBottom();

        PostAppCommand(m_pane.get(), command); // as the frame's menu does
        QTRY_COMPARE(list->FirstSelectedRow(), 0);
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->item(0, 0)->text(), QStringLiteral("a mine"));
        QVERIFY(list->viewport()->rect().contains(list->visualItemRect(list->item(0, 0))));
        QVERIFY(m_asked.isEmpty());
        // The 120 fillers and the one favorite: no record was added, and the file below is
        // unchanged byte for byte.
        QCOMPARE(m_pane->Favorites().Records().size(), 121);
        QCOMPARE(ReadBytes(FavoritesFile()), file);
        QVERIFY(m_world->TakeMessages().isEmpty());
    }

    // Three ways for adding to fail: nothing is played, the name dialog is cancelled, the path is
    // too long. Each leaves the list empty. Only the cancel goes without a message.
    void addingNeedsSomethingPlayedAndAName() {
        MakePane();
        m_pane->AddCurrentFolder();
        m_pane->AddCurrentFile();
        QCOMPARE(MessageTexts(),
                 QStringList(2, QStringLiteral("Talvane:何も再生していないため登録できません")));
        QVERIFY(m_asked.isEmpty());

        m_receivers->currentFile = QStringLiteral("/media/a.wav");
        m_names = {std::nullopt}; // Cancel
        m_pane->AddCurrentFile();
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_pane->List()->rowCount(), 0);

        // The slash and 511 letters make 512 characters, one more than the loader accepts. Saved
        // in the file, such a path would stop the next load at its line.
        m_receivers->currentFile = u'/' + QString(511, u'p');
        m_pane->AddCurrentFile();
        QCOMPARE(MessageTexts(),
                 QStringList{QStringLiteral("Talvane:パスが長すぎるため登録できません")});
        QCOMPARE(m_pane->List()->rowCount(), 0);
    }

    // Double-click and Space send the flag as the row holds it: "0" is this
    // folder only, anything else with subfolders.
    void opensTheFirstSelectedRow() {
        WriteFavorites(Line("a", "/a", "0") + Line("b", "/b", "1") + Line("c", "/c", "x"));
        MakePane();
        CMFCListCtrl_fav* list = m_pane->List();
        m_pane->OpenSelectedFavorite(); // nothing selected
        QVERIFY(m_receivers->opened.isEmpty());
        for (int row = 0; row < 3; ++row) {
            Select(row);
            QTest::keyClick(list, Qt::Key_Space);
        }
        const QRect second = list->visualItemRect(list->item(1, 0));
        // The single click is there to show that it adds no entry; only the double-click after it
        // accounts for the fourth one in the list below.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center()); // opens nothing
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
        // Several rows selected: the first from the top.
        list->clearSelection();
        // Row 2 is selected before row 1, so taking the row selected first would open "/c" instead
        // of "/b".
        list->item(2, 0)->setSelected(true);
        list->item(1, 0)->setSelected(true);
        QTest::keyClick(list, Qt::Key_Space);
        // Five requests are expected: Space on each of the three rows, the double-click on "/b",
        // and Space with rows 1 and 2 selected. The sub "x" of "/c" counts as with subfolders.
        QList<QPair<QString, bool>> opened;
        for (const FavoriteToOpen& favorite : std::as_const(m_receivers->opened))
            opened.append({favorite.path, favorite.withSubfolders});
        QCOMPARE(opened,
                 (QList<QPair<QString, bool>>{
                     {"/a", false}, {"/b", true}, {"/c", true}, {"/b", true}, {"/b", true}}));
    }

    void renameKeepsTheRowInPlaceUntilTheNextInsertion() {
        WriteFavorites(Line("a", "/a", "0") + Line("b", "/b", "0") + Line("c", "/c", "0"));
        MakePane();
        // With no row selected there is a message and no name dialog.
        m_pane->RenameSelectedFavorite();
        QCOMPARE(MessageTexts(), QStringList{QStringLiteral("Talvane:項目が選択されていません")});
        Select(0);
        m_names = {QStringLiteral("zz")};
        m_pane->RenameSelectedFavorite();
        QCOMPARE(m_asked.last().caption, QStringLiteral("表示名の変更"));
        QCOMPARE(m_asked.last().text, QStringLiteral("a"));
        // Only the name changes. "zz" stays above "b", so the rows are out of order for now.
        QCOMPARE(ShownRows(m_pane->Favorites()), (QStringList{"zz|/a|0", "b|/b|0", "c|/c|0"}));
        QCOMPARE(m_pane->List()->item(0, 0)->text(), QStringLiteral("zz"));

        // Adding "d" sorts the rows again, and "zz" moves from row 0 to row 3.
        m_receivers->currentFile = QStringLiteral("/d");
        m_names = {QStringLiteral("d")};
        m_pane->AddCurrentFile();
        QCOMPARE(ShownRows(m_pane->Favorites()),
                 (QStringList{"b|/b|0", "c|/c|0", "d|/d|0", "zz|/a|0"}));
        // The selection went with its row.
        QCOMPARE(m_pane->List()->FirstSelectedRow(), 3);
    }

    // Two equal favorites: removing the second row takes away the first
    // matching record; the rows and the file keep the other one.
    void removeTakesTheFirstMatchingRecord() {
        WriteFavorites(Line("a", "/a", "0") + Line("a", "/a", "1") + Line("b", "/b", "0"));
        MakePane();
        m_pane->RemoveSelectedFavorite();
        QCOMPARE(MessageTexts(), QStringList{QStringLiteral("Talvane:項目が選択されていません")});
        // Row 1 shows the record with sub "1". Removal searches by path and name, which both
        // records share, so it takes the one with sub "0" and the one with sub "1" stays.
        Select(1);
        m_pane->RemoveSelectedFavorite();
        QCOMPARE(m_pane->List()->rowCount(), 2);
        QCOMPARE(ShownRows(m_pane->Favorites()), (QStringList{"a|/a|1", "b|/b|0"}));
        QCOMPARE(Shown(m_pane->Favorites().Records()), (QStringList{"a|/a|1", "b|/b|0"}));
        // The file is read only after the pane is gone, so it also covers a save made while
        // closing.
        m_pane.reset();
        QCOMPARE(ReadBytes(FavoritesFile()),
                 Utf16WithBom(Line("a", "/a", "1") + Line("b", "/b", "0")));
    }

    void theListSurvivesThePane() {
        const QString unit = Folder("unit");
        m_receivers->scannedPath = unit;
        MakePane();
        m_names = {QStringLiteral("Unit")};
        m_pane->AddCurrentFolder();
        Select(0);
        m_names = {QStringLiteral("Renamed")};
        m_pane->RenameSelectedFavorite();
        // On disk at once: a session that ends without closing loses nothing.
        QVERIFY(
            ReadBytes(FavoritesFile()).contains(Utf16WithBom(QStringLiteral("Renamed")).mid(2)));
        // Destroyed explicitly first. In MakePane() the new pane is built, and reads the file,
        // before the assignment destroys an old one.
        m_pane.reset();
        MakePane();
        QCOMPARE(ShownRows(m_pane->Favorites()), QStringList{"Renamed|" + unit + "|1"});
        QCOMPARE(m_pane->Favorites().Rows()[0].icon, FavoriteIcon::Folder);
        // Saved by the frame while closing: not written again when the pane goes.
        QVERIFY(m_pane->SaveFavorites());
        // The missing file serves as the detector: a further save by the pane's destruction would
        // create it again.
        QVERIFY(QFile::remove(FavoritesFile()));
        m_pane.reset();
        QVERIFY(!QFileInfo::exists(FavoritesFile()));
    }

    void theMenuOpensOnlyForTheMouseOnASelectedRow() {
        WriteFavorites(Line("a", "/a", "0") + Line("b", "/media/b.mp3", "0"));
        MakePane();
        // Nothing is selected, so even a mouse click on row 0 opens no menu. The next try has a
        // selection but comes from the keyboard.
        QVERIFY(!ChooseFromMenu(QStringLiteral("フルパス確認"), QContextMenuEvent::Mouse));
        Select(1);
        QVERIFY(!ChooseFromMenu(QStringLiteral("フルパス確認"), QContextMenuEvent::Keyboard));
        QVERIFY(m_world->TakeMessages().isEmpty());
        QVERIFY(ChooseFromMenu(QStringLiteral("フルパス確認"), QContextMenuEvent::Mouse));
        const QList<MessageRequest> shown = m_world->TakeMessages();
        // This entry shows the path of the selected row, without a caption and with the pane as
        // owner. The entry chosen next removes that same row.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("/media/b.mp3"));
        QCOMPARE(shown[0].caption, QString());
        QCOMPARE(shown[0].owner, m_pane.get());
        QVERIFY(ChooseFromMenu(QStringLiteral("お気に入り解除"), QContextMenuEvent::Mouse));
        QCOMPARE(ShownRows(m_pane->Favorites()), QStringList{"a|/a|0"});
    }

    void focusSelectsTheFirstRowWhenNoneIs() {
        WriteFavorites(Line("a", "/a", "0") + Line("b", "/b", "0") + Line("c", "/c", "0"));
        MakePane();
        m_pane->FocusFavoritesList(Qt::TabFocusReason);
        QCOMPARE(m_pane->List()->FirstSelectedRow(), 0);
        // Focus arrives through the event loop once the window is active, so it is waited for.
        QTRY_VERIFY(m_pane->List()->hasFocus());
        // A selection that exists is left alone: row 2 stays selected and does not give way to row
        // 0.
        Select(2);
        m_pane->FocusFavoritesList(Qt::TabFocusReason);
        QCOMPARE(m_pane->List()->FirstSelectedRow(), 2);
    }

    // The frame's favorites menu: a separator, then commands 35001 + row in
    // display order with the rows' names and images; filled again on every
    // show; each command opens its row as it is when it runs.
    void fillsTheFramesMenu() {
        const QString folder = Folder("unit");
        // One record per special case: an ampersand in the name, a real folder, a sub that is no
        // digit, and a name of 200 characters. The folder is stored second but takes the first
        // row, so menu order and storage order differ.
        WriteFavorites(Line("Q&A", "/qa.mp3", "0") + Line("unit", folder, "1") +
                       Line("hand-edited", "/h", "x") + Line(QString(200, u'n'), "/long", "7"));
        MakePane();
        CommandTable commands(nullptr);
        QMenu menu;
        // Two fixed entries stand in the menu beforehand; filling has to leave them in place and
        // add after them.
        menu.addAction(commands.Add({.id = Command::kAddFolderToFavorites, .text = "add folder"}));
        menu.addAction(commands.Add({.id = Command::kAddFileToFavorites, .text = "add file"}));
        QList<QPair<QString, bool>> opened;
        // The menu opens favorites through this callback, so nothing is read from m_receivers
        // here.
        const auto open = [&opened](const QString& path, bool withSubfolders) {
            opened.append({path, withSubfolders});
        };
        m_pane->FillFavoritesMenu(&menu, commands, open);
        m_pane->FillFavoritesMenu(&menu, commands, open); // again, as on every show

        const QList<QAction*> actions = menu.actions();
        // Two fixed entries, one separator and four favorites, not more: the second filling
        // replaced the first.
        QCOMPARE(actions.size(), 2 + 1 + 4);
        QVERIFY(actions[2]->isSeparator());
        // In display order. The name of 200 characters is cut to 127, and the ampersand is doubled
        // because Qt would otherwise take it as the mark of a shortcut letter.
        const QStringList texts{"unit", "hand-edited", QString(127, u'n'), "Q&&A"};
        const QList<FavoriteIcon> icons{FavoriteIcon::Folder, FavoriteIcon::File,
                                        FavoriteIcon::File, FavoriteIcon::File};
        for (int row = 0; row < 4; ++row) {
            QAction* action = actions[3 + row];
            // The menu shows the command table's own action, so choosing the entry and running the
            // command by number are the same.
            QCOMPARE(action, commands.Action(Command::kFavoriteFirst + row));
            QCOMPARE(action->text(), texts[row]);
            QCOMPARE(action->icon().pixmap(16, 15).toImage(),
                     FavoriteIconImage(icons[row]).toImage());
        }
        for (int row = 0; row < 4; ++row)
            QVERIFY(commands.OnCommand(Command::kFavoriteFirst + row));
        // The flag is the sub read as a number, true unless it is 0: "1" and "7" give true, "0"
        // and "x" give false. Space on the row with "x" would send true.
        QCOMPARE(opened, (QList<QPair<QString, bool>>{
                             {folder, true}, {"/h", false}, {"/long", true}, {"/qa.mp3", false}}));

        // A removed row leaves the menu at the next show; its command then opens nothing.
        Select(0);
        m_pane->RemoveSelectedFavorite();
        m_pane->FillFavoritesMenu(&menu, commands, open);
        QCOMPARE(menu.actions().size(), 2 + 1 + 3);
        QCOMPARE(menu.actions().last()->text(), QStringLiteral("Q&&A"));
        opened.clear();
        // The command is still known, so OnCommand() returns true, but row 3 no longer exists and
        // the callback is not called.
        QVERIFY(commands.OnCommand(Command::kFavoriteFirst + 3));
        QVERIFY(opened.isEmpty());
        // The first command now opens "hand-edited", which moved up into row 0: a command belongs
        // to a row, not to a favorite.
        QVERIFY(commands.OnCommand(Command::kFavoriteFirst));
        QCOMPARE(opened, (QList<QPair<QString, bool>>{{"/h", false}}));
    }

    // Only 1000 command numbers: the favorites after the 1000th stay in the
    // pane and the file but not in the menu.
    void theMenuHoldsTheFirstThousand() {
        QString text;
        // One favorite more than there are numbers. The names are padded to four digits, so they
        // sort as they count and f0999 is the thousandth.
        for (int i = 0; i < 1001; ++i)
            text += Line(QStringLiteral("f%1").arg(i, 4, 10, QChar(u'0')), "/f", "0");
        WriteFavorites(text);
        MakePane();
        CommandTable commands(nullptr);
        QMenu menu;
        m_pane->FillFavoritesMenu(&menu, commands, [](const QString&, bool) {});
        CMFCListCtrl_fav* list = m_pane->List();
        QCOMPARE(list->rowCount(), 1001);
        // The name column leaves room for the vertical scroll bar.
        QTRY_VERIFY(list->verticalScrollBar()->isVisible());
        // The column gets its width only when the layout has run, hence the waiting comparison.
        QTRY_COMPARE(list->columnWidth(0), list->viewport()->width());
        // Shows that the scroll bar takes width away from the viewport and does not lie over it;
        // without that, the equal widths above would prove little.
        QVERIFY(list->viewport()->width() < list->width() - list->verticalScrollBar()->width() / 2);
        // Only the separator precedes the favorites, since this menu started empty.
        QCOMPARE(menu.actions().size(), 1 + 1000);
        QCOMPARE(menu.actions().last()->text(), QStringLiteral("f0999"));
        // Row 999 has the last number, 35001 + 999 = 36000. The favorite in row 1000 gets no
        // command.
        QCOMPARE(menu.actions().last(), commands.Action(Command::kFavoriteLast));
        QVERIFY(!commands.Action(Command::kFavoriteLast + 1));
    }
};

// The pane and the menus are widgets and need the QApplication this macro creates. The class is
// declared in a .cpp file, so its moc output is included below.
QTEST_MAIN(TestFavorites)
#include "test_favorites.moc"
