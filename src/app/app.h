#pragma once

#include <QLockFile>
#include <QPointer>

#include <memory>

class CMainFrame;
class InstanceChannel;
class QuitSignals;

// How a start ended: this copy runs; it handed its path to the copy that
// runs already; or it was refused (another copy runs, say).
enum class StartOutcome { Running, HandedOver, Refused };

// The application object: one running copy, the first-run set-up, the main
// frame, and the reopening of the path that was open at the last end.
class Cm73App {
  public:
    Cm73App();
    ~Cm73App();

    // `openPath`, a file or folder named on the command line (a desktop's
    // "open with"), is opened instead of the one open at the last end; when
    // another copy runs, it opens it instead and raises its window.
    StartOutcome InitInstance(const QString& openPath = {});

    CMainFrame* MainFrame() const;

  private:
    std::unique_ptr<QLockFile> m_instanceLock;
    std::unique_ptr<InstanceChannel> m_channel;
    std::unique_ptr<QuitSignals> m_quitSignals;
    QPointer<CMainFrame> m_mainFrame;
    // A path handed over before the window stood: opened instead of the last one.
    QString m_handedOver;
};

// Where the lock of the running copy lives.
QString InstanceLockPath();
