/*
 * Drives one worker-thread object through its whole life: start, suspend, resume, change of
 * priority, terminate, and destruction while its worker still runs. The worker calls slots of a
 * WorkTarget by name; those slots and the object's signals write into one shared record that notes
 * the thread each entry came from. The target in turn asks the Thread under test for its stop
 * state through callbacks set by the fixture. A test therefore starts a method, waits until it is
 * entered or the object is idle, and only then compares the record, the call list and the
 * counters.
 */
#include "components/services/thread/Thread.h"

#include "platform/BasicError.h"
#include "tests/components/services/thread/WorkTarget.h"

#include <gtest/gtest.h>
#include <atomic>
#include <memory>

namespace zentor {
namespace {

using namespace std::chrono_literals;
using test::Happening;
using test::Place;
using test::waitUntil;

// A clock that moves on by a step each time it is read, so that a stop wait runs out after a few
// passes whatever the real time.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(std::chrono::milliseconds step) : step_(step) {}
    // Reading the date does not move the clock; only monotonic() does.
    QDateTime now() const override { return manual_.now(); }
    // Advances before reading, so two successive reads are always one step apart. With a step of
    // 100 ms, a span of 500 ms has passed after five further reads, however little real time went
    // by.
    std::chrono::milliseconds monotonic() const override {
        manual_.advance(step_);
        return manual_.monotonic();
    }

private:
    std::chrono::milliseconds step_;
    // Mutable because monotonic() is const yet has to advance it.
    mutable ManualClock manual_;
};

class ThreadTest : public ::testing::Test {
protected:
    // The callbacks capture the fixture and look up `thread` at each call, so a test may replace
    // the Thread without wiring the target again. The signal connections belong to one Thread
    // object, so a replacement needs its own watch().
    ThreadTest() {
        target.record = &record;
        target.checkPoint = [this](const QVariant&) { return thread->CheckPoint(); };
        target.stopToken = [this](const QVariant&) { return thread->StopToken(); };
        target.context = [this] { return thread->ObjectInThreadContext(); };
        watch(*thread);
    }

    // The connections name no receiver object, so each lambda runs directly on the thread that
    // emits the signal. The Place built inside `add` is therefore the emitter's, which is what the
    // thread checks in the tests rely on.
    void watch(Thread& t) {
        const auto add = [this](const char* name, std::vector<qint32> args) {
            record.add({QString::fromLatin1(name), QString(), std::move(args), Place{}});
        };
        QObject::connect(&t, &Thread::OnThreadCreateSuccess, [add](qint32 h, qint32 id) {
            add("CreateSuccess", {h, id});
        });
        QObject::connect(&t, &Thread::OnThreadCreateFailure, [add] { add("CreateFailure", {}); });
        QObject::connect(&t, &Thread::OnThreadStart, [add](qint32 h, qint32 id) { add("Start", {h, id}); });
        QObject::connect(&t, &Thread::OnThreadFinish, [add](qint32 h, qint32 id) { add("Finish", {h, id}); });
        QObject::connect(&t, &Thread::OnThreadTerminate, [add](qint32 h, qint32 id, qint32 code) {
            add("Terminate", {h, id, code});
        });
        QObject::connect(&t, &Thread::OnThreadSuspend, [add](qint32 h, qint32 id) {
            add("Suspend", {h, id});
        });
        QObject::connect(&t, &Thread::OnThreadResume, [add](qint32 h, qint32 id) { add("Resume", {h, id}); });
        QObject::connect(&t, &Thread::OnThreadPriorityChange, [add](qint32 h, qint32 id, qint32 o, qint32 n) {
            add("PriorityChange", {h, id, o, n});
        });
    }

    bool idle() const {
        return thread->ThreadHandle() == 0 && thread->ThreadID() == 0 && !thread->IsThreadRunning() &&
               thread->ObjectInThreadContext() == nullptr;
    }
    // Polls only the running flag, then checks idle() once. The handle, the id and the context
    // object must therefore already be cleared by the time IsThreadRunning() turns false.
    bool waitIdle() {
        return waitUntil([this] { return !thread->IsThreadRunning(); }) && idle();
    }
    // Starts a method that runs until stopped and waits until it is inside.
    qint32 startRunning(const char* method = "WaitForStop") {
        // The counter is never reset, so the wait is for a rise and not for a fixed value: a
        // second start in the same test begins at 1 and waits for 2.
        const int before = target.entered();
        const qint32 handle = thread->CreateWin32Thread(&target, QString::fromLatin1(method), 0);
        EXPECT_TRUE(waitUntil([&] { return target.entered() > before; }));
        return handle;
    }

