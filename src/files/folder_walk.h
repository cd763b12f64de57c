#pragma once
// The walk of a media folder: depth first, a subfolder's files appear where
// the subfolder was met, each folder's entries in natural name order. A
// folder reached twice (through a link back to an ancestor, say) is walked
// once. Folders that cannot be read are passed over silently.

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QObject;

// Orders names as a person reads them: digit runs compare as numbers
// ("track2" < "track10"), letters without regard to case first.
int NaturalCompare(QStringView a, QStringView b);

// Tells a walk on a worker thread to stop, from any thread. The walk looks at
// it between entries; a question the walk waits on is given up at once, so a
// walk never stays blocked on a thread that no longer answers (its event loop
// has ended) and can always be joined.
class WalkStop {
  public:
    WalkStop();

    void Request();
    bool Requested() const;

    // Runs `question` on the thread of `receiver` and waits for its answer.
    // Nothing when the stop is requested before the answer comes.
    std::optional<bool> Ask(QObject* receiver, std::function<bool()> question) const;

  private:
    struct State;
    std::shared_ptr<State> m_state; // shared with questions still queued after a stop
};

struct FolderWalk {
    bool withSubfolders = true;
    // Asked about every file found; the file is kept when it answers true.
    std::function<bool(const QString& path)> accept;
    // Counts the files kept so far, for a progress display on another thread.
    std::atomic<int>* keptCount = nullptr;
    // Ends the walk early; what was kept so far is returned.
    const WalkStop* stop = nullptr;
};

// The kept files of `folder`.
QStringList WalkFolder(const QString& folder, const FolderWalk& walk);
