#pragma once

// The broadcast feed on 127.0.0.1: frames "tag payload ~E~" to every connected client. On connect
// it asks the client's segments ("~EX~"), installation ("~PI~") and user ("~UM~") and sends the
// server's date as a date record; then heartbeats and tick records of the master's symbols at the
// configured rate (a seeded random walk shared with the history answers), a burst of records right
// after connect when asked, and a "~DQ~" snapshot for each "~DQ~ALL~E~". Switches make it cut its
// writes at random byte boundaries, go silent or close a connection after a while.

#include "FeedMarket.h"
#include "Options.h"
#include "SimClock.h"

#include <chrono>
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

private:
    struct Client;
    void run(std::stop_token stop);
    void greet(Client& client);
    void serve(Client& client, std::chrono::steady_clock::time_point now);
    void readFrom(Client& client);
    bool write(Client& client, const std::string& text);

    const SimClock& clock_;
    FeedMarket market_;
    FeedSettings settings_;
    int listener_ = -1;
    int port_ = -1;
    std::jthread thread_;
};

}  // namespace marketsim
