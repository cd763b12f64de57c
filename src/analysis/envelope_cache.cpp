/*
 * Stores finished envelopes as small binary files, one per key, and reads them back. Save writes a
 * header and then the level bytes; Load hands the whole file to Parse, which accepts it only when
 * header and length agree. Save and Parse spell out the same layout separately, so a change to one
 * needs the same change in the other.
 */
#include "analysis/envelope_cache.h"

#include "platform/file_fingerprint.h"
#include "platform/utf16_text_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

namespace {

constexpr char kMagic[4] = {'T', 'V', 'E', 'N'};
// Raise this when the layout or the way levels are measured changes, or Load would take old
// entries for current ones.
constexpr quint16 kVersion = 2;
constexpr qsizetype kHeaderBytes = 16;
constexpr qsizetype kBytesPerBlock = 2;

// The type named at the call sets how many bytes are written: kEnvelopeBlockMs is an int and would
// take four without it.
template <typename Number> void AppendLittleEndian(QByteArray& bytes, Number value) {
    char raw[sizeof(Number)];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof(Number));
}

std::optional<Envelope> Parse(const QByteArray& bytes) {
    if (bytes.size() < kHeaderBytes || !bytes.startsWith(QByteArrayView(kMagic, 4))) return {};
    const char* header = bytes.constData();
    if (qFromLittleEndian<quint16>(header + 4) != kVersion ||
        qFromLittleEndian<quint16>(header + 6) != kEnvelopeBlockMs)
        return {};
    const quint64 count = qFromLittleEndian<quint64>(header + 8);
    // The count is checked against the file's length before it sizes the list, by division, since
    // doubling a huge count could wrap round. In a file of 23 bytes, 7 follow the header and 7 / 2
    // gives 3, so only the remainder test turns away a count of 3.
    if (count != static_cast<quint64>(bytes.size() - kHeaderBytes) / kBytesPerBlock ||
        (bytes.size() - kHeaderBytes) % kBytesPerBlock != 0)
        return {};
    Envelope envelope;
    // The file holds no flag for this: Save refuses an envelope that is not complete.
    envelope.complete = true;
    envelope.blocks.resize(static_cast<qsizetype>(count));
    const auto* levels = reinterpret_cast<const quint8*>(header + kHeaderBytes);
    for (EnvelopeBlock& block : envelope.blocks) {
        block = {levels[0], levels[1]};
        levels += kBytesPerBlock;
    }
    return envelope;
}

} // namespace

EnvelopeCache::EnvelopeCache(QString folder) : m_folder(std::move(folder)) {}

QString EnvelopeCache::DefaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/envelopes");
}

// Two files of one size and the same ends still lie at two places: the key
// tells them apart without reading either whole.
QString EnvelopeCache::EntryPath(const QString& key) const {
    return m_folder + u'/' + key + QStringLiteral(".env");
}

std::optional<Envelope> EnvelopeCache::Load(const QString& key) const {
    const QString path = EntryPath(key);
    if (!QFileInfo(path).isFile()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    std::optional<Envelope> envelope = Parse(file.readAll());
    if (!envelope) file.remove();
    return envelope;
}

bool EnvelopeCache::Save(const QString& key, const Envelope& envelope) const {
    if (!envelope.complete || !QDir().mkpath(m_folder)) return false;
    QByteArray bytes;
    bytes.reserve(kHeaderBytes + envelope.blocks.size() * kBytesPerBlock);
    bytes.append(kMagic, sizeof kMagic);
    AppendLittleEndian<quint16>(bytes, kVersion);
    AppendLittleEndian<quint16>(bytes, kEnvelopeBlockMs);
    AppendLittleEndian<quint64>(bytes, static_cast<quint64>(envelope.blocks.size()));
    for (const EnvelopeBlock& block : envelope.blocks) {
        bytes.append(static_cast<char>(block.peak));
        bytes.append(static_cast<char>(block.rms));
    }
    // WriteWholeFile's result is truthy on failure, hence the negation.
    return !WriteWholeFile(EntryPath(key), bytes);
}
