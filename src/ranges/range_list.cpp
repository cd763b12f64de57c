/*
 * Keeps one medium's named time ranges in memory and writes them, with their sentence answers, to
 * two files. LoadRangeFile fills m_records, LoadSentenceAnswers gives the records their texts, and
 * SortRows derives m_displayOrder, through which rows are read. An edit changes m_records, sorts
 * again when the count or a start changed, emits Changed and saves through Write; PutRanges writes
 * before it emits. The list may be cleared or loaded again while a box or dialog is open, so
 * loading compares its opening stamp, and the methods that ask a question call AnswerApplies and
 * look the record up again.
 */
#include "ranges/range_list.h"

#include "base/messages.h"
#include "platform/file_group.h"
#include "platform/message_box.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <limits>

namespace {
// With the threshold at warnings, the qCDebug line for each loaded range prints nothing unless a
// logging rule turns the category on.
Q_LOGGING_CATEGORY(lcRanges, "talvane.ranges", QtWarningMsg)

// "%02d : %02d - %02d : %02d": minutes and seconds of start and end, the
// minutes not limited to two digits.
QString DefaultName(MediaTime start, MediaTime end) {
    // Whole seconds, the fraction cut off. 75 s to 6000 s gives "01 : 15 - 100 : 00".
    const qint64 startSeconds = start / kMediaTimePerSecond;
    const qint64 endSeconds = end / kMediaTimePerSecond;
    return QString::asprintf("%02lld : %02lld - %02lld : %02lld", startSeconds / 60,
                             startSeconds % 60, endSeconds / 60, endSeconds % 60);
}

MessageAnswer AskYesNo(const QString& text, const QString& caption, QWidget* owner = nullptr) {
    return ShowMessage({.owner = owner,
                        .text = text,
                        .caption = caption,
                        .buttons = MessageButtons::YesNo,
                        .icon = MessageIcon::Question,
                        .defaultAnswer = MessageAnswer::Yes});
}
} // namespace

RangeList::RangeList(QObject* parent) : QObject(parent) {}

// All state is reset before the first box can appear, so whatever runs meanwhile sees an empty,
// loaded list of the new path and never a mix of two media.
bool RangeList::LoadRangeFile(const QString& path, const QString& answersPath) {
    m_openings.Advance();
    const OpeningCount::Stamp opening = m_openings.Now();
    m_path = path;
    m_answersPath = answersPath;
    m_current = kNoneId;
    m_records.clear();
    m_displayOrder.clear();
    m_unclaimedAnswers.clear();
    m_loaded = true;
    m_reading = {};
    m_keepAnswersFile = false;
    // Shared ending of every path that still owns the list. The answers need the records in place,
    // and the rows must be sorted before Changed makes listeners read them. A report about the
    // answers file may have let another load or a clear in, in which case this load must not touch
    // the list again.
    const auto loaded = [this, opening](bool whole) {
        LoadSentenceAnswers();
        if (!m_openings.IsCurrent(opening)) return false;
        SortRows();
        emit Changed();
        return whole;
    };

    const QFileInfo file(path);
    if (!file.exists()) return loaded(false);
    const Utf16Text text = ReadUtf16File(path);
    if (text.failure) {
        ReportFileFailure(*text.failure, path);
        if (!m_openings.IsCurrent(opening)) return false;
        // Something that is not a file (a folder) holds nothing to keep.
        m_reading.whole = !file.isFile();
        return loaded(false);
    }
    RangeFileContent content = ParseRangeText(text.text);
    for (rangelist& range : content.records) {
        qCDebug(lcRanges).noquote()
            << QStringLiteral("name=%1 start=%2 end=%3")
                   .arg(range.name, QString::number(range.start), QString::number(range.end));
        // m_lastId is not reset by a load or a clear, so an id kept from an earlier list matches
        // no record of this one.
        m_records.append({{std::move(range), {}}, NewId()});
    }
    if (content.malformed) {
        // Remembers how the records that could be read would be written. Write compares against
        // this text to tell whether the ranges were changed since. It is set before the report, so
        // that a save made while the box is open already finds it.
        m_reading = {false, RangeFileText(Records())};
        ReportMalformedFileAt(path, QString::number(static_cast<int>(*content.malformed)));
        if (!m_openings.IsCurrent(opening)) return false;
    }
    return loaded(!content.malformed);
}

