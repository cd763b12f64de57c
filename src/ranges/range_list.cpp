#include "ranges/range_list.h"

#include "base/messages.h"
#include "platform/message_box.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <limits>

namespace {
Q_LOGGING_CATEGORY(lcRanges, "talvane.ranges", QtWarningMsg)

// "%02d : %02d - %02d : %02d": minutes and seconds of start and end, the
// minutes not limited to two digits.
QString DefaultName(MediaTime start, MediaTime end) {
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

bool RangeList::LoadRangeFile(const QString& path) {
    m_openings.Advance();
    const OpeningCount::Stamp opening = m_openings.Now();
    m_path = path;
    m_current = NoneName();
    m_records.clear();
    m_displayOrder.clear();
    m_loaded = true;
    m_reading = {};
    const auto loaded = [this](bool whole) {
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
    if (lcRanges().isDebugEnabled()) {
        for (const rangelist& record : std::as_const(content.records)) {
            qCDebug(lcRanges).noquote() << QStringLiteral("name=%1 start=%2 end=%3")
                                               .arg(record.name, QString::number(record.start),
                                                    QString::number(record.end));
        }
    }
    m_records = std::move(content.records);
    if (content.malformed) {
        m_reading = {false, RangeFileText(m_records)};
        ReportMalformedFileAt(path, QString::number(static_cast<int>(*content.malformed)));
        if (!m_openings.IsCurrent(opening)) return false;
    }
    return loaded(!content.malformed);
}

void RangeList::ClearRangeList() {
    m_openings.Advance();
    m_current.clear();
    m_records.clear();
    m_displayOrder.clear();
    m_path.clear();
    m_loaded = false;
    m_reading = {};
    emit Changed();
}

bool RangeList::SaveRangeFile() {
    if (!WriteBackListFile(m_path, RangeFileText(m_records), m_reading)) return false;
    // The old file is in its .bak now; later saves must not replace that copy.
    m_reading = {};
    return true;
}

bool RangeList::AnswerApplies(const QString& askedPath) const {
    if (m_loaded && m_path == askedPath) return true;
    ReportAnswerDropped(askedPath, m_messageOwner);
    return false;
}

bool RangeList::AddRange(MediaTime start, MediaTime end, AddMode mode) {
    QString name = ThroughName();
    if (mode == AddMode::Ask) {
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
                if (!AnswerApplies(askedPath)) return false;
                break;
            }
        }
    }
    if (const std::optional<qsizetype> overwrite = IndexOfName(name)) {
        m_records[*overwrite].start = start;
        m_records[*overwrite].end = end;
    } else {
        m_records.append({name, start, end});
    }
    // The learner's new range is the one that plays: the pane highlights it.
    if (mode == AddMode::Ask) m_current = name;
    SortRows();
    emit Changed();
    TellMainView(true);
    SaveRangeFile();
    return true;
}

bool RangeList::PutRanges(const QList<rangelist>& records, bool replace) {
    if (replace) {
        // A file that did not load whole is kept aside by the write itself.
        if (m_reading.whole && QFileInfo(m_path).isFile() && !KeepBackup(m_path)) return false;
        m_records = records;
        m_current = NoneName();
    } else {
        m_records += records;
    }
    SortRows();
    emit Changed();
    TellMainView(!m_records.isEmpty());
    return SaveRangeFile();
}

void RangeList::JoinRanges() {
    if (m_records.size() < 2) {
        ShowAppMessage(QStringLiteral("再生範囲が２つ以上登録されている必要があります。"),
                       m_messageOwner);
        return;
    }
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
            SortRows();
        }
        // The file may have been read again meanwhile.
        if (m_records.isEmpty()) return;
    }
    const MediaTime firstStart = m_records[m_displayOrder.front()].start;
    const MediaTime lastEnd = m_records[m_displayOrder.back()].end;
    // One unit before the first start; the earliest time there is has nothing before it.
    const MediaTime start =
        firstStart == std::numeric_limits<MediaTime>::min() ? firstStart : firstStart - 1;
    AddRange(start, lastEnd, AddMode::Through);
}

