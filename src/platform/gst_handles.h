#pragma once
// Owning handles for GStreamer's reference-counted objects, so that every
// early return of the media code releases what it took.

#include <gst/gst.h>

#include <memory>

struct GstObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
struct GstMessageUnref {
    void operator()(GstMessage* message) const { gst_message_unref(message); }
};
struct GstCapsUnref {
    void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
};
struct GstEventUnref {
    void operator()(GstEvent* event) const { gst_event_unref(event); }
};
struct GstSampleUnref {
    void operator()(GstSample* sample) const { gst_sample_unref(sample); }
};
struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};

using GstElementPtr = std::unique_ptr<GstElement, GstObjectUnref>;
using GstBusPtr = std::unique_ptr<GstBus, GstObjectUnref>;
using GstPadPtr = std::unique_ptr<GstPad, GstObjectUnref>;
using GstMessagePtr = std::unique_ptr<GstMessage, GstMessageUnref>;
using GstCapsPtr = std::unique_ptr<GstCaps, GstCapsUnref>;
using GstEventPtr = std::unique_ptr<GstEvent, GstEventUnref>;
using GstSamplePtr = std::unique_ptr<GstSample, GstSampleUnref>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;
using GCharPtr = std::unique_ptr<gchar, GFree>;

// Owns a newly made element. Most come with a floating reference to sink;
// some (playbin) come with a full one already, which must not gain another.
inline GstElementPtr AdoptElement(GstElement* element) {
    if (element && g_object_is_floating(element)) gst_object_ref_sink(element);
    return GstElementPtr(element);
}

inline GstElementPtr MakeElement(const char* factory, const char* name = nullptr) {
    return AdoptElement(gst_element_factory_make(factory, name));
}

// gst_init once per process, with the decoder preferences of this program.
void EnsureGstInitialised();
