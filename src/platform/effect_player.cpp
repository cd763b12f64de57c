// EffectPlayer on a pipeline of its own:
//
//   filesrc ! wavparse ! audioconvert ! F32 ! volume ! audioconvert ! audio-sink
//                                                       (pulsesink, or fakesink sync=true)
//
// The volume works on floats: on 16-bit samples it scales by steps of 1/8192,
// which at -50 dB is off by more than half a decibel.
//
// RenderFile leaves the pipeline PAUSED and prerolled at the start, so the
// first Restart only sets it PLAYING and the sink renders the buffer it already
// holds. From then on the pipeline stays PLAYING, also after the sound has
// ended (the sink just holds the end of stream), and a restart is a single
// flushing seek to 0: the flush drops what is still queued or waiting at the
// sink, and the pipeline prerolls again and returns to PLAYING by itself with
// a fresh base time. A volume change while the pipeline waits prerolled
// prerolls it again, since the sink already holds the first samples at the
// old volume. Going through PAUSED on every key, as a stop-seek-run
// would, costs a second state change (and corks the sound server's stream).
//
// Nothing reads the bus after the preroll, so it is set flushing: the
// messages of every restart would otherwise pile up on it.

#include "platform/effect_player.h"

#include "platform/gst_audio_chain.h"
#include "platform/gst_handles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// A WAVE file that has not prerolled by then is not one we can play.
constexpr GstClockTime kPrerollTimeout = 5 * GST_SECOND;
constexpr long kSilentVolume = -10000;

double LinearVolume(long hundredthsOfDecibel) {
    if (hundredthsOfDecibel <= kSilentVolume) return 0.0;
    return std::pow(10.0, std::min(hundredthsOfDecibel, 0L) / 2000.0);
}

} // namespace

struct EffectPlayer::Impl {
    explicit Impl(AudioOutput output) : m_output(output) {}
    ~Impl() { Close(); }

    bool Render(const QString& path);
    void Close();

    AudioOutput m_output;
    GstElementPtr m_pipeline;
    GstElement* m_volume = nullptr; // owned by the pipeline
    double m_linearVolume = 1.0;
    bool m_started = false;
};

bool EffectPlayer::Impl::Render(const QString& path) {
    Close();
    EnsureGstInitialised();
    if (!QFileInfo(path).isFile()) return false;

    GstElementPtr pipeline = AdoptElement(gst_pipeline_new("effect"));
    GstElementPtr source = MakeElement("filesrc");
    GstElementPtr parse = MakeElement("wavparse");
    GstElementPtr toFloat = MakeElement("audioconvert");
    GstElementPtr floats = MakeElement("capsfilter");
    GstElementPtr volume = MakeElement("volume");
    GstElementPtr toSink = MakeElement("audioconvert");
    GstElementPtr sink = MakeAudioSink(m_output);
    if (!pipeline || !source || !parse || !toFloat || !floats || !volume || !toSink || !sink)
        return false;
    g_object_set(source.get(), "location", QFile::encodeName(path).constData(), nullptr);
    GstCapsPtr floatCaps(gst_caps_from_string("audio/x-raw,format=F32LE"));
    g_object_set(floats.get(), "caps", floatCaps.get(), nullptr);
    g_object_set(volume.get(), "volume", m_linearVolume, nullptr);
    gst_bin_add_many(GST_BIN(pipeline.get()), source.get(), parse.get(), toFloat.get(),
                     floats.get(), volume.get(), toSink.get(), sink.get(), nullptr);
    if (!gst_element_link_many(source.get(), parse.get(), toFloat.get(), floats.get(), volume.get(),
                               toSink.get(), sink.get(), nullptr)) {
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        return false;
    }

    GstBusPtr bus(gst_element_get_bus(pipeline.get()));
    if (gst_element_set_state(pipeline.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        return false;
    }
    GstMessagePtr settled(gst_bus_timed_pop_filtered(
        bus.get(), kPrerollTimeout,
        static_cast<GstMessageType>(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR)));
    if (!settled || GST_MESSAGE_TYPE(settled.get()) == GST_MESSAGE_ERROR) {
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        return false;
    }
    gst_bus_set_flushing(bus.get(), TRUE);
    m_volume = volume.get();
    m_pipeline = std::move(pipeline);
    return true;
}

void EffectPlayer::Impl::Close() {
    if (m_pipeline) gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    m_pipeline.reset();
    m_volume = nullptr;
    m_started = false;
}

EffectPlayer::EffectPlayer(AudioOutput output) : m_impl(std::make_unique<Impl>(output)) {}

EffectPlayer::~EffectPlayer() = default;

bool EffectPlayer::RenderFile(const QString& path) {
    return m_impl->Render(path);
}

bool EffectPlayer::IsRendered() const {
    return m_impl->m_pipeline != nullptr;
}

bool EffectPlayer::Restart() {
    Impl& impl = *m_impl;
    if (!impl.m_pipeline) return false;
    if (!impl.m_started) {
        impl.m_started = true;
        return gst_element_set_state(impl.m_pipeline.get(), GST_STATE_PLAYING) !=
               GST_STATE_CHANGE_FAILURE;
    }
    return gst_element_seek_simple(impl.m_pipeline.get(), GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
}

void EffectPlayer::SetVolume(long hundredthsOfDecibel) {
    Impl& impl = *m_impl;
    const double linear = LinearVolume(hundredthsOfDecibel);
    if (linear == impl.m_linearVolume) return;
    impl.m_linearVolume = linear;
    if (!impl.m_volume) return;
    g_object_set(impl.m_volume, "volume", linear, nullptr);
    if (!impl.m_started)
        gst_element_seek_simple(impl.m_pipeline.get(), GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
}
