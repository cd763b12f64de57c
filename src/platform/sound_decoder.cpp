// SoundDecoder on a pipeline of its own, pulled by the calling thread:
//
//   uridecodebin caps=audio/x-raw expose-all-streams=false (first sound stream)
//     ! audioconvert ! audioresample ! audiorate
//     ! audio/x-raw,format=S16LE,rate=8000,channels=1
//     ! audiobuffersplit output-buffer-duration=1/4 ! appsink sync=false
//
// No clock: the sink takes samples as fast as they come. audiorate fills a gap
// in the stream with silence and drops overlaps, so the n-th sample lies at
// n / 8000 s of the medium. A decoder hands over a frame at a time (26 ms of
// an MP3): handing each to the puller would cost a wake-up of two threads per
// frame, more than the decoding itself, so chunks of 250 ms go. Streams of
// pictures or subtitles are never decoded: no decoder is plugged for them.
// Every streaming thread comes from a pool of low priority, and the bus keeps
// only the end and errors: the calling thread reads it between pulls.

#include "platform/sound_decoder.h"

#include "platform/gst_handles.h"
#include "platform/low_priority_tasks.h"
#include "platform/nanoseconds.h"

#include <gst/app/gstappsink.h>

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// 250 ms of samples to a chunk.
constexpr int kChunksPerSecond = 4;
// How long a pull waits before the stop flag and the bus are looked at again.
constexpr GstClockTime kPullWait = 50 * GST_MSECOND;
// Decoded chunks waiting for the puller; the decoder waits beyond that.
constexpr guint kQueuedChunks = 8;

// decodebin's GstAutoplugSelectResult, which no public header declares.
constexpr int kAutoplugTry = 0;
constexpr int kAutoplugSkip = 2;

struct Links {
    GstElement* convert = nullptr;
    std::atomic<bool> linked = false;
    std::atomic<bool> noSound = false;
};

void OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
    auto& links = *static_cast<Links*>(data);
    GstPadPtr sink(gst_element_get_static_pad(links.convert, "sink"));
    if (gst_pad_is_linked(sink.get())) return; // a second sound stream: the first one is taken
    if (gst_pad_link(pad, sink.get()) == GST_PAD_LINK_OK) links.linked = true;
}

void OnNoMorePads(GstElement*, gpointer data) {
    auto& links = *static_cast<Links*>(data);
    if (!links.linked) links.noSound = true;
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

GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer pool) {
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_STREAM_STATUS: {
        GstStreamStatusType type;
        GstElement* owner = nullptr;
        gst_message_parse_stream_status(message, &type, &owner);
        const GValue* task = gst_message_get_stream_status_object(message);
        if (type == GST_STREAM_STATUS_TYPE_CREATE && task && G_VALUE_HOLDS(task, GST_TYPE_TASK))
            gst_task_set_pool(GST_TASK(g_value_get_object(task)), static_cast<GstTaskPool*>(pool));
        return GST_BUS_DROP;
    }
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_ERROR:
        return GST_BUS_PASS;
    default:
        return GST_BUS_DROP;
    }
}

class SoundPipeline {
  public:
    ~SoundPipeline() {
        if (m_pipeline) gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    }

