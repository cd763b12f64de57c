// SoundDecoder on a pipeline of its own:
//
//   uridecodebin caps=audio/x-raw expose-all-streams=false (first sound stream)
//     ! audioconvert
//     ! audio/x-raw,format={S16LE,F32LE},layout={interleaved,non-interleaved}
//     ! appsink sync=false, each sample read on the streaming thread
//
// No clock: the sink takes samples as fast as they come. Most decoders already
// give 16-bit or float samples, so audioconvert passes them through untouched;
// the rate, the channels and the layout stay the decoder's, and the reader
// (EnvelopeBuilder) mixes, counts and places them by their timestamps itself.
// Each sample is handed over where the decoder made it, on the streaming
// thread: waking another thread for every frame of an MP3 (26 ms) cost more
// than decoding it. The calling thread sleeps until the end, an error or a
// stop wakes it. Streams of pictures or subtitles are never decoded: no
// decoder is plugged for them. For speech, an audioresample after audioconvert
// makes 16 kHz mono 16-bit samples. A range is read by prerolling in PAUSED,
// an accurate flushing seek with a stop position, then PLAYING; the reader
// cuts what the decoder gave outside the range. Every streaming thread comes
// from a pool of low priority, and the bus keeps no message.

#include "platform/sound_decoder.h"

#include "platform/gst_handles.h"
#include "platform/low_priority_tasks.h"
#include "platform/nanoseconds.h"

#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// decodebin's GstAutoplugSelectResult, which no public header declares.
constexpr int kAutoplugTry = 0;
constexpr int kAutoplugSkip = 2;

// How the decoding ended, told by the pipeline's threads to the one that waits.
class Outcome {
  public:
    Outcome(std::mutex& mutex, std::condition_variable& changed)
        : m_mutex(mutex), m_changed(changed) {}

    // The first end told is kept.
    void Tell(SoundDecoding::End end) {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_end) m_end = end;
        }
        m_changed.notify_all();
    }

    // The pipeline reached PAUSED with its first samples.
    void TellPrerolled() {
        {
            const std::lock_guard lock(m_mutex);
            m_prerolled = true;
        }
        m_changed.notify_all();
    }

    // Sleeps until the pipeline prerolled, ended or `stop`: true when it
    // prerolled and goes on.
    bool WaitPrerolled(const std::atomic<bool>& stop) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return stop || m_end || m_prerolled; });
        return !stop && !m_end;
    }

    // Sleeps until an end is told or `stop`, which RequestStop sets under the same mutex.
    SoundDecoding::End Wait(const std::atomic<bool>& stop) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return stop || m_end; });
        return stop ? SoundDecoding::End::Stopped : *m_end;
    }

  private:
    std::mutex& m_mutex;
    std::condition_variable& m_changed;
    std::optional<SoundDecoding::End> m_end; // guarded by m_mutex
    bool m_prerolled = false;                // guarded by m_mutex
};

struct Links {
    GstElement* convert = nullptr;
    Outcome* outcome = nullptr;
    std::atomic<bool> linked = false;
};

void OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
    auto& links = *static_cast<Links*>(data);
    GstPadPtr sink(gst_element_get_static_pad(links.convert, "sink"));
    if (gst_pad_is_linked(sink.get())) return; // a second sound stream: the first one is taken
    if (gst_pad_link(pad, sink.get()) == GST_PAD_LINK_OK) links.linked = true;
}

void OnNoMorePads(GstElement*, gpointer data) {
    auto& links = *static_cast<Links*>(data);
    if (!links.linked) links.outcome->Tell(SoundDecoding::End::Failed);
}

// Decoders and parsers of pictures and subtitles are skipped: their streams
// end at the demuxer.
int OnAutoplugSelect(GstElement*, GstPad*, GstCaps*, GstElementFactory* factory, gpointer) {
    const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    if (!klass) return kAutoplugTry;
    const bool decodes = strstr(klass, "Decoder") || strstr(klass, "Parser");
    const bool notSound =
        strstr(klass, "Video") || strstr(klass, "Image") || strstr(klass, "Subtitle");
    return decodes && notSound ? kAutoplugSkip : kAutoplugTry;
}

