#pragma once
// The practice record's file, record.sqlite in the data folder, and the
// writer that fills it. Add() only queues: a thread of its own, with its own
// connection, writes whatever is queued in one transaction, so a keystroke
// never waits for the disk.
//
//     UI thread: Add ──> queue ──> writer thread: BEGIN; media, attempts, misses; COMMIT
//
// Open() runs on the calling thread before the writer starts. The record is
// kept with a write-ahead log (WAL), so readers never wait for the writer.
// A file that SQLite finds damaged (PRAGMA quick_check), or no database at
// all, or no file (a folder, a FIFO in its place) is kept aside as it is, as
// "record.sqlite.bad" (".bad.2", ... when that is taken), and a fresh one is
// begun. A sound database that is not a record of this format (another
// program's, a later version's) is left alone and the record is unavailable.
// A record that another program holds (busy, locked) is never set aside:
// what is added waits in the queue and is written once it is free. A full
// disk leaves a good record where it is. The record never stops practice:
// when it cannot be written, what is added is dropped.
//
// The pane reads through a RecordReader of its own on the user-interface
// thread; SQLite lets it read while the writer writes.

#include "record/practice_record.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// record.sqlite in the data folder `dataFolder`.
inline QString RecordFileIn(const QString& dataFolder) {
    return dataFolder + QStringLiteral("/record.sqlite");
}

class RecordStore : public QObject {
    Q_OBJECT
  public:
    enum class Opening {
        Opened,
        // The file there could not be used; it was kept aside and a fresh one begun.
        BegunAfresh,
        // Another program holds the record now; it is written once that lets go.
        Held,
        // Neither the file there nor a fresh one can be used: nothing is recorded.
        Unavailable,
    };

    explicit RecordStore(QString filePath, QObject* parent = nullptr);
    // Writes what is still queued, then stops the writer.
    ~RecordStore() override;

    Opening Open();
    // Where the unusable file went, after BegunAfresh.
    const QString& SetAsidePath() const { return m_setAsidePath; }
    const QString& FilePath() const { return m_filePath; }

    // Queues one attempt and its misses; returns at once.
    void Add(Attempt attempt, QList<Miss> misses);
    // Waits up to `milliseconds` until everything added has been written or
    // dropped; false when the time ran out.
    bool WaitUntilWritten(int milliseconds);
    // An attempt could not be written, or the record is unavailable: later ones may be lost too.
    bool WritingHasFailed() const { return m_failureReported; }

  signals:
    // Emitted once, on the thread the store lives on, the first time an
    // attempt could not be written (a full disk, say); later ones are dropped
    // in silence.
    void WritingFailed(const QString& why);
    // Attempts were written: what the record says has changed. Emitted on the
    // thread the store lives on.
    void Written();

  private:
    struct Entry {
        Attempt attempt;
        QList<Miss> misses;
    };

    void RunWriter();
    // One transaction of every attempt in `batch`; the error, if any.
    static std::optional<QSqlError> WriteBatch(QSqlDatabase& database, const QList<Entry>& batch);
    void ReportFailure(const QString& why);

    QString m_filePath;
    QString m_setAsidePath;
    std::thread m_writer;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<Entry> m_queue;
    bool m_writing = false;
    bool m_stopping = false;
    bool m_available = false;
    // The file is a record of ours in WAL mode; touched by the writer only once it runs.
    bool m_prepared = false;
    std::atomic<bool> m_failureReported = false;
};
