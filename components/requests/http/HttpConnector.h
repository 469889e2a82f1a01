#pragma once

#include "components/requests/http/TransferClient.h"

#include <QString>
#include <memory>

namespace zentor {

// Downloads one file into a local file with progress events (ReqDownloadFile), fetches the text
// behind a URL (ReqDownloadURL) and asks the length a server announces for a file
// (GetDownloadFileSize). The address of every request is Domain followed by UrlPath; each request
// overwrites the URL field with it, so GetURL reads the last address requested.
//
// Every method is synchronous and pumps the thread's messages while it waits, so the caller's
// windows stay live and a handler may set Cancel or call into the library again. The events are
// raised on the calling thread inside the method call. Nothing is ever thrown: the outcome shows in
// the result, GetLastErrorText / GetLastErrorCode and the StatusChange texts.
//
// Time-outs: 20 s for ReqDownloadFile and GetDownloadFileSize (for the answer's headers, and for
// each chunk of the body), 10 s for ReqDownloadURL, on the clock of the transfer-control set.
class HttpConnector : public TransferClient {
    Q_OBJECT
    Q_PROPERTY(QString GetStatus READ GetStatus)
    Q_PROPERTY(qint32 GetFileSize READ GetFileSize)
    Q_PROPERTY(qint32 GetPercent READ GetPercent)
    Q_PROPERTY(QString GetSaveLocation READ GetSaveLocation)

public:
    explicit HttpConnector(std::shared_ptr<TransferControls> controls = nullptr, QObject* parent = nullptr);

    QString GetStatus() const { return status_; }
    qint32 GetFileSize() const { return fileSize_; }
    qint32 GetPercent() const { return percent_; }
    QString GetSaveLocation() const { return saveLocation_; }

    // True stops a running ReqDownloadFile before its next chunk; each download clears it first.
    void setCancel(bool value) { cancel_ = value; }
    void setSaveLocation(const QString& value) { saveLocation_ = value; }

    // Downloads into the save location (deleted first). True only when the server answered 200; the
    // body is stored whatever the status. A cancel, or another request taking over the transfer
    // control, leaves the bytes received so far with "Cancelled" / 4.
    Q_INVOKABLE bool ReqDownloadFile();
    // The text behind the address, whatever the status; empty when nothing arrived.
    Q_INVOKABLE QString ReqDownloadURL();
    // The announced "Content-Length"; the body is not transferred. 0 for 404 and when no answer came.
    Q_INVOKABLE qint32 GetDownloadFileSize();

    // A transfer rate in bytes per second as the progress display words it: "12 Bytes", "1.5 KB",
    // "2.25 MB"; empty outside 0 to 1 GB and in the gaps between the units' ranges.
    static QString FormatBytes(double value);

Q_SIGNALS:
    void HttpComplete(const QString& lpComplete);
    void StatusChange(const QString& lpStatus);
    void Percent(qint32 lPercent);
    void FileSizeBytes(qint32 lpumBYTES);
    void RecievedBytes(qint32 lpumBYTES);
    void RateTransfer(const QString& lpRate);

private:
    Transfer& prepare(Transfer& transfer, int timeoutSeconds);
    qint32 waitForAnnouncedLength(Transfer& transfer, Transfer::Ticket ticket, QString& headerText);
    int evaluateStatus(const QString& headerText, Transfer& transfer);
    void serverNotFound(Transfer& transfer);
    double seconds() const;

    QString saveLocation_;
    bool cancel_ = false;
    QString status_;
    qint32 fileSize_ = 0;
    qint32 percent_ = 0;
};

}  // namespace zentor
