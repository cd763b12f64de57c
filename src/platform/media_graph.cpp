// MediaGraph on GStreamer's playbin.
//
//   filesrc ! decodebin ─┬─ audio-filter (joiner ! audioconvert ! scaletempo ! audioconvert)
//                        │      ! volume ! audio-sink (pulsesink, or fakesink sync=true)
//                        └─ videoconvert ! appsink (BGRx, newest frame only)
//
// Media time is GStreamer's nanoseconds / 100. Stop pauses; Run plays on.
// GStreamer's threads only append bus messages to the inbox and post the
// notification; the user-interface thread drains the inbox in GetEvent and
// turns the messages into events, and performs the repeats there: a segment
// seek makes the demuxer announce the end of the range ahead of the sink, so
// the seek back to the range start is made while the sink still has audio to
// play, and the next pass follows without a gap. A pass that is not continued
// ends at the sinks themselves (see PassEnds); a pass that finds the data of
// its range gone, or a seek that lands far past its target, ends playback with
// an error (see EndedShort and StartedLate); MPEG program
// streams get their stop from us rather than from their demuxer (see
// StopAtDemuxer).

#include "platform/media_graph.h"

#include "platform/gst_audio_chain.h"
#include "platform/gst_handles.h"

#include <gst/app/gstappsink.h>
#include <gst/audio/streamvolume.h>
#include <gst/video/video.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// A file that has not prerolled by then is not one we can play.
constexpr auto kPrerollTimeout = std::chrono::seconds(5);
constexpr long kSilentVolume = -10000;
// How far short of its stop a pass may end before the medium counts as cut short.
constexpr MediaTime kShortOfStop = 5'000'000;
// How far past its start the data of a pass may begin: some files hold no data
// with a timestamp for their first half second.
constexpr MediaTime kLateStart = 10'000'000;
// A pass begun this close to its stop (by a rate change made there) may hold no
// data at all, which says nothing about the medium.
constexpr MediaTime kShortestTellingPass = 1'000'000;

// playbin's GstPlayFlags: video, audio and a volume of our own, but neither
// subtitles nor a visualisation for audio-only files.
constexpr guint kPlayFlags = (1u << 0) | (1u << 1) | (1u << 4);

gint64 ToNanoseconds(MediaTime time) {
    return time * 100;
}
MediaTime FromNanoseconds(gint64 nanoseconds) {
    return nanoseconds / 100;
}

// What GStreamer's threads may touch: the bus messages we act on, queued for
// the user-interface thread, and the receiver of the notification.
//
// Each message carries the number of flushes seen at the sinks before it was
// posted. A flush reaches the sinks before the source starts on the new
// segment, so an end of pass posted with an older number belongs to playback
// that a seek has since replaced.
struct Posted {
    GstMessagePtr message;
    quint64 flushes = 0;
};

class Inbox {
  public:
    void SetReceiver(QObject* receiver, AppMessage message, LPARAM instance) {
        std::lock_guard lock(m_mutex);
        m_receiver = receiver;
        m_message = message;
        m_instance = instance;
    }

    void Post(GstMessage* message) {
        std::lock_guard lock(m_mutex);
        m_messages.push_back({GstMessagePtr(gst_message_ref(message)), m_flushes});
        m_arrived.notify_all();
        if (m_receiver) {
            PostAppMessage(m_receiver, m_message, 0, m_instance);
        }
    }

    void Flushed() {
        std::lock_guard lock(m_mutex);
        ++m_flushes;
    }

    quint64 Flushes() {
        std::lock_guard lock(m_mutex);
        return m_flushes;
    }

    std::deque<Posted> Take() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_messages, {});
    }

    // Waits, within the limit, for a message of one of the types, and takes it;
    // the messages before it stay queued in their order.
    GstMessagePtr TakeFirstOf(GstMessageType types, std::chrono::milliseconds limit) {
        std::unique_lock lock(m_mutex);
        GstMessagePtr found;
        m_arrived.wait_for(lock, limit, [&] {
            for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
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

  private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<Posted> m_messages;
    quint64 m_flushes = 0;
    QObject* m_receiver = nullptr;
    AppMessage m_message = WM_APP_MEDIA_EVENT;
    LPARAM m_instance = 0;
};

// Every message also stays on the bus, which the user-interface thread empties:
// dropping them here instead leaves references to the pipeline behind.
GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer inbox) {
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_SEGMENT_DONE:
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_ASYNC_DONE:
        static_cast<Inbox*>(inbox)->Post(message);
        break;
    default:
        break;
    }
    return GST_BUS_PASS;
}

GstPadProbeReturn OnSinkFlushed(GstPad*, GstPadProbeInfo* info, gpointer inbox) {
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP) {
        static_cast<Inbox*>(inbox)->Flushed();
    }
    return GST_PAD_PROBE_OK;
}