    test::Record record;
    test::WorkTarget target;
    // Declared after the record and the target so that it is destroyed before them: a worker still
    // running at the end of a test can use both until the Thread's destructor has dealt with it.
    std::unique_ptr<Thread> thread = std::make_unique<Thread>();
    // Filled in when the fixture is built, so it holds the kernel id and QThread of the thread
    // that runs the test.
    const Place main;
};

TEST_F(ThreadTest, StartMethodAndFinishRunInOrderOnTheWorker) {
    const QVariant argument(42);
    const qint32 handle = thread->CreateWin32Thread(&target, QStringLiteral("Work"), argument);
    ASSERT_NE(handle, 0);
    ASSERT_TRUE(waitIdle());

    // The creation may be reported before or after the worker starts; the rest comes in order.
    QStringList order = record.names();
    order.removeAll(QStringLiteral("CreateSuccess"));
    EXPECT_EQ(order, (QStringList{"Start", "Work", "Finish"}));

    const auto created = record.named(QStringLiteral("CreateSuccess"));
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].args, (std::vector<qint32>{handle, handle}));
    // Creation is reported on the calling thread, unlike Start and Finish, which are raised on the
    // worker.
    EXPECT_EQ(created[0].place.tid, main.tid);

    // Start, the method and Finish share the worker, whose kernel id is the reported id.
    for (const auto& h : record.all()) {
        if (h.name == QLatin1String("CreateSuccess")) continue;
        EXPECT_EQ(h.place.tid, handle) << h.name.toStdString();
        EXPECT_NE(h.place.qthread, main.qthread) << h.name.toStdString();
        // The target notes its own calls without numbers, so only the signals have a handle and id
        // to compare.
        if (h.name != QLatin1String("Work")) {
            EXPECT_EQ(h.args, created[0].args) << h.name.toStdString();
        }
    }

    const auto calls = target.calls();
    ASSERT_EQ(calls.size(), 1u);
    // The target stores its copy of the parameter before Work overwrites it, so 42 is seen here
    // and not "changed".
    EXPECT_EQ(calls[0].param, QVariant(42));
    // The context object is read from inside the method; once the worker is done, idle() expects
    // it to be null again.
    EXPECT_EQ(calls[0].context, &target);
    EXPECT_EQ(argument, QVariant(42));  // the method wrote into its own copy
}

