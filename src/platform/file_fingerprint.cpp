/*
 * Builds a cache key from a file's size, its place stamp and a hash over at most 128 KiB of it.
 * MediumCacheKey joins what HashOfEnds and PlaceStampOf return and gives nothing when either does,
 * so a key always holds all its parts.
 */
#include "platform/file_fingerprint.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

constexpr qint64 kHashedEndBytes = 64 * 1024;

} // namespace

std::optional<QByteArray> HashOfEnds(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(file.read(kHashedEndBytes));
    // Seeking to the larger offset keeps the two ranges apart: at 100 KiB it goes to 64, not 36,
    // and hashes the last 36 KiB; at 200 KiB it goes to 136 and leaves out the 72 KiB between.
    if (file.size() > kHashedEndBytes) {
        // A file shorter than 128 KiB has its middle bytes hashed once, not twice.
        if (!file.seek(std::max(kHashedEndBytes, file.size() - kHashedEndBytes)))
            return std::nullopt;
        hash.addData(file.readAll());
    }
    return hash.result();
}

std::optional<QString> PlaceStampOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    const qint64 nanoseconds =
        static_cast<qint64>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return QStringLiteral("%1-%2-%3")
        .arg(static_cast<quint64>(info.st_dev))
        .arg(static_cast<quint64>(info.st_ino))
        .arg(nanoseconds);
}

std::optional<QString> MediumCacheKey(const QString& mediaPath) {
    const std::optional<QByteArray> hash = HashOfEnds(mediaPath);
    const std::optional<QString> place = PlaceStampOf(mediaPath);
    if (!hash || !place) return std::nullopt;
    return QStringLiteral("%1-%2-%3")
        .arg(QFileInfo(mediaPath).size())
        .arg(*place, QString::fromLatin1(hash->toHex()));
}
