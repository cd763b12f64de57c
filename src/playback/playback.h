#pragma once
// The main frame's playback part: the media player, the range controller, the
// 110 ms tick and the playback messages, with the windows around them reached
// through PlaybackHost.

#include "playback/media_player.h"
#include "playback/range_controller.h"

#include <QBasicTimer>
#include <QObject>

class AppMessageEvent;

class PlaybackHost : public RangeControllerHost {
  public:
    virtual bool HasValidExtension(const QString& path) = 0;
    virtual QWidget* MessageOwner() = 0;
    // Title, model answer, named ranges, main view and file list of a new medium.
    virtual void MediaOpened() = 0;
    virtual void MediaRenderFailed() = 0;
    virtual void MediaClosed(bool reset) = 0;
};

class Playback : public QObject, private MediaPlayerHost {
    Q_OBJECT
  public:
    explicit Playback(PlaybackHost& host, AudioOutput output = DefaultAudioOutput());

    MediaPlayer& Player() { return m_player; }
    RangeController& Controller() { return m_controller; }
    bool IsTicking() const { return m_tick.isActive(); }

    // Handles the playback messages sent to the main frame; false for others.
    bool HandleMessage(AppMessageEvent& message);

  signals:
    // A medium was opened, closed or refused, or playing started or stopped:
    // by a command, at the end of a range, in list order or after an error.
    void StateChanged();
    // The sound began a pass at `rate`: playing started, or the range began again at its end.
    void PassStarted(double rate);

  protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    bool HasValidExtension(const QString& path) override { return m_host.HasValidExtension(path); }
    QObject* NotificationReceiver() override { return this; }
    QWidget* MessageOwner() override { return m_host.MessageOwner(); }
    void StartTick() override;
    void StopTick() override { m_tick.stop(); }
    void MediaOpened() override;
    void MediaRenderFailed() override { m_host.MediaRenderFailed(); }
    void MediaClosed(bool reset) override { m_host.MediaClosed(reset); }
    void MediaEndReached(long eventCode) override;
    void PlayerStateChanged() override;

    PlaybackHost& m_host;
    MediaPlayer m_player;
    RangeController m_controller;
    QBasicTimer m_tick;
    bool m_wasRunning = false;
    // Counts the changes of state, so that a loop of the graph is told apart
    // from a range end that the controller handled by playing again.
    quint64 m_stateChanges = 0;
};
