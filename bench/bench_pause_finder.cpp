// How well sentences are found by their pauses, on speech made here:
//
//   espeak-ng pieces -> sox to mono float at espeak-ng's own 22,050 Hz
//     -> trimmed to their sound
//     -> a track: pieces of one sentence 0.2 s apart (a comma pause),
//        sentences 0.4-1.5 s apart, 1 s of silence at each end
//     -> pink noise at -58 dBFS RMS added -> the envelope from the sound
//        pass's own EnvelopeBuilder, in chunks of 250 ms as a decoder hands
//        them over
//     -> FindSentences with the automatic threshold and -30, -40, -50 dBFS
//
// The truth of each sentence runs from the first to the last sample of its
// pieces above -60 dBFS before the noise. A found sound is compared without
// its padding. The goals: every sentence found, none split at its comma, each
// boundary within 60 ms. Then silence and pink noise alone, and how long the
// finder takes on an hour.

#include "analysis/envelope_builder.h"
#include "analysis/pause_finder.h"
#include "bench_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

constexpr int kRate = 22050; // espeak-ng's
// Integer division: 5512 frames, so a chunk is a hair under 250 ms.
constexpr qsizetype kChunkFrames = kRate / 4;
// Speak trims each piece by this level, so it also sets where a Truth starts and ends.
constexpr double kTrimAmplitude = 0.001; // -60 dBFS
constexpr double kNoiseDb = -58.0;
constexpr double kCommaSeconds = 0.2;
constexpr double kLeadSeconds = 1.0;

// A sentence as spoken pieces: more than one where it has a comma pause.
struct Script {
    const char* voice;
    // Spoken one by one and joined with kCommaSeconds of silence; more than one piece is what sets
    // Truth::comma.
    QStringList pieces;
};

// The order here is the order in the track. SpokenTrack recognises the last entry by its address,
// so it must loop over this list itself and not over a copy.
const QList<Script> kScripts = {
    {"en-us", {"Yes."}},
    {"en-gb", {"Good morning, everyone."}},
    {"en-us", {"Well,", "then we should start the lesson now."}},
    {"en-gb", {"I have lived in this small town for almost twenty years."}},
    {"en-us", {"No."}},
    {"en-gb", {"If you have any questions,", "please ask me after the class."}},
    {"en-us",
     {"The train to the airport leaves every fifteen minutes from platform "
      "three, and the journey takes about half an hour."}},
    {"en-gb", {"Thank you."}},
    {"en-us", {"Honestly,", "I did not expect the test to be so easy."}},
    {"en-gb", {"She opened the window."}},
    {"en-us", {"Could you tell me where the nearest post office is?"}},
    {"en-gb", {"Of course,", "it is just around the corner."}},
    {"en-us", {"Fine."}},
    {"en-gb",
     {"We usually have dinner at seven, but tonight we are eating out with some "
      "friends from work."}},
    {"en-us", {"By the way,", "did you remember to lock the door?"}},
    {"en-gb", {"Let me think about it."}},
    {"en-us", {"Sure."}},
    {"en-gb",
     {"Although it was raining heavily,", "the children played outside all "
                                          "afternoon."}},
};

// Times are in seconds from the start of the track; the end lies just past the last loud sample.
struct Truth {
    double start = 0;
    double end = 0;
    bool comma = false;
};

// One truth for each script, in rising time and without overlap, since a pause is appended after
// each sentence.
struct Track {
    std::vector<float> samples;
    std::vector<Truth> truths;
};

// Blocks until the program ends. A program that cannot be started, one still running after 60 s, a
// crash and a nonzero exit code all give false. One that never started has written no error text,
// so the message then ends after the colon.
bool Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        return false;
    }
    return true;
}

