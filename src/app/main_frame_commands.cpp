// The main frame's command table, menus and toolbar, and the commands that
// belong to the frame itself: open, panes, focus, visual style, help, close.

#include "analysis/pause_commands.h"
#include "answers/dictation_commands.h"
#include "answers/model_answer_editor.h"
#include "app/data_folder.h"
#include "app/help_document.h"
#include "app/main_frame.h"
#include "app/open_dialog.h"
#include "app/visual_styles.h"
#include "base/command_ids.h"
#include "dialogs/set_dialog.h"
#include "dialogs/ver_dlg.h"
#include "favorites/favorite.h"
#include "files/file_list.h"
#include "files/media_file_list.h"
#include "files/sidecar_paths.h"
#include "platform/settings_store.h"
#include "playback/playback_commands.h"
#include "playback/tool_sliders.h"
#include "ranges/play_range.h"
#include "ranges/range_commands.h"
#include "record/record_commands.h"
#include "review/review_part.h"
#include "sentences/sentence_commands.h"
#include "view/child_view.h"
#include "widgets/auto_hide_panes.h"
#include "widgets/command_table.h"
#include "words/word_commands.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

using namespace Command;

namespace {
// Long enough to read a path, then the status bar says "Ready" again.
constexpr int kStatusShownMs = 20000;
} // namespace

