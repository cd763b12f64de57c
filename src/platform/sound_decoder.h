#pragma once
// A medium's sound decoded as fast as it can be, for analysis rather than
// listening: each chunk as the decoder made it (its own rate, channels and
// layout), read in place, at low priority (low_priority_tasks.h).

#include "base/media_time.h"

#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <span>

// Decoded sound, valid during the call that hands it over.
struct SoundChunk {
    enum class Sample {
        Int16,   // full scale 32768
        Float32, // full scale 1.0
    };
    Sample sample = Sample::Int16;
    int rate = 0;
    int channels = 0;
    qsizetype frames = 0;
    // Interleaved: one plane of frames × channels samples. Planar: one plane
    // of frames samples for each channel.
    std::span<const void* const> planes;
    // Where its first frame lies in the medium, when the stream tells.
    std::optional<MediaTime> start;

    bool Interleaved() const { return planes.size() == 1; }
};

struct SoundDecoding {
    enum class End {
        Complete, // the end of the stream: every chunk was handed over
        Failed,   // not media, no sound, or an error on the way
        Stopped,  // RequestStop
    };
    End end = End::Failed;
    std::optional<MediaTime> duration; // as the medium tells it at the end, when it does
};

// Mono 16-bit samples at `rate` made 16 kHz, as the Speech format makes them,
// in one go: the first stays at the same time, and there are as many as the
// same time holds.
QList<qint16> ToSpeechRate(std::span<const qint16> samples, int rate);

class SoundDecoder {
  public:
    using Chunks = std::function<void(const SoundChunk&)>;

    enum class Format {
        AsDecoded, // the decoder's own rate, channels and layout
        Speech,    // 16 kHz mono 16-bit interleaved, what speech recognisers take
    };
    explicit SoundDecoder(Format format = Format::AsDecoded) : m_format(format) {}

    // Decodes the sound of the file at `path` (only a regular file: a FIFO would
    // block), calling `chunks` with each chunk in order, on one of the
    // decoder's own threads; returns when it ends, after the last call.
    SoundDecoding Decode(const QString& path, const Chunks& chunks);
    // As Decode, only the sound within [start, end) of the medium: the
    // decoding seeks to `start` and ends past `end`, and the chunks are cut to
    // the range (those whose place the stream does not tell are left whole).
    // Complete when the range was read.
    SoundDecoding DecodeRange(const QString& path, MediaTime start, MediaTime end,
                              const Chunks& chunks);

    // From any thread: Decode returns at once.
    void RequestStop();
    bool StopRequested() const { return m_stop; }

    struct Range {
        MediaTime start = 0;
        MediaTime end = 0;
    };
    struct Request {
        const Chunks& chunks;
        std::optional<Range> range;
    };

  private:
    SoundDecoding Run(const QString& path, const Request& request);

    const Format m_format;
    std::atomic<bool> m_stop = false;
    // Wakes Decode, which sleeps until the decoding ends or is stopped.
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// Takes the sound of another's decoding (the word aligner, of the sound pass's).
class SpeechSink {
  public:
    virtual ~SpeechSink() = default;
    // Each chunk in order as decoded, on the decoder's streaming thread:
    // returns at once, the decoding waits meanwhile.
    virtual void Add(const SoundChunk& chunk) = 0;
    // No more chunks come: complete when the whole medium went to Add; not
    // when there was no decoding (an envelope from the cache), or it failed or stopped.
    virtual void End(bool complete) = 0;
};
