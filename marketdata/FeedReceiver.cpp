#include "marketdata/FeedReceiver.h"

#include "base/EventLog.h"
#include "components/services/thread/Thread.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "platform/Clock.h"

#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <chrono>

namespace zentor {

namespace {

// How long the worker waits for ticks before it looks at the feed's state again.
constexpr int kMaxWaitMs = 500;
// Shutdown waits this long for a running worker before it terminates it.
constexpr std::chrono::seconds kShutdownWait{5};

}  // namespace

void TickBuffer::Append(std::string_view records) {
    if (records.empty()) return;
    // The payloads of two frames are separate records even when the first does not end with "|":
    // run together, its last record would swallow the first one of the next frame.
    const bool closed = records.back() == '|';
    const std::size_t size = records.size() + (closed ? 0 : 1);
    {
        const std::lock_guard lock(mutex_);
        if (chunks_.empty() || chunks_.back().size() + size > kChunkBytes) {
            if (!spare_.empty()) {
                chunks_.push_back(std::move(spare_.back()));
                spare_.pop_back();
            } else {
                chunks_.emplace_back().reserve(std::max(kChunkBytes, size));
            }
        }
        std::string& chunk = chunks_.back();
        chunk.append(records);
        if (!closed) chunk.push_back('|');
    }
    ready_.notify_one();
}

void TickBuffer::TakeChunks(std::vector<std::string>& out) {
    out.clear();
    const std::lock_guard lock(mutex_);
    out.swap(chunks_);
}

void TickBuffer::Recycle(std::vector<std::string>& chunks) {
    const std::lock_guard lock(mutex_);
    for (std::string& chunk : chunks) {
        if (spare_.size() >= kSpareChunks) break;
        if (chunk.capacity() > 4 * kChunkBytes) continue;
        chunk.clear();
        spare_.push_back(std::move(chunk));
    }
    chunks.clear();
}

void TickBuffer::Take(std::string& out) {
    std::vector<std::string> taken;
    TakeChunks(taken);
    out.clear();
    if (taken.size() == 1) {
        out.swap(taken.front());
    } else {
        for (const std::string& chunk : taken) out.append(chunk);
    }
    Recycle(taken);
}

bool TickBuffer::IsEmpty() const {
    const std::lock_guard lock(mutex_);
    return chunks_.empty();
}

void TickBuffer::WaitForText(int maxWaitMs) {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, std::chrono::milliseconds(maxWaitMs), [this] { return !chunks_.empty() || woken_; });
    woken_ = false;
}

void TickBuffer::Wake() {
    {
        const std::lock_guard lock(mutex_);
        woken_ = true;
    }
    ready_.notify_all();
}

FeedReceiver::FeedReceiver(Clock& clock, QuoteStore& store, MdlServerClock& serverClock, EventLog& eventLog,
                           QObject* parent)
    : QObject(parent),
      store_(store),
      serverClock_(serverClock),
      eventLog_(eventLog),
      thread_(std::make_unique<Thread>(nullptr, std::shared_ptr<Clock>(&clock, [](Clock*) {}),
                                       std::chrono::milliseconds(kShutdownWait))) {
    connect(thread_.get(), &Thread::OnThreadCreateSuccess, this, &FeedReceiver::onThreadCreateSuccess);
    connect(thread_.get(), &Thread::OnThreadCreateFailure, this, &FeedReceiver::onThreadCreateFailure);
    // Raised on the worker as it ends: queued to this object's thread.
    connect(thread_.get(), &Thread::OnThreadFinish, this, &FeedReceiver::onThreadFinish,
            Qt::QueuedConnection);
    connect(thread_.get(), &Thread::OnThreadTerminate, this, &FeedReceiver::onThreadTerminate);
}

FeedReceiver::~FeedReceiver() { StopWorker(); }

void FeedReceiver::SetBroadcastConnected(bool value) {
    connected_.store(value);
    if (!value) buffer_.Wake();
}

void FeedReceiver::SetHalted() {
    halted_.store(true);
    buffer_.Wake();
}

void FeedReceiver::StopWorker() {
    halted_.store(true);
    buffer_.Wake();
    if (thread_->IsThreadRunning()) thread_->TerminateWin32Thread(0);
}

bool FeedReceiver::onWorker() const { return QThread::currentThread() != thread(); }

void FeedReceiver::log(const QString& text) {
    if (!onWorker()) {
        eventLog_.LogEvent(text, 0);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, text] { eventLog_.LogEvent(text, 0); }, Qt::QueuedConnection);
}

