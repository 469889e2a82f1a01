#pragma once

#include "account/AccountPrompts.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace zentor {

class Clock;
class EventPump;
class HttpConnector;
class TransferControls;

// One file on a web server and where it goes: the address is strDomain followed by strURL.
struct DownloadRequest {
    QString strDomain;
    QString strURL;
    QString strPort = QStringLiteral("80");
    QString strUserName;
    QString strPassword;
    QString strFileName;      // the name the dialog shows
    QString strSaveLocation;  // the local file written and compared with
};

// The two operations every caller of a single-file download uses.
class FileFetcher {
public:
    virtual ~FileFetcher() = default;
    // True when the server announced the file's size and it differs from the local file's length.
    virtual bool CheckNewFile(const DownloadRequest& request) = 0;
    // "Success", "Failed", or the empty text when the transfer never settled an outcome.
    virtual QString GetDownload(const DownloadRequest& request) = 0;
};

// What the download dialog shows while a download runs.
class DownloadProgress {
public:
    virtual ~DownloadProgress() = default;
    virtual void ShowProgress() = 0;  // shown, modeless, over the main window
    virtual void HideProgress() = 0;  // unloaded at the end of the operation
    virtual void SetFileName(const QString& text) = 0;
    virtual void SetStatus(const QString& text) = 0;
    virtual QString Status() const = 0;
    virtual void SetFileSize(const QString& text) = 0;
    virtual void SetRate(const QString& text) = 0;
    virtual void SetPercent(int percent) = 0;  // the bar and the percentage label
    virtual void SetCaption(const QString& text) = 0;
};

// The file download behind the dialog: a fresh HttpConnector per operation, its reports passed on
// to the attached progress view, the saved length checked against the announced size. One
// download runs at a time; a second request while one runs is refused with the empty text.
class FileDownload final : public FileFetcher {
public:
    // `supportText` gives the support contact shown after "For support: " in failure messages.
    FileDownload(std::shared_ptr<TransferControls> controls, AccountPrompts& prompts,
                 std::function<QString()> supportText, QString appName, const Clock& clock, EventPump& pump);
    ~FileDownload() override;

    void setView(DownloadProgress* view) { view_ = view; }

    bool CheckNewFile(const DownloadRequest& request) override;
    QString GetDownload(const DownloadRequest& request) override;

    // The Cancel button: asks the trader, and on "Quit" stops the running download before its next
    // block; GetDownload then deletes the partial file and answers "Failed" without a message.
    void CmdCancel();

    bool running() const { return running_; }
    qint32 expectedSize() const { return expectedSize_; }

    static QString FormatBytes(double value);
    static QString SizeText(qint32 expected, qint32 received);          // "2 MB  |  1.5 MB"
    static QString PercentCaption(int percent, const QString& status);  // "[42%] - Downloading..."

private:
    void configure(HttpConnector& http, const DownloadRequest& request) const;
    void connectReports(HttpConnector& http);

    std::shared_ptr<TransferControls> controls_;
    AccountPrompts& prompts_;
    std::function<QString()> supportText_;
    QString appName_;
    const Clock& clock_;
    EventPump& pump_;
    DownloadProgress* view_ = nullptr;
    HttpConnector* http_ = nullptr;  // the running download's connector
    bool running_ = false;
    qint32 expectedSize_ = 0;
};

}  // namespace zentor
