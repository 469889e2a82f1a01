#pragma once

// Runs several workers at the same time, each under an identifier string that the caller chooses.
// Each entry is a ThreadWrapper with its own Thread; the launcher raises the Thread signals again
// with the entry's identifier in front, on the thread on which the Thread raised them (the entry's
// worker for OnThreadStart and OnThreadFinish, connect to those with Qt::DirectConnection). An
// entry leaves the table when its worker finishes or is terminated; an entry whose thread could not
// be created stays, and its identifier stays taken. Identifiers compare exactly (case matters).
//
// Every member may be called from any thread, handlers included: the table is guarded by one lock
// that is never held while a signal is emitted. The methods run under an identifier poll
// CheckPoint(ThreadIDString) or StopToken(ThreadIDString) to learn of a terminate (see Thread.h
// for what stopping means here). Destroying the launcher stops every worker it still runs, as
// Thread's destructor does, and raises nothing.

#include "components/services/thread/Thread.h"
#include "components/services/thread/ThreadWrapper.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace zentor {

class ThreadLaunchEX : public QObject {
    Q_OBJECT

public:
    explicit ThreadLaunchEX(QObject* parent = nullptr, std::shared_ptr<Clock> clock = nullptr,
                            std::chrono::milliseconds stopWait = Thread::kDefaultStopWait);
    ~ThreadLaunchEX() override;

    // Adds an entry and starts its worker. An identifier already in the table raises
    // OnThreadCreateFailure and returns 0, adding and starting nothing. Errors of the Thread pass on
    // (the entry stays).
    qint32 CreateWin32Thread(const QString& IDString, QObject* ThreadObject, const QString& ThreadFunc,
                             const QVariant& ThreadParam = QVariant::fromValue<qint16>(0));

    // The entry's live Thread values. An identifier without entry gives 0, False, null or nothing;
    // ThreadPriority gives Thread::kPriorityError then, the value of a failed query.
    qint32 GetThreadID(const QString& ThreadIDString) const;
    qint32 GetThreadHandle(const QString& ThreadIDString) const;
    qint32 ThreadPriority(const QString& ThreadIDString) const;
    bool IsThreadRunning(const QString& ThreadIDString) const;
    qint32 ThreadPseudoHandle(const QString& ThreadIDString) const;
    // Sets the entry's Thread.ThreadPriority.
    void setThreadPrority(const QString& ThreadIDString, qint32 NewThreadPriority);
    void SuspendWin32Thread(const QString& ThreadIDString);
    void ResumeWin32Thread(const QString& ThreadIDString);
    void TerminateWin32Thread(const QString& ThreadIDString, qint32 ExitCode = 0);
    QObject* ObjectInThreadContext(const QString& ThreadIDString) const;
    bool DoesThreadExist(const QString& ThreadIDString) const;

    // For the method run under the identifier: Thread::CheckPoint / Thread::StopToken of the entry;
    // True / a requested token once no entry has the identifier.
    bool CheckPoint(const QString& ThreadIDString);
    std::stop_token StopToken(const QString& ThreadIDString) const;

Q_SIGNALS:
    void OnThreadCreateSuccess(const QString& ThreadIDString, qint32 ThreadHandle, qint32 ThreadID);
    void OnThreadCreateFailure();
    void OnThreadStart(const QString& ThreadIDString, qint32 ThreadHandle, qint32 ThreadID);
    void OnThreadFinish(const QString& ThreadIDString, qint32 ThreadHandle, qint32 ThreadID);
    void OnThreadTerminate(const QString& ThreadIDString, qint32 ThreadHandle, qint32 ThreadID,
                           qint32 ExitCode);
    void OnThreadSuspend(const QString& ThreadIDString, qint32 ThreadHandle, qint32 ThreadID);
    void OnThreadResume(const QString& ThreadIDString, qint32 ThreadHandle, qint32 ThreadID);
    void OnThreadPriorityChange(const QString& ThreadIDString, qint32 ThreadHandle, qint32 ThreadID,
                                qint32 OldPriority, qint32 NewPriority);

private:
    friend class ThreadWrapper;

    struct Entry {
        QString id;
        std::shared_ptr<ThreadWrapper> wrapper;
    };

    std::shared_ptr<ThreadWrapper> find(const QString& id) const;
    std::shared_ptr<Thread> threadOf(const QString& id) const;
    // Takes the entry out of the table, keeping the order of the later ones, and keeps its Thread
    // among the retired until its worker has left it.
    std::shared_ptr<ThreadWrapper> remove(const QString& id);
    // Destroys the retired Threads whose workers have left them.
    void reap();
    bool closing() const;

    // Called by the wrappers. For the two ends the launcher first removes the entry and hands it
    // back, so that the wrapper outlives its own handler.
    using Relayed = void (ThreadLaunchEX::*)(const QString&, qint32, qint32);
    // Raises one of OnThreadCreateSuccess, OnThreadStart, OnThreadSuspend and OnThreadResume.
    void relay(Relayed signal, const QString& id, qint32 handle, qint32 threadId);
    void forwardCreateFailure();
    std::shared_ptr<ThreadWrapper> forwardEnd(const QString& id, qint32 handle, qint32 threadId,
                                              std::optional<qint32> exitCode);
    void forwardPriorityChange(const QString& id, qint32 handle, qint32 threadId, qint32 oldPriority,
                               qint32 newPriority);

    const std::shared_ptr<Clock> clock_;
    const std::chrono::milliseconds stopWait_;

    mutable std::mutex mutex_;
    std::vector<Entry> table_;  // in launch order
    std::vector<std::shared_ptr<Thread>> retired_;
    bool closing_ = false;
};

}  // namespace zentor
