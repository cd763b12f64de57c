#pragma once
// The "FileList" pane: the media of the last scan, the current file on the
// yellow row. Activating a row (double-click, Space) makes it the current
// file and asks the main frame to open it (WM_APP+6). When the learner allows
// it ("delok"), its context menu moves a medium out of the way.

#include <QPoint>
#include <QWidget>

class ColouredList;
class MediaFileList;

class CFileList : public QWidget {
    Q_OBJECT
  public:
    explicit CFileList(MediaFileList& files, QWidget* parent = nullptr);

    ColouredList* List() const { return m_list; }
    // Where the opening, closing and next-file requests go: the main frame.
    void SetFrameReceiver(QObject* frame) { m_frame = frame; }

    // Scrolls the current file's row into view.
    void EnsureCurrentFileVisible();
    // Selects the current file's row and gives the list the focus.
    void FocusCurrentFile(Qt::FocusReason reason);
    // The Delete key: moves the current file away, when it has a row and
    // delete is allowed ("delok").
    void DeleteCurrentFile();

  protected:
    bool event(QEvent* event) override;

  private:
    void ShowFiles();
    void Activate(int row);
    void OpenMenu(QPoint globalPlace);
    void MoveAway(const QString& path);

    MediaFileList& m_files;
    ColouredList* m_list;
    QObject* m_frame = nullptr;
    const bool m_deleteAllowed;
    const QString m_moveFolder;
};
