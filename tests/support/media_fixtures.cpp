/*
 * Writes short clips by running GStreamer pipelines built from a table of encoder chains, and
 * records what a null audio sink renders so that tests can measure it. MakeMedia picks the first
 * available chains, joins tone, test card and muxer into one launch description, and Encode runs
 * it until end of stream. For listening, AudioTap installs a sink factory whose pad probe and
 * handoff callback fill one shared State under its mutex, while the accessors copy results out. A
 * flush moves the current samples into a history, which HeardStretches puts back on one time line.
 */
#include "media_fixtures.h"

#include "platform/gst_audio_chain.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>

namespace {

constexpr int kToneRate = 44100;
// One buffer is 10 ms of sound at kToneRate, which is the step in which Tone can set a length.
constexpr int kSamplesPerBuffer = 441;
constexpr GstClockTime kEncodeTimeout = 60 * GST_SECOND;
// An audio sink plays a buffer that starts within this much of where the
// previous one ended straight after it (GstAudioBaseSink's alignment threshold).
constexpr qint64 kAlignmentSamples = AudioTap::kRate * 40 / 1000;

// Rewrites what leaves an encoder into running time on a segment from 0.
// libav's video encoders start their output segment at 1000 hours, and
// asfmux writes the timestamps as they come: without this, every picture of
// the file lies 1000 hours after its sound and no demuxer ever shows one.
GstPadProbeReturn ToRunningTime(GstPad*, GstPadProbeInfo* info, gpointer data) {
    // The segment outlives the call: a segment event stores it here and the buffers that follow
    // are converted with it.
    auto* segment = static_cast<GstSegment*>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        // Making the buffer writable can yield a different one, so the pointer goes back into the
        // probe info below. With a segment starting at 1000 h, a timestamp of 1000 h + 40 ms
        // becomes 40 ms.
        GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
        GST_BUFFER_PTS(buffer) =
            gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
        GST_BUFFER_DTS(buffer) =
            gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_DTS(buffer));
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT) return GST_PAD_PROBE_OK;
    // The encoder's own segment is kept before the event is replaced, since the buffers still
    // carry timestamps relative to it.
    gst_event_copy_segment(event, segment);
    GstSegment fromZero;
    gst_segment_init(&fromZero, GST_FORMAT_TIME);
    GstEvent* replaced = gst_event_new_segment(&fromZero);
    gst_event_set_seqnum(replaced, gst_event_get_seqnum(event));
    // The probe info takes over the new event, so the reference it held on the old one is given up
    // here.
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = replaced;
    return GST_PAD_PROBE_OK;
}

