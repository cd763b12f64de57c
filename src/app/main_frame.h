#pragma once
// The program's one top-level window: menu bar, toolbar, status bar, the main
// view as its client area and four dockable panes. It owns the playback part
// and runs every command through its command table.

#include "answers/dictation_session.h"
#include "drill/drill_runner.h"
#include "drill/next_range.h"
#include "drill/resume_keeper.h"
#include "playback/media_title.h"
#include "playback/opening_steps.h"
#include "playback/playback.h"
#include "record/record_choices.h"
#include "record/record_part.h"
#include "words/word_player.h"

#include <QMainWindow>
#include <QUrl>

#include <memory>

#include <optional>

class AutoHidePanes;
class CChildView;
class CFavorite;
class CFileList;
class CToolSliders;
class CPlayRange;
class CommandTable;
class CVideoView;
class MediaFileList;
class PaneExtents;
class QDockWidget;
class QLabel;
class QListWidget;
class QToolBar;
class ReviewPart;
class SentenceSelection;
class SoundPass;
class WordTimesPass;
struct SentenceFrame;

class CMainFrame : public QMainWindow, private PlaybackHost, private DrillHost {
    Q_OBJECT
  public:
    CMainFrame();
    ~CMainFrame() override;

    MediaFileList& FileList() { return *m_fileList; }
    DictationSession& Dictation() { return m_dictation; }
    Playback& PlaybackPart() { return *m_playback; }
    CommandTable& Commands() { return *m_commands; }
    RecordPart& Record() { return *m_record; }
    WordPlayer& Words() { return *m_wordPlayer; }
    ReviewPart& Review() { return *m_review; }
    CChildView* MainView() const { return m_view; }

    // Every route of a command ends here; a disabled command does nothing.
    bool OnCommand(int id);

    // Opens a folder or file: scans it and opens its first medium.
    // `withSubfolders` empty means that the setting "subseek" decides.
    void OpenPath(const QString& path, std::optional<bool> withSubfolders);
    // Scans the path that was open at the last end, when it still exists, and opens its first file.
    void RestoreLastPath();
    // Opens one medium; which file of the list is current is the caller's to say.
    bool OpenMedia(const QString& path);
    // A sentence of today's review: selected in the open medium, typed in test mode.
    void TypeReviewSentence(const SentenceStanding& sentence);

    // Files and folders dropped on the window: exactly one is opened; a
    // subtitle file dropped while a medium is open makes sentences of it.
    void OpenDropped(const QList<QUrl>& urls);
    // A path that a later start handed over (the desktop's "open with"):
    // opened as a drop would be, and the window comes to the front.
    void OpenHandedOver(const QString& path);

    // The panes, by their captions: "FileList", "Favorite", "RangeList", "Video", "Record".
    QDockWidget* Pane(const QString& caption) const;
    AutoHidePanes& AutoHide() { return *m_autoHide; }
    // Docked, floating or pinned away to a tab: anything but closed.
    bool IsPaneShown(const QString& caption) const;
    // Tab and Shift+Tab.
    void MoveFocus(bool forward);
    // Writes what is kept between runs (settings, layout, lists, where the
    // medium stands), as the program ends or the session manager asks.
    void KeepForTheSession();

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // Built in main_frame_commands.cpp.
    void BuildCommands();
    void BuildMenus();
    void BuildToolbar();
    void OpenDialog();
    void SetVisualStyle(int style);
    void TogglePane(QWidget* pane);

    void BuildStatusBar();
    void BuildPanes();
    void WriteLayoutAndLists();
    void ShowFloatingPanesAbove();
    // Gives the focus to a widget of the frame or of a floating pane, activating its window.
    static void FocusWithin(QWidget* widget, Qt::FocusReason reason);
    void RefreshLockIndicators(quint32 nativeModifiers);
    void RunSettings();
    bool IsOpen() const;
    SentenceFrame SentenceFrameOf();
    void BuildOpeningSteps();
    // The pass over the sound came further: the position bar shows it, if wanted.
    void ShowEnvelope();
    // Scans a folder or file, opens its first medium and gives the keys back to the view.
    void ScanAndOpen(const QString& path, bool withSubfolders);

    // PlaybackHost
    bool IsDragging() override;
    bool IsEditorOpen() override { return m_dictation.IsEditorOpen(); }
    void UpdatePosition(MediaTime position) override;
    void ShowRange(MediaTime start, MediaTime end) override;
    std::optional<QString> NextFile() override;
    std::optional<QString> PreviousFile() override;
    bool HasOtherFiles() override;
    bool HasValidExtension(const QString& path) override;
    QWidget* MessageOwner() override { return this; }
    void MediaOpened() override;
    void MediaRenderFailed() override;
    void MediaClosed(bool reset) override;

    // DrillHost
    bool SelectNextRange() override;
    void OpenNextFile() override;
    void ShowDrillStatus(const QString& text) override;
    void ShowDrillRate(double rate) override;
    void DrillLeft() override { m_record->EndWeakDrill(); }

    CommandTable* m_commands;
    DictationSession m_dictation;
    // After the dictation: it ends an attempt under way when it goes.
    std::unique_ptr<RecordPart> m_record;
    RecordChoices* m_recordChoices = nullptr;
    ReviewPart* m_review = nullptr;
    std::unique_ptr<NextRange> m_nextRange;
    MediaFileList* m_fileList;
    Playback* m_playback;
    OpeningSteps m_openingSteps;
    CChildView* m_view;
    CVideoView* m_videoView;
    AutoHidePanes* m_autoHide;
    PaneExtents* m_paneExtents;
    CFileList* m_fileListControl;
    CPlayRange* m_rangePane;
    CFavorite* m_favoritePane;
    SentenceSelection* m_sentences;
    DrillRunner* m_drill;
    SoundPass* m_soundPass;
    WordTimesPass* m_wordTimes;
    std::unique_ptr<WordPlayer> m_wordPlayer;
    std::unique_ptr<ResumeKeeper> m_resume;
    QToolBar* m_toolbar = nullptr;
    CToolSliders* m_sliders = nullptr;
    QLabel* m_capsLock = nullptr;
    QLabel* m_numLock = nullptr;
    QLabel* m_sentenceResult = nullptr;
    MediaTitle m_title;
};
