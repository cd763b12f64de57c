#include "app/main_frame.h"

#include "analysis/sound_pass.h"
#include "answers/model_answer_commands.h"
#include "answers/sentence_step.h"
#include "app/data_folder.h"
#include "app/focus_cycle.h"
#include "app/visual_styles.h"
#include "base/command_ids.h"
#include "base/messages.h"
#include "dialogs/one_str_dlg.h"
#include "favorites/favorite.h"
#include "files/extension_list.h"
#include "files/file_list.h"
#include "files/folder_scan.h"
#include "files/media_file_list.h"
#include "files/sidecar_paths.h"
#include "platform/keyboard_locks.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "platform/temporary_folder.h"
#include "playback/tool_sliders.h"
#include "playback/video_view.h"
#include "ranges/play_range.h"
#include "record/record_pane.h"
#include "review/review_list.h"
#include "review/review_part.h"
#include "sentences/sentence_commands.h"
#include "sentences/sentence_selection.h"
#include "sentences/subtitle_reader.h"
#include "view/child_view.h"
#include "widgets/app_icons.h"
#include "widgets/auto_hide_panes.h"
#include "widgets/command_table.h"
#include "widgets/keyboard_focus.h"
#include "widgets/pane_extents.h"
#include "words/word_times_pass.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QWindow>

namespace {

constexpr int kProgramIcon = 128;
constexpr QSize kFrameSize(900, 600);
constexpr QSize kPaneSize(200, 200);
constexpr int kRecordPaneHeight = 360;
// A fifth of the frame's width and two fifths of its height (docked at the
// sides; the other way round at the top or bottom).
constexpr PaneExtents::Share kVideoShare{0.2, 0.4};

} // namespace

