#pragma once
// The playable media of the last successful scan, the current file among them,
// and the valid extension list that decides what is playable. The file list
// pane shows this; the scan worker asks it about each file it finds.

#include "files/extension_list.h"

#include <QObject>
#include <QStringList>

#include <optional>

class MediaFileList : public QObject {
    Q_OBJECT
  public:
    explicit MediaFileList(QObject* parent = nullptr);

    // The settings dialog edits the entries in place, through WM_APP+27.
    ExtensionList& Extensions() { return m_extensions; }
    bool HasValidExtension(const QString& path) const;

    const QStringList& Files() const { return m_files; }
    const QString& ScannedPath() const { return m_scannedPath; }
    const QString& CurrentFile() const { return m_currentFile; }
    void SetCurrentFile(const QString& path);

    // Makes the files a scan found the file list, with the first one current.
    void InstallScanResult(const QString& scannedPath, QStringList files);

    // Takes the first entry equal to `path` off the list; the current file
    // stays as it is, even when it was that entry.
    void RemoveFile(const QString& path);

    // The entry after (before) the current file, wrapping; it becomes current.
    // Nothing when the current file is not in the list.
    std::optional<QString> NextFile();
    std::optional<QString> PreviousFile();

  signals:
    void FilesChanged();
    void CurrentFileChanged();

  protected:
    bool event(QEvent* event) override;

  private:
    std::optional<QString> StepFrom(qsizetype index, qsizetype step);

    ExtensionList m_extensions;
    QStringList m_files;
    QString m_scannedPath;
    QString m_currentFile;
};
