#pragma once

// The broadcast feed: the one TCP connection to the vendor's broadcast server (port 14300) that
// brings every live price. It cuts the received text into frames ("tag payload ~E~"), acts on each
// frame by its tag, answers the server's questions and supervises the connection: with no frame for
// a while it switches to the other of the two broadcast hosts.
//
// Everything here runs on the user-interface thread. Deadlines are kept on the monotonic clock, so
// the supervision keeps working across midnight and when the wall clock is set.
//
// The socket is behind FeedSocket so the supervision and the frame handling can be driven by tests
// without a network; TcpFeedSocket is the real one. The main window's status bar and message
// windows are behind FeedView.

#include "marketdata/FeedReceiver.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QTcpSocket;

namespace zentor {

class ClsErrorLogs;
class EventLog;
class MdlServerClock;
class QuoteStore;
class DayQuotes;

// The two broadcast hosts fixed in the program: the first a numeric IPv4 address, the second a
// domain name. Connections alternate between them, starting with the first.
struct BroadcastHosts {
    QString First = QStringLiteral("127.0.0.1");
    QString Second = QStringLiteral("localhost");
    std::int32_t Port = 14300;
};

// What the feed shows in the main window. Every call has an empty default so a headless owner
// only overrides what it shows.
class FeedView {
public:
    virtual ~FeedView() = default;
    // Broadcast panel (status bar panel 15): 10 data arriving, 7 connected and idle, 8 not
    // connected (its picture alternates on every repeated setting).
    virtual void SetBroadcastPanelState(std::int32_t /*state*/) {}
    // The free-text panel (status bar panel 1).
    virtual void SetStatusText(const QString& /*text*/) {}
    // An administrator message: a desktop popup titled "Admin Message!" and then a non-modal
    // information box titled with AppName. Called after the frame loop, never inside it.
    virtual void ShowAdminMessage(const QString& /*text*/) {}
};

// The platform's TCP client as the feed uses it. Events come back through the feed's On* calls.
class FeedSocket {
public:
    virtual ~FeedSocket() = default;
    virtual void ConnectTo(const QString& host, std::uint16_t port) = 0;
    virtual void Close() = 0;
    virtual bool IsClosed() const = 0;
    // False when the text could not be handed to the socket.
    virtual bool Send(QByteArrayView text) = 0;
};

class BroadcastFeed;

// FeedSocket on a QTcpSocket, reporting its events to the feed on the user-interface thread.
class TcpFeedSocket final : public QObject, public FeedSocket {
    Q_OBJECT

public:
    explicit TcpFeedSocket(QObject* parent = nullptr);
    ~TcpFeedSocket() override;
    void Attach(BroadcastFeed* feed) { feed_ = feed; }

    void ConnectTo(const QString& host, std::uint16_t port) override;
    void Close() override;
    bool IsClosed() const override;
    bool Send(QByteArrayView text) override;

    // The platform's socket error numbers: 11001 host not found, 10061 refused, 10060 timed out,
    // 10053 closed by the peer, 10050 network down; anything else 10000 + Qt's error code.
    static std::int32_t ErrorNumber(int qtSocketError);

private:
    QTcpSocket* socket_;
    BroadcastFeed* feed_ = nullptr;
    bool closing_ = false;  // our own close raises no close event
};

// What the feed needs from the program. All references must outlive the feed.
struct BroadcastFeedContext {
    Clock& clock;
    QuoteStore& store;
    MdlServerClock& serverClock;
    EventLog& eventLog;
    ClsErrorLogs& errorLogs;
    std::function<bool()> appHalted;     // AppHalted of the shell
    std::function<QString()> productId;  // the installation identifier ("~PI~" answer)
    FeedView* view = nullptr;            // null: nothing shown
};

class BroadcastFeed : public QObject {
    Q_OBJECT

public:
    // socket: null builds a TcpFeedSocket.
    BroadcastFeed(BroadcastFeedContext context, BroadcastHosts hosts = {},
                  std::unique_ptr<FeedSocket> socket = nullptr, QObject* parent = nullptr);
    ~BroadcastFeed() override;
    BroadcastFeed(const BroadcastFeed&) = delete;
    BroadcastFeed& operator=(const BroadcastFeed&) = delete;

