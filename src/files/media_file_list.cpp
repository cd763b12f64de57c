/*
 * Holds the result of a scan and the current file, announces changes by signals and answers
 * messages from other objects. Stepping to a neighbour and installing a scan both go through
 * SetCurrentFile, so listeners hear of either in the same way.
 */
#include "files/media_file_list.h"

#include "base/messages.h"

MediaFileList::MediaFileList(QObject* parent) : QObject(parent) {}

bool MediaFileList::HasValidExtension(const QString& path) const {
    // Without the leading :: this member would hide the free function.
    return ::HasValidExtension(m_extensions.entries, path);
}

void MediaFileList::SetCurrentFile(const QString& path) {
    m_currentFile = path;
    emit CurrentFileChanged();
}

void MediaFileList::InstallScanResult(const QString& scannedPath, QStringList files) {
    m_scannedPath = scannedPath;
    m_files = std::move(files);
    // Listeners to this signal still see the previous current file; the new one follows in a
    // second signal.
    emit FilesChanged();
    SetCurrentFile(m_files.value(0));
}

void MediaFileList::RemoveFile(const QString& path) {
    if (m_files.removeOne(path)) emit FilesChanged();
}

std::optional<QString> MediaFileList::StepFrom(qsizetype index, qsizetype step) {
    if (index < 0) return std::nullopt;
    const qsizetype count = m_files.size();
    // Adding the count keeps the remainder from going negative: from index 0 back in 5 files, (0 -
    // 1 + 5) % 5 is 4. A valid index also means the count is not zero.
    SetCurrentFile(m_files[(index + step + count) % count]);
    return m_currentFile;
}

std::optional<QString> MediaFileList::NextFile() {
    return StepFrom(m_files.indexOf(m_currentFile), 1);
}

std::optional<QString> MediaFileList::PreviousFile() {
    // Searches from the end, so with duplicates it steps back from the last copy, while NextFile
    // steps on from the first.
    return StepFrom(m_files.lastIndexOf(m_currentFile), -1);
}

bool MediaFileList::event(QEvent* event) {
    AppMessageEvent* message = AppMessageEvent::From(event);
    if (!message) return QObject::event(event);
    switch (message->Message()) {
    case WM_APP_CHECK_EXTENSION:
        message->SetResult(HasValidExtension(PathOf(*message)) ? 1 : 0);
        return true;
    case WM_APP_LEND_EXTENSION_LIST:
        LendExtensionList(*message, &m_extensions.entries);
        return true;
    case WM_APP_GET_SCANNED_PATH:
    case WM_APP_GET_CURRENT_FILE: {
        const bool scanned = message->Message() == WM_APP_GET_SCANNED_PATH;
        const QString& answer = scanned ? m_scannedPath : m_currentFile;
        // Removing the last file leaves the current path set, so the empty list decides that there
        // is no answer.
        const bool none = m_files.isEmpty() || (scanned && answer.isEmpty());
        AnswerPath(*message, none ? std::nullopt : std::optional<QString>(answer));
        return true;
    }
    default:
        return QObject::event(event);
    }
}
