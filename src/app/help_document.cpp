/*
 * Opens a help file through one replaceable opener, which OpenHelpDocument asks and
 * SetDocumentOpener swaps, and shows a message box when the file is missing or the opener returns
 * false.
 */
#include "app/help_document.h"

#include "dialogs/dialog_seams.h"
#include "platform/message_box.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

// Built on the first call and shared from then on, so an opener set here is the one asked later.
DialogSeam<bool(const QUrl&)>& Opener() {
    static DialogSeam<bool(const QUrl&)> seam(
        [](const QUrl& document) { return QDesktopServices::openUrl(document); });
    return seam;
}

} // namespace

void OpenHelpDocument(QWidget* owner, const QString& folder, const QString& fileName) {
    const QString path = folder + u'/' + fileName;
    const auto tell = [owner](const QString& text) { ShowMessage({.owner = owner, .text = text}); };
    // Checked first, so a missing file gets its own message and the opener is not asked.
    if (!QFileInfo::exists(path)) {
        tell(fileName + QStringLiteral(" が存在しません"));
    } else if (!Opener().Ask(QUrl::fromLocalFile(path))) {
        // The desktop found no program at all: for a PDF, most likely no viewer is installed.
        const bool pdf = path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
        // MANUAL.PDF gets the second line too; readme.txt gets only the first.
        tell(path + QStringLiteral(" 起動失敗") +
             (pdf ? QStringLiteral("\nPDF を開くプログラムが見つからない可能性があります")
                  : QString()));
    }
}

DocumentOpener SetDocumentOpener(DocumentOpener opener) {
    return Opener().Set(std::move(opener));
}
