/*
 * Carries messages from GStreamer's threads to whoever takes them. The static callbacks get the
 * inbox as their user data and call Post or Flushed; Take and TakeFirstOf empty the queue. One
 * mutex guards the queue, the flush count and the receiver.
 */
#include "platform/bus_inbox.h"

void BusInbox::Listen(GstBus* bus) {
    // The bus keeps a bare pointer to this inbox, so StopListening has to come before the inbox
    // goes.
    gst_bus_set_sync_handler(bus, OnBusMessage, this, nullptr);
}

void BusInbox::StopListening(GstBus* bus) {
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
}

// Every message also stays on the bus, which the user-interface thread empties:
// dropping them here instead leaves references to the pipeline behind.
GstBusSyncReply BusInbox::OnBusMessage(GstBus*, GstMessage* message, gpointer inbox) {
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_SEGMENT_DONE:
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_ASYNC_DONE:
        static_cast<BusInbox*>(inbox)->Post(message);
        break;
    default:
        break;
    }
    return GST_BUS_PASS;
}

void BusInbox::CountFlushesAt(GstElement* sink) {
    GstPadPtr pad(gst_element_get_static_pad(sink, "sink"));
    if (pad)
        gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_EVENT_FLUSH, OnSinkFlushed, this, nullptr);
}

GstPadProbeReturn BusInbox::OnSinkFlushed(GstPad*, GstPadProbeInfo* info, gpointer inbox) {
    // A flush passes as a start and a stop event; counting the stop alone makes it one.
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP) {
        static_cast<BusInbox*>(inbox)->Flushed();
    }
    return GST_PAD_PROBE_OK;
}

void BusInbox::SetReceiver(QObject* receiver, AppMessage message, LPARAM instance) {
    std::lock_guard lock(m_mutex);
    m_receiver = receiver;
    m_message = message;
    m_instance = instance;
}

void BusInbox::Post(GstMessage* message) {
    std::lock_guard lock(m_mutex);
    // The callback does not own the message, so the queue takes a reference of its own.
    m_messages.push_back({GstMessagePtr(gst_message_ref(message)), m_flushes});
    m_arrived.notify_all();
    if (m_receiver) {
        // Posted under the lock: once SetReceiver has returned, nothing more goes to the former
        // receiver.
        PostAppMessage(m_receiver, m_message, 0, m_instance);
    }
}

void BusInbox::Flushed() {
    std::lock_guard lock(m_mutex);
    ++m_flushes;
}

quint64 BusInbox::Flushes() {
    std::lock_guard lock(m_mutex);
    return m_flushes;
}

std::deque<BusInbox::Posted> BusInbox::Take() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_messages, {});
}

GstMessagePtr BusInbox::TakeFirstOf(GstMessageType types, std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    GstMessagePtr found;
    // The check runs before the first wait, so a message already queued is taken at once. On a
    // timeout the result stays null.
    m_arrived.wait_for(lock, limit, [&] {
        for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
            // Message types are bits, so EOS | ERROR matches either one.
            if (GST_MESSAGE_TYPE(it->message.get()) & types) {
                found = std::move(it->message);
                m_messages.erase(it);
                return true;
            }
        }
        return false;
    });
    return found;
}
