#pragma once
// The model answer editor: a window of its own above the main frame, with a
// "ファイル" menu, a toolbar (save, close, the three play modes, previous and
// next range, play / stop, back to the range start, then the font and size
// boxes), a multi-line text box and a status bar. The play commands go to the
// frame as posted commands, the range steps to the range list pane as sent
// messages, and closing sends WM_APP+37 to the frame.
//
// The rules live in ModelAnswerEditing (model_answer_editing.h); this class
// turns the window's input into its calls.

#include "answers/model_answer_editing.h"

#include <QPointer>
#include <QWidget>

class QActionGroup;
class QComboBox;
class QMenuBar;
class QPlainTextEdit;
class QStatusBar;
class QToolBar;

// What the editor opens on.
struct EditorOpening {
    QString path;        // the model answer file a save writes
    QString modelAnswer; // the text to edit; line feeds end its lines
    int playMode = 1;    // 0 range one-way, 1 range repeat, 2 list order
};

class CModelAnswerEditor : public QWidget {
    Q_OBJECT
  public:
    // `frame` receives the play commands and WM_APP+37, `rangeList` the
    // previous / next range messages (none: those buttons do nothing).
    CModelAnswerEditor(QObject* frame, QObject* rangeList, const EditorOpening& opening);
    ~CModelAnswerEditor() override;

    // Runs a command of the menu, the toolbar or the text box's keys.
    void OnCommand(int id);

    const ModelAnswerEditing& Editing() const { return m_editing; }
    QPlainTextEdit* TextBox() const { return m_textBox; }
    QComboBox* FontBox() const { return m_fontBox; }
    QComboBox* SizeBox() const { return m_sizeBox; }
    QToolBar* ToolBar() const { return m_toolBar; }
    // The text as the box holds it, lines ended by line feeds.
    QString BoxText() const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildMenu();
    void BuildToolBar(int playMode);
    void BuildFontBoxes();
    // Its stored place and size, or over the frame; never so small that the toolbar is cut.
    void PlaceOverFrame();
    // The text font from the selected face and size, applied at once.
    void ApplyTextFont();
    void OnTextChanged();
    void StoreSettings();

    QPointer<QObject> m_frame;
    QPointer<QObject> m_rangeList;
    ModelAnswerEditing m_editing;
    QMenuBar* m_menuBar;
    QToolBar* m_toolBar;
    QActionGroup* m_playModes;
    QComboBox* m_fontBox;
    QComboBox* m_sizeBox;
    QPlainTextEdit* m_textBox;
    QStatusBar* m_statusBar;
};

// Opens the editor and gives its text box the focus. A `frame` that is a
// window owns the editor without being its parent, so that the frame can
// disable itself (and its panes) while the editor stays usable. The editor is
// deleted when it closes, or with the frame.
CModelAnswerEditor* OpenModelAnswerEditor(QObject* frame, QObject* rangeList, const QString& path,
                                          const QString& modelAnswer, int playMode);
