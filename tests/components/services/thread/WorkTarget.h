#pragma once

// Fixtures shared by the worker-thread tests: an object whose methods the workers call by name, and
// a record of signals that notes the thread each arrived on.
// (Its meta-object is the library zentor_test_work_target, tests/components/services/CMakeLists.txt.)

#include <QObject>
#include <QString>
#include <QThread>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include <unistd.h>

namespace zentor::test {

// Polls `done` every millisecond for at most `limit` (real time: the workers run on real threads).
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Where something happened: the kernel thread id and Qt's thread object.
struct Place {
    pid_t tid = ::gettid();
    QThread* qthread = QThread::currentThread();
};

// One signal or method call, in arrival order.
struct Happening {
    QString name;
    QString idString;          // launcher signals only
    std::vector<qint32> args;  // the signal's numbers in order (handle, id, ...)
    Place place;
};

class Record {
public:
    void add(Happening h) {
        std::lock_guard lock(mutex_);
        list_.push_back(std::move(h));
    }
    std::vector<Happening> all() const {
        std::lock_guard lock(mutex_);
        return list_;
    }
    std::vector<Happening> named(const QString& name) const {
        std::vector<Happening> out;
        for (auto& h : all())
            if (h.name == name) out.push_back(h);
        return out;
    }
    QStringList names() const {
        QStringList out;
        for (const auto& h : all()) out << h.name;
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Happening> list_;
};

// What a method call saw.
struct Call {
    QString method;
    QVariant param;
    Place place;
    QObject* context = nullptr;
};

class WorkTarget : public QObject {
    Q_OBJECT

public:
    // Set by the test: how a method learns of a stop (given its parameter), and what it reports as
    // its context object.
    std::function<bool(const QVariant&)> checkPoint = [](const QVariant&) { return true; };
    std::function<std::stop_token(const QVariant&)> stopToken = [](const QVariant&) {
        return std::stop_token();
    };
    std::function<QObject*()> context = [] { return nullptr; };
    Record* record = nullptr;  // when set, each call is noted there too

    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    int entered() const { return entered_.load(); }
    int returned() const { return returned_.load(); }
    int passes() const { return passes_.load(); }
    // Lets Stubborn return.
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    // What CheckPoint said to Stubborn once it was let go.
    bool stubbornSawStop() const { return stubbornSawStop_.load(); }

public Q_SLOTS:
    // Writes into its argument: the caller's value must not change.
    void Work(QVariant& param) {
        note(QStringLiteral("Work"), param);
        param = QStringLiteral("changed");
        returned_++;
    }
    void ByValue(QVariant param) {
        note(QStringLiteral("ByValue"), param);
        returned_++;
    }
    void ByConstRef(const QVariant& param) {
        note(QStringLiteral("ByConstRef"), param);
        returned_++;
    }
    void Throws(QVariant param) {
        note(QStringLiteral("Throws"), param);
        throw std::runtime_error("method failed");
    }
    void TwoArgs(QVariant a, QVariant) { note(QStringLiteral("TwoArgs"), a); }
    // Sleeps on a condition until the stop token fires. The token is taken before the call is
    // noted, so a test that saw the call may destroy what gave the token.
    void WaitForStop(QVariant param) {
        const std::stop_token token = stopToken(param);
        note(QStringLiteral("WaitForStop"), param);
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock lock(m);
        cv.wait(lock, token, [] { return false; });
        returned_++;
    }
    // Counts passes through check points until told to stop.
    void PollCheckPoints(QVariant param) {
        note(QStringLiteral("PollCheckPoints"), param);
        while (!checkPoint(param)) {
            passes_++;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        returned_++;
    }
    // Ignores stop requests until release().
    void Stubborn(QVariant param) {
        note(QStringLiteral("Stubborn"), param);
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return released_; });
        }
        stubbornSawStop_ = checkPoint(param);
        returned_++;
    }

private:
    void note(const QString& method, const QVariant& param) {
        Call call{method, param, Place{}, context()};
        if (record) record->add({method, QString(), {}, call.place});
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(call);
        }
        entered_++;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;
    bool released_ = false;
    std::atomic<int> entered_{0};
    std::atomic<int> returned_{0};
    std::atomic<int> passes_{0};
    std::atomic<bool> stubbornSawStop_{false};
};

}  // namespace zentor::test