// Fills the command table that BuildMenus and BuildToolbar later draw their actions from, so it
// has to run before both. The parts add their own commands first, then come the frame's specs and
// the colour schemes. The range pane, word player, sound pass, record part, sentence selection and
// review part are dereferenced here and must already exist. The toolbar and the sliders are
// reached only inside lambdas, so they may be built later, as long as none of those lambdas runs
// before that.
void CMainFrame::BuildCommands() {
    // Asks IsOpen() anew at each call, so the dictation and record commands follow the medium as
    // it opens and closes.
    const auto open = [this] { return IsOpen(); };
    RegisterPlaybackCommands(*m_commands, *m_playback);
    RegisterDictationCommands(
        *m_commands, m_dictation,
        {.isOpen = open,
         .modelAnswerPath = [this] { return m_playback->Player().ModelAnswerPath(); },
         .openEditor =
             [this](const QString& path) {
                 // The editor is a window of its own: it stays enabled while
                 // the frame and its panes are not; playback and the tick go on.
                 setEnabled(false);
                 // The answer is read when the command runs, not when it is registered. With no
                 // model answer, value_or hands over an empty text, so the editor still opens.
                 OpenModelAnswerEditor(this, m_rangePane, path,
                                       m_dictation.ModelAnswer().value_or(QString()),
                                       static_cast<int>(m_playback->Controller().Mode()));
             },
         .isDragging = [this] { return IsDragging(); },
         .owner = this});
    RegisterRangeCommands(*m_commands, m_rangePane->Ranges(), *m_playback);
    RegisterSentenceCommands(*m_commands, m_rangePane->Ranges(), SentenceFrameOf());
    RegisterWordCommands(*m_commands, *m_wordPlayer);
    RegisterPauseCommands(
        *m_commands, *m_soundPass, m_rangePane->Ranges(), SentenceFrameOf(),
        [this](const QList<SubtitleCue>& sentences) { m_view->ShowSentenceTicks(sentences); });
    RegisterRecordCommands(
        *m_commands, *m_record, *m_sentences,
        {.isOpen = open,
         .drillFrom =
             [this](const QString& name) {
                 // Drill mode is set before the named sentence is selected. The focus moves last,
                 // to the view, so that the learner can type at once, even when the command came
                 // from a floating pane.
                 m_playback->Controller().SetPlayMode(PlayMode::Drill);
                 m_rangePane->SelectRange(name);
                 FocusWithin(m_view, Qt::OtherFocusReason);
             },
         .showStatus =
             [this](const QString& text) { statusBar()->showMessage(text, kStatusShownMs); },
         .owner = this});

    m_review->RegisterCommands(*m_commands);

    // Returns a condition, not an answer: the pane is asked each time the condition is evaluated.
    // The lambda keeps the bare pointer, so the caption must outlive the table, as a string
    // literal does.
    const auto paneShown = [this](const char* caption) {
        return [this, caption] { return IsPaneShown(QString::fromLatin1(caption)); };
    };
    // Looks the pane up by caption when the command runs. The caption must be one that Pane()
    // knows, because TogglePane uses the pointer without a test.
    const auto togglePane = [this](const char* caption) {
        return [this, caption] { TogglePane(Pane(QString::fromLatin1(caption))); };
    };
    // Takes a plain key such as Qt::Key_Tab as well as a combination such as Qt::ALT | Qt::Key_Up,
    // since both convert to QKeyCombination.
    const auto key = [](QKeyCombination k) { return QKeySequence(k); };
    // IsOpen() stands first, so the sliders are not touched while nothing is open.
    const auto canChangeSpeed = [this] {
        return IsOpen() && m_sliders->Sliders().SpeedChangeEnabled();
    };
    // The members are positional: id, menu text, shortcut, action, enabled condition, checked
    // condition and a further text. Trailing members left out are empty, and a {} in the middle
    // keeps the later ones in their places. For example, the pane toggles need the {} before
    // paneShown, or it would become the enabled condition. The two entries with an empty menu
    // text, kFocusBackward and kDeleteFile, are in no menu and work by key.
    const CommandSpec specs[] = {
        {kOpen,
         QStringLiteral("開く(&O)"),
         {},
         [this] { OpenDialog(); },
         {},
         {},
         QStringLiteral("演奏オブジェクトの選択")},
        {kExit, QStringLiteral("アプリケーションの終了(&X)"), {}, [this] { close(); }},
        {kToggleFileListPane,
         QStringLiteral("ファイルリストウィンドウ"),
         {},
         togglePane("FileList"),
         {},
         paneShown("FileList")},
        {kToggleRangeListPane,
         QStringLiteral("再生範囲リストウィンドウ"),
         {},
         togglePane("RangeList"),
         {},
         paneShown("RangeList")},
        {kToggleFavoritePane,
         QStringLiteral("お気に入りウィンドウ"),
         {},
         togglePane("Favorite"),
         {},
         paneShown("Favorite")},
        {kToggleVideoPane,
         QStringLiteral("ビデオウィンドウ"),
         {},
         togglePane("Video"),
         {},
         paneShown("Video")},
        {kToggleRecordPane,
         QStringLiteral("記録ウィンドウ"),
         {},
         togglePane("Record"),
         {},
         paneShown("Record")},
        {kToggleToolbar,
         QStringLiteral("ツールバー"),
         {},
         [this] { TogglePane(m_toolbar); },
         {},
         [this] { return m_toolbar->isVisible(); }},
        {kFocusForward, QStringLiteral("フォーカス移動"), key(Qt::Key_Tab),
         [this] { MoveFocus(true); }},
        {kFocusInput, QStringLiteral("インプットウィンドウへフォーカス設定"), key(Qt::Key_F11),
         [this] { FocusWithin(m_view, Qt::ShortcutFocusReason); }},
        {kFocusBackward, QString(), key(Qt::SHIFT | Qt::Key_Backtab), [this] { MoveFocus(false); }},
        {kSettings,
         QStringLiteral("設定(&S)"),
         {},
         [this] { RunSettings(); },
         {},
         {},
         QStringLiteral("設定")},
        {kAddFolderToFavorites,
         QStringLiteral("現在再生中のフォルダをお気に入りに追加(&D)"),
         {},
         [this] { PostAppCommand(m_favoritePane, kAddFolderToFavorites); }},
        {kAddFileToFavorites,
         QStringLiteral("現在再生中のファイルをお気に入りに追加(&F)"),
         {},
         [this] { PostAppCommand(m_favoritePane, kAddFileToFavorites); }},
        {kReadme,
         QStringLiteral("readme.txt"),
         {},
         [this] { OpenHelpDocument(this, ProgramFilesFolder(), QStringLiteral("readme.txt")); }},
        {kManual,
         QStringLiteral("manual.pdf"),
         {},
         [this] { OpenHelpDocument(this, ProgramFilesFolder(), QStringLiteral("manual.pdf")); }},
        {kVersion, QStringLiteral("バージョン情報"), {}, [this] { ShowVersionDialog(this); }},
        // Keys, not characters: what is typed belongs to the dictation.
        {kSpeedUp, QStringLiteral("速度を上げる"), key(Qt::ALT | Qt::Key_Up),
         [this] { m_sliders->StepSpeed(1); }, canChangeSpeed},
        {kSpeedDown, QStringLiteral("速度を下げる"), key(Qt::ALT | Qt::Key_Down),
         [this] { m_sliders->StepSpeed(-1); }, canChangeSpeed},
        {kDeleteFile, QString(), key(Qt::Key_Delete),
         [this] {
             // The test is in the action, not in the enabled condition: the command stays enabled,
             // and Delete does nothing when no medium is open.
             if (IsOpen()) m_fileListControl->DeleteCurrentFile();
         }},
    };
    // The specs must be in the table before kFocusBackward is looked up below. setShortcuts then
    // replaces the one key given in its spec, which is why Backtab is named there again.
    for (const CommandSpec& spec : specs)
        m_commands->Add(spec);
    // Shift+Tab arrives as Backtab on some platforms and as Shift+Tab on others.
    m_commands->Action(kFocusBackward)
        ->setShortcuts(
            {QKeySequence(Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::SHIFT | Qt::Key_Tab)});

    // A QActionGroup is exclusive by default, so checking one scheme unchecks the one before it.
    // The frame is its parent and deletes it.
    auto* styles = new QActionGroup(this);
    // 111-113 are commands without a menu item; a posted one works all the same.
    for (int style = kStyleFirst; style <= kStyleLast; ++style) {
        // The command id is the scheme number itself: with 116 stored in kLooks, command 116 is
        // the checked one, and choosing 118 passes 118 to SetVisualStyle. The lambdas take the
        // number by value because the loop variable is gone when they run.
        QAction* action =
            m_commands->Add({style,
                             VisualStyleName(style),
                             {},
                             [this, style] { SetVisualStyle(style); },
                             {},
                             [style] { return ReadSetting(Setting::kLooks) == style; }});
        styles->addAction(action);
    }
    // A shortcut works only while its action belongs to a widget. Adding the actions to the window
    // gives keys to commands that have no menu item, such as Delete. This comes last because it
    // takes the list as it stands: an action added to the table afterwards would not be on the
    // window.
    addActions(m_commands->Actions());
}

