// The main frame's command table, menus and toolbar, and the commands that
// belong to the frame itself: open, panes, focus, visual style, help, close.

#include "widgets/auto_hide_panes.h"
#include "base/command_ids.h"
#include "widgets/command_table.h"
#include "app/data_folder.h"
#include "app/main_frame.h"
#include "app/open_dialog.h"
#include "platform/settings_store.h"
#include "app/visual_styles.h"
#include "files/sidecar_paths.h"
#include "platform/message_box.h"
#include "view/child_view.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

using namespace Command;

void CMainFrame::BuildCommands() {
    const auto open = [this] { return IsOpen(); };
    const auto mode = [this](PlayMode m) { return [this, m] { return m_playback->Controller().Mode() == m; }; };
    const auto setMode = [this](PlayMode m) { return [this, m] { m_playback->Controller().SetPlayMode(m); }; };
    RangeController& range = m_playback->Controller();
    const auto onRange = [&range](void (RangeController::*operation)()) {
        return [&range, operation] { (range.*operation)(); };
    };
    const auto paneShown = [this](const char* caption) {
        return [this, caption] { return IsPaneShown(QString::fromLatin1(caption)); };
    };
    const auto togglePane = [this](const char* caption) {
        return [this, caption] { TogglePane(Pane(QString::fromLatin1(caption))); };
    };
    const auto testModeOff = [this] { return IsOpen() && !m_testMode; };
    const auto key = [](QKeyCombination k) { return QKeySequence(k); };

    const CommandSpec specs[] = {
        {kOpen, QStringLiteral("開く(&O)"), {}, [this] { OpenDialog(); }, {}, {}, QStringLiteral("演奏オブジェクトの選択")},
        {kExit, QStringLiteral("アプリケーションの終了(&X)"), {}, [this] { close(); }},
        {kModeOneWay, QStringLiteral("再生モード変更（範囲一方通行）"), key(Qt::Key_F1), setMode(PlayMode::OneWay), {},
         mode(PlayMode::OneWay), QStringLiteral("再生範囲一方通行")},
        {kModeRepeat, QStringLiteral("再生モード変更（範囲リピート）"), key(Qt::Key_F2), setMode(PlayMode::Repeat), {},
         mode(PlayMode::Repeat), QStringLiteral("再生範囲リピート")},
        {kModeListOrder, QStringLiteral("再生モード変更（リスト順）"), {}, setMode(PlayMode::ListOrder), {},
         mode(PlayMode::ListOrder), QStringLiteral("リスト順再生")},
        {kSaveRange, QStringLiteral("再生範囲の保存"), key(Qt::Key_F3), {}, open},
        {kClearRange, QStringLiteral("範囲クリア"), key(Qt::Key_F4), onRange(&RangeController::ClearRange), open},
        {kSetStart, QStringLiteral("先頭セット"), key(Qt::Key_F5), onRange(&RangeController::SetStartAtCurrent), open},
        {kShiftRange, QStringLiteral("範囲シフト"), key(Qt::Key_F6), onRange(&RangeController::ShiftRange), open},
        {kEndBack, QStringLiteral("終端３秒後退"), key(Qt::Key_F7), onRange(&RangeController::EndBack), open},
        {kSetEnd, QStringLiteral("終端セット"), key(Qt::Key_F8), onRange(&RangeController::SetEndAtCurrent), open},
        {kPlayStop, QStringLiteral("再生 / 停止"), key(Qt::Key_F9), onRange(&RangeController::PlayOrStop), open,
         [this] { return IsOpen() && !m_playback->Player().IsStopped(); }, QStringLiteral("再生 / 停止")},
        {kBackToRangeStart, QStringLiteral("範囲の先頭へ戻る"), key(Qt::Key_F12),
         onRange(&RangeController::BackToRangeStart), open},
        {kPreviousFile, QStringLiteral("前のファイル"), key(Qt::CTRL | Qt::Key_P),
         onRange(&RangeController::PreviousFile), open},
        {kNextFile, QStringLiteral("次のファイル"), key(Qt::CTRL | Qt::Key_N), onRange(&RangeController::NextFile), open},
        {kTestMode, QStringLiteral("テストモード切り替え"), key(Qt::CTRL | Qt::Key_T), [this] { m_testMode = !m_testMode; },
         [this] { return IsOpen() && m_modelAnswer.has_value(); }, [this] { return m_testMode; },
         QStringLiteral("テストモード切り替え")},
        {kEditModelAnswer, QStringLiteral("模範解答編集"), key(Qt::CTRL | Qt::Key_M), {}, testModeOff, {},
         QStringLiteral("模範解答の編集")},
        {kSaveModelAnswer, QStringLiteral("模範解答として保存"), key(Qt::CTRL | Qt::Key_S), {}, testModeOff},
        {kLoadModelAnswer, QStringLiteral("模範解答の読み込み"), key(Qt::CTRL | Qt::Key_L), {},
         [this] { return IsOpen() && !m_testMode && m_modelAnswer.has_value(); }},
        // The dictation input comes with the main view's lower part; until then nothing is typed.
        {kCopyInput, QStringLiteral("インプットウィンドウのコピー"), key(Qt::CTRL | Qt::Key_C), {},
         [] { return false; }, {}, QStringLiteral("インプットウィンドウのコピー")},
        {kPasteInput, QStringLiteral("インプットウィンドウにペースト"), key(Qt::CTRL | Qt::Key_V), {},
         [this] {
             const QMimeData* offered = QApplication::clipboard()->mimeData();
             return IsOpen() && offered && offered->hasText();
         }, {},
         QStringLiteral("インプットウィンドウにペースト")},
        {kClearInput, QStringLiteral("インプットウィンドウのクリア"), key(Qt::CTRL | Qt::Key_Delete), {}},
        {kJoinRanges, QStringLiteral("再生範囲連結"), key(Qt::CTRL | Qt::Key_R), {}, [] { return false; }},
        {kHint, QStringLiteral("１文字ヒント"), key(Qt::CTRL | Qt::Key_H), {}, [this] { return m_testMode; }},
        {kToggleFileListPane, QStringLiteral("ファイルリストウィンドウ"), {}, togglePane("FileList"), {}, paneShown("FileList")},
        {kToggleRangeListPane, QStringLiteral("再生範囲リストウィンドウ"), {}, togglePane("RangeList"), {},
         paneShown("RangeList")},
        {kToggleFavoritePane, QStringLiteral("お気に入りウィンドウ"), {}, togglePane("Favorite"), {}, paneShown("Favorite")},
        {kToggleVideoPane, QStringLiteral("ビデオウィンドウ"), {}, togglePane("Video"), {}, paneShown("Video")},
        {kToggleToolbar, QStringLiteral("ツールバー"), {}, [this] { TogglePane(m_toolbar); }, {},
         [this] { return m_toolbar->isVisible(); }},
        {kFocusForward, QStringLiteral("フォーカス移動"), key(Qt::Key_Tab), [this] { MoveFocus(true); }},
        {kFocusInput, QStringLiteral("インプットウィンドウへフォーカス設定"), key(Qt::Key_F11),
         [this] { FocusWithin(m_view, Qt::ShortcutFocusReason); }},
        {kFocusBackward, QString(), key(Qt::SHIFT | Qt::Key_Backtab), [this] { MoveFocus(false); }},
        {kSettings, QStringLiteral("設定(&S)"), {}, {}, {}, {}, QStringLiteral("設定")},
        {kAddFolderToFavorites, QStringLiteral("現在再生中のフォルダをお気に入りに追加(&D)"), {}, {}},
        {kAddFileToFavorites, QStringLiteral("現在再生中のファイルをお気に入りに追加(&F)"), {}, {}},
        {kReadme, QStringLiteral("readme.txt"), {}, [this] { OpenHelpDocument(QStringLiteral("readme.txt")); }},
        {kManual, QStringLiteral("manual.pdf"), {}, [this] { OpenHelpDocument(QStringLiteral("manual.pdf")); }},
        {kVersion, QStringLiteral("バージョン情報"), {}, {}},
        {kDeleteFile, QString(), key(Qt::Key_Delete), {}},
    };
    for (const CommandSpec& spec : specs) addAction(m_commands->Add(spec));
    // Shift+Tab arrives as Backtab on some platforms and as Shift+Tab on others.
    m_commands->Action(kFocusBackward)->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_Backtab),
                                                      QKeySequence(Qt::SHIFT | Qt::Key_Tab)});

    auto* styles = new QActionGroup(this);
    for (int style = kFirstOfferedStyle; style <= kStyleLast; ++style) {
        QAction* action = m_commands->Add({style, VisualStyleName(style), {}, [this, style] { SetVisualStyle(style); },
                                           {}, [this, style] { return m_looks == style; }});
        styles->addAction(action);
    }
}

