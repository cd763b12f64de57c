#include "favorites/favorite_list.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>

FavoriteSortKey SortKeyOf(const favlist& record, bool isFolder) {
    QString folded = record.disp;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() - u'A' + u'a');
    }
    return {isFolder, std::move(folded)};
}

bool FavoriteDisplayLess(const FavoriteSortKey& a, const FavoriteSortKey& b) {
    if (a.isFolder != b.isFolder) return a.isFolder;
    // QString's operator< compares UTF-16 code units.
    return a.foldedName < b.foldedName;
}

bool IsExistingFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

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

void FavoriteList::LoadFavorites() {
    const QString path = FilePath();
    const QFileInfo file(path);
    if (!QFileInfo(m_dataFolder).isDir() || !file.exists()) return;
    const Utf16Text text = ReadUtf16File(path);
    if (text.failure) {
        ReportFileFailure(*text.failure, path);
        // Something that is not a file (a folder) holds nothing to keep.
        m_reading = {!file.isFile(), FavoritesText(m_records)};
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
        ReportMalformedFile();
        m_reading = {false, FavoritesText(m_records)};
    }
}

bool FavoriteList::SaveFavorites() {
    QDir().mkdir(m_dataFolder);
    if (!WriteBackListFile(FilePath(), FavoritesText(m_records), m_reading)) return false;
    // The old file is in its .bak now; later saves must not replace that copy.
    m_reading = {};
    return true;
}

void FavoriteList::AppendFavorite(const favlist& record, FavoriteIcon icon) {
    m_rows.append({m_nextItemNumber++, record, icon});
    m_records.append(record);
}

void FavoriteList::InsertFavorite(const favlist& record, FavoriteIcon icon) {
    AppendFavorite(record, icon);
    SortRows();
}

void FavoriteList::SortRows() {
    struct Keyed {
        FavoriteSortKey key;
        FavoriteRow row;
    };
    QList<Keyed> keyed;
    keyed.reserve(m_rows.size());
    for (FavoriteRow& row : m_rows) {
        const bool folder = IsExistingFolder(row.record.fullpath);
        keyed.append({SortKeyOf(row.record, folder), std::move(row)});
    }
    // Equal names keep their order, so a sort moves nothing without a reason.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return FavoriteDisplayLess(a.key, b.key);
    });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        m_rows[i] = std::move(keyed[i].row);
}

std::optional<favlist> FavoriteList::FindFavorite(const QString& path, const QString& name) const {
    for (const favlist& record : m_records) {
        if (record.fullpath == path && record.disp == name) return record;
    }
    return std::nullopt;
}

bool FavoriteList::RenameFavorite(const QString& path, const QString& name,
                                  const QString& newName) {
    for (favlist& record : m_records) {
        if (record.fullpath == path && record.disp == name) {
            record.disp = newName;
            return true;
        }
    }
    return false;
}

bool FavoriteList::RemoveFavorite(const QString& path, const QString& name) {
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (m_records[i].fullpath == path && m_records[i].disp == name) {
            m_records.removeAt(i);
            return true;
        }
    }
    return false;
}

void FavoriteList::SetRowName(qsizetype row, const QString& name) {
    if (row >= 0 && row < m_rows.size()) m_rows[row].record.disp = name;
}

void FavoriteList::RemoveRow(qsizetype row) {
    if (row >= 0 && row < m_rows.size()) m_rows.removeAt(row);
}

std::optional<FavoriteAt> FavoriteList::GetFavoriteAt(qsizetype row) const {
    if (row < 0 || row >= m_rows.size()) return std::nullopt;
    const FavoriteRow& at = m_rows[row];
    return FavoriteAt{at.record.fullpath, LeadingNumber(at.record.sub), at.icon};
}
