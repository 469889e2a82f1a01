/*
 * Ties one Thread to one launcher entry. InitThread creates the Thread, connects its signals,
 * stores the identity and only then starts the worker; from there each signal arrives on the
 * thread that raised it, picks up the identifier and goes on to the launcher. The launching thread
 * and the worker share the fields, so the methods copy what they need under mutex_ and call out
 * afterwards. The end signal leads to onEnded, which has the entry removed, lets go of the Thread
 * and resets the identity.
 */
#include "components/services/thread/ThreadWrapper.h"

#include "components/services/thread/ThreadLaunchEX.h"
#include "platform/BasicError.h"

#include <utility>

namespace zentor {

ThreadWrapper::ThreadWrapper(std::shared_ptr<Clock> clock, std::chrono::milliseconds stopWait)
    : clock_(std::move(clock)), stopWait_(stopWait) {}

// The connected lambdas hold a raw pointer to this wrapper, so the connections must be cut before
// it goes.
ThreadWrapper::~ThreadWrapper() { takeThread(); }

qint32 ThreadWrapper::InitThread(ThreadLaunchEX* ThreadLaunch, QObject* TObject, const QString& FuncName,
                                 const QVariant& TParam, const QString& IDString) {
    if (!ThreadLaunch) throw BasicError::invalidProcedureCall();
    takeThread();  // a second call replaces the first Thread

    auto thread = std::make_shared<Thread>(nullptr, clock_, stopWait_);
    // Launched from a worker's handler, the Thread still belongs with the launcher, not with the
    // worker that happened to create it.
    thread->moveToThread(ThreadLaunch->thread());
    Thread* sender = thread.get();
    // Start, suspend and resume pass on as they are, with the identifier in front.
    const auto relay = [this](ThreadLaunchEX::Relayed signal) {
        // The identifier is read when the signal arrives, not when the connection is made. After
        // the end launcher() gives null and the signal is dropped.
        return [this, signal](qint32 handle, qint32 id) {
            QString idString;
            if (ThreadLaunchEX* launch = launcher(&idString)) launch->relay(signal, idString, handle, id);
        };
    };
    // Connected without a receiver object, the lambdas run directly on the emitting thread. They
    // must be in place before the start, or the creation signal would reach nobody.
    std::vector<QMetaObject::Connection> connections{
        QObject::connect(sender, &Thread::OnThreadCreateSuccess,
                         [this](qint32 handle, qint32 id) { onCreateSuccess(handle, id); }),
        QObject::connect(sender, &Thread::OnThreadCreateFailure,
                         [this] {
                             if (ThreadLaunchEX* launch = launcher(nullptr)) launch->forwardCreateFailure();
                         }),
        QObject::connect(sender, &Thread::OnThreadStart, relay(&ThreadLaunchEX::OnThreadStart)),
        QObject::connect(sender, &Thread::OnThreadFinish,
                         [this](qint32 handle, qint32 id) { onEnded(handle, id, std::nullopt); }),
        QObject::connect(
            sender, &Thread::OnThreadTerminate,
            [this](qint32 handle, qint32 id, qint32 exitCode) { onEnded(handle, id, exitCode); }),
        QObject::connect(sender, &Thread::OnThreadSuspend, relay(&ThreadLaunchEX::OnThreadSuspend)),
        QObject::connect(sender, &Thread::OnThreadResume, relay(&ThreadLaunchEX::OnThreadResume)),
        QObject::connect(sender, &Thread::OnThreadPriorityChange,
                         [this](qint32 handle, qint32 id, qint32 oldPriority, qint32 newPriority) {
                             QString idString;
                             if (ThreadLaunchEX* launch = launcher(&idString))
                                 launch->forwardPriorityChange(idString, handle, id, oldPriority,
                                                               newPriority);
                         }),
    };
    {
        // Stored before the start, because the creation signal arrives during CreateWin32Thread
        // and would be dropped while launch_ is still null.
        std::lock_guard lock(mutex_);
        winThread_ = thread;
        connections_ = std::move(connections);
        target_ = TObject;
        funcName_ = FuncName;
        idString_ = IDString;
        launch_ = ThreadLaunch;
    }
    const QVariant param = TParam;
    // The local reference keeps the Thread alive through this call, even if a quick worker ends
    // and takeThread empties winThread_ meanwhile.
    return thread->CreateWin32Thread(TObject, FuncName, param);
}

std::shared_ptr<Thread> ThreadWrapper::GetThreadClass() const {
    std::lock_guard lock(mutex_);
    return winThread_;
}

qint32 ThreadWrapper::GetThreadID() const {
    std::lock_guard lock(mutex_);
    return id_;
}

qint32 ThreadWrapper::GetThreadHandle() const {
    std::lock_guard lock(mutex_);
    return handle_;
}

QString ThreadWrapper::GetIDString() const {
    std::lock_guard lock(mutex_);
    return idString_;
}

// Reads the launcher and the identifier under one lock, so the reset in onEnded cannot slip
// between them and pair a live launcher with "0".
ThreadLaunchEX* ThreadWrapper::launcher(QString* idString) const {
    std::lock_guard lock(mutex_);
    if (idString) *idString = idString_;
    return launch_;
}

void ThreadWrapper::onCreateSuccess(qint32 handle, qint32 id) {
    QString idString;
    ThreadLaunchEX* launch = nullptr;
    {
        std::lock_guard lock(mutex_);
        handle_ = handle;
        id_ = id;
        idString = idString_;
        launch = launch_;
    }
    if (launch) launch->relay(&ThreadLaunchEX::OnThreadCreateSuccess, idString, handle, id);
}

// forwardEnd must come before takeThread: the launcher fetches the Thread through GetThreadClass
// to retire it, and would find none once it had been taken.
void ThreadWrapper::onEnded(qint32 handle, qint32 id, std::optional<qint32> exitCode) {
    QString idString;
    ThreadLaunchEX* launch = launcher(&idString);
    if (!launch) return;
    // Removing the entry may drop the table's reference to this wrapper; `self` keeps it to the end.
    const std::shared_ptr<ThreadWrapper> self = launch->forwardEnd(idString, handle, id, exitCode);

    // The Thread is still raising the signal that called this; the launcher has retired it and keeps
    // it until its worker has left it.
    takeThread();
    // Locals are destroyed in reverse order, so this lock is released before `self` can destroy
    // the wrapper and its mutex.
    std::lock_guard lock(mutex_);
    launch_ = nullptr;
    idString_ = QStringLiteral("0");
    handle_ = 0;
    id_ = 0;
}

// Ownership passes to the caller, and one that ignores the result drops this reference at once. A
// second call finds nothing, returns null and disconnects nothing, so the end of the worker and
// the destructor may both come here.
std::shared_ptr<Thread> ThreadWrapper::takeThread() {
    std::shared_ptr<Thread> thread;
    std::vector<QMetaObject::Connection> connections;
    {
        std::lock_guard lock(mutex_);
        thread = std::move(winThread_);
        connections = std::move(connections_);
        winThread_.reset();
        // A moved-from vector need not be empty, so it is cleared explicitly.
        connections_.clear();
    }
    for (const auto& connection : connections) QObject::disconnect(connection);
    return thread;
}

}  // namespace zentor
