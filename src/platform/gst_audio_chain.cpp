#include "platform/gst_audio_chain.h"

#include <gst/audio/audio.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// State of the joiner, touched only by the streaming thread of its pad (a
// flush stops that thread before FLUSH_STOP arrives).
struct PassJoiner {
    bool haveSegment = false;
    GstSegment sent;            // the segment in force downstream
    GstSegment pass;            // the current pass as it came from upstream
    GstClockTimeDiff shift = 0; // added to the timestamps of the current pass
    GstAudioInfo audio;
    bool haveAudio = false;
};

GstPadProbeReturn OnJoinerEvent(PassJoiner& joiner, GstPadProbeInfo* info) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_FLUSH_STOP:
        joiner.haveSegment = false;
        joiner.shift = 0;
        return GST_PAD_PROBE_OK;
    case GST_EVENT_CAPS: {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        joiner.haveAudio = gst_audio_info_from_caps(&joiner.audio, caps);
        return GST_PAD_PROBE_OK;
    }
    case GST_EVENT_SEGMENT: {
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(event, &segment);
        const bool continuesPass = joiner.haveSegment && segment->format == GST_FORMAT_TIME &&
                                   GST_CLOCK_TIME_IS_VALID(joiner.pass.stop) &&
                                   segment->rate == joiner.pass.rate;
        if (!continuesPass) {
            joiner.haveSegment = segment->format == GST_FORMAT_TIME;
            joiner.sent = *segment;
            joiner.pass = *segment;
            joiner.shift = 0;
            return GST_PAD_PROBE_OK;
        }
        // Without a flush in between, a new segment can only be the next pass of
        // a repeat (or the empty tail that ends one): carry on the timeline.
        joiner.shift = static_cast<GstClockTimeDiff>(joiner.pass.stop) + joiner.shift -
                       static_cast<GstClockTimeDiff>(segment->start);
        joiner.pass = *segment;
        joiner.sent.stop = GST_CLOCK_TIME_IS_VALID(segment->stop)
                               ? static_cast<guint64>(segment->stop + joiner.shift)
                               : GST_CLOCK_TIME_NONE;
        GstEvent* joined = gst_event_new_segment(&joiner.sent);
        gst_event_set_seqnum(joined, gst_event_get_seqnum(event));
        gst_event_unref(event);
        GST_PAD_PROBE_INFO_DATA(info) = joined;
        return GST_PAD_PROBE_OK;
    }
    default:
        return GST_PAD_PROBE_OK;
    }
}

GstPadProbeReturn OnJoinerBuffer(PassJoiner& joiner, GstPadProbeInfo* info) {
    if (joiner.shift == 0 || !joiner.haveAudio) return GST_PAD_PROBE_OK;
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!GST_BUFFER_PTS_IS_VALID(buffer)) return GST_PAD_PROBE_OK;
    // Cut the pass to its own bounds before it moves: once shifted, the part of
    // a buffer before the range start would land inside the previous pass.
    GstBuffer* clipped = gst_audio_buffer_clip(gst_buffer_ref(buffer), &joiner.pass,
                                               GST_AUDIO_INFO_RATE(&joiner.audio),
                                               GST_AUDIO_INFO_BPF(&joiner.audio));
    if (!clipped) return GST_PAD_PROBE_DROP;
    gst_buffer_unref(buffer);
    clipped = gst_buffer_make_writable(clipped);
    GST_BUFFER_PTS(clipped) = GST_BUFFER_PTS(clipped) + joiner.shift;
    GST_BUFFER_DTS(clipped) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_FLAG_UNSET(clipped, GST_BUFFER_FLAG_DISCONT);
    GST_PAD_PROBE_INFO_DATA(info) = clipped;
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn JoinPasses(GstPad*, GstPadProbeInfo* info, gpointer data) {
    PassJoiner& joiner = *static_cast<PassJoiner*>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        return OnJoinerBuffer(joiner, info);
    }
    return OnJoinerEvent(joiner, info);
}

// Drains the tempo filter at the end of playback. scaletempo makes each stride
// of output from a window of input some 50 ms long and only once the whole
// window has come in, so when the stream ends it still holds the last tens of
// milliseconds (the end of the last word) and drops them with the EOS. Before
// the EOS it is given silence enough to push out every window that holds any
// of the stream, and the segment stop moves on by as much so that the silence
// is not clipped away. Between the passes of a repeat nothing is needed: the
// next pass follows on.
//
// Below 1x the filter plays every stretch of input twice, so the windows that
// reach into the silence play the end, a moment of silence and the end again:
// what the drain brings out is cut at its first silence.
struct TempoDrain {
    GstClockTime window = 0; // what the filter holds back at most, at 1x
    GstClockTime stride = 0; // and one stride of input more at each rate
    GstSegment segment{};
    bool haveSegment = false;
    GstClockTime dataEnd = GST_CLOCK_TIME_NONE;
    GstAudioInfo audio{};
    bool haveAudio = false;
    enum class Drained { No, Draining, Cut } drained = Drained::No;

