#include "app/app.h"

#include "app/data_folder.h"
#include "app/first_run.h"
#include "app/main_frame.h"
#include "platform/instance_channel.h"
#include "platform/message_box.h"
#include "platform/quit_signals.h"
#include "platform/settings_store.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

QString InstanceLockPath() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/kestova_m73.lock");
}

Cm73App::Cm73App() = default;

Cm73App::~Cm73App() {
    // The frame saves what is kept between runs when it closes.
    if (m_mainFrame) m_mainFrame->close();
    delete m_mainFrame;
}

CMainFrame* Cm73App::MainFrame() const {
    return m_mainFrame;
}

StartOutcome Cm73App::InitInstance(const QString& openPath) {
    m_instanceLock = std::make_unique<QLockFile>(InstanceLockPath());
    // A running copy holds the lock however long it runs; the lock of a copy
    // that crashed names a dead process and is taken over.
    m_instanceLock->setStaleLockTime(0);
    if (!m_instanceLock->tryLock(0)) {
        if (!openPath.isEmpty() && InstanceChannel::HandOver(openPath))
            return StartOutcome::HandedOver;
        ShowAppMessage(QStringLiteral("複数起動はできません"));
        return StartOutcome::Refused;
    }
    // Listening at once: a file handed over while the window is still being
    // built is opened once it stands.
    m_channel = std::make_unique<InstanceChannel>();
    QObject::connect(m_channel.get(), &InstanceChannel::PathReceived, m_channel.get(),
                     [this](const QString& path) {
                         if (m_mainFrame) {
                             m_mainFrame->OpenHandedOver(path);
                         } else {
                             m_handedOver = path;
                         }
                     });
    m_channel->Listen();

    if (ReadSetting(Setting::kVersion) < Setting::kCurrentVersion) {
        DeleteWorkspaceState();
        WriteSetting(Setting::kVersion, Setting::kCurrentVersion);
        RunFirstRunSetup(ProgramFilesFolder());
    }
    // The practice record and where each medium was left are written there
    // as the learner goes: a folder removed since the first run is made again.
    QDir().mkpath(DataFolderPath());

    m_mainFrame = new CMainFrame;
    m_mainFrame->show();
    // The system's end is the program's own 終了; a session that ends keeps what was typed.
    m_quitSignals = std::make_unique<QuitSignals>();
    QObject::connect(m_quitSignals.get(), &QuitSignals::Received, m_mainFrame, &CMainFrame::close);
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, m_mainFrame,
                     &CMainFrame::KeepForTheSession);
    if (!m_handedOver.isEmpty()) {
        m_mainFrame->OpenHandedOver(m_handedOver);
    } else if (openPath.isEmpty()) {
        m_mainFrame->RestoreLastPath();
    } else {
        m_mainFrame->OpenPath(openPath, std::nullopt);
    }
    return StartOutcome::Running;
}
