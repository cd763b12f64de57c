#pragma once
// The walk of a media folder: depth first, a subfolder's files appear where
// the subfolder was met, each folder's entries in natural name order. A
// folder reached twice (through a link back to an ancestor, say) is walked
// once. Folders that cannot be read are passed over silently.

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Orders names as a person reads them: digit runs compare as numbers
// ("track2" < "track10"), letters without regard to case first.
int NaturalCompare(QStringView a, QStringView b);

struct FolderWalk {
    bool withSubfolders = true;
    // Asked about every file found; the file is kept when it answers true.
    std::function<bool(const QString& path)> accept;
    // Counts the files kept so far, for a progress display on another thread.
    std::atomic<int>* keptCount = nullptr;
};

// Appends the kept files of `folder` to `result`.
void WalkFolder(const QString& folder, const FolderWalk& walk, QStringList& result);
