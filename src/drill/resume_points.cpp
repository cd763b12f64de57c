#include "drill/resume_points.h"

#include "answers/dictation_session.h"
#include "platform/utf16_text_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr qint64 kVersion = 1;
// 1000 media, each with a path and an input of the longest kind, every
// character escaped, stay far below it; anything larger is not our store.
constexpr qint64 kLargestStoreBytes = 64 * 1024 * 1024;

const QString kVersionKey = QStringLiteral("version");
const QString kFilesKey = QStringLiteral("files");
const QString kSizeKey = QStringLiteral("size");
const QString kRangeKey = QStringLiteral("range");
const QString kStartKey = QStringLiteral("start");
const QString kEndKey = QStringLiteral("end");
const QString kPositionKey = QStringLiteral("position");
const QString kTypedKey = QStringLiteral("typed");
const QString kTestModeKey = QStringLiteral("test");
const QString kUsedKey = QStringLiteral("used");

QString KeyOf(const QString& mediaPath) {
    return QDir::cleanPath(QFileInfo(mediaPath).absoluteFilePath());
}

MediaTime TimeFrom(const QJsonValue& value) {
    return std::max<qint64>(value.toInteger(0), 0);
}

QString TypedFrom(const QString& typed) {
    return typed.left(DictationSession::kLongestInput);
}

qint64 UseFrom(const QJsonValue& value) {
    const QDateTime used = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return used.isValid() ? used.toMSecsSinceEpoch() : 0;
}

QString UseText(qint64 usedMSecs) {
    return QDateTime::fromMSecsSinceEpoch(usedMSecs, Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace

ResumePoints::ResumePoints(QString path) : m_path(std::move(path)) {
    if (Load()) return;
    m_unreadStoreInTheWay = true;
    MoveUnreadStoreAside();
}

bool ResumePoints::Load() {
    const QFileInfo store(m_path);
    if (!store.exists() && !store.isSymLink()) return true;
    const Utf16Text read = ReadUtf16File(m_path, kLargestStoreBytes);
    if (read.failure) return false;
    const QJsonDocument document = QJsonDocument::fromJson(read.text.toUtf8());
    const QJsonObject top = document.object();
    if (!document.isObject() || top.value(kVersionKey).toInteger(-1) != kVersion ||
        !top.value(kFilesKey).isObject())
        return false;
    const QJsonObject files = top.value(kFilesKey).toObject();
    for (auto file = files.begin(); file != files.end(); ++file) {
        const QJsonObject fields = file.value().toObject();
        const qint64 sizeBytes = fields.value(kSizeKey).toInteger(-1);
        if (sizeBytes < 0) continue;
        const ResumePoint point{fields.value(kRangeKey).toString(),
                                TimeFrom(fields.value(kStartKey)),
                                TimeFrom(fields.value(kEndKey)),
                                TimeFrom(fields.value(kPositionKey)),
                                TypedFrom(fields.value(kTypedKey).toString()),
                                fields.value(kTestModeKey).toBool()};
        const qint64 used = UseFrom(fields.value(kUsedKey));
        m_kept.insert(file.key(), {sizeBytes, point, used});
        m_latestUseMSecs = std::max(m_latestUseMSecs, used);
    }
    DropOldest();
    return true;
}

// Renamed, not copied: it may be no file at all (a folder, a FIFO), and a
// rename keeps whatever it is as it is.
bool ResumePoints::MoveUnreadStoreAside() {
    const QString backup = FreeBackupPath(m_path);
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(backup).constData()) !=
        0)
        return false;
    m_unreadStoreInTheWay = false;
    return true;
}

std::optional<ResumePoint> ResumePoints::PointFor(const QString& mediaPath) const {
    const auto kept = m_kept.constFind(KeyOf(mediaPath));
    if (kept == m_kept.cend()) return std::nullopt;
    const QFileInfo medium(mediaPath);
    if (!medium.isFile() || medium.size() != kept->sizeBytes) return std::nullopt;
    return kept->point;
}

void ResumePoints::Keep(const QString& mediaPath, const ResumePoint& point) {
    const QFileInfo medium(mediaPath);
    if (!medium.isFile()) return;
    ResumePoint bounded = point;
    bounded.typed = TypedFrom(point.typed);
    m_latestUseMSecs = std::max(QDateTime::currentMSecsSinceEpoch(), m_latestUseMSecs + 1);
    m_kept.insert(KeyOf(mediaPath), {medium.size(), bounded, m_latestUseMSecs});
    DropOldest();
}

void ResumePoints::DropOldest() {
    if (m_kept.size() <= kMostMedia) return;
    std::vector<std::pair<qint64, QString>> byUse;
    byUse.reserve(m_kept.size());
    for (auto kept = m_kept.cbegin(); kept != m_kept.cend(); ++kept)
        byUse.emplace_back(kept->usedMSecs, kept.key());
    const auto firstDropped = byUse.begin() + kMostMedia;
    std::nth_element(byUse.begin(), firstDropped, byUse.end(), std::greater<>());
    for (auto dropped = firstDropped; dropped != byUse.end(); ++dropped)
        m_kept.remove(dropped->second);
}

bool ResumePoints::Save() {
    if (m_unreadStoreInTheWay && !MoveUnreadStoreAside()) return false;
    return !WriteWholeFile(m_path, StoreBytes());
}

QByteArray ResumePoints::StoreBytes() const {
    QJsonObject files;
    for (auto kept = m_kept.cbegin(); kept != m_kept.cend(); ++kept) {
        const ResumePoint& point = kept->point;
        files.insert(kept.key(), QJsonObject{{kSizeKey, kept->sizeBytes},
                                             {kRangeKey, point.rangeName},
                                             {kStartKey, point.rangeStart},
                                             {kEndKey, point.rangeEnd},
                                             {kPositionKey, point.position},
                                             {kTypedKey, point.typed},
                                             {kTestModeKey, point.testMode},
                                             {kUsedKey, UseText(kept->usedMSecs)}});
    }
    return QJsonDocument(QJsonObject{{kVersionKey, kVersion}, {kFilesKey, files}}).toJson();
}
