#pragma once
// Writes files on a thread of its own, in the order asked, so that the
// user-interface thread never waits for the disk: lines appended to a log
// (each reaching the disk before the next job), whole files replaced through
// a temporary file, files removed. Nothing here shows a message.

#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class BackgroundWriter {
  public:
    BackgroundWriter();
    // Does what is still queued, then stops.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    void Append(const QString& path, const QByteArray& bytes);
    // The bytes are made on the writer's thread: `make` must own what it reads
    // (implicitly shared copies are cheap to give it).
    void Replace(const QString& path, std::function<QByteArray()> make);
    void Remove(const QString& path);
    // Waits up to `milliseconds` until every job asked for is done; false when the time ran out.
    bool WaitUntilDone(int milliseconds);
    // Some job could not be done since the last call; clears the mark.
    bool TakeFailure();

  private:
    enum class Kind { Append, Replace, Remove };
    struct Job {
        Kind kind;
        QString path;
        QByteArray bytes;
        std::function<QByteArray()> make;
    };

    void Queue(Job job);
    void Run();
    static bool Do(const Job& job);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<Job> m_queue;
    bool m_working = false;
    bool m_stopping = false;
    bool m_failed = false;
    std::thread m_thread;
};
