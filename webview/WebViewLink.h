#pragma once

// The conversation between the workstation and the web-view host program (ZentorWebView): one
// local server per user and data root, reachable by that user only, one line of text per message.
// A line "VERB#ARG" is an execute command; the host runs the verbs it knows and ignores the rest,
// and never answers an execute. A line "Request#<item>" asks for an item's current text, which the
// host writes back as one line on the same connection ("txtAddress": the page address). Lines of
// one connection are handled in order, so a request's answer also confirms every execute sent
// before it.

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace zentor::webview {

// The program's name as the server is named after it.
inline constexpr char kHostProgramName[] = "ZentorWebView";
// The application title the host answers under.
inline constexpr char kApplicationTitle[] = "Zentor WebView 2.0";
// The item that carries the browser's current page address.
inline constexpr char kAddressItem[] = "txtAddress";
// The longest line either side accepts; a peer that sends more without a line end is dropped.
inline constexpr int kMaxLineBytes = 64 * 1024;

// The socket path of the host serving `dataRoot`.
QString HostServerName(const QString& dataRoot);

// The host side: listens, hands execute lines to `execute` and answers item requests from `item`.
class LinkServer : public QObject {
    Q_OBJECT
public:
    using ExecuteHandler = std::function<void(const QString& command)>;
    using ItemReader = std::function<QString(const QString& item)>;

    LinkServer(ExecuteHandler execute, ItemReader item, QObject* parent = nullptr);
    ~LinkServer() override;

    enum class ListenResult { Listening, AlreadyServed, Failed };
    // Owner-only access. AlreadyServed when a live host answers under that name (this copy must
    // not take it over); a socket left behind by a host that died is removed first.
    ListenResult listen(const QString& serverName);
    bool isListening() const;

private:
    void acceptPending();
    void readLines(QLocalSocket* socket);

    ExecuteHandler execute_;
    ItemReader item_;
    QLocalServer* server_;
};

// The workstation side: one kept connection (the link) to the host.
class LinkClient {
public:
    LinkClient();
    ~LinkClient();
    LinkClient(const LinkClient&) = delete;
    LinkClient& operator=(const LinkClient&) = delete;

    // True when a host accepts a connection under that name within the time-out (the connection
    // is closed again).
    static bool HostAnswers(const QString& serverName, std::chrono::milliseconds timeout);

    // Opens the link; false when no host answers in time.
    bool Link(const QString& serverName, std::chrono::milliseconds timeout);
    bool IsLinked() const;
    void Unlink();

    // Hands one execute line over; false when the link is down or the line cannot be sent (a line
    // end inside it, or longer than the limit).
    bool Execute(const QString& command, std::chrono::milliseconds timeout);
    // The item's text, or nothing when the host does not answer in time (the link is then dropped,
    // so a late answer never passes for the next one).
    std::optional<QString> Request(const QString& item, std::chrono::milliseconds timeout);

private:
    std::unique_ptr<QLocalSocket> socket_;
};

}  // namespace zentor::webview