TEST_F(ThreadTest, MethodIsFoundByNameWithItsArgument) {
    struct Case {
        const char* name;
        QVariant param;
        const char* called;  // null: no method runs
    };
    // Throws counts as called because the target notes the call before it throws. deleteLater is a
    // real slot of every QObject but takes no argument, so it is passed over like TwoArgs.
    const Case cases[] = {
        {"Work", QVariant(QStringLiteral("text")), "Work"},
        {"work", QVariant(7), "Work"},  // automation names ignore case
        {"ByValue", QVariant(1.5), "ByValue"},
        {"ByConstRef", QVariant(QStringList{"a", "b"}), "ByConstRef"},
        {"Throws", QVariant(3), "Throws"},
        {"NoSuchMethod", QVariant(3), nullptr},
        {"TwoArgs", QVariant(3), nullptr},  // not callable with one argument
        {"deleteLater", QVariant(3), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        thread = std::make_unique<Thread>();
        watch(*thread);
        // The target and the record live on through all the cases, so each case measures growth
        // from these counts and not totals.
        const auto before = target.calls().size();
        const auto finishedBefore = record.named(QStringLiteral("Finish")).size();
        // A name that matches no method still yields a handle: the start succeeds, and the worker
        // finishes without having called anything.
        ASSERT_NE(thread->CreateWin32Thread(&target, QString::fromLatin1(c.name), c.param), 0);
        ASSERT_TRUE(waitIdle());
        // Whatever the method did, the worker ends with OnThreadFinish.
        EXPECT_EQ(record.named(QStringLiteral("Finish")).size(), finishedBefore + 1);
        const auto calls = target.calls();
        if (c.called) {
            ASSERT_EQ(calls.size(), before + 1);
            EXPECT_EQ(calls.back().method, QString::fromLatin1(c.called));
            EXPECT_EQ(calls.back().param, c.param);
        } else {
            EXPECT_EQ(calls.size(), before);
        }
    }
}

TEST_F(ThreadTest, OmittedParameterArrivesAsMissing) {
    ASSERT_NE(thread->CreateWin32Thread(&target, QStringLiteral("ByValue")), 0);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(target.calls().size(), 1u);
    EXPECT_TRUE(IsMissing(target.calls()[0].param));
    // An omitted argument has its own marker, distinct from both an empty QVariant and a zero.
    EXPECT_FALSE(IsMissing(QVariant()));
    EXPECT_FALSE(IsMissing(QVariant(0)));
}

TEST_F(ThreadTest, NullTargetFailsTheCallAndStartsNothing) {
    try {
        thread->CreateWin32Thread(nullptr, QStringLiteral("Work"), 1);
        FAIL() << "no error";
    } catch (const BasicError& e) {
        EXPECT_EQ(e.number(), 5);
    }
    // The error is the only report: not even CreateFailure is raised, unlike a start refused
    // because a worker is running.
    EXPECT_TRUE(record.all().empty());
    EXPECT_TRUE(idle());
}

TEST_F(ThreadTest, TerminateStopsTheMethodAndNoFinishFollows) {
    EXPECT_FALSE(thread->TerminateWin32Thread(3));  // idle
    EXPECT_TRUE(record.all().empty());

    const qint32 handle = startRunning("WaitForStop");
    EXPECT_TRUE(thread->CheckPoint());  // asked from a thread that is not the worker
    EXPECT_TRUE(thread->StopToken().stop_requested());
    EXPECT_TRUE(thread->TerminateWin32Thread(7));
    EXPECT_EQ(target.returned(), 1);  // the method saw the stop and returned before the call did
    EXPECT_TRUE(idle());
    EXPECT_FALSE(thread->TerminateWin32Thread());  // nothing left to terminate

    const auto ended = record.named(QStringLiteral("Terminate"));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].args, (std::vector<qint32>{handle, handle, 7}));
    // Terminate is raised on the thread that asked for it, not on the worker.
    EXPECT_EQ(ended[0].place.qthread, main.qthread);
    EXPECT_TRUE(record.named(QStringLiteral("Finish")).empty());

    // A method that polls check points; the exit code defaults to 0.
    const qint32 second = startRunning("PollCheckPoints");
    EXPECT_TRUE(thread->TerminateWin32Thread());
    // The count runs on from the first worker: one return from WaitForStop and one from
    // PollCheckPoints.
    EXPECT_EQ(target.returned(), 2);
    EXPECT_EQ(record.named(QStringLiteral("Terminate")).back().args,
              (std::vector<qint32>{second, second, 0}));
    EXPECT_TRUE(record.named(QStringLiteral("Finish")).empty());
}

TEST_F(ThreadTest, WorkerThatIgnoresTheStopIsDetachedAfterTheBoundedWait) {
    // Each clock read uses up 100 ms of the 500 ms limit, so the wait gives up after a handful of
    // reads and the test does not sit through it in real time.
    thread = std::make_unique<Thread>(nullptr, std::make_shared<SteppingClock>(100ms), 500ms);
    watch(*thread);
    const qint32 handle = startRunning("Stubborn");

    EXPECT_TRUE(thread->TerminateWin32Thread(9));
    EXPECT_EQ(target.returned(), 0);  // still running, detached
    EXPECT_TRUE(idle());
    EXPECT_EQ(record.named(QStringLiteral("Terminate")).at(0).args, (std::vector<qint32>{handle, handle, 9}));

    // The object is free for the next worker, which runs normally.
    ASSERT_NE(thread->CreateWin32Thread(&target, QStringLiteral("Work"), 1), 0);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(record.named(QStringLiteral("Finish")).size(), 1u);

    // The detached method, once it returns, learns it should end and raises nothing.
    target.release();
    // Work has returned once and Stubborn makes it two. Waiting here also keeps the fixture alive
    // until the detached method has made its last use of the target.
    ASSERT_TRUE(waitUntil([&] { return target.returned() == 2; }));
    // Stubborn asks the same Thread object, which has since run another worker to its end, and
    // must still be told to stop.
    EXPECT_TRUE(target.stubbornSawStop());
    EXPECT_EQ(record.named(QStringLiteral("Finish")).size(), 1u);
    EXPECT_EQ(record.named(QStringLiteral("Start")).size(), 2u);
}

