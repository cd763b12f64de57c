#pragma once
// The favorites pane's toolbar: add the folder being played (32773), add the
// file being played (32774). Fixed in the pane: it cannot be moved or
// customised, and its buttons are always enabled; the pane decides.

#include <QToolBar>

class QAction;

class CFavoriteToolBar : public QToolBar {
    Q_OBJECT
  public:
    explicit CFavoriteToolBar(QWidget* parent = nullptr);

    QAction* AddFolderAction() const { return m_addFolder; }
    QAction* AddFileAction() const { return m_addFile; }

  signals:
    void AddFolderRequested();
    void AddFileRequested();

  private:
    QAction* m_addFolder;
    QAction* m_addFile;
};
