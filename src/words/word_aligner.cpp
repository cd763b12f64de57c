/*
 * Times the words of a sentence by forced alignment. Align pads the samples with silence where the
 * margin is short, Decode turns the words into dictionary entries and a one-sentence grammar and
 * reads the times from the decoder's best path, and SpreadByLetters estimates them when Decode
 * gives nothing. The decoder is the shared state: words added by EntryOf stay in it for later
 * sentences, while each Decode sets its grammar anew.
 */
#include "words/word_aligner.h"

#include "words/ipa_phones.h"

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/err.h>

#include <QProcess>
#include <QRegularExpression>

namespace {

constexpr const char* kSearch = "sentence";
// Silence the model needs on either side of the speech to tell it from the
// first and last words: a range at the medium's start or end lacks it.
constexpr MediaTime kLeastSilence = kMediaTimePerSecond / 2;
// How long espeak-ng may take to spell one word.
constexpr int kSpellerMs = 5000;
// Wide enough that a sentence aligns whatever the voice; narrower beams left
// sentences without a path to the grammar's end.
constexpr const char* kBeam = "1e-200";

// A word as the dictionary writes it: lower case, a plain apostrophe.
QString DictionaryForm(const QString& word) {
    return word.toLower().replace(u'\u2019', u'\'');
}

// A dictionary name that the grammar's parser takes as a plain word.
QByteArray GrammarName(const QString& form) {
    // Other characters could break the grammar's syntax, so such a word is named by the hex of its
    // UTF-8: "café" becomes "w_636166c3a9", while "don't" stays as it is.
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9']+$"));
    if (plain.match(form).hasMatch()) return form.toLatin1();
    return "w_" + form.toUtf8().toHex();
}

} // namespace

void WordAligner::FreeDecoder::operator()(ps_decoder_s* decoder) const {
    ps_free(decoder);
}

WordAligner::Model WordAligner::DefaultModel() {
    const QString folder = QStringLiteral("/usr/share/pocketsphinx/model/en-us/");
    return {folder + QStringLiteral("en-us"), folder + QStringLiteral("cmudict-en-us.dict"),
            QStringLiteral("espeak-ng")};
}

WordAligner::WordAligner(const Model& model) : m_speller(model.speller) {
    err_set_logfp(nullptr); // pocketsphinx reports every step on stderr
    const QByteArray acoustic = model.acoustic.toLocal8Bit();
    const QByteArray dictionary = model.dictionary.toLocal8Bit();
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.constData(), "-dict",
                                   dictionary.constData(), "-beam", kBeam, "-wbeam", kBeam,
                                   "-pbeam", kBeam, "-remove_silence", "no", nullptr);
    if (!config) return;
    // When the model cannot be loaded, ps_init gives null and m_decoder stays empty, which
    // Loaded() reports and Decode checks first. The decoder keeps its own reference to the
    // configuration, so ours is released either way.
    m_decoder.reset(ps_init(config));
    cmd_ln_free_r(config);
}

WordAligner::~WordAligner() = default;

WordTimes WordAligner::Align(std::span<const qint16> samples, MediaTime samplesStart,
                             MediaTime rangeStart, MediaTime rangeEnd, const QString& sentence) {
    const QList<SentenceWord> words = SentenceWords(sentence);
    if (words.isEmpty()) return {};
    const auto samplesFor = [](MediaTime time) {
        return qsizetype(std::max<MediaTime>(time, 0) * kSampleRate / kMediaTimePerSecond);
    };
    const MediaTime samplesEnd =
        samplesStart + MediaTime(samples.size()) * kMediaTimePerSecond / kSampleRate;
    // Only the missing part of the half second is added. With samples beginning 0.1 s before the
    // range, 0.4 s is missing, so before is 6400 samples; a margin of half a second or more gives
    // zero or less, which samplesFor clamps to 0.
    const qsizetype before = samplesFor(kLeastSilence - (rangeStart - samplesStart));
    const qsizetype after = samplesFor(kLeastSilence - (samplesEnd - rangeEnd));
    // Declared outside the block because samples becomes a view of its buffer and Decode still
    // reads it.
    QList<qint16> padded;
    if (before > 0 || after > 0) {
        padded.fill(0, before);
        padded.append(QList<qint16>(samples.begin(), samples.end()));
        padded.append(QList<qint16>(after, 0));
        samples = padded;
        // Computed from the samples really added, so that frame 0 of the padded sound still maps
        // to the right time in the medium.
        samplesStart -= MediaTime(before) * kMediaTimePerSecond / kSampleRate;
    }
    if (std::optional<WordTimes> times = Decode(samples, samplesStart, words)) return *times;
    return SpreadByLetters(words, rangeStart, rangeEnd);
}