// Every id named here must already have an action in the table. The order of the ids is the order
// on screen.
void CMainFrame::BuildMenus() {
    // Builds one menu from a list of ids, where 0 stands for a separator, and returns it so that a
    // caller can attach more to it.
    const auto fill = [this](const QString& title, std::initializer_list<int> ids) {
        QMenu* menu = menuBar()->addMenu(title);
        for (const int id : ids) {
            if (id == 0) {
                menu->addSeparator();
            } else {
                // The menu shares the table's action with the toolbar and the window, so text,
                // shortcut, enabled and checked state are the same wherever the command appears.
                menu->addAction(m_commands->Action(id));
            }
        }
        // Qt emits aboutToShow before the menu is drawn, so the conditions are evaluated again at
        // each opening and the items show the state of that moment.
        connect(menu, &QMenu::aboutToShow, m_commands, &CommandTable::RefreshStates);
        return menu;
    };
    fill(QStringLiteral("ファイル(&F)"), {kOpen, 0, kReviewToday, kExportRecord, 0, kExit});
    fill(QStringLiteral("コマンド(&C)"), {kModeOneWay,
                                          kModeRepeat,
                                          kModeListOrder,
                                          kModeDrill,
                                          kDrillWeakSentences,
                                          0,
                                          kSaveRange,
                                          kClearRange,
                                          kSetStart,
                                          kShiftRange,
                                          kEndBack,
                                          kSetEnd,
                                          kPlayStop,
                                          kBackToRangeStart,
                                          kSpeedUp,
                                          kSpeedDown,
                                          0,
                                          kPreviousFile,
                                          kNextFile,
                                          0,
                                          kTestMode,
                                          kEditModelAnswer,
                                          kSaveModelAnswer,
                                          kLoadModelAnswer,
                                          0,
                                          kCopyInput,
                                          kPasteInput,
                                          kClearInput,
                                          kJoinRanges,
                                          kHint,
                                          kHearNextWord,
                                          0,
                                          kImportSubtitles,
                                          kSplitByPauses,
                                          kExportSubtitles});
    // 114 to 119 are the scheme commands added by the loop in BuildCommands. A scheme added to
    // that range needs its number here as well to get an item.
    fill(QStringLiteral("ウィンドウ(&V)"),
         {kToggleFileListPane, kToggleRangeListPane, kToggleFavoritePane, kToggleVideoPane,
          kToggleRecordPane, kToggleToolbar, 0, kFocusForward, kFocusInput, 0, 114, 115, 116, 117,
          118, 119});
    fill(QStringLiteral("設定(&S)"), {kSettings});
    QMenu* favorites =
        fill(QStringLiteral("お気に入り(&A)"), {kAddFolderToFavorites, kAddFileToFavorites});
    // This is the second handler on the same signal. Qt calls them in the order of connection, so
    // RefreshStates has run before the favourites are filled in. A favourite brings its own choice
    // about subfolders, where OpenDialog leaves that to the setting.
    connect(favorites, &QMenu::aboutToShow, this, [this, favorites] {
        m_favoritePane->FillFavoritesMenu(
            favorites, *m_commands,
            [this](const QString& path, bool withSubfolders) { OpenPath(path, withSubfolders); });
    });
    fill(QStringLiteral("ヘルプ(&H)"), {kReadme, kManual, 0, kVersion});
}

