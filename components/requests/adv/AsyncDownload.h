#pragma once

#include "components/requests/TlsTrust.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <map>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace zentor {

// The record of one asynchronous read, as DownloadProgress and DownloadComplete hand it over.
struct AsyncProperty {
    static constexpr int kByteArray = 2;  // the only kind of value a read produces

    // Status codes of a read.
    static constexpr int kStatusFailed = 0;     // ended without the whole answer (see AsyncDownload)
    static constexpr int kStatusReading = 5;    // data is arriving
    static constexpr int kStatusEndOfData = 6;  // the whole answer has arrived

    QString key;  // the read's key: the URL unless Download was given another key
    int kind = kByteArray;
    QByteArray value;          // the bytes read so far
    qint32 bytesRead = 0;      // the length of `value`
    qint32 bytesExpected = 0;  // the length the server announced; 0 when it announced none
    int statusCode = kStatusReading;
    // The answer's HTTP "Date" header as the server sent it (the moment it answered); empty
    // without one and before the read completes.
    QByteArray serverDate;
};

// Downloads URLs into memory without blocking its caller and keeps the list of the URLs being read.
//
// Every event is a signal raised from the owning thread's event loop, never inside the call that
// caused it: Download posts its DownloadFailed or DownloadCount, and the reads report progress and
// completion as their data arrives. A host therefore has to keep processing events while it waits.
//
// A read ends in DownloadComplete. Its status code is kStatusEndOfData when the whole answer
// arrived with a success status; it is kStatusFailed when the server answered with an error status
// (the error page is still in the record), when the connection failed or broke, or when nothing
// arrived for the time-out (15 s unless set otherwise, measured on the clock's monotonic time and
// restarted by every arrival of data). A cancelled read raises no event. Every read goes to the
// server, never to a cache.
//
// Belongs to the thread that created it; it has no lock. A handler must not delete the control
// directly (deleteLater is fine).
class AsyncDownload : public QObject {
    Q_OBJECT

public:
    // The refusal of a URL that is already being read.
    static constexpr qint32 kErrDuplicateUrl = static_cast<qint32>(0x80040000u);
    static constexpr auto kDuplicateUrlText = "Download with this URL already exists. What to do?";
    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};

    explicit AsyncDownload(QObject* parent = nullptr, std::shared_ptr<Clock> clock = nullptr);
    // Cancels every read still running.
    ~AsyncDownload() override;

    // The authorities the HTTPS reads trust besides the system's; for the reads started afterwards.
    void setTlsTrust(TlsTrust trust) { trust_ = std::move(trust); }

    // The URLs being read, one entry each, looked up without regard to case.
    QStringList CurrentDownloads() const { return downloads_; }
    void setCurrentDownloads(const QStringList& downloads) { downloads_ = downloads; }

    // The monotonic millisecond count as a wrapping 32-bit number.
    qint32 Duration() const;

    // Starts reading xURL; true when the read started. With ExistsDownloadCancel, a read of the same
    // URL is cancelled first; otherwise a URL that is still being read is refused. A refusal (also a
    // URL that cannot be read, or a key that another read already uses) posts DownloadFailed and
    // gives false; a start posts DownloadCount.
    Q_INVOKABLE bool Download(const QString& xURL, bool ExistsDownloadCancel = false,
                              const QString& mKey = {});

    // Cancels the read of a current URL and forgets the URL; no event. Other URLs are ignored.
    Q_INVOKABLE void CancelDownload(const QString& xURL);

    // Writes a byte-array record's bytes to the file, replacing it; false without bytes (the file is
    // then left as it is) or when the file cannot be written.
    bool SaveAs(const AsyncProperty& AsyncProp, const QString& FileName) const;

    // True while the URL is in CurrentDownloads (also during its DownloadComplete).
    Q_INVOKABLE bool GetURLCurDownloads(const QString& URL) const;

    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

Q_SIGNALS:
    void DownloadProgress(const zentor::AsyncProperty& x, float percent);
    void DownloadComplete(const zentor::AsyncProperty& x);
    void DownloadFailed(qint32 ErrNum, const QString& ErrDesc);
    void DownloadCount(qint32 DownloadCount);

private:
    struct Read {
        quint64 serial = 0;  // tells a read from an earlier one under the same key
        QNetworkReply* reply = nullptr;
        QByteArray data;
        qint32 expected = 0;
        std::chrono::milliseconds deadline{0};  // restarted by every arrival of data
        bool timedOut = false;
        QByteArray serverDate;
    };

    qsizetype indexOf(const QString& url) const;
    void postFailure(qint32 number, const QString& description);
    void postCount();
    Read* current(const QString& key, quint64 serial);
    void onProgress(const QString& key, quint64 serial);
    void onFinished(const QString& key, quint64 serial);
    void checkTimeouts();
    void finish(const QString& key, bool whole);
    void dropReply(QNetworkReply* reply);

    std::shared_ptr<Clock> clock_;
    TlsTrust trust_;
    std::chrono::milliseconds timeout_{kDefaultTimeout};
    QNetworkAccessManager* manager_;
    QTimer* watchdog_;
    QStringList downloads_;
    std::map<QString, Read> reads_;  // by read key, compared exactly
    quint64 lastSerial_ = 0;
};

}  // namespace zentor
