/*
 * Runs file jobs one at a time on a single thread. Callers add jobs to the queue under the mutex,
 * and the thread takes them from the front and does them with the mutex released. One condition
 * variable serves both sides: it wakes the thread for a job or the stop, and those waiting when a
 * job ends.
 */
#include "platform/background_writer.h"

#include "platform/utf16_text_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// m_thread is declared last, so the mutex, queue and flags exist before Run first touches them.
BackgroundWriter::BackgroundWriter() : m_thread([this] { Run(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void BackgroundWriter::Append(const QString& path, const QByteArray& bytes) {
    Queue({Kind::Append, path, bytes, {}});
}

void BackgroundWriter::Replace(const QString& path, std::function<QByteArray()> make) {
    Queue({Kind::Replace, path, {}, std::move(make)});
}

void BackgroundWriter::Remove(const QString& path) {
    Queue({Kind::Remove, path, {}, {}});
}

void BackgroundWriter::Queue(Job job) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.append(std::move(job));
    }
    // A waiter in WaitUntilDone may sleep on the same variable, so waking just one could miss the
    // writer.
    m_changed.notify_all();
}

bool BackgroundWriter::WaitUntilDone(int milliseconds) {
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough: the job in progress has already left it.
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [this] { return m_queue.isEmpty() && !m_working; });
}

bool BackgroundWriter::TakeFailure() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_failed, false);
}

void BackgroundWriter::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_queue.isEmpty(); });
        // The stop takes effect only once the queue is empty, so jobs still waiting are done
        // first.
        if (m_queue.isEmpty()) return;
        const Job job = m_queue.takeFirst();
        m_working = true;
        lock.unlock();
        const bool done = Do(job);
        lock.lock();
        m_failed = m_failed || !done;
        m_working = false;
        m_changed.notify_all();
    }
}

bool BackgroundWriter::Do(const Job& job) {
    switch (job.kind) {
    case Kind::Replace:
        return !WriteWholeFile(job.path, job.make());
    case Kind::Remove:
        // A file that is not there counts as removed.
        return !QFileInfo::exists(job.path) || QFile::remove(job.path);
    case Kind::Append:
        break;
    }
    const int fd = ::open(QFile::encodeName(job.path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return false;
    qsizetype written = 0;
    // One write may take only part: of 100 bytes it may take 60, and the next goes on from byte
    // 60.
    while (written < job.bytes.size()) {
        const ssize_t step =
            ::write(fd, job.bytes.constData() + written, job.bytes.size() - written);
        if (step < 0 && errno == EINTR) continue;
        if (step <= 0) break;
        written += step;
    }
    // On the disk before it counts as kept: a power cut after this loses nothing.
    const bool synced = ::fdatasync(fd) == 0;
    ::close(fd);
    return written == job.bytes.size() && synced;
}
