#pragma once

// libZentorThread: runs one named method of a caller's object on a new thread (the worker) and
// reports the worker's life through signals.
//
// How the worker maps onto Linux:
// - The worker is a std::thread. ThreadID is its kernel thread id (gettid); a Linux thread has no
//   second number, so ThreadHandle reports the same id. ThreadPseudoHandle is the constant -2, the
//   pseudo-handle that means "the calling thread".
// - The method is found by name through the target's meta-object (a public slot, signal or
//   Q_INVOKABLE with one QVariant parameter: QVariant, const QVariant& or QVariant&; the name is
//   matched exactly first, then ignoring case as automation names are) and called directly on the
//   target from the worker. There is no proxy: ObjectInThreadContext is the target itself, so the
//   target must be safe to call from the worker for as long as the worker runs. Whatever else the
//   method shares with other threads needs its own lock or a single writer.
// - Terminate is cooperative: it asks the worker to stop and waits for it a bounded time (the stop
//   wait, measured on the Clock). The method learns of the request through CheckPoint() or
//   StopToken(). A worker that is still inside the method when the wait runs out is detached and
//   reported on the Qt warning log, never killed; it raises nothing more and touches this object no
//   more, but the method itself runs on until it returns. A worker inside an OnThreadStart or
//   OnThreadFinish handler is waited for: the bound applies to the method, not to handlers.
// - Suspension is cooperative as well: Linux cannot stop one thread of a process from outside.
//   SuspendWin32Thread counts a suspension; the worker pauses at its next check point (CheckPoint(),
//   or the worker's own points before OnThreadStart and after the method) until the matching resumes.
// - Priorities map onto the thread's nice value: IDLE 19, LOWEST 10, BELOW_NORMAL 5, NORMAL 0,
//   ABOVE_NORMAL -5, HIGHEST -10, TIME_CRITICAL -20. Values outside ThreadPriorityConsts are refused,
//   as is a raise that the process lacks the privilege for.
//
// Signals: OnThreadStart and OnThreadFinish are emitted on the worker, the others on the thread that
// called the operation. Connect to the worker's two with Qt::DirectConnection so that the handler
// runs on the worker while it starts and finishes; a handler there that touches widgets or data of
// the user-interface thread must post the work to that thread (QMetaObject::invokeMethod with
// Qt::QueuedConnection). A handler must not destroy the Thread that raised its signal.
//
// The object runs at most one worker at a time and must outlive it; its destructor stops a running
// worker as TerminateWin32Thread does, but raises nothing.

#include "platform/Clock.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <chrono>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace zentor {

// The platform's thread priorities.
enum ThreadPriorityConsts : qint32 {
    THREAD_PRIORITY_IDLE = -15,
    THREAD_PRIORITY_LOWEST = -2,
    THREAD_PRIORITY_BELOW_NORMAL = -1,
    THREAD_PRIORITY_NORMAL = 0,
    THREAD_PRIORITY_ABOVE_NORMAL = 1,
    THREAD_PRIORITY_HIGHEST = 2,
    THREAD_PRIORITY_TIME_CRITICAL = 15,
};

// The value that stands for an omitted optional argument: the method receives a QVariant holding it.
struct MissingArgument {
    friend bool operator==(MissingArgument, MissingArgument) { return true; }
};
inline QVariant missingArgument() { return QVariant::fromValue(MissingArgument{}); }
inline bool IsMissing(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<MissingArgument>();
}

// Created on every worker before the worker runs anything else of the library and kept until the
// worker ends. Nothing has to be set up on a new thread here, so it has no members.
class ILaunch : public QObject {
    Q_OBJECT

public:
    explicit ILaunch(QObject* parent = nullptr);
};

namespace thread_detail {
struct Run;
}

class Thread : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint32 ThreadPriority READ ThreadPriority WRITE setThreadPriority)
    Q_PROPERTY(qint32 ThreadHandle READ ThreadHandle)
    Q_PROPERTY(qint32 ThreadPseudoHandle READ ThreadPseudoHandle)
    Q_PROPERTY(qint32 ThreadID READ ThreadID)
    Q_PROPERTY(bool IsThreadRunning READ IsThreadRunning)
    Q_PROPERTY(QObject* ObjectInThreadContext READ ObjectInThreadContext)

