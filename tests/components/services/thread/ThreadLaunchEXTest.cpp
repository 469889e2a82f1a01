/*
 * Drives ThreadLaunchEX, which runs methods of an object, chosen by name, on worker threads and
 * keeps the workers in a table under text identifiers. The fixture turns each launcher signal into
 * an entry of a shared record, together with the thread it arrived on. The target's methods reach
 * back to the launcher through two callbacks to learn whether they should stop. An entry leaves
 * the table when its worker finishes or is terminated, and its identifier is then free again. What
 * happens on a worker is awaited with waitUntil before it is checked.
 */
#include "components/services/thread/ThreadLaunchEX.h"

#include "platform/BasicError.h"
#include "tests/components/services/thread/WorkTarget.h"

#include <gtest/gtest.h>
#include <memory>

namespace zentor {
namespace {

using test::Happening;
using test::Place;
using test::waitUntil;

// The methods run under an identifier receive it as their parameter, so that they can ask the
// launcher about their own stop.
class ThreadLaunchEXTest : public ::testing::Test {
protected:
    ThreadLaunchEXTest() {
        // The record and both callbacks are set before the first launch, because the workers use
        // them from their own threads.
        target.record = &record;
        // The callbacks look up launcher at the time of the call, so they may be used only while
        // the launcher exists.
        target.checkPoint = [this](const QVariant& id) { return launcher->CheckPoint(id.toString()); };
        target.stopToken = [this](const QVariant& id) { return launcher->StopToken(id.toString()); };
        watch(*launcher);
    }

    // The connections have no receiver object, so each handler runs directly on the thread that
    // emits the signal. The Place made inside add therefore names that thread, which is how the
    // tests tell worker signals from those of the calling thread.
    void watch(ThreadLaunchEX& l) {
        const auto add = [this](const char* name, const QString& id, std::vector<qint32> args) {
            record.add({QString::fromLatin1(name), id, std::move(args), Place{}});
        };
        using L = ThreadLaunchEX;
        QObject::connect(&l, &L::OnThreadCreateSuccess, [add](const QString& s, qint32 h, qint32 id) {
            add("CreateSuccess", s, {h, id});
        });
        // This signal carries no identifier, so its entries are looked up with record.named() and
        // not with the fixture's own named().
        QObject::connect(&l, &L::OnThreadCreateFailure, [add] { add("CreateFailure", QString(), {}); });
        QObject::connect(&l, &L::OnThreadStart, [add](const QString& s, qint32 h, qint32 id) {
            add("Start", s, {h, id});
        });
        QObject::connect(&l, &L::OnThreadFinish, [add](const QString& s, qint32 h, qint32 id) {
            add("Finish", s, {h, id});
        });
        QObject::connect(&l, &L::OnThreadTerminate,
                         [add](const QString& s, qint32 h, qint32 id, qint32 code) {
                             add("Terminate", s, {h, id, code});
                         });
        QObject::connect(&l, &L::OnThreadSuspend, [add](const QString& s, qint32 h, qint32 id) {
            add("Suspend", s, {h, id});
        });
        QObject::connect(&l, &L::OnThreadResume, [add](const QString& s, qint32 h, qint32 id) {
            add("Resume", s, {h, id});
        });
        QObject::connect(&l, &L::OnThreadPriorityChange,
                         [add](const QString& s, qint32 h, qint32 id, qint32 o, qint32 n) {
                             add("PriorityChange", s, {h, id, o, n});
                         });
    }

    // Launches a method that runs until stopped and waits until it is inside.
    qint32 launchRunning(const QString& id) {
        // The count is taken before the launch, so the wait below is for this worker and is not
        // satisfied by one that entered earlier.
        const int before = target.entered();
        // The identifier is passed twice: as the key in the table and as the parameter with which
        // the method asks about its own stop.
        const qint32 handle = launcher->CreateWin32Thread(id, &target, QStringLiteral("WaitForStop"), id);
        EXPECT_NE(handle, 0) << id.toStdString();
        EXPECT_TRUE(waitUntil([&] { return target.entered() > before; }));
        return handle;
    }
    // Narrows the entries of one signal to one identifier, in the order they were recorded. An
    // empty result means that the signal has not arrived yet, which is what the waits below test
    // for.
    std::vector<Happening> named(const QString& name, const QString& id) const {
        std::vector<Happening> out;
        for (auto& h : record.named(name))
            if (h.idString == id) out.push_back(h);
        return out;
    }

