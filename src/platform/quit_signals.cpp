/*
 * Handle passes a signal's number through g_pipe to Read, which the notifier calls from the event
 * loop; the pipe has to exist before the handlers are installed and stay open until they are
 * removed.
 */
#include "platform/quit_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_pipe[2] = {-1, -1};

void Handle(int signalNumber) {
    // The interrupted code may still have to check errno, which write can change.
    const int savedErrno = errno;
    const char number = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    // Non-blocking at both ends: a full pipe cannot stall the handler, and Read's loop ends once
    // the pipe is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::Read);
    struct sigaction action {};
    action.sa_handler = Handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    for (const int signalNumber : kSignals)
        std::signal(signalNumber, SIG_DFL);
    if (g_pipe[0] < 0) return;
    // The notifier goes first, while the descriptor it watches is still open.
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitSignals::Read() {
    char number = 0;
    while (::read(g_pipe[0], &number, 1) == 1)
        emit Received(number);
}
