/*
 * Shows the model answer in a window of its own and passes on what the learner does there. Keys,
 * menu items and toolbar buttons meet in OnCommand, which forwards playback and range commands to
 * the frame and the range list and handles save and close itself. ModelAnswerEditing keeps the
 * modified mark and the last save; the window hands it the box's text on a save and at closing.
 * The constructor fills the bars before it places the window, because the smallest size is taken
 * from them. Closing asks about unsaved text first, then stores place and font, then reports to
 * the frame.
 */
#include "answers/model_answer_editor.h"

#include "base/command_ids.h"
#include "base/messages.h"
#include "base/settings.h"
#include "platform/settings_store.h"
#include "widgets/display_face.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <functional>

using namespace Command;

// The resources live in a static library; the linker keeps them only when named.
static void InitEditorResources() {
    // The macro declares a function at the scope it is used in, so it cannot stand inside a
    // namespace; that is why this helper lies outside the unnamed one.
    Q_INIT_RESOURCE(editor);
}

namespace {

constexpr int kToolBarHeight = 26;
const QSize kButtonImageSize(16, 18);
constexpr int kFontBoxWidth = 160;
constexpr int kSizeBoxWidth = 50;
// The size box starts 18 pixels after the font box ends.
constexpr int kBoxGap = 18;
// About 100 pixels of entries when a box drops down.
constexpr int kVisibleEntries = 7;

// The text box: its keys go through the editor's key filter first, and
// pasted or dropped text loses its carriage returns.
class EditorTextBox : public QPlainTextEdit {
  public:
    EditorTextBox(QWidget* parent, std::function<void(int)> onCommand)
        : QPlainTextEdit(parent), m_onCommand(std::move(onCommand)) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const BoxKey key = FilterEditorKey(event->key(), event->modifiers());
        // The command runs before the key's own action. Keys with a command come back as Drop, so
        // the box does not act on them as well.
        if (key.command) m_onCommand(key.command);
        switch (key.action) {
        case BoxKeyAction::PassOn:
            QPlainTextEdit::keyPressEvent(event);
            return;
        case BoxKeyAction::Drop:
            break;
        case BoxKeyAction::SelectAll:
            selectAll();
            break;
        case BoxKeyAction::Copy:
            copy();
            break;
        case BoxKeyAction::Paste:
            paste();
            break;
        }
        event->accept();
    }

    // Ctrl+V arrives here by way of paste(), and so does a drop. The text is inserted plain, and
    // data that carries no text inserts nothing.
    void insertFromMimeData(const QMimeData* source) override {
        if (source->hasText()) insertPlainText(WithoutCarriageReturns(source->text()));
    }

  private:
    std::function<void(int)> m_onCommand;
};

QString DefaultEditorFace() {
    return Setting::kEditorFont.defaultValue();
}

} // namespace

// Members are initialized in the order the class declares them, so m_toolBar has to be declared
// before the two combo boxes that take it as their parent.
CModelAnswerEditor::CModelAnswerEditor(QObject* frame, QObject* rangeList,
                                       const EditorOpening& opening)
    : m_frame(frame), m_rangeList(rangeList), m_editing(opening.path),
      m_menuBar(new QMenuBar(this)), m_toolBar(new QToolBar(this)),
      m_playModes(new QActionGroup(this)), m_fontBox(new QComboBox(m_toolBar)),
      m_sizeBox(new QComboBox(m_toolBar)),
      m_textBox(new EditorTextBox(this, [this](int id) { OnCommand(id); })),
      m_statusBar(new QStatusBar(this)) {
    // This has to run before the first ":/" path is read, which is the window icon just below.
    InitEditorResources();
    setWindowTitle(kEditorTitle);
    setWindowIcon(QIcon(QStringLiteral(":/icon/150.png")));
    // The buttons explain themselves while the frame has the activation too.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setMinimumSize(120, 80);

    // BuildFontBoxes appends to the bar that BuildToolBar has filled, so the order of these calls
    // is also the order on the toolbar.
    BuildMenu();
    BuildToolBar(opening.playMode);
    BuildFontBoxes();
    PlaceOverFrame();

    m_textBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A scroll bar that is always there keeps the text width constant, so lines do not wrap anew
    // when the text outgrows the box.
    m_textBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_textBox->setPlainText(WithoutCarriageReturns(opening.modelAnswer));
    m_textBox->moveCursor(QTextCursor::End);
    // Connected after filling: only the learner's changes mark the text.
    connect(m_textBox, &QPlainTextEdit::textChanged, this, &CModelAnswerEditor::OnTextChanged);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_toolBar);
    // The stretch of 1 gives the text box the height that the bars leave over.
    layout->addWidget(m_textBox, 1);
    layout->addWidget(m_statusBar);
}

