// MediaGraph on GStreamer's playbin.
//
//   filesrc ! decodebin ─┬─ audio-filter (joiner ! audioconvert ! scaletempo ! audioconvert)
//                        │      ! volume ! audio-sink (pulsesink, or fakesink sync=true)
//                        └─ videoconvert ! appsink (BGRx, newest frame only; frame_slot.h)
//
// Media time is GStreamer's nanoseconds / 100 (nanoseconds.h). Stop pauses; Run plays on.
// GStreamer's threads only append bus messages to the inbox (bus_inbox.h) and post the
// notification; the user-interface thread drains the inbox in GetEvent and
// turns the messages into events, and performs the repeats there: a segment
// seek makes the demuxer announce the end of the range ahead of the sink, so
// the seek back to the range start is made while the sink still has audio to
// play, and the next pass follows without a gap. A pass that is not continued
// ends at the sinks themselves (see pass_ends.h); a pass that finds the data of
// its range gone, or a seek that lands far past its target, ends playback with
// an error (see EndedShort and StartedLate); MPEG program
// streams get their stop from us rather than from their demuxer (see
// stop_at_demuxer.h).

#include "platform/media_graph.h"

#include "platform/bus_inbox.h"
#include "platform/frame_slot.h"
#include "platform/gst_audio_chain.h"
#include "platform/gst_handles.h"
#include "platform/nanoseconds.h"
#include "platform/pass_ends.h"
#include "platform/stop_at_demuxer.h"

#include <gst/audio/streamvolume.h>

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <deque>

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

void EmptyBus(GstBus* bus) {
    while (GstMessage* message = gst_bus_pop(bus))
        gst_message_unref(message);
}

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
    std::optional<double> m_repeatRate; // of the next pass; the rate in force when none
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
    // A repeat begins: its rate is the rate in force from its first sample on.
    void TakeRepeatRate() { m_rate = m_repeatRate.value_or(m_rate); }
    void AbortMissing(MediaTime from, MediaTime to);
    // The pass that closes a range at its stop: a seek from the stop to the
    // stop, made in Drain, which holds no data by design.
    bool ClosingPass() { return m_passFrom >= m_stop && m_passEnds.PassWasEmpty(); }
    // The next pass, from `from` to the stop: queued behind what the sinks
    // still have to play of this one, or made with a flush when it cannot be.
    void NextPass(MediaTime from, bool lastPass);
    MediaTime Position();
    void Drain();
    bool Playing();

    AudioOutput m_output;
    BusInbox m_inbox;
    FrameSlot m_frames;
    PassEnds m_passEnds;
    GstElementPtr m_playbin;
    GstElementPtr m_audioSink;
    GstElementPtr m_videoSink;
    GstBusPtr m_bus;
    std::deque<MediaEvent> m_events;
    bool m_repeatArmed = false;
    std::shared_ptr<ExcerptFade> m_fade = std::make_shared<ExcerptFade>();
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
    GstElementPtr filter = MakeAudioFilter(m_fade);
    if (!m_playbin || !m_audioSink || !m_videoSink) {
        Close();
        return false;
    }
    g_object_set(m_playbin.get(), "uri", uri.get(), "flags", kPlayFlags, "audio-sink",
                 m_audioSink.get(), "video-sink", m_videoSink.get(), nullptr);
    if (filter) g_object_set(m_playbin.get(), "audio-filter", filter.get(), nullptr);
    m_inbox.CountFlushesAt(m_audioSink.get());
    m_inbox.CountFlushesAt(m_videoSink.get());
    // The audio ends its passes where it enters the filter: the tempo filter
    // has to know that no pass follows to play out what it holds (see
    // MakeAudioFilter).
    m_passEnds.Watch(0, filter ? filter.get() : m_audioSink.get());
    m_passEnds.Watch(1, m_videoSink.get());
    WatchVideoCaps(m_videoSink.get(), m_frames);
    g_signal_connect(m_playbin.get(), "deep-element-added", G_CALLBACK(OnDeepElementAdded),
                     &m_passEnds);
    m_bus.reset(gst_element_get_bus(m_playbin.get()));
    m_inbox.Listen(m_bus.get());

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
        BusInbox::StopListening(m_bus.get());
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

void MediaGraph::Impl::NextPass(MediaTime from, bool lastPass) {
    // A seek that does not flush waits for the demuxer, which may wait for the
    // sinks to take what it has sent: it is made only while they play (not
    // after Stop), and not when a sink has ended the pass already.
    if (Playing() && m_passEnds.Continue()) {
        QueueSeek(m_rate, static_cast<GstSeekFlags>(GST_SEEK_FLAG_SEGMENT | GST_SEEK_FLAG_ACCURATE),
                  from, m_stop);
        m_passJoined = true;
    } else {
        Seek(from, lastPass);
    }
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
        // joiner in the audio filter): fold it back into the range. A pass
        // joined at another rate begins a timeline of its own that rests at
        // the stop when it ends; the end of the last joined pass is told by
        // EC_COMPLETE alone, which comes when the sinks have played it out.
        if (m_hasAudio && position >= m_stop && m_repeatFrom < m_stop) {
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
    for (BusInbox::Posted& posted : m_inbox.Take()) {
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
                TakeRepeatRate();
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
                // go by already, expecting a next pass (the repeat was disarmed
                // after this pass had been queued behind the last): then end it
                // at the stop with a pass that holds no data (see ClosingPass).
                if (!m_passEnds.End()) NextPass(m_stop, true);
                break;
            }
            TakeRepeatRate();
            NextPass(m_repeatFrom, false);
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

void MediaGraph::SetExcerpt(std::optional<std::pair<MediaTime, MediaTime>> excerpt) {
    m_impl->m_fade->Set(excerpt ? std::optional(ExcerptFade::Span{excerpt->first, excerpt->second})
                                : std::nullopt);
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

void MediaGraph::SetSeamlessRepeat(bool armed, MediaTime from, std::optional<double> rate) {
    m_impl->m_repeatArmed = armed;
    m_impl->m_passEnds.SetArmed(armed);
    m_impl->m_repeatFrom = std::max<MediaTime>(from, 0);
    m_impl->m_repeatRate = rate > 0.0 ? rate : std::nullopt;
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
