#include "words/medium_alignment.h"

#include "words/speech_stretches.h"

bool AlignMedium(const QString& mediaPath, const QList<SentenceToAlign>& sentences,
                 WordAligner& aligner, SoundDecoder& decoder,
                 const std::function<void(qsizetype, WordTimes)>& aligned) {
    if (sentences.isEmpty()) return true;
    QList<SpeechStretches::Stretch> wanted;
    for (const SentenceToAlign& sentence : sentences)
        wanted.append(
            {std::max<MediaTime>(sentence.start - kWidening, 0), sentence.end + kWidening});
    SpeechStretches stretches(wanted, [&](qsizetype index, std::span<const qint16> samples,
                                          MediaTime start) {
        if (decoder.StopRequested()) return;
        const SentenceToAlign& sentence = sentences[index];
        aligned(index, aligner.Align(samples, start, sentence.start, sentence.end, sentence.text));
    });
    const SoundDecoding decoding =
        decoder.Decode(mediaPath, [&](const SoundChunk& chunk) { stretches.Add(chunk); });
    if (decoding.end != SoundDecoding::End::Complete) return false;
    stretches.Finish();
    return !decoder.StopRequested();
}
