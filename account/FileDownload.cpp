/*
 * Downloads one file at a time through a connector created for the operation and judges the result
 * by comparing the saved file's length with the size the server announced. GetDownload configures
 * the connector, passes its signals to a progress view, runs the transfer and then turns the
 * connector's last error text into "Success", "Failed" or an empty text. Events are handled during
 * the transfer, so CmdCancel can reach the running connector through http_. CheckNewFile makes the
 * same length comparison without downloading and shares expectedSize_ with GetDownload, which is
 * why neither starts while running_ is set.
 */
#include "account/FileDownload.h"

#include "base/MdlCommFunction.h"
#include "components/requests/http/HttpConnector.h"
#include "platform/Basic.h"
#include "platform/FileIo.h"

#include <QFile>
#include <QFileInfo>

namespace zentor {

namespace {

// A missing file gives -1 rather than 0, which keeps it apart from an existing empty file.
qint64 localLength(const QString& path) { return fileio::fileExists(path) ? QFileInfo(path).size() : -1; }

// Nothing shown when no view is attached (the size query and headless callers).
class NoProgress final : public DownloadProgress {
public:
    void ShowProgress() override {}
    void HideProgress() override {}
    void SetFileName(const QString&) override {}
    // The text is kept although nothing is shown, because the percent report reads the status back
    // to build its caption.
    void SetStatus(const QString& text) override { status_ = text; }
    QString Status() const override { return status_; }
    void SetFileSize(const QString&) override {}
    void SetRate(const QString&) override {}
    void SetPercent(int) override {}
    void SetCaption(const QString&) override {}

private:
    QString status_;
};

}  // namespace

// Prompts, clock and pump are held by reference and must outlive this object.
FileDownload::FileDownload(std::shared_ptr<TransferControls> controls, AccountPrompts& prompts,
                           std::function<QString()> supportText, QString appName, const Clock& clock,
                           EventPump& pump)
    : controls_(std::move(controls)),
      prompts_(prompts),
      supportText_(std::move(supportText)),
      appName_(std::move(appName)),
      clock_(clock),
      pump_(pump) {}

FileDownload::~FileDownload() = default;

QString FileDownload::FormatBytes(double value) { return HttpConnector::FormatBytes(value); }

QString FileDownload::SizeText(qint32 expected, qint32 received) {
    return FormatBytes(expected) + QStringLiteral("  |  ") + FormatBytes(received);
}

QString FileDownload::PercentCaption(int percent, const QString& status) {
    return QStringLiteral("[") + QString::number(percent) + QStringLiteral("%] - ") + status;
}

void FileDownload::configure(HttpConnector& http, const DownloadRequest& request) const {
    http.setDomain(request.strDomain);
    http.setUrlPath(request.strURL);
    // A port text that is not a whole number becomes 0 instead of stopping the configuration.
    http.setPort(basic::strictWholeNumber(request.strPort).value_or(0));
    http.setUserName(request.strUserName);
    http.setPassword(request.strPassword);
    http.setSaveLocation(request.strSaveLocation);
}

// Refused during a download because it would overwrite expectedSize_, which GetDownload compares
// with the saved length at the end.
bool FileDownload::CheckNewFile(const DownloadRequest& request) {
    if (running_) return false;
    HttpConnector http(controls_);
    configure(http, request);
    expectedSize_ = http.GetDownloadFileSize();
    // A failed size query answers false, the same as "nothing new", so callers cannot tell the two
    // apart.
    if (http.GetLastErrorText() != QStringLiteral("Success")) return false;
    return localLength(request.strSaveLocation) != expectedSize_;
}

// Needs view_ to be set. The lambdas hold the view by reference, so it must live as long as the
// connector.
void FileDownload::connectReports(HttpConnector& http) {
    DownloadProgress& view = *view_;
    QObject::connect(&http, &HttpConnector::StatusChange,
                     [&view](const QString& text) { view.SetStatus(text); });
    QObject::connect(&http, &HttpConnector::HttpComplete,
                     [&view](const QString& text) { view.SetStatus(text); });
    QObject::connect(&http, &HttpConnector::RateTransfer,
                     [&view](const QString& text) { view.SetRate(text); });
    // The size stored here is the one the finished file is checked against, besides being the
    // first half of the later size text.
    QObject::connect(&http, &HttpConnector::FileSizeBytes, [this, &view](qint32 bytes) {
        expectedSize_ = bytes;
        view.SetFileSize(FormatBytes(bytes));
    });
    QObject::connect(&http, &HttpConnector::RecievedBytes,
                     [this, &view](qint32 bytes) { view.SetFileSize(SizeText(expectedSize_, bytes)); });
    QObject::connect(&http, &HttpConnector::Percent, [this, &view](qint32 percent) {
        view.SetPercent(percent);
        view.SetCaption(PercentCaption(percent, view.Status()));
        // Runs waiting events in the middle of the transfer, so the view repaints and a press of
        // Cancel can be handled.
        pump_.pump(0);
    });
}

QString FileDownload::GetDownload(const DownloadRequest& request) {
    // The dialog keeps the user interface live, so a second request can arrive while one runs.
    if (running_) return {};
    // Declared before the connector so that it is destroyed after it; the connector's reports
    // refer to this view.
    NoProgress hidden;
    if (view_ == nullptr) view_ = &hidden;
    DownloadProgress& view = *view_;

    running_ = true;
    view.SetFileName(request.strFileName);
    HttpConnector http(controls_);
    http_ = &http;
    view.ShowProgress();
    configure(http, request);
    connectReports(http);
    http.ReqDownloadFile();

    QString result;
    const QString outcome = http.GetLastErrorText();
    const QString support = QStringLiteral("\nFor support: ") + (supportText_ ? supportText_() : QString());
    if (outcome == QStringLiteral("Success")) {
        // The connector's success is not enough: with 2048 bytes announced and 2000 saved, the
        // file is deleted and the result is "Failed".
        if (localLength(request.strSaveLocation) == expectedSize_) {
            result = QStringLiteral("Success");
        } else {
            QFile::remove(request.strSaveLocation);
            result = QStringLiteral("Failed");
            prompts_.MsgBox(QStringLiteral("There was a problem runing the download.") + support,
                            MsgIcon::Critical, appName_);
        }
    } else if (!outcome.isEmpty()) {
        QFile::remove(request.strSaveLocation);
        result = QStringLiteral("Failed");
        // A cancelled transfer is also "Failed" and loses its partial file, but the trader asked
        // for it and gets no message. An empty outcome skips this whole branch: no file is removed
        // and the result stays empty.
        if (outcome.toUpper() != QStringLiteral("CANCELLED"))
            prompts_.MsgBox(
                QStringLiteral("There was a problem runing the download, Please try again.") + support,
                MsgIcon::Critical, appName_);
    }

    // The connector is a local object, so the pointer must be cleared before it goes; CmdCancel
    // tests it for null.
    http_ = nullptr;
    view.HideProgress();
    // Detaches the local view, which would otherwise leave view_ dangling after the return.
    if (view_ == &hidden) view_ = nullptr;
    running_ = false;
    return result;
}

void FileDownload::CmdCancel() {
    const int button = prompts_.MsgCstm(QStringLiteral("Are you sure you want to quit without any download?"),
                                        QStringLiteral("Quit download!"),
                                        {QStringLiteral("Quit"), QStringLiteral("Continue")}, 1);
    // The connector is tested after the question, since the download may have ended while the box
    // was open. Closing the box gives 0 and "Continue" gives 2; both let the download go on.
    if (button != 1 || http_ == nullptr) return;
    if (view_ != nullptr) {
        view_->SetCaption(QStringLiteral("cancelled"));
        view_->SetStatus(QStringLiteral("cancelled"));
    }
    http_->setCancel(true);
    // Events run during this wait and the download may finish in it, so http_ is not used
    // afterwards.
    MdlCommFunction::WaitMs(250, clock_, pump_);
}

}  // namespace zentor
