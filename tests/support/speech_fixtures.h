#pragma once
// Speech made at test time by festival, whose utterance tells where each word
// begins and ends: a ground truth for the word alignment.

#include <QList>
#include <QString>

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
std::optional<SpokenSentence> SpeakWithFestival(const QString& dir, const QString& name,
                                                const QString& text,
                                                const char* voice = kDiphoneVoice);
