#pragma once

#include <QLockFile>
#include <QPointer>

#include <memory>

class CMainFrame;

// The application object: one running copy, the first-run set-up, the main
// frame, and the reopening of the path that was open at the last end.
class Cm73App {
  public:
    Cm73App();
    ~Cm73App();

    // False when the program must end at once (another copy runs, say).
    // `openPath`, a file or folder named on the command line (a desktop's
    // "open with"), is opened instead of the one open at the last end.
    bool InitInstance(const QString& openPath = {});

    CMainFrame* MainFrame() const;

  private:
    std::unique_ptr<QLockFile> m_instanceLock;
    QPointer<CMainFrame> m_mainFrame;
};

// Where the lock of the running copy lives.
QString InstanceLockPath();
