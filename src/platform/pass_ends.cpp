/*
 * Pad probes on the demuxing side and at the sinks decide how a pass of a segment seek ends. The
 * demuxer-side probes count buffers and widen the stream-time range of the data through atomics,
 * without the mutex. The sink-side probes keep a record per sink under the mutex and, at
 * SEGMENT_DONE, let the event by or swap it for EOS or GAP. The caller steers that choice: Restart
 * comes before a flushing seek, Continue before one that queues behind the current pass, End when
 * no pass is to follow.
 */
#include "platform/pass_ends.h"

// The probe keeps a raw pointer into m_probes, so this object has to outlive the element's data
// flow. Flush events need their own mask bit, as EVENT_DOWNSTREAM does not include them.
void PassEnds::Watch(int sink, GstElement* element) {
    GstPadPtr pad(gst_element_get_static_pad(element, "sink"));
    if (!pad) return;
    m_probes[sink] = {this, sink};
    gst_pad_add_probe(pad.get(),
                      static_cast<GstPadProbeType>(
                          GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                          GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                      OnSinkData, &m_probes[sink], nullptr);
}

// The sink records are cleared here because new sinks bring no FLUSH_STOP from the old file.
// Arming is left as it was.
void PassEnds::Reset() {
    std::lock_guard lock(m_mutex);
    m_passes = 1;
    m_ending = false;
    m_joinable = true;
    m_sinks = {};
    m_demuxed = 0;
    m_dataStart = kNoData;
    m_dataEnd = -1;
    m_passStart = 0;
}

// Read when a SEGMENT_DONE reaches a sink, so a change does not affect an end that has already
// gone by.
void PassEnds::SetArmed(bool armed) {
    std::lock_guard lock(m_mutex);
    m_armed = armed;
}

void PassEnds::SetJoinable(bool joinable) {
    std::lock_guard lock(m_mutex);
    m_joinable = joinable;
}

bool PassEnds::Joinable() {
    std::lock_guard lock(m_mutex);
    return m_joinable;
}

// Pads that exist already are probed at once; those the element creates later come through
// pad-added.
void PassEnds::CountDemuxed(GstElement* element) {
    GstIterator* pads = gst_element_iterate_src_pads(element);
    gst_iterator_foreach(
        pads,
        [](const GValue* pad, gpointer passEnds) {
            static_cast<PassEnds*>(passEnds)->CountDemuxed(GST_PAD(g_value_get_object(pad)));
        },
        this);
    gst_iterator_free(pads);
    g_signal_connect(element, "pad-added", G_CALLBACK(OnPadAdded), this);
}

bool PassEnds::Ending() {
    std::lock_guard lock(m_mutex);
    return m_ending;
}

gint64 PassEnds::DataStart() const {
    const gint64 start = m_dataStart.load();
    return start == kNoData ? -1 : start;
}

gint64 PassEnds::DataEnd() const {
    return m_dataEnd.load();
}

// Compares the running count with its value when the pass began: 120 then and 120 now means
// nothing arrived.
bool PassEnds::PassWasEmpty() {
    std::lock_guard lock(m_mutex);
    return m_demuxed.load() == m_passStart;
}

// The sink records stay untouched: the FLUSH_STOP of the seek that follows clears them in OnData.
void PassEnds::Restart(bool ending) {
    std::lock_guard lock(m_mutex);
    m_passes = 1;
    m_ending = ending;
    m_passStart = m_demuxed.load();
    m_dataStart = kNoData;
    m_dataEnd = -1;
}

// A sink that has had EOS takes no more data without a flush, so nothing is changed in that case.
// Otherwise raising m_passes first makes a SEGMENT_DONE still on its way count as an inner one,
// whatever the arming.
bool PassEnds::Continue() {
    std::lock_guard lock(m_mutex);
    for (const Sink& sink : m_sinks) {
        if (sink.ended) return false;
    }
    ++m_passes;
    m_passStart = m_demuxed.load();
    m_dataStart = kNoData;
    m_dataEnd = -1;
    return true;
}

bool PassEnds::End() {
    std::lock_guard lock(m_mutex);
    m_ending = true;
    // With m_passes at 2, a sink with passesDone 2 and no EOS has let its last end through and
    // waits; one at 1 will still get EOS from OnData. An index without a sink stays at 0 and never
    // objects.
    for (const Sink& sink : m_sinks) {
        if (sink.passesDone >= m_passes && !sink.ended) return false;
    }
    return true;
}

void PassEnds::OnPadAdded(GstElement*, GstPad* pad, gpointer passEnds) {
    static_cast<PassEnds*>(passEnds)->CountDemuxed(pad);
}

// Counts the buffers of the pad that fall inside its segment (a parser may
// hand on frames from before the start of a seek, which the decoder drops).
// Also lets only the first end of a segment through: a demuxer that runs
// out of data after it has ended one (the file was cut short) ends it again,
// and decodebin's queue takes a second end without a segment between for
// being full, and blocks the demuxer, and with it every seek, for good.
void PassEnds::CountDemuxed(GstPad* pad) {
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
    auto* stream = new DemuxedStream{this, {}, false};
    gst_segment_init(&stream->segment, GST_FORMAT_UNDEFINED);
    gst_pad_add_probe(pad,
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                                   GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                      OnDemuxed, stream,
                      [](gpointer data) { delete static_cast<DemuxedStream*>(data); });
}

void PassEnds::Demuxed(const GstSegment& segment, GstBuffer* buffer) {
    // Counted before the time checks, so data without usable timestamps still keeps a pass from
    // being empty.
    m_demuxed.fetch_add(1, std::memory_order_relaxed);
    // Some streams stamp only a few frames with a presentation time.
    const GstClockTime at =
        GST_BUFFER_PTS_IS_VALID(buffer) ? GST_BUFFER_PTS(buffer) : GST_BUFFER_DTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(at) || segment.format != GST_FORMAT_TIME) return;
    const GstClockTime duration =
        GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0;
    // A time outside the segment converts to -1, which neither loop below accepts.
    const auto start =
        static_cast<gint64>(gst_segment_to_stream_time(&segment, GST_FORMAT_TIME, at));
    const auto end =
        static_cast<gint64>(gst_segment_to_stream_time(&segment, GST_FORMAT_TIME, at + duration));
    // Several streaming threads may widen the range at once. A failed exchange reloads `known`, so
    // the test is repeated against the other thread's value.
    gint64 known = m_dataStart.load();
    while (start >= 0 && start < known && !m_dataStart.compare_exchange_weak(known, start)) {
    }
    known = m_dataEnd.load();
    while (end > known && !m_dataEnd.compare_exchange_weak(known, end)) {
    }
}