CMainFrame::CMainFrame()
    : m_commands(new CommandTable(this)), m_fileList(new MediaFileList(this)),
      m_playback(new Playback(*this, DefaultAudioOutput())), m_openingSteps(m_playback->Player()),
      m_view(new CChildView(m_dictation, this)), m_videoView(new CVideoView),
      m_autoHide(new AutoHidePanes(*this, m_view)), m_paneExtents(new PaneExtents(*this)),
      m_fileListControl(new CFileList(*m_fileList)), m_rangePane(new CPlayRange),
      m_favoritePane(new CFavorite(DataFolderPath())),
      m_sentences(new SentenceSelection(m_rangePane->Ranges(), m_dictation, this)),
      m_drill(new DrillRunner(m_playback->Player(), m_playback->Controller(), *this, this)),
      m_soundPass(new SoundPass(EnvelopeCache(), this)) {
    m_playback->setParent(this);
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(m_title.For({}));
    setWindowIcon(AppIcon(kProgramIcon));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kFrameSize);
    SetVisualStyle(ReadSetting(Setting::kLooks));

    m_view->setObjectName(QStringLiteral("MainView"));
    m_view->SetFrameReceiver(this);
    m_view->StartEffectSounds(RunTemporaryFolder());
    m_record =
        std::make_unique<RecordPart>(RecordFileIn(DataFolderPath()), m_dictation, *m_sentences);
    m_record->Open(this);
    m_recordChoices =
        new RecordChoices(*m_record, *m_rangePane, *m_sentences, m_playback->Player(), this, this);
    m_review = new ReviewPart(
        *m_record,
        {// The file list shows the medium: as its current file when it holds
         // it, else opened as the learner opens a file.
         .openMedium =
             [this](const QString& path) {
                 if (m_fileList->Files().contains(path)) {
                     m_fileList->SetCurrentFile(path);
                     OpenMedia(path);
                 } else {
                     OpenPath(path, false);
                 }
                 return IsOpen() && m_playback->Player().MediaPath() == path;
             },
         .openPath = [this] { return IsOpen() ? m_playback->Player().MediaPath() : QString(); },
         .candidates = [this] { return m_fileList->Files(); },
         .typeSentence = [this](const SentenceStanding& sentence) { TypeReviewSentence(sentence); },
         .owner = this},
        this);
    m_wordTimes = new WordTimesPass(m_rangePane->Ranges(), WordTimesCache(), this);
    m_wordPlayer = std::make_unique<WordPlayer>(
        *m_wordTimes, m_rangePane->Ranges(), m_dictation, m_playback->Controller(), [this] {
            const RangeController& range = m_playback->Controller();
            m_record->Keeper().OnWordPlayed(range.RangeStart(), range.RangeEnd());
        });
    m_nextRange = std::make_unique<NextRange>(m_playback->Controller(), *m_record, *m_recordChoices,
                                              *m_sentences, *m_rangePane);

    BuildCommands();
    BuildMenus();
    BuildToolbar();
    BuildStatusBar();

    m_playback->Controller().LoadSettings();
    m_playback->Controller().SetDrill(m_drill);
    m_dictation.LoadSettings();
    m_resume = std::make_unique<ResumeKeeper>(DataFolderPath() + QStringLiteral("/resume.json"),
                                              m_playback->Player(), m_playback->Controller(),
                                              m_rangePane->Ranges(), m_dictation);
    BuildOpeningSteps();
    // The slider's position: the stored "f-vol" held in 0..50.
    m_playback->Player().SetFileVolumeAttenuation(
        MediaPlayer::kLongestAttenuation - m_sliders->Sliders().Position(Slider::FileVolume));

    BuildPanes();
    m_videoView->SetFrameSource([this] { return m_playback->Player().CurrentVideoFrame(); });
    m_fileList->Extensions() = LoadExtensionList(DataFolderPath());
    m_fileListControl->SetFrameReceiver(this);
    m_rangePane->SetFrameReceiver(this);
    m_favoritePane->SetFrameReceiver(this);
    m_favoritePane->SetFileListReceiver(m_fileList);
    m_rangePane->SetMainView(m_view);
    m_rangePane->Ranges().SetNameQuestion([this](const QString& caption, const QString& text) {
        return AskText(m_rangePane, caption, text);
    });
    m_view->SetRangeListReceiver(m_rangePane);
    m_rangePane->SetSentenceEditor(
        [this](RangeId id) { EditSentenceAnswer(m_rangePane->Ranges(), id, m_rangePane); });
    connect(m_playback, &Playback::PassStarted, this, [this](double rate) {
        const RangeController& range = m_playback->Controller();
        if (range.PlayingExcerpt()) return; // a word, not a pass of the sentence
        m_record->Keeper().OnPassStarted(rate, range.RangeStart(), range.RangeEnd());
        m_dictation.OnNextSentenceHeard();
    });
    connect(m_record.get(), &RecordPart::SentenceResult, m_sentenceResult, &QLabel::setText);
    connect(m_recordChoices, &RecordChoices::Told, m_sentenceResult, &QLabel::setText);
    connect(
        m_recordChoices, &RecordChoices::WordPicked, this,
        [this](const QString& word, int place) { m_wordPlayer->PlayWordOfCurrent(word, place); });
    connect(m_recordChoices, &RecordChoices::SentencePicked, this,
            [this] { FocusWithin(m_view, Qt::OtherFocusReason); });
    connect(m_soundPass, &SoundPass::Progressed, this, &CMainFrame::ShowEnvelope);
    connect(m_soundPass, &SoundPass::Finished, this, &CMainFrame::ShowEnvelope);
    // A pause of the drill waits while the learner types.
    connect(&m_dictation, &DictationSession::InputChanged, m_drill, &DrillRunner::NoteKey);
    auto* sentenceStep = new SentenceStep(
        m_dictation,
        [this] {
            if (m_review->IsRunning()) {
                m_review->Next();
            } else {
                SelectNextRange();
            }
        },
        this);
    // A word of the finished sentence heard keeps the sentence until a letter is typed.
    connect(m_view, &CChildView::TextClicked, this, [this, sentenceStep](qsizetype place) {
        if (m_wordPlayer->PlayShownWord(place)) sentenceStep->Hold();
    });
    // The indicator says that the file is there: a model answer that could not
    // be written is used by test mode but never shown as saved.
    connect(&m_dictation, &DictationSession::ModelAnswerChanged, this, [this] {
        const bool onDisk = QFileInfo(m_playback->Player().ModelAnswerPath()).isFile();
        m_view->SetModelAnswer(onDisk ? m_dictation.ModelAnswer() : std::nullopt);
    });
    // Copy needs something typed, test mode and loading need a model answer.
    connect(&m_dictation, &DictationSession::InputChanged, m_commands,
            &CommandTable::RequestRefresh);
    connect(&m_dictation, &DictationSession::ModelAnswerChanged, m_commands,
            &CommandTable::RequestRefresh);
    // Test mode follows the selected range's sentence answer, export the named ranges.
    connect(&m_rangePane->Ranges(), &RangeList::Changed, m_commands, &CommandTable::RequestRefresh);
    connect(m_wordTimes, &WordTimesPass::Aligned, m_commands, &CommandTable::RequestRefresh);

    restoreGeometry(ReadWorkspaceState(QStringLiteral("Geometry")));
    restoreState(ReadWorkspaceState(QStringLiteral("MainFrame")));
    m_autoHide->RestoreState(ReadWorkspaceState(QStringLiteral("AutoHide")));
    setAcceptDrops(true);
    qApp->installEventFilter(this);
    connect(m_playback, &Playback::StateChanged, m_commands, &CommandTable::RequestRefresh);
    m_commands->RefreshStates();
}

CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    m_playback->Player().CloseMedia(false);
    // The view draws the dictation, a member that goes before the frame's
    // children: the focus leaves the view now, while there is still a
    // dictation to draw, not as the frame's children go.
    hide();
}

void CMainFrame::BuildStatusBar() {
    statusBar()->showMessage(QStringLiteral("Ready"));
    // The result of the last sentence typed in test mode stays until the next one.
    m_sentenceResult = new QLabel;
    statusBar()->addPermanentWidget(m_sentenceResult);
    statusBar()->addPermanentWidget(m_review->CountLabel());
    // Test mode changes how every key is taken: it must show where the learner looks.
    auto* testMode = new QLabel(QStringLiteral("テストモード"));
    testMode->setObjectName(QStringLiteral("testModeIndicator"));
    testMode->setVisible(m_dictation.IsTestMode());
    connect(&m_dictation, &DictationSession::TestModeChanged, testMode, &QLabel::setVisible);
    statusBar()->addPermanentWidget(testMode);
    m_capsLock = new QLabel(QStringLiteral("CAP"));
    m_numLock = new QLabel(QStringLiteral("NUM"));
    for (QLabel* indicator : {m_capsLock, m_numLock}) {
        indicator->setMinimumWidth(indicator->fontMetrics().horizontalAdvance(indicator->text()) +
                                   8);
        indicator->setAlignment(Qt::AlignCenter);
        statusBar()->addPermanentWidget(indicator);
    }
    RefreshLockIndicators(QueryLockModifiers().value_or(0));
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& message) {
        if (message.isEmpty()) statusBar()->showMessage(QStringLiteral("Ready"));
    });
}

void CMainFrame::RefreshLockIndicators(quint32 nativeModifiers) {
    m_capsLock->setEnabled(nativeModifiers & kCapsLockBit);
    m_numLock->setEnabled(nativeModifiers & kNumLockBit);
}