    // --- Connection (callers: login's "DATASERVER" command, the supervision, the File menu) ---

    // Connects to the other broadcast host: the first host when none is current or the second is,
    // else the second. Does nothing once the program halts.
    void ChangeNewServer();
    // The File menu's "&Change Broadcast Server" (and the intraday scanner's Start button): logs
    // "Broadcast server re-connection requested." and connects to the other host.
    void ChangeServerFromMenu();
    // Disconnects, then opens a connection to host and port; a connection that brings no frame
    // within 5 s counts as failed.
    void ConnectServer(const QString& host, std::int32_t port);
    // Closes the socket; IsBroadcastConnected false, broadcast panel 8. Shutdown calls it too.
    void DisconnectServer();
    // True while the socket is connected (set by the connect event; cleared by close, error and
    // every disconnect). Safe to read from any thread.
    bool IsBroadcastConnected() const { return receiver_.IsBroadcastConnected(); }
    // The host of the last connection attempt; empty before the first.
    const QString& CurrentHost() const { return currentHost_; }
    const BroadcastHosts& Hosts() const { return hosts_; }

    // --- Supervision (called once a second by the status tick) ---

    // Switches hosts after 60 s without a frame, 5 s after a connection attempt that brought
    // nothing, 10 s after a socket error and 60 s after a failed host-name lookup. Never in the
    // first 100 s after local midnight.
    void CheckHeartBeat();
    // Starts the tick parser's worker when it should run.
    void StartReceiverThread() { receiver_.StartReceiverThread(); }

    // --- Data ---

    // Sends a text on the socket; false when not connected or the socket refused it.
    bool SendText(QByteArrayView text);
    // Asks the server for one symbol's day quote ("~DQ~SYMBOL!<number>~E~"); the answer fills the
    // store like the snapshot. False when it could not be sent.
    bool RequestDayQuote(std::int32_t symbol);
    // Adds to the byte counter; at 32-bit overflow the counter stays unchanged.
    void AddBroadcastBytes(std::int32_t count);
    std::int32_t BroadcastBytes() const { return broadcastBytes_; }
    // The day-quote snapshot handler; set by its owner (null: "~DQ~" frames are dropped).
    void SetDayQuotes(DayQuotes* dayQuotes) { dayQuotes_ = dayQuotes; }

    FeedReceiver& Receiver() { return receiver_; }
    // Received text not yet cut into frames (the unfinished last frame).
    const std::string& PendingFrameText() const { return cutter_.Pending(); }
    // Monotonic time of the last frame or heartbeat and the supervision deadline.
    std::chrono::milliseconds LastDataTime() const { return lastDataTime_; }
    std::chrono::milliseconds NextCheckTime() const { return nextCheckTime_; }

    // Stops everything for shutdown: no more host switches, the socket closed, the worker asked to
    // stop and waited for (up to 5 s, then terminated).
    void Shutdown();

    // --- Socket events (the socket calls these on the user-interface thread) ---
    void OnConnected();
    void OnClosed();
    void OnError(std::int32_t number, const QString& description);
    void OnDataArrival(QByteArrayView data);

private:
    void dispatchFrame(std::string_view frame, QStringList& adminMessages);
    // Runs one step of the data arrival; a failing step is written to the error log.
    template <class Step>
    void arrivalStep(Step&& step);
    void setPanel(std::int32_t state);
    void setStatusText(const QString& text);
    void log(const QString& text);
    std::chrono::milliseconds now() const { return context_.clock.monotonic(); }
    bool halted() const;

    BroadcastFeedContext context_;
    BroadcastHosts hosts_;
    std::unique_ptr<FeedSocket> socket_;
    FeedReceiver receiver_;
    DayQuotes* dayQuotes_ = nullptr;
    QString currentHost_;
    FrameCutter cutter_;
    bool frameSeen_ = false;  // a frame arrived since the program started
    std::chrono::milliseconds lastDataTime_{0};
    std::chrono::milliseconds nextCheckTime_{0};
    std::chrono::milliseconds lastAttemptTime_{0};
    std::int32_t broadcastBytes_ = 0;
};

}  // namespace zentor
