#pragma once
// The end of a pass as the sinks see it. The demuxer ends a segment seek with
// SEGMENT_DONE twice: its message reaches us ahead of the sound, and its event
// follows the last data of each stream down to the sink. A pass that is not
// continued ends at the sinks: the event becomes EOS there, so the sinks play
// out what they hold and the pipeline posts EOS.
//
// A stream can reach its sink before we have seen the message (one whose data
// for the range ended early, as the picture of a program stream does). Its
// sink then goes by whether the repeat is armed at that moment; when the
// decision turns out otherwise, the caller has to start again with a flush.
//
// A sink that has had no data since the last flush when its stream ends the
// pass (a stream with nothing inside the range) gets a GAP instead of the
// event: otherwise it never prerolls, and after a flushing seek made while
// playing, the whole pipeline would wait in PAUSED for it.

#include "platform/gst_handles.h"

#include <array>
#include <atomic>
#include <mutex>

class PassEnds {
  public:
    static constexpr int kSinks = 2;

    void Watch(int sink, GstElement* element);

    // For the sinks of the next file.
    void Reset();

    void SetArmed(bool armed);

    // Whether a seek that does not flush can queue the next pass behind the
    // current one (see StopAtDemuxer); when not, every pass ends at the sinks.
    void SetJoinable(bool joinable);
    bool Joinable();

    // Counts what leaves the demuxers and parsers: a pass during which nothing
    // did has found nothing to play (the file has been cut short under it), and
    // is not repeated. Such passes would otherwise follow one another at once,
    // silent, for as long as the repeat is armed.
    void CountDemuxed(GstElement* element);

    bool Ending();

    // The stream times at which the data of the current pass begins and ends; -1 for none.
    gint64 DataStart() const;
    gint64 DataEnd() const;

    bool PassWasEmpty();

    // Before a flushing seek: its first pass begins; `ending` when it is the last.
    void Restart(bool ending);

    // Reserves one more pass for a seek that queues behind the current one;
    // false when a sink has already ended the current pass.
    bool Continue();

    // The current pass is the last; false when a sink has already let its end
    // go by, waiting for a next pass.
    bool End();

  private:
    struct Sink {
        int passesDone = 0;
        bool fed = false;   // a buffer or gap since the last flush
        bool ended = false; // EOS since the last flush
        GstSegment segment{};
    };
    struct Probe {
        PassEnds* owner = nullptr;
        int sink = 0;
    };
    // Touched only by the pad's streaming thread (a flush stops it first).
    struct DemuxedStream {
        PassEnds* owner;
        GstSegment segment;
        bool ended; // SEGMENT_DONE since the last segment
    };

    static void OnPadAdded(GstElement*, GstPad* pad, gpointer passEnds);
    void CountDemuxed(GstPad* pad);
    void Demuxed(const GstSegment& segment, GstBuffer* buffer);
    static GstPadProbeReturn OnDemuxed(GstPad*, GstPadProbeInfo* info, gpointer data);
    static GstPadProbeReturn OnSinkData(GstPad*, GstPadProbeInfo* info, gpointer data);
    GstPadProbeReturn OnData(int index, GstPadProbeInfo* info);

    std::mutex m_mutex;
    int m_passes = 1;      // passes started since the last flushing seek
    bool m_ending = false; // the current pass is the last
    bool m_armed = false;
    bool m_joinable = true;
    static constexpr gint64 kNoData = G_MAXINT64;
    std::atomic<quint64> m_demuxed{0};
    std::atomic<gint64> m_dataStart{kNoData};
    std::atomic<gint64> m_dataEnd{-1};
    quint64 m_passStart = 0; // m_demuxed when the current pass began
    std::array<Sink, kSinks> m_sinks;
    std::array<Probe, kSinks> m_probes;
};