// Runs a `... ! filesink name=out` pipeline to its end, writing `path`. When
// `restamp`, the output of an element named `restamp` is moved to running time.
QString Encode(const QString& description, const QString& path, bool restamp = true) {
    // Returns `path` only after end of stream; an error message or the timeout gives an empty
    // string, though a partial file may remain on disk.
    EnsureGstInitialised();
    GError* rawError = nullptr;
    GstElementPtr pipeline(gst_parse_launch(description.toUtf8().constData(), &rawError));
    GErrorPtr error(rawError);
    // The parser can return a pipeline and still report an error, so both are checked.
    if (!pipeline || error) {
        qWarning("media fixture: %s", error ? error->message : "no pipeline");
        return {};
    }
    GstElementPtr out(gst_bin_get_by_name(GST_BIN(pipeline.get()), "out"));
    g_object_set(out.get(), "location", QFile::encodeName(path).constData(), nullptr);
    GstElementPtr encoder(restamp ? gst_bin_get_by_name(GST_BIN(pipeline.get()), "restamp")
                                  : nullptr);
    // Null when no element bears the name, as in the sound-only chains; the pipeline then runs
    // without a probe.
    if (encoder) {
        GstPadPtr pad(gst_element_get_static_pad(encoder.get(), "src"));
        auto* segment = gst_segment_new();
        gst_segment_init(segment, GST_FORMAT_TIME);
        // Added before the pipeline starts, so that the first segment event passes through it. The
        // probe owns the segment and frees it when it is removed.
        gst_pad_add_probe(pad.get(),
                          static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                       GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                          ToRunningTime, segment,
                          [](gpointer data) { gst_segment_free(static_cast<GstSegment*>(data)); });
    }
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    GstBusPtr bus(gst_element_get_bus(pipeline.get()));
    // Blocks the caller until the pipeline ends or fails; a timeout yields a null message, handled
    // below as a failure.
    GstMessagePtr message(gst_bus_timed_pop_filtered(
        bus.get(), kEncodeTimeout,
        static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    // Going to NULL makes filesink close the file, so it is complete before its path is returned.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    if (!message || GST_MESSAGE_TYPE(message.get()) != GST_MESSAGE_EOS) {
        qWarning("media fixture: encoding %s failed", qPrintable(path));
        return {};
    }
    return path;
}

QString Tone(double seconds, int hz) {
    // Rounds to whole buffers: 1.5 s gives 150 of them, and 1.504 s gives 150 as well.
    const int buffers = static_cast<int>(std::lround(seconds * kToneRate / kSamplesPerBuffer));
    return QStringLiteral("audiotestsrc wave=sine volume=0.5 freq=%1 samplesperbuffer=%2 "
                          "num-buffers=%3 ! audio/x-raw,format=S16LE,rate=%4,channels=1")
        .arg(hz)
        .arg(kSamplesPerBuffer)
        .arg(buffers)
        .arg(kToneRate);
}

QString TestCard(const ClipShape& shape) {
    // Only the pictures from pictureFrom to the end are made: 1.5 s with pictureFrom 0.5 gives 25
    // frames, the first stamped 0.5 s. Half frames round up, so 1.5 s from 0 gives 38.
    return QStringLiteral("videotestsrc pattern=smpte num-buffers=%1 timestamp-offset=%2 "
                          "! video/x-raw,format=I420,width=%3,height=%4,framerate=25/1")
        .arg(std::lround((shape.seconds - shape.pictureFrom) * 25))
        .arg(std::llround(shape.pictureFrom * GST_SECOND))
        .arg(shape.size.width())
        .arg(shape.size.height());
}

QString Target(const QString& dir, const QString& name) {
    // filesink does not create directories, so the target's is made first.
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

// How each format is made: encoder chains in order of preference (the first
// whose element this machine has is used) and the muxer that joins them.
struct Recipe {
    MediaFormat format;
    std::vector<const char*> video; // none: sound only
    std::vector<const char*> audio;
    const char* muxer; // null: the audio chain writes the file itself
};

// Each MediaFormat needs an entry, because RecipeOf dereferences its search result directly. A
// chain must begin with its encoder's element name, which Available looks up, and `name=restamp`
// marks the element whose output Encode moves to running time.
const std::vector<Recipe>& Recipes() {
    static const std::vector<Recipe> recipes{
        {MediaFormat::Wav, {}, {"wavenc"}, nullptr},
        {MediaFormat::Mp3, {}, {"lamemp3enc target=bitrate bitrate=128 cbr=true"}, nullptr},
        {MediaFormat::Wma, {}, {"avenc_wmav2"}, "asfmux"},
        {MediaFormat::Wmv, {"avenc_wmv2 name=restamp"}, {"avenc_wmav2"}, "asfmux"},
        // libav's MPEG-2 video encoder of GStreamer 1.22 refuses every frame
        // rate, and mpegpsmux leaves the first half second without timestamps
        // (the demuxer then takes a 1.5 s clip for 0.94 s, starting at 0.47 s).
        {MediaFormat::Mpeg, {"mpeg2enc format=3"}, {"avenc_mp2", "twolamemp2enc"}, "avmux_mpeg"},
        {MediaFormat::Mp4,
         {"x264enc speed-preset=ultrafast ! h264parse", "openh264enc ! h264parse"},
         {"avenc_aac", "voaacenc", "fdkaacenc"},
         "mp4mux"},
        {MediaFormat::Ogg, {"theoraenc"}, {"vorbisenc"}, "oggmux"},
    };
    return recipes;
}

const Recipe& RecipeOf(MediaFormat format) {
    const auto& recipes = Recipes();
    return *std::find_if(recipes.begin(), recipes.end(),
                         [format](const Recipe& recipe) { return recipe.format == format; });
}

// The first chain whose element exists here; empty when none does.
QString Available(const std::vector<const char*>& chains) {
    EnsureGstInitialised();
    for (const char* chain : chains) {
        // Only the first word is looked up: "x264enc speed-preset=ultrafast ! h264parse" is chosen
        // when x264enc exists, whether or not h264parse does.
        const QByteArray element = QByteArray(chain).split(' ').first();
        if (GstElementFactory* factory = gst_element_factory_find(element.constData())) {
            // The lookup returns a reference of its own; only the element's existence matters
            // here.
            gst_object_unref(factory);
            return QString::fromLatin1(chain);
        }
    }
    return {};
}

} // namespace

bool HasPicture(MediaFormat format) {
    return !RecipeOf(format).video.empty();
}

QString MediaRecipe(MediaFormat format) {
    const Recipe& recipe = RecipeOf(format);
    QStringList parts;
    // A kind of encoder that this machine lacks shows up as an empty entry in the list.
    if (HasPicture(format)) parts << Available(recipe.video);
    parts << Available(recipe.audio);
    if (recipe.muxer) parts << QString::fromLatin1(recipe.muxer);
    return parts.join(QStringLiteral(", "));
}

QString MakeMedia(MediaFormat format, const QString& dir, const QString& name,
                  const ClipShape& shape) {
    const Recipe& recipe = RecipeOf(format);
    const QString audio = Available(recipe.audio);
    const QString video = HasPicture(format) ? Available(recipe.video) : QString();
    // An empty video chain is a failure only for formats with a picture; for the others it is
    // expected.
    if (audio.isEmpty() || (HasPicture(format) && video.isEmpty())) {
        qWarning("media fixture: no encoder for %s", qPrintable(name));
        return {};
    }
    const QString tone = Tone(shape.seconds, shape.hz);
    QString description;
    if (!recipe.muxer) {
        description = QStringLiteral("%1 ! audioconvert ! %2 ! filesink name=out").arg(tone, audio);
    } else {
        if (!video.isEmpty()) {
            // The queue gives each branch its own thread, so a muxer waiting for one stream does
            // not block the other. `mux.` refers to the element named at the end of the
            // description, and the trailing space keeps the two branches apart.
            description += QStringLiteral("%1 ! %2 ! queue ! mux. ").arg(TestCard(shape), video);
        }
        description +=
            QStringLiteral("%1 ! audioconvert ! %2 ! queue ! mux. %3 name=mux ! filesink name=out")
                .arg(tone, audio, QString::fromLatin1(recipe.muxer));
    }
    return Encode(description, Target(dir, name), !shape.picturesAsEncoded);
}

QString MakeToneWav(const QString& dir, const QString& name, double seconds, int hz) {
    return MakeMedia(MediaFormat::Wav, dir, name, {.seconds = seconds, .hz = hz});
}

QString MakeToneMp3(const QString& dir, const QString& name, double seconds, int hz) {
    return MakeMedia(MediaFormat::Mp3, dir, name, {.seconds = seconds, .hz = hz});
}

QString MakeMarkedWav(const QString& path, double seconds, double markerFrom, double markerTo,
                      int bodyHz, int markerHz) {
    // Frames are counted at the tap's rate, and a fraction of a frame is dropped.
    const int frames = static_cast<int>(seconds * AudioTap::kRate);
    QByteArray data(frames * 2, Qt::Uninitialized);
    // The phase is accumulated instead of computed from t, because a jump where the frequency
    // changes would be heard as a click and could add a false zero crossing.
    double phase = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = i * 1.0 / AudioTap::kRate;
        const int hz = t >= markerFrom && t < markerTo ? markerHz : bodyHz;
        const auto sample = static_cast<qint16>(std::lround(0.5 * 32767 * std::sin(phase)));
        std::memcpy(data.data() + i * 2, &sample, 2);
        // Wrapping at a full turn keeps the phase small, so precision does not fade over a long
        // file.
        phase =
            std::fmod(phase + 2 * std::numbers::pi * hz / AudioTap::kRate, 2 * std::numbers::pi);
    }
    // Both copy the value's bytes in host order, as the samples above are copied, so the header
    // comes out right on a little-endian machine.
    auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    // The 36 bytes are what follows the RIFF size besides the samples: "WAVE" 4, the fmt chunk 24,
    // the data chunk's header 8. One second has 88200 bytes of samples, so the RIFF size is 88236.
    const QByteArray wav = "RIFF" + le32(36 + data.size()) + "WAVEfmt " + le32(16) + le16(1) +
                           le16(1) + le32(AudioTap::kRate) + le32(AudioTap::kRate * 2) + le16(2) +
                           le16(16) + "data" + le32(data.size()) + data;
    QFile file(path);
    // The directory must exist already; unlike MakeMedia, this creates none.
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size()) return {};
    return path;
}

