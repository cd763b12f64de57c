#include "platform/gst_handles.h"

namespace {

// libav's MP3 decoder ranks level with mpg123 and wins on its name, but it
// costs about 100 ms the first time a file opens; mpg123 starts at once.
void PreferMpg123() {
    GstPluginFeature* feature = gst_registry_lookup_feature(gst_registry_get(), "mpg123audiodec");
    if (!feature) return;
    gst_plugin_feature_set_rank(feature, GST_RANK_PRIMARY + 1);
    gst_object_unref(feature);
}

} // namespace

void EnsureGstInitialised() {
    static const bool initialised = [] {
        gst_init(nullptr, nullptr);
        PreferMpg123();
        return true;
    }();
    (void)initialised;
}
