/*
 * Serves the feed to several clients from one thread. run works in short rounds: it reads
 * requests, lets serve send what is due, removes broken clients, accepts one new client and
 * answers drops. The client list belongs to that thread alone; other threads reach it through
 * dropAll, which queues a promise under dropsMutex_, while sentMutex_ guards the totals sentJson
 * reads. A failed read or write just sets broken, and run closes the socket later. listen must
 * succeed before start.
 */
#include "FeedServer.h"

#include "TickHistory.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>

namespace marketsim {

namespace {

constexpr int kSliceMs = 20;
using Steady = std::chrono::steady_clock;

// Reads what the client sent and left unread before closing: a socket closed with unread input
// ends with a reset instead of an orderly close, and the client would lose what was sent to it.
void closeConnection(int fd) {
    char buffer[4096];
    // At most 64 reads of 4096 bytes, 262144 in all, so a client that keeps sending cannot hold up
    // the feed thread.
    for (int reads = 0; reads < 64 && ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0; ++reads) {
    }
    ::close(fd);
}

}  // namespace

// One connection's state, touched only by the feed thread and so without a lock. It does not close
// fd when destroyed: whoever removes a client calls closeConnection first.
struct FeedServer::Client {
    int fd = -1;
    Steady::time_point connectedAt;
    Steady::time_point lastTicks;
    Steady::time_point nextHeartbeat;
    double owedTicks = 0;  // tick records due but not yet sent (fractions carry over)
    std::int64_t nextSecond = -1;  // the market's cadence: the next simulated second to tick
    std::size_t nextSymbol = 0;    // ... and the symbol it starts with
    std::string inbox;     // the client's text not yet cut into frames
    std::mt19937_64 rng;
    bool broken = false;
};

FeedServer::FeedServer(const SimClock& clock, FeedMarket market, FeedSettings settings)
    : clock_(clock), market_(std::move(market)), settings_(settings) {}

FeedServer::~FeedServer() {
    // The thread still polls the listener, so it is joined before the socket is closed.
    stop();
    if (listener_ >= 0) ::close(listener_);
}

bool FeedServer::listen(int port, std::string& error) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname writes the bound port back into address, so port 0 works: the system chooses and
    // port_ holds the result.
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, SOMAXCONN) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = std::strerror(errno);
        return false;
    }
    port_ = ntohs(address.sin_port);
    return true;
}

void FeedServer::start() {
    {
        std::lock_guard lock(dropsMutex_);
        // Set before the thread exists, so a drop asked right after start is queued, not answered
        // with 0.
        serving_ = true;
    }
    thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
}

// Blocks until the feed thread answers at the end of a round. The wait is outside the lock, since
// answerDrops needs the same mutex to take the request; called on the feed thread itself, it would
// never return.
int FeedServer::dropAll() {
    std::future<int> closed;
    {
        std::lock_guard lock(dropsMutex_);
        if (!serving_) return 0;
        closed = dropsAsked_.emplace_back().get_future();
    }
    return closed.get();
}

void FeedServer::answerDrops(std::vector<Client>& clients) {
    std::vector<std::promise<int>> asked;
    {
        std::lock_guard lock(dropsMutex_);
        // Taken out under the lock and answered after it, so new requests can queue meanwhile.
        // With three clients and two requests the first gets 3 and the second 0, as the list is
        // then empty.
        asked.swap(dropsAsked_);
    }
    for (std::promise<int>& drop : asked) {
        drop.set_value(static_cast<int>(clients.size()));
        for (const Client& c : clients) closeConnection(c.fd);
        clients.clear();
    }
}

void FeedServer::stop() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();
}

