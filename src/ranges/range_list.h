#pragma once
// The named play ranges of the open medium and their range file (".prl" beside
// the medium). Every change is written to the file at once, so nothing is ever
// left unsaved; a change that cannot be written stays in memory until the
// medium closes.
//
// The pane shows Rows(): the pseudo-range "None" (the whole file) and then the
// records by ascending start. There is one list of records and the rows are a
// view of it, so what the pane shows and what the file holds never differ.
//
// The format of the range file is in range_file.h.

#include "base/media_time.h"
#include "base/opening_count.h"
#include "platform/utf16_text_file.h"
#include "ranges/range_file.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The text entry dialog: shows `caption` with `text` as its text, all of it
// selected. The text entered after OK (at most 127 characters, maybe empty),
// nothing after Cancel.
using NameQuestion =
    std::function<std::optional<QString>(const QString& caption, const QString& text)>;

class RangeList : public QObject {
    Q_OBJECT
  public:
    enum class AddMode {
        Ask,     // the learner names the range; an existing name may be overwritten
        Through, // "通し", created without a question
    };

    // The pseudo-range: no named range, the whole file. Never stored.
    static QString NoneName() { return QStringLiteral("None"); }
    static QString ThroughName() { return QStringLiteral("通し"); }

    explicit RangeList(QObject* parent = nullptr);

    // Where the seams lead: the text entry dialog, the owner of the boxes that
    // belong to the pane, and the main view that shows the range list indicator.
    void SetNameQuestion(NameQuestion question) { m_askName = std::move(question); }
    void SetMessageOwner(QWidget* owner) { m_messageOwner = owner; }
    void SetMainView(QObject* view) { m_mainView = view; }

    // Starts the list of a newly opened medium from the file at `path`: the
    // "None" row, current range "None", then the records read. False when
    // there is no file, or it could not be read whole (reported).
    bool LoadRangeFile(const QString& path);
    // The medium closed: no rows at all, no current range. Nothing is written.
    void ClearRangeList();
    // Writes the whole list to the range file; failures are reported. True when written.
    bool SaveRangeFile();

    // Stores [start, end]: under a name the learner gives (Ask), or as "通し"
    // (Through). A range the learner named becomes the current range. True
    // when the list changed.
    bool AddRange(MediaTime start, MediaTime end, AddMode mode);
    // Puts `records` after the named ranges, or instead of them (`replace`:
    // the range file as it was is kept as "<path>.bak" first, and the current
    // range becomes "None"). True when the range file was written.
    bool PutRanges(const QList<rangelist>& records, bool replace);
    // Makes "通し" from one unit before the first range's start (display
    // order) to the last range's end.
    void JoinRanges();
    // Asks for a new name of the range `name`.
    void RenameRange(const QString& name);
    // Removes the range `name` without asking; the last one takes the file with it.
    void DeleteRange(const QString& name);
    // The first record in storage order whose name is exactly `name`.
    std::optional<rangelist> FindRangeByName(const QString& name) const;

    // True between LoadRangeFile and ClearRangeList.
    bool IsLoaded() const { return m_loaded; }
    // After a question asked while the list held the range file `askedPath`:
    // playback went on meanwhile, so the answer applies only while the list
    // still holds that file (looked up again by name, never by an index kept
    // across the question). Otherwise the learner is told that it was dropped.
    bool AnswerApplies(const QString& askedPath) const;
    const QString& FilePath() const { return m_path; }
    // The records in storage order (the order of the file's lines).
    const QList<rangelist>& Records() const { return m_records; }
    qsizetype NamedRangeCount() const { return m_records.size(); }

    // The rows the pane shows, in display order: "None" (start and end 0)
    // first, then the records by ascending start; a hand-edited record named
    // "None" also sorts before the others. Records with equal starts keep
    // their storage order. Empty while nothing is loaded.
    QList<rangelist> Rows() const;
    // The index in Rows() of the first row named `name`, or -1.
    qsizetype FindRow(const QString& name, Qt::CaseSensitivity sensitivity) const;

    // The name of the range last activated: "None" after a load, empty after a clear.
    const QString& CurrentRange() const { return m_current; }
    void SetCurrentRange(const QString& name);
    // The highlighted row: the first row named exactly as the current range, or -1.
    qsizetype CurrentRow() const { return FindRow(m_current, Qt::CaseSensitive); }

  signals:
    // The rows or the current range changed.
    void Changed();

  private:
    std::optional<qsizetype> IndexOfName(const QString& name) const;
    void SortRows();
    void TellMainView(bool hasRanges);
    std::optional<QString> AskName(const QString& caption, const QString& text) const;

    QList<rangelist> m_records;
    // Indices into m_records in display order.
    QList<qsizetype> m_displayOrder;
    QString m_current;
    QString m_path;
    bool m_loaded = false;
    // Moves on at every load and clear: a box shown while loading lets the medium close.
    OpeningCount m_openings;
    // How the file was found at the load, so that one that did not load whole
    // is kept as "<path>.bak" before it is first replaced.
    ListFileReading m_reading;

    NameQuestion m_askName;
    QWidget* m_messageOwner = nullptr;
    QPointer<QObject> m_mainView;
};

// Where Up (`step` -1) and Down (+1) lead from `row` of Rows() among
// `rowCount` rows: the neighbouring named range. The steps stop at the first
// and the last named range and never lead back onto "None" (row 0), which
// the mouse still selects; from "None", Down leads to the first named range.
// Nothing when the step would leave the named ranges.
std::optional<qsizetype> SteppedRow(qsizetype row, int step, qsizetype rowCount);
