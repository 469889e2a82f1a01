#pragma once

// The broadcast feed's listening port on 127.0.0.1. For now it accepts connections and holds them
// (reading and dropping whatever the client sends) until the client or the simulator ends them;
// the feed's messages come later.

#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace marketsim {

class FeedServer {
public:
    FeedServer() = default;
    ~FeedServer();
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    // Binds 127.0.0.1 on the port (0: a free one); false with the reason when that fails.
    bool listen(int port, std::string& error);
    int port() const { return port_; }
    void start();
    void stop();

private:
    void run(std::stop_token stop);

    int listener_ = -1;
    int port_ = -1;
    std::jthread thread_;
};

}  // namespace marketsim