void CMainFrame::BuildPanes() {
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks |
                   QMainWindow::AllowNestedDocks);
    const auto makePane = [this](const QString& caption, QWidget* content, Qt::DockWidgetArea area,
                                 const QIcon& icon) {
        auto* pane = new QDockWidget(caption, this);
        pane->setObjectName(caption);
        pane->setWindowIcon(icon);
        pane->setAllowedAreas(Qt::AllDockWidgetAreas);
        pane->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                          QDockWidget::DockWidgetFloatable);
        content->setMinimumSize(40, 40);
        pane->setWidget(content);
        m_autoHide->AddPane(pane);
        addDockWidget(area, pane);
        resizeDocks({pane}, {kPaneSize.width()}, Qt::Horizontal);
        m_paneExtents->AddPane(pane);
        return pane;
    };
    QDockWidget* favoritePane =
        makePane(QStringLiteral("Favorite"), m_favoritePane, Qt::RightDockWidgetArea, AppIcon(164));
    QDockWidget* fileListPane = makePane(QStringLiteral("FileList"), m_fileListControl,
                                         Qt::LeftDockWidgetArea, AppIcon(162));
    QDockWidget* videoPane =
        makePane(QStringLiteral("Video"), m_videoView, Qt::RightDockWidgetArea, AppIcon(165));
    QDockWidget* rangeListPane =
        makePane(QStringLiteral("RangeList"), m_rangePane, Qt::LeftDockWidgetArea, AppIcon(166));
    m_record->Pane()->AddView(QStringLiteral("復習"), m_review->List());
    QDockWidget* recordPane =
        makePane(QStringLiteral("Record"), m_record->Pane(), Qt::RightDockWidgetArea,
                 style()->standardIcon(QStyle::SP_FileDialogInfoView));
    splitDockWidget(favoritePane, videoPane, Qt::Vertical);
    // A larger frame gives the picture a part of its room, not only the view.
    m_paneExtents->SetLeastShare(videoPane, kVideoShare);
    splitDockWidget(fileListPane, rangeListPane, Qt::Vertical);
    // Looked at now and then: closed until the learner opens it from the menu.
    recordPane->hide();
    connect(recordPane, &QDockWidget::visibilityChanged, m_record.get(),
            [this, recordPane](bool visible) {
                if (!visible) return;
                // Opened beside the other panes, it takes room enough for its
                // lists and chart, and for its sentences' names.
                if (!recordPane->isFloating() && recordPane->height() < kRecordPaneHeight)
                    resizeDocks({recordPane}, {kRecordPaneHeight}, Qt::Vertical);
                const int width = recordPane->sizeHint().width();
                if (!recordPane->isFloating() && recordPane->width() < width)
                    resizeDocks({recordPane}, {width}, Qt::Horizontal);
                m_record->RefreshPane();
            });
}

QDockWidget* CMainFrame::Pane(const QString& caption) const {
    return findChild<QDockWidget*>(caption);
}

bool CMainFrame::IsPaneShown(const QString& caption) const {
    const QDockWidget* pane = Pane(caption);
    return pane->isVisible() || m_autoHide->IsAutoHidden(pane);
}

bool CMainFrame::OnCommand(int id) {
    return m_commands->OnCommand(id);
}

bool CMainFrame::IsOpen() const {
    return m_playback->Player().IsOpen();
}

void CMainFrame::OpenPath(const QString& path, std::optional<bool> withSubfolders) {
    const bool subfolders = withSubfolders.value_or(IsOne(Setting::kSubSeek));
    WriteSetting(Setting::kLastSubSeek, subfolders ? 1 : 0);
    ScanAndOpen(path, subfolders);
}

void CMainFrame::RestoreLastPath() {
    const QString lastPath = ReadSetting(Setting::kLastPath);
    if (lastPath.isEmpty() || !QFileInfo::exists(lastPath)) return;
    ScanAndOpen(lastPath, IsOne(Setting::kLastSubSeek));
}

void CMainFrame::ScanAndOpen(const QString& path, bool withSubfolders) {
    if (ScanPath(*m_fileList, path, withSubfolders, this) && !m_fileList->Files().isEmpty()) {
        OpenMedia(m_fileList->CurrentFile());
    }
    // The wait dialog, the open dialog or a message box may have taken the
    // activation with them: the learner's keys go to the view again.
    FocusWithin(m_view, Qt::OtherFocusReason);
}

void CMainFrame::FocusWithin(QWidget* widget, Qt::FocusReason reason) {
    GiveKeysTo(widget, reason);
}