std::optional<WordTimes> WordAligner::Decode(std::span<const qint16> samples,
                                             MediaTime samplesStart,
                                             const QList<SentenceWord>& words) {
    if (!m_decoder || samples.empty()) return std::nullopt;
    ps_decoder_t* decoder = m_decoder.get();
    QByteArray grammar = "#JSGF V1.0;\ngrammar sentence;\npublic <sentence> =";
    QList<QByteArray> names;
    // Entries come before the grammar, since the decoder refuses a grammar with a word its
    // dictionary lacks. One word without a pronunciation gives up the whole sentence. names stays
    // parallel to words.
    for (const SentenceWord& word : words) {
        std::optional<QByteArray> name = EntryOf(word.text);
        if (!name) return std::nullopt;
        grammar += ' ' + *name;
        names.append(*name);
    }
    grammar += " ;\n";
    if (ps_set_jsgf_string(decoder, kSearch, grammar.constData()) < 0 ||
        ps_set_search(decoder, kSearch) < 0 || ps_start_utt(decoder) < 0)
        return std::nullopt;
    const int processed = ps_process_raw(decoder, samples.data(), samples.size(), FALSE, TRUE);
    // The utterance is ended even when processing failed; left open, it would make the next
    // ps_start_utt fail.
    if (ps_end_utt(decoder) < 0 || processed < 0) return std::nullopt;
    int score = 0;
    if (!ps_get_hyp(decoder, &score)) return std::nullopt;

    // The path's words, fillers and silence left out, must be the sentence's.
    WordTimes times;
    for (const PathWord& word : BestPath()) {
        // A segment counts only when it is the next expected word, so times.size() is also the
        // index of that word. A path that lacks a word leaves times short, and the check after the
        // loop rejects it.
        if (times.size() >= names.size() || word.name != names[times.size()]) continue;
        // lastFrame is included, hence the + 1: frames 10 to 24 give 0.10 s to 0.25 s. The text is
        // the sentence's own spelling, not the dictionary name.
        times.append({words[times.size()].text, samplesStart + word.firstFrame * kFrame,
                      samplesStart + (word.lastFrame + 1) * kFrame, false});
    }
    if (times.size() != words.size()) return std::nullopt;
    return times;
}

QList<WordAligner::PathWord> WordAligner::BestPath() const {
    QList<PathWord> path;
    // ps_seg_next frees the iterator when it reaches the end; leaving this loop early would need
    // ps_seg_free.
    for (ps_seg_t* segment = ps_seg_iter(m_decoder.get()); segment;
         segment = ps_seg_next(segment)) {
        PathWord word{ps_seg_word(segment)};
        // "read(2)" becomes "read", so that it compares equal to the name in the grammar.
        if (const qsizetype alternative = word.name.indexOf('('); alternative > 0)
            word.name.truncate(alternative);
        ps_seg_frames(segment, &word.firstFrame, &word.lastFrame);
        path.append(word);
    }
    return path;
}

std::optional<QByteArray> WordAligner::EntryOf(const QString& word) {
    const QString form = DictionaryForm(word);
    const QByteArray name = GrammarName(form);
    if (char* phones = ps_lookup_word(m_decoder.get(), name.constData())) {
        ckd_free(phones);
        return name;
    }
    const std::optional<QString> ipa = Spell(form);
    const std::optional<QString> phones = ipa ? IpaToPhones(*ipa) : std::nullopt;
    if (!phones) return std::nullopt;
    // FALSE leaves the active search as it is, because Decode sets a new grammar afterwards. Once
    // added, the word is found by the lookup above, so the speller runs once for it in an
    // aligner's life.
    if (ps_add_word(m_decoder.get(), name.constData(), phones->toLatin1().constData(), FALSE) < 0)
        return std::nullopt;
    return name;
}

std::optional<QString> WordAligner::Spell(const QString& word) const {
    QProcess speller;
    speller.start(m_speller, {QStringLiteral("-q"), QStringLiteral("--ipa"), QStringLiteral("-v"),
                              QStringLiteral("en-us"), word});
    // Also false when the program could not be started. After a timeout the process is killed and
    // waited for, so it is not left running.
    if (!speller.waitForFinished(kSpellerMs) || speller.exitStatus() != QProcess::NormalExit ||
        speller.exitCode() != 0) {
        speller.kill();
        speller.waitForFinished(kSpellerMs);
        return std::nullopt;
    }
    const QString ipa = QString::fromUtf8(speller.readAllStandardOutput()).trimmed();
    if (ipa.isEmpty()) return std::nullopt;
    return ipa;
}

// Each boundary is computed from the running letter count, so a word ends exactly where the next
// begins and rounding never adds up. "Good morning" over 0 to 22000000 has 4 + 7 letters: the
// first word gets 0 to 8000000, the second 8000000 to 22000000. A reversed range puts every word
// at start with no length.
WordTimes SpreadByLetters(const QList<SentenceWord>& words, MediaTime start, MediaTime end) {
    qint64 letters = 0;
    for (const SentenceWord& word : words)
        letters += word.text.size();
    WordTimes times;
    if (letters == 0) return times;
    const MediaTime length = std::max<MediaTime>(end - start, 0);
    qint64 before = 0;
    for (const SentenceWord& word : words) {
        const MediaTime from = start + length * before / letters;
        before += word.text.size();
        times.append({word.text, from, start + length * before / letters, true});
    }
    return times;
}
