#pragma once

// The simulator's HTTP server on 127.0.0.1, on cpp-httplib. It adds to the library what a faithful
// test server needs:
// - every request is answered as sent: bodies of any method are read (GET with a body too), bodies
//   are never decoded as forms or multipart, Range is ignored and answers are never compressed;
// - handlers see the method and headers exactly as sent;
// - a handler can tell whether its client has gone, and can drop the connection without answering;
// - each connection gets its own thread, so held and slow requests never starve the others;
// - everything waits in short slices and ends promptly once a stop is requested;
// - it can speak TLS (useTls): the same routes over HTTPS, for the tests of what the workstation
//   accepts only from a verified server.
// The route files (TestRoutes, VendorRoutes, later the brokers' APIs) register their handlers here.

#include <httplib.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace marketsim {

// The connection a request came on, and the request as the client sent it.
class Connection {
public:
    explicit Connection(int socket) : socket_(socket) {}

    const std::string& sentMethod() const { return sentMethod_; }
    const httplib::Headers& sentHeaders() const { return sentHeaders_; }

    // True once the client has closed or reset the connection.
    bool peerClosed() const;
    // Ends the connection without an answer: whatever the handler leaves is never sent.
    void abandon() const;

private:
    friend class HttpServer;
    int socket_;
    std::string sentMethod_;
    httplib::Headers sentHeaders_;
};

class HttpServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&, const Connection&)>;

    explicit HttpServer(std::stop_token stop);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Serves every method on paths that fully match the pattern (ECMAScript regex); earlier routes win.
    void route(const std::string& pattern, Handler handler);

    // Serves every connection over TLS with this certificate and key (PEM); call before start. False,
    // with the reason in error, when OpenSSL refuses them.
    bool useTls(const std::string& certificatePem, const std::string& privateKeyPem, std::string& error);
    bool tls() const { return tls_ != nullptr; }

    // Binds 127.0.0.1 on the port (0: a free one); false when that fails.
    bool listen(int port);
    int port() const { return port_; }
    // Serves on a thread of its own; returns once the server accepts connections. Unknown paths get
    // 404 "Not Found".
    void start();
    void stop();

    std::stop_token stopToken() const { return stop_; }

    // Writes every request line to stderr (a password value in the query masked); off by default.
    void setRequestLog(bool on) { requestLog_ = on; }

private:
    class Server;
    class ConnectionThreads;
    class SocketStream;

    void serveConnection(int socket);
    // The TLS session of an accepted connection once its handshake is done; null when it failed.
    SSL* acceptTls(int socket);
    void prepareRequest(httplib::Request& request);
    Connection& currentConnection() const;

    struct TlsContextFree {
        void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
    };

    std::stop_token stop_;
    std::unique_ptr<SSL_CTX, TlsContextFree> tls_;
    std::unique_ptr<Server> server_;
    std::thread listener_;
    std::atomic<bool> listenerEnded_{false};
    int port_ = -1;
    bool requestLog_ = false;

    mutable std::mutex connectionsMutex_;
    std::map<std::thread::id, Connection*> connections_;  // the connection each serving thread is on
};

}  // namespace marketsim
