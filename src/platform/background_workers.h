#pragma once
// The worker threads of a background pass: each runs at the lowest priority
// and deletes itself when it ends. When the pass goes, it waits a little for
// the workers still running, so that none outlives it by long; a stopped
// worker ends soon by itself.

#include <QList>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>

class BackgroundWorkers {
  public:
    BackgroundWorkers() = default;
    ~BackgroundWorkers();
    BackgroundWorkers(const BackgroundWorkers&) = delete;
    BackgroundWorkers& operator=(const BackgroundWorkers&) = delete;

    // Runs `work` on a new thread named `name`.
    void Start(const QString& name, std::function<void()> work);

  private:
    // How long the owner waits for each worker still running as it goes.
    static constexpr int kEndMs = 2000;

    QList<QPointer<QThread>> m_threads;
};
