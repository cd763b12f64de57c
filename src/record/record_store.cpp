#include "record/record_store.h"

#include "record/record_database.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Opening waits little for a lock: it runs before the window shows. The
// writer may wait longer, off the key path.
constexpr int kOpeningBusyMilliseconds = 1000;
constexpr int kWritingBusyMilliseconds = 10000;

// How long the writer waits before it tries a record that another program holds again.
constexpr auto kHeldRetry = std::chrono::milliseconds(500);
// The writer lets the key that queued an attempt be drawn before it takes the
// disk and a core, and gathers what follows meanwhile into one transaction.
constexpr auto kGatherTime = std::chrono::milliseconds(100);

enum class Readiness {
    Ready,
    NotARecord,
    // Another connection holds the file now (a sqlite3 shell, a backup): later.
    Held,
    CannotWrite,
};

// SQLite's primary result codes.
constexpr int kBusy = 5, kLocked = 6, kCorrupt = 11, kNotADatabase = 26;

int PrimaryCode(const QSqlError& error) {
    return error.nativeErrorCode().toInt() & 0xff;
}

bool IsHeld(const QSqlError& error) {
    const int code = PrimaryCode(error);
    return code == kBusy || code == kLocked;
}

Readiness ReadinessOf(const QSqlError& error) {
    const int code = PrimaryCode(error);
    if (code == kBusy || code == kLocked) return Readiness::Held;
    if (code == kCorrupt || code == kNotADatabase) return Readiness::NotARecord;
    return Readiness::CannotWrite;
}

// SQLite's own verdict on a file that failed: only a file it finds damaged,
// or no database at all, is set aside.
bool SqliteFindsItDamaged(const QString& path) {
    const QString name = UniqueConnectionName("check");
    bool damaged = false;
    {
        QSqlDatabase database = OpenRecordConnection(name, path, true, kOpeningBusyMilliseconds);
        QSqlQuery query(database);
        if (!database.isOpen() || !query.exec(QStringLiteral("PRAGMA quick_check")) ||
            !query.next()) {
            damaged = ReadinessOf(query.lastError().isValid()
                                      ? query.lastError()
                                      : database.lastError()) == Readiness::NotARecord;
        } else {
            damaged = query.value(0).toString() != QStringLiteral("ok");
        }
    }
    QSqlDatabase::removeDatabase(name);
    return damaged;
}

const char* const kSchema[] = {
    "CREATE TABLE media (id INTEGER PRIMARY KEY, path TEXT NOT NULL, size INTEGER NOT NULL,"
    " hash BLOB NOT NULL)",
    "CREATE INDEX media_by_path ON media (path)",
    "CREATE INDEX media_by_size_hash ON media (size, hash)",
    "CREATE TABLE attempts (id INTEGER PRIMARY KEY,"
    " medium_id INTEGER NOT NULL REFERENCES media (id), started INTEGER NOT NULL,"
    " range_name TEXT NOT NULL, range_start INTEGER NOT NULL, range_end INTEGER NOT NULL,"
    " letters INTEGER NOT NULL, misses INTEGER NOT NULL, hints INTEGER NOT NULL,"
    " plays INTEGER NOT NULL, rates TEXT NOT NULL, seconds REAL NOT NULL,"
    " finished INTEGER NOT NULL, words_played INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX attempts_by_medium ON attempts (medium_id, id)",
    "CREATE TABLE misses (id INTEGER PRIMARY KEY,"
    " attempt_id INTEGER NOT NULL REFERENCES attempts (id),"
    " medium_id INTEGER NOT NULL REFERENCES media (id), at INTEGER NOT NULL,"
    " expected TEXT NOT NULL, typed TEXT NOT NULL, word TEXT NOT NULL, place INTEGER NOT NULL)",
    // The pane counts a medium's misses by word and by pair straight from these.
    "CREATE INDEX misses_by_medium_word ON misses (medium_id, word)",
    "CREATE INDEX misses_by_medium_pair ON misses (medium_id, expected, typed)",
};

// Version 1 lacked the count of words heard alone.
const char* const kUpgradeFrom1[] = {
    "ALTER TABLE attempts ADD COLUMN words_played INTEGER NOT NULL DEFAULT 0",
};

// Runs `statements` and sets the format's version, all in one transaction.
template <std::size_t N>
Readiness ChangeSchema(QSqlDatabase& database, const char* const (&statements)[N]) {
    QSqlQuery query(database);
    if (!database.transaction()) return ReadinessOf(database.lastError());
    for (const char* statement : statements) {
        if (!query.exec(QString::fromLatin1(statement))) {
            const QSqlError error = query.lastError();
            database.rollback();
            return ReadinessOf(error);
        }
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(kRecordFormatVersion)) ||
        !database.commit()) {
        const QSqlError error =
            query.lastError().isValid() ? query.lastError() : database.lastError();
        database.rollback();
        return ReadinessOf(error);
    }
    return Readiness::Ready;
}