// Where a buffer's first frame lies in the medium: its stream time, which is
// also the position that playback reports.
std::optional<MediaTime> StartOf(GstBuffer* buffer, const GstSegment* segment) {
    if (!GST_BUFFER_PTS_IS_VALID(buffer) || !segment || segment->format != GST_FORMAT_TIME)
        return std::nullopt;
    guint64 streamTime = 0;
    const int sign = gst_segment_to_stream_time_full(segment, GST_FORMAT_TIME,
                                                     GST_BUFFER_PTS(buffer), &streamTime);
    if (sign == 0) return std::nullopt;
    const MediaTime start = FromNanoseconds(static_cast<qint64>(streamTime));
    return sign > 0 ? start : -start;
}

// The frames of a chunk that lie in a range: frame n of a rate lies at
// n / rate seconds, and those at or after the range's start and before its
// end are kept.
struct Cut {
    qsizetype skip = 0;
    qsizetype frames = 0;
    MediaTime start = 0; // of the first frame kept
};

// The first frame at or after `time`.
qint64 FrameFrom(MediaTime time, int rate) {
    const qint64 scaled = std::max<MediaTime>(time, 0) * rate;
    return (scaled + kMediaTimePerSecond - 1) / kMediaTimePerSecond;
}

// `first`: the number of the chunk's first frame.
Cut CutTo(const SoundDecoder::Range& range, qint64 first, qsizetype frames, int rate) {
    const qint64 from = std::clamp<qint64>(FrameFrom(range.start, rate) - first, 0, frames);
    const qint64 to = std::clamp<qint64>(FrameFrom(range.end, rate) - first, from, frames);
    return {from, to - from, (first + from) * kMediaTimePerSecond / rate};
}

// Reads each sample that reaches the sink in place, as a SoundChunk, cut to
// the range when there is one.
class ChunkReader {
  public:
    ChunkReader(const SoundDecoder::Chunks& chunks, std::optional<SoundDecoder::Range> range)
        : m_chunks(chunks), m_range(range) {}

    static GstFlowReturn OnNewSample(GstAppSink* sink, gpointer reader) {
        return static_cast<ChunkReader*>(reader)->Read(sink);
    }

  private:
    GstFlowReturn Read(GstAppSink* sink) {
        GstSamplePtr sample(gst_app_sink_pull_sample(sink));
        if (!sample) return GST_FLOW_FLUSHING;
        GstBuffer* buffer = gst_sample_get_buffer(sample.get());
        if (!buffer || !Negotiated(gst_sample_get_caps(sample.get()))) return GST_FLOW_ERROR;
        GstAudioBuffer audio;
        if (!gst_audio_buffer_map(&audio, &m_info, buffer, GST_MAP_READ)) return GST_FLOW_ERROR;
        const int rate = GST_AUDIO_INFO_RATE(&m_info);
        SoundChunk chunk{.sample = m_sample,
                         .rate = rate,
                         .channels = GST_AUDIO_INFO_CHANNELS(&m_info),
                         .frames = static_cast<qsizetype>(audio.n_samples),
                         .planes = std::span<const void* const>(audio.planes, audio.n_planes),
                         .start = StartOf(buffer, gst_sample_get_segment(sample.get()))};
        if (m_range && chunk.start) Keep(chunk);
        if (chunk.frames > 0) m_chunks(chunk);
        gst_audio_buffer_unmap(&audio);
        return GST_FLOW_OK;
    }