    bool Stretching() const {
        return haveSegment && segment.format == GST_FORMAT_TIME && segment.rate != 1.0;
    }
    GstClockTime Padding() const {
        return window +
               static_cast<GstClockTime>(static_cast<double>(stride) * std::fabs(segment.rate));
    }
};
using TempoDrainPtr = std::shared_ptr<TempoDrain>;

// The drain's silence: 1 ms of digital zeros. The stream's own end rarely holds
// as much exact silence followed by sound.
constexpr GstClockTime kSilenceRun = GST_MSECOND;

// How long `frames` frames of `audio` play.
GstClockTime FramesDuration(const GstAudioInfo& audio, guint64 frames) {
    return gst_util_uint64_scale(frames, GST_SECOND, GST_AUDIO_INFO_RATE(&audio));
}

GstBuffer* MakeSilence(const GstAudioInfo& audio, GstClockTime from, GstClockTime length) {
    const guint64 frames =
        gst_util_uint64_scale_ceil(length, GST_AUDIO_INFO_RATE(&audio), GST_SECOND);
    GstBuffer* silence =
        gst_buffer_new_allocate(nullptr, frames * GST_AUDIO_INFO_BPF(&audio), nullptr);
    GstMapInfo map;
    if (gst_buffer_map(silence, &map, GST_MAP_WRITE)) {
        gst_audio_format_info_fill_silence(audio.finfo, map.data, map.size);
        gst_buffer_unmap(silence, &map);
    }
    GST_BUFFER_PTS(silence) = from;
    GST_BUFFER_DURATION(silence) = FramesDuration(audio, frames);
    return silence;
}

// At the input of the tempo filter.
GstPadProbeReturn FeedDrain(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    TempoDrain& drain = **static_cast<TempoDrainPtr*>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        if (GST_BUFFER_PTS_IS_VALID(buffer) && drain.haveAudio) {
            const guint64 frames = gst_buffer_get_size(buffer) / GST_AUDIO_INFO_BPF(&drain.audio);
            drain.dataEnd = GST_BUFFER_PTS(buffer) + FramesDuration(drain.audio, frames);
        }
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_FLUSH_STOP:
        drain.haveSegment = false;
        drain.dataEnd = GST_CLOCK_TIME_NONE;
        drain.drained = TempoDrain::Drained::No;
        break;
    case GST_EVENT_CAPS: {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        drain.haveAudio = gst_audio_info_from_caps(&drain.audio, caps);
        break;
    }
    case GST_EVENT_SEGMENT: {
        gst_event_copy_segment(event, &drain.segment);
        drain.haveSegment = true;
        drain.drained = TempoDrain::Drained::No;
        if (!drain.Stretching() || !GST_CLOCK_TIME_IS_VALID(drain.segment.stop)) break;
        drain.segment.stop += drain.Padding();
        GstEvent* longer = gst_event_new_segment(&drain.segment);
        gst_event_set_seqnum(longer, gst_event_get_seqnum(event));
        gst_event_unref(event);
        GST_PAD_PROBE_INFO_DATA(info) = longer;
        break;
    }
    case GST_EVENT_EOS: {
        if (!drain.Stretching() || !drain.haveAudio || !GST_CLOCK_TIME_IS_VALID(drain.dataEnd))
            break;
        // This pad is marked EOS already: the silence goes to the filter directly.
        GstPadPtr tempo(gst_pad_get_peer(pad));
        if (!tempo) break;
        drain.drained = TempoDrain::Drained::Draining;
        gst_pad_chain(tempo.get(), MakeSilence(drain.audio, drain.dataEnd, drain.Padding()));
        drain.dataEnd = GST_CLOCK_TIME_NONE;
        break;
    }
    default:
        break;
    }
    return GST_PAD_PROBE_OK;
}

// The number of frames before the first run of silence in the buffer, if any.
std::optional<gsize> FramesBeforeSilence(GstBuffer* buffer, const GstAudioInfo& audio) {
    const gsize bpf = GST_AUDIO_INFO_BPF(&audio);
    const auto run =
        gst_util_uint64_scale_ceil(kSilenceRun, GST_AUDIO_INFO_RATE(&audio), GST_SECOND);
    GstMapInfo map;
    if (bpf == 0 || !gst_buffer_map(buffer, &map, GST_MAP_READ)) return std::nullopt;
    std::optional<gsize> found;
    gsize silent = 0;
    for (gsize frame = 0; frame < map.size / bpf; ++frame) {
        const guint8* bytes = map.data + frame * bpf;
        silent = std::all_of(bytes, bytes + bpf, [](guint8 b) { return b == 0; }) ? silent + 1 : 0;
        if (silent >= run) {
            found = frame + 1 - silent;
            break;
        }
    }
    gst_buffer_unmap(buffer, &map);
    return found;
}