// Each line goes to the first record of its times that has no answer yet.
void RangeList::LoadSentenceAnswers() {
    if (m_answersPath.isEmpty() || !QFileInfo::exists(m_answersPath)) return;
    const Utf16Text read = ReadUtf16File(m_answersPath);
    if (read.failure) {
        m_keepAnswersFile = QFileInfo(m_answersPath).isFile();
        ReportFileFailure(*read.failure, m_answersPath);
        return;
    }
    const TextUpToNul text = CutAtNul(read.text);
    const SentenceAnswersContent content = ParseSentenceAnswers(text.text);
    for (const SentenceAnswer& answer : content.answers) {
        // Two lines for 10 to 20 fill two records with those times in storage order, because a
        // record that has its text no longer matches. A third such line finds no owner and goes to
        // m_unclaimedAnswers, as does a line with an empty sentence.
        const auto owner = std::find_if(m_records.begin(), m_records.end(), [&](const Record& r) {
            return r.named.range.start == answer.start && r.named.range.end == answer.end &&
                   r.named.sentence.isEmpty();
        });
        if (owner != m_records.end() && !answer.text.isEmpty()) {
            owner->named.sentence = answer.text;
        } else {
            m_unclaimedAnswers.append(answer);
        }
    }
    // Skipped lines and text behind a NUL are not in memory, so writing the file again would lose
    // them; the flag makes the next Write keep the old file.
    m_keepAnswersFile = content.malformedLines > 0 || text.cutShort;
    if (m_keepAnswersFile) ReportMalformedFileAt(m_answersPath);
}

// Advancing the count makes a load that is still waiting behind a box return false instead of
// filling the cleared list.
void RangeList::ClearRangeList() {
    m_openings.Advance();
    m_current = kNoneId;
    m_records.clear();
    m_displayOrder.clear();
    m_unclaimedAnswers.clear();
    m_path.clear();
    m_answersPath.clear();
    m_loaded = false;
    m_reading = {};
    m_keepAnswersFile = false;
    emit Changed();
}

bool RangeList::SaveRangeFile() {
    return Write(false);
}

// Collects the changes of both files first and hands them over in one call. A change without bytes
// stands for a file that has nothing left to hold and goes away. The flags about old files are
// reset only after success, so a failed write still keeps the backups at the next try.
bool RangeList::Write(bool keepBoth) {
    if (!m_loaded) return false;
    QList<FileChange> changes;
    const QString rangeText = RangeFileText(Records());
    // A file that did not load whole, whose ranges the learner left as they
    // were, stays byte for byte: it is reported again when next read.
    if (m_reading.whole || rangeText != m_reading.listText) {
        // An old file is kept when the caller wants it, when part of it could not be read, or when
        // it is UTF-8 text, which the UTF-16 bytes written here would replace.
        const bool keepOld = keepBoth || !m_reading.whole || IsUtf8TextFile(m_path);
        if (m_records.isEmpty()) {
            changes.append({m_path, std::nullopt, keepOld});
        } else {
            changes.append({m_path, Utf16FileBytes(rangeText), keepOld});
        }
    }
    if (!m_answersPath.isEmpty()) {
        QList<SentenceAnswer> answers;
        // Only records that have an answer get a line, in the order of the rows shown.
        for (const qsizetype index : std::as_const(m_displayOrder)) {
            const NamedRange& named = m_records[index].named;
            if (!named.sentence.isEmpty())
                answers.append({named.range.start, named.range.end, named.sentence});
        }
        // Lines without an owner follow the matched ones, so a save does not drop them. When the
        // whole list is being replaced they are left out; the backup of the old file still has
        // them.
        if (!keepBoth) answers += m_unclaimedAnswers;
        const bool keepOld = keepBoth || m_keepAnswersFile;
        if (answers.isEmpty()) {
            changes.append({m_answersPath, std::nullopt, keepOld});
        } else {
            changes.append({m_answersPath, SentenceAnswersBytes(answers), keepOld});
        }
    }
    if (const std::optional<FileProblem> problem = ChangeFilesTogether(changes)) {
        ReportFileFailure(problem->failure, problem->path);
        return false;
    }
    // The old files are in their backups now; later writes must not add more copies.
    m_reading = {};
    m_keepAnswersFile = false;
    if (keepBoth) m_unclaimedAnswers.clear();
    return true;
}

// The path is all that is compared: a second load of the same file passes. Callers therefore still
// look up their record by id or name after this returns true.
bool RangeList::AnswerApplies(const QString& askedPath) const {
    if (m_loaded && m_path == askedPath) return true;
    ReportAnswerDropped(askedPath, m_messageOwner);
    return false;
}

