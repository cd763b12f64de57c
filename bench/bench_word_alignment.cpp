// How close the word aligner puts each word's start and end to where
// festival spoke it, by both of festival's voices, clean and with pink noise
// or music 10 dB below the speech; and how fast it aligns, at the lowest
// priority, on one core.
//
//     bench_word_alignment
//
// Goals: clean speech ≥ 95 % of boundaries within 50 ms, ≥ 99 % within
// 100 ms, median ≤ 15 ms; with music ≥ 90 % within 50 ms; ≥ 20× real time.
//
// Then a whole transcript aligned at once (the Ctrl+D dialog's way by words):
// the sentences twice over, about a minute by each voice, with pauses of 0,
// 0.6 and 1.5 s between them in turn, in blocks of a minute; how close each
// word and each sentence's ends are, and how fast (CPU time of the process,
// decoding included).

#include "bench_support.h"
#include "platform/low_priority_tasks.h"
#include "speech_fixtures.h"
#include "words/medium_alignment.h"
#include "words/sentence_words.h"
#include "words/transcript_alignment.h"
#include "words/word_aligner.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <random>

namespace {

// Each text is both spoken by festival and handed to the aligner, which is what lets the two word
// lists be compared position by position. They are read with fromLatin1, so keep them to plain
// ASCII.
const char* const kSentences[] = {
    "The quick brown fox jumps over the lazy dog.",
    "Please ask Zorblax to bring the maps from the station.",
    "She sells sea shells by the sea shore every summer.",
    "We will meet at the library at half past seven tomorrow.",
    "Could you tell me the way to the nearest post office?",
    "My brother bought a new bicycle for his daughter last week.",
    "It rained all morning, so we stayed inside and read books.",
    "The train to Manchester leaves from platform number four.",
};

// The order matters: main uses the value as an index into its table of printed names.
enum class Noise { None, Pink, Music };

// CPU time of the calling thread alone, in seconds. Only the difference of two readings means
// anything, and time spent waiting or preempted by other work is not in it, which matters to a
// thread run at low priority.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// `samples` with `noise` added 10 dB below the speech's power.
QList<qint16> WithNoise(const QList<qint16>& samples, Noise noise, std::mt19937& random) {
    // Clean samples are returned before any random number is drawn, so the clean pass leaves the
    // generator as it was seeded.
    if (noise == Noise::None) return samples;
    // Starts as all zeros, which the music branch needs because it adds its three notes to each
    // element.
    std::vector<double> added(samples.size());
    std::normal_distribution<double> white(0.0, 1.0);
    double b0 = 0, b1 = 0, b2 = 0; // Paul Kellet's economy pink filter
    for (qsizetype i = 0; i < samples.size(); ++i) {
        if (noise == Noise::Pink) {
            const double w = white(random);
            // Three leaky sums of the same white sample, each forgetting at its own rate: b0 keeps
            // 99.8 % from one sample to the next, b2 only 57 %. Together they lift the low
            // frequencies, and the filter state has to carry over between samples for that.
            b0 = 0.99765 * b0 + w * 0.0990460;
            b1 = 0.96300 * b1 + w * 0.2965164;
            b2 = 0.57000 * b2 + w * 1.0526913;
            added[i] = b0 + b1 + b2 + w * 0.1848;
        } else {
            // Chords of three notes changing every half second, as a backing track.
            const double t = double(i) / WordAligner::kSampleRate;
            // The chord index steps every half second and wraps after two seconds: at t = 1.2 s,
            // int(2.4) % 4 is 2, so the root is 196 Hz.
            const int chord = int(t * 2) % 4;
            // The ratios below stack a third and a fifth on the root, so 220 Hz sounds with 277.2
            // and 330 Hz.
            const double roots[] = {220.0, 174.6, 196.0, 261.6};
            for (const double ratio : {1.0, 1.26, 1.5})
                added[i] += std::sin(2 * M_PI * roots[chord] * ratio * t);
        }
    }
    // Sums of squares over the same number of samples stand in for power, as the common divisor
    // cancels out in the ratio. They are doubles because the sums would soon outgrow an integer of
    // the samples' size.
    double speech = 0, other = 0;
    for (qsizetype i = 0; i < samples.size(); ++i) {
        speech += double(samples[i]) * samples[i];
        other += added[i] * added[i];
    }
    // 10 dB is a power ratio of 10, and power grows with the square of the gain, hence the root.
    // With speech 4000 and other 100 the gain is 2, which brings the noise to 400, a tenth of the
    // speech.
    const double gain = std::sqrt(speech / other / 10.0);
    QList<qint16> mixed(samples.size());
    // The sum can leave the 16-bit range, and converting such a double to qint16 is undefined, so
    // it is clamped first.
    for (qsizetype i = 0; i < samples.size(); ++i)
        mixed[i] = qint16(std::clamp(samples[i] + added[i] * gain, -32768.0, 32767.0));
    return mixed;
}

// Unlike CpuSeconds, this counts all threads of the process, so work done off the calling thread
// is charged too.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Percentage of errors no greater than `ms`, the limit itself included. An empty list divides zero
// by zero and gives NaN, as Median does.
double Within(const std::vector<double>& errorsMs, double ms) {
    return 100.0 *
           double(std::count_if(errorsMs.begin(), errorsMs.end(),
                                [ms](double e) { return e <= ms; })) /
           double(errorsMs.size());
}

// False when festival or a voice is missing.
bool WholeTranscript(const QString& dir, WordAligner& aligner) {
    // In seconds. The position in the passage picks the pause: the first three sentences get 0,
    // 0.6 and 1.5. As eight is no multiple of three, the second round starts at index 8 % 3 = 2,
    // so a sentence gets a different pause when it comes again.
    const double pauses[] = {0.0, 0.6, 1.5};
    std::vector<double> wordErrorsMs, sentenceErrorsMs;
    double audioSeconds = 0, cpuSeconds = 0;
    int missing = 0;
    for (const char* voice : {kDiphoneVoice, kHtsVoice}) {
        QList<Phrase> phrases;
        QStringList sentences;
        for (int round = 0; round < 2; ++round) {
            for (const char* text : kSentences) {
                sentences.append(QString::fromLatin1(text));
                phrases.append({sentences.last(), pauses[phrases.size() % 3]});
            }
        }
        // The voice is part of the file name, so the two passages do not share a file.
        const std::optional<SpokenSentence> passage = SpeakPassage(
            dir, QStringLiteral("passage-%1.wav").arg(QLatin1String(voice)), phrases, voice);
        if (!passage) return false;
        // Made anew for each voice and before the clock is read, so its construction is not in the
        // measured time.
        SoundDecoder decoder(SoundDecoder::Format::Speech);
        const double before = ProcessCpuSeconds();
        const std::optional<QList<WordTimes>> found =
            AlignTranscript(passage->path, sentences, aligner, decoder, kTranscriptBlock, {});
        cpuSeconds += ProcessCpuSeconds() - before;
        // The audio length is taken from the end of the last spoken word plus half a second, not
        // from the file.
        audioSeconds += passage->words.last().endSeconds + 0.5;
        // Runs through the words of the whole passage while `i` runs through the sentences. This
        // relies on SentenceWords splitting the texts into the same words as the passage lists.
        qsizetype word = 0;
        for (qsizetype i = 0; i < sentences.size(); ++i) {
            const qsizetype count = SentenceWords(sentences[i]).size();
            // No result at all, or too few entries, yields an empty list here, so such sentences
            // are counted as missing below.
            const WordTimes heard = found ? found->value(i) : WordTimes();
            if (heard.size() != count) {
                ++missing;
                // The words of a missed sentence must still be stepped over, or every later
                // sentence would be compared with the wrong words. If a first sentence of nine
                // words is missed, the next one starts at word 9.
                word += count;
                continue;
            }
            for (qsizetype w = 0; w < count; ++w, ++word) {
                const SpokenWord& truth = passage->words[word];
                // Both sides are brought to milliseconds: media time has 10,000 units to one,
                // spoken times are in seconds. A start heard at 12,340,000 against 1.2 s spoken is
                // |1234 - 1200| = 34 ms.
                const double startMs =
                    std::abs(double(heard[w].start) / 1e4 - truth.startSeconds * 1e3);
                const double endMs = std::abs(double(heard[w].end) / 1e4 - truth.endSeconds * 1e3);
                wordErrorsMs.push_back(startMs);
                wordErrorsMs.push_back(endMs);
                // The outer boundaries count in both lists, and a sentence of one word gives both
                // its start and its end.
                if (w == 0) sentenceErrorsMs.push_back(startMs);
                if (w == count - 1) sentenceErrorsMs.push_back(endMs);
            }
        }
    }
    std::printf("whole transcript  %zu word boundaries: %.1f %% within 50 ms, %.1f %% within "
                "100 ms, median %.1f ms; %zu sentence ends: %.1f %% within 100 ms, median %.1f ms; "
                "%d sentences not found; %.1fx real time\n",
                wordErrorsMs.size(), Within(wordErrorsMs, 50), Within(wordErrorsMs, 100),
                Median(wordErrorsMs), sentenceErrorsMs.size(), Within(sentenceErrorsMs, 100),
                Median(sentenceErrorsMs), missing, audioSeconds / cpuSeconds);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Comes before the aligner is made, so loading the model runs at the lowered priority as well.
    LowerThisThreadsPriority();
    WordAligner aligner;
    if (!aligner.Loaded()) {
        std::printf("the acoustic model could not be loaded\n");
        return 1;
    }
    // A fixed seed repeats the same noise from run to run, so figures can be compared. The
    // generator is passed by reference, so each sentence gets a fresh stretch of noise.
    std::mt19937 random(7);
    for (const Noise noise : {Noise::None, Noise::Pink, Noise::Music}) {
        std::vector<double> errorsMs;
        double audioSeconds = 0, cpuSeconds = 0;
        // `spoken` numbers the files of one noise pass, s0.wav to s15.wav for two voices of eight
        // sentences, and starts again with the next noise.
        int approximate = 0, spoken = 0;
        for (const char* voice : {kDiphoneVoice, kHtsVoice}) {
            for (const char* text : kSentences) {
                const QString name = QStringLiteral("s%1.wav").arg(spoken++);
                const std::optional<SpokenSentence> sentence =
                    SpeakWithFestival(dir.path(), name, QString::fromLatin1(text), voice);
                if (!sentence) {
                    std::printf("festival or a voice is missing\n");
                    return 1;
                }
                const QList<qint16> samples =
                    WithNoise(SpeechSamples(sentence->path), noise, random);
                // The aligner is given the spoken stretch widened by 0.1 s on each side. A first
                // word at 0.04 s would make the start negative, so it is raised to 0 in the call.
                const MediaTime start =
                    MediaTime((sentence->words.first().startSeconds - 0.1) * kMediaTimePerSecond);
                const MediaTime end =
                    MediaTime((sentence->words.last().endSeconds + 0.1) * kMediaTimePerSecond);
                // Speaking, reading and mixing are done by now, so only the alignment is timed.
                const double before = CpuSeconds();
                const WordTimes times = aligner.Align(samples, 0, std::max<MediaTime>(start, 0),
                                                      end, QString::fromLatin1(text));
                cpuSeconds += CpuSeconds() - before;
                audioSeconds += double(samples.size()) / WordAligner::kSampleRate;
                // Words can be paired only when the counts agree. A sentence skipped here still
                // counts in the speed, but shows in the accuracy only as fewer boundaries.
                if (times.size() != sentence->words.size()) continue;
                for (qsizetype i = 0; i < times.size(); ++i) {
                    approximate += times[i].approximate ? 1 : 0;
                    errorsMs.push_back(std::abs(double(times[i].start) / 1e4 -
                                                sentence->words[i].startSeconds * 1e3));
                    errorsMs.push_back(
                        std::abs(double(times[i].end) / 1e4 - sentence->words[i].endSeconds * 1e3));
                }
            }
        }
        // In the order of the Noise enumerators.
        const char* names[] = {"clean", "pink noise 10 dB", "music 10 dB"};
        std::printf("%-17s %zu boundaries: %.1f %% within 50 ms, %.1f %% within 100 ms, "
                    "median %.1f ms, %d words approximate; %.1fx real time\n",
                    names[int(noise)], errorsMs.size(), Within(errorsMs, 50), Within(errorsMs, 100),
                    Median(errorsMs), approximate, audioSeconds / cpuSeconds);
    }
    if (!WholeTranscript(dir.path(), aligner)) {
        std::printf("festival or a voice is missing\n");
        return 1;
    }
    return 0;
}