    test::Record record;
    test::WorkTarget target;
    // Members are destroyed in reverse order, so the launcher goes first and stops its workers
    // while the target and the record they use still exist. Keep it declared after both.
    std::unique_ptr<ThreadLaunchEX> launcher = std::make_unique<ThreadLaunchEX>();
    // Made together with the fixture, so it names the thread that runs the test body.
    const Place main;
};

TEST_F(ThreadLaunchEXTest, EachWorkersSignalsCarryItsIdentifier) {
    const qint32 a = launchRunning(QStringLiteral("A"));
    const qint32 b = launchRunning(QStringLiteral("B"));
    EXPECT_NE(a, b);
    // The value returned by CreateWin32Thread serves both as handle and as thread id, so the two
    // getters are compared with the same kind of number.
    EXPECT_EQ(launcher->GetThreadID(QStringLiteral("A")), a);
    EXPECT_EQ(launcher->GetThreadHandle(QStringLiteral("B")), b);
    EXPECT_TRUE(launcher->IsThreadRunning(QStringLiteral("A")));
    EXPECT_EQ(launcher->ObjectInThreadContext(QStringLiteral("B")), &target);
    EXPECT_EQ(launcher->ThreadPseudoHandle(QStringLiteral("A")), Thread::kPseudoHandle);

    // Start arrives on the worker of its identifier.
    for (const auto& [id, handle] : {std::pair{QStringLiteral("A"), a}, std::pair{QStringLiteral("B"), b}}) {
        const auto started = named(QStringLiteral("Start"), id);
        ASSERT_EQ(started.size(), 1u) << id.toStdString();
        EXPECT_EQ(started[0].args, (std::vector<qint32>{handle, handle}));
        EXPECT_EQ(started[0].place.tid, handle);
        // CreateSuccess is raised on the thread that called CreateWin32Thread, while Start comes
        // from the worker.
        EXPECT_EQ(named(QStringLiteral("CreateSuccess"), id).at(0).place.tid, main.tid);
    }

    // The operations reach the entry's Thread and come back with the identifier.
    launcher->SuspendWin32Thread(QStringLiteral("A"));
    launcher->ResumeWin32Thread(QStringLiteral("A"));
    // The old priority is read before the change, because PriorityChange reports the old value
    // followed by the new one.
    const qint32 old = launcher->ThreadPriority(QStringLiteral("A"));
    launcher->setThreadPrority(QStringLiteral("A"), THREAD_PRIORITY_IDLE);
    EXPECT_EQ(launcher->ThreadPriority(QStringLiteral("A")), THREAD_PRIORITY_IDLE);
    EXPECT_EQ(named(QStringLiteral("Suspend"), QStringLiteral("A")).at(0).args, (std::vector<qint32>{a, a}));
    EXPECT_EQ(named(QStringLiteral("Resume"), QStringLiteral("A")).size(), 1u);
    EXPECT_EQ(named(QStringLiteral("PriorityChange"), QStringLiteral("A")).at(0).args,
              (std::vector<qint32>{a, a, old, THREAD_PRIORITY_IDLE}));

    // The signal carries handle, id and exit code. It is checked without a wait, so it must have
    // been raised by the time the call returns.
    launcher->TerminateWin32Thread(QStringLiteral("A"), 4);
    EXPECT_EQ(named(QStringLiteral("Terminate"), QStringLiteral("A")).at(0).args,
              (std::vector<qint32>{a, a, 4}));
    EXPECT_FALSE(launcher->DoesThreadExist(QStringLiteral("A")));
    EXPECT_TRUE(launcher->IsThreadRunning(QStringLiteral("B")));
    // Left out, the exit code is 0, as the last argument below shows.
    launcher->TerminateWin32Thread(QStringLiteral("B"));
    EXPECT_EQ(named(QStringLiteral("Terminate"), QStringLiteral("B")).at(0).args,
              (std::vector<qint32>{b, b, 0}));
    // There is no wait here either: each TerminateWin32Thread call returns only after the method
    // it stops has returned.
    EXPECT_EQ(target.returned(), 2);
    // A worker that is terminated reports Terminate and not Finish; the two endings do not
    // overlap.
    EXPECT_TRUE(record.named(QStringLiteral("Finish")).empty());
}

TEST_F(ThreadLaunchEXTest, FinishedWorkerLeavesTheTableAndItsIdentifierCanRunAgain) {
    const QString id = QStringLiteral("C");
    const qint32 handle = launcher->CreateWin32Thread(id, &target, QStringLiteral("Work"));
    ASSERT_NE(handle, 0);
    // Waiting for the signal, and not just for the method to return, makes sure the entry has
    // already been removed for the next check.
    ASSERT_TRUE(waitUntil([&] { return !named(QStringLiteral("Finish"), id).empty(); }));
    EXPECT_FALSE(launcher->DoesThreadExist(id));  // removed before the signal

    const auto finished = named(QStringLiteral("Finish"), id);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].args, (std::vector<qint32>{handle, handle}));
    EXPECT_EQ(finished[0].place.tid, handle);
    // Without a parameter the method receives the 16-bit integer 0.
    const QVariant param = target.calls().at(0).param;
    EXPECT_EQ(param.metaType(), QMetaType::fromType<qint16>());
    EXPECT_EQ(param.toInt(), 0);