void RangeList::RenameRange(const QString& name) {
    if (name == NoneName()) {
        ShowAppMessage(QStringLiteral("None は名前を変更することができません"), m_messageOwner);
        return;
    }
    if (!IndexOfName(name)) return;
    const QString askedPath = m_path;
    QString newName = name;
    for (;;) {
        const std::optional<QString> entered = AskName(QStringLiteral("表示名の変更"), newName);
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
    // The file may have been read again meanwhile: the range is found by its name.
    const std::optional<qsizetype> index = IndexOfName(name);
    if (!index) return;
    m_records[*index].name = newName;
    if (m_current == name) m_current = newName;
    emit Changed();
    SaveRangeFile();
}

void RangeList::DeleteRange(const QString& name) {
    if (name == NoneName()) {
        ShowAppMessage(QStringLiteral("None は削除することができません"), m_messageOwner);
        return;
    }
    const std::optional<qsizetype> index = IndexOfName(name);
    if (!index) return;
    // What is playing stays as it is; only the highlight goes back to "None".
    if (m_current == name) m_current = NoneName();
    m_records.removeAt(*index);
    SortRows();
    emit Changed();
    const bool saved = SaveRangeFile();
    if (!m_records.isEmpty()) return;
    TellMainView(false);
    // Only after a save: a file that did not load whole has its .bak by then.
    if (saved) {
        QFile::setPermissions(m_path, QFile::permissions(m_path) | QFileDevice::WriteOwner);
        QFile::remove(m_path);
    }
}

std::optional<rangelist> RangeList::FindRangeByName(const QString& name) const {
    const std::optional<qsizetype> index = IndexOfName(name);
    if (!index) return std::nullopt;
    return m_records[*index];
}

QList<rangelist> RangeList::Rows() const {
    if (!m_loaded) return {};
    QList<rangelist> rows;
    rows.reserve(m_displayOrder.size() + 1);
    rows.append({NoneName(), 0, 0});
    for (const qsizetype index : m_displayOrder)
        rows.append(m_records[index]);
    return rows;
}

qsizetype RangeList::FindRow(const QString& name, Qt::CaseSensitivity sensitivity) const {
    if (!m_loaded) return -1;
    if (QString::compare(NoneName(), name, sensitivity) == 0) return 0;
    for (qsizetype row = 0; row < m_displayOrder.size(); ++row) {
        if (QString::compare(m_records[m_displayOrder[row]].name, name, sensitivity) == 0)
            return row + 1;
    }
    return -1;
}

void RangeList::SetCurrentRange(const QString& name) {
    if (name == m_current) return;
    m_current = name;
    emit Changed();
}

std::optional<qsizetype> RangeList::IndexOfName(const QString& name) const {
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (m_records[i].name == name) return i;
    }
    return std::nullopt;
}

void RangeList::SortRows() {
    m_displayOrder.resize(m_records.size());
    for (qsizetype i = 0; i < m_records.size(); ++i)
        m_displayOrder[i] = i;
    // A hand-edited record named "None" goes with the pseudo-range at the top;
    // equal starts keep their storage order, so the rows never shuffle.
    const auto key = [this](qsizetype index) {
        const rangelist& record = m_records[index];
        return std::pair(record.name != NoneName(), record.start);
    };
    std::stable_sort(m_displayOrder.begin(), m_displayOrder.end(),
                     [&key](qsizetype a, qsizetype b) { return key(a) < key(b); });
}

void RangeList::TellMainView(bool hasRanges) {
    if (m_mainView) SendNumber(m_mainView, WM_APP_RANGE_INDICATOR, hasRanges ? 1 : 0);
}

std::optional<QString> RangeList::AskName(const QString& caption, const QString& text) const {
    if (!m_askName) return std::nullopt;
    return m_askName(caption, text);
}

std::optional<qsizetype> SteppedRow(qsizetype row, int step, qsizetype rowCount) {
    const qsizetype target = row + step;
    if (target < 1 || target >= rowCount) return std::nullopt;
    return target;
}
