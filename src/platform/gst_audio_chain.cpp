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
    bool following = false;     // the current pass follows another without a flush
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
        joiner.following = false;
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
        // Without a flush in between, a new segment can only be the next pass of
        // a repeat (or the empty tail that ends one).
        joiner.following = joiner.haveSegment && segment->format == GST_FORMAT_TIME &&
                           GST_CLOCK_TIME_IS_VALID(joiner.pass.stop);
        if (!joiner.following || segment->rate != joiner.pass.rate) {
            // A first pass, or the next one at another rate: a timeline of its
            // own, from the running time at which the last pass ended (the
            // demuxer counts it over the passes of a seek).
            joiner.haveSegment = segment->format == GST_FORMAT_TIME;
            joiner.sent = *segment;
            joiner.pass = *segment;
            joiner.shift = 0;
            return GST_PAD_PROBE_OK;
        }
        // At the same rate: carry on the timeline.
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
    if (!joiner.following || !joiner.haveAudio) return GST_PAD_PROBE_OK;
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!GST_BUFFER_PTS_IS_VALID(buffer)) return GST_PAD_PROBE_OK;
    // Cut the pass to its own bounds before it moves: once shifted, the part of
    // a buffer before the range start would land inside the previous pass. It
    // follows that pass at the sink: not a discontinuity.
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
// is not clipped away. Between the passes of a repeat at one rate nothing is
// needed: the next pass follows on.
//
// Below 1x the filter plays every stretch of input twice, so the windows that
// reach into the silence play the end, a moment of silence and the end again:
// what the drain brings out is cut at its first silence.
//
// A repeat at another rate (a drill's next speed) follows its pass without a
// flush, and the filter keeps its window across the change of rate: the end
// of the pass would be dropped on the way to 1x, or played at the new rate,
// and the new pass would begin with what the filter held. So such a pass
// first drains the last one at its own rate and, at a rate other than 1x,
// begins by filling the filter with silence at its rate, which is not played;
// the silence that still comes out ahead of its first sample is dropped.
// Neither the drain nor the stretch gives exactly the range's length at the
// rate: the pass begins at the running time where the sink has the last one
// end, and from then on to the next flush what the filter stretches is
// stamped where the sink plays it. Every other pass goes through as it comes.
struct TempoDrain {
    GstClockTime window = 0; // what the filter holds back at most, at 1x
    GstClockTime stride = 0; // and one stride of input more at each rate
    GstSegment segment{};    // in force at the filter, as sent on to it
    bool haveSegment = false;
    GstClockTime dataEnd = GST_CLOCK_TIME_NONE;
    GstAudioInfo audio{};
    bool haveAudio = false;
    // No: the output goes on; Draining: up to its first silence; Cut: none;
    // Primed: after the silence that leads it, at most `leadLeft` of it.
    enum class Drained { No, Draining, Cut, Primed } drained = Drained::No;
    GstClockTime leadLeft = 0;
    // The running time at which the output so far ends at the sink, and how
    // far the passes since the last flush are moved to follow it.
    GstClockTime outputEnd = GST_CLOCK_TIME_NONE;
    GstClockTimeDiff baseShift = 0;
    bool rateChanged = false; // a pass has followed another at another rate since the last flush

    static bool Stretching(const GstSegment& at) {
        return at.format == GST_FORMAT_TIME && at.rate != 1.0;
    }
    bool Stretching() const { return haveSegment && Stretching(segment); }
    GstClockTime Padding(double rate) const {
        return window + static_cast<GstClockTime>(static_cast<double>(stride) * std::fabs(rate));
    }
    GstClockTime Padding() const { return Padding(segment.rate); }
    // The segment as the filter gets it: moved, and with room after its stop
    // for the silence of a drain.
    GstSegment Sent(const GstSegment& at) const {
        GstSegment sent = at;
        sent.base = static_cast<guint64>(
            std::max<GstClockTimeDiff>(static_cast<GstClockTimeDiff>(at.base) + baseShift, 0));
        if (Stretching(at) && GST_CLOCK_TIME_IS_VALID(at.stop)) sent.stop += Padding(at.rate);
        return sent;
    }
};
using TempoDrainPtr = std::shared_ptr<TempoDrain>;

// The drain's silence: 1 ms of digital zeros. The stream's own end rarely holds
// as much exact silence followed by sound.
constexpr GstClockTime kSilenceRun = GST_MSECOND;
// An audio sink plays a buffer that starts within this much of where the last
// one ended straight after it (GstAudioBaseSink's alignment threshold).
constexpr GstClockTime kSinkAlignment = 40 * GST_MSECOND;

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

