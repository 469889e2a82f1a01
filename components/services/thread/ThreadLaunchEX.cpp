/*
 * Keeps workers in a table under caller-chosen identifiers and turns each call by identifier into
 * a call on that entry's Thread. A lookup copies shared pointers under mutex_ and uses them after
 * the lock is gone, so an entry can vanish meanwhile without its Thread dying under the caller.
 * Signals travel back from the entry's ThreadWrapper through relay and the forward methods, which
 * stay silent once the launcher is closing. An ended entry leaves the table while its Thread moves
 * to retired_, which the next launch clears of settled Threads and the destructor empties.
 */
#include "components/services/thread/ThreadLaunchEX.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace zentor {

namespace {

// The first entry with the identifier (an exact comparison), or the end.
template <typename Table>
auto lookup(Table& table, const QString& id) {
    return std::find_if(table.begin(), table.end(), [&](const auto& entry) { return entry.id == id; });
}

}  // namespace

ThreadLaunchEX::ThreadLaunchEX(QObject* parent, std::shared_ptr<Clock> clock,
                               std::chrono::milliseconds stopWait)
    : QObject(parent), clock_(std::move(clock)), stopWait_(stopWait) {}

// shutDown runs without mutex_: it can wait for a handler on a worker, and that handler may itself
// need mutex_ to call the launcher.
ThreadLaunchEX::~ThreadLaunchEX() {
    std::vector<Entry> entries;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        // From here on a wrapper whose worker ends gets null from remove, and lookups answer as
        // for an unknown identifier.
        entries.swap(table_);
    }
    // Stop every worker now, even one whose Thread a running call still holds; a wrapper handler
    // that is running meanwhile finds the launcher closing and forwards nothing.
    for (auto& entry : entries)
        if (const auto thread = entry.wrapper->takeThread()) thread->shutDown();
    entries.clear();
    // A retired Thread may still be raising the end signal whose handler removed its entry; its
    // shutDown waits for that handler, which may use this launcher, to return.
    for (;;) {
        // Each round takes the whole list, so mutex_ is free while shutDown waits; the first round
        // that finds nothing retired ends the loop.
        std::vector<std::shared_ptr<Thread>> retired;
        {
            std::lock_guard lock(mutex_);
            retired.swap(retired_);
        }
        if (retired.empty()) break;
        for (const auto& thread : retired) thread->shutDown();
    }
}

// The check and the insertion share one lock, so of two callers racing with the same identifier
// one gets the entry and the other the failure. The entry is in the table before its worker
// starts, so a handler of the creation signal already finds it.
qint32 ThreadLaunchEX::CreateWin32Thread(const QString& IDString, QObject* ThreadObject,
                                         const QString& ThreadFunc, const QVariant& ThreadParam) {
    reap();
    std::shared_ptr<ThreadWrapper> wrapper;
    {
        std::lock_guard lock(mutex_);
        if (lookup(table_, IDString) == table_.end()) {
            wrapper = std::make_shared<ThreadWrapper>(clock_, stopWait_);
            table_.push_back({IDString, wrapper});
        }
    }
    // A null wrapper means the identifier was taken. The signal waits until the lock is released,
    // because a handler may call the launcher and mutex_ is not recursive.
    if (!wrapper) {
        Q_EMIT OnThreadCreateFailure();
        return 0;
    }
    // InitThread raises the creation signal before it returns, and relay then takes mutex_ in
    // closing(). The local pointer keeps the wrapper alive even if the worker ends and removes its
    // entry first.
    return wrapper->InitThread(this, ThreadObject, ThreadFunc, ThreadParam, IDString);
}

qint32 ThreadLaunchEX::GetThreadID(const QString& ThreadIDString) const {
    const auto thread = threadOf(ThreadIDString);
    return thread ? thread->ThreadID() : 0;
}

qint32 ThreadLaunchEX::GetThreadHandle(const QString& ThreadIDString) const {
    const auto thread = threadOf(ThreadIDString);
    return thread ? thread->ThreadHandle() : 0;
}

qint32 ThreadLaunchEX::ThreadPriority(const QString& ThreadIDString) const {
    const auto thread = threadOf(ThreadIDString);
    return thread ? thread->ThreadPriority() : Thread::kPriorityError;
}

bool ThreadLaunchEX::IsThreadRunning(const QString& ThreadIDString) const {
    const auto thread = threadOf(ThreadIDString);
    return thread && thread->IsThreadRunning();
}

qint32 ThreadLaunchEX::ThreadPseudoHandle(const QString& ThreadIDString) const {
    const auto thread = threadOf(ThreadIDString);
    return thread ? thread->ThreadPseudoHandle() : 0;
}

void ThreadLaunchEX::setThreadPrority(const QString& ThreadIDString, qint32 NewThreadPriority) {
    if (const auto thread = threadOf(ThreadIDString)) thread->setThreadPriority(NewThreadPriority);
}

