/*
 * Collects the files of a folder tree in natural name order and lets another thread end the walk
 * early. WalkFolder runs one Walker, which reads a folder whole, sorts it, then asks about its
 * files and descends into its subfolders in that order. Questions for another thread go through
 * WalkStop, whose state is shared because a queued question can still run after the asker has
 * given up.
 */
#include "files/folder_walk.h"

#include <QFile>
#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <condition_variable>
#include <dirent.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// ASCII digits only, since the comparison below strips only the ASCII zero.
bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

struct Entry {
    QString name;
    bool isFolder;
};

using FolderIdentity = std::pair<dev_t, ino_t>;

// Serves a single walk: the walk description and the result list must outlive it, and the set of
// visited folders spans the whole recursion.
class Walker {
  public:
    Walker(const FolderWalk& walk, QStringList& result) : m_walk(walk), m_result(result) {}

    void Walk(const QString& folder) {
        const QByteArray encodedFolder = QFile::encodeName(folder);
        DIR* dir = opendir(encodedFolder.constData());
        if (!dir) return;
        struct stat folderStat {};
        // Device and inode identify a folder whatever path led to it. The insert fails on a second
        // visit, which is what ends a loop of links.
        if (fstat(dirfd(dir), &folderStat) != 0 ||
            !m_walked.insert({folderStat.st_dev, folderStat.st_ino}).second) {
            closedir(dir);
            return;
        }
        // Read whole and closed before descending, so a deep tree does not hold one open handle
        // per level.
        std::vector<Entry> entries = ReadEntries(dir, encodedFolder);
        closedir(dir);

        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return NaturalCompare(a.name, b.name) < 0;
        });
        for (const Entry& entry : entries) {
            // After a stop inside a subfolder, each outer level also returns here.
            if (Stopped()) return;
            const QString path = folder + u'/' + entry.name;
            if (entry.isFolder) {
                if (m_walk.withSubfolders) Walk(path);
            } else if (!m_walk.accept || m_walk.accept(path)) {
                m_result.append(path);
                // Relaxed order is enough because the count guards no other data.
                if (m_walk.keptCount) m_walk.keptCount->fetch_add(1, std::memory_order_relaxed);
            }
        }
    }

  private:
    bool Stopped() const { return m_walk.stop && m_walk.stop->Requested(); }

    static std::vector<Entry> ReadEntries(DIR* dir, const QByteArray& encodedFolder) {
        std::vector<Entry> entries;
        while (const dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            bool isFolder = entry->d_type == DT_DIR;
            // The entry type describes a link itself, and some file systems give no type at all,
            // so stat looks at the target. A dangling link fails there and is treated as a file.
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

struct WalkStop::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool requested = false;
};

WalkStop::WalkStop() : m_state(std::make_shared<State>()) {}

void WalkStop::Request() {
    {
        // Set under the mutex, so a waiter between its check and its sleep cannot miss the
        // wake-up.
        const std::lock_guard lock(m_state->mutex);
        m_state->requested = true;
    }
    m_state->changed.notify_all();
}

bool WalkStop::Requested() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->requested;
}

// Call it from a thread other than the receiver's: the queued question could not run while that
// same thread waits here.
std::optional<bool> WalkStop::Ask(QObject* receiver, std::function<bool()> question) const {
    // Not a blocking queued call: that one waits even when the receiving
    // thread will never run it again.
    auto answer = std::make_shared<std::optional<bool>>();
    {
        const std::lock_guard lock(m_state->mutex);
        if (m_state->requested) return std::nullopt;
    }
    QMetaObject::invokeMethod(
        receiver,
        [state = m_state, answer, question = std::move(question)] {
            {
                const std::lock_guard lock(state->mutex);
                if (state->requested) return;
            }
            // Runs without the lock, so the question may itself use this stop without a deadlock.
            const bool reply = question();
            {
                const std::lock_guard lock(state->mutex);
                *answer = reply;
            }
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(m_state->mutex);
    // The condition also covers false wake-ups and an answer that arrived before the wait began.
    m_state->changed.wait(lock, [&] { return m_state->requested || answer->has_value(); });
    // A stop wins even when an answer has come too.
    if (m_state->requested) return std::nullopt;
    return *answer;
}

// The two positions advance separately, because equal numbers can differ in length, as in "a01b"
// and "a1b".
int NaturalCompare(QStringView a, QStringView b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            qsizetype endA = i, endB = j;
            while (endA < a.size() && IsDigit(a[endA]))
                ++endA;
            while (endB < b.size() && IsDigit(b[endB]))
                ++endB;
            qsizetype startA = i, startB = j;
            // Leading zeros are skipped but the last digit stays, so "000" compares as "0".
            while (startA + 1 < endA && a[startA] == u'0')
                ++startA;
            while (startB + 1 < endB && b[startB] == u'0')
                ++startB;
            const qsizetype lengthA = endA - startA, lengthB = endB - startB;
            // Without leading zeros the longer run is the larger number: "2" against "10" is 1
            // against 2 digits, giving -1. Nothing is converted, so long runs cannot overflow.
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
    // One name is used up and the rest was equal, so the shorter remainder goes first: "a" before
    // "a1".
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    // Equal to a person's eye ("a01" and "a1", "A" and "a"): keep a fixed order.
    return a.compare(b);
}

QStringList WalkFolder(const QString& folder, const FolderWalk& walk) {
    QStringList result;
    Walker(walk, result).Walk(folder);
    return result;
}
