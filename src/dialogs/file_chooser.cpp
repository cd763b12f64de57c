/*
 * Turns a file request into Qt's open or save dialog, behind a handler that can be replaced.
 */
#include "dialogs/file_chooser.h"

#include "dialogs/dialog_seams.h"

#include <QFileDialog>

namespace {

// Qt's own dialog, as the open dialog is: the same look and language everywhere.
QString ShowRealFileDialog(const FileChoiceRequest& request) {
    constexpr QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    // The save dialog accepts a name that does not exist yet and confirms overwriting; the open
    // dialog wants an existing file. Both return an empty string on Cancel, which is passed on
    // unchanged as the answer.
    if (request.purpose == FileChoiceRequest::Purpose::Write) {
        return QFileDialog::getSaveFileName(request.owner, request.caption, request.start,
                                            request.filter, nullptr, options);
    }
    return QFileDialog::getOpenFileName(request.owner, request.caption, request.start,
                                        request.filter, nullptr, options);
}

DialogSeam<QString(const FileChoiceRequest&)>& Seam() {
    static DialogSeam<QString(const FileChoiceRequest&)> seam(ShowRealFileDialog);
    return seam;
}

} // namespace

FileChoiceHandler SetFileChoiceHandler(FileChoiceHandler handler) {
    return Seam().Set(std::move(handler));
}

QString ChooseFile(const FileChoiceRequest& request) {
    return Seam().Ask(request);
}