void ThreadLaunchEX::SuspendWin32Thread(const QString& ThreadIDString) {
    if (const auto thread = threadOf(ThreadIDString)) thread->SuspendWin32Thread();
}

void ThreadLaunchEX::ResumeWin32Thread(const QString& ThreadIDString) {
    if (const auto thread = threadOf(ThreadIDString)) thread->ResumeWin32Thread();
}

void ThreadLaunchEX::TerminateWin32Thread(const QString& ThreadIDString, qint32 ExitCode) {
    if (const auto thread = threadOf(ThreadIDString)) thread->TerminateWin32Thread(ExitCode);
}

QObject* ThreadLaunchEX::ObjectInThreadContext(const QString& ThreadIDString) const {
    const auto thread = threadOf(ThreadIDString);
    return thread ? thread->ObjectInThreadContext() : nullptr;
}

bool ThreadLaunchEX::DoesThreadExist(const QString& ThreadIDString) const {
    return find(ThreadIDString) != nullptr;
}

// A missing entry counts as a terminate, so a method that outlives its entry is told so at its
// next poll.
bool ThreadLaunchEX::CheckPoint(const QString& ThreadIDString) {
    const auto thread = threadOf(ThreadIDString);
    return !thread || thread->CheckPoint();
}

std::stop_token ThreadLaunchEX::StopToken(const QString& ThreadIDString) const {
    if (const auto thread = threadOf(ThreadIDString)) return thread->StopToken();
    // The stop state outlives this local source, so the token still reports a stop after the
    // return; a default-constructed token would report none.
    std::stop_source stopped;
    stopped.request_stop();
    return stopped.get_token();
}

std::shared_ptr<ThreadWrapper> ThreadLaunchEX::find(const QString& id) const {
    std::lock_guard lock(mutex_);
    const auto it = lookup(table_, id);
    return it == table_.end() ? nullptr : it->wrapper;
}

// Null has two causes, no entry or a wrapper that holds no Thread at this moment, and the callers
// answer both alike.
std::shared_ptr<Thread> ThreadLaunchEX::threadOf(const QString& id) const {
    const auto wrapper = find(id);
    return wrapper ? wrapper->GetThreadClass() : nullptr;
}

// The entry leaves the table and its Thread joins retired_ under one lock, so the destructor
// cannot miss the Thread between the two lists. GetThreadClass takes the wrapper's lock inside
// mutex_; code that holds a wrapper's lock must therefore not call the launcher, or the two could
// deadlock.
std::shared_ptr<ThreadWrapper> ThreadLaunchEX::remove(const QString& id) {
    std::lock_guard lock(mutex_);
    const auto it = lookup(table_, id);
    if (it == table_.end()) return nullptr;
    auto wrapper = std::move(it->wrapper);
    table_.erase(it);
    // Its Thread is raising the signal that led here; keep it until its worker has left it.
    if (auto thread = wrapper->GetThreadClass()) retired_.push_back(std::move(thread));
    return wrapper;
}

void ThreadLaunchEX::reap() {
    std::vector<std::shared_ptr<Thread>> settled;
    {
        std::lock_guard lock(mutex_);
        // Unsettled Threads go to the front in their old order. With A settled, B running and C
        // settled the list becomes B, A, C; A and C move to `settled`, which destroys them after
        // the lock is released.
        const auto firstSettled =
            std::stable_partition(retired_.begin(), retired_.end(),
                                  [](const std::shared_ptr<Thread>& t) { return !t->isSettled(); });
        std::move(firstSettled, retired_.end(), std::back_inserter(settled));
        retired_.erase(firstSettled, retired_.end());
    }
}

bool ThreadLaunchEX::closing() const {
    std::lock_guard lock(mutex_);
    return closing_;
}

void ThreadLaunchEX::relay(Relayed signal, const QString& id, qint32 handle, qint32 threadId) {
    if (!closing()) Q_EMIT(this->*signal)(id, handle, threadId);
}

void ThreadLaunchEX::forwardCreateFailure() {
    if (!closing()) Q_EMIT OnThreadCreateFailure();
}

// Removes the entry before it emits, so a handler of either end signal may launch again under the
// same identifier. An exit code, 0 included, selects OnThreadTerminate; nullopt selects
// OnThreadFinish. Removal also happens while closing, only the signal is left out.
std::shared_ptr<ThreadWrapper> ThreadLaunchEX::forwardEnd(const QString& id, qint32 handle, qint32 threadId,
                                                          std::optional<qint32> exitCode) {
    auto removed = remove(id);
    if (closing()) return removed;
    if (exitCode)
        Q_EMIT OnThreadTerminate(id, handle, threadId, *exitCode);
    else
        Q_EMIT OnThreadFinish(id, handle, threadId);
    return removed;
}

void ThreadLaunchEX::forwardPriorityChange(const QString& id, qint32 handle, qint32 threadId,
                                           qint32 oldPriority, qint32 newPriority) {
    if (!closing()) Q_EMIT OnThreadPriorityChange(id, handle, threadId, oldPriority, newPriority);
}

}  // namespace zentor
