#pragma once
// Short real media made at test time with GStreamer, and a tap that hears
// what a media graph plays into its null sink.

#include <QSize>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// Every format that the open dialog offers, as the tests make them.
enum class MediaFormat {
    Wav,  // PCM
    Mp3,  // MPEG-1 layer 3, constant bitrate, without a length header
    Wma,  // ASF with WMA 2
    Wmv,  // ASF with WMV 2 and WMA 2
    Mpeg, // MPEG program stream with MPEG-2 video and MPEG-1 layer 2 audio
    Mp4,  // MP4 with H.264 and AAC
    Ogg,  // Ogg with Theora and Vorbis
};

bool HasPicture(MediaFormat format);
// The encoders and the muxer that MakeMedia uses for the format on this machine.
QString MediaRecipe(MediaFormat format);

// What a made clip holds besides its format.
struct ClipShape {
    double seconds = 1.5;
    int hz = 440;             // the sound: a sine at hz, mono 44.1 kHz, at half of full scale
    QSize size{160, 120};     // the picture: a test card at 25 frames a second, left bar light grey
    double pictureFrom = 0.0; // the picture begins this long after the sound
    // ASF only: the pictures keep the timestamps that libav's encoder gives
    // them, 1000 hours on, as asfmux writes them unless they are moved to
    // running time. No player shows such a picture; the sound plays.
    bool picturesAsEncoded = false;
};

// Writes <dir>/<name> (the name as given, extension included) and returns its
// path, or an empty string when no encoder could make it.
QString MakeMedia(MediaFormat format, const QString& dir, const QString& name,
                  const ClipShape& shape = {});
QString MakeToneWav(const QString& dir, const QString& name, double seconds, int hz = 440);
QString MakeToneMp3(const QString& dir, const QString& name, double seconds, int hz = 440);
// A mono 16-bit WAV at `path`: a sine at `bodyHz`, at `markerHz` in
// [markerFrom, markerTo) seconds, its phase running on across the changes.
QString MakeMarkedWav(const QString& path, double seconds, double markerFrom, double markerTo,
                      int bodyHz = 440, int markerHz = 1000);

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
    // How many samples have reached the sink in all, flushes or not.
    size_t RenderedSamples() const;
    // When the first sample of the current record reached the sink.
    std::optional<std::chrono::steady_clock::time_point> FirstSampleTime() const;

    // The stretches of sound heard since the tap was made, across flushes, in
    // ms from the first: within a record from its samples, between records
    // (a flushing seek, a pause) by the clock at their first samples.
    struct Stretch {
        double startMs = 0;
        double endMs = 0;
    };
    std::vector<Stretch> HeardStretches() const;

    struct State;

  private:
    std::unique_ptr<State> m_state;
};

// The frequency of a tone, from its rising zero crossings; 0 without any.
double ZeroCrossingFrequency(const std::vector<float>& samples, int rate);
