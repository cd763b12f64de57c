#pragma once
// MPEG program streams: mpegpsdemux of GStreamer 1.22 ends any seek that has a
// stop after its first block of 32 KB (it compares the stop with a position it
// has not read yet). Its seeks therefore go without a stop, and the stop is
// applied where its streams leave it: the segments it sends carry the stop, and
// a stream that reaches it answers EOS, so that the demuxer ends the segment
// itself (with SEGMENT_DONE, or EOS) once all its streams are there.
//
// Its seeks that do not flush keep the data it has read ahead and its streams'
// last answers, so every pass of a repeat starts with a flush instead.

#include "platform/gst_handles.h"

#include <mutex>

class StopAtDemuxer {
  public:
    // Lives as long as the demuxer.
    static void AttachTo(GstElement* demuxer);

  private:
    struct Stream {
        StopAtDemuxer* owner = nullptr;
        GstSegment segment{};
        bool atStop = false;
    };

    static void OnPadAdded(GstElement*, GstPad* pad, gpointer data);
    static GstPadProbeReturn OnStreamData(GstPad*, GstPadProbeInfo* info, gpointer data);

    std::mutex m_mutex;
    gint64 m_stop = -1; // stream time of the last seek's stop
};
