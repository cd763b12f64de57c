#pragma once
// The model answer editor without its window: what its text box shows and what
// a save keeps of it, the modified mark behind the title, which keys of the
// text box become commands or are dropped, the question at closing and what
// the main frame is told, and the font and size picked from the settings.
//
// The box holds line feeds alone: a carriage return is never kept, neither
// from the file nor from a paste, since a save would remove it anyway.

#include "answers/model_answer_commands.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>

class QObject;
class QWidget;

// The editor's own commands, beside the main frame's that it forwards.
namespace EditorCommand {
inline constexpr int kSave = 33035;
inline constexpr int kClose = 33036;
inline constexpr int kPreviousRange = 33037;
inline constexpr int kNextRange = 33038;
} // namespace EditorCommand

inline const QString kEditorTitle = QStringLiteral("模範解答エディタ");

// The text without its carriage returns, so that every line ends in a line feed alone.
QString WithoutCarriageReturns(QString text);

// What a save keeps of the box's text: no carriage returns, at most the first
// 2000 code units of what is left.
QString SavedFormOf(const QString& boxText);

// The toolbar button (and frame command) of a play mode: 0 one-way, 1 repeat,
// 2 list order; 0 for anything else.
int PlayModeCommand(int playMode);

// What a key pressed in the text box does: a command of the editor, then the
// key either goes on to the box or is dropped; Ctrl with a key that types a
// control character is dropped except for select all, copy and paste.
enum class BoxKeyAction { PassOn, Drop, SelectAll, Copy, Paste };
struct BoxKey {
    int command = 0; // 0: none
    BoxKeyAction action = BoxKeyAction::PassOn;
    bool operator==(const BoxKey&) const = default;
};
BoxKey FilterEditorKey(int key, Qt::KeyboardModifiers modifiers);

// One opening of the editor: its file, its modified mark and its last save.
class ModelAnswerEditing {
  public:
    explicit ModelAnswerEditing(QString path) : m_path(std::move(path)) {}

    const QString& Path() const { return m_path; }

    // The learner changed the text (filling the box at opening does not count).
    void TextChanged() { m_modified = true; }
    bool IsModified() const { return m_modified; }
    // "模範解答エディタ", with " *" while modified.
    QString Title() const;

    // Keeps the saved form of the box's text and writes it; an empty text is
    // kept but not written. Before the first save over a file longer than the
    // editor shows, the learner is told and the file kept as "<path>.bak"; a
    // backup that fails saves nothing. The text counts as saved even when writing fails
    // (the failure has been reported): the frame then uses it all the same.
    // False when writing failed.
    bool Save(const QString& boxText);

    // Asks whether to save a modified text (owned by `owner`): Yes saves, No
    // goes on, Cancel keeps the editor open (false).
    bool MayClose(const QString& boxText, QWidget* owner);

    // What the last save leaves for the frame.
    EditorOutcome Outcome() const;
    const QString& SavedText() const { return m_savedText; }
    // Tells the frame how the editor ended (WM_APP+37, sent).
    void ReportClosed(QObject* frame) const;

  private:
    bool KeepLongerFile();

    QString m_path;
    bool m_longerFileChecked = false;
    bool m_modified = false;
    bool m_saved = false;
    QString m_savedText;
};

// Where the editor opens: at its stored place and size, but never smaller than
// `smallest` (its menu and toolbar whole); centred over the main window
// `frame` when no place was stored yet (`placeStored` false) or the stored one
// lies off the screen's available area `screen`; always kept on that area.
QRect EditorPlace(QRect stored, QSize smallest, QRect frame, QRect screen, bool placeStored);

// The entry of a drop-down list that a stored name selects: the first one that
// begins with it, ignoring case; when there is none (or the name is empty),
// the first one that begins with `fallback`; -1 when that fails too.
qsizetype EntryStartingWith(const QStringList& entries, const QString& wanted,
                            const QString& fallback);

// The sizes the size box offers, "4" to "48".
QStringList EditorFontSizes();

// A size in points as pixels at `dotsPerInch`, rounded half away from zero.
int PointsToPixels(int points, int dotsPerInch);
