/*
 * Holds the editor's decisions apart from its widgets. A key press becomes a command and an action
 * for the text box through FilterEditorKey, which keeps no state. ModelAnswerEditing follows one
 * opening: a change sets the modified mark, Save turns the box's text into its saved form, records
 * it and writes it, and Outcome derives from that record what ReportClosed tells the frame. The
 * remaining functions compute the window's place, the drop-down entries and the font's pixel size
 * from their arguments alone.
 */
#include "answers/model_answer_editing.h"

#include "answers/model_answer_file.h"
#include "base/command_ids.h"
#include "base/messages.h"
#include "platform/message_box.h"
#include "platform/utf16_text_file.h"

#include <algorithm>
#include <cmath>

QString WithoutCarriageReturns(QString text) {
    return text.remove(u'\r');
}

// The carriage returns go before the cut, so they use up none of the 2000 places: "a\r\nb" counts
// as three code units, not four.
QString SavedFormOf(const QString& boxText) {
    return WithoutCarriageReturns(boxText).left(kLongestModelAnswer);
}

int PlayModeCommand(int playMode) {
    switch (playMode) {
    case 0:
        return Command::kModeOneWay;
    case 1:
        return Command::kModeRepeat;
    case 2:
        return Command::kModeListOrder;
    default:
        return 0;
    }
}

namespace {

// Keys that type a control character while Ctrl is held (letters, @ [ \ ] ^ _,
// Backspace and Enter): the box must not act on them.
bool TypesControlCharacter(int key) {
    switch (key) {
    case Qt::Key_At:
    case Qt::Key_BracketLeft:
    case Qt::Key_Backslash:
    case Qt::Key_BracketRight:
    case Qt::Key_AsciiCircum:
    case Qt::Key_Underscore:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        // Qt numbers the letter keys A to Z in one run, with or without Shift. Ctrl+X and Ctrl+Z
        // fall in this range too, so the box neither cuts nor undoes on them.
        return key >= Qt::Key_A && key <= Qt::Key_Z;
    }
}

} // namespace

BoxKey FilterEditorKey(int key, Qt::KeyboardModifiers modifiers) {
    // Alt with a key is the window's (Alt+F4) or, with Ctrl, AltGr typing a character.
    if (modifiers & Qt::AltModifier) return {};
    constexpr auto consumed = BoxKeyAction::Drop;
    if (!(modifiers & Qt::ControlModifier)) {
        switch (key) {
        case Qt::Key_F1:
            return {Command::kModeOneWay, consumed};
        case Qt::Key_F2:
            return {Command::kModeRepeat, consumed};
        case Qt::Key_F3:
            return {Command::kModeListOrder, consumed};
        case Qt::Key_F9:
            return {Command::kPlayStop, consumed};
        case Qt::Key_F12:
            return {Command::kBackToRangeStart, consumed};
        default:
            return {};
        }
    }
    // From here Ctrl is held, and the function keys above no longer match: Ctrl+F1 reaches the
    // default and goes on to the box without a command.
    switch (key) {
    case Qt::Key_Up:
        return {EditorCommand::kPreviousRange, consumed};
    case Qt::Key_Down:
        return {EditorCommand::kNextRange, consumed};
    // Ctrl+S and Ctrl+Q type a control character after their command.
    case Qt::Key_S:
        return {EditorCommand::kSave, consumed};
    case Qt::Key_Q:
        return {EditorCommand::kClose, consumed};
    case Qt::Key_A:
        return {0, BoxKeyAction::SelectAll};
    case Qt::Key_C:
        return {0, BoxKeyAction::Copy};
    case Qt::Key_V:
        return {0, BoxKeyAction::Paste};
    default:
        // Ctrl+B is dropped, while Ctrl+Left goes on and still moves by a word.
        return {0, TypesControlCharacter(key) ? consumed : BoxKeyAction::PassOn};
    }
}

QString ModelAnswerEditing::Title() const {
    return m_modified ? kEditorTitle + QStringLiteral(" *") : kEditorTitle;
}

