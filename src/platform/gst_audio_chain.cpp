#include "platform/gst_audio_chain.h"

#include <gst/audio/audio.h>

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