SentenceFrame CMainFrame::SentenceFrameOf() {
    MediaPlayer& player = m_playback->Player();
    return {.isOpen = [this] { return IsOpen(); },
            .mediaPath = [&player] { return player.MediaPath(); },
            .duration = [&player] { return player.Duration(); },
            .opening = [&player] { return player.Opening(); },
            .isStillOpen =
                [&player](OpeningCount::Stamp opening) { return player.IsStillOpen(opening); },
            .offerWords =
                [this](const QList<TimedWord>& words) { m_wordTimes->OfferCaptionWords(words); },
            .owner = this};
}

void CMainFrame::ShowEnvelope() {
    m_view->SetEnvelope(IsOne(Setting::kWave) && IsOpen() ? m_soundPass->Current() : Envelope{});
}

// Each part takes up a newly opened medium in this order; a box shown by
// one (a malformed file) lets the medium fail and close before the next.
void CMainFrame::BuildOpeningSteps() {
    MediaPlayer& player = m_playback->Player();
    RangeList& ranges = m_rangePane->Ranges();
    m_openingSteps.Add([this, &player] {
        setWindowTitle(m_title.For(player.MediaPath()));
        player.Graph().SetVideoFrameReceiver(m_videoView);
        m_fileListControl->EnsureCurrentFileVisible();
        m_dictation.OnMediaOpened(player.ModelAnswerPath());
    });
    m_openingSteps.Add([&player, &ranges] {
        ranges.LoadRangeFile(player.RangeFilePath(), SentenceAnswersPath(player.MediaPath()));
    });
    m_openingSteps.Add([this, &player, &ranges] {
        m_sentences->OnMediaOpened();
        m_record->OnMediaOpened(player.MediaPath());
        m_sentenceResult->clear();
        m_view->OnMediaOpened(player.Duration(), ranges.NamedRangeCount() > 0,
                              m_dictation.ModelAnswer());
        m_videoView->update();
        // One decoding makes the envelope and the speech the words are aligned on.
        m_soundPass->Start(player.MediaPath(), m_wordTimes->Start(player.MediaPath()));
        // The view shows the whole medium now: where the learner left it comes after.
        m_nextRange->OnMediaOpened(m_resume->OnMediaOpened());
        // Last: a round of review selects its sentence once the medium is whole.
        m_review->OnMediaOpened();
    });
}

bool CMainFrame::OpenMedia(const QString& path) {
    return m_playback->Player().OpenMedia(path);
}

void CMainFrame::TypeReviewSentence(const SentenceStanding& sentence) {
    // Modes that move on to another range by themselves would leave the sentence.
    RangeController& range = m_playback->Controller();
    if (range.Mode() == PlayMode::ListOrder || range.Mode() == PlayMode::Drill)
        range.SetPlayMode(PlayMode::OneWay);
    m_recordChoices->SelectRecordedSentence(sentence);
    // Typed afresh, also when the medium came back with the sentence typed.
    if (m_dictation.IsTestMode()) {
        m_sentences->TypeAgain();
    } else if (m_dictation.AnswerInForce()) {
        m_dictation.SetTestMode(true);
    }
    m_commands->RequestRefresh();
}