// Needs the filled command table and the view, and creates the sliders that the speed commands and
// RunSettings use.
void CMainFrame::BuildToolbar() {
    m_toolbar = addToolBar(QStringLiteral("COrigToolSlid"));
    // QMainWindow's saveState and restoreState recognise a toolbar by its object name, so a layout
    // saved under another name would no longer place it.
    m_toolbar->setObjectName(QStringLiteral("COrigToolSlid"));
    m_toolbar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // An entry with id 0 is a separator. Its icon value is a mere filler, as the loop goes on
    // before reading it.
    const struct {
        int id;
        QStyle::StandardPixmap icon;
    } buttons[] = {
        {kOpen, QStyle::SP_DialogOpenButton},
        {0, {}},
        {kSettings, QStyle::SP_FileDialogDetailedView},
        {0, {}},
        {kCopyInput, QStyle::SP_FileIcon},
        {kPasteInput, QStyle::SP_DialogApplyButton},
        {0, {}},
        {kModeOneWay, QStyle::SP_MediaSeekForward},
        {kModeRepeat, QStyle::SP_BrowserReload},
        {kModeListOrder, QStyle::SP_FileDialogListView},
        {kModeDrill, QStyle::SP_MediaSkipForward},
        {0, {}},
        {kEditModelAnswer, QStyle::SP_FileDialogContentsView},
        {kTestMode, QStyle::SP_DialogYesButton},
        {kPlayStop, QStyle::SP_MediaPlay},
        {0, {}},
    };
    for (const auto& button : buttons) {
        if (button.id == 0) {
            m_toolbar->addSeparator();
            continue;
        }
        QAction* action = m_commands->Action(button.id);
        // The icon is set on the shared action, so it belongs to the menu item too. It is taken
        // from the style in force while the toolbar is built; SetVisualStyle does not fetch it
        // again.
        action->setIcon(style()->standardIcon(button.icon));
        m_toolbar->addAction(action);
    }
    m_sliders = new CToolSliders(m_toolbar);
    m_toolbar->addWidget(m_sliders);
    // The receivers are passed as they are now, so the view has to be created before the toolbar.
    m_sliders->SetFrameReceiver(this);
    m_sliders->SetViewReceiver(m_view);
}

