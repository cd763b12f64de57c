/*
 * Shows the media list as rows and turns the user's actions on them into changes of that list and
 * requests to the frame. A row shows the file name and carries the full path as its key, which is
 * how rows and files find each other. The frame receiver has to be set before files can be opened
 * or moved: without it, activating a row only changes the current file.
 */
#include "files/file_list.h"

#include "base/messages.h"
#include "base/settings.h"
#include "files/media_file_list.h"
#include "files/move_file_away.h"
#include "files/sidecar_paths.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "widgets/coloured_list.h"

#include <QMenu>
#include <QVBoxLayout>

// Both settings are read once, here, so a later change reaches only a newly built pane.
CFileList::CFileList(MediaFileList& files, QWidget* parent)
    : QWidget(parent), m_files(files),
      m_list(new ColouredList(this, WM_APP_FILE_LIST_SPACE, std::nullopt, this)),
      m_deleteAllowed(IsOne(Setting::kDeleteAllowed)),
      m_moveFolder(ReadSetting(Setting::kMovePath)) {
    m_list->setObjectName(QStringLiteral("FileListControl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    setFocusProxy(m_list);
    connect(&m_files, &MediaFileList::FilesChanged, this, &CFileList::ShowFiles);
    connect(&m_files, &MediaFileList::CurrentFileChanged, this,
            [this] { m_list->SetCurrentKey(m_files.CurrentFile()); });
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row) { Activate(row); });
    connect(m_list, &ColouredList::MenuRequestedByMouse, this, &CFileList::OpenMenu);
    // The list may have been filled before the signals were connected.
    ShowFiles();
}

void CFileList::ShowFiles() {
    QList<ColouredList::Row> rows;
    for (const QString& path : m_files.Files())
        rows.append({FileNameOf(path), path});
    m_list->SetRows(rows);
    // Removing a file emits only FilesChanged, so the current row has to be marked again here as
    // well.
    m_list->SetCurrentKey(m_files.CurrentFile());
}

void CFileList::Activate(int row) {
    if (row < 0) return;
    const QString path = m_list->KeyAt(row);
    // Made current before the request goes out, so the frame already finds the new current file
    // when it handles the message.
    m_files.SetCurrentFile(path);
    if (m_frame) SendPath(m_frame, WM_APP_OPEN_FILE, path);
}

void CFileList::EnsureCurrentFileVisible() {
    const int row = m_list->RowOf(m_files.CurrentFile());
    if (row >= 0) m_list->scrollToItem(m_list->item(row, 0));
}

void CFileList::FocusCurrentFile(Qt::FocusReason reason) {
    m_list->FocusRow(m_list->RowOf(m_files.CurrentFile()), reason);
}

// Goes by the current file, not the selected row as the menu does.
void CFileList::DeleteCurrentFile() {
    if (!m_deleteAllowed) return;
    const int row = m_list->RowOf(m_files.CurrentFile());
    if (row >= 0) MoveAway(m_list->KeyAt(row));
}

void CFileList::OpenMenu(QPoint globalPlace) {
    const int row = m_list->SelectedRow();
    if (!m_deleteAllowed || row < 0) return;
    // Fetched before the menu opens: exec runs an event loop, during which the rows can be rebuilt
    // and the row number come to mean another file.
    const QString path = m_list->KeyAt(row);
    QMenu menu(this);
    const QAction* remove = menu.addAction(QStringLiteral("削除"));
    if (menu.exec(globalPlace) == remove) MoveAway(path);
}

void CFileList::MoveAway(const QString& path) {
    if (!m_frame || MoveFileAway(m_files, path, m_moveFolder, m_frame)) return;
    ShowMessage(
        {.owner = this,
         .text = QStringLiteral("ファイルを移動できませんでした\n%1\n→ %2").arg(path, m_moveFolder),
         .caption = ErrorCaption()});
}

bool CFileList::event(QEvent* event) {
    AppMessageEvent* message = AppMessageEvent::From(event);
    if (message && message->Message() == WM_APP_FILE_LIST_SPACE) {
        Activate(m_list->SelectedRow());
        return true;
    }
    return QWidget::event(event);
}
