#pragma once
// Short real media made at test time with GStreamer, and a tap that hears
// what a media graph plays into its null sink.

#include <QSize>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// Each writes <dir>/<name> (the name as given, extension included) and returns
// its path, or an empty string when the encoder failed. The tone is a sine at
// `hz`, mono 44.1 kHz, at half of full scale.
QString MakeToneWav(const QString& dir, const QString& name, double seconds, int hz = 440);
QString MakeToneMp3(const QString& dir, const QString& name, double seconds, int hz = 440);
// Ogg with a Theora picture (a test card, 25 frames a second) and a Vorbis tone.
QString MakeVideo(const QString& dir, const QString& name, double seconds,
                  QSize size = QSize(160, 120), int hz = 440);

// While an AudioTap exists, a MediaGraph built with AudioOutput::Null plays
// into it: a clock-synchronised sink like the real null sink that keeps every
// sample it renders, mono float at kRate, laid out as an audio sink plays
// them: a buffer that starts within 40 ms of the end of the previous one
// follows it directly, any other goes to its running time and the silence
// before it stays in the record as zeros. A flushing seek starts a new record.
class AudioTap {
public:
    static constexpr int kRate = 44100;

    AudioTap();
    ~AudioTap();
    AudioTap(const AudioTap&) = delete;
    AudioTap& operator=(const AudioTap&) = delete;

    std::vector<float> Samples() const;
    // When the first sample of the current record reached the sink.
    std::optional<std::chrono::steady_clock::time_point> FirstSampleTime() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// The frequency of a tone, from its rising zero crossings; 0 without any.
double ZeroCrossingFrequency(const std::vector<float>& samples, int rate);
