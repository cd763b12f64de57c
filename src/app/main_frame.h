#pragma once

#include <QMainWindow>

class MediaFileList;

// The program's one top-level window.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    MediaFileList& FileList() { return *m_fileList; }

    // Opens a folder or file: scans it and opens its first medium.
    // `withSubfolders` empty means that the setting "subseek" decides.
    bool OpenPath(const QString& path, std::optional<bool> withSubfolders);
    // Scans the path that was open at the last end, when it still exists.
    void RestoreLastPath();

private:
    MediaFileList* m_fileList;
};
