#pragma once
// The standard file dialogs for a file to read or to write, reached through a
// seam that tests answer.

#include <QString>

#include <functional>

class QWidget;

struct FileChoiceRequest {
    enum class Purpose { Read, Write };
    Purpose purpose = Purpose::Read;
    QWidget* owner = nullptr;
    QString caption;
    // The folder to start in, or the file proposed for writing.
    QString start;
    // As QFileDialog takes it: "字幕 (*.srt *.vtt);;すべてのファイル (*)".
    QString filter;
};

// The chosen file, or empty when the dialog was cancelled. Writing over a
// file that exists was confirmed in the dialog.
using FileChoiceHandler = std::function<QString(const FileChoiceRequest&)>;

// Replaces the dialogs (tests) and returns the handler it replaces; an empty
// handler brings the real ones back.
FileChoiceHandler SetFileChoiceHandler(FileChoiceHandler handler);
QString ChooseFile(const FileChoiceRequest& request);