struct AudioTap::State {
    mutable std::mutex mutex;
    GstSegment segment;
    // The index is running time in samples, so a record that begins at 0.5 s has 22050 zeros in
    // front.
    std::vector<float> samples;
    // One past the last sample placed; 0 means that the record has nothing to continue from.
    size_t nextSample = 0;
    // Not cleared by Reset, so it counts across flushes.
    size_t rendered = 0;
    std::optional<std::chrono::steady_clock::time_point> firstSample;
    size_t firstIndex = 0;
    // The records before the last flushes: when their first sample was heard, and all of them.
    struct Record {
        std::chrono::steady_clock::time_point firstSample;
        size_t firstIndex = 0;
        std::vector<float> samples;
    };
    std::vector<Record> history;

    // The caller holds the mutex. A flush before anything was rendered leaves no record, and
    // firstIndex may stay as it is because the next first buffer sets it.
    void Reset() {
        if (firstSample) history.push_back({*firstSample, firstIndex, samples});
        samples.clear();
        nextSample = 0;
        firstSample.reset();
    }

    void Render(GstBuffer* buffer) {
        std::lock_guard lock(mutex);
        const guint64 runningTime =
            gst_segment_to_running_time(&segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
        // A buffer without a timestamp, or outside the segment, has no running time and is neither
        // placed nor counted.
        if (!GST_CLOCK_TIME_IS_VALID(runningTime)) return;
        const bool first = !firstSample;
        if (first) firstSample = std::chrono::steady_clock::now();
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
        const auto* data = reinterpret_cast<const float*>(map.data);
        const size_t count = map.size / sizeof(float);
        rendered += count;
        // 500 ms becomes index 22050; the scaling function keeps the intermediate product from
        // overflowing 64 bits.
        size_t at = static_cast<size_t>(gst_util_uint64_scale(runningTime, kRate, GST_SECOND));
        const auto drift = static_cast<qint64>(at) - static_cast<qint64>(nextSample);
        // Small timestamp jitter must not leave gaps or overlaps: with nextSample 44100, a buffer
        // stamped 1.01 s (44541) is 441 off, under the limit of 1764, and goes to 44100. A buffer
        // flagged as discontinuous keeps its own place.
        if (nextSample > 0 && std::abs(drift) < kAlignmentSamples &&
            !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT)) {
            at = nextSample;
        }
        if (first) firstIndex = at;
        nextSample = at + count;
        // The record only grows, and the zeros added become the silence before a late buffer. A
        // buffer that lands on earlier samples overwrites them.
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
        // The old segment can stay, since a new segment event precedes the buffers after a flush.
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
    // Each graph gets a bin of its own, but all of them write to this one State.
    SetNullAudioSinkFactory([state]() -> GstElement* {
        const QString description =
            QStringLiteral("audioconvert ! audioresample ! audio/x-raw,format=F32LE,channels=1,"
                           "rate=%1 ! fakesink name=tap sync=true signal-handoffs=true "
                           "enable-last-sample=false")
                .arg(kRate);
        // TRUE adds a ghost pad for the unlinked input, so the bin can be linked like a single
        // sink.
        GstElement* bin =
            gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, nullptr);
        GstElementPtr sink(gst_bin_get_by_name(GST_BIN(bin), "tap"));
        GstPadPtr pad(gst_element_get_static_pad(sink.get(), "sink"));
        // Flush events have to be asked for by name; the downstream event mask alone does not
        // bring them.
        gst_pad_add_probe(pad.get(),
                          static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                                       GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                          OnTapEvent, state, nullptr);
        g_signal_connect(sink.get(), "handoff", G_CALLBACK(OnTapHandoff), state);
        return bin;
    });
}

