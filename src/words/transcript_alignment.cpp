#include "words/transcript_alignment.h"

#include "words/sentence_words.h"

#include <pocketsphinx.h>
#include <sphinxbase/fsg_model.h>

#include <algorithm>
#include <memory>

namespace {

constexpr const char* kSearch = "transcript";
constexpr qint64 kSamplesPerSecond = WordAligner::kSampleRate;
// Words spoken a second at most, and a few more: the grammar of a block must
// not run out before the block's sound does.
constexpr qint64 kWordsPerSecond = 5;
constexpr qsizetype kSpareWords = 10;
// A block starts again this much before the first word that its neighbour
// found but could not keep.
constexpr MediaTime kLead = kMediaTimePerSecond * 3 / 10;

struct FreeFsg {
    void operator()(fsg_model_t* fsg) const { fsg_model_free(fsg); }
};

} // namespace

TranscriptAligner::TranscriptAligner(WordAligner& aligner, const QStringList& sentences,
                                     MediaTime block, Stopped stopped)
    : m_aligner(aligner), m_sentenceCount(sentences.size()),
      m_blockSamples(block * kSamplesPerSecond / kMediaTimePerSecond),
      m_stopped(std::move(stopped)) {
    if (!m_aligner.Loaded()) return;
    for (qsizetype sentence = 0; sentence < sentences.size(); ++sentence) {
        for (const SentenceWord& word : SentenceWords(sentences[sentence])) {
            if (m_stopped()) return;
            if (std::optional<QByteArray> name = m_aligner.EntryOf(word.text))
                m_words.append({word.text, *name, sentence, {}});
        }
    }
}

void TranscriptAligner::Add(const SoundChunk& chunk) {
    if (!m_started) {
        m_origin = chunk.start.value_or(0);
        m_started = true;
    }
    if (Done() || chunk.planes.empty()) return;
    const auto* samples = static_cast<const qint16*>(chunk.planes[0]);
    const qsizetype count = chunk.frames * chunk.channels;
    const qsizetype before = m_samples.size();
    m_samples.resize(before + count);
    std::copy_n(samples, count, m_samples.data() + before);
    AlignBlocks(false);
}

void TranscriptAligner::Finish() {
    AlignBlocks(true);
}

void TranscriptAligner::AlignBlocks(bool toTheEnd) {
    while (!Done() && !m_stopped()) {
        const qint64 available = m_kept + m_samples.size() - m_next;
        if (available >= m_blockSamples)
            AlignBlock(m_blockSamples, false);
        else if (toTheEnd && available > 0)
            AlignBlock(available, true);
        else
            break;
        if (m_next > m_kept) {
            m_samples.remove(0, std::min<qint64>(m_next - m_kept, m_samples.size()));
            m_kept = m_next;
        }
    }
}

void TranscriptAligner::AlignBlock(qint64 count, bool last) {
    const qint64 from = m_next;
    const qint64 to = from + count;
    const qsizetype words = qsizetype(count / kSamplesPerSecond * kWordsPerSecond) + kSpareWords;
    const std::optional<QList<Heard>> found =
        Decode(std::span(m_samples.constData() + (from - m_kept), size_t(count)), from, words);
    if (!found) {
        // The block could not be searched at all: it is passed over.
        m_next = to;
        return;
    }
    // Words ending in the block's last two seconds (its last quarter, when
    // shorter) may have been cut or crowded by its end.
    const qint64 unsureSamples = std::min(2 * kSamplesPerSecond, m_blockSamples / 4);
    const MediaTime unsure = unsureSamples * kMediaTimePerSecond / kSamplesPerSecond;
    const MediaTime keptUntil = last ? TimeOf(to) : TimeOf(to) - unsure;
    qsizetype kept = 0;
    while (kept < found->size() && (*found)[kept].end <= keptUntil)
        ++kept;
    for (qsizetype i = 0; i < kept; ++i)
        m_words[m_nextWord + i].heard = (*found)[i];
    m_nextWord += kept;

    if (last)
        m_next = to;
    else if (kept > 0)
        m_next = SampleAt((*found)[kept - 1].end);
    else if (!found->isEmpty() && SampleAt(found->first().start - kLead) > from)
        m_next = SampleAt(found->first().start - kLead);
    else if (!found->isEmpty())
        m_next = from + count / 2; // a word from the block's start to its end: not speech
    else
        m_next = to - unsureSamples; // a word may begin at the very end
}

