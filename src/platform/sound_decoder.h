#pragma once
// A medium's sound decoded as fast as it can be, for analysis rather than
// listening: 8 kHz mono signed 16-bit samples, handed over in order on the
// thread that calls Decode, at low priority (low_priority_tasks.h).

#include "base/media_time.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <span>

struct SoundDecoding {
    enum class End {
        Complete, // the end of the stream: every sample was handed over
        Failed,   // not media, no sound, or an error on the way
        Stopped,  // RequestStop
    };
    End end = End::Failed;
    std::optional<MediaTime> duration; // as the medium tells it at the end, when it does
};

class SoundDecoder {
  public:
    static constexpr int kSampleRate = 8000;
    using Samples = std::function<void(std::span<const qint16>)>;

    // Decodes the sound of the file at `path` (only a regular file: a FIFO would
    // block), calling `samples` with each chunk; returns when it ends.
    SoundDecoding Decode(const QString& path, const Samples& samples);

    // From any thread: Decode returns within a pull's wait.
    void RequestStop() { m_stop = true; }
    bool StopRequested() const { return m_stop; }

  private:
    std::atomic<bool> m_stop = false;
};