// A record of ours as it is, or an empty file given our tables; either is
// then kept with a write-ahead log, so that readers never wait for the writer.
Readiness Prepare(const QString& path, int busyMilliseconds) {
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile()) return Readiness::NotARecord;
    const QString name = UniqueConnectionName("opening");
    Readiness readiness = Readiness::CannotWrite;
    {
        QSqlDatabase database = OpenRecordConnection(name, path, false, busyMilliseconds);
        QSqlQuery query(database);
        if (!database.isOpen()) {
            readiness = ReadinessOf(database.lastError());
        } else if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
            readiness = ReadinessOf(query.lastError());
        } else if (query.value(0).toInt() == kRecordFormatVersion) {
            readiness = Readiness::Ready;
        } else if (query.value(0).toInt() == 1) {
            readiness = ChangeSchema(database, kUpgradeFrom1);
        } else if (query.value(0).toInt() != 0 ||
                   !query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) ||
                   !query.next() || query.value(0).toInt() != 0) {
            // Another program's database, or a later format of ours.
            readiness = Readiness::NotARecord;
        } else {
            readiness = ChangeSchema(database, kSchema);
        }
        if (readiness == Readiness::Ready &&
            !query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) && IsHeld(query.lastError()))
            readiness = Readiness::Held;
    }
    QSqlDatabase::removeDatabase(name);
    return readiness;
}

QString FreeSetAsidePath(const QString& path) {
    QString aside = path + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".bad.%1").arg(n);
    return aside;
}

// Qt binds a null string as SQL NULL; an empty text is a value of its own.
QVariant Text(const QString& text) {
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

QVariant Bytes(const QByteArray& bytes) {
    return bytes.isNull() ? QVariant(QByteArray("")) : QVariant(bytes);
}

QString RatesText(const QList<double>& rates) {
    QStringList texts;
    for (double rate : rates)
        texts += QString::number(rate);
    return texts.join(u' ');
}

std::optional<qint64> MediumIdForWriting(const QSqlDatabase& database,
                                         const MediumIdentity& medium) {
    QSqlQuery query(database);
    if (const std::optional<qint64> id = FindMedium(database, medium)) {
        // Keeps the path, size and hash of where the medium is now.
        query.prepare(QStringLiteral("UPDATE media SET path = ?, size = ?, hash = ? WHERE id = ?"
                                     " AND (path != ? OR size != ? OR hash != ?) AND ? != x''"));
        for (const QVariant& value :
             {Text(medium.path), QVariant(medium.sizeBytes), Bytes(medium.hash), QVariant(*id),
              Text(medium.path), QVariant(medium.sizeBytes), Bytes(medium.hash),
              Bytes(medium.hash)})
            query.addBindValue(value);
        if (!query.exec()) return std::nullopt;
        return id;
    }
    query.prepare(QStringLiteral("INSERT INTO media (path, size, hash) VALUES (?, ?, ?)"));
    query.addBindValue(Text(medium.path));
    query.addBindValue(medium.sizeBytes);
    query.addBindValue(Bytes(medium.hash));
    if (!query.exec()) return std::nullopt;
    return query.lastInsertId().toLongLong();
}

// What went wrong; nothing when the attempt and its misses were written.
std::optional<QSqlError> WriteAttempt(const QSqlDatabase& database, const Attempt& attempt,
                                      const QList<Miss>& misses) {
    const std::optional<qint64> mediumId = MediumIdForWriting(database, attempt.medium);
    if (!mediumId) return database.lastError();
    QSqlQuery query(database);
    query.prepare(QStringLiteral(
        "INSERT INTO attempts (medium_id, started, range_name, range_start, range_end, letters,"
        " misses, hints, plays, rates, seconds, finished, words_played)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant& value :
         {QVariant(*mediumId), QVariant(attempt.started.toMSecsSinceEpoch()),
          Text(attempt.rangeName), QVariant(attempt.rangeStart), QVariant(attempt.rangeEnd),
          QVariant(attempt.letters), QVariant(attempt.misses), QVariant(attempt.hints),
          QVariant(attempt.plays), Text(RatesText(attempt.rates)), QVariant(attempt.seconds),
          QVariant(attempt.finished), QVariant(attempt.wordsPlayed)})
        query.addBindValue(value);
    if (!query.exec()) return query.lastError();
    const qint64 attemptId = query.lastInsertId().toLongLong();
    query.prepare(QStringLiteral("INSERT INTO misses (attempt_id, medium_id, at, expected, typed,"
                                 " word, place) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const Miss& miss : misses) {
        for (const QVariant& value :
             {QVariant(attemptId), QVariant(*mediumId), QVariant(miss.at.toMSecsSinceEpoch()),
              QVariant(QString(QChar(miss.expected))), QVariant(QString(QChar(miss.typed))),
              Text(miss.word), QVariant(miss.place)})
            query.addBindValue(value);
        if (!query.exec()) return query.lastError();
    }
    return std::nullopt;
}

} // namespace

RecordStore::RecordStore(QString filePath, QObject* parent)
    : QObject(parent), m_filePath(std::move(filePath)) {}

RecordStore::~RecordStore() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_writer.joinable()) m_writer.join();
}

