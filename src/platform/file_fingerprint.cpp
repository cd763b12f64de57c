#include "platform/file_fingerprint.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr qint64 kHashedEndBytes = 64 * 1024;

} // namespace

std::optional<QByteArray> HashOfEnds(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(file.read(kHashedEndBytes));
    if (file.size() > kHashedEndBytes) {
        // A file shorter than 128 KiB has its middle bytes hashed once, not twice.
        if (!file.seek(std::max(kHashedEndBytes, file.size() - kHashedEndBytes)))
            return std::nullopt;
        hash.addData(file.readAll());
    }
    return hash.result();
}
