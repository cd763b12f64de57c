#pragma once
// The running copy's door for the desktop's "open with": a second start that
// names a file or folder hands the path over through a local socket in the
// user's runtime folder (beside the lock of the running copy) and ends; the
// running copy opens it.
//
//   second copy ── connect ── "<path>" NUL ──> running copy ── "ok\n" ──> second copy ends

#include <QObject>
#include <QString>

class QLocalServer;

class InstanceChannel : public QObject {
    Q_OBJECT
  public:
    explicit InstanceChannel(QObject* parent = nullptr);

    // The socket beside the lock of the running copy.
    static QString SocketPath();

    // Listens for later starts. Only the copy that holds the lock calls it, so
    // a socket left by a copy that crashed is stale and taken over.
    bool Listen();

    // A later start: hands `path` to the running copy, waiting a few seconds
    // for one that is still starting to listen. False when no copy answered in time.
    static bool HandOver(const QString& path);

  signals:
    void PathReceived(const QString& path);

  private:
    void Accept();

    QLocalServer* m_server;
};
