/*
 * Keeps the broadcast connection alive and sorts what it brings. TcpFeedSocket turns Qt's socket
 * signals into the feed's handler calls; received bytes pass through cutter_, and dispatchFrame
 * sends each frame by its four-character tag to the receiver's buffer, the day quotes, the log or
 * an answer on the same socket. Connection losses and errors do not reconnect by themselves: they
 * leave the state and the deadlines for CheckHeartBeat, which has to be called regularly and
 * switches between two hosts once a deadline has passed.
 */
#include "marketdata/BroadcastFeed.h"

#include "base/ClsErrorLogs.h"
#include "base/EventLog.h"
#include "marketdata/DayQuotes.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"

#include <QAbstractSocket>
#include <QTcpSocket>
#include <algorithm>
#include <exception>

namespace zentor {

namespace {

using namespace std::chrono_literals;

constexpr auto kSilenceLimit = 60s;       // no frame for this long: switch hosts
constexpr auto kConnectLimit = 5s;        // a connection attempt that brought no frame
constexpr auto kErrorRetry = 10s;         // after a socket error
constexpr auto kLookupRetry = 60s;        // after a failed host-name lookup
constexpr int kQuietAfterMidnight = 100;  // seconds after local midnight without host switches
constexpr std::int32_t kHostNotFound = 11001;

constexpr std::int32_t kPanelData = 10;
constexpr std::int32_t kPanelIdle = 7;
constexpr std::int32_t kPanelDown = 8;

constexpr std::string_view kSegmentsAnswer = "~EX~_NSE_NFO_OPT_MCX~E~";

// The error-log prefix of every failure while the received text is handled.
QString arrivalPrefix() { return QStringLiteral("MDIMain..>>DataArrival>> : "); }

QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TcpFeedSocket::TcpFeedSocket(QObject* parent) : QObject(parent), socket_(new QTcpSocket(this)) {
    connect(socket_, &QTcpSocket::connected, this, [this] {
        if (feed_ != nullptr) feed_->OnConnected();
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        // abort() emits disconnected before it returns, so without closing_ the feed would take
        // its own Close for a loss of the server.
        if (feed_ != nullptr && !closing_) feed_->OnClosed();
    });
    connect(socket_, &QTcpSocket::readyRead, this, [this] {
        // One readyRead may bring half a frame or several; joining and cutting them is left to the
        // feed.
        const QByteArray data = socket_->readAll();
        if (feed_ != nullptr && !data.isEmpty()) feed_->OnDataArrival(data);
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The peer closing the connection is the close event, not an error.
        if (feed_ == nullptr || closing_ || error == QAbstractSocket::RemoteHostClosedError) return;
        feed_->OnError(ErrorNumber(error), socket_->errorString());
    });
}

// closing_ stays set here, so the abort cannot call into a feed that is itself being destroyed.
TcpFeedSocket::~TcpFeedSocket() {
    closing_ = true;
    socket_->abort();
}

// Only begins the attempt; the outcome arrives later as OnConnected or OnError.
void TcpFeedSocket::ConnectTo(const QString& host, std::uint16_t port) { socket_->connectToHost(host, port); }

// abort() drops unsent data and closes without waiting, so IsClosed holds right afterwards.
// closing_ is lifted again because the same socket serves the next connection.
void TcpFeedSocket::Close() {
    closing_ = true;
    socket_->abort();
    closing_ = false;
}

bool TcpFeedSocket::IsClosed() const { return socket_->state() == QAbstractSocket::UnconnectedState; }

bool TcpFeedSocket::Send(QByteArrayView text) {
    if (socket_->state() != QAbstractSocket::ConnectedState) return false;
    // True means that Qt took the whole text into its buffer, not that the server has received it.
    return socket_->write(text.data(), text.size()) == text.size();
}

// The number decides the retry time in OnError, where kHostNotFound has its own, longer one.
std::int32_t TcpFeedSocket::ErrorNumber(int qtSocketError) {
    switch (static_cast<QAbstractSocket::SocketError>(qtSocketError)) {
        case QAbstractSocket::HostNotFoundError:
            return kHostNotFound;
        case QAbstractSocket::ConnectionRefusedError:
            return 10061;
        case QAbstractSocket::SocketTimeoutError:
            return 10060;
        case QAbstractSocket::RemoteHostClosedError:
            return 10053;
        case QAbstractSocket::NetworkError:
            return 10050;
        default:
            // Other errors keep their Qt value above 10000: SocketAccessError, 3 in Qt, becomes
            // 10003.
            return 10000 + qtSocketError;
    }
}

// ---------------------------------------------------------------------------------------------

BroadcastFeed::BroadcastFeed(BroadcastFeedContext context, BroadcastHosts hosts,
                             std::unique_ptr<FeedSocket> socket, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      hosts_(std::move(hosts)),
      socket_(std::move(socket)),
      receiver_(context_.clock, context_.store, context_.serverClock, context_.eventLog) {
    // A socket passed in is used as it is; only the default one is attached to the feed here.
    if (!socket_) {
        auto tcp = std::make_unique<TcpFeedSocket>();
        tcp->Attach(this);
        socket_ = std::move(tcp);
    }
}

// The worker stops first, and the socket goes while the cutter and the receiver still exist.
BroadcastFeed::~BroadcastFeed() {
    receiver_.StopWorker();
    socket_.reset();
}

bool BroadcastFeed::halted() const { return context_.appHalted && context_.appHalted(); }

void BroadcastFeed::log(const QString& text) { context_.eventLog.LogEvent(text, 0); }

void BroadcastFeed::setPanel(std::int32_t state) {
    if (context_.view != nullptr) context_.view->SetBroadcastPanelState(state);
}

void BroadcastFeed::setStatusText(const QString& text) {
    if (context_.view != nullptr) context_.view->SetStatusText(text);
}

void BroadcastFeed::ChangeNewServer() {
    if (halted()) return;
    setPanel(kPanelDown);
    // The hosts alternate: First leads to Second, and any other value leads to First.
    const QString next = currentHost_ == hosts_.First ? hosts_.Second : hosts_.First;
    ConnectServer(next, hosts_.Port);
    // Moves on even if ConnectServer returned early, so the next attempt goes to the other host.
    currentHost_ = next;
}

void BroadcastFeed::ChangeServerFromMenu() {
    log(QStringLiteral("Broadcast server re-connection requested."));
    ChangeNewServer();
}

void BroadcastFeed::ConnectServer(const QString& host, std::int32_t port) {
    DisconnectServer();
    // A socket that did not close waits for the next supervision deadline.
    if (!socket_->IsClosed()) return;
    // The cast keeps only the low 16 bits, so the port must lie between 0 and 65535; 65616 would
    // become 80.
    socket_->ConnectTo(host, static_cast<std::uint16_t>(port));
    lastAttemptTime_ = now();
    nextCheckTime_ = lastAttemptTime_ + kConnectLimit;
}

// TcpFeedSocket::Close does not lead to OnClosed, so the cutter, the receiver and the panel are
// brought up to date here. Calling it on a closed socket is harmless, and ConnectServer relies on
// that.
void BroadcastFeed::DisconnectServer() {
    socket_->Close();
    cutter_.Clear();
    receiver_.SetBroadcastConnected(false);
    setPanel(kPanelDown);
}

bool BroadcastFeed::SendText(QByteArrayView text) {
    if (!IsBroadcastConnected()) return false;
    return socket_->Send(text);
}

bool BroadcastFeed::RequestDayQuote(std::int32_t symbol) {
    // Symbol 1234 gives "~DQ~SYMBOL!1234~E~". The day quotes hear of the request only once the
    // socket has taken it.
    const QByteArray text = QByteArrayLiteral("~DQ~SYMBOL!") + QByteArray::number(symbol) + QByteArrayLiteral("~E~");
    if (!SendText(text)) return false;
    if (dayQuotes_ != nullptr) dayQuotes_->SymbolRequestSent();
    return true;
}

// A sum beyond 32 bits leaves the counter as it was: at 2147483000, adding 1000 changes nothing,
// while adding 600 still gives 2147483600.
void BroadcastFeed::AddBroadcastBytes(std::int32_t count) {
    std::int32_t sum = 0;
    if (!__builtin_add_overflow(broadcastBytes_, count, &sum)) broadcastBytes_ = sum;
}

void BroadcastFeed::CheckHeartBeat() {
    // The quiet minute and a half after local midnight is kept; the deadlines themselves live on the
    // monotonic clock, so the check simply resumes afterwards.
    const QTime wall = context_.clock.now().time();
    // Whole seconds are compared: 00:01:39 gives 99 and leaves, 00:01:40 gives 100 and goes on.
    if (wall.msecsSinceStartOfDay() / 1000 < kQuietAfterMidnight) return;
    const auto t = now();
    // Silence counts from the last frame or, when later, the last connection attempt, so a new
    // connection gets its deadline instead of being dropped on the next tick; before the first frame
    // ever only that deadline counts.
    const auto silentSince = std::max(lastDataTime_, lastAttemptTime_);
    // Either limit alone is enough to switch. A frame at second 100 puts both at 160, so a tick at
    // 160 still leaves and one at 161 switches. An error at 105 moves nextCheckTime_ to 115, and a
    // tick at 116 switches although the last frame is only 16 seconds old.
    const bool recentData = !frameSeen_ || silentSince + kSilenceLimit >= t;
    if (recentData && t <= nextCheckTime_) return;
    if (IsBroadcastConnected()) {
        // Milliseconds become seconds, and a half goes to the even neighbour: 60500 is written as
        // 60, 61500 as 62.
        const double silent = static_cast<double>((t - lastDataTime_).count()) / 1000.0;
        log(QStringLiteral("Broadcast channel data not received for more than ") +
            basic::numberToText(basic::roundHalfEven(silent, 0)) +
            QStringLiteral(" seconds. Please verify network connection."));
        log(QStringLiteral("Now start troubleshooting network connection problem."));
    }
    ChangeNewServer();
    // Replaces the deadline that ConnectServer has just set: after a switch from here the next
    // check waits 60 seconds, after one from the menu 5, unless an arrival or an error moves it.
    nextCheckTime_ = t + kSilenceLimit;
}

// The receiver learns of the halt first, then the socket closes so that no new text comes in, and
// the worker is stopped last.
void BroadcastFeed::Shutdown() {
    receiver_.SetHalted();
    DisconnectServer();
    receiver_.StopWorker();
}

// Leaves the deadlines alone on purpose: a connection that never brings a frame must still run
// into them.
void BroadcastFeed::OnConnected() {
    // An unfinished frame of the last connection is never completed by this one: glued to the first
    // frame here it would make a different frame (a half "~PM~" turning ticks into a message).
    cutter_.Clear();
    setPanel(kPanelData);
    log(QStringLiteral("Broadcast server connected"));
    log(QStringLiteral("Network ready to send"));
    setStatusText(QStringLiteral("Broadcast server connected"));
    receiver_.SetBroadcastConnected(true);
    receiver_.StartReceiverThread();
}

// Reached when the connection ends other than through Close. The deadline stays where it is, and
// CheckHeartBeat reconnects once it has passed.
void BroadcastFeed::OnClosed() {
    cutter_.Clear();
    receiver_.SetBroadcastConnected(false);
    log(QStringLiteral("Broadcast server disconnected"));
    setStatusText(QStringLiteral("Broadcast server disconnected"));
    setPanel(kPanelDown);
}

// Closes the socket first, which also drops any half frame, and then sets only the time of the
// next attempt; the attempt itself is made by CheckHeartBeat.
void BroadcastFeed::OnError(std::int32_t number, const QString& description) {
    DisconnectServer();
    if (number == kHostNotFound) {
        log(QStringLiteral(
            "Try again. May be your internet connection is down or Broadcast Server unable to connect."));
        nextCheckTime_ = now() + kLookupRetry;
    } else {
        log(description + QStringLiteral(" (") + QString::number(number) + QStringLiteral(")"));
        nextCheckTime_ = now() + kErrorRetry;
    }
    setPanel(kPanelDown);
}

// Runs one step of the arrival and logs its failure, so that the steps after it still run. A
// BasicError keeps its number, another standard exception is logged with 0, and an exception of
// any other type passes through.
template <class Step>
void BroadcastFeed::arrivalStep(Step&& step) {
    try {
        step();
    } catch (const BasicError& e) {
        context_.errorLogs.LogFailure(context_.clock, arrivalPrefix(), e.description(), e.number());
    } catch (const std::exception& e) {
        context_.errorLogs.LogFailure(context_.clock, arrivalPrefix(), QString::fromLocal8Bit(e.what()), 0);
    }
}

void BroadcastFeed::OnDataArrival(QByteArrayView data) {
    if (halted()) return;
    const std::string_view arrival(data.data(), static_cast<std::size_t>(data.size()));
    QStringList adminMessages;
    bool tagged = false;
    std::size_t frames = 0;
    // Two guards are nested: the inner one confines a failure to its frame, so the cutting goes on
    // with the next; the outer one catches failures of the cutting itself.
    arrivalStep([&] {
        frames = cutter_.Cut(arrival, [&](std::string_view frame) {
            // Too short to hold a tag, such a piece is skipped and does not move the deadline.
            if (frame.size() < 4) return;
            // Set before the dispatch, so even a frame whose handling fails, or whose tag is
            // unknown, proves that the server is sending.
            tagged = true;
            arrivalStep([&] { dispatchFrame(frame, adminMessages); });
        });
    });
    if (cutter_.TakeDropNotice()) {
        arrivalStep([&] {
            context_.errorLogs.LogFailure(
                context_.clock, arrivalPrefix(),
                QStringLiteral("A frame without its end grew past %1 bytes and was dropped")
                    .arg(FrameCutter::kMaxPending),
                0);
        });
    }
    // No terminator yet: the text waits for the next arrival, nothing is counted.
    if (frames == 0) return;
    // Counts this arrival alone, including an unfinished frame at its end, but not text kept from
    // earlier arrivals.
    arrivalStep([&] { AddBroadcastBytes(static_cast<std::int32_t>(data.size())); });
    if (tagged) {
        setPanel(kPanelData);
        nextCheckTime_ = now() + kSilenceLimit;
        lastDataTime_ = now();
        frameSeen_ = true;
    }
    // The administrator's messages are shown after the frame loop, so no message box holds it.
    for (const QString& message : adminMessages) {
        arrivalStep([&] {
            if (context_.view != nullptr) context_.view->ShowAdminMessage(message);
        });
    }
    // Without a receiver thread the buffered ticks are processed here, once for the whole arrival;
    // otherwise they are left to that thread.
    if (!receiver_.Buffer().IsEmpty() && !receiver_.ReceiverThreaded())
        arrivalStep([&] { receiver_.RTDataProcess(QVariant(0)); });
}

// Needs at least four characters, which OnDataArrival has checked; substr(4) throws on a shorter
// frame. "~RT~abc" splits into "~RT~" and "abc", and a bare tag gives an empty payload.
void BroadcastFeed::dispatchFrame(std::string_view frame, QStringList& adminMessages) {
    const std::string_view tag = frame.substr(0, 4);
    const std::string_view payload = frame.substr(4);
    if (tag == "~RT~" || tag == "~TD~") {
        receiver_.Buffer().Append(payload);
    } else if (tag == "~HB~") {
        lastDataTime_ = now();
        nextCheckTime_ = lastDataTime_ + kSilenceLimit;
        frameSeen_ = true;
    } else if (tag == "~DQ~") {
        if (dayQuotes_ != nullptr) dayQuotes_->ParseQuoteSnapshot(payload);
    } else if (tag == "~EX~") {
        socket_->Send(QByteArrayView(kSegmentsAnswer.data(), static_cast<qsizetype>(kSegmentsAnswer.size())));
    } else if (tag == "~PI~") {
        // Without a productId callback the answer is "~PI~~E~", so the server still gets a reply.
        const QString product = context_.productId ? context_.productId() : QString();
        const QByteArray answer = QByteArray("~PI~") + basic::toLatin1Bytes(product) + QByteArray("~E~");
        socket_->Send(answer);
    } else if (tag == "~UM~") {
        socket_->Send(QByteArrayView("~UM~~E~"));
    } else if (tag == "~AM~" || tag == "~SM~") {
        log(latin1(payload));
    } else if (tag == "~PM~") {
        // Logged at once, so the message is on record even if showing it later fails or there is
        // no view.
        log(latin1(payload));
        adminMessages.push_back(latin1(payload));
    }
    // "~SY~", "~TM~", "~OM~", "~TL~", "~TI~" and any other tag: nothing to do.
}

}  // namespace zentor
