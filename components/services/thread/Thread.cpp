#include "components/services/thread/Thread.h"

#include "platform/BasicError.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <optional>
#include <system_error>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace zentor {

namespace thread_detail {

// The launch block: what one worker shares with the object that started it. The worker holds its
// own reference, so a detached worker never outlives the block it reads.
struct Run {
    enum class Phase {
        Created,    // waiting for the creator to publish the handle and id
        Starting,   // raising OnThreadStart (uses the owner)
        InMethod,   // in the named method (does not use the owner)
        Finishing,  // raising OnThreadFinish and clearing the owner's fields (uses the owner)
        Done,       // ended normally; touches nothing more
        Stopped,    // ended on a stop request; touches nothing more
    };

    std::mutex mutex;
    std::condition_variable changed;
    Phase phase = Phase::Created;
    pid_t tid = 0;
    bool released = false;
    std::thread::id threadId;
    int suspendCount = 0;
    std::stop_source stop;
    QObject* target = nullptr;
    QString functionName;
    QVariant param;

    bool ended() const { return phase == Phase::Done || phase == Phase::Stopped; }
    bool usesOwner() const { return phase == Phase::Starting || phase == Phase::Finishing; }

    // Waits while suspended; true once a stop was requested. Called with `lock` held.
    bool pause(std::unique_lock<std::mutex>& lock) {
        changed.wait(lock, [this] { return suspendCount == 0 || stop.stop_requested(); });
        return stop.stop_requested();
    }

    void setPhase(Phase next) {
        {
            std::lock_guard lock(mutex);
            phase = next;
        }
        changed.notify_all();
    }
};

}  // namespace thread_detail

using thread_detail::Run;

namespace {

constexpr std::chrono::milliseconds kWaitSlice{10};

// Priority constant to nice value, and back.
struct PriorityNice {
    qint32 priority;
    int nice;
};
constexpr std::array<PriorityNice, 7> kPriorityNice{{
    {THREAD_PRIORITY_TIME_CRITICAL, -20},
    {THREAD_PRIORITY_HIGHEST, -10},
    {THREAD_PRIORITY_ABOVE_NORMAL, -5},
    {THREAD_PRIORITY_NORMAL, 0},
    {THREAD_PRIORITY_BELOW_NORMAL, 5},
    {THREAD_PRIORITY_LOWEST, 10},
    {THREAD_PRIORITY_IDLE, 19},
}};

std::optional<int> niceOf(qint32 priority) {
    for (const auto& entry : kPriorityNice)
        if (entry.priority == priority) return entry.nice;
    return std::nullopt;
}

// The constant whose nice value lies nearest (a nice value set by someone else reads as the
// priority it comes closest to).
qint32 priorityOf(int nice) {
    const PriorityNice* best = &kPriorityNice.front();
    for (const auto& entry : kPriorityNice)
        if (std::abs(entry.nice - nice) < std::abs(best->nice - nice)) best = &entry;
    return best->priority;
}

qint32 readPriority(pid_t tid) {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (nice == -1 && errno != 0) return Thread::kPriorityError;
    return priorityOf(nice);
}

bool isVariantParameter(const QMetaMethod& method) {
    if (method.parameterCount() != 1) return false;
    const QByteArray type = method.parameterTypeName(0);
    return type == "QVariant" || type == "QVariant&";
}

// The public method of that name taking one QVariant; the exact name wins over one that differs in
// case only.
std::optional<QMetaMethod> findMethod(const QObject& target, const QString& name) {
    const QMetaObject* meta = target.metaObject();
    std::optional<QMetaMethod> folded;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.access() != QMetaMethod::Public || !isVariantParameter(method)) continue;
        const QString methodName = QString::fromLatin1(method.name());
        if (methodName == name) return method;
        if (!folded && methodName.compare(name, Qt::CaseInsensitive) == 0) folded = method;
    }
    return folded;
}

std::stop_token stoppedToken() {
    std::stop_source source;
    source.request_stop();
    return source.get_token();
}

}  // namespace

ILaunch::ILaunch(QObject* parent) : QObject(parent) {}

Thread::Thread(QObject* parent, std::shared_ptr<Clock> clock, std::chrono::milliseconds stopWait)
    : QObject(parent),
      clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      stopWait_(stopWait) {}

Thread::~Thread() { shutDown(); }

void Thread::shutDown() {
    RunPtr run;
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        run = run_;
        worker = std::move(worker_);
    }
    if (!worker.joinable()) return;
    {
        std::lock_guard lock(run->mutex);
        if (!run->ended()) run->stop.request_stop();
    }
    run->changed.notify_all();
    joinOrDetach(*run, std::move(worker));
}

