/*
 * Passes decoded pictures from GStreamer's streaming thread to a Qt object. The appsink callbacks
 * pull each sample and Store it over the last one, then an event tells the receiver, which can
 * fetch a copy with Image. The picture size travels separately, from a probe on the sink's caps
 * events. One mutex guards sample, size and receiver.
 */
#include "platform/frame_slot.h"

#include "platform/media_graph.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <QCoreApplication>

void FrameSlot::SetReceiver(QObject* receiver) {
    std::lock_guard lock(m_mutex);
    m_receiver = receiver;
}

void FrameSlot::Store(GstSample* sample) {
    std::lock_guard lock(m_mutex);
    m_sample.reset(sample);
    // Posting only queues the event, so the receiver handles it in its own thread. It is done
    // under the lock so that once SetReceiver(nullptr) has returned, the old receiver gets no more
    // posts from here.
    if (m_receiver) QCoreApplication::postEvent(m_receiver, new QEvent(kVideoFrameReady));
}

void FrameSlot::Clear() {
    std::lock_guard lock(m_mutex);
    m_sample.reset();
    m_size = QSize(0, 0);
}

void FrameSlot::SetSize(QSize size) {
    std::lock_guard lock(m_mutex);
    m_size = size;
}

QSize FrameSlot::Size() const {
    std::lock_guard lock(m_mutex);
    return m_size;
}

QImage FrameSlot::Image() const {
    std::lock_guard lock(m_mutex);
    if (!m_sample) return {};
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(m_sample.get()))) return {};
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, gst_sample_get_buffer(m_sample.get()), GST_MAP_READ)) {
        return {};
    }
    // This QImage only wraps the mapped memory, with the frame's own stride because rows may be
    // padded. The deep copy must therefore be made before the unmap.
    QImage image(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                 GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                 GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32);
    QImage copy = image.copy();
    gst_video_frame_unmap(&frame);
    return copy;
}

namespace {

GstFlowReturn OnNewSample(GstAppSink* sink, gpointer slot) {
    if (GstSample* sample = gst_app_sink_pull_sample(sink))
        static_cast<FrameSlot*>(slot)->Store(sample);
    return GST_FLOW_OK;
}

GstFlowReturn OnNewPreroll(GstAppSink* sink, gpointer slot) {
    if (GstSample* sample = gst_app_sink_pull_preroll(sink))
        static_cast<FrameSlot*>(slot)->Store(sample);
    return GST_FLOW_OK;
}

// Missing or unreadable caps give 0 by 0, so the size of an earlier stream is not kept.
QSize SizeOf(const GstCaps* caps) {
    GstVideoInfo info;
    if (!caps || !gst_video_info_from_caps(&info, caps)) return {0, 0};
    return {GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)};
}

GstPadProbeReturn OnVideoCaps(GstPad*, GstPadProbeInfo* info, gpointer slot) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        static_cast<FrameSlot*>(slot)->SetSize(SizeOf(caps));
    }
    return GST_PAD_PROBE_OK;
}

} // namespace

GstElementPtr MakeVideoSink(FrameSlot& slot) {
    GstElementPtr sink = MakeElement("appsink");
    if (!sink) return {};
    // QImage::Format_RGB32 is 0xffRRGGBB in native order.
    GstCapsPtr caps(gst_caps_from_string(
        Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "video/x-raw,format=BGRx" : "video/x-raw,format=xRGB"));
    // With one buffer and "drop", a new frame pushes out the waiting one instead of blocking the
    // stream; "sync" holds each frame until its time on the clock.
    g_object_set(sink.get(), "caps", caps.get(), "max-buffers", 1u, "drop", TRUE, "sync", TRUE,
                 "enable-last-sample", FALSE, nullptr);
    // The callbacks hold the slot as a bare pointer with no release function, so it must outlive
    // the sink. The same goes for the probe in WatchVideoCaps.
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = OnNewSample;
    callbacks.new_preroll = OnNewPreroll;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, &slot, nullptr);
    return sink;
}

void WatchVideoCaps(GstElement* videoSink, FrameSlot& slot) {
    GstPadPtr pad(gst_element_get_static_pad(videoSink, "sink"));
    if (pad)
        gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, OnVideoCaps, &slot,
                          nullptr);
}
