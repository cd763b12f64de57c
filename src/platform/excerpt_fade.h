#pragma once
// Short fades at the ends of an excerpt (a word played alone): its first and
// last kLength of the medium ramp from and to silence, so that a cut in the
// middle of a sound never clicks. Worked by a probe on raw audio before the
// tempo filter, by the medium's time of each sample, so that a slower speed
// stretches the fades with the word.

#include "base/media_time.h"

#include <gst/gst.h>

#include <memory>
#include <mutex>
#include <optional>

class ExcerptFade {
  public:
    static constexpr MediaTime kLength = kMediaTimePerSecond * 5 / 1000;

    struct Span {
        MediaTime start = 0;
        MediaTime end = 0;
    };
    // From any thread: the excerpt now played, or none (the sound as it is).
    void Set(std::optional<Span> span);

    // Fades the sound that leaves `pad` (interleaved 16-bit, 32- or 64-bit
    // float); `fade` lives as long as the probe.
    static void Watch(GstPad* pad, const std::shared_ptr<ExcerptFade>& fade);

  private:
    static GstPadProbeReturn Probe(GstPad* pad, GstPadProbeInfo* info, gpointer data);
    std::optional<Span> Current();

    std::mutex m_mutex;
    std::optional<Span> m_span;
};