// A file that cannot be opened gives an empty vector, which callers see as no sound or too little
// noise. Bytes left over after the last whole float are dropped: 10 bytes give 2 samples. The
// bytes are taken in the machine's own order, which is also what sox writes for raw output unless
// told otherwise.
std::vector<float> ReadFloats(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    std::vector<float> samples(static_cast<size_t>(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

// sox applies format options to the file name that comes after them, so the path must stay last.
// Effects such as synth go after the whole list.
QStringList FloatOutput(const QString& path) {
    return {"-t", "raw", "-e", "floating-point", "-b", "32", "-r", QString::number(kRate),
            "-c", "1",   path};
}

// A piece spoken, mono, its silence before and after cut off.
std::optional<std::vector<float>> Speak(const QString& dir, const char* voice,
                                        const QString& text) {
    // Counts over all calls, so each piece gets files of its own in the shared folder: piece1.wav
    // with piece1.wav.f32, then piece2.wav and so on.
    static int made = 0;
    const QString wav = QStringLiteral("%1/piece%2.wav").arg(dir).arg(++made);
    const QString raw = wav + QStringLiteral(".f32");
    // sox reads the file espeak-ng has just written, so the order matters, and the || keeps sox
    // from running when the speech failed.
    if (!Run("espeak-ng", {"-v", voice, "-s", "150", "-w", wav, text}) ||
        !Run("sox", QStringList{wav} + FloatOutput(raw)))
        return std::nullopt;
    std::vector<float> samples = ReadFloats(raw);
    const auto loud = [](float x) { return std::abs(x) > kTrimAmplitude; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    // The search runs backwards, and base() turns its hit into the position one past the last loud
    // sample, so the range keeps that sample. For 0, 0.5, 0.2, 0 first is index 1 and last is
    // index 3, which leaves 0.5 and 0.2.
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    // With no loud sample first is the end and last the beginning; with no samples at all they are
    // equal. Both cases end here, so a returned piece holds at least one sample.
    if (first >= last) return std::nullopt;
    return std::vector<float>(first, last);
}

// A fraction of a sample is cut off. This does not shift the truths, which are computed from the
// number of samples really in the track.
void AppendSilence(std::vector<float>& samples, double seconds) {
    samples.insert(samples.end(), static_cast<size_t>(seconds * kRate), 0.0f);
}

// Appends lead, pieces and pauses to one growing buffer and reads each sentence's times off the
// buffer's length. One piece that fails gives up the whole track.
std::optional<Track> SpokenTrack(const QString& dir) {
    Track track;
    // A fixed seed, so that the pauses stay the same from run to run and results can be compared.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> pause(0.4, 1.5);
    AppendSilence(track.samples, kLeadSeconds);
    for (const Script& script : kScripts) {
        // The silence before the sentence is already in the buffer and its first piece is trimmed,
        // so the buffer's length is the place of the first loud sample. For the first sentence
        // that is 22050 / 22050 = 1.0 s.
        Truth truth{static_cast<double>(track.samples.size()) / kRate, 0, script.pieces.size() > 1};
        for (qsizetype i = 0; i < script.pieces.size(); ++i) {
            if (i > 0) AppendSilence(track.samples, kCommaSeconds);
            const std::optional<std::vector<float>> piece =
                Speak(dir, script.voice, script.pieces[i]);
            if (!piece) return std::nullopt;
            track.samples.insert(track.samples.end(), piece->begin(), piece->end());
        }
        // Has to be read before the pause below is appended, or the pause would count as part of
        // the sentence.
        truth.end = static_cast<double>(track.samples.size()) / kRate;
        track.truths.push_back(truth);
        // A random pause is drawn only between sentences; after the last one the fixed silence
        // closes the track.
        AppendSilence(track.samples, &script == &kScripts.back() ? kLeadSeconds : pause(random));
    }
    return track;
}

// Pink noise from sox, the same each run (-R), scaled to kNoiseDb RMS.
std::optional<std::vector<float>> PinkNoise(const QString& dir, size_t count) {
    const QString raw = dir + QStringLiteral("/noise.f32");
    // The spare second makes up for QString::number, which keeps six significant digits and can
    // round the length down: 100.1234 s is passed on as 100.123. What is too much is cut off
    // below.
    const double seconds = static_cast<double>(count) / kRate + 1.0;
    // -n stands in for an input file, since synth makes the sound itself.
    if (!Run("sox", QStringList{"-R", "-n"} + FloatOutput(raw) +
                        QStringList{"synth", QString::number(seconds), "pinknoise"}))
        return std::nullopt;
    std::vector<float> noise = ReadFloats(raw);
    if (noise.size() < count) return std::nullopt;
    // Cut before the power is measured, so the RMS is that of exactly the samples returned.
    noise.resize(count);
    double power = 0;
    for (const float x : noise)
        power += static_cast<double>(x) * x;
    const double rms = std::sqrt(power / static_cast<double>(count));
    // -58 dB is an amplitude of 10^(-2.9), about 0.00126; noise that came with an RMS of 0.1 is
    // thus multiplied by about 0.0126. The result lies above kTrimAmplitude, so the truths must be
    // fixed before the noise is mixed in.
    const double gain = std::pow(10.0, kNoiseDb / 20.0) / rms;
    for (float& x : noise)
        x = static_cast<float>(x * gain);
    return noise;
}

// As the sound pass makes it: mono float chunks through its builder.
Envelope EnvelopeOf(const std::vector<float>& samples) {
    Envelope envelope;
    // One builder takes all chunks in order, as it would in a pass over a file.
    EnvelopeBuilder builder;
    for (size_t first = 0; first < samples.size(); first += kChunkFrames) {
        // A variable of its own because the span below needs an address to point at; it lives
        // until Add has returned. Mono sound has a single plane.
        const void* const plane = samples.data() + first;
        // Only the last chunk can be shorter than kChunkFrames. The start is worked out from the
        // index of the first sample, multiplying before dividing, so rounding errors do not add up
        // from chunk to chunk: frame 5512 starts at 5512 * 10,000,000 / 22050 = 2,499,773.
        builder.Add({.sample = SoundChunk::Sample::Float32,
                     .rate = kRate,
                     .channels = 1,
                     .frames = static_cast<qsizetype>(
                         std::min(samples.size() - first, static_cast<size_t>(kChunkFrames))),
                     .planes = std::span(&plane, 1),
                     .start = static_cast<MediaTime>(first) * kMediaTimePerSecond / kRate},
                    envelope.blocks);
    }
    // Comes after the last Add and gets the same list of blocks; only then is the envelope marked
    // complete.
    builder.Finish(envelope.blocks);
    envelope.complete = true;
    return envelope;
}

double Seconds(MediaTime time) {
    return static_cast<double>(time) / kMediaTimePerSecond;
}

constexpr double kGoalMs = 60.0;

// Result of comparing one threshold's sounds with the truths, filled in by ScoreOf.
struct Score {
    // Counts sounds, not sentences, so a sentence in two parts or a sound in a pause raises it.
    int found = 0;
    int missed = 0;      // no found sound overlaps the sentence
    int commaSplits = 0; // a sentence with a comma pause overlapped by more than one
    int joined = 0;      // found sounds that overlap more than one sentence
    // Start and end of each sentence found alone: one sound over it and no other.
    std::vector<double> errorsMs;

    // The counts together force a one-to-one match: as many sounds as sentences, none missed and
    // none joined leaves exactly one sound for each sentence. So errorsMs then holds both
    // boundaries of every sentence, and Max, evaluated last, leaves none out. The exact count also
    // catches a split sentence without a comma, which commaSplits ignores.
    bool MeetsGoal(size_t sentences) const {
        return found == static_cast<int>(sentences) && missed == 0 && commaSplits == 0 &&
               joined == 0 && Max(errorsMs) <= kGoalMs;
    }
};

// First notes every overlap from both sides, the sounds over each sentence and the number of
// sentences under each sound, then measures boundaries where the match is unambiguous.
Score ScoreOf(const std::vector<Truth>& truths, const QList<SubtitleCue>& sounds) {
    Score score;
    score.found = static_cast<int>(sounds.size());
    std::vector<std::vector<qsizetype>> soundsOfTruth;
    std::vector<int> truthsOfSound(static_cast<size_t>(sounds.size()), 0);
    for (const Truth& truth : truths) {
        // The reference holds only until the next emplace_back, so it must not be kept beyond this
        // round of the loop.
        std::vector<qsizetype>& overlapping = soundsOfTruth.emplace_back();
        for (qsizetype i = 0; i < sounds.size(); ++i) {
            // Touching is not overlapping: a sound from 1.8 to 2.5 s does not count for a sentence
            // from 1.0 to 1.8 s.
            if (Seconds(sounds[i].start) < truth.end && Seconds(sounds[i].end) > truth.start) {
                overlapping.push_back(i);
                ++truthsOfSound[static_cast<size_t>(i)];
            }
        }
        if (overlapping.empty()) ++score.missed;
        // A sentence counts once, however many parts it fell into.
        if (overlapping.size() > 1 && truth.comma) ++score.commaSplits;
    }
    score.joined = static_cast<int>(std::count_if(truthsOfSound.begin(), truthsOfSound.end(),
                                                  [](int count) { return count > 1; }));
    // Needs a loop of its own, because truthsOfSound is final only after all truths are seen. A
    // sound over sentences 1 and 2 still has a count of 1 while sentence 1 is handled.
    for (size_t t = 0; t < truths.size(); ++t) {
        if (soundsOfTruth[t].size() != 1) continue;
        const qsizetype only = soundsOfTruth[t].front();
        if (truthsOfSound[static_cast<size_t>(only)] != 1) continue;
        // Early and late weigh the same: a start found at 1.03 s for a true 1.00 s gives 30 ms.
        score.errorsMs.push_back(std::abs(Seconds(sounds[only].start) - truths[t].start) * 1000);
        score.errorsMs.push_back(std::abs(Seconds(sounds[only].end) - truths[t].end) * 1000);
    }
    return score;
}

// No value leaves the choice of the threshold to the finder.
const QList<std::pair<const char*, std::optional<double>>> kThresholds = {
    {"automatic", std::nullopt}, {"-30 dBFS", -30.0}, {"-40 dBFS", -40.0}, {"-50 dBFS", -50.0}};

void PrintAccuracy(const Track& track, const Envelope& envelope) {
    const int commas = static_cast<int>(std::count_if(track.truths.begin(), track.truths.end(),
                                                      [](const Truth& t) { return t.comma; }));
    std::printf("Speech: %zu sentences (%d with a comma pause), %.1f s, noise %.0f dBFS RMS\n",
                track.truths.size(), commas, static_cast<double>(track.samples.size()) / kRate,
                kNoiseDb);
    std::printf("%-10s %9s %5s %5s %6s %6s %11s %9s %6s %4s\n", "threshold", "used dBFS", "true",
                "found", "missed", "joined", "comma split", "median ms", "max ms", "goal");
    // All rows use the same envelope, so they differ by the threshold alone. The level printed is
    // the one the finder reports, which shows what the automatic choice came to.
    for (const auto& [name, threshold] : kThresholds) {
        PauseFinderOptions options;
        options.thresholdDb = threshold;
        const FoundSentences found = FindSentences(envelope, options, 0);
        const Score score = ScoreOf(track.truths, found.sounds);
        std::printf("%-10s %9.1f %5zu %5d %6d %6d %11d %9.0f %6.0f %4s\n", name, found.thresholdDb,
                    track.truths.size(), score.found, score.missed, score.joined, score.commaSplits,
                    Median(score.errorsMs), Max(score.errorsMs),
                    score.MeetsGoal(track.truths.size()) ? "met" : "no");
    }
}

void PrintBadInput(const std::vector<float>& noise) {
    std::printf("\nBad input, 60 s: sentences found and their longest (s)\n");
    std::printf("%-10s %22s %22s\n", "threshold", "silence", "pink noise alone");
    const Envelope silence = EnvelopeOf(std::vector<float>(noise.size(), 0.0f));
    const Envelope noiseOnly = EnvelopeOf(noise);
    for (const auto& [name, threshold] : kThresholds) {
        PauseFinderOptions options;
        options.thresholdDb = threshold;
        std::printf("%-10s", name);
        for (const Envelope* envelope : {&silence, &noiseOnly}) {
            const FoundSentences found = FindSentences(*envelope, options, 0);
            // Stays 0 when nothing is found.
            double longest = 0;
            for (const SubtitleCue& sound : found.sounds)
                longest = std::max(longest, Seconds(sound.end - sound.start));
            std::printf(" %14lld %7.1f", static_cast<long long>(found.sounds.size()), longest);
        }
        std::printf("\n");
    }
}

void PrintSpeed(const Envelope& envelope) {
    Envelope hour;
    // Whole copies of the track are appended, so the result may run past the hour by part of a
    // copy. The envelope must not be empty, or the loop would not end.
    while (hour.Covered() < 3600 * kMediaTimePerSecond)
        hour.blocks.append(envelope.blocks);
    std::vector<double> milliseconds;
    for (int round = 0; round < 11; ++round) {
        const auto begin = std::chrono::steady_clock::now();
        const FoundSentences found = FindSentences(hour, {}, 0);
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count());
        // Looked at after the clock was read, so printing is not timed.
        if (found.sounds.isEmpty()) std::printf("nothing found in the hour\n");
    }
    std::printf("\nFindSentences on an hour (automatic threshold): median %.1f ms\n",
                Median(milliseconds));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Holds the files of all sox and espeak-ng runs and removes them when main returns.
    QTemporaryDir dir;
    const std::optional<Track> spoken = SpokenTrack(dir.path());
    if (!spoken) {
        std::fprintf(stderr, "bench_pause_finder: needs espeak-ng and sox\n");
        return 1;
    }
    Track track = *spoken;
    const size_t minute = static_cast<size_t>(60 * kRate);
    // Long enough for both uses: mixed over the whole track below, and its first minute taken
    // alone for PrintBadInput.
    const std::optional<std::vector<float>> noise =
        PinkNoise(dir.path(), std::max(track.samples.size(), minute));
    if (!noise) return 1;
    // Changes the samples only; the truths keep the times measured on the clean speech.
    for (size_t i = 0; i < track.samples.size(); ++i)
        track.samples[i] += (*noise)[i];
    const Envelope envelope = EnvelopeOf(track.samples);

    PrintAccuracy(track, envelope);
    PrintBadInput(std::vector<float>(noise->begin(), noise->begin() + minute));
    PrintSpeed(envelope);
    return 0;
}