void CMainFrame::BuildMenus() {
    const auto fill = [this](const QString& title, std::initializer_list<int> ids) {
        QMenu* menu = menuBar()->addMenu(title);
        for (const int id : ids) {
            if (id == 0) {
                menu->addSeparator();
            } else {
                menu->addAction(m_commands->Action(id));
            }
        }
        connect(menu, &QMenu::aboutToShow, m_commands, &CommandTable::RefreshStates);
        return menu;
    };
    fill(QStringLiteral("ファイル(&F)"), {kOpen, 0, kExit});
    fill(QStringLiteral("コマンド(&C)"),
         {kModeOneWay, kModeRepeat, kModeListOrder, 0, kSaveRange, kClearRange, kSetStart, kShiftRange, kEndBack,
          kSetEnd, kPlayStop, kBackToRangeStart, 0, kPreviousFile, kNextFile, 0, kTestMode, kEditModelAnswer,
          kSaveModelAnswer, kLoadModelAnswer, 0, kCopyInput, kPasteInput, kClearInput, kJoinRanges, kHint});
    fill(QStringLiteral("ウィンドウ(&V)"),
         {kToggleFileListPane, kToggleRangeListPane, kToggleFavoritePane, kToggleVideoPane, kToggleToolbar, 0,
          kFocusForward, kFocusInput, 0, 114, 115, 116, 117, 118, 119});
    fill(QStringLiteral("設定(&S)"), {kSettings});
    fill(QStringLiteral("お気に入り(&A)"), {kAddFolderToFavorites, kAddFileToFavorites});
    fill(QStringLiteral("ヘルプ(&H)"), {kReadme, kManual, 0, kVersion});
}