void CountFlushes(GstElement* sink, Inbox& inbox) {
    GstPadPtr pad(gst_element_get_static_pad(sink, "sink"));
    if (pad)
        gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_EVENT_FLUSH, OnSinkFlushed, &inbox,
                          nullptr);
}

void EmptyBus(GstBus* bus) {
    while (GstMessage* message = gst_bus_pop(bus))
        gst_message_unref(message);
}

// The end of a pass as the sinks see it. The demuxer ends a segment seek with
// SEGMENT_DONE twice: its message reaches us ahead of the sound, and its event
// follows the last data of each stream down to the sink. A pass that is not
// continued ends at the sinks: the event becomes EOS there, so the sinks play
// out what they hold and the pipeline posts EOS.
//
// A stream can reach its sink before we have seen the message (one whose data
// for the range ended early, as the picture of a program stream does). Its
// sink then goes by whether the repeat is armed at that moment; when the
// decision turns out otherwise, the caller has to start again with a flush.
//
// A sink that has had no data since the last flush when its stream ends the
// pass (a stream with nothing inside the range) gets a GAP instead of the
// event: otherwise it never prerolls, and after a flushing seek made while
// playing, the whole pipeline would wait in PAUSED for it.
class PassEnds {
  public:
    static constexpr int kSinks = 2;

