#pragma once
// Plays one medium at a time: opens it in a media graph, reads what belongs to
// it, applies speed and volume, and closes it again. The windows around it are
// reached through MediaPlayerHost.

#include "base/opening_count.h"
#include "platform/media_graph.h"

#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

// What the player needs from the windows around it.
class MediaPlayerHost {
  public:
    virtual ~MediaPlayerHost() = default;
    virtual bool HasValidExtension(const QString& path) = 0;
    // Receives the graph's notification (WM_APP+1); owns the failure messages.
    virtual QObject* NotificationReceiver() = 0;
    virtual QWidget* MessageOwner() = 0;
    virtual void StartTick() = 0;
    virtual void StopTick() = 0;
    // The medium is open and playing is about to start: title, model answer,
    // named ranges, main view, file list.
    virtual void MediaOpened() = 0;
    // The file could not be played: leave test mode, the video pane shows white.
    virtual void MediaRenderFailed() = 0;
    // The medium was closed; with `reset` the view and the range list start afresh.
    virtual void MediaClosed(bool reset) = 0;
    // The graph played to its stop position (or, for EC_REPEATED, began the range again).
    virtual void MediaEndReached(long eventCode) = 0;
    // Open, stopped or playing changed.
    virtual void PlayerStateChanged() = 0;
};

class MediaPlayer {
  public:
    static constexpr int kNormalSpeedPosition = 15;
    static constexpr int kLongestAttenuation = 50;

    MediaPlayer(MediaPlayerHost& host, AudioOutput output = DefaultAudioOutput());
    ~MediaPlayer();

    // Opens the file and starts playing it from its beginning; false when it
    // could not be opened (the learner has been told why).
    bool OpenMedia(const QString& path);
    void CloseMedia(bool reset);
    // Takes every queued event of the graph (WM_APP+1).
    void DrainEvents();

    // File-volume attenuation 0..50 (WM_APP+23) and speed position 0..45 (WM_APP+25).
    void SetFileVolumeAttenuation(int attenuation);
    void SetSpeedPosition(int position);
    int SpeedPosition() const { return m_speedPosition; }
    // Drill mode plays each repeat at a rate of its own; without one the
    // speed position's rate returns.
    void SetDrillRate(std::optional<double> rate);
    double RateInForce() const { return m_drillRate.value_or(RateOf(m_speedPosition)); }
    static double RateOf(int speedPosition) { return speedPosition / 30.0 + 0.5; }
    static long VolumeOf(int attenuation) { return -100L * attenuation; }

    bool IsOpen() const { return m_graph != nullptr; }
    // Moves on at every opening and closing: a question asked about the open
    // medium checks it again once the learner has answered.
    OpeningCount::Stamp Opening() const { return m_openings.Now(); }
    bool IsStillOpen(OpeningCount::Stamp opening) const {
        return IsOpen() && m_openings.IsCurrent(opening);
    }
    bool IsStopped() const { return m_stopped; }
    MediaTime Duration() const { return m_duration; }
    // The open medium's path; empty while none is open.
    const QString& MediaPath() const { return m_mediaPath; }
    QString ModelAnswerPath() const;
    QString RangeFilePath() const;
    // 0 x 0 for audio only.
    QSize VideoSize() const { return IsOpen() ? m_graph->NativeVideoSize() : QSize(); }
    // Open media only.
    MediaGraph& Graph() { return *m_graph; }
    // The newest picture of the open medium; null for audio only or when nothing is open.
    QImage CurrentVideoFrame() const;

    // Run / Stop of the open medium, keeping the stopped flag; a run that
    // fails leaves it stopped.
    bool Run();
    void Stop();

  private:
    void ReportUnplayable(const QString& path);
    // The graph gave up in the middle of playback: the medium is closed as one that cannot be
    // played.
    void AbortMedia();

    MediaPlayerHost& m_host;
    AudioOutput m_output;
    std::unique_ptr<MediaGraph> m_graph;
    QString m_mediaPath;
    OpeningCount m_openings;
    bool m_stopped = true;
    MediaTime m_duration = 0;
    int m_fileVolumeAttenuation = 0;
    int m_speedPosition = kNormalSpeedPosition;
    std::optional<double> m_drillRate;
    // Inside MediaOpened: Run only marks the medium to be played when the opening ends.
    bool m_opening = false;
};
