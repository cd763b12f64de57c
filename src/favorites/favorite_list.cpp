/*
 * Keeps the favorites in storage order together with a separate list of indices giving the display
 * order. Sorting rearranges only the indices, so the file's order is untouched by it. Each
 * insertion or removal has to keep both lists in step: every index appears exactly once. Loading
 * also remembers how far the file could be read, which saving needs to decide whether it may
 * replace that file.
 */
#include "favorites/favorite_list.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>

// Only the letters A to Z are folded: "ABC" becomes "abc", while "É" stays as it is. The folded
// name serves for comparing and is never shown.
FavoriteSortKey SortKeyOf(const favlist& record, bool isFolder) {
    QString folded = record.disp;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() - u'A' + u'a');
    }
    return {isFolder, std::move(folded)};
}

// A folder named "zoo" comes before a file named "abc", since names count only between two of the
// same kind.
bool FavoriteDisplayLess(const FavoriteSortKey& a, const FavoriteSortKey& b) {
    if (a.isFolder != b.isFolder) return a.isFolder;
    // QString's operator< compares UTF-16 code units.
    return a.foldedName < b.foldedName;
}

bool IsExistingFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// "12ab" gives 12. The value is capped at every digit, so a long run cannot overflow: "4294967296"
// reaches 429496729, and its last digit takes it to the cap of 2147483647, where further digits
// leave it.
int LeadingNumber(const QString& text) {
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') break;
        value =
            std::min<qint64>(value * 10 + (c.unicode() - u'0'), std::numeric_limits<int>::max());
    }
    return static_cast<int>(value);
}

FavoriteList::FavoriteList(QString dataFolder) : m_dataFolder(std::move(dataFolder)) {}

QString FavoriteList::FilePath() const {
    return m_dataFolder + QStringLiteral("/favlist.txt");
}

// Appends to whatever the list holds, so it is meant for a list that is still empty.
void FavoriteList::LoadFavorites() {
    const QString path = FilePath();
    const QFileInfo file(path);
    if (!QFileInfo(m_dataFolder).isDir() || !file.exists()) return;
    const Utf16Text text = ReadUtf16File(path);
    if (text.failure) {
        ReportFileFailure(*text.failure, path);
        // Something that is not a file (a folder) holds nothing to keep.
        m_reading = {!file.isFile(), FavoritesText(Records())};
        return;
    }
    FavoriteFileContent content = ParseFavorites(text.text);
    for (const favlist& record : std::as_const(content.records)) {
        AppendFavorite(record, IsExistingFolder(record.fullpath) ? FavoriteIcon::Folder
                                                                 : FavoriteIcon::File);
    }
    // One sort at the end orders the rows as a sort after each of them would.
    SortRows();
    if (content.malformed) {
        ReportMalformedFileAt(path);
        m_reading = {false, FavoritesText(Records())};
    }
}

bool FavoriteList::SaveFavorites() {
    // The result is ignored because mkdir also fails when the folder exists; a folder that is
    // really missing shows up in the write below.
    QDir().mkdir(m_dataFolder);
    // After a failure m_reading stays as it was, so the next attempt treats the old file with the
    // same care.
    if (!WriteBackListFile(FilePath(), FavoritesText(Records()), m_reading)) return false;
    // The old file is in its .bak now; later saves must not replace that copy.
    m_reading = {};
    return true;
}

void FavoriteList::AppendFavorite(const favlist& record, FavoriteIcon icon) {
    m_favorites.append({m_nextItemNumber++, record, icon});
    // The new index goes to the end of the display order, which is its proper place only after
    // SortRows.
    m_displayOrder.append(m_favorites.size() - 1);
}

void FavoriteList::InsertFavorite(const favlist& record, FavoriteIcon icon) {
    AppendFavorite(record, icon);
    SortRows();
}

void FavoriteList::SortRows() {
    // Folders are looked up afresh here, so the order follows the disk as it is now, while a row's
    // icon stays as it was set on insertion.
    QList<FavoriteSortKey> keys; // by index into m_favorites
    keys.reserve(m_favorites.size());
    for (const FavoriteRow& favorite : std::as_const(m_favorites))
        keys.append(SortKeyOf(favorite.record, IsExistingFolder(favorite.record.fullpath)));
    // Equal names keep their order, so a sort moves nothing without a reason.
    std::stable_sort(
        m_displayOrder.begin(), m_displayOrder.end(),
        [&keys](qsizetype a, qsizetype b) { return FavoriteDisplayLess(keys[a], keys[b]); });
}

// Returns a storage index, not a row. Path and name must both match exactly, including case.
std::optional<qsizetype> FavoriteList::IndexOf(const QString& path, const QString& name) const {
    for (qsizetype i = 0; i < m_favorites.size(); ++i) {
        const favlist& record = m_favorites[i].record;
        if (record.fullpath == path && record.disp == name) return i;
    }
    return std::nullopt;
}

bool FavoriteList::RenameFavorite(const QString& path, const QString& name,
                                  const QString& newName) {
    const std::optional<qsizetype> index = IndexOf(path, name);
    if (!index) return false;
    m_favorites[*index].record.disp = newName;
    return true;
}

bool FavoriteList::RemoveFavorite(const QString& path, const QString& name) {
    const std::optional<qsizetype> index = IndexOf(path, name);
    if (!index) return false;
    m_favorites.removeAt(*index);
    // Indices above the removed one move down to follow m_favorites. With order 2, 0, 1 and index
    // 0 removed, 2, 1 remains and becomes 1, 0.
    m_displayOrder.removeOne(*index);
    for (qsizetype& shown : m_displayOrder) {
        if (shown > *index) --shown;
    }
    return true;
}

QList<favlist> FavoriteList::Records() const {
    QList<favlist> records;
    records.reserve(m_favorites.size());
    for (const FavoriteRow& favorite : m_favorites)
        records.append(favorite.record);
    return records;
}

QList<FavoriteRow> FavoriteList::Rows() const {
    QList<FavoriteRow> rows;
    rows.reserve(m_displayOrder.size());
    for (const qsizetype index : m_displayOrder)
        rows.append(m_favorites[index]);
    return rows;
}

// The one place where a row is checked and turned into a favorite. The pointer leads into
// m_favorites, so it must not be kept across a change to the list.
const FavoriteRow* FavoriteList::ShownIn(qsizetype row) const {
    if (row < 0 || row >= m_displayOrder.size()) return nullptr;
    return &m_favorites[m_displayOrder[row]];
}

std::optional<favlist> FavoriteList::RecordAt(qsizetype row) const {
    const FavoriteRow* shown = ShownIn(row);
    if (!shown) return std::nullopt;
    return shown->record;
}

// Compares paths as plain text, so "/a" and "/a/" count as different. Among duplicates the topmost
// row wins, whatever their storage order.
std::optional<qsizetype> FavoriteList::RowOfPath(const QString& path) const {
    for (qsizetype row = 0; row < m_displayOrder.size(); ++row) {
        if (m_favorites[m_displayOrder[row]].record.fullpath == path) return row;
    }
    return std::nullopt;
}

std::optional<FavoriteAt> FavoriteList::GetFavoriteAt(qsizetype row) const {
    const FavoriteRow* shown = ShownIn(row);
    if (!shown) return std::nullopt;
    return FavoriteAt{shown->record.fullpath, LeadingNumber(shown->record.sub), shown->icon};
}