    // Frames are counted on from the first chunk, since a decoder's
    // timestamps may stray by a frame; a jump of more than 10 ms is taken as
    // the stream tells it.
    void Keep(SoundChunk& chunk) {
        // The nearest frame: a timestamp is rounded to nanoseconds.
        const auto stamped = static_cast<qint64>(
            std::llround(double(*chunk.start) * chunk.rate / kMediaTimePerSecond));
        const qint64 first =
            m_next && std::abs(*m_next - stamped) <= chunk.rate / 100 ? *m_next : stamped;
        m_next = first + chunk.frames;
        const Cut cut = CutTo(*m_range, first, chunk.frames, chunk.rate);
        const qsizetype bytes =
            GST_AUDIO_INFO_BPS(&m_info) * (chunk.Interleaved() ? chunk.channels : 1) * cut.skip;
        m_planes.clear();
        for (const void* plane : chunk.planes)
            m_planes.push_back(static_cast<const char*>(plane) + bytes);
        chunk.planes = m_planes;
        chunk.start = cut.start;
        chunk.frames = cut.frames;
    }

    // The caps of a sample are those of the one before but after a change.
    bool Negotiated(GstCaps* caps) {
        if (caps && caps == m_caps.get()) return true;
        if (!caps || !gst_audio_info_from_caps(&m_info, caps)) return false;
        switch (GST_AUDIO_INFO_FORMAT(&m_info)) {
        case GST_AUDIO_FORMAT_S16LE:
            m_sample = SoundChunk::Sample::Int16;
            break;
        case GST_AUDIO_FORMAT_F32LE:
            m_sample = SoundChunk::Sample::Float32;
            break;
        default:
            return false;
        }
        m_caps.reset(gst_caps_ref(caps));
        m_next.reset();
        return true;
    }

    const SoundDecoder::Chunks& m_chunks;
    const std::optional<SoundDecoder::Range> m_range;
    GstCapsPtr m_caps;
    GstAudioInfo m_info;
    SoundChunk::Sample m_sample = SoundChunk::Sample::Int16;
    std::vector<const void*> m_planes; // a cut chunk's planes
    std::optional<qint64> m_next;      // the number of the frame that should come next
};

// What follows the decoder: convert (and resample) to what `caps` says, into
// an appsink read by `reader`.
struct Branch {
    const bool resampled;
    GstElementPtr convert = MakeElement("audioconvert");
    GstElementPtr resample = resampled ? MakeElement("audioresample") : nullptr;
    GstElementPtr format = MakeElement("capsfilter");
    GstElementPtr sink = MakeElement("appsink");

    Branch(bool resampled, const char* caps, ChunkReader& reader) : resampled(resampled) {
        if (!Made()) return;
        GstCapsPtr samples(gst_caps_from_string(caps));
        g_object_set(format.get(), "caps", samples.get(), nullptr);
        // Silence stays silence when deeper samples are made 16-bit: no dither.
        g_object_set(convert.get(), "dithering", 0, nullptr);
        g_object_set(sink.get(), "sync", FALSE, "enable-last-sample", FALSE, nullptr);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &ChunkReader::OnNewSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, &reader, nullptr);
    }

    bool Made() const { return convert && format && sink && (resample || !resampled); }

    // Adds the branch to `bin`, linked from its first element to the sink.
    bool AddTo(GstBin* bin) const {
        std::vector<GstElement*> chain{convert.get()};
        if (resample) chain.push_back(resample.get());
        chain.push_back(format.get());
        chain.push_back(sink.get());
        for (GstElement* element : chain)
            gst_bin_add(bin, GST_ELEMENT(gst_object_ref(element)));
        for (std::size_t i = 1; i < chain.size(); ++i) {
            if (!gst_element_link(chain[i - 1], chain[i])) return false;
        }
        return true;
    }
};

// A range is read from a multiple of 40 ms at least 40 ms before it, to 40 ms
// after it: a resampler that starts there starts on a sample of both rates
// (40 ms is a whole number of samples at 8, 11.025, 16, 22.05, 32, 44.1 and
// 48 kHz), and makes the range's first and last samples with its filter
// full, as a decoding from the medium's start does (measured: within a
// fraction of a sample of those).
constexpr MediaTime kSeekLead = kMediaTimePerSecond / 25;

