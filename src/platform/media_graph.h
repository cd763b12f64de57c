#pragma once
// One medium played through the platform's media framework, in the program's
// own terms: media time is a signed 64-bit count of 100 ns, volume is in
// hundredths of a decibel, the end of playback is an event drained from a
// queue on the user-interface thread. The framework's own threads never call
// into our objects: they only post a notification to the receiver given to
// SetNotifyWindow.

#include "base/media_time.h"
#include "base/messages.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

enum class Positioning { None = 0, Absolute = 1 };

// The stream has played to its stop position.
inline constexpr long EC_COMPLETE = 1;
// Playback stopped on an error (a damaged file, one cut short while it plays, a
// failing decoder); nothing more comes from this medium.
inline constexpr long EC_ERRORABORT = 3;
// The armed repeat has started the stretch again (see SetSeamlessRepeat).
inline constexpr long EC_REPEATED = 0x8001;

struct MediaEvent {
    long code = 0;
    LPARAM param1 = 0;
    LPARAM param2 = 0;
};

enum class AudioOutput {
    SoundServer, // the desktop's sound server; a null sink with the same timing when it cannot be
                 // reached
    Null,        // a clock-synchronised null sink (tests, machines without sound)
};
// SoundServer, unless the environment variable TALVANE_AUDIO_SINK is "null".
AudioOutput DefaultAudioOutput();

// Posted to the video frame receiver when a new picture is ready.
inline constexpr QEvent::Type kVideoFrameReady = static_cast<QEvent::Type>(WM_APP + 0x1001);

class MediaGraph {
  public:
    explicit MediaGraph(AudioOutput output = DefaultAudioOutput());
    ~MediaGraph();
    MediaGraph(const MediaGraph&) = delete;
    MediaGraph& operator=(const MediaGraph&) = delete;

    // Builds the playback chain for the file and readies it, stopped at 0.
    // False, with nothing left running, when the file cannot be played.
    bool RenderFile(const QString& path);

    // Plays from the current position / stops there (the position is kept).
    bool Run();
    bool Stop();

    std::optional<MediaTime> GetDuration() const;
    bool GetPositions(MediaTime& current, MediaTime& stop) const;
    // Each position either absolute or left unchanged; playback ends at the stop position.
    bool SetPositions(MediaTime current, Positioning currentFlags, MediaTime stop,
                      Positioning stopFlags);
    // 0.5 to 2.0; the pitch of a voice is kept.
    bool SetRate(double rate);
    // 0 full volume, -5000 = -50 dB, -10000 silent.
    bool SetVolume(long hundredthsOfDecibel);

    // The stretch from `excerpt`'s first time to its second is played alone:
    // it fades in and out over a few milliseconds (excerpt_fade.h); none, the
    // sound plays as it is.
    void SetExcerpt(std::optional<std::pair<MediaTime, MediaTime>> excerpt);

    // While armed, reaching the stop position plays on from `from` (the range
    // start) without a gap, up to the same stop position, and queues
    // EC_REPEATED instead of EC_COMPLETE. The next pass plays at `rate` (the
    // rate in force when none), which is then the rate in force: it takes
    // effect with the pass, at the range start. Cheap: may be called on every tick.
    void SetSeamlessRepeat(bool armed, MediaTime from, std::optional<double> rate = std::nullopt);

    // `message` (with lParam = `instance`) is posted to `receiver` whenever events are queued.
    bool SetNotifyWindow(QObject* receiver, AppMessage message, LPARAM instance);
    // The next queued event, without waiting.
    std::optional<MediaEvent> GetEvent();

    // The picture size of the medium; 0 x 0 for audio only.
    QSize NativeVideoSize() const;
    // The newest decoded picture (null for audio only).
    QImage CurrentVideoFrame() const;
    // kVideoFrameReady is posted to `receiver` for every new picture.
    void SetVideoFrameReceiver(QObject* receiver);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
