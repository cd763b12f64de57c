#include "playback/media_player.h"

#include "files/sidecar_paths.h"
#include "platform/message_box.h"

MediaPlayer::MediaPlayer(MediaPlayerHost& host, AudioOutput output)
    : m_host(host), m_output(output) {}

MediaPlayer::~MediaPlayer() = default;

QString MediaPlayer::ModelAnswerPath() const {
    return ::ModelAnswerPath(m_mediaPath);
}
QString MediaPlayer::RangeFilePath() const {
    return ::RangeFilePath(m_mediaPath);
}

bool MediaPlayer::OpenMedia(const QString& path) {
    if (IsOpen()) {
        m_host.StopTick();
        CloseMedia(true);
    }
    m_duration = 0;
    if (!m_host.HasValidExtension(path)) {
        m_host.PlayerStateChanged();
        ShowAppMessage(QStringLiteral("対応しない拡張子です。"), m_host.MessageOwner());
        return false;
    }

    auto graph = std::make_unique<MediaGraph>(m_output);
    graph->SetNotifyWindow(m_host.NotificationReceiver(), WM_APP_MEDIA_EVENT, 0);
    if (!graph->RenderFile(path)) {
        ReportUnplayable(path);
        return false;
    }
    m_graph = std::move(graph);
    m_mediaPath = path;
    m_openings.Advance();
    const OpeningCount::Stamp opening = m_openings.Now();
    m_duration = m_graph->GetDuration().value_or(0);
    m_graph->SetPositions(0, Positioning::Absolute, m_duration, Positioning::Absolute);

    // What the opening does to the position (the range and place where the
    // medium was left) is settled before a sample plays: each start there
    // would put a moment of sound at the sink.
    m_opening = true;
    m_host.MediaOpened();
    m_opening = false;
    // A box about a malformed model answer or range file waits for the
    // learner while the graph's events are handled: the medium may have
    // failed and been closed by the time it returns.
    if (!IsStillOpen(opening)) return false;
    SetFileVolumeAttenuation(m_fileVolumeAttenuation);
    // The speed in force before the sound starts: a rate change seeks where
    // the medium stands, which is its first sample only until it plays.
    m_graph->SetRate(RateInForce());
    Run();
    m_host.StartTick();
    return true;
}

void MediaPlayer::ReportUnplayable(const QString& path) {
    m_host.MediaRenderFailed();
    m_host.PlayerStateChanged();
    ShowMessage({.owner = m_host.MessageOwner(),
                 .text = QStringLiteral("ファイルの認識ができませんでした。\n\n[%1]").arg(path),
                 .caption = ErrorCaption(),
                 .icon = MessageIcon::Error});
}

void MediaPlayer::CloseMedia(bool reset) {
    if (!IsOpen()) return;
    m_graph->Stop();
    m_stopped = true;
    m_graph.reset();
    m_mediaPath.clear();
    m_openings.Advance();
    m_host.MediaClosed(reset);
    m_host.PlayerStateChanged();
}

void MediaPlayer::AbortMedia() {
    const QString path = m_mediaPath;
    m_host.StopTick();
    CloseMedia(true);
    ReportUnplayable(path);
}

void MediaPlayer::DrainEvents() {
    // The handling of one event may open the next file: ask whichever graph is open now.
    while (IsOpen()) {
        const std::optional<MediaEvent> event = m_graph->GetEvent();
        if (!event) return;
        if (event->code == EC_COMPLETE || event->code == EC_REPEATED)
            m_host.MediaEndReached(event->code);
        if (event->code == EC_ERRORABORT) AbortMedia();
    }
}

void MediaPlayer::SetFileVolumeAttenuation(int attenuation) {
    m_fileVolumeAttenuation = attenuation;
    if (IsOpen()) m_graph->SetVolume(VolumeOf(attenuation));
}

void MediaPlayer::SetSpeedPosition(int position) {
    m_speedPosition = position;
    if (IsOpen()) m_graph->SetRate(RateInForce());
}

void MediaPlayer::SetDrillRate(std::optional<double> rate) {
    m_drillRate = rate;
    if (IsOpen()) m_graph->SetRate(RateInForce());
}

QImage MediaPlayer::CurrentVideoFrame() const {
    if (!IsOpen()) return {};
    return m_graph->CurrentVideoFrame();
}

bool MediaPlayer::Run() {
    if (m_opening) {
        m_stopped = false;
        return true;
    }
    m_stopped = !m_graph->Run();
    m_host.PlayerStateChanged();
    return !m_stopped;
}

void MediaPlayer::Stop() {
    m_graph->Stop();
    m_stopped = true;
    m_host.PlayerStateChanged();
}
