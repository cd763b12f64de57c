#pragma once
// The version dialog: the program's picture (name, version) and OK.

#include <QDialog>

#include <functional>

class CVerDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CVerDlg(QWidget* parent = nullptr);
};

using VersionDialogHandler = std::function<void(QWidget* owner)>;

// Replaces the dialog (tests) and returns the handler it replaces; an empty
// handler brings the real dialog back.
VersionDialogHandler SetVersionDialogHandler(VersionDialogHandler handler);

// Shows the version dialog modally until OK.
void ShowVersionDialog(QWidget* owner);
