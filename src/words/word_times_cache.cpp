/*
 * Stores aligned sentences as one JSON file per key and reads them back. Save and Load mirror each
 * other through ObjectOf and SentenceFrom, and the aligner's version written at the root decides
 * whether an entry is used at all. FindWords then looks a sentence up in the loaded list.
 */
#include "words/word_times_cache.h"

#include "platform/utf16_text_file.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

// Missing or non-integer times become -1 and are refused. One malformed word rejects its whole
// sentence, because a shorter list would shift the indexes of the words after it.
std::optional<AlignedSentence> SentenceFrom(const QJsonObject& object) {
    AlignedSentence aligned;
    aligned.sentence = {object.value(u"start").toInteger(-1), object.value(u"end").toInteger(-1),
                        object.value(u"text").toString()};
    if (aligned.sentence.start < 0 || aligned.sentence.end < aligned.sentence.start)
        return std::nullopt;
    for (const QJsonValue& value : object.value(u"words").toArray()) {
        const QJsonArray word = value.toArray();
        if (word.size() != 4 || !word[0].isString() || !word[3].isBool()) return std::nullopt;
        const MediaTime start = word[1].toInteger(-1);
        const MediaTime end = word[2].toInteger(-1);
        if (start < 0 || end < start) return std::nullopt;
        aligned.words.append({word[0].toString(), start, end, word[3].toBool()});
    }
    return aligned;
}

QJsonObject ObjectOf(const AlignedSentence& aligned) {
    QJsonArray words;
    // SentenceFrom reads these four values by position, so the order here and there must change
    // together.
    for (const WordTime& word : aligned.words)
        words.append(QJsonArray{word.word, word.start, word.end, word.approximate});
    return {{QStringLiteral("start"), aligned.sentence.start},
            {QStringLiteral("end"), aligned.sentence.end},
            {QStringLiteral("text"), aligned.sentence.text},
            {QStringLiteral("words"), words}};
}

} // namespace

// Nothing means the sentence is unknown; an empty list means it is known but has no words. Among
// duplicates the first wins.
std::optional<WordTimes> FindWords(const AlignedSentences& known, const SentenceToAlign& sentence) {
    for (const AlignedSentence& aligned : known) {
        if (aligned.sentence == sentence) return aligned.words;
    }
    return std::nullopt;
}

WordTimesCache::WordTimesCache(QString folder) : m_folder(std::move(folder)) {}

QString WordTimesCache::DefaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/words");
}

QString WordTimesCache::EntryPath(const QString& key) const {
    return m_folder + u'/' + key + QStringLiteral(".json");
}

AlignedSentences WordTimesCache::Load(const QString& key) const {
    QFile file(EntryPath(key));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // Unreadable JSON ends here too: it gives an empty object, whose version reads as 0 and
    // differs from kVersion.
    if (root.value(u"aligner").toInt() != WordAligner::kVersion) return {};
    AlignedSentences sentences;
    for (const QJsonValue& value : root.value(u"sentences").toArray()) {
        // A sentence that cannot be read is left out and the others are kept, so only that one is
        // missing from the result.
        if (std::optional<AlignedSentence> aligned = SentenceFrom(value.toObject()))
            sentences.append(std::move(*aligned));
    }
    return sentences;
}

// The entry holds just the sentences given, with nothing merged from an earlier one, so pass the
// full list.
bool WordTimesCache::Save(const QString& key, const AlignedSentences& sentences) const {
    if (!QDir().mkpath(m_folder)) return false;
    QJsonArray array;
    for (const AlignedSentence& aligned : sentences)
        array.append(ObjectOf(aligned));
    const QJsonObject root{{QStringLiteral("aligner"), WordAligner::kVersion},
                           {QStringLiteral("sentences"), array}};
    // A result of WriteWholeFile that tests true is taken as failure, hence the negation.
    return !WriteWholeFile(EntryPath(key), QJsonDocument(root).toJson(QJsonDocument::Compact));
}