    bool Build(const QString& path) {
        m_pipeline = AdoptElement(gst_pipeline_new("sound-decoder"));
        GstElementPtr source = MakeElement("uridecodebin");
        GstElementPtr convert = MakeElement("audioconvert");
        GstElementPtr resample = MakeElement("audioresample");
        GstElementPtr rate = MakeElement("audiorate");
        GstElementPtr format = MakeElement("capsfilter");
        GstElementPtr split = MakeElement("audiobuffersplit");
        GstElementPtr sink = MakeElement("appsink");
        if (!m_pipeline || !source || !convert || !resample || !rate || !format || !split || !sink)
            return false;

        GCharPtr uri(gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr));
        if (!uri) return false;
        GstCapsPtr audio(gst_caps_from_string("audio/x-raw"));
        g_object_set(source.get(), "uri", uri.get(), "caps", audio.get(), "expose-all-streams",
                     FALSE, nullptr);
        GstCapsPtr samples(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE",
                                               "rate", G_TYPE_INT, SoundDecoder::kSampleRate,
                                               "channels", G_TYPE_INT, 1, "layout", G_TYPE_STRING,
                                               "interleaved", nullptr));
        g_object_set(format.get(), "caps", samples.get(), nullptr);
        // Silence stays silence: no dither on the way to 16 bits.
        g_object_set(convert.get(), "dithering", 0, nullptr);
        // An envelope of 10 ms blocks needs no fine filter: the quickest resampling.
        g_object_set(resample.get(), "quality", 0, nullptr);
        g_object_set(split.get(), "output-buffer-duration", 1, kChunksPerSecond, nullptr);
        g_object_set(sink.get(), "sync", FALSE, "max-buffers", kQueuedChunks, "drop", FALSE,
                     nullptr);

        m_links.convert = convert.get();
        g_signal_connect(source.get(), "pad-added", G_CALLBACK(OnPadAdded), &m_links);
        g_signal_connect(source.get(), "no-more-pads", G_CALLBACK(OnNoMorePads), &m_links);
        g_signal_connect(source.get(), "autoplug-select", G_CALLBACK(OnAutoplugSelect), nullptr);

        GstBin* bin = GST_BIN(m_pipeline.get());
        for (GstElement* element : {source.get(), convert.get(), resample.get(), rate.get(),
                                    format.get(), split.get(), sink.get()})
            gst_bin_add(bin, GST_ELEMENT(gst_object_ref(element)));
        if (!gst_element_link_many(convert.get(), resample.get(), rate.get(), format.get(),
                                   split.get(), sink.get(), nullptr))
            return false;
        m_sink = GST_APP_SINK(sink.get());

        m_pool.reset(NewLowPriorityTaskPool());
        m_bus.reset(gst_element_get_bus(m_pipeline.get()));
        gst_bus_set_sync_handler(m_bus.get(), OnBusMessage, m_pool.get(), nullptr);
        return gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) !=
               GST_STATE_CHANGE_FAILURE;
    }

    // The next chunk, or nothing after kPullWait or at the end.
    GstSamplePtr Pull() { return GstSamplePtr(gst_app_sink_try_pull_sample(m_sink, kPullWait)); }

    bool Ended() const { return gst_app_sink_is_eos(m_sink); }

    bool Failed() const {
        if (m_links.noSound) return true;
        GstMessagePtr error(gst_bus_pop_filtered(m_bus.get(), GST_MESSAGE_ERROR));
        return error != nullptr;
    }

    std::optional<MediaTime> Duration() const {
        gint64 nanoseconds = 0;
        if (!gst_element_query_duration(m_pipeline.get(), GST_FORMAT_TIME, &nanoseconds) ||
            nanoseconds <= 0)
            return std::nullopt;
        return FromNanoseconds(nanoseconds);
    }

  private:
    // Declared first so that it outlives the pipeline, whose tasks it runs.
    std::unique_ptr<GstTaskPool, GstObjectUnref> m_pool;
    Links m_links;
    GstElementPtr m_pipeline;
    GstBusPtr m_bus;
    GstAppSink* m_sink = nullptr; // owned by the pipeline
};

bool HandOver(GstSample* sample, const SoundDecoder::Samples& samples) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ)) return false;
    samples(std::span(reinterpret_cast<const qint16*>(map.data), map.size / sizeof(qint16)));
    gst_buffer_unmap(buffer, &map);
    return true;
}

SoundDecoding::End PullAll(SoundPipeline& pipeline, const SoundDecoder::Samples& samples,
                           const std::atomic<bool>& stop) {
    while (!stop) {
        if (GstSamplePtr sample = pipeline.Pull()) {
            if (!HandOver(sample.get(), samples)) return SoundDecoding::End::Failed;
        } else if (pipeline.Ended()) {
            return SoundDecoding::End::Complete;
        } else if (pipeline.Failed()) {
            return SoundDecoding::End::Failed;
        }
    }
    return SoundDecoding::End::Stopped;
}

} // namespace

SoundDecoding SoundDecoder::Decode(const QString& path, const Samples& samples) {
    EnsureGstInitialised();
    LowerThisThreadsPriority();
    if (!QFileInfo(path).isFile()) return {};
    SoundPipeline pipeline;
    if (!pipeline.Build(path)) return {};
    SoundDecoding decoding{.end = PullAll(pipeline, samples, m_stop)};
    decoding.duration = pipeline.Duration();
    return decoding;
}
