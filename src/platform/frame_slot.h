#pragma once
// The newest decoded picture, handed over by the video sink's thread.

#include "platform/gst_handles.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <mutex>

class FrameSlot {
  public:
    // kVideoFrameReady is posted to `receiver` for every new picture.
    void SetReceiver(QObject* receiver);
    void Store(GstSample* sample);
    void Clear();

    // The picture size of the caps that the sink has been given last.
    void SetSize(QSize size);
    QSize Size() const;

    QImage Image() const;

  private:
    mutable std::mutex m_mutex;
    GstSamplePtr m_sample;
    QSize m_size{0, 0};
    QObject* m_receiver = nullptr;
};

// An appsink that keeps only the newest frame, in the slot.
GstElementPtr MakeVideoSink(FrameSlot& slot);

// The video sink's caps give the picture size, whenever they come: a sink can
// preroll without them (on a GAP or an EOS of a stream that starts later).
void WatchVideoCaps(GstElement* videoSink, FrameSlot& slot);