constexpr const char* kAsDecodedCaps =
    "audio/x-raw,format={S16LE,F32LE},layout={interleaved,non-interleaved}";
constexpr const char* kSpeechCaps =
    "audio/x-raw,format=S16LE,layout=interleaved,rate=16000,channels=1";

class SoundPipeline {
  public:
    SoundPipeline(const SoundDecoder::Request& request, Outcome& outcome,
                  SoundDecoder::Format format)
        : m_reader(request.chunks, request.range), m_outcome(outcome), m_format(format) {}
    ~SoundPipeline() {
        if (m_pipeline) gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
        if (m_bus) gst_bus_set_sync_handler(m_bus.get(), nullptr, nullptr, nullptr);
    }

    // Builds the pipeline and starts it: playing, or paused to preroll for a seek.
    bool Build(const QString& path, GstState state) {
        m_pipeline = AdoptElement(gst_pipeline_new("sound-decoder"));
        GstElementPtr source = MakeElement("uridecodebin");
        const bool speech = m_format == SoundDecoder::Format::Speech;
        const Branch branch(speech, speech ? kSpeechCaps : kAsDecodedCaps, m_reader);
        if (!m_pipeline || !source || !branch.Made()) return false;

        GCharPtr uri(gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr));
        if (!uri) return false;
        GstCapsPtr audio(gst_caps_from_string("audio/x-raw"));
        g_object_set(source.get(), "uri", uri.get(), "caps", audio.get(), "expose-all-streams",
                     FALSE, nullptr);
        m_links.convert = branch.convert.get();
        m_links.outcome = &m_outcome;
        g_signal_connect(source.get(), "pad-added", G_CALLBACK(OnPadAdded), &m_links);
        g_signal_connect(source.get(), "no-more-pads", G_CALLBACK(OnNoMorePads), &m_links);
        g_signal_connect(source.get(), "autoplug-select", G_CALLBACK(OnAutoplugSelect), nullptr);

        GstBin* bin = GST_BIN(m_pipeline.get());
        gst_bin_add(bin, GST_ELEMENT(gst_object_ref(source.get())));
        if (!branch.AddTo(bin)) return false;

        m_pool.reset(NewLowPriorityTaskPool());
        m_bus.reset(gst_element_get_bus(m_pipeline.get()));
        gst_bus_set_sync_handler(m_bus.get(), OnBusMessage, this, nullptr);
        return gst_element_set_state(m_pipeline.get(), state) != GST_STATE_CHANGE_FAILURE;
    }

    // Once prerolled: reads `range`, from a little before it, where the
    // readers cut it.
    bool Play(const SoundDecoder::Range& range) {
        const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
        const MediaTime from =
            std::max<MediaTime>((range.start - kSeekLead) / kSeekLead * kSeekLead, 0);
        return gst_element_seek(m_pipeline.get(), 1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                                ToNanoseconds(from), GST_SEEK_TYPE_SET,
                                ToNanoseconds(range.end + kSeekLead)) &&
               gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) !=
                   GST_STATE_CHANGE_FAILURE;
    }

    std::optional<MediaTime> Duration() const {
        gint64 nanoseconds = 0;
        if (!gst_element_query_duration(m_pipeline.get(), GST_FORMAT_TIME, &nanoseconds) ||
            nanoseconds <= 0)
            return std::nullopt;
        return FromNanoseconds(nanoseconds);
    }

  private:
    // On the thread that posts: streaming threads get the low-priority pool,
    // and the end or an error is told at once.
    static GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
        auto& pipeline = *static_cast<SoundPipeline*>(data);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_STREAM_STATUS: {
            GstStreamStatusType type;
            GstElement* owner = nullptr;
            gst_message_parse_stream_status(message, &type, &owner);
            const GValue* task = gst_message_get_stream_status_object(message);
            if (type == GST_STREAM_STATUS_TYPE_CREATE && task && G_VALUE_HOLDS(task, GST_TYPE_TASK))
                gst_task_set_pool(GST_TASK(g_value_get_object(task)), pipeline.m_pool.get());
            break;
        }
        case GST_MESSAGE_ASYNC_DONE:
            pipeline.m_outcome.TellPrerolled();
            break;
        case GST_MESSAGE_EOS:
            pipeline.m_outcome.Tell(SoundDecoding::End::Complete);
            break;
        case GST_MESSAGE_ERROR:
            pipeline.m_outcome.Tell(SoundDecoding::End::Failed);
            break;
        default:
            break;
        }
        return GST_BUS_DROP;
    }

    // Declared first so that they outlive the pipeline, whose threads use them.
    std::unique_ptr<GstTaskPool, GstObjectUnref> m_pool;
    ChunkReader m_reader;
    Outcome& m_outcome;
    const SoundDecoder::Format m_format;
    Links m_links;
    GstElementPtr m_pipeline;
    GstBusPtr m_bus;
};

} // namespace

