#pragma once
// What GStreamer's threads may touch: the bus messages we act on, queued for
// the user-interface thread, and the receiver of the notification.
//
// Each message carries the number of flushes seen at the sinks before it was
// posted. A flush reaches the sinks before the source starts on the new
// segment, so an end of pass posted with an older number belongs to playback
// that a seek has since replaced.

#include "base/messages.h"
#include "platform/gst_handles.h"

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

class BusInbox {
  public:
    struct Posted {
        GstMessagePtr message;
        quint64 flushes = 0;
    };

    // Queues the messages we act on as `bus` gets them, from any thread.
    void Listen(GstBus* bus);
    static void StopListening(GstBus* bus);
    // Counts the flushes that reach the sink.
    void CountFlushesAt(GstElement* sink);

    void SetReceiver(QObject* receiver, AppMessage message, LPARAM instance);
    quint64 Flushes();
    std::deque<Posted> Take();
    // Waits, within the limit, for a message of one of the types, and takes it;
    // the messages before it stay queued in their order.
    GstMessagePtr TakeFirstOf(GstMessageType types, std::chrono::milliseconds limit);

  private:
    static GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer inbox);
    static GstPadProbeReturn OnSinkFlushed(GstPad*, GstPadProbeInfo* info, gpointer inbox);
    void Post(GstMessage* message);
    void Flushed();

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<Posted> m_messages;
    quint64 m_flushes = 0;
    QObject* m_receiver = nullptr;
    AppMessage m_message = WM_APP_MEDIA_EVENT;
    LPARAM m_instance = 0;
};
