#include "FeedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace marketsim {

namespace {

constexpr int kSliceMs = 50;

}  // namespace

FeedServer::~FeedServer() {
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
    thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
}

void FeedServer::stop() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();
}

void FeedServer::run(std::stop_token stop) {
    std::vector<pollfd> watched{{listener_, POLLIN, 0}};  // the listener, then the clients
    while (!stop.stop_requested()) {
        if (::poll(watched.data(), watched.size(), kSliceMs) <= 0) continue;
        for (std::size_t i = watched.size(); i-- > 1;) {
            if (watched[i].revents == 0) continue;
            char drop[4096];
            const ssize_t got = ::recv(watched[i].fd, drop, sizeof drop, 0);
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                ::close(watched[i].fd);
                watched.erase(watched.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (watched[0].revents & POLLIN) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) watched.push_back({client, POLLIN, 0});
        }
        for (pollfd& entry : watched) entry.revents = 0;
    }
    for (std::size_t i = 1; i < watched.size(); ++i) ::close(watched[i].fd);
}

}  // namespace marketsim
