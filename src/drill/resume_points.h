#pragma once
// Where each medium was left: its selected named range, play range, position
// and dictation input, brought back when it is opened again, also after a
// restart. This belongs to the learner, not to the medium (which may be on a
// read-only disc), so it is kept in one store in the data folder,
// "resume.json", UTF-8 JSON:
//
//     {"version": 1,
//      "files": {"/home/me/lessons/lesson 1.mp3": {"size": 1234567,
//                    "range": "003 Hello", "start": 10000000, "end": 32000000,
//                    "position": 15000000, "typed": "Hello, wor", "test": true,
//                    "used": "2026-12-16T09:30:00.000Z"}}}
//
// Each medium is keyed by its absolute path. "size" is its size in bytes when
// it was left: a medium that is gone or has another size now starts from its
// beginning. "range" is the selected named range ("" for none); "start" and
// "end" the play range and "position" the position, in 100 ns; "typed" the
// dictation input, at most 2000 characters; "test" whether it was typed in
// test mode (missing: not); "used" when it was last left, in UTC. Only the 1000 media left most
// recently are kept.
//
// The store is read tolerantly: unknown keys are ignored, a field that is
// missing or of the wrong kind reads as empty (a time that is not a whole
// number of at least 0 as 0), and an entry without a size is skipped. A store
// that cannot be read at all (not JSON of this shape, another version, not a
// regular file, larger than 64 MiB) is kept aside as it is, as
// "resume.json.bak" (or the next free backup name), and a fresh store is begun: it
// is never written over. The store is written whole through a temporary file.
//
// Between two whole writes, each point kept is one line appended to
// "resume.json.log" beside it (an entry as above, with its medium's path as
// "path"), on a thread of its own and on the disk before the next: a change
// never rewrites the whole store, and a crash or a kill loses nothing kept.
// The log is read after the store (a line cut short is skipped) and folded
// into it at the next start, or when it grows long, off the user-interface
// thread, and by Save().
// Nothing here shows a message: the caller decides what a failed write means.

#include "base/media_time.h"
#include "platform/background_writer.h"

#include <QHash>
#include <QString>

#include <optional>

struct ResumePoint {
    QString rangeName; // the selected named range; empty for "None"
    MediaTime rangeStart = 0;
    MediaTime rangeEnd = 0;
    MediaTime position = 0;
    QString typed; // the dictation input
    bool testMode = false;
    friend bool operator==(const ResumePoint&, const ResumePoint&) = default;
};

class ResumePoints {
  public:
    static constexpr qsizetype kMostMedia = 1000;

    // Reads the store at `path`; one that cannot be read is kept aside as
    // "<path>.bak" and a fresh one begun.
    explicit ResumePoints(QString path);

    // The point kept for the medium at `mediaPath`, when the file still exists
    // with the size it had.
    std::optional<ResumePoint> PointFor(const QString& mediaPath) const;
    // Keeps `point` (its input cut to the dictation's longest) for the medium,
    // with its current size, as the most recent one; the oldest beyond
    // kMostMedia go. A medium that is no longer a file has nothing to come
    // back to and is not kept. Its line is appended to the log on the writer's thread.
    void Keep(const QString& mediaPath, const ResumePoint& point);
    // Writes the whole store and empties the log, waiting for the writer;
    // false when it could not be written (nothing is shown). An unreadable
    // store still in the way is first kept aside again.
    bool Save();
    // Waits up to `milliseconds` for the writer; false when some line could
    // not be written since the last call, or the time ran out.
    bool WaitUntilWritten(int milliseconds);
    QString LogPath() const { return m_path + QStringLiteral(".log"); }

  private:
    struct KeptPoint {
        qint64 sizeBytes = 0;
        ResumePoint point;
        qint64 usedMSecs = 0; // since the epoch; larger is more recent
    };

    // True when the store was read, or there was none.
    bool Load();
    // The lines kept since the store was last written whole; how many there were.
    qsizetype ReplayLog();
    // The log is folded into the store on the writer's thread.
    void FoldLog();
    void Insert(const QString& key, const KeptPoint& kept);
    bool MoveUnreadStoreAside();
    void DropOldest();
    static QByteArray StoreBytes(const QHash<QString, KeptPoint>& kept);

    QString m_path;
    QHash<QString, KeptPoint> m_kept; // by the medium's absolute path
    // Every use is later than the one before, so that the order of use holds
    // across a restart even for media left within one millisecond.
    qint64 m_latestUseMSecs = 0;
    bool m_unreadStoreInTheWay = false;
    qsizetype m_logLines = 0;
    BackgroundWriter m_writer;
};