CModelAnswerEditor::~CModelAnswerEditor() = default;

void CModelAnswerEditor::BuildMenu() {
    QMenu* file = m_menuBar->addMenu(QStringLiteral("ファイル"));
    const auto item = [this, file](int id, const QString& text) {
        QAction* action = file->addAction(text);
        // The id is captured by value, since the action outlives this call.
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        return action;
    };
    // The keys named in the items are the text box's, not shortcuts of the menu.
    item(EditorCommand::kSave, QStringLiteral("保存\tCtrl+S"));
    item(EditorCommand::kClose, QStringLiteral("閉じる\tCtrl+Q"));
}

void CModelAnswerEditor::BuildToolBar(int playMode) {
    struct Button {
        int image; // -1: a separator
        int command;
        const char16_t* toolTip;
        bool playMode;
    };
    // The rows stand in the order of the bar. `image` counts pictures in the strip, so moving a
    // row does not change its picture.
    static constexpr Button kButtons[] = {
        {0, EditorCommand::kSave, u"模範解答の保存 (Ctrl+S)", false},
        {1, EditorCommand::kClose, u"ウィンドウを閉じる (Ctrl+Q)", false},
        {-1, 0, nullptr, false},
        {2, kModeOneWay, u"再生範囲一方通行 (F1)", true},
        {3, kModeRepeat, u"再生範囲リピート (F2)", true},
        {4, kModeListOrder, u"リスト順再生 (F3)", true},
        {-1, 0, nullptr, false},
        {5, EditorCommand::kNextRange, u"次の再生範囲設定 (Ctrl+↓)", false},
        {6, EditorCommand::kPreviousRange, u"前の再生範囲設定 (Ctrl+↑)", false},
        {-1, 0, nullptr, false},
        {7, kPlayStop, u"再生・停止切り替え (F9)", false},
        {8, kBackToRangeStart, u"再生範囲の先頭へ戻る (F12)", false},
        {-1, 0, nullptr, false},
    };
    m_toolBar->setFixedHeight(kToolBarHeight);
    m_toolBar->setIconSize(kButtonImageSize);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_playModes->setExclusive(true);
    const QPixmap strip(QStringLiteral(":/bmp/150.png"));
    // Play mode 1, for example, checks the repeat button.
    const int checked = PlayModeCommand(playMode);
    for (const Button& button : kButtons) {
        if (button.image < 0) {
            m_toolBar->addSeparator();
            continue;
        }
        // The strip holds its pictures side by side, each 16 pixels wide: image 5 is cut out from
        // x = 80.
        const QPixmap image = strip.copy(button.image * kButtonImageSize.width(), 0,
                                         kButtonImageSize.width(), kButtonImageSize.height());
        QAction* action = m_toolBar->addAction(QIcon(image), QString::fromUtf16(button.toolTip));
        action->setToolTip(QString::fromUtf16(button.toolTip));
        // OnCommand reads this number back to find the button of a play mode.
        action->setData(button.command);
        if (button.playMode) {
            action->setCheckable(true);
            action->setChecked(button.command == checked);
            m_playModes->addAction(action);
        }
        const int id = button.command;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
}

void CModelAnswerEditor::BuildFontBoxes() {
    QFont boxFont(QStringLiteral("ＭＳ 明朝"));
    boxFont.setPixelSize(10);
    boxFont.setWeight(QFont::Normal);
    boxFont.setFixedPitch(true);
    boxFont.setStyleHint(QFont::TypeWriter, QFont::PreferQuality);

    QStringList faces = QFontDatabase::families();
    faces.removeDuplicates();
    // The sorted list serves both the box and the search below, so the index that
    // EntryStartingWith returns fits the box's entries. With several matching faces, the first in
    // this order is taken.
    std::sort(faces.begin(), faces.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    const QStringList sizes = EditorFontSizes();
    for (QComboBox* box : {m_fontBox, m_sizeBox}) {
        box->setFont(boxFont);
        box->setMaxVisibleItems(kVisibleEntries);
        // Tab does not stop at the boxes; they take the focus on a click alone.
        box->setFocusPolicy(Qt::ClickFocus);
    }
    m_fontBox->setFixedWidth(kFontBoxWidth);
    m_sizeBox->setFixedWidth(kSizeBoxWidth);
    m_fontBox->addItems(faces);
    m_sizeBox->addItems(sizes);
    m_fontBox->setCurrentIndex(static_cast<int>(
        EntryStartingWith(faces, ReadSetting(Setting::kEditorFont), DefaultEditorFace())));
    // A stored size that no entry begins with, such as 60, falls back to the default size.
    m_sizeBox->setCurrentIndex(static_cast<int>(
        EntryStartingWith(sizes, QString::number(ReadSetting(Setting::kEditorFontSize)),
                          QString::number(Setting::kEditorFontSize.defaultValue))));

    m_toolBar->addWidget(m_fontBox);
    auto* gap = new QWidget(m_toolBar);
    gap->setFixedWidth(kBoxGap);
    m_toolBar->addWidget(gap);
    m_toolBar->addWidget(m_sizeBox);

    const auto rebuild = [this] { ApplyTextFont(); };
    // Connected after the boxes are filled and set, as both steps change the current index; the
    // one direct call below then sets the first font.
    connect(m_fontBox, &QComboBox::currentIndexChanged, this, rebuild);
    connect(m_sizeBox, &QComboBox::currentIndexChanged, this, rebuild);
    ApplyTextFont();
}

void CModelAnswerEditor::ApplyTextFont() {
    // No installed face begins with the stored one or the default: the
    // default ("ＭＳ ゴシック") is drawn in the face that stands in for it.
    const QString face =
        m_fontBox->currentIndex() >= 0 ? m_fontBox->currentText() : DefaultEditorFace();
    QFont font(InstalledDisplayFace(face));
    // The size box counts in points. The text box's own vertical resolution turns them into
    // pixels: 12 points are 16 pixels at 96 dots per inch.
    font.setPixelSize(PointsToPixels(m_sizeBox->currentText().toInt(), m_textBox->logicalDpiY()));
    font.setWeight(QFont::Normal);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter, QFont::PreferQuality);
    m_textBox->setFont(font);
}

QString CModelAnswerEditor::BoxText() const {
    // The raw text keeps no-break spaces; blocks and Shift+Enter's line
    // separators are both line ends.
    QString text = m_textBox->document()->toRawText();
    // toRawText separates blocks with U+2029, so two lines "a" and "b" become "a\nb" here, the
    // form with line feeds alone that a save keeps.
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

void CModelAnswerEditor::OnTextChanged() {
    // Nothing is compared with the text at opening: typing a letter and erasing it again still
    // leaves the text modified until a save.
    m_editing.TextChanged();
    setWindowTitle(m_editing.Title());
}

void CModelAnswerEditor::OnCommand(int id) {
    switch (id) {
    case kModeOneWay:
    case kModeRepeat:
    case kModeListOrder:
        if (m_frame) PostAppCommand(m_frame, id);
        // A mode chosen by key has not touched its button, so it is checked here, and the
        // exclusive group releases the previous one. setChecked does not emit triggered, so this
        // does not lead back into OnCommand.
        for (QAction* action : m_playModes->actions()) {
            if (action->data().toInt() == id) action->setChecked(true);
        }
        return;
    case kPlayStop:
    case kBackToRangeStart:
        if (m_frame) PostAppCommand(m_frame, id);
        return;
    case EditorCommand::kSave:
        // The title is read again whatever Save returns: the " *" stays when the backup failed,
        // and goes when just the writing failed, as the text then counts as saved.
        m_editing.Save(BoxText());
        setWindowTitle(m_editing.Title());
        return;
    case EditorCommand::kClose:
        // Queued, so that the question at closing and the end of the window wait until the key or
        // click handler that asked for them has returned.
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
        return;
    case EditorCommand::kPreviousRange:
        if (m_rangeList) SendAppMessage(m_rangeList, WM_APP_PREVIOUS_RANGE);
        return;
    case EditorCommand::kNextRange:
        if (m_rangeList) SendAppMessage(m_rangeList, WM_APP_NEXT_RANGE);
        return;
    default:
        return;
    }
}

// A window that has closed gets no close event again, so the frame hears of
// its end once, however many close requests were queued.
void CModelAnswerEditor::closeEvent(QCloseEvent* event) {
    // This comes before the report because a Yes saves the text, which changes the outcome the
    // frame is told. A Cancel leaves with nothing stored or reported.
    if (!m_editing.MayClose(BoxText(), this)) {
        event->ignore();
        return;
    }
    StoreSettings();
    if (m_frame) m_editing.ReportClosed(m_frame);
    event->accept();
}

void CModelAnswerEditor::PlaceOverFrame() {
    const int x = ReadSetting(Setting::kEditorX), y = ReadSetting(Setting::kEditorY);
    const QRect stored(x, y, ReadSetting(Setting::kEditorWidth),
                       ReadSetting(Setting::kEditorHeight));
    // The defaults stand until the learner has once moved the editor.
    const bool placeStored =
        x != Setting::kEditorX.defaultValue || y != Setting::kEditorY.defaultValue;
    // Room for the toolbar's full width and, in height, the three bars and eight lines of text.
    const QSize smallest(m_toolBar->sizeHint().width(),
                         m_menuBar->sizeHint().height() + m_toolBar->sizeHint().height() +
                             m_statusBar->sizeHint().height() + 8 * fontMetrics().height());
    auto* frameWidget = qobject_cast<QWidget*>(m_frame.data());
    // Without a frame widget the stored rectangle stands in for the frame, so centring on it
    // leaves the editor at its stored position.
    const QRect frame = frameWidget ? frameWidget->window()->frameGeometry() : stored;
    // The frame's screen decides, not the one the editor was last on: a stored place wholly on
    // another monitor does not meet this area, and EditorPlace centres the editor over the frame.
    QScreen* where = frameWidget ? frameWidget->screen() : screen();
    const QRect area = where ? where->availableGeometry() : QRect(QPoint(), stored.size());
    // Moved as x() and y() are stored: by the window's frame.
    const QRect place = EditorPlace(stored, smallest, frame, area, placeStored);
    move(place.topLeft());
    // resize() leaves out the window's frame, as do the width() and height() that StoreSettings
    // writes, so the size does not grow from one opening to the next.
    resize(place.size());
}

void CModelAnswerEditor::StoreSettings() {
    WriteSetting(Setting::kEditorX, x());
    WriteSetting(Setting::kEditorY, y());
    WriteSetting(Setting::kEditorWidth, width());
    WriteSetting(Setting::kEditorHeight, height());
    // With no face selected this stores an empty name, which EntryStartingWith skips at the next
    // opening in favour of the default.
    WriteSetting(Setting::kEditorFont, m_fontBox->currentText());
    WriteSetting(Setting::kEditorFontSize, m_sizeBox->currentText().toInt());
}

CModelAnswerEditor* OpenModelAnswerEditor(QObject* frame, QObject* rangeList, const QString& path,
                                          const QString& modelAnswer, int playMode) {
    auto* editor = new CModelAnswerEditor(frame, rangeList, {path, modelAnswer, playMode});
    // The window deletes itself once closed, so the returned pointer holds only until then.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    if (auto* frameWidget = qobject_cast<QWidget*>(frame)) {
        // Kept above the frame by the window manager, as its own window.
        if (QWindow* owner = frameWidget->window()->windowHandle()) {
            // Asking for the id forces the native window into being; before that windowHandle()
            // would return null, as the editor has not been shown yet.
            editor->winId();
            editor->windowHandle()->setTransientParent(owner);
        }
        // The editor is also the context of this connection, so closing it first removes the
        // connection and nothing is deleted twice. Deleting it here sends no close event: no
        // question is asked, and no settings are stored.
        QObject::connect(frame, &QObject::destroyed, editor, [editor] { delete editor; });
    }
    editor->show();
    editor->activateWindow();
    // The cursor already stands at the end of the text, so typing goes on from there without a
    // click.
    editor->TextBox()->setFocus(Qt::OtherFocusReason);
    return editor;
}