void CMainFrame::MoveFocus(bool forward) {
    const struct {
        FocusPlace place;
        QString caption;
    } panes[] = {{FocusPlace::Favorites, QStringLiteral("Favorite")},
                 {FocusPlace::FileList, QStringLiteral("FileList")},
                 {FocusPlace::RangeList, QStringLiteral("RangeList")},
                 {FocusPlace::Record, QStringLiteral("Record")}};
    const auto place = [&](QWidget* focused) {
        if (focused == m_view) return FocusPlace::MainView;
        for (const auto& pane : panes) {
            const QWidget* content = m_autoHide->Content(Pane(pane.caption));
            if (IsPaneShown(pane.caption) && focused &&
                (focused == content || content->isAncestorOf(focused)))
                return pane.place;
        }
        return FocusPlace::Other;
    };
    const VisiblePanes visible{IsPaneShown(panes[0].caption), IsPaneShown(panes[1].caption),
                               IsPaneShown(panes[2].caption), IsPaneShown(panes[3].caption)};
    const FocusPlace target = NextFocusPlace(place(QApplication::focusWidget()), visible, forward);
    const Qt::FocusReason reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    const auto targetPane =
        std::ranges::find_if(panes, [target](const auto& pane) { return pane.place == target; });
    if (targetPane == std::end(panes)) {
        FocusWithin(m_view, reason);
        return;
    }
    QDockWidget* pane = Pane(targetPane->caption);
    // A pinned-away pane comes out to take the focus.
    if (m_autoHide->IsAutoHidden(pane)) m_autoHide->SlideOut(pane, false);
    switch (target) {
    case FocusPlace::FileList:
        m_fileListControl->FocusCurrentFile(reason);
        break;
    case FocusPlace::Favorites:
        m_favoritePane->FocusFavoritesList(reason);
        break;
    case FocusPlace::RangeList:
        m_rangePane->FocusCurrentRange(reason);
        break;
    default:
        FocusWithin(m_record->Pane()->Sentences(), reason);
        break;
    }
}

bool CMainFrame::event(QEvent* event) {
    AppMessageEvent* message = AppMessageEvent::From(event);
    if (!message) return QMainWindow::event(event);
    if (m_playback->HandleMessage(*message)) return true;
    switch (message->Message()) {
    case WM_COMMAND_MESSAGE:
        OnCommand(NumberOf(*message));
        return true;
    case WM_APP_OPEN_FAVORITE: {
        const FavoriteToOpen favorite = FavoriteToOpenOf(*message);
        OpenPath(favorite.path, favorite.withSubfolders);
    }
        return true;
    case WM_APP_OPEN_FILE:
        OpenMedia(PathOf(*message));
        return true;
    case WM_APP_EDITOR_CLOSED: {
        const EditorClosing closing = EditorClosingOf(*message);
        ModelAnswerEditorClosed(m_dictation, static_cast<EditorOutcome>(closing.outcome),
                                closing.savedText);
        setEnabled(true);
        FocusWithin(m_view, Qt::OtherFocusReason);
    }
        return true;
    case WM_APP_CLOSE_MEDIA:
        m_playback->Player().CloseMedia(true);
        m_view->update();
        return true;
    default:
        return QMainWindow::event(event);
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        RefreshLockIndicators(static_cast<QKeyEvent*>(event)->nativeModifiers());
    }
    // A drill waiting at a range end goes on with Insert in the main view, as
    // with F9: keys that dictation never types, so no space is taken from it.
    if (event->type() == QEvent::KeyPress && watched == m_view && m_drill->IsWaitingForKey() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert) {
        m_drill->EndPauseNow();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The lock keys may have changed while another window had the keyboard.
void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (const auto modifiers = QueryLockModifiers()) RefreshLockIndicators(*modifiers);
    }
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    m_paneExtents->FrameResized();
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous()) return;
    // Floating panes of a restored layout were shown before the frame had a
    // window to belong to, so the window manager would leave them behind it:
    // once the frame is on the screen, show them again as the frame's own,
    // which keeps them above it.
    QMetaObject::invokeMethod(this, &CMainFrame::ShowFloatingPanesAbove, Qt::QueuedConnection);
}

void CMainFrame::ShowFloatingPanesAbove() {
    for (QDockWidget* pane : findChildren<QDockWidget*>()) {
        if (!pane->isFloating() || !pane->isVisible()) continue;
        pane->hide();
        pane->windowHandle()->setTransientParent(windowHandle());
        pane->show();
    }
}

// Everything kept between runs is saved here, while the frame is whole and
// can still own a message box about a file it cannot write.
void CMainFrame::closeEvent(QCloseEvent* event) {
    // The window manager can close a disabled window; the editor must end
    // first. What was typed is kept all the same.
    if (m_dictation.IsEditorOpen()) {
        m_resume->Note();
        event->ignore();
        return;
    }
    WriteLayoutAndLists();
    m_resume->Keep();
    event->accept();
}

