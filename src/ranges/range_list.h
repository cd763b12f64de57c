#pragma once
// The named play ranges of the open medium with their sentence answers: one
// model, kept in two files beside the medium, the range file (".prl", its
// format in range_file.h) and the sentence answers (".sentences.tsv", in
// sentence_answer_file.h). Every change is written to both files at once, or
// to neither (ChangeFilesTogether), so nothing is ever left unsaved and an
// answer never loses its range; a change that cannot be written is reported
// once, naming the file, and stays in memory until the medium closes.
//
// The pane shows Rows(): the pseudo-range "None" (the whole file) and then the
// records by ascending start. There is one list of records and the rows are a
// view of it, so what the pane shows and what the files hold never differ.
//
// Each record has an id while it is loaded. A range file written elsewhere
// may give two records one name: the current range, the pane's menu and the
// steps follow the record, never the first row of a name. The program itself
// never makes two records of one name.

#include "base/media_time.h"
#include "base/opening_count.h"
#include "platform/utf16_text_file.h"
#include "ranges/range_file.h"
#include "ranges/sentence_answer_file.h"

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

// Which record of the list; the same record keeps its id through every change.
using RangeId = quint64;

// A named range with its sentence answer.
struct NamedRange {
    rangelist range;
    QString sentence; // empty: it has none
};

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
    // The id of the "None" row.
    static constexpr RangeId kNoneId = 0;

    explicit RangeList(QObject* parent = nullptr);

    // Where the seams lead: the text entry dialog, the owner of the boxes that
    // belong to the pane, and the main view that shows the range list indicator.
    void SetNameQuestion(NameQuestion question) { m_askName = std::move(question); }
    void SetMessageOwner(QWidget* owner) { m_messageOwner = owner; }
    void SetMainView(QObject* view) { m_mainView = view; }

    // Starts the list of a newly opened medium from the range file at `path`
    // and the sentence answers at `answersPath` (none when it is empty): the
    // "None" row, current range "None", then the records read. False when
    // there is no range file, or it could not be read whole (reported).
    bool LoadRangeFile(const QString& path, const QString& answersPath = {});
    // The medium closed: no rows at all, no current range. Nothing is written.
    void ClearRangeList();
    // Writes both files as the list holds them; a failure is reported. True when written.
    bool SaveRangeFile();

    // Stores [start, end]: under a name the learner gives (Ask), or as "通し"
    // (Through). A range stored again under its name keeps its sentence
    // answer. A range the learner named becomes the current range. True when
    // the list changed.
    bool AddRange(MediaTime start, MediaTime end, AddMode mode);
    // Puts `ranges` after the named ranges, a name taken already getting a
    // suffix (" (2)"), or instead of them (`replace`: both files as they were
    // are kept as backups first, and the current range becomes "None"). All
    // or nothing: when the files cannot be written, the list stays as it was.
    // True when they were written.
    bool PutRanges(const QList<NamedRange>& ranges, bool replace);
    // Makes "通し" from one unit before the first range's start (display
    // order) to the last range's end.
    void JoinRanges();
    // Asks for a new name of the range `id`.
    void RenameRange(RangeId id);
    // Removes the range `id` with its sentence answer, without asking; the
    // last one takes the files with it.
    void DeleteRange(RangeId id);
    // The sentence answer of the range `id` becomes `text`; an empty text
    // removes it. True when written.
    bool SetSentence(RangeId id, const QString& text);
    // The first record in storage order whose name is exactly `name`.
    std::optional<RangeId> IdOfName(const QString& name) const;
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
    QList<rangelist> Records() const;
    qsizetype NamedRangeCount() const { return m_records.size(); }

    // The rows the pane shows, in display order: "None" (start and end 0)
    // first, then the records by ascending start; a hand-edited record named
    // "None" also sorts before the others. Records with equal starts keep
    // their storage order. Empty while nothing is loaded.
    QList<rangelist> Rows() const;
    // The index in Rows() of the first row named `name`, or -1.
    qsizetype FindRow(const QString& name, Qt::CaseSensitivity sensitivity) const;
    // The record shown at `row` of Rows(), kNoneId for "None"; the row of a record, or -1.
    RangeId IdAt(qsizetype row) const;
    qsizetype RowOf(RangeId id) const;
    // The sentence answer of the record at `row`; empty when it has none.
    QString SentenceAt(qsizetype row) const;

    // The name of the range last activated: "None" after a load, empty after a clear.
    QString CurrentRange() const;
    // The first row named `name` becomes current; nothing when there is none.
    void SetCurrentRange(const QString& name);
    void SetCurrentRow(qsizetype row);
    // The highlighted row, or -1.
    qsizetype CurrentRow() const { return m_loaded ? RowOf(m_current) : -1; }
    // The current named range with its answer; nothing while "None" is current.
    std::optional<NamedRange> CurrentNamedRange() const;
    RangeId CurrentId() const { return m_current; }

  signals:
    // The rows or the current range changed.
    void Changed();

  private:
    struct Record {
        NamedRange named;
        RangeId id = kNoneId;
    };

    void LoadSentenceAnswers();
    // Both files as the list holds them; `keepBoth` keeps each as it was first.
    bool Write(bool keepBoth);
    std::optional<qsizetype> IndexOfName(const QString& name) const;
    std::optional<qsizetype> IndexOf(RangeId id) const;
    RangeId NewId() { return ++m_lastId; }
    // `name`, or with the first suffix " (2)", " (3)" … that no record has.
    QString UnusedName(const QString& name) const;
    void SortRows();
    void TellMainView(bool hasRanges);
    std::optional<QString> AskName(const QString& caption, const QString& text) const;

    QList<Record> m_records;
    // Indices into m_records in display order.
    QList<qsizetype> m_displayOrder;
    RangeId m_current = kNoneId;
    RangeId m_lastId = kNoneId;
    QString m_path;
    QString m_answersPath;
    // Answers in the file whose times no range has: written back as they were.
    QList<SentenceAnswer> m_unclaimedAnswers;
    bool m_loaded = false;
    // Moves on at every load and clear: a box shown while loading lets the medium close.
    OpeningCount m_openings;
    // How the range file was found at the load, so that one that did not load
    // whole is kept as a backup before it is first replaced.
    ListFileReading m_reading;
    // The answers file did not read whole: it is kept before it is replaced.
    bool m_keepAnswersFile = false;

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
