#include "files/file_list.h"

#include "base/messages.h"
#include "files/media_file_list.h"
#include "files/sidecar_paths.h"

namespace {
const QColor kCurrentRow(255, 255, 0);
const QColor kEvenRow(253, 241, 249);
const QColor kOddRow(254, 196, 251);
} // namespace

CFileList::CFileList(MediaFileList& files, QWidget* parent) : QListWidget(parent), m_files(files) {
    setObjectName(QStringLiteral("FileListControl"));
    connect(&m_files, &MediaFileList::FilesChanged, this, &CFileList::ShowFiles);
    connect(&m_files, &MediaFileList::CurrentFileChanged, this, &CFileList::ShowFiles);
    connect(this, &QListWidget::itemActivated, this, &CFileList::Activate);
}

void CFileList::ShowFiles() {
    const QStringList& files = m_files.Files();
    if (count() != files.size()) {
        clear();
        for (const QString& path : files)
            new QListWidgetItem(FileNameOf(path), this);
    }
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* item = this->item(row);
        item->setText(FileNameOf(files[row]));
        item->setData(Qt::UserRole, files[row]);
        const bool current = files[row] == m_files.CurrentFile();
        item->setBackground(current ? kCurrentRow : row % 2 == 0 ? kEvenRow : kOddRow);
        if (current) scrollToItem(item);
    }
}

void CFileList::Activate(QListWidgetItem* item) {
    const QString path = item->data(Qt::UserRole).toString();
    m_files.SetCurrentFile(path);
    if (m_frame) SendPath(m_frame, WM_APP_OPEN_FILE, path);
}

void CFileList::FocusCurrentFile(Qt::FocusReason reason) {
    const qsizetype row = m_files.Files().indexOf(m_files.CurrentFile());
    if (row >= 0) setCurrentRow(static_cast<int>(row));
    window()->activateWindow();
    setFocus(reason);
}