AudioTap::~AudioTap() {
    // Graphs built later must not get a sink that points at the State about to be destroyed.
    SetNullAudioSinkFactory({});
}

std::vector<AudioTap::Stretch> AudioTap::HeardStretches() const {
    std::lock_guard lock(m_state->mutex);
    std::vector<State::Record> records = m_state->history;
    if (m_state->firstSample)
        records.push_back({*m_state->firstSample, m_state->firstIndex, m_state->samples});
    std::vector<Stretch> stretches;
    if (records.empty()) return stretches;
    // 1 ms windows: any of them holds most of a tone's peak.
    constexpr size_t window = kRate / 1000;
    // Records are kept in the order they were heard, so the first one sets time 0 for all
    // stretches.
    const auto origin = records.front().firstSample;
    for (const State::Record& record : records) {
        const double recordMs =
            std::chrono::duration<double, std::milli>(record.firstSample - origin).count();
        // For a record that began 2000 ms after the origin at index 22050, index 44100 lies at
        // 2000 + 22050 * 1000 / 44100 = 2500 ms.
        const auto ms = [&](size_t index) {
            return recordMs +
                   (static_cast<double>(index) - static_cast<double>(record.firstIndex)) * 1000.0 /
                       kRate;
        };
        bool inSound = false;
        size_t start = 0;
        // Starts at the first sample heard, past the leading zeros. A remainder shorter than a
        // window is not examined.
        for (size_t at = record.firstIndex; at + window <= record.samples.size(); at += window) {
            float peak = 0;
            for (size_t i = at; i < at + window; ++i)
                peak = std::max(peak, std::fabs(record.samples[i]));
            const bool loud = peak > 0.05f;
            if (loud && !inSound) start = at;
            if (!loud && inSound) stretches.push_back({ms(start), ms(at)});
            inSound = loud;
        }
        // Sound still running when the record ends is closed at its last sample.
        if (inSound) stretches.push_back({ms(start), ms(record.samples.size())});
    }
    // Records are placed by the clock but their samples by running time, so one can reach past the
    // start of the next.
    std::sort(stretches.begin(), stretches.end(),
              [](const Stretch& a, const Stretch& b) { return a.startMs < b.startMs; });
    return stretches;
}

std::vector<float> AudioTap::Samples() const {
    // Returns a copy of the current record only, since the streaming thread may go on writing
    // after the lock is released.
    std::lock_guard lock(m_state->mutex);
    return m_state->samples;
}

size_t AudioTap::RenderedSamples() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->rendered;
}

std::optional<std::chrono::steady_clock::time_point> AudioTap::FirstSampleTime() const {
    std::lock_guard lock(m_state->mutex);
    // Empty after a flush until the next buffer arrives.
    return m_state->firstSample;
}

double ZeroCrossingFrequency(const std::vector<float>& samples, int rate) {
    std::optional<double> first;
    double last = 0.0;
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        // Strictly below zero, then at or above it: a sample of exactly 0 is counted once and the
        // divisor is never 0. Samples of -0.25 and 0.25 at 10 and 11 cross at 10.5.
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
    // The crossings enclose one period fewer than their number: 11 of them over 1000 samples at
    // 44100 Hz give 10 * 44100 / 1000 = 441 Hz.
    return (crossings - 1) * rate / (last - *first);
}
