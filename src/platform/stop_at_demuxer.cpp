/*
 * Watches a demuxer's source pads and enforces a seek's stop position on their output. A seek
 * travelling upstream leaves its stop in the object shared by the streams and goes on without one.
 * Segments coming back down get that stop written in, and buffers are then measured against the
 * stream's own copy of the segment. AttachTo has to run before the demuxer adds its pads, as only
 * pads announced afterwards get a probe.
 */
#include "platform/stop_at_demuxer.h"

void StopAtDemuxer::AttachTo(GstElement* demuxer) {
    // The signal's closure owns the object; the streams only borrow it through their owner
    // pointer.
    g_signal_connect_data(
        demuxer, "pad-added", G_CALLBACK(OnPadAdded), new StopAtDemuxer,
        [](gpointer data, GClosure*) { delete static_cast<StopAtDemuxer*>(data); },
        GConnectFlags{});
}

void StopAtDemuxer::OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
    auto* stream = new Stream;
    stream->owner = static_cast<StopAtDemuxer*>(data);
    // A fresh segment has no stop, so buffers pass until a segment event sets one.
    gst_segment_init(&stream->segment, GST_FORMAT_TIME);
    // The downstream mask leaves out flush events; without their own bit, FLUSH_STOP would not
    // arrive and atStop would outlast the flush.
    gst_pad_add_probe(pad,
                      static_cast<GstPadProbeType>(
                          GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                          GST_PAD_PROBE_TYPE_EVENT_FLUSH | GST_PAD_PROBE_TYPE_EVENT_UPSTREAM),
                      OnStreamData, stream,
                      [](gpointer data) { delete static_cast<Stream*>(data); });
}

GstPadProbeReturn StopAtDemuxer::OnStreamData(GstPad*, GstPadProbeInfo* info, gpointer data) {
    Stream& stream = *static_cast<Stream*>(data);
    StopAtDemuxer& owner = *stream.owner;
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        const GstClockTime stop = stream.segment.stop;
        if (!stream.atStop && GST_CLOCK_TIME_IS_VALID(stop) && GST_BUFFER_PTS_IS_VALID(buffer) &&
            GST_BUFFER_PTS(buffer) >= stop && stream.segment.rate > 0) {
            stream.atStop = true;
        }
        if (!stream.atStop) return GST_PAD_PROBE_OK;
        // HANDLED leaves the buffer to the probe, hence the unref. The flow return carries EOS
        // back to the pushing demuxer.
        gst_buffer_unref(buffer);
        GST_PAD_PROBE_INFO_DATA(info) = nullptr;
        GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_EOS;
        return GST_PAD_PROBE_HANDLED;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_SEEK: {
        gdouble rate;
        GstFormat format;
        GstSeekFlags flags;
        GstSeekType startType;
        GstSeekType stopType;
        gint64 start;
        gint64 stop;
        gst_event_parse_seek(event, &rate, &format, &flags, &startType, &start, &stopType, &stop);
        if (format != GST_FORMAT_TIME) break;
        {
            std::lock_guard lock(owner.m_mutex);
            // Any other stop type keeps the stop remembered earlier.
            if (stopType == GST_SEEK_TYPE_SET) owner.m_stop = stop;
        }
        GstEvent* unbounded =
            gst_event_new_seek(rate, format, flags, startType, start, GST_SEEK_TYPE_SET, -1);
        gst_event_set_seqnum(unbounded, gst_event_get_seqnum(event));
        gst_event_unref(event);
        GST_PAD_PROBE_INFO_DATA(info) = unbounded;
        break;
    }
    case GST_EVENT_FLUSH_STOP:
        stream.atStop = false;
        break;
    case GST_EVENT_SEGMENT: {
        gst_event_copy_segment(event, &stream.segment);
        stream.atStop = false;
        gint64 stop = -1;
        {
            std::lock_guard lock(owner.m_mutex);
            stop = owner.m_stop;
        }
        if (stop < 0 || stream.segment.format != GST_FORMAT_TIME) break;
        // With applied rate 1, start 12 s, time 10 s and a stop of 15 s, this gives 12 + (15 - 10)
        // = 17 s.
        stream.segment.stop =
            gst_segment_position_from_stream_time(&stream.segment, GST_FORMAT_TIME, stop);
        GstEvent* bounded = gst_event_new_segment(&stream.segment);
        gst_event_set_seqnum(bounded, gst_event_get_seqnum(event));
        gst_event_unref(event);
        GST_PAD_PROBE_INFO_DATA(info) = bounded;
        break;
    }
    default:
        break;
    }
    return GST_PAD_PROBE_OK;
}
