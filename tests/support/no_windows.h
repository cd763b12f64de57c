#pragma once
// The windows around the playback part, for tests and benchmarks that play
// without them: none.

#include "playback/playback.h"

class NoWindows : public PlaybackHost {
  public:
    bool IsDragging() override { return false; }
    bool IsEditorOpen() override { return false; }
    void UpdatePosition(MediaTime) override {}
    void ShowRange(MediaTime, MediaTime) override {}
    std::optional<QString> NextFile() override { return std::nullopt; }
    std::optional<QString> PreviousFile() override { return std::nullopt; }
    bool HasOtherFiles() override { return false; }
    bool HasValidExtension(const QString&) override { return true; }
    QWidget* MessageOwner() override { return nullptr; }
    void MediaOpened() override {}
    void MediaRenderFailed() override {}
    void MediaClosed(bool) override {}
};
