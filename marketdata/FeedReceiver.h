#pragma once

// The tick receiver: takes the tick records the feed queued in the tick buffer, cuts and converts
// them, and has the user-interface thread apply them to the quote store.
//
// While the feed is connected a worker (the Thread component) loops over the buffer: it only parses
// and posts each batch to the user-interface thread, which applies it. The store therefore has one
// writer and its readers need no lock. Once a worker has ended, or could not be created, the
// receiver parses inline once per data arrival for the rest of the run.

#include "marketdata/TickParser.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zentor {

class Clock;
class EventLog;
class MdlServerClock;
class QuoteStore;
class Thread;

// The tick records received and not yet parsed, queued in chunks of whole records of about
// kChunkBytes. The feed appends on the user-interface thread, the receiver takes them on either
// thread. Appending never moves what is queued: while the worker falls behind a burst the queue
// grows by chunks, where one text was copied into ever larger fresh room under the lock the worker
// waits on. Emptied chunks come back with their room for later payloads.
class TickBuffer {
public:
    static constexpr std::size_t kChunkBytes = 64 * 1024;

    // Appends the records of one frame; a frame's last record ends there even without its "|".
    void Append(std::string_view records);
    // Moves the queued chunks into `out` (what it held is dropped) and leaves the buffer empty.
    void TakeChunks(std::vector<std::string>& out);
    // Gives chunks back once read, for later payloads; `chunks` is left empty.
    void Recycle(std::vector<std::string>& chunks);
    // The whole queued text in `out` (cleared first); the buffer is left empty.
    void Take(std::string& out);
    bool IsEmpty() const;
    // Waits until the buffer holds text or Wake() was called, at most `maxWaitMs`.
    void WaitForText(int maxWaitMs);
    void Wake();

private:
    // Room kept for later payloads: at most this many chunks, none larger than four chunks' room.
    static constexpr std::size_t kSpareChunks = 64;

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::string> chunks_;  // never an empty one
    std::vector<std::string> spare_;
    bool woken_ = false;
};

class FeedReceiver : public QObject {
    Q_OBJECT

public:
    // `clock` stops the worker on terminate; the store and the server clock are written on the
    // user-interface thread only. `halted` is read on that thread.
    FeedReceiver(Clock& clock, QuoteStore& store, MdlServerClock& serverClock, EventLog& eventLog,
                 QObject* parent = nullptr);
    ~FeedReceiver() override;

    TickBuffer& Buffer() { return buffer_; }

    // Starts the worker when it should: not busy, the feed connected, no worker running and the
    // threaded mode not yet given up.
    void StartReceiverThread();

    // The parser loop. On the worker it loops while the feed is connected and the program runs; on
    // the user-interface thread (the worker's mode given up) it makes one pass.
    Q_INVOKABLE void RTDataProcess(const QVariant& DummyArgument);

    // Flags read across threads.
    bool IsBroadcastConnected() const { return connected_.load(); }
    void SetBroadcastConnected(bool value);
    bool ReceiverThreaded() const { return threaded_.load(); }
    // True from start-up: the owner clears it to keep parsing inline (no worker is ever started).
    void SetReceiverThreaded(bool value) { threaded_.store(value); }
    bool ReceiverBusy() const { return busy_.load(); }
    // Set once the program halts: the loop ends and no pass runs again.
    void SetHalted();

    // Shutdown: asks a running worker to stop, waits up to 5 s and then terminates it.
    void StopWorker();

    // The parsed records not yet applied; the user-interface thread applies them as they arrive.
    std::size_t BatchesInFlight() const { return inFlight_.load(); }
    // The worker reads a payload longer than this a slice of about this many characters at a
    // time, each slice ending with a record.
    static constexpr std::size_t kSliceBytes = 64 * 1024;

private:
    void onThreadCreateSuccess(qint32 handle, qint32 id);
    void onThreadCreateFailure();
    void onThreadFinish(qint32 handle, qint32 id);
    void onThreadTerminate(qint32 handle, qint32 id, qint32 exitCode);
    void applyBatch(const TickBatch& batch);
    // Logs on the user-interface thread, also when called from the worker.
    void log(const QString& text);
    bool onWorker() const;

    QuoteStore& store_;
    MdlServerClock& serverClock_;
    EventLog& eventLog_;
    std::unique_ptr<Thread> thread_;
    TickBuffer buffer_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> halted_{false};
    std::atomic<bool> threaded_{true};
    std::atomic<bool> busy_{false};
    std::atomic<std::size_t> inFlight_{0};

    // Batches keep their room from slice to slice: the worker fills one the user-interface thread
    // gave back once it had applied it, so the ticks are not written into fresh memory (on these
    // machines the kernel's work of handing out fresh pages cost more than the reading). At most
    // kSpareBatches wait, each with room for at most kSpareTicks ticks (a slice needs about 1,400);
    // a larger one is let go.
    static constexpr std::size_t kSpareBatches = 16;
    static constexpr std::size_t kSpareTicks = 4096;
    std::shared_ptr<TickBatch> spareBatch();
    void giveBack(std::shared_ptr<TickBatch> batch);
    std::mutex spareMutex_;
    std::vector<std::shared_ptr<TickBatch>> spare_;
    // Reads `text` a slice at a time and posts each slice's batch (the worker's part).
    void postSlices(std::string_view text);
    // The inline pass's take and batch (user-interface thread only), kept for the same reason.
    std::string inlineTaken_;
    TickBatch inlineBatch_;
};

}  // namespace zentor
