#pragma once
// Where each word of a sentence lies in its sound, found by pocketsphinx: the
// sound of the sentence's range, widened a little, is decoded against a
// grammar that allows exactly the sentence's words in their order, with
// silence or noise between any two of them. Beams are wide (a sentence must
// align, even when the voice is unlike the model's), and silence is kept, so
// frame numbers stay times.
//
// A word missing from the model's dictionary is spelled by `espeak-ng --ipa`
// and its IPA mapped to the model's phones (ipa_phones.h). A sentence that
// still cannot be aligned has its words spread by their letters over the range
// and marked approximate. One aligner belongs to one thread at a time; making
// one loads the model (about half a second).

#include "words/sentence_words.h"
#include "words/word_times.h"

#include <QString>

#include <memory>
#include <span>

struct ps_decoder_s;

class WordAligner {
  public:
    // Times made by another version are aligned again.
    static constexpr int kVersion = 1;
    // What Align takes: 16 kHz mono 16-bit samples.
    static constexpr int kSampleRate = 16000;

    struct Model {
        QString acoustic;   // the folder of the acoustic model
        QString dictionary; // the pronouncing dictionary
        QString speller;    // the program that writes a word in IPA
    };
    // Debian's US English model and espeak-ng.
    static Model DefaultModel();

    explicit WordAligner(const Model& model = DefaultModel());
    ~WordAligner();
    WordAligner(const WordAligner&) = delete;
    WordAligner& operator=(const WordAligner&) = delete;

    // The model could be loaded; without it every sentence is spread by letters.
    bool Loaded() const { return m_decoder != nullptr; }

    // The words of `sentence`, spoken within [rangeStart, rangeEnd) of the
    // medium; `samples` begin at `samplesStart` and cover the range widened a
    // little on both sides.
    WordTimes Align(std::span<const qint16> samples, MediaTime samplesStart, MediaTime rangeStart,
                    MediaTime rangeEnd, const QString& sentence);

    // The dictionary's name of `word`, added with espeak-ng's pronunciation
    // when the dictionary lacks it; nothing when it cannot be pronounced.
    std::optional<QByteArray> EntryOf(const QString& word);
    // The loaded model with every word EntryOf has added, for searches of
    // other shapes; null when the model could not be loaded.
    ps_decoder_s* Decoder() const { return m_decoder.get(); }

    // A word of the decoder's best path after an utterance: its dictionary
    // name (an alternative pronunciation under its word's name) and its
    // frames, 100 a second from the utterance's start, the last included.
    struct PathWord {
        QByteArray name;
        int firstFrame = 0;
        int lastFrame = 0;
    };
    static constexpr MediaTime kFrame = kMediaTimePerSecond / 100;
    // Silence and fillers included.
    QList<PathWord> BestPath() const;

  private:
    struct FreeDecoder {
        void operator()(ps_decoder_s* decoder) const;
    };

    std::optional<WordTimes> Decode(std::span<const qint16> samples, MediaTime samplesStart,
                                    const QList<SentenceWord>& words);
    std::optional<QString> Spell(const QString& word) const;

    QString m_speller;
    std::unique_ptr<ps_decoder_s, FreeDecoder> m_decoder;
};

// The words spread over [start, end) by their letters, each marked approximate.
WordTimes SpreadByLetters(const QList<SentenceWord>& words, MediaTime start, MediaTime end);