// Everything is stored by the time the dialog returns; the frame applies it at once.
void CMainFrame::RunSettings() {
    // Without a result the frame is left as it was.
    const std::optional<SettingsDraft> settings = RunSettingsCommand(this, m_fileList);
    if (!settings) return;
    m_title.SetShowsFileName(settings->titleCaption);
    // The title is made again after the flag is set, because For() has to see the new choice about
    // the file name.
    setWindowTitle(m_title.For(m_playback->Player().MediaPath()));
    m_view->ApplyDisplaySettings(settings->fontName, settings->fontSize, settings->backColour,
                                 settings->textColour, settings->effectSet);
    m_sliders->SetSpeedChangeEnabled(settings->speedChange);
    // LoadSettings gets nothing from the draft; it depends on the dialog having stored the values
    // already.
    m_dictation.LoadSettings();
    m_drill->SetSettings(settings->drill);
}

// The folder of the open medium wins over the samples, and those over the folder stored at the
// last choice. At most one of the two results is filled; when both are empty nothing is stored or
// opened.
void CMainFrame::OpenDialog() {
    const OpenDialogChoice choice =
        ShowOpenDialog(this, OpenDialogStartFolder(m_playback->Player().MediaPath(),
                                                   DataFolderPath() + QStringLiteral("/samples"),
                                                   ReadSetting(Setting::kOpenFolder)));
    if (!choice.file.isEmpty()) {
        // The folder is stored before the medium is opened, so the next dialog can start there
        // even if this opening fails. For a chosen file it is the file's folder that is kept. The
        // nullopt leaves the question of subfolders to the setting.
        WriteSetting(Setting::kOpenFolder, FolderOf(choice.file));
        OpenPath(choice.file, std::nullopt);
    } else if (!choice.folder.isEmpty()) {
        WriteSetting(Setting::kOpenFolder, choice.folder);
        OpenPath(choice.folder, std::nullopt);
    }
}

// Override cursors form a stack, so each set needs its restore: a return added in between would
// leave the wait cursor on. The stored number is what the checked conditions of the scheme
// commands read.
void CMainFrame::SetVisualStyle(int style) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ApplyVisualStyle(style);
    WriteSetting(Setting::kLooks, style);
    QApplication::restoreOverrideCursor();
}

// Takes a QWidget because the toolbar comes through here too; for it both casts give null and only
// the visibility is flipped. A pinned-away pane counts as shown for its menu item, so toggling it
// has to close it, whatever isVisible() says. That is why this case is handled before the plain
// flip.
void CMainFrame::TogglePane(QWidget* pane) {
    if (auto* dock = qobject_cast<QDockWidget*>(pane); dock && m_autoHide->IsAutoHidden(dock)) {
        m_autoHide->Dock(dock); // a pinned-away pane closes from its place in the dock
        dock->hide();
        return;
    }
    pane->setVisible(!pane->isVisible());
    // Asked after the flip, so only a dock that has just been shown is raised. Raising brings it
    // to the front when it shares its place with other docks as tabs.
    if (auto* dock = qobject_cast<QDockWidget*>(pane); dock && dock->isVisible()) dock->raise();
}
