/*
 * Turns SIGTERM and SIGINT into calls of a callback on the event loop, through a socket pair.
 */
#include "StopSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler writes to [0] and the notifier reads [1]; [0] >= 0 marks Watch as already done.
int g_pipe[2] = {-1, -1};

void Handle(int signal)
{
    // errno is restored because write may change it underneath the interrupted code.
    const int saved = errno;
    const char number = char(signal);
    // A full pipe already holds a request to stop: one more byte adds nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &number, 1);
    errno = saved;
}

} // namespace

bool StopSignal::Watch(const std::function<void(int signal)> &stop)
{
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return false;
    auto *notifier
        = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [stop] {
        char number = 0;
        if (::read(g_pipe[1], &number, 1) == 1)
            stop(int(number));
    });
    struct sigaction action = {};
    action.sa_handler = Handle;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0
           && ::sigaction(SIGINT, &action, nullptr) == 0;
}