bool FeedServer::write(Client& client, const std::string& text) {
    if (client.broken || text.empty()) return !client.broken;
    // Split mode: pieces cut at random byte boundaries, each sent on its own after a short pause so
    // that the client receives them as separate arrivals.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t chunk = text.size() - start;
        if (settings_.splitFrames && chunk > 1) {
            std::uniform_int_distribution<std::size_t> cut(1, chunk);
            chunk = cut(client.rng);
        }
        const char* data = text.data() + start;
        std::size_t left = chunk;
        while (left > 0) {
            // Without MSG_NOSIGNAL a client that has gone would raise SIGPIPE, which ends the
            // process by default. send may take fewer bytes than given, so the loop goes on with
            // the rest.
            const ssize_t sent = ::send(client.fd, data, left, MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EINTR) continue;
                client.broken = true;
                return false;
            }
            data += sent;
            left -= static_cast<std::size_t>(sent);
        }
        start += chunk;
        if (settings_.splitFrames && start < text.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void FeedServer::greet(Client& client) {
    const CivilTime now = clock_.now();
    std::string text =
        frame("~EX~") + frame("~PI~") + frame("~UM~") + frame("~RT~", SimClock::formatVendor(now) + "|");
    write(client, text);
    // The burst: records sent at once, in frames of at most 1000 records.
    const std::int64_t second = civilSeconds(now);
    // A burst of 2500 goes out as 1000, 1000 and 500, all stamped with the same second.
    for (int left = settings_.burst; left > 0 && !client.broken; left -= 1000) {
        const std::size_t count = static_cast<std::size_t>(left < 1000 ? left : 1000);
        writeTicks(client, count, second);
    }
}

void FeedServer::writeTicks(Client& client, std::size_t count, std::int64_t second) {
    std::vector<const FeedSymbol*> picked;
    picked.reserve(count);
    writeCounted(client, market_.tickRecords(client.rng, count, second, &picked), picked, second);
}

void FeedServer::writeMarketSeconds(Client& client) {
    const std::int64_t now = civilSeconds(clock_.now());
    // A new client starts at the current second, and one too far behind jumps to it: the seconds
    // between are dropped instead of sent late.
    if (client.nextSecond < 0 || now - client.nextSecond > kMostSecondsBehind) client.nextSecond = now;
    const std::size_t symbols = market_.symbols().size();
    if (symbols == 0) return;
    const std::size_t perSecond = symbols < kMostSymbolsPerSecond ? symbols : kMostSymbolsPerSecond;
    std::vector<const FeedSymbol*> picked;
    for (; client.nextSecond <= now && !client.broken; ++client.nextSecond) {
        // Frames of at most 1000 records, as the burst's.
        for (std::size_t done = 0; done < perSecond && !client.broken;) {
            const std::size_t count = perSecond - done < 1000 ? perSecond - done : 1000;
            picked.clear();
            writeCounted(client, market_.tickRecordsFrom(client.nextSymbol, count, client.nextSecond, &picked),
                         picked, client.nextSecond);
            // The next second goes on where this one stopped, so a list longer than the cap is
            // covered in turn. With 5 symbols and a cap of 2 the seconds would start at 0, 2, 4,
            // 1.
            client.nextSymbol = (client.nextSymbol + count) % symbols;
            done += count;
        }
    }
}

void FeedServer::writeCounted(Client& client, const std::string& records,
                              const std::vector<const FeedSymbol*>& picked, std::int64_t second) {
    // Counted only once the whole frame was handed to the socket; totals add up over all clients,
    // so a record sent to two clients counts twice.
    if (!write(client, frame("~RT~", records))) return;
    const std::int64_t minute = second - ((second % 60) + 60) % 60;
    const std::lock_guard lock(sentMutex_);
    for (const FeedSymbol* symbol : picked) {
        Sent& s = sent_[symbol->id][minute];
        ++s.records;
        s.qty += market_.quantity(*symbol, second);
    }
}

std::string FeedServer::sentJson(int symbolId) const {
    std::string text = "[";
    const std::lock_guard lock(sentMutex_);
    if (const auto it = sent_.find(symbolId); it != sent_.end()) {
        for (const auto& [minute, s] : it->second) {
            if (text.size() > 1) text += ',';
            text += "{\"minute\":\"" + stampText(minute) + "\",\"records\":" + std::to_string(s.records) +
                    ",\"qty\":" + std::to_string(s.qty) + '}';
        }
    }
    return text + ']';
}

void FeedServer::readFrom(Client& client) {
    char buffer[4096];
    const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, 0);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
        client.broken = true;
        return;
    }
    if (got < 0) return;
    client.inbox.append(buffer, static_cast<std::size_t>(got));
    // One read may hold several frames or part of one: after "~DQ~ALL~E~~DQ~SYM" the first is
    // answered and "~DQ~SYM" waits in the inbox for the rest.
    for (std::size_t end = client.inbox.find("~E~"); end != std::string::npos;
         end = client.inbox.find("~E~")) {
        const std::string message = client.inbox.substr(0, end);
        client.inbox.erase(0, end + 3);
        if (message == "~DQ~ALL") write(client, frame("~DQ~", market_.dayQuotes(civilSeconds(clock_.now()))));
        // One symbol's day quote (the strategies ask for the official open): "~DQ~SYMBOL!<number>".
        constexpr std::string_view kSymbolQuote = "~DQ~SYMBOL!";
        if (message.rfind(kSymbolQuote, 0) == 0) {
            const std::string number = message.substr(kSymbolQuote.size());
            std::int32_t id = 0;
            const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), id);
            // The whole rest must be a number, so "12x" gets no answer; an unknown number gets the
            // empty frame "~DQ~~E~".
            if (error == std::errc() && end == number.data() + number.size()) {
                write(client, frame("~DQ~", market_.dayQuote(id, civilSeconds(clock_.now()))));
            }
        }
        // "~EX~..." / "~PI~..." / "~UM~": the client's answers; nothing follows from them.
    }
}

