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

void LowerThisThreadsPriority();

// A new pool (full reference) for gst_task_set_pool.
GstTaskPool* NewLowPriorityTaskPool();