// Pushes the silence of a drain through the filter at the rate in force.
void PlayOut(TempoDrain& drain, GstPad* tempo) {
    drain.drained = TempoDrain::Drained::Draining;
    gst_pad_chain(tempo, MakeSilence(drain.audio, drain.dataEnd, drain.Padding()));
    drain.dataEnd = GST_CLOCK_TIME_NONE;
}

// The pass in `drain` is followed without a flush by `next`, at another rate.
void EndPassBefore(TempoDrain& drain, GstPad* tempo, const GstSegment& next) {
    if (drain.Stretching() && GST_CLOCK_TIME_IS_VALID(drain.dataEnd)) PlayOut(drain, tempo);
    drain.drained = TempoDrain::Drained::No;
    drain.rateChanged = true;
    if (GST_CLOCK_TIME_IS_VALID(drain.outputEnd)) {
        drain.baseShift = static_cast<GstClockTimeDiff>(drain.outputEnd) -
                          static_cast<GstClockTimeDiff>(next.base);
    }
}

// A pass that follows another begins at the rate of the segment in force.
void BeginPass(TempoDrain& drain, GstPad* tempo) {
    if (!drain.Stretching()) return;
    drain.drained = TempoDrain::Drained::Cut;
    gst_pad_send_event(tempo, gst_event_new_segment(&drain.segment));
    gst_pad_chain(tempo, MakeSilence(drain.audio, drain.segment.start, drain.Padding()));
    drain.drained = TempoDrain::Drained::Primed;
    // The filter keeps less than a window of the silence: as much at the
    // rate, or one stride of output when it reads past it.
    drain.leadLeft =
        static_cast<GstClockTime>(static_cast<double>(drain.window) / drain.segment.rate) +
        drain.stride;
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
    GstPadPtr tempo(gst_pad_get_peer(pad));
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_FLUSH_STOP:
        drain.haveSegment = false;
        drain.dataEnd = GST_CLOCK_TIME_NONE;
        drain.drained = TempoDrain::Drained::No;
        drain.outputEnd = GST_CLOCK_TIME_NONE;
        drain.baseShift = 0;
        drain.rateChanged = false;
        break;
    case GST_EVENT_CAPS: {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        drain.haveAudio = gst_audio_info_from_caps(&drain.audio, caps);
        break;
    }
    case GST_EVENT_SEGMENT: {
        GstSegment next;
        gst_event_copy_segment(event, &next);
        // Without a flush in between, a new segment is the next pass of a
        // repeat: at the same rate, the joiner has made it carry on the last.
        const bool rateChange =
            drain.haveSegment && next.rate != drain.segment.rate && tempo && drain.haveAudio;
        if (rateChange) EndPassBefore(drain, tempo.get(), next);
        drain.drained = TempoDrain::Drained::No;
        drain.segment = drain.Sent(next);
        drain.haveSegment = true;
        if (rateChange) BeginPass(drain, tempo.get());
        if (gst_segment_is_equal(&drain.segment, &next)) break;
        GstEvent* sent = gst_event_new_segment(&drain.segment);
        gst_event_set_seqnum(sent, gst_event_get_seqnum(event));
        gst_event_unref(event);
        GST_PAD_PROBE_INFO_DATA(info) = sent;
        break;
    }
    case GST_EVENT_EOS:
        // This pad is marked EOS already: the silence goes to the filter directly.
        if (drain.Stretching() && drain.haveAudio && GST_CLOCK_TIME_IS_VALID(drain.dataEnd) &&
            tempo) {
            PlayOut(drain, tempo.get());
        }
        break;
    default:
        break;
    }
    return GST_PAD_PROBE_OK;
}

bool IsSilentFrame(const guint8* bytes, gsize bpf) {
    return std::all_of(bytes, bytes + bpf, [](guint8 b) { return b == 0; });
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
        silent = IsSilentFrame(map.data + frame * bpf, bpf) ? silent + 1 : 0;
        if (silent >= run) {
            found = frame + 1 - silent;
            break;
        }
    }
    gst_buffer_unmap(buffer, &map);
    return found;
}

// The number of silent frames the buffer begins with.
gsize SilentFramesAhead(GstBuffer* buffer, gsize bpf) {
    GstMapInfo map;
    if (bpf == 0 || !gst_buffer_map(buffer, &map, GST_MAP_READ)) return 0;
    gsize frame = 0;
    while (frame < map.size / bpf && IsSilentFrame(map.data + frame * bpf, bpf))
        ++frame;
    gst_buffer_unmap(buffer, &map);
    return frame;
}