// At the output of the tempo filter: what the drain brought out, up to its first silence.
GstPadProbeReturn CutDrain(GstPad*, GstPadProbeInfo* info, gpointer data) {
    TempoDrain& drain = **static_cast<TempoDrainPtr*>(data);
    switch (drain.drained) {
    case TempoDrain::Drained::No:
        return GST_PAD_PROBE_OK;
    case TempoDrain::Drained::Cut:
        return GST_PAD_PROBE_DROP;
    case TempoDrain::Drained::Draining:
        break;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const std::optional<gsize> frames = FramesBeforeSilence(buffer, drain.audio);
    if (!frames) return GST_PAD_PROBE_OK;
    drain.drained = TempoDrain::Drained::Cut;
    if (*frames == 0) return GST_PAD_PROBE_DROP;
    buffer = gst_buffer_make_writable(buffer);
    gst_buffer_resize(buffer, 0, static_cast<gssize>(*frames * GST_AUDIO_INFO_BPF(&drain.audio)));
    GST_BUFFER_DURATION(buffer) = FramesDuration(drain.audio, *frames);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

std::function<GstElement*()>& NullSinkFactory() {
    static std::function<GstElement*()> factory;
    return factory;
}

bool SoundServerReachable() {
    static const bool reachable = [] {
        GstElementPtr probe = MakeElement("pulsesink");
        if (!probe) return false;
        const bool connected =
            gst_element_set_state(probe.get(), GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
        gst_element_set_state(probe.get(), GST_STATE_NULL);
        return connected;
    }();
    return reachable;
}

} // namespace

GstElementPtr MakeAudioFilter() {
    GstElementPtr bin = MakeElement("bin", "tempo");
    GstElement* in = gst_element_factory_make("audioconvert", nullptr);
    GstElement* tempo = gst_element_factory_make("scaletempo", nullptr);
    GstElement* out = gst_element_factory_make("audioconvert", nullptr);
    if (!bin || !in || !tempo || !out) {
        for (GstElement* element : {in, tempo, out}) {
            if (element) gst_object_unref(gst_object_ref_sink(element));
        }
        return {};
    }
    gst_bin_add_many(GST_BIN(bin.get()), in, tempo, out, nullptr);
    if (!gst_element_link_many(in, tempo, out, nullptr)) return {};

    GstPadPtr inSink(gst_element_get_static_pad(in, "sink"));
    GstPadPtr outSrc(gst_element_get_static_pad(out, "src"));
    gst_element_add_pad(bin.get(), gst_ghost_pad_new("sink", inSink.get()));
    gst_element_add_pad(bin.get(), gst_ghost_pad_new("src", outSrc.get()));
    gst_pad_add_probe(inSink.get(),
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                                   GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                      JoinPasses, new PassJoiner,
                      [](gpointer data) { delete static_cast<PassJoiner*>(data); });

    guint strideMs = 0;
    guint searchMs = 0;
    gdouble overlap = 0.0;
    g_object_get(tempo, "stride", &strideMs, "search", &searchMs, "overlap", &overlap, nullptr);
    auto drain = std::make_shared<TempoDrain>();
    drain->stride = strideMs * GST_MSECOND;
    // The window: what is searched, one stride and its overlap with the next.
    drain->window =
        static_cast<GstClockTime>((searchMs + strideMs * (1.0 + overlap)) * GST_MSECOND);
    auto releaseDrain = [](gpointer data) { delete static_cast<TempoDrainPtr*>(data); };
    GstPadPtr tempoIn(gst_element_get_static_pad(in, "src"));
    gst_pad_add_probe(tempoIn.get(),
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                                   GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                      FeedDrain, new TempoDrainPtr(drain), releaseDrain);
    GstPadPtr tempoOut(gst_element_get_static_pad(tempo, "src"));
    gst_pad_add_probe(tempoOut.get(), GST_PAD_PROBE_TYPE_BUFFER, CutDrain, new TempoDrainPtr(drain),
                      releaseDrain);
    return bin;
}

GstElementPtr MakeAudioSink(AudioOutput output) {
    if (output == AudioOutput::SoundServer && SoundServerReachable()) {
        if (GstElementPtr sink = MakeElement("pulsesink")) return sink;
    }
    if (NullSinkFactory()) return AdoptElement(NullSinkFactory()());
    GstElementPtr sink = MakeElement("fakesink");
    if (sink) g_object_set(sink.get(), "sync", TRUE, "enable-last-sample", FALSE, nullptr);
    return sink;
}

void SetNullAudioSinkFactory(std::function<GstElement*()> factory) {
    NullSinkFactory() = std::move(factory);
}
