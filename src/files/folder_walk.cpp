#include "files/folder_walk.h"

#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

struct Entry {
    QString name;
    bool isFolder;
};

using FolderIdentity = std::pair<dev_t, ino_t>;

class Walker {
public:
    Walker(const FolderWalk& walk, QStringList& result) : m_walk(walk), m_result(result) {}

    void Walk(const QString& folder) {
        const QByteArray encodedFolder = QFile::encodeName(folder);
        DIR* dir = opendir(encodedFolder.constData());
        if (!dir) return;
        struct stat folderStat {};
        if (fstat(dirfd(dir), &folderStat) != 0 ||
            !m_walked.insert({folderStat.st_dev, folderStat.st_ino}).second) {
            closedir(dir);
            return;
        }
        std::vector<Entry> entries = ReadEntries(dir, encodedFolder);
        closedir(dir);

        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return NaturalCompare(a.name, b.name) < 0;
        });
        for (const Entry& entry : entries) {
            const QString path = folder + u'/' + entry.name;
            if (entry.isFolder) {
                if (m_walk.withSubfolders) Walk(path);
            } else if (!m_walk.accept || m_walk.accept(path)) {
                m_result.append(path);
                if (m_walk.keptCount) m_walk.keptCount->fetch_add(1, std::memory_order_relaxed);
            }
        }
    }

private:
    static std::vector<Entry> ReadEntries(DIR* dir, const QByteArray& encodedFolder) {
        std::vector<Entry> entries;
        while (const dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                struct stat target {};
                const QByteArray full = encodedFolder + '/' + name;
                isFolder = stat(full.constData(), &target) == 0 && S_ISDIR(target.st_mode);
            }
            entries.push_back({QFile::decodeName(name), isFolder});
        }
        return entries;
    }

    const FolderWalk& m_walk;
    QStringList& m_result;
    std::set<FolderIdentity> m_walked;
};

} // namespace

int NaturalCompare(QStringView a, QStringView b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            qsizetype endA = i, endB = j;
            while (endA < a.size() && IsDigit(a[endA])) ++endA;
            while (endB < b.size() && IsDigit(b[endB])) ++endB;
            qsizetype startA = i, startB = j;
            while (startA + 1 < endA && a[startA] == u'0') ++startA;
            while (startB + 1 < endB && b[startB] == u'0') ++startB;
            const qsizetype lengthA = endA - startA, lengthB = endB - startB;
            if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
            const int digits = a.sliced(startA, lengthA).compare(b.sliced(startB, lengthB));
            if (digits != 0) return digits;
            i = endA;
            j = endB;
            continue;
        }
        const char32_t foldedA = a[i].toCaseFolded().unicode();
        const char32_t foldedB = b[j].toCaseFolded().unicode();
        if (foldedA != foldedB) return foldedA < foldedB ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    // Equal to a person's eye ("a01" and "a1", "A" and "a"): keep a fixed order.
    return a.compare(b);
}

void WalkFolder(const QString& folder, const FolderWalk& walk, QStringList& result) {
    Walker(walk, result).Walk(folder);
}