TEST_F(ThreadTest, SuspendPausesTheWorkerAtItsNextCheckPoint) {
    EXPECT_FALSE(thread->SuspendWin32Thread());
    EXPECT_FALSE(thread->ResumeWin32Thread());
    EXPECT_TRUE(record.all().empty());

    const qint32 handle = startRunning("PollCheckPoints");
    // Makes sure the worker is inside its polling loop, so that the suspend meets a check point
    // and not the method's first lines.
    ASSERT_TRUE(waitUntil([&] { return target.passes() > 0; }));
    EXPECT_TRUE(thread->SuspendWin32Thread());
    const int atSuspend = target.passes();
    std::this_thread::sleep_for(30ms);
    // The worker may have left its check point just before the suspend without having counted that
    // pass yet. With 4 passes read at the suspend, 5 is still allowed.
    EXPECT_LE(target.passes(), atSuspend + 1);  // at most the pass under way

    EXPECT_TRUE(thread->ResumeWin32Thread());
    // Goes beyond the one pass allowed above: from 4 at the suspend, only a count of 6 proves that
    // the worker moves again.
    EXPECT_TRUE(waitUntil([&] { return target.passes() > atSuspend + 1; }));

    const auto suspended = record.named(QStringLiteral("Suspend"));
    const auto resumed = record.named(QStringLiteral("Resume"));
    ASSERT_EQ(suspended.size(), 1u);
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(suspended[0].args, (std::vector<qint32>{handle, handle}));
    EXPECT_EQ(resumed[0].place.qthread, main.qthread);

    // A suspended worker can still be terminated.
    EXPECT_TRUE(thread->SuspendWin32Thread());
    EXPECT_TRUE(thread->TerminateWin32Thread());
    // PollCheckPoints leaves its loop only when a check point returns true, so the stop must have
    // woken the worker out of its pause.
    EXPECT_EQ(target.returned(), 1);
}

TEST_F(ThreadTest, PriorityMapsOntoTheWorkersNiceValue) {
    EXPECT_EQ(thread->ThreadPriority(), 2147483647);  // idle: the failed query
    thread->setThreadPriority(THREAD_PRIORITY_IDLE);
    EXPECT_TRUE(record.all().empty());

    const qint32 handle = startRunning();
    // Read from the worker and not assumed, because the change signal must carry this value as the
    // old priority.
    const qint32 old = thread->ThreadPriority();
    EXPECT_NE(old, Thread::kPriorityError);
    thread->setThreadPriority(THREAD_PRIORITY_IDLE);  // lowering needs no privilege
    EXPECT_EQ(thread->ThreadPriority(), THREAD_PRIORITY_IDLE);
    const auto changed = record.named(QStringLiteral("PriorityChange"));
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].args, (std::vector<qint32>{handle, handle, old, THREAD_PRIORITY_IDLE}));

    thread->setThreadPriority(7);  // not a priority of the table: refused, nothing raised
    EXPECT_EQ(thread->ThreadPriority(), THREAD_PRIORITY_IDLE);
    EXPECT_EQ(record.named(QStringLiteral("PriorityChange")).size(), 1u);
    EXPECT_TRUE(thread->TerminateWin32Thread());
}

TEST_F(ThreadTest, PseudoHandleIsTheSameEverywhere) {
    Thread other;
    // Taken from an object that never has a worker, then compared with the other one before,
    // during and after a run.
    const qint32 pseudo = other.ThreadPseudoHandle();
    EXPECT_EQ(thread->ThreadPseudoHandle(), pseudo);
    startRunning();
    EXPECT_EQ(thread->ThreadPseudoHandle(), pseudo);
    EXPECT_TRUE(thread->TerminateWin32Thread());
    EXPECT_EQ(thread->ThreadPseudoHandle(), pseudo);
}

TEST_F(ThreadTest, SecondStartWhileRunningIsRefused) {
    const qint32 handle = startRunning();
    // A busy object answers with 0 and CreateFailure; it does not throw as it does for a null
    // target.
    EXPECT_EQ(thread->CreateWin32Thread(&target, QStringLiteral("Work"), 1), 0);
    EXPECT_EQ(record.named(QStringLiteral("CreateFailure")).size(), 1u);
    EXPECT_EQ(thread->ThreadID(), handle);  // the first worker runs on
    EXPECT_EQ(target.entered(), 1);
    EXPECT_TRUE(thread->TerminateWin32Thread());
}

TEST_F(ThreadTest, DestroyingTheObjectStopsItsWorkerQuietly) {
    startRunning("WaitForStop");  // holds its stop token, not the object
    // reset() empties the pointer before it runs the destructor, so a method polling through the
    // fixture's callback would reach a null Thread. WaitForStop took its token before its call was
    // noted and needs nothing more from the object.
    thread.reset();
    // Checked without waiting: the destructor must not return before the method has.
    EXPECT_EQ(target.returned(), 1);
    QStringList names = record.names();
    EXPECT_FALSE(names.contains(QStringLiteral("Finish")));
    EXPECT_FALSE(names.contains(QStringLiteral("Terminate")));
}

}  // namespace
}  // namespace zentor