public:
    // What a failed priority query returns.
    static constexpr qint32 kPriorityError = 2147483647;
    // The pseudo-handle of "the calling thread".
    static constexpr qint32 kPseudoHandle = -2;
    // How long a terminate or the destructor waits for the method to return after the stop request.
    static constexpr std::chrono::milliseconds kDefaultStopWait{1000};

    // clock: measures the stop wait (null = SystemClock); the wait ends only as that clock moves.
    explicit Thread(QObject* parent = nullptr, std::shared_ptr<Clock> clock = nullptr,
                    std::chrono::milliseconds stopWait = kDefaultStopWait);
    ~Thread() override;

    // Starts a worker that calls FunctionName(FuncParam) on ThreadObject; FuncParam is copied, so what
    // the method writes into its argument stays in the copy. Without FuncParam the method receives
    // missingArgument(). Returns the handle and raises OnThreadCreateSuccess, or returns 0 and raises
    // OnThreadCreateFailure when no thread could be created or this object's worker still runs.
    // A null ThreadObject throws BasicError 5; nothing is started and nothing is raised.
    // An unknown method, or one that throws, ends the worker as usual, with OnThreadFinish.
    qint32 CreateWin32Thread(QObject* ThreadObject, const QString& FunctionName,
                             const QVariant& FuncParam = missingArgument());

    // Asks the worker to stop and waits for it (see above). True and OnThreadTerminate when the
    // worker stopped or was detached; False, nothing raised, when no worker runs, when the worker is
    // already finishing on its own (its OnThreadFinish follows) or when a terminate is under way.
    bool TerminateWin32Thread(qint32 ExitCode = 0);

    // True and OnThreadSuspend / OnThreadResume while a worker runs; False on an idle object.
    // A resume without a suspension succeeds and changes nothing.
    bool SuspendWin32Thread();
    bool ResumeWin32Thread();

    // The worker's priority; kPriorityError when no worker runs. The put raises
    // OnThreadPriorityChange when the new value took effect, and nothing otherwise.
    qint32 ThreadPriority() const;
    void setThreadPriority(qint32 NewPriority);

    qint32 ThreadHandle() const;
    qint32 ThreadPseudoHandle() const { return kPseudoHandle; }
    qint32 ThreadID() const;
    bool IsThreadRunning() const;
    // The target while a worker runs, else null.
    QObject* ObjectInThreadContext() const;

    // For the running method: waits while the worker is suspended, then returns True once the
    // worker should end (a terminate asked it to stop). Called from any thread that is not this
    // object's current worker (an earlier, detached worker among them) it returns True at once.
    bool CheckPoint();
    // For the running method's own waits (std::condition_variable_any): requested together with the
    // stop; already requested for any thread that is not this object's current worker.
    std::stop_token StopToken() const;

Q_SIGNALS:
    void OnThreadCreateSuccess(qint32 ThreadHandle, qint32 ThreadID);
    void OnThreadCreateFailure();
    void OnThreadStart(qint32 ThreadHandle, qint32 ThreadID);
    void OnThreadFinish(qint32 ThreadHandle, qint32 ThreadID);
    void OnThreadTerminate(qint32 ThreadHandle, qint32 ThreadID, qint32 ExitCode);
    void OnThreadSuspend(qint32 ThreadHandle, qint32 ThreadID);
    void OnThreadResume(qint32 ThreadHandle, qint32 ThreadID);
    void OnThreadPriorityChange(qint32 ThreadHandle, qint32 ThreadID, qint32 OldPriority, qint32 NewPriority);

private:
    friend class ThreadLaunchEX;

    using RunPtr = std::shared_ptr<thread_detail::Run>;

    void workerMain(const RunPtr& run);
    // The run of the running worker with its handle and id; null when idle.
    RunPtr runningRun(qint32* handle = nullptr, qint32* id = nullptr) const;
    // The run when the calling thread is its worker, else null.
    RunPtr ownRun() const;
    // Waits for the worker of `run` after a stop request; false when it is still in the method
    // after the stop wait.
    bool waitForStop(thread_detail::Run& run) const;
    // Joins the stopped worker, or detaches it (reported) when it did not stop in time.
    void joinOrDetach(thread_detail::Run& run, std::thread worker) const;
    // Adds `step` to the worker's suspension count (not below 0) and raises `signal`.
    bool countSuspension(int step, void (Thread::*signal)(qint32, qint32));
    // Asks a running worker to stop and waits for it as a terminate does, raising nothing; the worker
    // is joined or detached afterwards.
    void shutDown();
    // Idle, and no worker of this object will touch it again: it may be destroyed from any thread.
    bool isSettled() const;

    const std::shared_ptr<Clock> clock_;
    const std::chrono::milliseconds stopWait_;

    mutable std::mutex mutex_;  // guards everything below; never held while a signal is emitted
    qint32 handle_ = 0;
    qint32 id_ = 0;
    QObject* context_ = nullptr;
    QString functionName_;
    RunPtr run_;          // the launch block of the last CreateWin32Thread
    std::thread worker_;  // joined by the next CreateWin32Thread, a terminate or the destructor
};

}  // namespace zentor