GstPadProbeReturn PassEnds::OnDemuxed(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto& stream = *static_cast<DemuxedStream*>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        const GstClockTime pts = GST_BUFFER_PTS(buffer);
        // One nanosecond from the PTS stands for the buffer: in a segment from 5 s to 8 s, a frame
        // at 4.9 s is not counted even if it lasts past 5 s, and one at 5 s is. Without a PTS or a
        // time segment it counts as inside.
        const bool inside =
            stream.segment.format != GST_FORMAT_TIME || !GST_CLOCK_TIME_IS_VALID(pts) ||
            gst_segment_clip(&stream.segment, GST_FORMAT_TIME, pts, pts + 1, nullptr, nullptr);
        if (inside) stream.owner->Demuxed(stream.segment, buffer);
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_SEGMENT:
        gst_event_copy_segment(event, &stream.segment);
        stream.ended = false;
        break;
    case GST_EVENT_FLUSH_STOP:
        stream.ended = false;
        break;
    case GST_EVENT_SEGMENT_DONE:
        if (stream.ended) return GST_PAD_PROBE_DROP;
        stream.ended = true;
        break;
    default:
        break;
    }
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn PassEnds::OnSinkData(GstPad*, GstPadProbeInfo* info, gpointer data) {
    const auto* probe = static_cast<Probe*>(data);
    return probe->owner->OnData(probe->sink, info);
}

GstPadProbeReturn PassEnds::OnData(int index, GstPadProbeInfo* info) {
    std::lock_guard lock(m_mutex);
    Sink& sink = m_sinks[index];
    if (!(GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_BOTH)) {
        sink.fed = true;
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_FLUSH_STOP:
        // The flush threw away what the sink held, so its passes are counted from 0 again,
        // matching the 1 that Restart puts in m_passes.
        sink = Sink{};
        break;
    case GST_EVENT_SEGMENT:
        gst_event_copy_segment(event, &sink.segment);
        break;
    case GST_EVENT_GAP:
        sink.fed = true;
        break;
    case GST_EVENT_EOS:
        sink.ended = true;
        break;
    case GST_EVENT_SEGMENT_DONE: {
        GstEvent* replacement = nullptr;
        // With m_passes at 2, the first SEGMENT_DONE gives 1 and goes on as an inner end; the
        // second gives 2 and becomes EOS unless a joinable repeat is armed and the pass is not the
        // last.
        if (++sink.passesDone >= m_passes && (m_ending || !m_armed || !m_joinable)) {
            replacement = gst_event_new_eos();
            sink.ended = true;
        } else if (!sink.fed) {
            replacement = gst_event_new_gap(sink.segment.start, GST_CLOCK_TIME_NONE);
            sink.fed = true;
        }
        if (replacement) {
            // The replacement keeps the sequence number, so what the sink posts for it can still
            // be matched to its seek. The probe owns the event it holds: the old reference is
            // released and the new one handed over.
            gst_event_set_seqnum(replacement, gst_event_get_seqnum(event));
            gst_event_unref(event);
            GST_PAD_PROBE_INFO_DATA(info) = replacement;
        }
        break;
    }
    default:
        break;
    }
    return GST_PAD_PROBE_OK;
}
