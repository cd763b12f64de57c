#pragma once
// The favorites: the records in storage order (the order of "favlist.txt")
// and the rows the pane shows, in the favorites display order.
//
// The rows are copies of the records with an icon and an item number, as the
// pane's list holds them: renaming or removing a row acts on the first record
// with the row's path and name, which for duplicates need not be the record
// the row was made from. The rows are sorted after every insertion and only
// then, so a renamed row stays where it is until the next one.
//
// The list lives in memory; it is read when the pane is created and written
// back, whole, when the pane goes. A file that did not load whole is never
// written over unless the learner changed the list, and then the old one is
// first kept as "favlist.txt.bak".

#include "favorites/favorite_file.h"
#include "platform/utf16_text_file.h"

#include <QList>
#include <QString>

#include <optional>

// The images of the folder and the disc, in the pane and in the frame's menu.
enum class FavoriteIcon { Folder = 0, File = 1 };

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

    // Appends the record and its row, numbered by the item number counter,
    // and sorts the rows.
    void InsertFavorite(const favlist& record, FavoriteIcon icon);
    // The first record in storage order with exactly this path and name.
    std::optional<favlist> FindFavorite(const QString& path, const QString& name) const;
    // Renames (removes) the first record with this path and name; false when none has them.
    bool RenameFavorite(const QString& path, const QString& name, const QString& newName);
    bool RemoveFavorite(const QString& path, const QString& name);

    const QList<favlist>& Records() const { return m_records; }
    const QList<FavoriteRow>& Rows() const { return m_rows; }
    // Row operations of the pane: a new name in place, a row taken away.
    void SetRowName(qsizetype row, const QString& name);
    void RemoveRow(qsizetype row);

    // The row at `row` as the frame's favorites menu opens it; nothing outside the rows.
    std::optional<FavoriteAt> GetFavoriteAt(qsizetype row) const;

  private:
    void AppendFavorite(const favlist& record, FavoriteIcon icon);
    void SortRows();

    QString m_dataFolder;
    QList<favlist> m_records;
    QList<FavoriteRow> m_rows;
    int m_nextItemNumber = 0;
    ListFileReading m_reading;
};
