#include "HttpServer.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <list>

namespace marketsim {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Every wait of a connection is cut into slices of this length so that a stop ends it promptly.
constexpr milliseconds kSlice{50};
constexpr milliseconds kReadTimeout{5000};
constexpr milliseconds kWriteTimeout{5000};
constexpr int kKeepAliveSeconds = 5;
constexpr std::size_t kKeepAliveMaxRequests = 100;

// Waits until the socket is ready for the events (or has hung up: the next call tells which);
// false on time-out, failure or stop.
bool waitForSocket(int socket, short events, milliseconds timeout, const std::stop_token& stop) {
    const auto deadline = steady_clock::now() + timeout;
    while (!stop.stop_requested()) {
        pollfd entry{socket, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(kSlice.count()));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
        if (steady_clock::now() >= deadline) return false;
    }
    return false;
}

void addressOf(int socket, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    const int result = peer ? ::getpeername(socket, raw, &length) : ::getsockname(socket, raw, &length);
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (result != 0 || ::getnameinfo(raw, length, host, sizeof host, service, sizeof service,
                                     NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        ip.clear();
        port = -1;
        return;
    }
    ip = host;
    port = std::atoi(service);
}

// The pseudo headers the library adds to every request it parses; they are not part of what was sent.
constexpr std::array<const char*, 4> kLibraryHeaders{"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR",
                                                     "LOCAL_PORT"};

// The request line with the value of every query parameter whose name holds "password" replaced.
std::string loggedRequestLine(const httplib::Request& request) {
    std::string target = request.target;
    const std::size_t question = target.find('?');
    if (question != std::string::npos) {
        std::size_t start = question + 1;
        while (start < target.size()) {
            std::size_t end = target.find('&', start);
            if (end == std::string::npos) end = target.size();
            const std::size_t equals = target.find('=', start);
            if (equals < end) {
                std::string name = target.substr(start, equals - start);
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                if (name.find("password") != std::string::npos) {
                    target.replace(equals + 1, end - equals - 1, "***");
                    end = equals + 4;
                }
            }
            start = end + 1;
        }
    }
    return "marketsim: " + request.method + ' ' + target + ' ' + request.version + '\n';
}

}  // namespace

// The library's server with our connection handling in place of its own.
class HttpServer::Server final : public httplib::Server {
public:
    explicit Server(HttpServer& owner) : owner_(owner) {}

    bool serveRequest(httplib::Stream& stream, bool lastOnConnection, bool& clientClosing) {
        return process_request(stream, lastOnConnection, clientClosing,
                               [this](httplib::Request& request) { owner_.prepareRequest(request); });
    }

private:
    bool process_and_close_socket(socket_t socket) override {
        owner_.serveConnection(socket);
        return true;
    }

    HttpServer& owner_;
};

// One thread per connection: a held or slow request never keeps another client waiting, and the
// threads of finished connections are joined as new ones arrive.
class HttpServer::ConnectionThreads final : public httplib::TaskQueue {
public:
    ~ConnectionThreads() override { shutdown(); }

    void enqueue(std::function<void()> work) override {
        std::lock_guard lock(mutex_);
        workers_.remove_if([](Worker& worker) {
            if (!worker.finished) return false;
            worker.thread.join();
            return true;
        });
        Worker& worker = workers_.emplace_back();
        worker.thread = std::thread([&worker, work = std::move(work)] {
            work();
            worker.finished = true;
        });
    }

    void shutdown() override {
        std::lock_guard lock(mutex_);
        for (Worker& worker : workers_) {
            if (worker.thread.joinable()) worker.thread.join();
        }
        workers_.clear();
    }

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> finished{false};
    };
    std::mutex mutex_;
    std::list<Worker> workers_;
};

// The library's stream over one accepted socket, with bounded waits that also end on stop; over
// TLS when given a session whose handshake is done.
class HttpServer::SocketStream final : public httplib::Stream {
public:
    SocketStream(int socket, std::stop_token stop, SSL* tls)
        : socket_(socket), stop_(std::move(stop)), tls_(tls) {}

    // Bytes already read from the socket: ours, or decrypted ones the TLS session holds.
    bool hasBufferedInput() const { return begin_ < end_ || (tls_ && SSL_pending(tls_) > 0); }

