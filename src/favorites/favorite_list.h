#pragma once
// The favorites: the records in storage order (the order of "favlist.txt")
// and the rows the pane shows, in the favorites display order.
//
// There is one list of favorites, each with the icon and the item number of
// its row, and the rows are a view of it, so what the pane shows and what the
// file holds never differ. Renaming or removing acts on the first favorite in
// storage order with the given path and name, which for duplicates need not
// be the one whose row was chosen. The rows are sorted after every insertion
// and only then, so a renamed row stays where it is until the next one.
//
// The list lives in memory; it is read when the pane is created and written
// back, whole, when the pane goes. A file that did not load whole is never
// written over unless the learner changed the list, and then the old one is
// first kept as "favlist.txt.bak", as is one read as UTF-8 before the first
// write over it.

#include "favorites/favorite_file.h"
#include "platform/utf16_text_file.h"

#include <QList>
#include <QString>

#include <optional>

// The images of the folder and the disc, in the pane and in the frame's menu.
enum class FavoriteIcon { Folder = 0, File = 1 };

// A favorite with what its row shows beside it.
struct FavoriteRow {
    int itemNumber = 0; // unique while the program runs; never reused
    favlist record;
    FavoriteIcon icon = FavoriteIcon::File;
};

// What the frame's favorites menu opens.
struct FavoriteAt {
    QString fullpath;
    int subfolderFlag = 0; // `sub` as a number: its leading decimal digits, 0 without any
    FavoriteIcon icon = FavoriteIcon::File;
};

// The order of the rows: existing folders before everything else, then the
// names compared with A-Z taken as a-z and every other character by its
// UTF-16 code unit. Whether a path is a folder is asked once per row before
// a sort, so the order stays a strict weak order even while folders come and
// go during it.
struct FavoriteSortKey {
    bool isFolder = false;
    QString foldedName;
};
FavoriteSortKey SortKeyOf(const favlist& record, bool isFolder);
bool FavoriteDisplayLess(const FavoriteSortKey& a, const FavoriteSortKey& b);

// Whether `path` names an existing folder now.
bool IsExistingFolder(const QString& path);

// The leading decimal digits of `text` as a number, 0 when it starts with none.
int LeadingNumber(const QString& text);

class FavoriteList {
  public:
    // The file is "favlist.txt" in `dataFolder`.
    explicit FavoriteList(QString dataFolder);

    QString FilePath() const;

    // Reads the file and inserts its records in file order, each with the
    // folder icon when its path is an existing folder now. A missing data
    // folder or file gives an empty list without a message; failures and a
    // malformed line are reported, keeping what was read before.
    void LoadFavorites();
    // Writes the whole list to the file, creating the data folder (one
    // level). False when it was not written (failed, reported; or a file that
    // did not load whole and a list the learner did not change).
    bool SaveFavorites();

    // Appends the record with its row, numbered by the item number counter,
    // and sorts the rows.
    void InsertFavorite(const favlist& record, FavoriteIcon icon);
    // Renames (removes) the first record with exactly this path and name;
    // false when none has them.
    bool RenameFavorite(const QString& path, const QString& name, const QString& newName);
    bool RemoveFavorite(const QString& path, const QString& name);

    // The records in storage order.
    QList<favlist> Records() const;
    // The rows in display order.
    QList<FavoriteRow> Rows() const;
    // The record shown in `row`; nothing outside the rows.
    std::optional<favlist> RecordAt(qsizetype row) const;
    // The first row that shows a favorite of `path`; nothing when none does.
    std::optional<qsizetype> RowOfPath(const QString& path) const;
    // The row at `row` as the frame's favorites menu opens it; nothing outside the rows.
    std::optional<FavoriteAt> GetFavoriteAt(qsizetype row) const;

  private:
    void AppendFavorite(const favlist& record, FavoriteIcon icon);
    void SortRows();
    std::optional<qsizetype> IndexOf(const QString& path, const QString& name) const;
    const FavoriteRow* ShownIn(qsizetype row) const;

    QString m_dataFolder;
    QList<FavoriteRow> m_favorites; // in storage order
    // Indices into m_favorites in display order.
    QList<qsizetype> m_displayOrder;
    int m_nextItemNumber = 0;
    ListFileReading m_reading;
};