QList<qint16> ToSpeechRate(std::span<const qint16> samples, int rate) {
    constexpr int kSpeechRate = 16000;
    if (rate == kSpeechRate || samples.empty() || rate <= 0)
        return QList<qint16>(samples.begin(), samples.end());
    EnsureGstInitialised();
    GstAudioInfo in;
    GstAudioInfo out;
    gst_audio_info_set_format(&in, GST_AUDIO_FORMAT_S16LE, rate, 1, nullptr);
    gst_audio_info_set_format(&out, GST_AUDIO_FORMAT_S16LE, kSpeechRate, 1, nullptr);
    std::unique_ptr<GstAudioConverter, decltype(&gst_audio_converter_free)> converter(
        gst_audio_converter_new(GST_AUDIO_CONVERTER_FLAG_NONE, &in, &out, nullptr),
        &gst_audio_converter_free);
    if (!converter) return {};
    // The resampler holds back as many samples as its latency: silence
    // after the last pushes them out.
    std::vector<qint16> input(samples.begin(), samples.end());
    input.resize(input.size() + gst_audio_converter_get_max_latency(converter.get()), 0);
    const auto wanted =
        static_cast<qsizetype>((qint64(samples.size()) * kSpeechRate + rate - 1) / rate);
    QList<qint16> output(
        qsizetype(gst_audio_converter_get_out_frames(converter.get(), input.size())));
    gpointer inPlanes[] = {input.data()};
    gpointer outPlanes[] = {output.data()};
    if (!gst_audio_converter_samples(converter.get(), GST_AUDIO_CONVERTER_FLAG_NONE, inPlanes,
                                     input.size(), outPlanes, output.size()))
        return {};
    output.resize(std::min(output.size(), wanted));
    return output;
}

SoundDecoding SoundDecoder::Decode(const QString& path, const Chunks& chunks) {
    return Run(path, {.chunks = chunks});
}

SoundDecoding SoundDecoder::DecodeRange(const QString& path, MediaTime start, MediaTime end,
                                        const Chunks& chunks) {
    if (end <= start) return {.end = SoundDecoding::End::Complete};
    return Run(path, {.chunks = chunks, .range = Range{start, end}});
}

SoundDecoding SoundDecoder::Run(const QString& path, const Request& request) {
    EnsureGstInitialised();
    LowerThisThreadsPriority();
    if (!QFileInfo(path).isFile()) return {};
    Outcome outcome(m_mutex, m_changed);
    SoundPipeline pipeline(request, outcome, m_format);
    if (!pipeline.Build(path, request.range ? GST_STATE_PAUSED : GST_STATE_PLAYING)) return {};
    if (request.range && outcome.WaitPrerolled(m_stop) && !pipeline.Play(*request.range)) return {};
    SoundDecoding decoding{.end = outcome.Wait(m_stop)};
    decoding.duration = pipeline.Duration();
    return decoding;
}

void SoundDecoder::RequestStop() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
}
