// EffectPlayer on a pipeline of its own:
//
//   filesrc ! wavparse ! audioconvert ! F32 ! volume ! audioconvert ! audio-sink
//                                                       (pulsesink, or fakesink sync=true)
//
// The volume works on floats: on 16-bit samples it scales by steps of 1/8192,
// which at -50 dB is off by more than half a decibel.
//
// RenderFile prerolls the file once, so that a file we cannot play fails
// there, and leaves the pipeline resting in READY, where it holds nothing
// open at the sound server. A restart of a resting player first starts it:
// it prerolls again, seeks to an empty segment and sets the pipeline
// PLAYING, so that the sink gets the end of stream without a sample and, to
// let the clock run for it, the sound server's stream is started on silence.
// From then on the pipeline stays PLAYING and every restart is the same
// flushing seek to the whole file: the flush drops what is still queued or
// waiting at the sink, and the pipeline prerolls again and returns to
// PLAYING by itself with a fresh base time.
//
// Why not wait prerolled in PAUSED and only set PLAYING on the first key: the
// sound server's stream is then created corked, yet its clock (the pipeline
// clock) runs from its creation while nothing is read. The first base time is
// taken from that clock, so the first sample is written as far into the
// stream as the wait lasted and the server plays that much silence first;
// after a few seconds the first keys are not heard at all. A stream started
// at once, as here, is read at the pace of its clock. Going through PAUSED on
// every key, as a stop-seek-run would, costs a second state change and corks
// the stream too.
//
// A running stream costs the sound server a mix of silence all the time and
// keeps the sound card from suspending, so a player left unused rests again
// (Rest). The start adds a few milliseconds to the first sound after a rest.
//
// Nothing reads the bus between starts, so it is set flushing: the messages
// of every restart would otherwise pile up on it.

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

// Waits, within the bound, for the pending state change to settle.
bool Settle(GstBus* bus) {
    GstMessagePtr settled(gst_bus_timed_pop_filtered(
        bus, kPrerollTimeout,
        static_cast<GstMessageType>(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR)));
    return settled && GST_MESSAGE_TYPE(settled.get()) != GST_MESSAGE_ERROR;
}

// The whole file, or (stop 0) nothing of it.
bool SeekFromStart(GstElement* pipeline, GstClockTime stop) {
    return gst_element_seek(pipeline, 1.0, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET,
                            0, GST_SEEK_TYPE_SET, static_cast<gint64>(stop));
}

bool Preroll(GstElement* pipeline, GstBus* bus) {
    return gst_element_set_state(pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE &&
           Settle(bus);
}

// Prerolls the chain, then leaves it running on an empty segment (see above).
bool StartSilent(GstElement* pipeline) {
    GstBusPtr bus(gst_element_get_bus(pipeline));
    gst_bus_set_flushing(bus.get(), FALSE);
    const bool started =
        Preroll(pipeline, bus.get()) && SeekFromStart(pipeline, 0) && Settle(bus.get()) &&
        gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    gst_bus_set_flushing(bus.get(), TRUE);
    return started;
}

} // namespace

struct EffectPlayer::Impl {
    explicit Impl(AudioOutput output) : m_output(output) {}
    ~Impl() { Close(); }

    bool Render(const QString& path);
    void Rest();
    void Close();

    AudioOutput m_output;
    GstElementPtr m_pipeline;
    GstElement* m_volume = nullptr; // owned by the pipeline
    double m_linearVolume = 1.0;
    bool m_resting = false;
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
    if (!Preroll(pipeline.get(), bus.get())) {
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        return false;
    }
    gst_bus_set_flushing(bus.get(), TRUE);
    m_volume = volume.get();
    m_pipeline = std::move(pipeline);
    Rest();
    return true;
}

void EffectPlayer::Impl::Rest() {
    gst_element_set_state(m_pipeline.get(), GST_STATE_READY);
    m_resting = true;
}

void EffectPlayer::Impl::Close() {
    if (m_pipeline) gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    m_pipeline.reset();
    m_volume = nullptr;
    m_resting = false;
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
    if (impl.m_resting) {
        // A start that fails leaves it resting, to be tried again on the next key.
        if (!StartSilent(impl.m_pipeline.get())) {
            impl.Rest();
            return false;
        }
        impl.m_resting = false;
    }
    return SeekFromStart(impl.m_pipeline.get(), GST_CLOCK_TIME_NONE);
}

void EffectPlayer::Rest() {
    if (m_impl->m_pipeline && !m_impl->m_resting) m_impl->Rest();
}

bool EffectPlayer::IsResting() const {
    return m_impl->m_resting;
}

void EffectPlayer::SetVolume(long hundredthsOfDecibel) {
    Impl& impl = *m_impl;
    const double linear = LinearVolume(hundredthsOfDecibel);
    if (linear == impl.m_linearVolume) return;
    impl.m_linearVolume = linear;
    // No samples wait ahead of a restart: the next one plays at this volume.
    if (impl.m_volume) g_object_set(impl.m_volume, "volume", linear, nullptr);
}
