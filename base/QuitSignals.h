#pragma once

// The system's requests to end the program: SIGINT (Ctrl+C in the terminal that started it) and
// SIGTERM (a terminal closed, a shell's trap, a session ending, `kill`). The default for both ends
// the process on the spot, before anything the trader would lose (the workspace, the event log, the
// day's book) is written; the program instead ends the way its own Quit does.
//
// A signal handler may only make async-signal-safe calls, and no call into Qt is one. So the handler
// only writes the signal's number to a pipe; a socket notifier on the pipe's other end wakes the
// event loop of the thread that installed the object, which reads the number and emits received().
// The fatal signals stay with the crash landing (ApiDmCrashLanding): this object touches only
// SIGINT and SIGTERM.

#include <QObject>
#include <array>
#include <csignal>

class QSocketNotifier;

namespace zentor {

class QuitSignals final : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    // Puts back the handlers that were there before and closes the pipe.
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // Takes SIGINT and SIGTERM for this object. Only one object is installed at a time: the signal
    // interface leaves no way to reach it but one process-wide descriptor. False (nothing changed)
    // when another object is installed or the pipe cannot be made.
    bool install();

    // "SIGINT" or "SIGTERM" (or the number) for the trader's event log.
    static QString Name(int signal);

Q_SIGNALS:
    // SIGINT or SIGTERM arrived; emitted on the installing thread, once per signal delivered.
    void received(int signal);

private:
    void readPipe();

    std::array<int, 2> pipe_{-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    bool installed_ = false;
    std::array<struct sigaction, 2> previousActions_{};
};

}  // namespace zentor
