/*
 * Fades audio in and out at the ends of a span while its buffers pass a pad. Set stores the span
 * under a lock, and the probe copies it for each buffer, finds the media time of the first frame
 * and scales the samples frame by frame. Buffers it cannot place in time or whose format it does
 * not handle go on unchanged.
 */
#include "platform/excerpt_fade.h"

#include "platform/gst_handles.h"

#include <gst/audio/audio.h>

#include <algorithm>

namespace {

// One unit of media time is 100 ns, so a stream time of 1,000,000,000 ns becomes 10,000,000.
constexpr double kNanosecondsPerMediaTime = 100.0;

// The gain at media time `t`: 0 outside the span, rising over its first
// kLength and falling over its last.
double GainAt(const ExcerptFade::Span& span, double t) {
    const double in = (t - span.start) / double(ExcerptFade::kLength);
    const double out = (span.end - t) / double(ExcerptFade::kLength);
    // The lower ramp wins, and beyond either end it is negative and clamped to 0. A span only one
    // kLength long peaks at 0.5 in its middle.
    return std::clamp(std::min(in, out), 0.0, 1.0);
}

template <typename Sample>
void Scale(Sample* samples, qsizetype frames, int channels, const ExcerptFade::Span& span,
           double first, double perFrame) {
    for (qsizetype frame = 0; frame < frames; ++frame) {
        // Computed from the frame number, not summed up, so that rounding errors do not build up
        // along the buffer.
        const double gain = GainAt(span, first + perFrame * double(frame));
        if (gain >= 1.0) continue;
        for (int channel = 0; channel < channels; ++channel) {
            // Channels are interleaved: in stereo, the second channel of frame 3 is sample 7.
            Sample& sample = samples[frame * channels + channel];
            sample = static_cast<Sample>(sample * gain);
        }
    }
}

} // namespace

void ExcerptFade::Set(std::optional<Span> span) {
    std::lock_guard lock(m_mutex);
    m_span = span;
}

std::optional<ExcerptFade::Span> ExcerptFade::Current() {
    std::lock_guard lock(m_mutex);
    return m_span;
}

void ExcerptFade::Watch(GstPad* pad, const std::shared_ptr<ExcerptFade>& fade) {
    // The probe holds a shared pointer of its own, deleted along with the probe, so the fade lives
    // as long as it can be called.
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER, Probe, new std::shared_ptr(fade),
        [](gpointer data) { delete static_cast<std::shared_ptr<ExcerptFade>*>(data); });
}

GstPadProbeReturn ExcerptFade::Probe(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    ExcerptFade& fade = **static_cast<std::shared_ptr<ExcerptFade>*>(data);
    // One copy serves the whole buffer: a Set meanwhile counts from the next one, and the lock is
    // not held while scaling.
    const std::optional<Span> span = fade.Current();
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!span || !buffer || !GST_BUFFER_PTS_IS_VALID(buffer)) return GST_PAD_PROBE_OK;
    GstCapsPtr caps(gst_pad_get_current_caps(pad));
    GstAudioInfo audio;
    GstEventPtr segmentEvent(gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0));
    if (!caps || !gst_audio_info_from_caps(&audio, caps.get()) || !segmentEvent ||
        GST_AUDIO_INFO_LAYOUT(&audio) != GST_AUDIO_LAYOUT_INTERLEAVED ||
        GST_AUDIO_INFO_RATE(&audio) <= 0)
        return GST_PAD_PROBE_OK;
    // Points into the event, so segmentEvent must live until the conversion is done.
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(segmentEvent.get(), &segment);
    // The segment turns the buffer's timestamp into a position in the medium; a timestamp outside
    // the segment gives GST_CLOCK_TIME_NONE.
    const guint64 streamTime =
        gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    if (streamTime == GST_CLOCK_TIME_NONE) return GST_PAD_PROBE_OK;
    const int channels = GST_AUDIO_INFO_CHANNELS(&audio);
    // 4096 bytes of 16-bit stereo, at 4 bytes a frame, are 1024 frames.
    const qsizetype frames = qsizetype(gst_buffer_get_size(buffer)) / GST_AUDIO_INFO_BPF(&audio);
    const double first = double(streamTime) / kNanosecondsPerMediaTime;
    const double perFrame = double(kMediaTimePerSecond) / GST_AUDIO_INFO_RATE(&audio);
    const double last = first + perFrame * double(frames);
    // Most buffers lie wholly within the span, past its fades.
    if (first >= span->start + kLength && last <= span->end - kLength) return GST_PAD_PROBE_OK;

    // If others hold the buffer too, this gives up our reference and returns a copy, so the probe
    // info must get the new pointer before any return.
    buffer = gst_buffer_make_writable(buffer);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) return GST_PAD_PROBE_OK;
    switch (GST_AUDIO_INFO_FORMAT(&audio)) {
    case GST_AUDIO_FORMAT_S16:
        Scale(reinterpret_cast<gint16*>(map.data), frames, channels, *span, first, perFrame);
        break;
    case GST_AUDIO_FORMAT_F32:
        Scale(reinterpret_cast<gfloat*>(map.data), frames, channels, *span, first, perFrame);
        break;
    case GST_AUDIO_FORMAT_F64:
        Scale(reinterpret_cast<gdouble*>(map.data), frames, channels, *span, first, perFrame);
        break;
    default:
        break;
    }
    gst_buffer_unmap(buffer, &map);
    return GST_PAD_PROBE_OK;
}