// Through skips the questions and uses its fixed name. Ask repeats until the name is free or the
// learner agrees to overwrite; a refused name is offered again as the text to edit. Cancel leaves
// the list untouched.
bool RangeList::AddRange(MediaTime start, MediaTime end, AddMode mode) {
    QString name = ThroughName();
    if (mode == AddMode::Ask) {
        // A copy, because m_path itself changes if another medium is opened while the dialog is
        // up.
        const QString askedPath = m_path;
        name = DefaultName(start, end);
        for (;;) {
            const std::optional<QString> entered = AskName(QStringLiteral("表示名の指定"), name);
            if (!entered || !AnswerApplies(askedPath)) return false;
            name = *entered;
            if (name == NoneName()) {
                ShowError(QStringLiteral("None を作成することはできません"));
                continue;
            }
            if (!IndexOfName(name)) break;
            if (AskYesNo(QStringLiteral("上書きしますか？"),
                         QStringLiteral("既に同じ名前が存在します。")) == MessageAnswer::Yes) {
                // The overwrite question is a second wait, so the check made after the name dialog
                // no longer holds.
                if (!AnswerApplies(askedPath)) return false;
                break;
            }
        }
    }
    RangeId stored = kNoneId;
    // Looked up only now, after the last question: if the record to overwrite has gone meanwhile,
    // the range is appended as a new one.
    if (const std::optional<qsizetype> overwrite = IndexOfName(name)) {
        // The range moves and its sentence answer with it.
        m_records[*overwrite].named.range.start = start;
        m_records[*overwrite].named.range.end = end;
        stored = m_records[*overwrite].id;
    } else {
        stored = NewId();
        m_records.append({{{name, start, end}, {}}, stored});
    }
    // The learner's new range is the one that plays: the pane highlights it.
    if (mode == AddMode::Ask) m_current = stored;
    SortRows();
    emit Changed();
    TellMainView(true);
    // The result is not passed on: true here means that the list changed. Write reports a failure
    // itself.
    SaveRangeFile();
    return true;
}

// Works on the live list and puts the copies back if the write fails. The copied records carry
// their ids, so the old m_current fits them again.
bool RangeList::PutRanges(const QList<NamedRange>& ranges, bool replace) {
    const QList<Record> before = m_records;
    const RangeId current = m_current;
    if (replace) {
        m_records.clear();
        m_current = kNoneId;
    }
    for (const NamedRange& named : ranges) {
        NamedRange added = named;
        // Names are checked against the records added so far too: two incoming ranges "A" become
        // "A" and "A (2)".
        added.range.name = UnusedName(named.range.name);
        m_records.append({std::move(added), NewId()});
    }
    SortRows();
    // Writing precedes Changed and the indicator, so a failed write is undone without announcing
    // rows that were taken back.
    if (!Write(replace)) {
        m_records = before;
        m_current = current;
        SortRows();
        return false;
    }
    emit Changed();
    TellMainView(!m_records.isEmpty());
    return true;
}

void RangeList::JoinRanges() {
    if (m_records.size() < 2) {
        ShowAppMessage(QStringLiteral("再生範囲が２つ以上登録されている必要があります。"),
                       m_messageOwner);
        return;
    }
    // An existing range of this name is removed before the times are measured; otherwise its own
    // start and end would count as one of the ranges to join.
    if (IndexOfName(ThroughName())) {
        const QString askedPath = m_path;
        if (AskYesNo(QStringLiteral("上書きしてもよろしいですか？"),
                     QStringLiteral("「通し」範囲名は既に存在しています"),
                     m_messageOwner) != MessageAnswer::Yes ||
            !AnswerApplies(askedPath)) {
            return;
        }
        if (const std::optional<qsizetype> through = IndexOfName(ThroughName())) {
            m_records.removeAt(*through);
            // Removing a record shifts the indices behind it, and the rows are read through
            // m_displayOrder just below.
            SortRows();
        }
        // The file may have been read again meanwhile.
        if (m_records.isEmpty()) return;
    }
    // The end comes from the row with the latest start, which need not be the greatest end: 100 to
    // 900 and 200 to 500 give 99 to 500.
    const MediaTime firstStart = m_records[m_displayOrder.front()].named.range.start;
    const MediaTime lastEnd = m_records[m_displayOrder.back()].named.range.end;
    // One unit before the first start; the earliest time there is has nothing before it.
    const MediaTime start =
        firstStart == std::numeric_limits<MediaTime>::min() ? firstStart : firstStart - 1;
    AddRange(start, lastEnd, AddMode::Through);
}

