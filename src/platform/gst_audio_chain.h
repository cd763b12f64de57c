#pragma once
// The audio side of the media graph: the filter that changes the tempo of a
// voice without changing its pitch, and the sink the audio plays into.

#include "platform/excerpt_fade.h"
#include "platform/gst_handles.h"
#include "platform/media_graph.h"

#include <functional>

// audioconvert ! scaletempo ! audioconvert, with a joiner in front that lets
// scaletempo see the passes of a seamless range repeat as one stream.
//
// A repeat is a non-flushing seek back to the range start. Each pass arrives
// as a new segment; scaletempo would keep the last few tens of milliseconds of
// a pass in its window and stamp the next pass as if they were not there,
// which the sink plays as a gap. The joiner instead shifts the timestamps of
// every following pass so they continue the first one, and sends on one
// segment whose stop grows with each pass. Downstream of it the position
// therefore runs on past the stop position; MediaGraph folds it back into the
// range. A flush (any ordinary seek) starts a fresh timeline, and so does the
// next pass at another rate (a drill's repeat at a speed of its own), from
// the running time where the last pass ended at the sink: the filter first
// plays out at its own rate what it still holds of that pass, so the range's
// end is heard whole at each rate.
//
// At an EOS that comes in while the tempo changes, the filter plays out what
// scaletempo still holds (the end of the last word) instead of dropping it, so
// an EOS must reach the filter only when playback ends, not between the passes
// of a repeat.
// The sound entering the tempo filter is faded by `fade` (excerpt_fade.h).
GstElementPtr MakeAudioFilter(const std::shared_ptr<ExcerptFade>& fade);

// The sink for the given output: the sound server when it answers, otherwise a
// clock-synchronised null sink.
GstElementPtr MakeAudioSink(AudioOutput output);

// Lets tests and benchmarks hear what reaches the sink: while set, the factory
// makes the null sink instead (it must sync to the clock like the real one).
void SetNullAudioSinkFactory(std::function<GstElement*()> factory);
