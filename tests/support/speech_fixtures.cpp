/*
 * Makes recordings whose word times are known, by running festival on a generated Scheme script
 * and reading the times it prints. SpeakPassage joins several such recordings into one sample list
 * and moves each word's times along with its samples. SpeakMisleadingTranscript then groups a
 * passage's words into sentences. A failure at a lower level comes up through the others as
 * nullopt. Scripts and phrase recordings stay in the caller's folder beside the result.
 */
#include "speech_fixtures.h"

#include "platform/sound_decoder.h"
#include "words/sentence_words.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

std::optional<SpokenSentence> SpeakWithFestival(const QString& dir, const QString& name,
                                                const QString& text, const char* voice) {
    if (QStandardPaths::findExecutable(QStringLiteral("festival")).isEmpty()) return std::nullopt;
    SpokenSentence spoken{QDir(dir).filePath(name), {}};
    const QString script = QDir(dir).filePath(name + QStringLiteral(".scm"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly)) return std::nullopt;
    // One arg() call fills the three places in a single pass, so a "%3" inside `text` is not
    // replaced in turn. Text and path land unescaped in Scheme strings, so neither may hold a
    // quote or backslash.
    file.write(QStringLiteral("(%1)\n"
                              "(set! utt (utt.synth (Utterance Text \"%2\")))\n"
                              "(utt.save.wave utt \"%3\" 'riff)\n"
                              "(mapcar (lambda (w) (format t \"%s %f %f\\n\" (item.name w)"
                              " (item.feat w \"word_start\") (item.feat w \"word_end\")))"
                              " (utt.relation.items utt 'Word))\n")
                   .arg(QLatin1String(voice), text, spoken.path)
                   .toUtf8());
    // Closing flushes the script to disk before festival reads it.
    file.close();
    QProcess festival;
    festival.start(QStringLiteral("festival"), {QStringLiteral("-b"), script});
    if (!festival.waitForFinished(60000) || festival.exitCode() != 0) return std::nullopt;
    const QStringList lines =
        QString::fromUtf8(festival.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(u' ');
        // Output of any other shape is skipped; "books 0.81 1.2" gives one word with its start and
        // end.
        if (fields.size() != 3) continue;
        spoken.words.append({fields[0], fields[1].toDouble(), fields[2].toDouble()});
    }
    // SpeakPassage takes first() and last() of the words, so an empty list must not get through.
    if (spoken.words.isEmpty() || !QFileInfo(spoken.path).isFile()) return std::nullopt;
    return spoken;
}

namespace {

constexpr int kPassageRate = 16000;

QByteArray WavBytes(const QList<qint16>& samples) {
    const auto le = [](quint32 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out.append(char((value >> (8 * i)) & 0xff));
        return out;
    };
    QByteArray data;
    for (const qint16 sample : samples)
        data.append(le(quint16(sample), 2));
    // 36 is what follows the size field besides the samples: 4 for "WAVE", 8 + 16 for the format
    // chunk, 8 for the data chunk's header. One second of sound has 32000 bytes of data, so the
    // RIFF size is 32036.
    return "RIFF" + le(quint32(36 + data.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) +
           le(1, 2) + le(kPassageRate, 4) + le(kPassageRate * 2, 4) + le(2, 2) + le(16, 2) +
           "data" + le(quint32(data.size()), 4) + data;
}

} // namespace

// Copies each chunk, so the samples outlive the callback. The decoder's result isn't looked at:
// with no chunks the list is empty, which SpeakPassage turns into nullopt at its `first >= last`
// check.
QList<qint16> SpeechSamples(const QString& path) {
    QList<qint16> samples;
    SoundDecoder decoder(SoundDecoder::Format::Speech);
    decoder.Decode(path, [&](const SoundChunk& chunk) {
        const auto* data = static_cast<const qint16*>(chunk.planes[0]);
        samples.append(QList<qint16>(data, data + chunk.frames));
    });
    return samples;
}

std::optional<SpokenSentence> SpeakPassage(const QString& dir, const QString& name,
                                           const QList<Phrase>& phrases, const char* voice) {
    // Around each phrase's words: the breath of a plosive or a fading vowel.
    constexpr double kEdge = 0.03;
    SpokenSentence passage{QDir(dir).filePath(name), {}};
    QList<qint16> samples(kPassageRate / 2, 0);
    for (qsizetype i = 0; i < phrases.size(); ++i) {
        const std::optional<SpokenSentence> spoken = SpeakWithFestival(
            dir, QStringLiteral("%1.phrase%2.wav").arg(name).arg(i), phrases[i].text, voice);
        if (!spoken) return std::nullopt;
        const QList<qint16> phrase = SpeechSamples(spoken->path);
        const double from = std::max(spoken->words.first().startSeconds - kEdge, 0.0);
        const qsizetype first = qsizetype(from * kPassageRate);
        const qsizetype last = std::min(
            qsizetype((spoken->words.last().endSeconds + kEdge) * kPassageRate), phrase.size());
        if (first >= last) return std::nullopt;
        // Taken before the phrase is appended, and from the whole sample `first`, so that times
        // match the actual cut. With 8000 samples so far and `first` at 3200, `at` is 0.5 - 0.2 =
        // 0.3, and a word at 0.23 s moves to 0.53 s.
        const double at = double(samples.size()) / kPassageRate - double(first) / kPassageRate;
        for (const SpokenWord& word : spoken->words)
            passage.words.append({word.word, word.startSeconds + at, word.endSeconds + at});
        samples.append(phrase.mid(first, last - first));
        // The kept edges add to the pause: 0.7 s of zeros leaves up to 0.76 s between the words on
        // either side.
        samples.append(QList<qint16>(qsizetype(phrases[i].pauseAfterSeconds * kPassageRate), 0));
    }
    QFile file(passage.path);
    if (!file.open(QIODevice::WriteOnly) || file.write(WavBytes(samples)) < 0) return std::nullopt;
    return passage;
}

std::optional<SpokenTranscript> SpeakMisleadingTranscript(const QString& dir, const QString& name) {
    const QList<Phrase> phrases{
        {QStringLiteral("Good morning everyone."), 0.7},
        {QStringLiteral("Please open your books"), 1.4},
        {QStringLiteral("and turn to the first page."), 0.0},
        {QStringLiteral("We will read the story together."), 0.7},
        {QStringLiteral("Listen carefully."), 0.5},
    };
    const std::optional<SpokenSentence> spoken = SpeakPassage(dir, name, phrases);
    if (!spoken) return std::nullopt;
    SpokenTranscript transcript{
        spoken->path,
        {QStringLiteral("Good morning everyone."),
         QStringLiteral("Please open your books and turn to the first page."),
         QStringLiteral("We will read the story together."), QStringLiteral("Listen carefully.")},
        {}};
    // Walks the spoken words in step with the transcript: a first sentence of 3 words takes 0 to
    // 2, and a second of 10 takes 3 to 12. `word + count - 1` relies on each sentence having at
    // least one word.
    qsizetype word = 0;
    for (const QString& sentence : transcript.sentences) {
        const qsizetype count = SentenceWords(sentence).size();
        if (word + count > spoken->words.size()) return std::nullopt;
        transcript.spans.append(
            {spoken->words[word].startSeconds, spoken->words[word + count - 1].endSeconds});
        word += count;
    }
    // Words left over mean that festival and SentenceWords split the text differently, so the
    // spans can't be relied on.
    if (word != spoken->words.size()) return std::nullopt;
    return transcript;
}