RecordStore::Opening RecordStore::Open() {
    const bool existed = QFileInfo::exists(m_filePath) || QFileInfo(m_filePath).isSymLink();
    Opening opening = Opening::Opened;
    Readiness readiness = Prepare(m_filePath, kOpeningBusyMilliseconds);
    // A sound database of another program, or of a later format of ours, is
    // left where it is: only what SQLite finds damaged, or no database at
    // all, is set aside (and whatever is no file: a folder, a FIFO).
    if (readiness == Readiness::NotARecord && QFileInfo(m_filePath).isFile() &&
        !SqliteFindsItDamaged(m_filePath))
        readiness = Readiness::CannotWrite;
    if (readiness == Readiness::NotARecord) {
        const QString aside = FreeSetAsidePath(m_filePath);
        if (QFile::rename(m_filePath, aside)) {
            m_setAsidePath = aside;
            // What SQLite keeps beside the unusable file would be played into the fresh one.
            for (const char* suffix : {"-journal", "-wal", "-shm"})
                QFile::rename(m_filePath + QLatin1String(suffix), aside + QLatin1String(suffix));
            opening = Opening::BegunAfresh;
            readiness = Prepare(m_filePath, kOpeningBusyMilliseconds);
        }
    }
    if (readiness == Readiness::Held) {
        // Kept as it is: the writer takes it up once the other program lets go.
        m_available = true;
        m_prepared = false;
        m_writer = std::thread([this] { RunWriter(); });
        return Opening::Held;
    }
    if (readiness != Readiness::Ready) {
        // An empty file that we made on a full disk is no record.
        if ((!existed || opening == Opening::BegunAfresh) && QFileInfo(m_filePath).isFile() &&
            QFileInfo(m_filePath).size() == 0)
            QFile::remove(m_filePath);
        // Told by the caller: nothing added from now on is written.
        m_failureReported = true;
        return Opening::Unavailable;
    }
    m_available = true;
    m_prepared = true;
    m_writer = std::thread([this] { RunWriter(); });
    return opening;
}

void RecordStore::Add(Attempt attempt, QList<Miss> misses) {
    if (!m_available) return;
    {
        std::lock_guard lock(m_mutex);
        m_queue.append({std::move(attempt), std::move(misses)});
    }
    m_changed.notify_all();
}

bool RecordStore::WaitUntilWritten(int milliseconds) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [this] { return m_queue.isEmpty() && !m_writing; });
}

void RecordStore::RunWriter() {
    const QString name = UniqueConnectionName("writer");
    {
        std::optional<QSqlDatabase> database;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopping || !m_queue.isEmpty(); });
            if (m_queue.isEmpty()) break;
            m_writing = true;
            m_changed.wait_for(lock, kGatherTime, [this] { return m_stopping; });
            QList<Entry> batch = std::exchange(m_queue, {});
            m_writing = true;
            lock.unlock();
            std::optional<QSqlError> error;
            bool held = false;
            if (!m_prepared) {
                const Readiness readiness = Prepare(m_filePath, kWritingBusyMilliseconds);
                held = readiness == Readiness::Held;
                m_prepared = readiness == Readiness::Ready;
                if (!m_prepared && !held)
                    error = QSqlError(QStringLiteral("the record cannot be used"));
            }
            if (m_prepared && !database)
                database = OpenRecordConnection(name, m_filePath, false, kWritingBusyMilliseconds);
            if (m_prepared) error = WriteBatch(*database, batch);
            held = held || (error && IsHeld(*error));
            if (held && !error)
                error = QSqlError(QStringLiteral("another program holds the record"));
            lock.lock();
            if (held && !m_stopping) {
                // Busy is no failure: the batch waits for its turn, before what came since.
                m_queue = batch + m_queue;
                m_writing = false;
                m_changed.wait_for(lock, kHeldRetry, [this] { return m_stopping; });
                continue;
            }
            lock.unlock();
            if (error) {
                ReportFailure(error->text());
            } else {
                QMetaObject::invokeMethod(this, &RecordStore::Written, Qt::QueuedConnection);
            }
            lock.lock();
            m_writing = false;
            m_changed.notify_all();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

std::optional<QSqlError> RecordStore::WriteBatch(QSqlDatabase& database,
                                                 const QList<Entry>& batch) {
    std::optional<QSqlError> error;
    if (!database.isOpen() || !database.transaction()) error = database.lastError();
    for (qsizetype i = 0; !error && i < batch.size(); ++i)
        error = WriteAttempt(database, batch.at(i).attempt, batch.at(i).misses);
    if (!error && !database.commit()) error = database.lastError();
    if (error) database.rollback();
    return error;
}

void RecordStore::ReportFailure(const QString& why) {
    if (m_failureReported.exchange(true)) return;
    QMetaObject::invokeMethod(
        this, [this, why] { emit WritingFailed(why); }, Qt::QueuedConnection);
}
