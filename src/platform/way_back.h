#pragma once
// A worker thread's way back to the object that started it: each call is
// queued to that object's thread, until the object lets go, after which
// nothing more of the worker reaches it.

#include <QMetaObject>

#include <mutex>

template <typename Receiver> class WayBack {
  public:
    explicit WayBack(Receiver* receiver) : m_receiver(receiver) {}

    // Queues `call(receiver)` on the receiver's thread, unless it has let go.
    template <typename Call> void Deliver(Call call) {
        const std::lock_guard lock(m_mutex);
        if (!m_receiver) return;
        QMetaObject::invokeMethod(
            m_receiver, [receiver = m_receiver, call = std::move(call)] { call(*receiver); },
            Qt::QueuedConnection);
    }
    void LetGo() {
        const std::lock_guard lock(m_mutex);
        m_receiver = nullptr;
    }

  private:
    std::mutex m_mutex;
    Receiver* m_receiver; // guarded by m_mutex
};