std::optional<QList<TranscriptAligner::Heard>>
TranscriptAligner::Decode(std::span<const qint16> samples, qint64 first, qsizetype words) {
    ps_decoder_t* decoder = m_aligner.Decoder();
    words = std::min(words, m_words.size() - m_nextWord);
    if (!decoder || words <= 0) return std::nullopt;

    // States 0..words along the text, then the final state, reached from
    // each word's end (or from the start) without a word.
    const int end = int(words) + 1;
    const std::unique_ptr<fsg_model_t, FreeFsg> fsg(
        fsg_model_init(kSearch, ps_get_logmath(decoder), 1.0F, end + 1));
    fsg->start_state = 0;
    fsg->final_state = end;
    fsg_model_null_trans_add(fsg.get(), 0, end, 0);
    for (int i = 0; i < int(words); ++i) {
        const int word = fsg_model_word_add(fsg.get(), m_words[m_nextWord + i].name.constData());
        fsg_model_trans_add(fsg.get(), i, i + 1, 0, word);
        fsg_model_null_trans_add(fsg.get(), i + 1, end, 0);
    }
    if (ps_set_fsg(decoder, kSearch, fsg.get()) < 0 || ps_set_search(decoder, kSearch) < 0 ||
        ps_start_utt(decoder) < 0)
        return std::nullopt;
    // Handed over whole: the decoder's frames count from the block's start
    // only then, and its cepstral mean is the block's own.
    if (ps_process_raw(decoder, samples.data(), samples.size(), FALSE, TRUE) < 0) {
        ps_end_utt(decoder);
        return std::nullopt;
    }
    if (ps_end_utt(decoder) < 0) return std::nullopt;
    int score = 0;
    if (!ps_get_hyp(decoder, &score)) return QList<Heard>();

    // The path's words, fillers and silence left out, in the text's order.
    const MediaTime start = TimeOf(first);
    QList<Heard> heard;
    for (const WordAligner::PathWord& word : m_aligner.BestPath()) {
        if (heard.size() >= words || word.name != m_words[m_nextWord + heard.size()].name) continue;
        heard.append({start + word.firstFrame * WordAligner::kFrame,
                      start + (word.lastFrame + 1) * WordAligner::kFrame});
    }
    return heard;
}

MediaTime TranscriptAligner::TimeOf(qint64 sample) const {
    return m_origin + sample * kMediaTimePerSecond / kSamplesPerSecond;
}

qint64 TranscriptAligner::SampleAt(MediaTime time) const {
    return (time - m_origin) * kSamplesPerSecond / kMediaTimePerSecond;
}

QList<WordTimes> TranscriptAligner::Sentences() const {
    QList<WordTimes> sentences(m_sentenceCount);
    QList<bool> whole(m_sentenceCount, true);
    for (qsizetype i = 0; i < m_words.size(); ++i) {
        const Word& word = m_words[i];
        if (i >= m_nextWord) {
            whole[word.sentence] = false;
            continue;
        }
        sentences[word.sentence].append({word.text, word.heard.start, word.heard.end, false});
    }
    for (qsizetype i = 0; i < m_sentenceCount; ++i) {
        if (!whole[i]) sentences[i].clear();
    }
    return sentences;
}

MediaTime TranscriptAligner::Reached() const {
    return TimeOf(m_next);
}

std::optional<QList<WordTimes>>
AlignTranscript(const QString& mediaPath, const QStringList& sentences, WordAligner& aligner,
                SoundDecoder& decoder, MediaTime block,
                const std::function<void(MediaTime reached)>& progress) {
    TranscriptAligner transcript(aligner, sentences, block,
                                 [&decoder] { return decoder.StopRequested(); });
    MediaTime reached = 0;
    const auto report = [&] {
        if (transcript.Reached() == reached) return;
        reached = transcript.Reached();
        if (progress) progress(reached);
    };
    // Once the whole text is found, the rest of the sound is not needed.
    bool done = transcript.Done();
    const SoundDecoding decoding = done ? SoundDecoding{SoundDecoding::End::Complete, {}}
                                        : decoder.Decode(mediaPath, [&](const SoundChunk& chunk) {
                                              if (done) return;
                                              transcript.Add(chunk);
                                              report();
                                              done = transcript.Done();
                                              if (done) decoder.RequestStop();
                                          });
    if (!done) {
        if (decoding.end != SoundDecoding::End::Complete) return std::nullopt;
        transcript.Finish();
        report();
        if (decoder.StopRequested()) return std::nullopt;
    }
    return transcript.Sentences();
}