void Thread::joinOrDetach(Run& run, std::thread worker) const {
    if (!worker.joinable()) return;
    if (worker.get_id() == std::this_thread::get_id()) {
        worker.detach();  // asked on the worker itself: it stops at its next step
    } else if (waitForStop(run)) {
        worker.join();
    } else {
        qWarning("ZentorThread: worker thread %d did not stop within %lld ms; left running detached",
                 static_cast<int>(run.tid), static_cast<long long>(stopWait_.count()));
        worker.detach();
    }
}

qint32 Thread::CreateWin32Thread(QObject* ThreadObject, const QString& FunctionName,
                                 const QVariant& FuncParam) {
    if (!ThreadObject) throw BasicError::invalidProcedureCall();

    std::thread previous;
    bool running = false;
    {
        std::lock_guard lock(mutex_);
        running = id_ != 0;
        if (!running) previous = std::move(worker_);
    }
    if (running) {
        // One launch block per object: a second worker would share it with the running one.
        Q_EMIT OnThreadCreateFailure();
        return 0;
    }
    // The previous worker has cleared the fields; let it finish its last steps before the new
    // worker's fields are set. A worker that terminated itself and starts the next one from its own
    // handler cannot wait for itself; it ends at its next step without touching this object.
    if (previous.joinable()) {
        if (previous.get_id() == std::this_thread::get_id())
            previous.detach();
        else
            previous.join();
    }

    auto run = std::make_shared<Run>();
    run->target = ThreadObject;
    run->functionName = FunctionName;
    run->param = FuncParam;
    {
        std::lock_guard lock(mutex_);
        functionName_ = FunctionName;
        context_ = nullptr;
        run_ = run;
    }

    std::thread worker;
    try {
        worker = std::thread([this, run] { workerMain(run); });
    } catch (const std::system_error&) {
        Q_EMIT OnThreadCreateFailure();
        return 0;
    }

    // The worker publishes its kernel id, then waits until the fields hold it.
    pid_t tid = 0;
    {
        std::unique_lock lock(run->mutex);
        run->changed.wait(lock, [&] { return run->tid != 0; });
        tid = run->tid;
    }
    const qint32 handle = static_cast<qint32>(tid);
    const std::thread::id workerId = worker.get_id();
    {
        std::lock_guard lock(mutex_);
        handle_ = handle;
        id_ = handle;
        context_ = ThreadObject;
        worker_ = std::move(worker);
    }
    {
        std::lock_guard lock(run->mutex);
        run->threadId = workerId;
        run->phase = Run::Phase::Starting;
        run->released = true;
    }
    run->changed.notify_all();

    Q_EMIT OnThreadCreateSuccess(handle, handle);
    return handle;
}

void Thread::workerMain(const RunPtr& run) {
    {
        std::unique_lock lock(run->mutex);
        run->tid = ::gettid();
        run->changed.notify_all();
        run->changed.wait(lock, [&] { return run->released; });
    }
    std::optional<ILaunch> launch(std::in_place);
    const auto end = [&](Run::Phase last) {
        launch.reset();
        run->setPhase(last);
    };
    // Waits while suspended; moves on to `next`, or ends the worker when a stop was requested (the
    // terminate that asked for it reports the end).
    const auto advance = [&](Run::Phase next, QObject** target = nullptr) {
        {
            std::unique_lock lock(run->mutex);
            if (run->pause(lock)) return false;
            run->phase = next;
            if (target) *target = run->target;
        }
        run->changed.notify_all();
        return true;
    };

    qint32 handle = 0;
    qint32 id = 0;
    {
        std::lock_guard lock(mutex_);
        handle = handle_;
        id = id_;
    }

    if (!advance(Run::Phase::Starting)) return end(Run::Phase::Stopped);
    Q_EMIT OnThreadStart(handle, id);

    QObject* target = nullptr;
    if (!advance(Run::Phase::InMethod, &target)) return end(Run::Phase::Stopped);
    if (const auto method = findMethod(*target, run->functionName)) {
        try {
            method->invoke(target, Qt::DirectConnection, QGenericArgument("QVariant", &run->param));
        } catch (...) {
            // A failing method ends the worker like a returning one.
        }
    }

    if (!advance(Run::Phase::Finishing)) return end(Run::Phase::Stopped);
    {
        std::lock_guard lock(run->mutex);
        run->target = nullptr;
    }
    Q_EMIT OnThreadFinish(handle, id);
    {
        std::lock_guard lock(mutex_);
        if (run_ == run) {
            handle_ = 0;
            id_ = 0;
            context_ = nullptr;
        }
    }
    end(Run::Phase::Done);
}

