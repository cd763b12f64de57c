/*
 * Remembers for each media file where it was left, in a table backed by a JSON store and a log of
 * newer points. Keep changes the table and appends one line to the log; FoldLog now and then
 * writes the whole table as the store and removes the log. On construction the store is loaded and
 * the log replayed over it, so points survive a run that ended without Save. A store that cannot
 * be read is renamed aside, and until that succeeds neither FoldLog nor Save writes over it.
 */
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
#include <limits>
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
const QString kPathKey = QStringLiteral("path");
// So many lines in the log, and it is folded into the store.
constexpr qsizetype kLongestLog = 500;

// Spellings of one path share a key: "/m/a/../b.mp3" and "/m/b.mp3" are the same medium. Symbolic
// links are not resolved.
QString KeyOf(const QString& mediaPath) {
    return QDir::cleanPath(QFileInfo(mediaPath).absoluteFilePath());
}

// A missing, non-numeric or negative time reads as 0.
MediaTime TimeFrom(const QJsonValue& value) {
    return std::max<qint64>(value.toInteger(0), 0);
}

// Applied on reading as well as on keeping, so an overlong input in the store or the log is cut
// too.
QString TypedFrom(const QString& typed) {
    return typed.left(DictationSession::kLongestInput);
}

// A date that does not read counts as 0, the oldest use, so that entry is among the first to be
// dropped.
qint64 UseFrom(const QJsonValue& value) {
    const QDateTime used = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return used.isValid() ? used.toMSecsSinceEpoch() : 0;
}

