#pragma once

#include "components/services/thread/Thread.h"

#include <QMetaObject>
#include <QString>
#include <QVariant>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zentor {

class ThreadLaunchEX;

// One entry of a ThreadLaunchEX: owns a Thread, handles its eight signals and hands each to the
// launcher with the entry's identifier. When the worker finishes or is terminated the wrapper lets go
// of its Thread (the launcher keeps it until the worker has left it), forgets the launcher and reads
// "0" and 0 from then on. Safe to use from several threads.
class ThreadWrapper {
public:
    explicit ThreadWrapper(std::shared_ptr<Clock> clock = nullptr,
                           std::chrono::milliseconds stopWait = Thread::kDefaultStopWait);
    ~ThreadWrapper();
    ThreadWrapper(const ThreadWrapper&) = delete;
    ThreadWrapper& operator=(const ThreadWrapper&) = delete;

    // Creates the Thread, stores the arguments and starts the worker; the Thread's
    // OnThreadCreateSuccess or OnThreadCreateFailure reaches the launcher during this call.
    // Returns the handle, 0 when no thread was created. Errors of the Thread pass on; a null
    // ThreadLaunch throws BasicError 5.
    qint32 InitThread(ThreadLaunchEX* ThreadLaunch, QObject* TObject, const QString& FuncName,
                      const QVariant& TParam, const QString& IDString);

    // Its Thread; null once it has let go of it.
    std::shared_ptr<Thread> GetThreadClass() const;
    // The handle and id that the Thread reported at creation; 0 before and after the worker.
    qint32 GetThreadID() const;
    qint32 GetThreadHandle() const;
    QString GetIDString() const;

private:
    friend class ThreadLaunchEX;

    void onCreateSuccess(qint32 handle, qint32 id);
    // OnThreadFinish (no exit code) and OnThreadTerminate.
    void onEnded(qint32 handle, qint32 id, std::optional<qint32> exitCode);
    // Disconnects from the Thread and hands it over.
    std::shared_ptr<Thread> takeThread();
    ThreadLaunchEX* launcher(QString* idString) const;

    const std::shared_ptr<Clock> clock_;
    const std::chrono::milliseconds stopWait_;

    mutable std::mutex mutex_;  // never held while the launcher or the Thread is called
    QString idString_;
    qint32 handle_ = 0;
    qint32 id_ = 0;
    QString funcName_;
    QObject* target_ = nullptr;
    ThreadLaunchEX* launch_ = nullptr;
    std::shared_ptr<Thread> winThread_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace zentor
