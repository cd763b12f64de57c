#include "platform/instance_channel.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {
constexpr int kWaitMs = 3000;
// The running copy may be starting itself: it listens a moment after it took the lock.
constexpr int kListenerWaitMs = 5000;
constexpr int kRetryMs = 50;
// A path is far shorter; a bound so that a stray client cannot make us hold
// its bytes without end.
constexpr qint64 kLongestMessage = 64 * 1024;
const QByteArray kAcknowledgement = QByteArrayLiteral("ok\n");
} // namespace

InstanceChannel::InstanceChannel(QObject* parent)
    : QObject(parent), m_server(new QLocalServer(this)) {
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::Accept);
}

QString InstanceChannel::SocketPath() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/kestova_m73.socket");
}

bool InstanceChannel::Listen() {
    QLocalServer::removeServer(SocketPath());
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    return m_server->listen(SocketPath());
}

void InstanceChannel::Accept() {
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        // A path ends at a NUL, the one byte that no path holds.
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            const QByteArray received = client->peek(kLongestMessage + 1);
            const qsizetype end = received.indexOf('\0');
            if (end < 0) {
                if (received.size() > kLongestMessage) client->abort();
                return;
            }
            const QString path = QString::fromUtf8(client->read(end + 1).chopped(1));
            // Answered before the path is opened, which may take a while.
            client->write(kAcknowledgement);
            client->flush();
            client->disconnectFromServer();
            if (!path.isEmpty()) emit PathReceived(path);
        });
    }
}

bool InstanceChannel::HandOver(const QString& path) {
    QLocalSocket socket;
    const QDeadlineTimer listening(kListenerWaitMs);
    for (;;) {
        socket.connectToServer(SocketPath());
        if (socket.waitForConnected(kWaitMs)) break;
        if (listening.hasExpired()) return false;
        QThread::msleep(kRetryMs);
    }
    socket.write(path.toUtf8() + '\0');
    if (!socket.waitForBytesWritten(kWaitMs)) return false;
    while (socket.bytesAvailable() < kAcknowledgement.size()) {
        if (!socket.waitForReadyRead(kWaitMs)) return false;
    }
    return socket.readAll().startsWith(kAcknowledgement);
}