void FeedReceiver::StartReceiverThread() {
    if (busy_.load() || !connected_.load() || halted_.load()) return;
    if (thread_->IsThreadRunning()) return;
    // Once given up, the threaded mode stays off until the program restarts.
    if (!threaded_.load()) return;
    log(QStringLiteral("Request to create new thread in a broadcast receiver..."));
    bool created = false;
    try {
        created = thread_->CreateWin32Thread(this, QStringLiteral("RTDataProcess"), QVariant(0)) != 0;
        if (created) thread_->setThreadPriority(THREAD_PRIORITY_NORMAL);
    } catch (...) {
        created = false;
    }
    if (created) {
        threaded_.store(true);
    } else {
        threaded_.store(false);
        log(QStringLiteral("Failed to create new thread in a broadcast receiver. "));
    }
}

void FeedReceiver::RTDataProcess(const QVariant& /*DummyArgument*/) {
    if (halted_.load()) return;
    const bool worker = onWorker();
    // The worker loops; the user-interface thread makes one pass once the threaded mode is over.
    const bool looping = worker && threaded_.load();
    busy_.store(true);
    if (looping) log(QStringLiteral("Broadcast receiver Started."));
    std::vector<std::string> chunks;
    bool last = false;
    while (connected_.load() && !halted_.load() && !last) {
        if (looping) {
            if (thread_->CheckPoint()) break;
            buffer_.WaitForText(kMaxWaitMs);
            buffer_.TakeChunks(chunks);
            for (const std::string& chunk : chunks) {
                if (halted_.load()) break;
                postSlices(chunk);
            }
            buffer_.Recycle(chunks);
        } else {
            buffer_.Take(inlineTaken_);
            if (!inlineTaken_.empty()) {
                inlineBatch_.Clear();
                TickParser::ParseTicks(inlineTaken_, inlineBatch_);
                applyBatch(inlineBatch_);
            }
        }
        if (!looping) last = true;
    }
    busy_.store(false);
    if (looping) {
        // A worker that ended leaves parsing inline for the rest of the run; cleared here, not only
        // in the finish handler, so no data arrival in between starts a second worker.
        threaded_.store(false);
        log(QStringLiteral("Broadcast receiver stopped."));
    }
}

void FeedReceiver::postSlices(std::string_view text) {
    // One payload larger than a chunk is read and posted a slice at a time, each ending with a
    // record, so the user-interface thread writes its first ticks while the worker reads on, and
    // every batch fits a spare one's room.
    for (std::size_t from = 0; from < text.size() && !halted_.load();) {
        std::size_t to = text.size();
        if (text.size() - from > kSliceBytes) {
            const std::size_t bar = text.find('|', from + kSliceBytes - 1);
            if (bar != std::string_view::npos) to = bar + 1;
        }
        std::shared_ptr<TickBatch> posted = spareBatch();
        TickParser::ParseTicks(text.substr(from, to - from), *posted);
        from = to;
        if (posted->Empty()) {
            giveBack(std::move(posted));
            continue;
        }
        ++inFlight_;
        QMetaObject::invokeMethod(
            this,
            [this, posted] {
                applyBatch(*posted);
                --inFlight_;
                giveBack(posted);
            },
            Qt::QueuedConnection);
    }
}

std::shared_ptr<TickBatch> FeedReceiver::spareBatch() {
    {
        const std::lock_guard lock(spareMutex_);
        if (!spare_.empty()) {
            std::shared_ptr<TickBatch> batch = std::move(spare_.back());
            spare_.pop_back();
            return batch;
        }
    }
    return std::make_shared<TickBatch>();
}

void FeedReceiver::giveBack(std::shared_ptr<TickBatch> batch) {
    if (batch->Ticks.capacity() > kSpareTicks) return;
    batch->Clear();
    const std::lock_guard lock(spareMutex_);
    if (spare_.size() < kSpareBatches) spare_.push_back(std::move(batch));
}

void FeedReceiver::applyBatch(const TickBatch& batch) {
    if (halted_.load()) return;
    TickParser::ApplyBatch(store_, serverClock_, batch);
}

void FeedReceiver::onThreadCreateSuccess(qint32 handle, qint32 id) {
    log(QStringLiteral("Broadcast receiver - Thread is created successful ID =%1 Thread handle = %2.")
            .arg(id)
            .arg(handle));
}

void FeedReceiver::onThreadCreateFailure() {
    log(QStringLiteral("Broadcast receiver - Thread could not created..."));
}

void FeedReceiver::onThreadFinish(qint32 handle, qint32 id) {
    log(QStringLiteral("Broadcast receiver - Thread has finished ID =%1 Thread handle = %2.")
            .arg(id)
            .arg(handle));
    busy_.store(false);
    threaded_.store(false);
}

void FeedReceiver::onThreadTerminate(qint32 handle, qint32 id, qint32 /*exitCode*/) {
    log(QStringLiteral(
            "Broadcast receiver - Thread has been forcefully terminated ID =%1 Thread handle = %2.")
            .arg(id)
            .arg(handle));
    busy_.store(false);
    threaded_.store(false);
}

}  // namespace zentor