    EXPECT_NE(launcher->CreateWin32Thread(id, &target, QStringLiteral("Work"), 1), 0);
    // The record still holds the first Finish, so the second run is over when there are two.
    EXPECT_TRUE(waitUntil([&] { return named(QStringLiteral("Finish"), id).size() == 2; }));
}

TEST_F(ThreadLaunchEXTest, TakenIdentifierIsRefusedAndCaseMatters) {
    const qint32 first = launchRunning(QStringLiteral("A"));
    // A taken identifier gives 0 and one CreateFailure signal, not an exception, and the worker
    // already there keeps running.
    EXPECT_EQ(launcher->CreateWin32Thread(QStringLiteral("A"), &target, QStringLiteral("Work"), 1), 0);
    EXPECT_EQ(record.named(QStringLiteral("CreateFailure")).size(), 1u);
    EXPECT_EQ(target.entered(), 1);  // nothing started
    EXPECT_EQ(launcher->GetThreadID(QStringLiteral("A")), first);

    // "a" and "A" are two separate entries, and ending one leaves the other in the table.
    const qint32 lower = launchRunning(QStringLiteral("a"));
    EXPECT_NE(lower, first);
    EXPECT_EQ(launcher->GetThreadID(QStringLiteral("a")), lower);
    launcher->TerminateWin32Thread(QStringLiteral("a"));
    EXPECT_TRUE(launcher->DoesThreadExist(QStringLiteral("A")));
    EXPECT_FALSE(launcher->DoesThreadExist(QStringLiteral("a")));
    launcher->TerminateWin32Thread(QStringLiteral("A"));
}

TEST_F(ThreadLaunchEXTest, RemovingAMiddleEntryKeepsTheOthersReachable) {
    const qint32 x = launchRunning(QStringLiteral("X"));
    launchRunning(QStringLiteral("Y"));
    const qint32 z = launchRunning(QStringLiteral("Z"));
    // Y was launched between X and Z, so its removal would show up any lookup that depends on the
    // position of the entries behind it.
    launcher->TerminateWin32Thread(QStringLiteral("Y"));
    EXPECT_FALSE(launcher->DoesThreadExist(QStringLiteral("Y")));
    EXPECT_EQ(launcher->GetThreadID(QStringLiteral("X")), x);
    EXPECT_EQ(launcher->GetThreadID(QStringLiteral("Z")), z);
    launchRunning(QStringLiteral("Y"));
    for (const char* id : {"X", "Y", "Z"}) launcher->TerminateWin32Thread(QString::fromLatin1(id));
    // Four methods have returned: X, Z, and Y twice, since Y was launched again after its removal.
    EXPECT_EQ(target.returned(), 4);
}

