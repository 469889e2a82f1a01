#pragma once

// A broadcast feed on a scripted socket, a manual clock and a small store, for the feed's tests.

#include "base/ClsErrorLogs.h"
#include "base/EventLog.h"
#include "marketdata/BroadcastFeed.h"
#include "marketdata/DayQuotes.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/ServerSession.h"
#include "tests/support/TempRoot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <memory>
#include <string>
#include <vector>

namespace zentor::test {

struct RecordingLog final : EventLog {
    QStringList lines;
    void LogEvent(const QString& description, std::uint32_t) override { lines << description; }
};

struct RecordingView final : FeedView {
    std::vector<int> panelStates;
    QStringList statusTexts;
    QStringList adminMessages;
    void SetBroadcastPanelState(std::int32_t state) override { panelStates.push_back(state); }
    void SetStatusText(const QString& text) override { statusTexts << text; }
    void ShowAdminMessage(const QString& text) override { adminMessages << text; }
};

// The socket as the feed sees it; the test plays the server's part.
struct ScriptedSocket final : FeedSocket {
    struct Attempt {
        QString host;
        std::uint16_t port;
    };
    std::vector<Attempt> attempts;
    std::vector<std::string> sent;
    bool closed = true;
    bool stuckOpen = false;  // Close() leaves the socket open
    void ConnectTo(const QString& host, std::uint16_t port) override {
        attempts.push_back({host, port});
        closed = false;
    }
    void Close() override {
        if (!stuckOpen) closed = true;
    }
    bool IsClosed() const override { return closed; }
    bool Send(QByteArrayView text) override {
        sent.emplace_back(text.data(), static_cast<std::size_t>(text.size()));
        return true;
    }
};

// Symbols 1..count, all of a segment class, trading symbols "SYMn".
inline void seedStore(QuoteStore& store, int count) {
    store.Recreate(count);
    for (int n = 1; n <= count; ++n) {
        SymbolRecord& s = *store.SymbolAt(n);
        s.SegmentEnabled = true;
        s.SegmentCode = 1;
        s.TradingSymbol = QStringLiteral("SYM%1").arg(n);
    }
}

// Lets the user-interface thread's queued work and socket events run until `done` holds (the
// receiver's worker and the simulator are real threads and processes); false after 15 s.
template <class Done>
bool pumpUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 15000) return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

struct FeedFixture {
    TempRoot temp;
    ManualClock clock{QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0))};
    QuoteStore store;
    ServerSessionFlags flags;
    MdlServerClock serverClock{flags};
    RecordingLog log;
    ClsErrorLogs errorLogs{temp.path(QStringLiteral("\\"))};
    RecordingView view;
    bool halted = false;
    ScriptedSocket* socket = nullptr;
    std::unique_ptr<BroadcastFeed> feed;
    DayQuotes dayQuotes{clock, store};

    explicit FeedFixture(int symbols = 10) {
        seedStore(store, symbols);
        auto scripted = std::make_unique<ScriptedSocket>();
        socket = scripted.get();
        feed = std::make_unique<BroadcastFeed>(
            BroadcastFeedContext{clock, store, serverClock, log, errorLogs, [this] { return halted; },
                                 [] { return QStringLiteral("PID-7"); }, &view},
            BroadcastHosts{QStringLiteral("10.0.0.1"), QStringLiteral("feed.example"), 14300},
            std::move(scripted));
        feed->SetDayQuotes(&dayQuotes);
    }

    // Connected, with the worker's mode given up so ticks parse inline on each arrival.
    void connectInline() {
        feed->ChangeNewServer();
        feed->Receiver().SetReceiverThreaded(false);
        feed->OnConnected();
    }
    void arrive(std::string_view text) {
        feed->OnDataArrival(QByteArrayView(text.data(), qsizetype(text.size())));
    }
    void advance(int seconds) { clock.advance(std::chrono::seconds(seconds)); }
};

}  // namespace zentor::test
