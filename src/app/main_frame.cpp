#include "app/main_frame.h"

#include "app/data_folder.h"
#include "app/settings.h"
#include "files/extension_list.h"
#include "files/folder_scan.h"
#include "files/media_file_list.h"

#include <QFileInfo>

CMainFrame::CMainFrame() : m_fileList(new MediaFileList(this)) {
    setWindowTitle(QStringLiteral("タルヴァン"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 600);
    m_fileList->Extensions() = LoadExtensionList(DataFolderPath());
}

CMainFrame::~CMainFrame() {
    SaveExtensionList(DataFolderPath(), m_fileList->Extensions());
    WriteSetting(Setting::kLastPath, m_fileList->ScannedPath());
}

bool CMainFrame::OpenPath(const QString& path, std::optional<bool> withSubfolders) {
    const bool subfolders = withSubfolders.value_or(IsOne(Setting::kSubSeek));
    WriteSetting(Setting::kLastSubSeek, subfolders ? 1 : 0);
    return ScanPath(*m_fileList, path, subfolders, this);
}

void CMainFrame::RestoreLastPath() {
    const QString lastPath = ReadSetting(Setting::kLastPath);
    if (lastPath.isEmpty() || !QFileInfo::exists(lastPath)) return;
    ScanPath(*m_fileList, lastPath, IsOne(Setting::kLastSubSeek), this);
}