    bool is_readable() const override {
        return hasBufferedInput() || waitForSocket(socket_, POLLIN, kReadTimeout, stop_);
    }
    bool is_writable() const override { return waitForSocket(socket_, POLLOUT, kWriteTimeout, stop_); }

    ssize_t read(char* data, size_t size) override {
        if (!hasBufferedInput()) {
            if (!waitForSocket(socket_, POLLIN, kReadTimeout, stop_)) return -1;
            if (size >= buffer_.size()) return receive(data, size);
            const ssize_t got = receive(buffer_.data(), buffer_.size());
            if (got <= 0) return got;
            begin_ = 0;
            end_ = static_cast<std::size_t>(got);
        }
        const std::size_t count = std::min(size, end_ - begin_);
        std::memcpy(data, buffer_.data() + begin_, count);
        begin_ += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* data, size_t size) override {
        if (!waitForSocket(socket_, POLLOUT, kWriteTimeout, stop_)) return -1;
        if (tls_) {
            const int sent = SSL_write(tls_, data, static_cast<int>(std::min<size_t>(size, INT32_MAX)));
            return sent > 0 ? sent : -1;
        }
        ssize_t sent;
        do {
            sent = ::send(socket_, data, size, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        addressOf(socket_, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        addressOf(socket_, false, ip, port);
    }
    socket_t socket() const override { return socket_; }

private:
    ssize_t receive(char* data, size_t size) {
        if (tls_) {
            const int got = SSL_read(tls_, data, static_cast<int>(std::min<size_t>(size, INT32_MAX)));
            if (got > 0) return got;
            return SSL_get_error(tls_, got) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
        }
        ssize_t got;
        do {
            got = ::recv(socket_, data, size, 0);
        } while (got < 0 && errno == EINTR);
        return got;
    }

    int socket_;
    std::stop_token stop_;
    SSL* tls_;
    std::array<char, 4096> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

bool Connection::peerClosed() const {
    pollfd entry{socket_, POLLRDHUP, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void Connection::abandon() const { ::shutdown(socket_, SHUT_RDWR); }

HttpServer::HttpServer(std::stop_token stop)
    : stop_(std::move(stop)), server_(std::make_unique<Server>(*this)) {
    server_->new_task_queue = [] { return new ConnectionThreads(); };
    server_->set_keep_alive_timeout(kKeepAliveSeconds);
    server_->set_keep_alive_max_count(kKeepAliveMaxRequests);
}

HttpServer::~HttpServer() { stop(); }

void HttpServer::route(const std::string& pattern, Handler handler) {
    const httplib::Server::Handler wrapped =
        [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
            handler(request, response, currentConnection());
        };
    server_->Get(pattern, wrapped);  // also HEAD
    server_->Post(pattern, wrapped);
    server_->Put(pattern, wrapped);
    server_->Patch(pattern, wrapped);
    server_->Delete(pattern, wrapped);
    server_->Options(pattern, wrapped);
}

bool HttpServer::useTls(const std::string& certificatePem, const std::string& privateKeyPem,
                        std::string& error) {
    const auto fail = [&error](const char* step) {
        const unsigned long code = ERR_get_error();
        char text[256] = {};
        if (code != 0) ERR_error_string_n(code, text, sizeof text);
        error = std::string("TLS ") + step + (code != 0 ? std::string(": ") + text : std::string());
        return false;
    };
    std::unique_ptr<SSL_CTX, TlsContextFree> context(SSL_CTX_new(TLS_server_method()));
    if (!context || SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) != 1) return fail("context");

    BIO* certificateText = BIO_new_mem_buf(certificatePem.data(), static_cast<int>(certificatePem.size()));
    X509* certificate = certificateText ? PEM_read_bio_X509(certificateText, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(certificateText);
    const bool certificateTaken = certificate && SSL_CTX_use_certificate(context.get(), certificate) == 1;
    X509_free(certificate);
    if (!certificateTaken) return fail("certificate");

    BIO* keyText = BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size()));
    EVP_PKEY* key = keyText ? PEM_read_bio_PrivateKey(keyText, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(keyText);
    const bool keyTaken = key && SSL_CTX_use_PrivateKey(context.get(), key) == 1;
    EVP_PKEY_free(key);
    if (!keyTaken || SSL_CTX_check_private_key(context.get()) != 1) return fail("key");

    tls_ = std::move(context);
    return true;
}

bool HttpServer::listen(int port) {
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
        return port_ > 0;
    }
    if (!server_->bind_to_port("127.0.0.1", port)) return false;
    port_ = port;
    return true;
}

void HttpServer::start() {
    route("[\\s\\S]*", [](const httplib::Request&, httplib::Response& response, const Connection&) {
        response.status = 404;
        response.set_content("Not Found", "text/plain");
    });
    listener_ = std::thread([this] {
        server_->listen_after_bind();
        listenerEnded_ = true;
    });
    // Report ready only once the accept loop runs, so that a stop right after it is not lost.
    while (!server_->is_running() && !listenerEnded_) std::this_thread::sleep_for(milliseconds(1));
}

void HttpServer::stop() {
    if (!listener_.joinable()) return;
    server_->stop();
    listener_.join();
}

void HttpServer::serveConnection(int socket) {
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    Connection connection(socket);
    {
        std::lock_guard lock(connectionsMutex_);
        connections_[std::this_thread::get_id()] = &connection;
    }
    SSL* tls = tls_ ? acceptTls(socket) : nullptr;
    SocketStream stream(socket, stop_, tls);
    for (std::size_t served = 0; (tls || !tls_) && served < kKeepAliveMaxRequests; ++served) {
        if (!stream.hasBufferedInput() &&
            !waitForSocket(socket, POLLIN, milliseconds(kKeepAliveSeconds * 1000), stop_)) {
            break;
        }
        bool clientClosing = false;
        if (!server_->serveRequest(stream, served + 1 == kKeepAliveMaxRequests, clientClosing) ||
            clientClosing) {
            break;
        }
    }
    {
        std::lock_guard lock(connectionsMutex_);
        connections_.erase(std::this_thread::get_id());
    }
    if (tls) {
        SSL_shutdown(tls);
        SSL_free(tls);
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

SSL* HttpServer::acceptTls(int socket) {
    // The handshake runs on the blocking socket; the socket's own time-outs bound it, so a client
    // that never finishes it cannot hold the connection's thread past a stop for long.
    const timeval timeout{static_cast<time_t>(kReadTimeout.count() / 1000), 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (!waitForSocket(socket, POLLIN, kReadTimeout, stop_)) return nullptr;
    SSL* tls = SSL_new(tls_.get());
    if (!tls) return nullptr;
    if (SSL_set_fd(tls, socket) != 1 || SSL_accept(tls) != 1) {
        // A client that refuses the certificate ends here: nothing is served on this connection.
        ERR_clear_error();
        SSL_free(tls);
        return nullptr;
    }
    return tls;
}

void HttpServer::prepareRequest(httplib::Request& request) {
    if (requestLog_) std::fputs(loggedRequestLine(request).c_str(), stderr);
    Connection& connection = currentConnection();
    connection.sentMethod_ = request.method;
    connection.sentHeaders_ = request.headers;
    for (const char* name : kLibraryHeaders) {
        // The library's own entry is the last of its name; one the client sent stays.
        const auto [first, last] = connection.sentHeaders_.equal_range(name);
        if (first != last) connection.sentHeaders_.erase(std::prev(last));
    }

    // Answers go out byte for byte as asked: the library would otherwise compress them for clients
    // that accept it, and cut them to a requested range.
    request.headers.erase("Accept-Encoding");
    request.ranges.clear();
    // Bodies stay as sent: the library would otherwise decode forms into the query parameters and
    // take multipart bodies apart.
    if (request.has_header("Content-Type")) {
        request.headers.erase("Content-Type");
        request.set_header("Content-Type", "application/octet-stream");
    }
    // The library reads a body only for the methods that usually carry one; any other method that
    // comes with a body is read as POST (the handlers see the method as sent). HEAD answers carry no
    // body, so a HEAD is never turned into a POST.
    const bool hasBody = request.get_header_value<std::uint64_t>("Content-Length") > 0 ||
                         request.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
    if (hasBody && request.method != "POST" && request.method != "PUT" && request.method != "PATCH" &&
        request.method != "HEAD") {
        request.method = "POST";
    }
}

Connection& HttpServer::currentConnection() const {
    std::lock_guard lock(connectionsMutex_);
    return *connections_.at(std::this_thread::get_id());
}

}  // namespace marketsim