TEST_F(ThreadLaunchEXTest, UnknownIdentifierAnswersEmpty) {
    const QString none = QStringLiteral("none");
    EXPECT_EQ(launcher->GetThreadID(none), 0);
    EXPECT_EQ(launcher->GetThreadHandle(none), 0);
    // A priority of 0 is an ordinary value, so an unknown identifier needs a separate error value
    // here, unlike the handle and id above.
    EXPECT_EQ(launcher->ThreadPriority(none), Thread::kPriorityError);
    EXPECT_FALSE(launcher->IsThreadRunning(none));
    EXPECT_EQ(launcher->ThreadPseudoHandle(none), 0);
    EXPECT_EQ(launcher->ObjectInThreadContext(none), nullptr);
    EXPECT_FALSE(launcher->DoesThreadExist(none));
    EXPECT_TRUE(launcher->CheckPoint(none));
    // The token for an unknown identifier is already stopped. A method that asks after its entry
    // has gone is thus told to stop instead of running on.
    EXPECT_TRUE(launcher->StopToken(none).stop_requested());
    launcher->setThreadPrority(none, THREAD_PRIORITY_IDLE);
    launcher->SuspendWin32Thread(none);
    launcher->ResumeWin32Thread(none);
    launcher->TerminateWin32Thread(none, 1);
    // None of the calls above raises a signal, not even those that would change a worker.
    EXPECT_TRUE(record.all().empty());
}

TEST_F(ThreadLaunchEXTest, FailedThreadCreationKeepsTheEntry) {
    // A null target throws, but the entry has been added to the table by then and stays there
    // without a running thread.
    EXPECT_THROW(launcher->CreateWin32Thread(QStringLiteral("N"), nullptr, QStringLiteral("Work")),
                 BasicError);
    EXPECT_TRUE(launcher->DoesThreadExist(QStringLiteral("N")));
    EXPECT_FALSE(launcher->IsThreadRunning(QStringLiteral("N")));
    // The identifier still counts as taken, so even a valid target is refused with 0. That refusal
    // raises the only signal recorded, as the throw above raises none.
    EXPECT_EQ(launcher->CreateWin32Thread(QStringLiteral("N"), &target, QStringLiteral("Work")), 0);
    EXPECT_EQ(record.names(), QStringList{QStringLiteral("CreateFailure")});
}

TEST_F(ThreadLaunchEXTest, FinishHandlerMayLaunchAgainUnderTheSameIdentifier) {
    // The entry is out of the table and the lock is free when OnThreadFinish arrives on the worker.
    std::atomic<bool> once{false};
    // Both variables are atomic because the handler runs on the workers while the test thread
    // reads the result.
    std::atomic<qint32> relaunched{0};
    QObject::connect(launcher.get(), &ThreadLaunchEX::OnThreadFinish, [&](const QString& id, qint32, qint32) {
        // Only the first Finish launches again. Without this check the second worker's Finish
        // would start a third, and so on without end.
        if (!once.exchange(true))
            relaunched = launcher->CreateWin32Thread(id, &target, QStringLiteral("Work"), 2);
    });
    ASSERT_NE(launcher->CreateWin32Thread(QStringLiteral("R"), &target, QStringLiteral("Work"), 1), 0);
    ASSERT_TRUE(waitUntil([&] { return named(QStringLiteral("Finish"), QStringLiteral("R")).size() == 2; }));
    // This needs a wait of its own: the second worker can finish before the launching handler has
    // stored the returned handle.
    ASSERT_TRUE(waitUntil([&] { return relaunched.load() != 0; }));
    EXPECT_EQ(target.calls().size(), 2u);
}

TEST_F(ThreadLaunchEXTest, DestroyingTheLauncherStopsItsWorkersQuietly) {
    launchRunning(QStringLiteral("A"));
    launchRunning(QStringLiteral("B"));
    // The methods learn of the stop through their tokens; they no longer need the launcher.
    launcher.reset();
    // Both methods have returned as soon as the launcher is gone, so its destructor waits for the
    // workers and does not leave them running.
    EXPECT_EQ(target.returned(), 2);
    // Signals raised during the destructor would have been recorded by now, so the missing names
    // show that workers stopped this way end without Finish or Terminate.
    const QStringList names = record.names();
    EXPECT_FALSE(names.contains(QStringLiteral("Finish")));
    EXPECT_FALSE(names.contains(QStringLiteral("Terminate")));
}

}  // namespace
}  // namespace zentor
