#pragma once
// Background work that must yield to playback: the thread that calls
// LowerThisThreadsPriority, and GStreamer's streaming threads taken from a
// LowPriorityTaskPool, run at the lowest priority (nice 19), so a pass over a
// whole file never takes a core from the tick or the graph.
//
// GStreamer's own pool lends its threads out again, to playback too, and an
// ordinary user can lower a thread's priority but never raise it back. So this
// pool gives each task a thread of its own that ends with it.

#include <gst/gst.h>

#include <mutex>

void LowerThisThreadsPriority();

// One pass over a whole medium at a time in the process (the sound's
// envelope, the words' alignment): a second one would take the other core
// from playback. A pass holds it while it runs.
std::timed_mutex& BackgroundPassTurn();

// A new pool (full reference) for gst_task_set_pool.
GstTaskPool* NewLowPriorityTaskPool();
