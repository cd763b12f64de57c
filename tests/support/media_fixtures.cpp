#include "media_fixtures.h"

#include "platform/gst_audio_chain.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <mutex>

namespace {

constexpr int kToneRate = 44100;
constexpr int kSamplesPerBuffer = 441;
constexpr GstClockTime kEncodeTimeout = 60 * GST_SECOND;
// An audio sink plays a buffer that starts within this much of where the
// previous one ended straight after it (GstAudioBaseSink's alignment threshold).
constexpr qint64 kAlignmentSamples = AudioTap::kRate * 40 / 1000;

// Runs a `... ! filesink name=out` pipeline to its end, writing `path`.
QString Encode(const QString& description, const QString& path) {
    EnsureGstInitialised();
    GError* rawError = nullptr;
    GstElementPtr pipeline(gst_parse_launch(description.toUtf8().constData(), &rawError));
    GErrorPtr error(rawError);
    if (!pipeline || error) {
        qWarning("media fixture: %s", error ? error->message : "no pipeline");
        return {};
    }
    GstElementPtr out(gst_bin_get_by_name(GST_BIN(pipeline.get()), "out"));
    g_object_set(out.get(), "location", QFile::encodeName(path).constData(), nullptr);
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    GstBusPtr bus(gst_element_get_bus(pipeline.get()));
    GstMessagePtr message(gst_bus_timed_pop_filtered(
        bus.get(), kEncodeTimeout, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    if (!message || GST_MESSAGE_TYPE(message.get()) != GST_MESSAGE_EOS) {
        qWarning("media fixture: encoding %s failed", qPrintable(path));
        return {};
    }
    return path;
}

QString Tone(double seconds, int hz) {
    const int buffers = static_cast<int>(std::lround(seconds * kToneRate / kSamplesPerBuffer));
    return QStringLiteral("audiotestsrc wave=sine volume=0.5 freq=%1 samplesperbuffer=%2 "
                          "num-buffers=%3 ! audio/x-raw,format=S16LE,rate=%4,channels=1")
        .arg(hz)
        .arg(kSamplesPerBuffer)
        .arg(buffers)
        .arg(kToneRate);
}

QString Target(const QString& dir, const QString& name) {
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

} // namespace

QString MakeToneWav(const QString& dir, const QString& name, double seconds, int hz) {
    return Encode(Tone(seconds, hz) + QStringLiteral(" ! wavenc ! filesink name=out"),
                  Target(dir, name));
}

QString MakeToneMp3(const QString& dir, const QString& name, double seconds, int hz) {
    return Encode(Tone(seconds, hz) +
                      QStringLiteral(" ! lamemp3enc target=bitrate bitrate=128 cbr=true "
                                     "! filesink name=out"),
                  Target(dir, name));
}

QString MakeVideo(const QString& dir, const QString& name, double seconds, QSize size, int hz) {
    const int frames = static_cast<int>(std::lround(seconds * 25));
    const QString video =
        QStringLiteral("videotestsrc pattern=smpte num-buffers=%1 "
                       "! video/x-raw,format=I420,width=%2,height=%3,framerate=25/1 "
                       "! theoraenc ! queue ! mux. ")
            .arg(frames)
            .arg(size.width())
            .arg(size.height());
    const QString audio = Tone(seconds, hz) + QStringLiteral(" ! audioconvert ! vorbisenc ! queue ! mux. ");
    return Encode(video + audio + QStringLiteral("oggmux name=mux ! filesink name=out"),
                  Target(dir, name));
}

struct AudioTap::State {
    mutable std::mutex mutex;
    GstSegment segment;
    std::vector<float> samples;
    size_t nextSample = 0;
    std::optional<std::chrono::steady_clock::time_point> firstSample;

    void Reset() {
        samples.clear();
        nextSample = 0;
        firstSample.reset();
    }

    void Render(GstBuffer* buffer) {
        std::lock_guard lock(mutex);
        const guint64 runningTime =
            gst_segment_to_running_time(&segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
        if (!GST_CLOCK_TIME_IS_VALID(runningTime)) return;
        if (!firstSample) firstSample = std::chrono::steady_clock::now();
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
        const auto* data = reinterpret_cast<const float*>(map.data);
        const size_t count = map.size / sizeof(float);
        size_t at = static_cast<size_t>(gst_util_uint64_scale(runningTime, kRate, GST_SECOND));
        const auto drift = static_cast<qint64>(at) - static_cast<qint64>(nextSample);
        if (nextSample > 0 && std::abs(drift) < kAlignmentSamples &&
            !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT)) {
            at = nextSample;
        }
        nextSample = at + count;
        if (samples.size() < at + count) samples.resize(at + count, 0.0f);
        std::copy(data, data + count, samples.begin() + static_cast<std::ptrdiff_t>(at));
        gst_buffer_unmap(buffer, &map);
    }
};

namespace {

GstPadProbeReturn OnTapEvent(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* state = static_cast<AudioTap::State*>(data);
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    std::lock_guard lock(state->mutex);
    if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        gst_event_copy_segment(event, &state->segment);
    } else if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
        state->Reset();
    }
    return GST_PAD_PROBE_OK;
}

void OnTapHandoff(GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
    static_cast<AudioTap::State*>(data)->Render(buffer);
}

} // namespace

AudioTap::AudioTap() : m_state(std::make_unique<State>()) {
    EnsureGstInitialised();
    gst_segment_init(&m_state->segment, GST_FORMAT_TIME);
    // The graphs of a test or benchmark are gone before their tap.
    State* state = m_state.get();
    SetNullAudioSinkFactory([state]() -> GstElement* {
        const QString description =
            QStringLiteral("audioconvert ! audioresample ! audio/x-raw,format=F32LE,channels=1,"
                           "rate=%1 ! fakesink name=tap sync=true signal-handoffs=true "
                           "enable-last-sample=false")
                .arg(kRate);
        GstElement* bin = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE,
                                                         nullptr);
        GstElementPtr sink(gst_bin_get_by_name(GST_BIN(bin), "tap"));
        GstPadPtr pad(gst_element_get_static_pad(sink.get(), "sink"));
        gst_pad_add_probe(pad.get(),
                          static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                                       GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                          OnTapEvent, state, nullptr);
        g_signal_connect(sink.get(), "handoff", G_CALLBACK(OnTapHandoff), state);
        return bin;
    });
}

AudioTap::~AudioTap() { SetNullAudioSinkFactory({}); }

std::vector<float> AudioTap::Samples() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->samples;
}

std::optional<std::chrono::steady_clock::time_point> AudioTap::FirstSampleTime() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->firstSample;
}

double ZeroCrossingFrequency(const std::vector<float>& samples, int rate) {
    std::optional<double> first;
    double last = 0.0;
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
            // Interpolate where the wave crosses zero between the two samples.
            const double at = static_cast<double>(i - 1) +
                              samples[i - 1] / static_cast<double>(samples[i - 1] - samples[i]);
            if (!first) first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * rate / (last - *first);
}