// Milliseconds are written because Keep may set uses just 1 ms apart, and their order must survive
// a reload.
QString UseText(qint64 usedMSecs) {
    return QDateTime::fromMSecsSinceEpoch(usedMSecs, Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace

ResumePoints::ResumePoints(QString path) : m_path(std::move(path)) {
    if (!Load()) {
        m_unreadStoreInTheWay = true;
        MoveUnreadStoreAside();
    }
    // The log holds the newer points, so it goes over the store and not the other way round.
    if (ReplayLog() > 0) FoldLog();
}

namespace {

// The point of one entry of the store or one line of the log; nothing without a size.
std::optional<std::pair<qint64, ResumePoint>> EntryFrom(const QJsonObject& fields) {
    // A missing size reads as -1 and rejects the entry: PointFor could not tell whether the medium
    // is still the same.
    const qint64 sizeBytes = fields.value(kSizeKey).toInteger(-1);
    if (sizeBytes < 0) return std::nullopt;
    return std::pair(sizeBytes,
                     ResumePoint{fields.value(kRangeKey).toString(),
                                 TimeFrom(fields.value(kStartKey)), TimeFrom(fields.value(kEndKey)),
                                 TimeFrom(fields.value(kPositionKey)),
                                 TypedFrom(fields.value(kTypedKey).toString()),
                                 fields.value(kTestModeKey).toBool()});
}

// Shared by store entries and log lines, and read back by EntryFrom and UseFrom. The path is not
// among the fields: the store has it as the entry's key, and Keep adds it to a log line.
QJsonObject FieldsOf(qint64 sizeBytes, const ResumePoint& point, qint64 usedMSecs) {
    return {{kSizeKey, sizeBytes},          {kRangeKey, point.rangeName},
            {kStartKey, point.rangeStart},  {kEndKey, point.rangeEnd},
            {kPositionKey, point.position}, {kTypedKey, point.typed},
            {kTestModeKey, point.testMode}, {kUsedKey, UseText(usedMSecs)}};
}

} // namespace

// Replaces an earlier point of the same medium. The latest use is tracked so that Keep can go on
// above the uses of earlier runs.
void ResumePoints::Insert(const QString& key, const KeptPoint& kept) {
    m_kept.insert(key, kept);
    m_latestUseMSecs = std::max(m_latestUseMSecs, kept.usedMSecs);
}

qsizetype ResumePoints::ReplayLog() {
    const FileBytes log = ReadRegularFile(LogPath(), kLargestStoreBytes);
    if (log.failure) return 0;
    qsizetype lines = 0;
    for (const QByteArray& line : log.bytes.split('\n')) {
        // A line cut short by a crash parses to an empty object, as does the empty piece after the
        // last newline. Both lack a size and are skipped, and the other lines still count.
        const QJsonObject fields = QJsonDocument::fromJson(line).object();
        const std::optional<std::pair<qint64, ResumePoint>> entry = EntryFrom(fields);
        const QString key = fields.value(kPathKey).toString();
        if (!entry || key.isEmpty()) continue;
        Insert(key, {entry->first, entry->second, UseFrom(fields.value(kUsedKey))});
        ++lines;
    }
    DropOldest();
    return lines;
}

void ResumePoints::FoldLog() {
    if (m_unreadStoreInTheWay) return;
    // The writer gets its own copy of the table, so later changes to m_kept do not reach the bytes
    // being built.
    m_writer.Replace(m_path, [kept = m_kept] { return StoreBytes(kept); });
    // Asked for after the new store. If the program ends between the two, the log is replayed over
    // a store that already has its points, which changes nothing.
    m_writer.Remove(LogPath());
    m_logLines = 0;
}

bool ResumePoints::Load() {
    const QFileInfo store(m_path);
    // exists() follows links and is false for a dangling one. The second test keeps such a link
    // from passing as "no store yet".
    if (!store.exists() && !store.isSymLink()) return true;
    const Utf16Text read = ReadUtf16File(m_path, kLargestStoreBytes);
    if (read.failure) return false;
    const QJsonDocument document = QJsonDocument::fromJson(read.text.toUtf8());
    const QJsonObject top = document.object();
    // A missing version reads as -1. A store of another version is refused whole, so it is moved
    // aside rather than overwritten.
    if (!document.isObject() || top.value(kVersionKey).toInteger(-1) != kVersion ||
        !top.value(kFilesKey).isObject())
        return false;
    const QJsonObject files = top.value(kFilesKey).toObject();
    for (auto file = files.begin(); file != files.end(); ++file) {
        const QJsonObject fields = file.value().toObject();
        if (const std::optional<std::pair<qint64, ResumePoint>> entry = EntryFrom(fields))
            Insert(file.key(), {entry->first, entry->second, UseFrom(fields.value(kUsedKey))});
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
    // From here on FoldLog and Save may write to m_path.
    m_unreadStoreInTheWay = false;
    return true;
}

std::optional<ResumePoint> ResumePoints::PointFor(const QString& mediaPath) const {
    const auto kept = m_kept.constFind(KeyOf(mediaPath));
    if (kept == m_kept.cend()) return std::nullopt;
    const QFileInfo medium(mediaPath);
    // Another size means another file under the same path, and the old point would not fit it.
    if (!medium.isFile() || medium.size() != kept->sizeBytes) return std::nullopt;
    return kept->point;
}

void ResumePoints::Keep(const QString& mediaPath, const ResumePoint& point) {
    const QFileInfo medium(mediaPath);
    // With the file gone there is no size to keep, so an earlier point stays as it was.
    if (!medium.isFile()) return;
    ResumePoint bounded = point;
    bounded.typed = TypedFrom(point.typed);
    // Each use is later than the one before even if the system clock was set back: with the latest
    // at 5000 and the clock at 4000 it becomes 5001. DropOldest relies on this order.
    m_latestUseMSecs = std::max(QDateTime::currentMSecsSinceEpoch(), m_latestUseMSecs + 1);
    const QString key = KeyOf(mediaPath);
    m_kept.insert(key, {medium.size(), bounded, m_latestUseMSecs});
    DropOldest();
    QJsonObject line = FieldsOf(medium.size(), bounded, m_latestUseMSecs);
    line.insert(kPathKey, key);
    // Compact JSON escapes line breaks within the text, so one point is exactly one line, as
    // ReplayLog expects.
    m_writer.Append(LogPath(), QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    if (++m_logLines >= kLongestLog) FoldLog();
}

void ResumePoints::DropOldest() {
    if (m_kept.size() <= kMostMedia) return;
    std::vector<std::pair<qint64, QString>> byUse;
    byUse.reserve(m_kept.size());
    for (auto kept = m_kept.cbegin(); kept != m_kept.cend(); ++kept)
        byUse.emplace_back(kept->usedMSecs, kept.key());
    const auto firstDropped = byUse.begin() + kMostMedia;
    // Puts the kMostMedia latest uses in front, in no order, without a full sort. If 2 were
    // allowed, uses 10, 30 and 20 would leave 10 behind the cut. The early return above makes sure
    // the cut lies inside the list.
    std::nth_element(byUse.begin(), firstDropped, byUse.end(), std::greater<>());
    for (auto dropped = firstDropped; dropped != byUse.end(); ++dropped)
        m_kept.remove(dropped->second);
}

bool ResumePoints::Save() {
    // A line still on its way would land in the log after it was emptied.
    m_writer.WaitUntilDone(std::numeric_limits<int>::max());
    // Tries again the rename that failed on construction; if it fails again, the unread store is
    // left alone and nothing is written.
    if (m_unreadStoreInTheWay && !MoveUnreadStoreAside()) return false;
    // A result that tests true is a failure. The log is then left in place, still holding its
    // points for the next start.
    if (WriteWholeFile(m_path, StoreBytes(m_kept))) return false;
    m_logLines = 0;
    return !QFileInfo::exists(LogPath()) || QFile::remove(LogPath());
}

// On a timeout the failure is not taken, so a later call can still report it.
bool ResumePoints::WaitUntilWritten(int milliseconds) {
    return m_writer.WaitUntilDone(milliseconds) && !m_writer.TakeFailure();
}

// Works only on the table it is given, so it can run on the writer's copy.
QByteArray ResumePoints::StoreBytes(const QHash<QString, KeptPoint>& kept) {
    QJsonObject files;
    for (auto entry = kept.cbegin(); entry != kept.cend(); ++entry)
        files.insert(entry.key(), FieldsOf(entry->sizeBytes, entry->point, entry->usedMSecs));
    return QJsonDocument(QJsonObject{{kVersionKey, kVersion}, {kFilesKey, files}}).toJson();
}