void RangeList::RenameRange(RangeId id) {
    if (id == kNoneId) {
        ShowAppMessage(QStringLiteral("None は名前を変更することができません"), m_messageOwner);
        return;
    }
    const std::optional<qsizetype> asked = IndexOf(id);
    if (!asked) return;
    const QString name = m_records[*asked].named.range.name;
    const QString askedPath = m_path;
    QString newName = name;
    for (;;) {
        const std::optional<QString> entered = AskName(QStringLiteral("表示名の変更"), newName);
        // Cancel and an unchanged name end quietly; the path is checked only when there is a new
        // name to apply.
        if (!entered || *entered == name || !AnswerApplies(askedPath)) return;
        newName = *entered;
        if (newName == NoneName()) {
            ShowError(QStringLiteral("None へ名前を変更することができません"));
        } else if (IndexOfName(newName)) {
            ShowError(QStringLiteral("異なる再生範囲で同じ名前が存在します"));
        } else {
            break;
        }
    }
    // The file may have been read again meanwhile: the record is looked up again.
    const std::optional<qsizetype> index = IndexOf(id);
    // After a second load of the same file the path still fits, but the records have fresh ids, so
    // the rename is dropped here.
    if (!index) return;
    m_records[*index].named.range.name = newName;
    emit Changed();
    SaveRangeFile();
}

void RangeList::DeleteRange(RangeId id) {
    if (id == kNoneId) {
        ShowAppMessage(QStringLiteral("None は削除することができません"), m_messageOwner);
        return;
    }
    const std::optional<qsizetype> index = IndexOf(id);
    if (!index) return;
    // What is playing stays as it is; only the highlight goes back to "None".
    if (m_current == id) m_current = kNoneId;
    m_records.removeAt(*index);
    SortRows();
    emit Changed();
    if (m_records.isEmpty()) TellMainView(false);
    // With no record left the range file goes. The answers file goes with it unless unclaimed
    // answers remain to be written.
    SaveRangeFile();
}

// The text stays in the list even when false is returned for a failed write; false also comes back
// for an unknown id.
bool RangeList::SetSentence(RangeId id, const QString& text) {
    const std::optional<qsizetype> index = IndexOf(id);
    if (!index) return false;
    m_records[*index].named.sentence = text;
    emit Changed();
    return SaveRangeFile();
}

std::optional<RangeId> RangeList::IdOfName(const QString& name) const {
    const std::optional<qsizetype> index = IndexOfName(name);
    if (!index) return std::nullopt;
    return m_records[*index].id;
}

std::optional<rangelist> RangeList::FindRangeByName(const QString& name) const {
    const std::optional<qsizetype> index = IndexOfName(name);
    if (!index) return std::nullopt;
    return m_records[*index].named.range;
}

QList<rangelist> RangeList::Records() const {
    QList<rangelist> records;
    records.reserve(m_records.size());
    for (const Record& record : m_records)
        records.append(record.named.range);
    return records;
}

// Row 0 is the pseudo-range, so row r shows m_displayOrder[r - 1]. FindRow, RowOf, IdAt and
// SentenceAt rely on the same shift by one.
QList<rangelist> RangeList::Rows() const {
    if (!m_loaded) return {};
    QList<rangelist> rows;
    rows.reserve(m_displayOrder.size() + 1);
    rows.append({NoneName(), 0, 0});
    for (const qsizetype index : m_displayOrder)
        rows.append(m_records[index].named.range);
    return rows;
}

qsizetype RangeList::FindRow(const QString& name, Qt::CaseSensitivity sensitivity) const {
    if (!m_loaded) return -1;
    // The pseudo-range is tested first, so a stored record of that name is not found by name here,
    // only by its id through RowOf.
    if (QString::compare(NoneName(), name, sensitivity) == 0) return 0;
    for (qsizetype row = 0; row < m_displayOrder.size(); ++row) {
        if (QString::compare(m_records[m_displayOrder[row]].named.range.name, name, sensitivity) ==
            0)
            return row + 1;
    }
    return -1;
}