bool Thread::waitForStop(Run& run) const {
    const auto deadline = clock_->monotonic() + stopWait_;
    std::unique_lock lock(run.mutex);
    for (;;) {
        if (run.ended()) return true;
        if (!run.usesOwner() && clock_->monotonic() >= deadline) return false;
        run.changed.wait_for(lock, kWaitSlice);
    }
}

bool Thread::TerminateWin32Thread(qint32 ExitCode) {
    qint32 handle = 0;
    qint32 id = 0;
    const RunPtr run = runningRun(&handle, &id);
    if (!run) return false;
    {
        std::lock_guard lock(run->mutex);
        if (run->phase == Run::Phase::Finishing || run->ended() || run->stop.stop_requested()) return false;
        run->stop.request_stop();
    }
    run->changed.notify_all();

    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        if (run_ == run) worker = std::move(worker_);
    }
    joinOrDetach(*run, std::move(worker));

    {
        std::lock_guard lock(mutex_);
        if (run_ == run) context_ = nullptr;
    }
    {
        std::lock_guard lock(run->mutex);
        run->target = nullptr;
    }
    Q_EMIT OnThreadTerminate(handle, id, ExitCode);
    std::lock_guard lock(mutex_);
    if (run_ == run) {
        id_ = 0;
        handle_ = 0;
    }
    return true;
}

bool Thread::SuspendWin32Thread() { return countSuspension(1, &Thread::OnThreadSuspend); }

bool Thread::ResumeWin32Thread() { return countSuspension(-1, &Thread::OnThreadResume); }

bool Thread::countSuspension(int step, void (Thread::*signal)(qint32, qint32)) {
    qint32 handle = 0;
    qint32 id = 0;
    const RunPtr run = runningRun(&handle, &id);
    if (!run) return false;
    {
        std::lock_guard lock(run->mutex);
        if (run->ended()) return false;
        run->suspendCount = std::max(0, run->suspendCount + step);
    }
    run->changed.notify_all();
    Q_EMIT(this->*signal)(handle, id);
    return true;
}

qint32 Thread::ThreadPriority() const {
    const RunPtr run = runningRun();
    if (!run) return kPriorityError;
    // Under the block's lock the worker has not ended, so its kernel id is still its own.
    std::lock_guard lock(run->mutex);
    if (run->ended()) return kPriorityError;
    return readPriority(run->tid);
}

void Thread::setThreadPriority(qint32 NewPriority) {
    qint32 handle = 0;
    qint32 id = 0;
    const RunPtr run = runningRun(&handle, &id);
    if (!run) return;
    qint32 old = kPriorityError;
    {
        std::lock_guard lock(run->mutex);
        if (run->ended()) return;
        old = readPriority(run->tid);
        const auto nice = niceOf(NewPriority);
        if (!nice || ::setpriority(PRIO_PROCESS, static_cast<id_t>(run->tid), *nice) != 0) return;
    }
    Q_EMIT OnThreadPriorityChange(handle, id, old, NewPriority);
}

qint32 Thread::ThreadHandle() const {
    std::lock_guard lock(mutex_);
    return handle_;
}

qint32 Thread::ThreadID() const {
    std::lock_guard lock(mutex_);
    return id_;
}

bool Thread::IsThreadRunning() const { return ThreadID() != 0; }

QObject* Thread::ObjectInThreadContext() const {
    std::lock_guard lock(mutex_);
    return context_;
}

bool Thread::CheckPoint() {
    const RunPtr run = ownRun();
    if (!run) return true;
    std::unique_lock lock(run->mutex);
    return run->pause(lock);
}

std::stop_token Thread::StopToken() const {
    const RunPtr run = ownRun();
    return run ? run->stop.get_token() : stoppedToken();
}

Thread::RunPtr Thread::runningRun(qint32* handle, qint32* id) const {
    std::lock_guard lock(mutex_);
    if (id_ == 0) return nullptr;
    if (handle) *handle = handle_;
    if (id) *id = id_;
    return run_;
}

Thread::RunPtr Thread::ownRun() const {
    RunPtr run;
    {
        std::lock_guard lock(mutex_);
        run = run_;
    }
    if (!run) return nullptr;
    std::lock_guard lock(run->mutex);
    return run->released && run->threadId == std::this_thread::get_id() ? run : nullptr;
}

bool Thread::isSettled() const {
    RunPtr run;
    bool detached = false;
    {
        std::lock_guard lock(mutex_);
        if (id_ != 0) return false;
        run = run_;
        detached = !worker_.joinable();
    }
    if (!run) return true;
    // A detached worker still in the method never comes back to this object.
    std::lock_guard lock(run->mutex);
    return run->ended() || (detached && !run->usesOwner());
}

}  // namespace zentor