    void Watch(int sink, GstElement* element) {
        GstPadPtr pad(gst_element_get_static_pad(element, "sink"));
        if (!pad) return;
        m_probes[sink] = {this, sink};
        gst_pad_add_probe(pad.get(),
                          static_cast<GstPadProbeType>(
                              GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                              GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                          OnSinkData, &m_probes[sink], nullptr);
    }

    // For the sinks of the next file.
    void Reset() {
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

    void SetArmed(bool armed) {
        std::lock_guard lock(m_mutex);
        m_armed = armed;
    }

    // Whether a seek that does not flush can queue the next pass behind the
    // current one (see StopAtDemuxer); when not, every pass ends at the sinks.
    void SetJoinable(bool joinable) {
        std::lock_guard lock(m_mutex);
        m_joinable = joinable;
    }

    bool Joinable() {
        std::lock_guard lock(m_mutex);
        return m_joinable;
    }

    // Counts what leaves the demuxers and parsers: a pass during which nothing
    // did has found nothing to play (the file has been cut short under it), and
    // is not repeated. Such passes would otherwise follow one another at once,
    // silent, for as long as the repeat is armed.
    void CountDemuxed(GstElement* element) {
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

    bool Ending() {
        std::lock_guard lock(m_mutex);
        return m_ending;
    }

    // The stream times at which the data of the current pass begins and ends; -1 for none.
    gint64 DataStart() const {
        const gint64 start = m_dataStart.load();
        return start == kNoData ? -1 : start;
    }
    gint64 DataEnd() const { return m_dataEnd.load(); }

    bool PassWasEmpty() {
        std::lock_guard lock(m_mutex);
        return m_demuxed.load() == m_passStart;
    }

    // Before a flushing seek: its first pass begins; `ending` when it is the last.
    void Restart(bool ending) {
        std::lock_guard lock(m_mutex);
        m_passes = 1;
        m_ending = ending;
        m_passStart = m_demuxed.load();
        m_dataStart = kNoData;
        m_dataEnd = -1;
    }

    // Reserves one more pass for a seek that queues behind the current one;
    // false when a sink has already ended the current pass.
    bool Continue() {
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

    // The current pass is the last; false when a sink has already let its end
    // go by, waiting for a next pass.
    bool End() {
        std::lock_guard lock(m_mutex);
        m_ending = true;
        for (const Sink& sink : m_sinks) {
            if (sink.passesDone >= m_passes && !sink.ended) return false;
        }
        return true;
    }

  private:
    struct Sink {
        int passesDone = 0;
        bool fed = false;   // a buffer or gap since the last flush
        bool ended = false; // EOS since the last flush
        GstSegment segment{};
    };
    struct Probe {
        PassEnds* owner = nullptr;
        int sink = 0;
    };

    static void OnPadAdded(GstElement*, GstPad* pad, gpointer passEnds) {
        static_cast<PassEnds*>(passEnds)->CountDemuxed(pad);
    }

    // Counts the buffers of the pad that fall inside its segment (a parser may
    // hand on frames from before the start of a seek, which the decoder drops).
    // Also lets only the first end of a segment through: a demuxer that runs
    // out of data after it has ended one (the file was cut short) ends it again,
    // and decodebin's queue takes a second end without a segment between for
    // being full, and blocks the demuxer, and with it every seek, for good.
    void CountDemuxed(GstPad* pad) {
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

    // Touched only by the pad's streaming thread (a flush stops it first).
    struct DemuxedStream {
        PassEnds* owner;
        GstSegment segment;
        bool ended; // SEGMENT_DONE since the last segment
    };

    void Demuxed(const GstSegment& segment, GstBuffer* buffer) {
        m_demuxed.fetch_add(1, std::memory_order_relaxed);
        // Some streams stamp only a few frames with a presentation time.
        const GstClockTime at =
            GST_BUFFER_PTS_IS_VALID(buffer) ? GST_BUFFER_PTS(buffer) : GST_BUFFER_DTS(buffer);
        if (!GST_CLOCK_TIME_IS_VALID(at) || segment.format != GST_FORMAT_TIME) return;
        const GstClockTime duration =
            GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0;
        const auto start =
            static_cast<gint64>(gst_segment_to_stream_time(&segment, GST_FORMAT_TIME, at));
        const auto end = static_cast<gint64>(
            gst_segment_to_stream_time(&segment, GST_FORMAT_TIME, at + duration));
        gint64 known = m_dataStart.load();
        while (start >= 0 && start < known && !m_dataStart.compare_exchange_weak(known, start)) {
        }
        known = m_dataEnd.load();
        while (end > known && !m_dataEnd.compare_exchange_weak(known, end)) {
        }
    }

    static GstPadProbeReturn OnDemuxed(GstPad*, GstPadProbeInfo* info, gpointer data) {
        auto& stream = *static_cast<DemuxedStream*>(data);
        if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
            GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
            const GstClockTime pts = GST_BUFFER_PTS(buffer);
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

    static GstPadProbeReturn OnSinkData(GstPad*, GstPadProbeInfo* info, gpointer data) {
        const auto* probe = static_cast<Probe*>(data);
        return probe->owner->OnData(probe->sink, info);
    }

    GstPadProbeReturn OnData(int index, GstPadProbeInfo* info) {
        std::lock_guard lock(m_mutex);
        Sink& sink = m_sinks[index];
        if (!(GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_BOTH)) {
            sink.fed = true;
            return GST_PAD_PROBE_OK;
        }
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        switch (GST_EVENT_TYPE(event)) {
        case GST_EVENT_FLUSH_STOP:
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
            if (++sink.passesDone >= m_passes && (m_ending || !m_armed || !m_joinable)) {
                replacement = gst_event_new_eos();
                sink.ended = true;
            } else if (!sink.fed) {
                replacement = gst_event_new_gap(sink.segment.start, GST_CLOCK_TIME_NONE);
                sink.fed = true;
            }
            if (replacement) {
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

    std::mutex m_mutex;
    int m_passes = 1;      // passes started since the last flushing seek
    bool m_ending = false; // the current pass is the last
    bool m_armed = false;
    bool m_joinable = true;
    static constexpr gint64 kNoData = G_MAXINT64;
    std::atomic<quint64> m_demuxed{0};
    std::atomic<gint64> m_dataStart{kNoData};
    std::atomic<gint64> m_dataEnd{-1};
    quint64 m_passStart = 0; // m_demuxed when the current pass began
    std::array<Sink, kSinks> m_sinks;
    std::array<Probe, kSinks> m_probes;
};

// MPEG program streams: mpegpsdemux of GStreamer 1.22 ends any seek that has a
// stop after its first block of 32 KB (it compares the stop with a position it
// has not read yet). Its seeks therefore go without a stop, and the stop is
// applied where its streams leave it: the segments it sends carry the stop, and
// a stream that reaches it answers EOS, so that the demuxer ends the segment
// itself (with SEGMENT_DONE, or EOS) once all its streams are there.
//
// Its seeks that do not flush keep the data it has read ahead and its streams'
// last answers, so every pass of a repeat starts with a flush instead.
class StopAtDemuxer {
  public:
    static void AttachTo(GstElement* demuxer) {
        g_signal_connect_data(
            demuxer, "pad-added", G_CALLBACK(OnPadAdded), new StopAtDemuxer,
            [](gpointer data, GClosure*) { delete static_cast<StopAtDemuxer*>(data); },
            GConnectFlags{});
    }

  private:
    struct Stream {
        StopAtDemuxer* owner = nullptr;
        GstSegment segment{};
        bool atStop = false;
    };

    static void OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
        if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
        auto* stream = new Stream;
        stream->owner = static_cast<StopAtDemuxer*>(data);
        gst_segment_init(&stream->segment, GST_FORMAT_TIME);
        gst_pad_add_probe(pad,
                          static_cast<GstPadProbeType>(
                              GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                              GST_PAD_PROBE_TYPE_EVENT_FLUSH | GST_PAD_PROBE_TYPE_EVENT_UPSTREAM),
                          OnStreamData, stream,
                          [](gpointer data) { delete static_cast<Stream*>(data); });
    }

    static GstPadProbeReturn OnStreamData(GstPad*, GstPadProbeInfo* info, gpointer data) {
        Stream& stream = *static_cast<Stream*>(data);
        StopAtDemuxer& owner = *stream.owner;
        if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
            GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
            const GstClockTime stop = stream.segment.stop;
            if (!stream.atStop && GST_CLOCK_TIME_IS_VALID(stop) &&
                GST_BUFFER_PTS_IS_VALID(buffer) && GST_BUFFER_PTS(buffer) >= stop &&
                stream.segment.rate > 0) {
                stream.atStop = true;
            }
            if (!stream.atStop) return GST_PAD_PROBE_OK;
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
            gst_event_parse_seek(event, &rate, &format, &flags, &startType, &start, &stopType,
                                 &stop);
            if (format != GST_FORMAT_TIME) break;
            {
                std::lock_guard lock(owner.m_mutex);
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

    std::mutex m_mutex;
    gint64 m_stop = -1; // stream time of the last seek's stop
};

void OnDeepElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    auto& passEnds = *static_cast<PassEnds*>(data);
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory) return;
    const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    if (klass && (strstr(klass, "Demux") || strstr(klass, "Parser")))
        passEnds.CountDemuxed(element);
    if (g_strcmp0(GST_OBJECT_NAME(factory), "mpegpsdemux") == 0) {
        StopAtDemuxer::AttachTo(element);
        passEnds.SetJoinable(false);
    }
}

// The newest decoded picture, handed over by the video sink's thread.
class FrameSlot {
  public:
    void SetReceiver(QObject* receiver) {
        std::lock_guard lock(m_mutex);
        m_receiver = receiver;
    }

    void Store(GstSample* sample) {
        std::lock_guard lock(m_mutex);
        m_sample.reset(sample);
        if (m_receiver) QCoreApplication::postEvent(m_receiver, new QEvent(kVideoFrameReady));
    }

    void Clear() {
        std::lock_guard lock(m_mutex);
        m_sample.reset();
        m_size = QSize(0, 0);
    }

    // The picture size of the caps that the sink has been given last.
    void SetSize(QSize size) {
        std::lock_guard lock(m_mutex);
        m_size = size;
    }

    QSize Size() const {
        std::lock_guard lock(m_mutex);
        return m_size;
    }

    QImage Image() const {
        std::lock_guard lock(m_mutex);
        if (!m_sample) return {};
        GstVideoInfo info;
        if (!gst_video_info_from_caps(&info, gst_sample_get_caps(m_sample.get()))) return {};
        GstVideoFrame frame;
        if (!gst_video_frame_map(&frame, &info, gst_sample_get_buffer(m_sample.get()),
                                 GST_MAP_READ)) {
            return {};
        }
        QImage image(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                     GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                     GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32);
        QImage copy = image.copy();
        gst_video_frame_unmap(&frame);
        return copy;
    }

  private:
    mutable std::mutex m_mutex;
    GstSamplePtr m_sample;
    QSize m_size{0, 0};
    QObject* m_receiver = nullptr;
};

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

GstElementPtr MakeVideoSink(FrameSlot& slot) {
    GstElementPtr sink = MakeElement("appsink");
    if (!sink) return {};
    // QImage::Format_RGB32 is 0xffRRGGBB in native order.
    GstCapsPtr caps(gst_caps_from_string(
        Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "video/x-raw,format=BGRx" : "video/x-raw,format=xRGB"));
    g_object_set(sink.get(), "caps", caps.get(), "max-buffers", 1u, "drop", TRUE, "sync", TRUE,
                 "enable-last-sample", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = OnNewSample;
    callbacks.new_preroll = OnNewPreroll;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, &slot, nullptr);
    return sink;
}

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

// The video sink's caps give the picture size, whenever they come: a sink can
// preroll without them (on a GAP or an EOS of a stream that starts later).
void WatchVideoCaps(GstElement* videoSink, FrameSlot& slot) {
    GstPadPtr pad(gst_element_get_static_pad(videoSink, "sink"));
    if (pad)
        gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, OnVideoCaps, &slot,
                          nullptr);
}

// The picture size that the video stream declares, decoded or not: the first
// caps with a width and a height on the way up from playbin's video selector
// to the input of the decoder, for when the sink has had no caps by the end of
// the preroll (its stream had no data within reach: a decoder only has output
// caps once it has decoded a picture).
QSize DeclaredVideoSize(GstElement* playbin) {
    GstPad* rawPad = nullptr;
    g_signal_emit_by_name(playbin, "get-video-pad", 0, &rawPad);
    GstPadPtr pad(rawPad);
    for (int step = 0; pad && step < 16; ++step) {
        GstCapsPtr caps(gst_pad_get_current_caps(pad.get()));
        const GstStructure* format = caps && !gst_caps_is_empty(caps.get())
                                         ? gst_caps_get_structure(caps.get(), 0)
                                         : nullptr;
        gint width = 0;
        gint height = 0;
        if (format && gst_structure_get_int(format, "width", &width) &&
            gst_structure_get_int(format, "height", &height) && width > 0 && height > 0) {
            return {width, height};
        }
        GstPad* next = nullptr;
        if (GST_PAD_IS_SINK(pad.get())) {
            next = gst_pad_get_peer(pad.get());
        } else if (GST_IS_GHOST_PAD(pad.get())) {
            next = gst_ghost_pad_get_target(GST_GHOST_PAD(pad.get()));
        } else if (GstElementPtr element{gst_pad_get_parent_element(pad.get())}) {
            next = gst_element_get_static_pad(element.get(), "sink");
        }
        pad.reset(next);
    }
    return {0, 0};
}

// An MP3 without a Xing or Info header tells its length only once it has
// played a while; until then its nominal bitrate gives it (exactly, when the
// bitrate is constant).
gint64 DurationFromBitrate(GstElement* playbin, qint64 fileBytes) {
    GstTagList* rawTags = nullptr;
    g_signal_emit_by_name(playbin, "get-audio-tags", 0, &rawTags);
    if (!rawTags) return 0;
    guint bitrate = 0;
    if (!gst_tag_list_get_uint(rawTags, GST_TAG_BITRATE, &bitrate)) {
        gst_tag_list_get_uint(rawTags, GST_TAG_NOMINAL_BITRATE, &bitrate);
    }
    gst_tag_list_unref(rawTags);
    if (bitrate == 0) return 0;
    return static_cast<gint64>(
        gst_util_uint64_scale(static_cast<guint64>(fileBytes) * 8, GST_SECOND, bitrate));
}

} // namespace

AudioOutput DefaultAudioOutput() {
    return qgetenv("TALVANE_AUDIO_SINK") == "null" ? AudioOutput::Null : AudioOutput::SoundServer;
}

// What belongs to the open file; closing it returns all of this to the start values.
struct OpenFileState {
    bool m_hasAudio = false;
    MediaTime m_duration = 0;
    bool m_durationEstimated = false;
    MediaTime m_repeatFrom = 0;
    MediaTime m_stop = 0;
    double m_rate = 1.0;

    std::optional<MediaTime> m_seekTarget; // reported until the seek has prerolled
    bool m_completed = false;              // rests at the stop position
    bool m_aborted = false;                // stopped on an error of ours
    MediaTime m_passFrom = 0;              // where the current pass began
    bool m_passJoined = false;             // a repeat without flush since the last seek
    quint64 m_currentFlushes = 0;          // ends of passes posted before are stale
    MediaTime m_lastPosition = 0;
};

struct MediaGraph::Impl : OpenFileState {
    explicit Impl(AudioOutput output) : m_output(output) {}
    ~Impl() { Close(); }

    bool Render(const QString& path);
    void Close();
    bool Seek(MediaTime from, bool lastPass = false);
    void QueueSeek(double rate, GstSeekFlags flags, MediaTime from, MediaTime to);
    bool EndedShort();
    bool StartedLate();
    bool TellingPass() const { return m_stop - m_passFrom >= kShortestTellingPass; }
    void AbortMissing(MediaTime from, MediaTime to);
    // The pass that closes a range at its stop: a seek from the stop to the
    // stop, made in Drain, which holds no data by design.
    bool ClosingPass() { return m_passFrom >= m_stop && m_passEnds.PassWasEmpty(); }
    MediaTime Position();
    void Drain();
    bool Playing();

    AudioOutput m_output;
    Inbox m_inbox;
    FrameSlot m_frames;
    PassEnds m_passEnds;
    GstElementPtr m_playbin;
    GstElementPtr m_audioSink;
    GstElementPtr m_videoSink;
    GstBusPtr m_bus;
    std::deque<MediaEvent> m_events;
    bool m_repeatArmed = false;
};

bool MediaGraph::Impl::Render(const QString& path) {
    Close();
    EnsureGstInitialised();
    const QFileInfo file(path);
    if (!file.isFile()) return false;
    GError* rawError = nullptr;
    GCharPtr uri(
        gst_filename_to_uri(QFile::encodeName(file.absoluteFilePath()).constData(), &rawError));
    GErrorPtr error(rawError);
    if (!uri) return false;

    m_playbin = MakeElement("playbin");
    m_audioSink = MakeAudioSink(m_output);
    m_videoSink = MakeVideoSink(m_frames);
    GstElementPtr filter = MakeAudioFilter();
    if (!m_playbin || !m_audioSink || !m_videoSink) {
        Close();
        return false;
    }
    g_object_set(m_playbin.get(), "uri", uri.get(), "flags", kPlayFlags, "audio-sink",
                 m_audioSink.get(), "video-sink", m_videoSink.get(), nullptr);
    if (filter) g_object_set(m_playbin.get(), "audio-filter", filter.get(), nullptr);
    CountFlushes(m_audioSink.get(), m_inbox);
    CountFlushes(m_videoSink.get(), m_inbox);
    // The audio ends its passes where it enters the filter: the tempo filter
    // has to know that no pass follows to play out what it holds (see
    // MakeAudioFilter).
    m_passEnds.Watch(0, filter ? filter.get() : m_audioSink.get());
    m_passEnds.Watch(1, m_videoSink.get());
    WatchVideoCaps(m_videoSink.get(), m_frames);
    g_signal_connect(m_playbin.get(), "deep-element-added", G_CALLBACK(OnDeepElementAdded),
                     &m_passEnds);
    m_bus.reset(gst_element_get_bus(m_playbin.get()));
    gst_bus_set_sync_handler(m_bus.get(), OnBusMessage, &m_inbox, nullptr);

    if (gst_element_set_state(m_playbin.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        Close();
        return false;
    }
    GstMessagePtr settled = m_inbox.TakeFirstOf(
        static_cast<GstMessageType>(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR), kPrerollTimeout);
    if (!settled || GST_MESSAGE_TYPE(settled.get()) == GST_MESSAGE_ERROR) {
        Close();
        return false;
    }
    gint audioStreams = 0;
    gint videoStreams = 0;
    g_object_get(m_playbin.get(), "n-audio", &audioStreams, "n-video", &videoStreams, nullptr);
    gint64 duration = 0;
    if (!gst_element_query_duration(m_playbin.get(), GST_FORMAT_TIME, &duration)) {
        duration = DurationFromBitrate(m_playbin.get(), file.size());
        m_durationEstimated = true;
    }
    if (audioStreams + videoStreams == 0 || duration <= 0) {
        Close();
        return false;
    }
    m_hasAudio = audioStreams > 0;
    if (videoStreams > 0 && m_frames.Size().isEmpty())
        m_frames.SetSize(DeclaredVideoSize(m_playbin.get()));
    m_duration = FromNanoseconds(duration);
    m_stop = m_duration;
    return true;
}

void MediaGraph::Impl::Close() {
    if (m_playbin) gst_element_set_state(m_playbin.get(), GST_STATE_NULL);
    if (m_bus) {
        gst_bus_set_sync_handler(m_bus.get(), nullptr, nullptr, nullptr);
        EmptyBus(m_bus.get());
    }
    m_bus.reset();
    m_playbin.reset();
    m_audioSink.reset();
    m_videoSink.reset();
    m_inbox.Take();
    m_frames.Clear();
    m_passEnds.Reset();
    m_events.clear();
    static_cast<OpenFileState&>(*this) = OpenFileState{};
}

// A seek that does not flush: the new segment queues up behind the audio
// already on its way to the sink.
void MediaGraph::Impl::QueueSeek(double rate, GstSeekFlags flags, MediaTime from, MediaTime to) {
    m_passFrom = from;
    gst_element_seek(m_playbin.get(), rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                     ToNanoseconds(from), GST_SEEK_TYPE_SET, ToNanoseconds(to));
}

// A flushing seek from `from` to the stop position. Always a segment seek: its
// end then arrives as SEGMENT_DONE while the sink still has audio to play, in
// time to join the next pass on, or to let the sink play out if the repeat is
// not armed by then.
bool MediaGraph::Impl::Seek(MediaTime from, bool lastPass) {
    from = std::clamp<MediaTime>(from, 0, m_stop);
    m_passEnds.Restart(lastPass);
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE |
                                                 GST_SEEK_FLAG_SEGMENT);
    if (!gst_element_seek(m_playbin.get(), m_rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                          ToNanoseconds(from), GST_SEEK_TYPE_SET, ToNanoseconds(m_stop))) {
        return false;
    }
    // The flush has passed the sinks when the seek returns.
    m_currentFlushes = m_inbox.Flushes();
    m_seekTarget = from;
    m_passFrom = from;
    m_aborted = false;
    m_lastPosition = from;
    m_completed = false;
    m_passJoined = false;
    return true;
}

MediaTime MediaGraph::Impl::Position() {
    EmptyBus(m_bus.get());
    if (m_seekTarget) {
        GstState state;
        GstState pending;
        if (gst_element_get_state(m_playbin.get(), &state, &pending, 0) == GST_STATE_CHANGE_ASYNC) {
            return *m_seekTarget;
        }
        m_seekTarget.reset();
    }
    if (m_completed) return m_stop;
    gint64 nanoseconds = 0;
    GstElement* source = m_hasAudio ? m_audioSink.get() : m_playbin.get();
    if (!gst_element_query_position(source, GST_FORMAT_TIME, &nanoseconds)) return m_lastPosition;
    MediaTime position = std::max<MediaTime>(FromNanoseconds(nanoseconds), 0);
    if (m_passJoined) {
        // The audio of joined passes runs on past the stop position (see the
        // joiner in the audio filter): fold it back into the range.
        if (m_hasAudio && position > m_stop && m_repeatFrom < m_stop) {
            position = m_repeatFrom + (position - m_stop) % (m_stop - m_repeatFrom);
        }
        // A video sink takes the next pass's segment a frame before it shows
        // it, and rests at the range start until then.
        if (!m_hasAudio && position < m_lastPosition && position <= m_repeatFrom) {
            position = m_lastPosition;
        }
    }
    m_lastPosition = std::min(position, m_stop);
    return m_lastPosition;
}

// Whether the pipeline is playing, or on its way to (prerolling after a seek).
bool MediaGraph::Impl::Playing() {
    GST_OBJECT_LOCK(m_playbin.get());
    const GstState target = GST_STATE_TARGET(m_playbin.get());
    GST_OBJECT_UNLOCK(m_playbin.get());
    return target == GST_STATE_PLAYING;
}

// A pass whose data ended well before a stop that lies well inside the medium
// (none at all, or a moment of it): the data that the medium announced is not
// there, as the file has been cut short under it. Playback stops with an error
// instead of repeating the little that is left, at once and without end (an
// empty pass might also leave its end stuck in the demuxer's queues). A stop at
// the end of a medium whose length is an estimate is left alone: it may be off.
bool MediaGraph::Impl::EndedShort() {
    if (m_passEnds.Ending() || !TellingPass()) return false;
    if (StartedLate()) return true;
    const bool empty = m_passEnds.PassWasEmpty();
    const MediaTime dataEnd = FromNanoseconds(m_passEnds.DataEnd());
    const bool cutShort = m_passEnds.DataEnd() >= 0 && dataEnd + kShortOfStop < m_stop &&
                          (!m_durationEstimated || m_stop + kShortOfStop < m_duration);
    if (!empty && !cutShort) return false;
    AbortMissing(empty ? m_passFrom : dataEnd, m_stop);
    return true;
}

// A pass whose data began well after its start: the demuxer has not found the
// place it was sent to, as with an ASF file whose index is wrong (asfmux writes
// one from pictures stamped 1000 hours on), where every seek lands at the end.
// Known once the sinks have prerolled, long before the pass would end in
// silence; playback stops with an error instead.
bool MediaGraph::Impl::StartedLate() {
    if (!TellingPass()) return false;
    const gint64 start = m_passEnds.DataStart();
    if (start < 0 || FromNanoseconds(start) <= m_passFrom + kLateStart) return false;
    AbortMissing(m_passFrom, FromNanoseconds(start));
    return true;
}

void MediaGraph::Impl::AbortMissing(MediaTime from, MediaTime to) {
    qWarning("media graph: the data between %lld and %lld is missing", static_cast<long long>(from),
             static_cast<long long>(to));
    gst_element_set_state(m_playbin.get(), GST_STATE_PAUSED);
    m_aborted = true;
    m_events.push_back({EC_ERRORABORT, 0, 0});
}

void MediaGraph::Impl::Drain() {
    EmptyBus(m_bus.get());
    for (Posted& posted : m_inbox.Take()) {
        GstMessage* message = posted.message.get();
        const bool stale = posted.flushes < m_currentFlushes;
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            // Sinks at their end announce it again whenever they go back to
            // playing (after a pause, or a state lost to a seek elsewhere).
            if (stale || m_aborted || m_completed || EndedShort()) break;
            if (m_repeatArmed && !ClosingPass()) {
                // A pass that began before any seek, or that could not be
                // queued, ends in EOS: start again with a flush.
                Seek(m_repeatFrom);
                m_events.push_back({EC_REPEATED, 0, 0});
            } else {
                m_completed = true;
                m_events.push_back({EC_COMPLETE, 0, 0});
            }
            break;
        case GST_MESSAGE_SEGMENT_DONE:
            if (stale || m_aborted || EndedShort()) break;
            if (ClosingPass()) break;
            if (!m_repeatArmed || !m_passEnds.Joinable()) {
                // The sinks end the pass (see PassEnds), and the EOS that follows
                // completes it or starts it again; unless a sink has let the end
                // go by already, expecting a next pass: then end it at the stop.
                if (!m_passEnds.End()) Seek(m_stop, true);
                break;
            }
            if (Playing() && m_passEnds.Continue()) {
                QueueSeek(m_rate,
                          static_cast<GstSeekFlags>(GST_SEEK_FLAG_SEGMENT | GST_SEEK_FLAG_ACCURATE),
                          m_repeatFrom, m_stop);
                m_passJoined = true;
            } else {
                // A seek that does not flush waits for the demuxer, which may
                // wait for the sinks to take what it has sent: it is made only
                // while they play (not after Stop). Otherwise, or when a sink
                // has ended the pass already, start again with a flush.
                Seek(m_repeatFrom);
            }
            m_events.push_back({EC_REPEATED, 0, 0});
            break;
        case GST_MESSAGE_ASYNC_DONE:
            // A flushing seek has prerolled: its data has begun.
            if (!stale && !m_aborted && !m_completed) StartedLate();
            break;
        case GST_MESSAGE_ERROR: {
            GError* rawError = nullptr;
            gst_message_parse_error(message, &rawError, nullptr);
            GErrorPtr error(rawError);
            qWarning("media graph: %s", error ? error->message : "unknown error");
            m_events.push_back({EC_ERRORABORT, 0, 0});
            break;
        }
        default:
            break;
        }
    }
}

MediaGraph::MediaGraph(AudioOutput output) : m_impl(std::make_unique<Impl>(output)) {}

MediaGraph::~MediaGraph() = default;

bool MediaGraph::RenderFile(const QString& path) {
    return m_impl->Render(path);
}

bool MediaGraph::Run() {
    return m_impl->m_playbin && gst_element_set_state(m_impl->m_playbin.get(), GST_STATE_PLAYING) !=
                                    GST_STATE_CHANGE_FAILURE;
}

bool MediaGraph::Stop() {
    return m_impl->m_playbin && gst_element_set_state(m_impl->m_playbin.get(), GST_STATE_PAUSED) !=
                                    GST_STATE_CHANGE_FAILURE;
}

std::optional<MediaTime> MediaGraph::GetDuration() const {
    if (!m_impl->m_playbin) return std::nullopt;
    return m_impl->m_duration;
}

bool MediaGraph::GetPositions(MediaTime& current, MediaTime& stop) const {
    if (!m_impl->m_playbin) return false;
    current = m_impl->Position();
    stop = m_impl->m_stop;
    return true;
}

bool MediaGraph::SetPositions(MediaTime current, Positioning currentFlags, MediaTime stop,
                              Positioning stopFlags) {
    Impl& impl = *m_impl;
    if (!impl.m_playbin) return false;
    if (currentFlags == Positioning::None && stopFlags == Positioning::None) return true;
    const MediaTime from = currentFlags == Positioning::Absolute ? current : impl.Position();
    if (stopFlags == Positioning::Absolute)
        impl.m_stop = std::clamp<MediaTime>(stop, 0, impl.m_duration);
    return impl.Seek(from);
}

bool MediaGraph::SetRate(double rate) {
    Impl& impl = *m_impl;
    if (rate <= 0.0) return false;
    // The same rate again changes nothing: no seek, which would cut into what plays.
    if (rate == impl.m_rate) return true;
    impl.m_rate = rate;
    if (!impl.m_playbin) return true;
    // At the stop a pass is over: in a repeat the new rate begins the next one.
    // A pass begun there would end playback, and one begun a moment before it
    // may hold no data at all, which leaves the sinks nothing to play.
    const MediaTime position = impl.Position();
    const bool passOver = position + kShortestTellingPass > impl.m_stop;
    return impl.Seek(impl.m_repeatArmed && passOver ? impl.m_repeatFrom : position);
}

bool MediaGraph::SetVolume(long hundredthsOfDecibel) {
    if (!m_impl->m_playbin) return false;
    const double linear = hundredthsOfDecibel <= kSilentVolume
                              ? 0.0
                              : gst_stream_volume_convert_volume(
                                    GST_STREAM_VOLUME_FORMAT_DB, GST_STREAM_VOLUME_FORMAT_LINEAR,
                                    std::min(hundredthsOfDecibel, 0L) / 100.0);
    g_object_set(m_impl->m_playbin.get(), "volume", linear, nullptr);
    return true;
}

void MediaGraph::SetSeamlessRepeat(bool armed, MediaTime from) {
    m_impl->m_repeatArmed = armed;
    m_impl->m_passEnds.SetArmed(armed);
    m_impl->m_repeatFrom = std::max<MediaTime>(from, 0);
}

bool MediaGraph::SetNotifyWindow(QObject* receiver, AppMessage message, LPARAM instance) {
    m_impl->m_inbox.SetReceiver(receiver, message, instance);
    return true;
}

std::optional<MediaEvent> MediaGraph::GetEvent() {
    Impl& impl = *m_impl;
    if (impl.m_playbin) impl.Drain();
    if (impl.m_events.empty()) return std::nullopt;
    MediaEvent event = impl.m_events.front();
    impl.m_events.pop_front();
    return event;
}

QSize MediaGraph::NativeVideoSize() const {
    return m_impl->m_playbin ? m_impl->m_frames.Size() : QSize(0, 0);
}

QImage MediaGraph::CurrentVideoFrame() const {
    return m_impl->m_frames.Image();
}

void MediaGraph::SetVideoFrameReceiver(QObject* receiver) {
    m_impl->m_frames.SetReceiver(receiver);
}
