#include "base/QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <QString>
#include <atomic>
#include <cerrno>

namespace zentor {

namespace {

constexpr std::array<int, 2> kStopSignals = {SIGINT, SIGTERM};

// The write end of the installed object's pipe. A signal handler receives no context of its own,
// so this one process-wide descriptor is the only way to reach the object that main owns. An
// atomic int is lock-free, which makes reading it safe inside the handler.
std::atomic<int> installedPipe{-1};

void onQuitSignal(int signal) {
    const int savedErrno = errno;
    const int fd = installedPipe.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        // A full pipe already holds a wake-up that has not been read: losing this byte loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {}

QuitSignals::~QuitSignals() {
    if (installed_) {
        for (std::size_t i = 0; i < kStopSignals.size(); ++i) ::sigaction(kStopSignals[i], &previousActions_[i], nullptr);
        int mine = pipe_[1];
        installedPipe.compare_exchange_strong(mine, -1);
    }
    delete notifier_;
    for (const int fd : pipe_)
        if (fd >= 0) ::close(fd);
}

bool QuitSignals::install() {
    if (installed_) return true;
    // Close-on-exec: a program started from here must not hold the pipe; non-blocking: the handler
    // must never wait, and the reader stops where the pipe is empty.
    if (::pipe2(pipe_.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_ = {-1, -1};
        return false;
    }
    int none = -1;
    if (!installedPipe.compare_exchange_strong(none, pipe_[1])) {
        for (int& fd : pipe_) {
            ::close(fd);
            fd = -1;
        }
        return false;
    }
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::readPipe);

    struct sigaction action {};
    action.sa_handler = &onQuitSignal;
    sigemptyset(&action.sa_mask);
    // A call the signal interrupts carries on by itself, so no other code of the program sees EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) ::sigaction(kStopSignals[i], &action, &previousActions_[i]);
    installed_ = true;
    return true;
}

QString QuitSignals::Name(int signal) {
    if (signal == SIGINT) return QStringLiteral("SIGINT");
    if (signal == SIGTERM) return QStringLiteral("SIGTERM");
    return QStringLiteral("signal %1").arg(signal);
}

void QuitSignals::readPipe() {
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = ::read(pipe_[0], bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) Q_EMIT received(bytes[i]);
    }
}

}  // namespace zentor
