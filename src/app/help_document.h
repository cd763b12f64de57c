#pragma once
// The help documents shipped beside the program (readme.txt, manual.pdf),
// opened with the desktop's program for their kind.

#include <QString>

#include <functional>

class QUrl;
class QWidget;

// Opens `fileName` of `folder`. A missing file is told by its name; a file that
// no program could open, by its full path, and for a PDF with the likely reason:
// no PDF viewer installed.
void OpenHelpDocument(QWidget* owner, const QString& folder, const QString& fileName);

// Hands a document to the desktop's program for it; true when one was started.
using DocumentOpener = std::function<bool(const QUrl& document)>;
// Replaces the desktop (tests) and returns the opener it replaces; an empty
// opener brings the desktop back.
DocumentOpener SetDocumentOpener(DocumentOpener opener);