// The editor shows and saves 2000 code units at most: before the first save
// over a longer file, the learner is told, and the whole file is kept aside.
bool ModelAnswerEditing::KeepLongerFile() {
    if (m_longerFileChecked) return true;
    m_longerFileChecked = true;
    if (!ModelAnswerFileIsLonger(m_path)) return true;
    ShowMessage({.text = QStringLiteral("模範解答ファイルが2000文字を超えているため、保存すると"
                                        "2001文字目以降は失われます。\n"
                                        "元のファイルを次の名前で残します。\n\n[%1]")
                             .arg(FreeBackupPath(m_path)),
                 .icon = MessageIcon::Information});
    return KeepBackup(m_path);
}

bool ModelAnswerEditing::Save(const QString& boxText) {
    // This stands before any state changes: when the backup fails, the modified mark and the
    // outcome of an earlier save stay as they were.
    if (!KeepLongerFile()) return false;
    m_savedText = SavedFormOf(boxText);
    m_saved = true;
    m_modified = false;
    // An empty save leaves the file alone here; ModelAnswerEditorClosed deletes it once the frame
    // learns of SavedEmpty.
    if (m_savedText.isEmpty()) return true;
    return WriteModelAnswerFile(m_path, m_savedText);
}

bool ModelAnswerEditing::MayClose(const QString& boxText, QWidget* owner) {
    if (!m_modified) return true;
    switch (ShowMessage({.owner = owner,
                         .text = QStringLiteral("模範解答への変更を保存しますか？"),
                         .buttons = MessageButtons::YesNoCancel,
                         .defaultAnswer = MessageAnswer::Yes})) {
    case MessageAnswer::Cancel:
        return false;
    case MessageAnswer::Yes:
        Save(boxText);
        return true;
    // No drops just the changes since the last save: a text saved earlier in this opening is still
    // what Outcome reports.
    default:
        return true;
    }
}

EditorOutcome ModelAnswerEditing::Outcome() const {
    // m_savedText is empty both before the first save and after saving an empty box; m_saved tells
    // the two apart.
    if (!m_saved) return EditorOutcome::Closed;
    return m_savedText.isEmpty() ? EditorOutcome::SavedEmpty : EditorOutcome::SavedText;
}

void ModelAnswerEditing::ReportClosed(QObject* frame) const {
    SendEditorClosed(frame, static_cast<int>(Outcome()), m_savedText);
}

QRect EditorPlace(QRect stored, QSize smallest, QRect frame, QRect screen, bool placeStored) {
    // The screen's limit is applied last, so it wins over `smallest`, and the moves below can
    // always fit the whole rectangle in.
    QRect place(stored.topLeft(), stored.size().expandedTo(smallest).boundedTo(screen.size()));
    if (!placeStored || !screen.intersects(stored)) place.moveCenter(frame.center());
    // Pulled back whole onto the screen, its title bar first.
    place.moveRight(std::min(place.right(), screen.right()));
    // With a screen spanning 0 to 1919, a place at x 1800 and 400 wide has its right edge at 2199;
    // it is moved to 1919, which puts the left edge at 1520.
    place.moveBottom(std::min(place.bottom(), screen.bottom()));
    place.moveLeft(std::max(place.left(), screen.left()));
    place.moveTop(std::max(place.top(), screen.top()));
    return place;
}

qsizetype EntryStartingWith(const QStringList& entries, const QString& wanted,
                            const QString& fallback) {
    for (const QString& name : {wanted, fallback}) {
        // Every entry begins with an empty name, so without this test an empty setting would
        // select the first entry instead of the fallback.
        if (name.isEmpty()) continue;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries[i].startsWith(name, Qt::CaseInsensitive)) return i;
        }
    }
    return -1;
}

QStringList EditorFontSizes() {
    QStringList sizes;
    // Ascending order matters to EntryStartingWith: "4" has to come before "40" to be found for a
    // stored size of 4.
    for (int size = 4; size <= 48; ++size)
        sizes.append(QString::number(size));
    return sizes;
}

int PointsToPixels(int points, int dotsPerInch) {
    // At 96 dots per inch 12 points give 16 pixels and 10 points give 13 (from 13.33); at 100, 9
    // points give 12.5 and so 13.
    return static_cast<int>(std::llround(static_cast<double>(points) * dotsPerInch / 72.0));
}
