#pragma once

// A stand-in for the web-view host: the host's command server on a thread of its own (as the real
// host serves from its own process), recording every execute and answering "txtAddress" with the
// last "openURL" address, or with an address the test sets.

#include "webview/WebViewLink.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <mutex>

namespace zentor::test {

class StandInHost {
public:
    explicit StandInHost(const QString& name) {
        thread_.start();
        server_ = new webview::LinkServer(
            [this](const QString& command) {
                std::lock_guard lock(mutex_);
                commands_.append(command);
                if (command.startsWith(QStringLiteral("openURL#"))) address_ = command.mid(8);
            },
            [this](const QString& item) {
                std::lock_guard lock(mutex_);
                return item == QLatin1String(webview::kAddressItem) ? address_ : QStringLiteral("?");
            });
        server_->moveToThread(&thread_);
        QMetaObject::invokeMethod(
            server_, [this, name] { listened_ = server_->listen(name); }, Qt::BlockingQueuedConnection);
    }
    ~StandInHost() {
        QMetaObject::invokeMethod(
            server_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    StandInHost(const StandInHost&) = delete;
    StandInHost& operator=(const StandInHost&) = delete;

    webview::LinkServer::ListenResult listened() const { return listened_; }
    QStringList commands() {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    // The page the "browser" is on from now.
    void setAddress(const QString& address) {
        std::lock_guard lock(mutex_);
        address_ = address;
    }

private:
    QThread thread_;
    webview::LinkServer* server_ = nullptr;
    webview::LinkServer::ListenResult listened_ = webview::LinkServer::ListenResult::Failed;
    std::mutex mutex_;
    QStringList commands_;
    QString address_ = QStringLiteral("https://start.example/");
};

}  // namespace zentor::test
