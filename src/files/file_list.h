#pragma once
// The "FileList" pane: the media of the last scan, the current file on a
// yellow row. Activating a row makes it the current file and asks the main
// frame to open it (WM_APP+6).

#include <QListWidget>

class MediaFileList;

class CFileList : public QListWidget {
    Q_OBJECT
  public:
    explicit CFileList(MediaFileList& files, QWidget* parent = nullptr);

    // Where the opening requests go: the main frame.
    void SetFrameReceiver(QObject* frame) { m_frame = frame; }
    // Selects the current file's row and gives the list the focus.
    void FocusCurrentFile(Qt::FocusReason reason);

  private:
    void ShowFiles();
    void Activate(QListWidgetItem* item);

    MediaFileList& m_files;
    QObject* m_frame = nullptr;
};