void CMainFrame::KeepForTheSession() {
    WriteLayoutAndLists();
    m_resume->Note();
}

void CMainFrame::WriteLayoutAndLists() {
    WriteSetting(Setting::kRepType, static_cast<int>(m_playback->Controller().Mode()));
    m_sliders->SaveSliderSettings();
    WriteWorkspaceState(QStringLiteral("Geometry"), saveGeometry());
    WriteWorkspaceState(QStringLiteral("MainFrame"), saveState());
    WriteWorkspaceState(QStringLiteral("AutoHide"), m_autoHide->SaveState());
    SaveExtensionList(DataFolderPath(), m_fileList->Extensions());
    m_favoritePane->SaveFavorites();
    WriteSetting(Setting::kLastPath, m_fileList->ScannedPath());
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    OpenDropped(event->mimeData()->urls());
}

void CMainFrame::OpenDropped(const QList<QUrl>& urls) {
    if (urls.size() != 1) {
        ShowAppMessage(QStringLiteral("１ファイル ｏｒ １フォルダのみドロップしてください"), this);
        return;
    }
    const QString path = urls.first().toLocalFile();
    if (IsOpen() && SubtitleFormatOfPath(path) && QFileInfo(path).isFile()) {
        ImportSubtitles(m_rangePane->Ranges(), SentenceFrameOf(), path);
        FocusWithin(m_view, Qt::OtherFocusReason);
        return;
    }
    OpenPath(path, std::nullopt);
}

void CMainFrame::OpenHandedOver(const QString& path) {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    // While the editor is open the frame takes no command: the learner is told
    // rather than left wondering where the file went.
    if (m_dictation.IsEditorOpen()) {
        ShowAppMessage(
            QStringLiteral("模範解答エディタを閉じてから、もう一度開いてください。\n\n[%1]")
                .arg(path),
            this);
        return;
    }
    OpenPath(path, std::nullopt);
}

// The playback part's windows.

bool CMainFrame::IsDragging() {
    return m_view->IsDragging() != DragMarker::None;
}

void CMainFrame::UpdatePosition(MediaTime position) {
    m_view->UpdatePosition(position);
    m_resume->OnPosition(position);
}

void CMainFrame::ShowRange(MediaTime start, MediaTime end) {
    m_view->SetRange(start, end);
}

std::optional<QString> CMainFrame::NextFile() {
    return m_fileList->NextFile();
}

std::optional<QString> CMainFrame::PreviousFile() {
    return m_fileList->PreviousFile();
}

bool CMainFrame::HasOtherFiles() {
    return m_fileList->Files().size() > 1;
}

bool CMainFrame::HasValidExtension(const QString& path) {
    return m_fileList->HasValidExtension(path);
}

void CMainFrame::MediaOpened() {
    m_openingSteps.Run();
}

bool CMainFrame::SelectNextRange() {
    return m_nextRange->Select();
}

void CMainFrame::OpenNextFile() {
    m_resume->MarkFinished();
    if (const std::optional<QString> next = m_fileList->NextFile()) OpenMedia(*next);
}

void CMainFrame::ShowDrillStatus(const QString& text) {
    if (text.isEmpty()) {
        statusBar()->clearMessage();
        m_sliders->ShowRate(std::nullopt);
    } else {
        statusBar()->showMessage(text);
    }
}

void CMainFrame::ShowDrillRate(double rate) {
    m_sliders->ShowRate(rate);
}

void CMainFrame::MediaRenderFailed() {
    m_dictation.OnMediaFailed();
    m_view->update();
    m_videoView->update();
}

void CMainFrame::MediaClosed(bool reset) {
    setWindowTitle(m_title.For({}));
    m_resume->Keep();
    m_soundPass->Stop();
    m_wordTimes->Stop();
    m_dictation.OnMediaClosed();
    m_record->OnMediaClosed();
    m_sentences->OnMediaClosed();
    if (reset) {
        m_view->OnMediaClosed();
        m_rangePane->Ranges().ClearRangeList();
    }
    m_videoView->update();
}
