#include "small_file_system.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QString SystemError(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

// Moves the process into a mount namespace of its own, once, with nothing
// propagated back, so its mounts vanish with it. Root may do this directly;
// anyone else through a user namespace, where the kernel allows one.
QString EnterOwnMountNamespace() {
    static const QString whyNot = [] {
        if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return SystemError("unshare");
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return SystemError("making / private");
        return QString();
    }();
    return whyNot;
}

} // namespace

SmallFileSystem::SmallFileSystem(QString mountPoint, int kibibytes)
    : m_mountPoint(std::move(mountPoint)) {
    m_whyNot = EnterOwnMountNamespace();
    if (!m_whyNot.isEmpty()) return;
    QDir().mkpath(m_mountPoint);
    const QByteArray options = QByteArray("size=") + QByteArray::number(kibibytes) + 'k';
    if (mount("tmpfs", QFile::encodeName(m_mountPoint).constData(), "tmpfs", 0,
              options.constData()) != 0) {
        m_whyNot = SystemError("mounting tmpfs");
        return;
    }
    m_mounted = true;
}

SmallFileSystem::~SmallFileSystem() {
    if (m_mounted) umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
}

void SmallFileSystem::Fill() {
    const int fd = open(QFile::encodeName(FillerPath()).constData(),
                        O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) qFatal("cannot create the filler: %s", strerror(errno));
    const QByteArray chunk(4096, 'f');
    // Page by page, then byte by byte for what is left of the last page.
    for (qsizetype size = chunk.size(); size > 0; size /= 2) {
        while (write(fd, chunk.constData(), static_cast<size_t>(size)) == size) {
        }
    }
    close(fd);
}

void SmallFileSystem::FreeSpace() {
    QFile::remove(FillerPath());
}

void SmallFileSystem::SetReadOnly(bool readOnly) {
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    if (mount(nullptr, QFile::encodeName(m_mountPoint).constData(), nullptr, flags, nullptr) != 0)
        qFatal("cannot remount %s: %s", qPrintable(m_mountPoint), strerror(errno));
}