// With three records, rows 1 to 3 give ids; row 0, -1 and 4 all give kNoneId, so SetCurrentRow
// with such a row selects "None".
RangeId RangeList::IdAt(qsizetype row) const {
    if (row < 1 || row > m_displayOrder.size()) return kNoneId;
    return m_records[m_displayOrder[row - 1]].id;
}

qsizetype RangeList::RowOf(RangeId id) const {
    if (!m_loaded) return -1;
    if (id == kNoneId) return 0;
    for (qsizetype row = 0; row < m_displayOrder.size(); ++row) {
        if (m_records[m_displayOrder[row]].id == id) return row + 1;
    }
    return -1;
}

QString RangeList::SentenceAt(qsizetype row) const {
    if (row < 1 || row > m_displayOrder.size()) return {};
    return m_records[m_displayOrder[row - 1]].named.sentence;
}

QString RangeList::CurrentRange() const {
    if (!m_loaded) return {};
    // An id whose record has gone finds nothing and reads as "None".
    const std::optional<qsizetype> index = IndexOf(m_current);
    return index ? m_records[*index].named.range.name : NoneName();
}

void RangeList::SetCurrentRange(const QString& name) {
    const qsizetype row = FindRow(name, Qt::CaseSensitive);
    if (row >= 0) SetCurrentRow(row);
}

void RangeList::SetCurrentRow(qsizetype row) {
    const RangeId id = IdAt(row);
    if (id == m_current) return;
    m_current = id;
    emit Changed();
}

std::optional<NamedRange> RangeList::CurrentNamedRange() const {
    const std::optional<qsizetype> index = IndexOf(m_current);
    // A stored record named "None" counts as no named range, even while it is current.
    if (!index || m_records[*index].named.range.name == NoneName()) return std::nullopt;
    return m_records[*index].named;
}

std::optional<qsizetype> RangeList::IndexOfName(const QString& name) const {
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (m_records[i].named.range.name == name) return i;
    }
    return std::nullopt;
}

std::optional<qsizetype> RangeList::IndexOf(RangeId id) const {
    // NewId counts up before it returns, so the first id is 1 and no record has kNoneId.
    if (id == kNoneId) return std::nullopt;
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (m_records[i].id == id) return i;
    }
    return std::nullopt;
}

// Each try starts from the original name, so suffixes do not pile up: "A", "A (2)", "A (3)". A
// name at the length limit loses its last four characters to make room for " (2)".
QString RangeList::UnusedName(const QString& name) const {
    QString unused = name;
    for (int number = 2; unused == NoneName() || IndexOfName(unused); ++number) {
        const QString suffix = QStringLiteral(" (%1)").arg(number);
        unused = name.left(kLongestRangeName - suffix.size()) + suffix;
    }
    return unused;
}

// Must run after every change to the number of records or to a start, before rows are read: the
// old indices may point at other records or past the end. Starts 50, 20, 20 in storage give the
// order 1, 2, 0.
void RangeList::SortRows() {
    m_displayOrder.resize(m_records.size());
    for (qsizetype i = 0; i < m_records.size(); ++i)
        m_displayOrder[i] = i;
    // A hand-edited record named "None" goes with the pseudo-range at the top;
    // equal starts keep their storage order, so the rows never shuffle.
    const auto key = [this](qsizetype index) {
        const rangelist& record = m_records[index].named.range;
        // false sorts before true, so the comparison with NoneName() puts such a record first
        // whatever its start.
        return std::pair(record.name != NoneName(), record.start);
    };
    std::stable_sort(m_displayOrder.begin(), m_displayOrder.end(),
                     [&key](qsizetype a, qsizetype b) { return key(a) < key(b); });
}

void RangeList::TellMainView(bool hasRanges) {
    // m_mainView is a QPointer and turns null when the view is destroyed, so a late call sends
    // nothing.
    if (m_mainView) SendNumber(m_mainView, WM_APP_RANGE_INDICATOR, hasRanges ? 1 : 0);
}

std::optional<QString> RangeList::AskName(const QString& caption, const QString& text) const {
    // Without a dialog set, the question counts as cancelled.
    if (!m_askName) return std::nullopt;
    return m_askName(caption, text);
}

std::optional<qsizetype> SteppedRow(qsizetype row, int step, qsizetype rowCount) {
    const qsizetype target = row + step;
    // rowCount includes "None". With 4 rows, Down from 3 would reach 4 and Up from 1 would reach
    // 0; both give nothing.
    if (target < 1 || target >= rowCount) return std::nullopt;
    return target;
}