void CMainFrame::BuildToolbar() {
    m_toolbar = addToolBar(QStringLiteral("COrigToolSlid"));
    m_toolbar->setObjectName(QStringLiteral("COrigToolSlid"));
    m_toolbar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const struct {
        int id;
        QStyle::StandardPixmap icon;
    } buttons[] = {
        {kOpen, QStyle::SP_DialogOpenButton},     {0, {}},
        {kSettings, QStyle::SP_FileDialogDetailedView}, {0, {}},
        {kCopyInput, QStyle::SP_FileIcon},        {kPasteInput, QStyle::SP_DialogApplyButton}, {0, {}},
        {kModeOneWay, QStyle::SP_MediaSeekForward}, {kModeRepeat, QStyle::SP_BrowserReload},
        {kModeListOrder, QStyle::SP_FileDialogListView}, {0, {}},
        {kEditModelAnswer, QStyle::SP_FileDialogContentsView}, {kTestMode, QStyle::SP_DialogYesButton},
        {kPlayStop, QStyle::SP_MediaPlay},        {0, {}},
    };
    for (const auto& button : buttons) {
        if (button.id == 0) {
            m_toolbar->addSeparator();
            continue;
        }
        QAction* action = m_commands->Action(button.id);
        action->setIcon(style()->standardIcon(button.icon));
        m_toolbar->addAction(action);
    }
}

void CMainFrame::OpenDialog() {
    const OpenDialogChoice choice = ShowOpenDialog(this, ReadSetting(Setting::kOpenFolder));
    if (!choice.file.isEmpty()) {
        WriteSetting(Setting::kOpenFolder, FolderOf(choice.file));
        OpenPath(choice.file, std::nullopt);
    } else if (!choice.folder.isEmpty()) {
        WriteSetting(Setting::kOpenFolder, choice.folder);
        OpenPath(choice.folder, std::nullopt);
    }
}

void CMainFrame::OpenHelpDocument(const QString& fileName) {
    const QString path = ProgramFilesFolder() + u'/' + fileName;
    const auto tell = [this](const QString& text) { ShowMessage({.owner = this, .text = text}); };
    if (!QFileInfo::exists(path)) {
        tell(fileName + QStringLiteral(" が存在しません"));
    } else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        tell(fileName + QStringLiteral(" 起動失敗"));
    }
}

void CMainFrame::SetVisualStyle(int style) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ApplyVisualStyle(style);
    m_looks = style;
    WriteSetting(Setting::kLooks, style);
    QApplication::restoreOverrideCursor();
}

void CMainFrame::TogglePane(QWidget* pane) {
    if (auto* dock = qobject_cast<QDockWidget*>(pane); dock && m_autoHide->IsAutoHidden(dock)) {
        m_autoHide->Dock(dock); // a pinned-away pane closes from its place in the dock
        dock->hide();
        return;
    }
    pane->setVisible(!pane->isVisible());
    if (auto* dock = qobject_cast<QDockWidget*>(pane); dock && dock->isVisible()) dock->raise();
}
