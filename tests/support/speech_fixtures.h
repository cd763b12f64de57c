#pragma once
// Speech made at test time by festival, whose utterance tells where each word
// begins and ends: a ground truth for the word alignment.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct SpokenWord {
    QString word;
    double startSeconds = 0;
    double endSeconds = 0;
};

struct SpokenSentence {
    QString path; // a 16 kHz mono WAV
    QList<SpokenWord> words;
};

// festival's voices as its Scheme names them.
inline constexpr const char* kDiphoneVoice = "voice_kal_diphone";
inline constexpr const char* kHtsVoice = "voice_cmu_us_slt_arctic_hts";

// Speaks `text` (no double quotes or backslashes in it) with `voice` into
// <dir>/<name>; nothing when festival or the voice is missing.
// The sound of the file at `path` as the aligner takes it: 16 kHz mono 16-bit.
QList<qint16> SpeechSamples(const QString& path);

std::optional<SpokenSentence> SpeakWithFestival(const QString& dir, const QString& name,
                                                const QString& text,
                                                const char* voice = kDiphoneVoice);

// A passage spoken phrase by phrase, each phrase followed by the silence
// chosen for it, so its pauses fall where the test wants them, not where the
// punctuation is; each phrase is cut close around its words (the silence
// after it is all there is), with half a second of silence before the first.
// The words' times are in the passage.
struct Phrase {
    QString text;
    double pauseAfterSeconds = 0;
};
std::optional<SpokenSentence> SpeakPassage(const QString& dir, const QString& name,
                                           const QList<Phrase>& phrases,
                                           const char* voice = kDiphoneVoice);

// Four sentences whose pauses mislead: a long pause (1.4 s) in the middle of
// the second, none between the second and the third, 0.7 s between the
// others. `sentences` is the transcript; `spans` where each was spoken.
struct SpokenSpan {
    double startSeconds = 0;
    double endSeconds = 0;
};
struct SpokenTranscript {
    QString path;
    QStringList sentences;
    QList<SpokenSpan> spans;
};
std::optional<SpokenTranscript> SpeakMisleadingTranscript(const QString& dir, const QString& name);