void FeedServer::serve(Client& client, Steady::time_point now) {
    const auto since = now - client.connectedAt;
    // From here on the connection stays open without heartbeats or ticks, though readFrom still
    // answers quote requests. A negative setting turns this off.
    if (settings_.silentAfterMs >= 0 && since >= std::chrono::milliseconds(settings_.silentAfterMs)) {
        client.lastTicks = now;
        return;
    }
    if (now >= client.nextHeartbeat) {
        write(client, frame("~HB~"));
        client.nextHeartbeat = now + std::chrono::milliseconds(settings_.heartbeatMs);
    }
    if (settings_.tickRate < 0) {
        client.lastTicks = now;
        writeMarketSeconds(client);
        return;
    }
    const double elapsed = std::chrono::duration<double>(now - client.lastTicks).count();
    client.lastTicks = now;
    // At 30 records a second and rounds of 20 ms, 0.6 is owed, then 1.2: one record goes out and
    // 0.2 stays.
    client.owedTicks += elapsed * settings_.tickRate;
    if (client.owedTicks >= 1) {
        const auto count = static_cast<std::size_t>(client.owedTicks);
        client.owedTicks -= static_cast<double>(count);
        writeTicks(client, count, civilSeconds(clock_.now()));
    }
}

void FeedServer::run(std::stop_token stop) {
    std::vector<Client> clients;
    std::uint64_t connections = 0;
    while (!stop.stop_requested()) {
        // The listener sits at 0 and clients[i] at i + 1, so the list must not change until all
        // clients have been handled; removals and new clients come after the loop.
        std::vector<pollfd> watched{{listener_, POLLIN, 0}};
        for (const Client& c : clients) watched.push_back({c.fd, POLLIN, 0});
        ::poll(watched.data(), watched.size(), kSliceMs);
        const auto now = Steady::now();
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (watched[i + 1].revents != 0) readFrom(clients[i]);
            const auto since = now - clients[i].connectedAt;
            if (settings_.closeAfterMs >= 0 && since >= std::chrono::milliseconds(settings_.closeAfterMs))
                clients[i].broken = true;
            if (!clients[i].broken) serve(clients[i], now);
        }
        std::erase_if(clients, [](const Client& c) {
            if (c.broken) closeConnection(c.fd);
            return c.broken;
        });
        if (watched[0].revents & POLLIN) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                const int on = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                Client client;
                client.fd = fd;
                client.connectedAt = client.lastTicks = client.nextHeartbeat = now;
                // The connection count gives each client its own draws, repeatable for the same
                // order of connecting: seed 1 gives 1000004, then 1000005.
                client.rng.seed(settings_.seed * 1000003 + ++connections);
                if (settings_.logConnections) std::fputs("feed: client connected\n", stderr);
                if (settings_.silentAfterMs != 0) greet(client);
                if (!client.broken) {
                    clients.push_back(std::move(client));
                } else {
                    closeConnection(fd);
                }
            }
        }
        answerDrops(clients);
    }
    for (const Client& c : clients) closeConnection(c.fd);
    // Drops asked while stopping close nothing more; no one is left waiting for an answer.
    std::lock_guard lock(dropsMutex_);
    // Cleared under the same lock that empties the queue: a later dropAll returns 0 at once, and
    // an earlier one is answered below, so none waits for a thread that has ended.
    serving_ = false;
    for (std::promise<int>& drop : dropsAsked_) drop.set_value(0);
    dropsAsked_.clear();
}

}  // namespace marketsim
