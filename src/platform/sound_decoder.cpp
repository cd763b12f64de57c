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
// makes 16 kHz mono 16-bit samples. Every streaming thread comes from a pool of
// low priority, and the bus keeps no message.

#include "platform/sound_decoder.h"

#include "platform/gst_handles.h"
#include "platform/low_priority_tasks.h"
#include "platform/nanoseconds.h"

#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>

#include <QFile>
#include <QFileInfo>

#include <cstring>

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

// Reads each sample that reaches the sink in place, as a SoundChunk.
class ChunkReader {
  public:
    explicit ChunkReader(const SoundDecoder::Chunks& chunks) : m_chunks(chunks) {}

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
        const void* const* planes = audio.planes;
        m_chunks({.sample = m_sample,
                  .rate = GST_AUDIO_INFO_RATE(&m_info),
                  .channels = GST_AUDIO_INFO_CHANNELS(&m_info),
                  .frames = static_cast<qsizetype>(audio.n_samples),
                  .planes = std::span(planes, audio.n_planes),
                  .start = StartOf(buffer, gst_sample_get_segment(sample.get()))});
        gst_audio_buffer_unmap(&audio);
        return GST_FLOW_OK;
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
        return true;
    }

    const SoundDecoder::Chunks& m_chunks;
    GstCapsPtr m_caps;
    GstAudioInfo m_info;
    SoundChunk::Sample m_sample = SoundChunk::Sample::Int16;
};

class SoundPipeline {
  public:
    SoundPipeline(const SoundDecoder::Chunks& chunks, Outcome& outcome, SoundDecoder::Format format)
        : m_reader(chunks), m_outcome(outcome), m_format(format) {}
    ~SoundPipeline() {
        if (m_pipeline) gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
        if (m_bus) gst_bus_set_sync_handler(m_bus.get(), nullptr, nullptr, nullptr);
    }

    bool Build(const QString& path) {
        m_pipeline = AdoptElement(gst_pipeline_new("sound-decoder"));
        GstElementPtr source = MakeElement("uridecodebin");
        GstElementPtr convert = MakeElement("audioconvert");
        const bool speech = m_format == SoundDecoder::Format::Speech;
        GstElementPtr resample = speech ? MakeElement("audioresample") : nullptr;
        GstElementPtr format = MakeElement("capsfilter");
        GstElementPtr sink = MakeElement("appsink");
        if (!m_pipeline || !source || !convert || !format || !sink || (speech && !resample))
            return false;

        GCharPtr uri(gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr));
        if (!uri) return false;
        GstCapsPtr audio(gst_caps_from_string("audio/x-raw"));
        g_object_set(source.get(), "uri", uri.get(), "caps", audio.get(), "expose-all-streams",
                     FALSE, nullptr);
        GstCapsPtr samples(gst_caps_from_string(
            speech ? "audio/x-raw,format=S16LE,layout=interleaved,rate=16000,channels=1"
                   : "audio/x-raw,format={S16LE,F32LE},layout={interleaved,non-interleaved}"));
        g_object_set(format.get(), "caps", samples.get(), nullptr);
        // Silence stays silence when deeper samples are made 16-bit: no dither.
        g_object_set(convert.get(), "dithering", 0, nullptr);
        g_object_set(sink.get(), "sync", FALSE, "enable-last-sample", FALSE, nullptr);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &ChunkReader::OnNewSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, &m_reader, nullptr);

        m_links.convert = convert.get();
        m_links.outcome = &m_outcome;
        g_signal_connect(source.get(), "pad-added", G_CALLBACK(OnPadAdded), &m_links);
        g_signal_connect(source.get(), "no-more-pads", G_CALLBACK(OnNoMorePads), &m_links);
        g_signal_connect(source.get(), "autoplug-select", G_CALLBACK(OnAutoplugSelect), nullptr);

        GstBin* bin = GST_BIN(m_pipeline.get());
        for (GstElement* element : {source.get(), convert.get(), format.get(), sink.get()})
            gst_bin_add(bin, GST_ELEMENT(gst_object_ref(element)));
        if (resample) {
            gst_bin_add(bin, GST_ELEMENT(gst_object_ref(resample.get())));
            if (!gst_element_link_many(convert.get(), resample.get(), format.get(), sink.get(),
                                       nullptr))
                return false;
        } else if (!gst_element_link_many(convert.get(), format.get(), sink.get(), nullptr)) {
            return false;
        }

        m_pool.reset(NewLowPriorityTaskPool());
        m_bus.reset(gst_element_get_bus(m_pipeline.get()));
        gst_bus_set_sync_handler(m_bus.get(), OnBusMessage, this, nullptr);
        return gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) !=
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

SoundDecoding SoundDecoder::Decode(const QString& path, const Chunks& chunks) {
    EnsureGstInitialised();
    LowerThisThreadsPriority();
    if (!QFileInfo(path).isFile()) return {};
    Outcome outcome(m_mutex, m_changed);
    SoundPipeline pipeline(chunks, outcome, m_format);
    if (!pipeline.Build(path)) return {};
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
