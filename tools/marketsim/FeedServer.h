#pragma once

// The broadcast feed on 127.0.0.1: frames "tag payload ~E~" to every connected client. On connect
// it asks the client's segments ("~EX~"), installation ("~PI~") and user ("~UM~") and sends the
// server's date as a date record; then heartbeats and tick records of the master's symbols at the
// market's cadence, every symbol once each simulated second, its price and quantity those of the
// walk the history answers read (or, when a rate is set, that many records a second of symbols
// drawn at random), a burst of records right
// after connect when asked, a "~DQ~" snapshot for each "~DQ~ALL~E~" and one symbol's day quote for
// each "~DQ~SYMBOL!<number>~E~". Switches make it cut its writes at random byte boundaries, go
// silent or close a connection after a while; a test can drop every open connection at once while
// the port keeps listening.

#include "FeedMarket.h"
#include "Options.h"
#include "SimClock.h"

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace marketsim {

class FeedServer {
public:
    FeedServer(const SimClock& clock, FeedMarket market, FeedSettings settings);
    ~FeedServer();
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    // Binds 127.0.0.1 on the port (0: a free one); false with the reason when that fails.
    bool listen(int port, std::string& error);
    int port() const { return port_; }
    void start();
    void stop();

    // Closes every connection open now, at once, from any thread, and says how many it closed. The
    // feed's own thread does the closing at its next turn (within a few tens of milliseconds); a feed
    // that is not serving closes nothing.
    int dropAll();

    // What the feed sent of one symbol, over all connections: per minute (oldest first) the tick
    // records written and their quantities, as JSON `[{"minute":"yyyymmddhhmm00","records":n,
    // "qty":q}]`. Safe from any thread.
    std::string sentJson(int symbolId) const;

private:
    struct Client;
    void run(std::stop_token stop);
    void answerDrops(std::vector<Client>& clients);
    void greet(Client& client);
    void serve(Client& client, std::chrono::steady_clock::time_point now);
    void readFrom(Client& client);
    bool write(Client& client, const std::string& text);
    // Tick records of `count` symbols at the second, written to the client and counted as sent.
    void writeTicks(Client& client, std::size_t count, std::int64_t second);
    // The market's cadence: each simulated second since the client's last, one tick record of
    // every symbol at that second (of the next kMostSymbolsPerSecond in turn when the master is
    // larger).
    void writeMarketSeconds(Client& client);
    // Records written and counted as sent.
    void writeCounted(Client& client, const std::string& records, const std::vector<const FeedSymbol*>& picked,
                      std::int64_t second);

    // A master made large for benchmarks ticks this many symbols each second, in turn.
    static constexpr std::size_t kMostSymbolsPerSecond = 10000;
    // A client that fell further behind the clock than this many seconds skips the older ones.
    static constexpr std::int64_t kMostSecondsBehind = 60;

    const SimClock& clock_;
    FeedMarket market_;
    FeedSettings settings_;
    int listener_ = -1;
    int port_ = -1;

    std::mutex dropsMutex_;
    bool serving_ = false;                       // the feed's thread takes drops
    std::vector<std::promise<int>> dropsAsked_;  // each told the number of connections it closed

    struct Sent {
        std::int64_t records = 0;
        std::int64_t qty = 0;
    };
    mutable std::mutex sentMutex_;
    std::map<int, std::map<std::int64_t, Sent>> sent_;  // symbol id -> minute's first second -> sent

    std::jthread thread_;
};

}  // namespace marketsim
