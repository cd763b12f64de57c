/*
 * Starts threads that free themselves, keeping guarded pointers through which the destructor finds
 * those still there.
 */
#include "platform/background_workers.h"

#include <QDeadlineTimer>

BackgroundWorkers::~BackgroundWorkers() {
    for (const QPointer<QThread>& thread : std::as_const(m_threads)) {
        // The limit counts afresh for each thread: three busy ones can take 6 seconds.
        if (thread) thread->wait(QDeadlineTimer(kEndMs));
    }
}

void BackgroundWorkers::Start(const QString& name, std::function<void()> work) {
    m_threads.removeAll(nullptr);
    QThread* thread = QThread::create(std::move(work));
    thread->setObjectName(name);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::LowestPriority);
    m_threads.append(thread);
}