// Keeps the frames of the buffer from `from` on, `count` of them.
GstBuffer* KeepFrames(GstBuffer* buffer, const GstAudioInfo& audio, gsize from, gsize count) {
    const gsize bpf = GST_AUDIO_INFO_BPF(&audio);
    buffer = gst_buffer_make_writable(buffer);
    gst_buffer_resize(buffer, static_cast<gssize>(from * bpf), static_cast<gssize>(count * bpf));
    GST_BUFFER_DURATION(buffer) = FramesDuration(audio, count);
    return buffer;
}

// What the drain brought out, up to its first silence.
GstPadProbeReturn CutDrained(TempoDrain& drain, GstPadProbeInfo* info) {
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const std::optional<gsize> frames = FramesBeforeSilence(buffer, drain.audio);
    if (!frames) return GST_PAD_PROBE_OK;
    drain.drained = TempoDrain::Drained::Cut;
    if (*frames == 0) return GST_PAD_PROBE_DROP;
    GST_PAD_PROBE_INFO_DATA(info) = KeepFrames(buffer, drain.audio, 0, *frames);
    return GST_PAD_PROBE_OK;
}

// The pass without the silence of its priming ahead of it.
GstPadProbeReturn DropPriming(TempoDrain& drain, GstPadProbeInfo* info) {
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const gsize bpf = GST_AUDIO_INFO_BPF(&drain.audio);
    const gsize frames = bpf == 0 ? 0 : gst_buffer_get_size(buffer) / bpf;
    const gsize silent = std::min<gsize>(
        SilentFramesAhead(buffer, bpf),
        gst_util_uint64_scale(drain.leadLeft, GST_AUDIO_INFO_RATE(&drain.audio), GST_SECOND));
    drain.leadLeft -= std::min(drain.leadLeft, FramesDuration(drain.audio, silent));
    if (silent == frames && drain.leadLeft > 0) return GST_PAD_PROBE_DROP;
    drain.drained = TempoDrain::Drained::No;
    if (silent == 0) return GST_PAD_PROBE_OK;
    if (silent == frames) return GST_PAD_PROBE_DROP;
    GST_PAD_PROBE_INFO_DATA(info) = KeepFrames(buffer, drain.audio, silent, frames - silent);
    return GST_PAD_PROBE_OK;
}

// Lays out what goes on to the sink as the sink does: straight after what
// came before when it starts close enough to its end, at its own running
// time otherwise. The filter stamps what it stretches only roughly (some
// tens of milliseconds off): after a change of rate, such a buffer is stamped
// where it plays, so that the sink syncs it there and ends the stream there.
void LayOut(TempoDrain& drain, GstPadProbeInfo* info) {
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const gsize bpf = GST_AUDIO_INFO_BPF(&drain.audio);
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    const GstSegment& segment = drain.segment;
    if (bpf == 0 || !GST_CLOCK_TIME_IS_VALID(pts) || pts < segment.start) return;
    // Out of the filter the rate is 1x.
    const GstClockTime at = segment.base + (pts - segment.start);
    const GstClockTime end = drain.outputEnd;
    const bool relaid = drain.rateChanged && drain.Stretching();
    const bool follows = GST_CLOCK_TIME_IS_VALID(end) && end >= segment.base &&
                         (relaid || (at > end ? at - end : end - at) < kSinkAlignment) &&
                         !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT);
    if (follows && relaid) {
        buffer = gst_buffer_make_writable(buffer);
        GST_BUFFER_PTS(buffer) = segment.start + (end - segment.base);
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    }
    drain.outputEnd =
        (follows ? end : at) + FramesDuration(drain.audio, gst_buffer_get_size(buffer) / bpf);
}

// At the output of the tempo filter.
GstPadProbeReturn CutDrain(GstPad*, GstPadProbeInfo* info, gpointer data) {
    TempoDrain& drain = **static_cast<TempoDrainPtr*>(data);
    GstPadProbeReturn result = GST_PAD_PROBE_OK;
    switch (drain.drained) {
    case TempoDrain::Drained::No:
        break;
    case TempoDrain::Drained::Cut:
        return GST_PAD_PROBE_DROP;
    case TempoDrain::Drained::Draining:
        result = CutDrained(drain, info);
        break;
    case TempoDrain::Drained::Primed:
        result = DropPriming(drain, info);
        break;
    }
    if (result == GST_PAD_PROBE_OK) LayOut(drain, info);
    return result;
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

GstElementPtr MakeAudioFilter(const std::shared_ptr<ExcerptFade>& fade) {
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
    // Before the drain keeps what the tempo filter is fed.
    ExcerptFade::Watch(tempoIn.get(), fade);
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
