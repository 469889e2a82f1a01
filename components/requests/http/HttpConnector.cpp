/*
 * Downloads an address to a file in chunks, fetches one as text, or asks only for its announced
 * length, reporting each stage by signals. Each of these calls loads a control through prepare,
 * runs the transfer and lets evaluateStatus turn the answer's status into the last error. Events
 * are pumped during the calls, so handlers can run in the middle of them. The file and size
 * requests therefore hold the ticket from Execute and check it before they rely on the shared
 * control.
 */
#include "components/requests/http/HttpConnector.h"

#include "platform/Basic.h"
#include "platform/FileIo.h"

#include <QFile>
#include <algorithm>
#include <limits>
#include <optional>

namespace zentor {

namespace {

constexpr int kDownloadTimeoutSeconds = 20;
constexpr int kUrlTimeoutSeconds = 10;
constexpr int kHeaderWaitSliceMs = 5;
constexpr qsizetype kChunkBytes = 1024;
constexpr qint32 kCancelledCode = 4;
constexpr qint32 kTimedOutCode = 408;

// One status code with its wording; cancelsTransfer decides whether evaluateStatus also cancels
// the control after recording the error.
struct StatusRow {
    int code;
    const char* text;
    bool cancelsTransfer;
};

// The answers the download dialog words for the trader; a 502 lets the transfer run on.
constexpr StatusRow kErrorRows[] = {
    {400, "Bad request", true},
    {401, "Unauthorized access", true},
    {402, "Payment required", true},
    {403, "Access denied", true},
    {404, "File not found", true},
    {405, "Method not allowed", true},
    {406, "Not acceptable (encoding)", true},
    {407, "Proxy authentication required", true},
    {408, "Request timed out", true},
    {500, "Internal server error", true},
    {502, "Service temporarily overloaded", false},
    {503, "Service unavailable", true},
    {0, "Server not found", false},
};

// Rounds to a 32-bit integer, or gives nothing when the value does not fit. The range is tested
// before the cast because converting an out-of-range double is undefined; the test is written
// negated so that NaN, which fails both comparisons, is refused too.
std::optional<qint32> fit32(double value) {
    const double r = basic::roundHalfEven(value, 0);
    if (!(r >= std::numeric_limits<qint32>::min() && r <= std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return static_cast<qint32>(r);
}

// Only the upper end is limited, since the callers pass sizes, which are not negative. A count
// past 2147483647 is reported as 2147483647.
qint32 clamp32(qint64 value) {
    return static_cast<qint32>(std::min<qint64>(value, std::numeric_limits<qint32>::max()));
}

}  // namespace

HttpConnector::HttpConnector(std::shared_ptr<TransferControls> controls, QObject* parent)
    : TransferClient(std::move(controls), parent) {}

double HttpConnector::seconds() const {
    return static_cast<double>(controls_->clock().monotonic().count()) / 1000.0;
}

// Clears the last error of the previous call, so a caller that returns early without setting one
// leaves code 0 and empty text. The address is read back from the control after Prepare, and
// callers test that one for emptiness.
Transfer& HttpConnector::prepare(Transfer& transfer, int timeoutSeconds) {
    transfer.Prepare(login_, domain_ + urlPath_, timeoutSeconds);
    lastErrorText_.clear();
    lastErrorCode_ = 0;
    url_ = transfer.URL();
    return transfer;
}

// Pumps events until the control stops executing or the ticket is no longer current, then fills
// headerText. The result 0 means that no usable length is known: no header, or a length that does
// not fit, such as 3000000000.
qint32 HttpConnector::waitForAnnouncedLength(Transfer& transfer, Transfer::Ticket ticket,
                                             QString& headerText) {
    while (transfer.IsCurrent(ticket) && transfer.StillExecuting())
        controls_->pump().pump(kHeaderWaitSliceMs);
    // A request that another call took over has no answer of its own.
    headerText = transfer.IsCurrent(ticket) ? transfer.GetHeader() : QString();
    if (headerText.isEmpty()) return 0;
    return fit32(basic::leadingNumber(transfer.GetHeader(QStringLiteral("Content-Length")))).value_or(0);
}

// Returns the code so that callers can add their own handling. The signals go out before the last
// error is stored, so a directly connected handler still reads the earlier values.
int HttpConnector::evaluateStatus(const QString& headerText, Transfer& transfer) {
    const int code = transferStatusCode(headerText);
    if (code == 200) {
        Q_EMIT StatusChange(QStringLiteral("Completed"));
        Q_EMIT HttpComplete(QStringLiteral("Completed"));
        lastErrorText_ = QStringLiteral("Success");
        lastErrorCode_ = 200;
        return code;
    }
    // A code without a row, such as 301, emits nothing and leaves the last error as it was.
    for (const StatusRow& row : kErrorRows) {
        if (row.code != code) continue;
        const QString text = QString::fromLatin1(row.text);
        Q_EMIT StatusChange(text);
        lastErrorText_ = text;
        lastErrorCode_ = row.code;
        if (row.cancelsTransfer) transfer.Cancel();
        break;
    }
    return code;
}

// Called after evaluateStatus, so its 404 replaces whatever that recorded.
void HttpConnector::serverNotFound(Transfer& transfer) {
    Q_EMIT StatusChange(QStringLiteral("Server not found"));
    lastErrorCode_ = 404;
    lastErrorText_ = QStringLiteral("Server not found");
    transfer.Cancel();
}

bool HttpConnector::ReqDownloadFile() {
    EventPump& pump = controls_->pump();
    pump.pump(0);
    // The old file goes before the address is checked, so a call that stops for want of an address
    // has already removed it.
    if (!saveLocation_.isEmpty() && fileio::fileExists(saveLocation_)) QFile::remove(saveLocation_);
    // Cleared after the first pump, so only a cancel made from here on counts.
    cancel_ = false;
    Transfer& transfer = prepare(controls_->Inet_ReqDownloadFile(), kDownloadTimeoutSeconds);
    if (saveLocation_.isEmpty()) {
        Q_EMIT StatusChange(QStringLiteral("Destination not found"));
        return false;
    }
    if (transfer.URL().isEmpty()) {
        Q_EMIT StatusChange(QStringLiteral("Source path not found"));
        return false;
    }

    Q_EMIT StatusChange(QStringLiteral("Initiating connection..."));
    // The ticket identifies this request; every later IsCurrent test depends on it.
    const Transfer::Ticket ticket = transfer.Execute();
    QString headerText;
    const qint32 announced = waitForAnnouncedLength(transfer, ticket, headerText);
    Q_EMIT StatusChange(QStringLiteral("Retrieving file information..."));
    Q_EMIT FileSizeBytes(announced);
    pump.pump(0);

    qint64 received = 0;
    // One second back, so the first rate is taken over at least a second.
    const double start = seconds() - 1.0;
    Q_EMIT StatusChange(QStringLiteral("Open ") + saveLocation_ + QStringLiteral(" For DATA Input."));
    QFile file(saveLocation_);
    const bool writable = file.open(QIODevice::WriteOnly);

    // The trader's cancel, or a request on the same control made by a handler inside this wait:
    // the bytes received so far stay in the file.
    auto cancelled = [&] {
        // Without this test the cancel would hit the request that has taken over the control.
        if (transfer.IsCurrent(ticket)) transfer.Cancel();
        file.close();
        Q_EMIT StatusChange(QStringLiteral("Cancelled"));
        lastErrorCode_ = kCancelledCode;
        lastErrorText_ = QStringLiteral("Cancelled");
        status_ = lastErrorText_;
        return false;
    };

    for (;;) {
        Q_EMIT StatusChange(QStringLiteral("Downloading..."));
        // Tested before each chunk, because the signals and the pump of every round can run
        // handlers that set cancel_ or start another request.
        if (cancel_ || !transfer.IsCurrent(ticket)) return cancelled();
        const QByteArray chunk = transfer.GetChunk(kChunkBytes);
        if (writable) file.write(chunk);
        received += chunk.size();
        Q_EMIT RecievedBytes(clamp32(received));
        // Without an announced length there is nothing to divide by, so no Percent is emitted.
        // With one, 512 of 2048 bytes give 25.
        if (announced != 0) {
            if (const auto percent = fit32(static_cast<double>(received) / announced * 100.0))
                Q_EMIT Percent(*percent);
        }
        // An average over the whole download, not the speed of the last chunk: 4096 bytes one
        // second after the loop began are divided by 2, giving 2048 per second.
        const float rate = static_cast<float>(received) / static_cast<float>(seconds() - start);
        Q_EMIT RateTransfer(FormatBytes(rate));
        pump.pump(0);
        // Tested last, so the bytes of the closing chunk, if any, are already written and counted.
        if (chunk.size() <= 1) break;
    }
    file.close();
    // The last pump can also lose the control to another request; the status below would then be
    // judged on a control that is no longer ours.
    if (!transfer.IsCurrent(ticket)) return cancelled();

    // A body that stalled past the time-out is incomplete, whatever the status said. (No answer at
    // all within it leaves no header text: the server counts as not found below.)
    if (transfer.TimedOut() && !headerText.isEmpty()) {
        const QString text = QStringLiteral("Request timed out");
        Q_EMIT StatusChange(text);
        lastErrorText_ = text;
        lastErrorCode_ = kTimedOutCode;
        transfer.Cancel();
        return false;
    }
    const int code = evaluateStatus(headerText, transfer);
    if (code == 404) fileSize_ = 0;
    // A status line such as "HTTP/1.1 200" already has 12 characters, so a shorter text than 10
    // cannot hold one and counts as no answer.
    if (headerText.size() < 10) {
        serverNotFound(transfer);
        return false;
    }
    return code == 200;
}

QString HttpConnector::ReqDownloadURL() {
    Transfer& transfer = prepare(controls_->Inet_ReqDownloadURL(), kUrlTimeoutSeconds);
    if (transfer.URL().isEmpty()) {
        Q_EMIT StatusChange(QStringLiteral("Bad request"));
        lastErrorText_ = QStringLiteral("Bad Request");
        lastErrorCode_ = 400;
        return {};
    }
    controls_->pump().pump(0);
    Q_EMIT StatusChange(QStringLiteral("Initiating connection..."));
    const QString text = transfer.OpenURL();
    const QString headerText = transfer.GetHeader();
    Q_EMIT RecievedBytes(clamp32(text.size()));
    Q_EMIT StatusChange(QStringLiteral("Retrieving file information..."));
    controls_->pump().pump(0);
    // Sets the last error only; the text is returned whatever the status, so callers must look at
    // the code to tell an error page from the answer.
    evaluateStatus(headerText, transfer);
    return text;
}

// Uses the same control as ReqDownloadFile: called from a handler during a download, it takes the
// control over and that download ends as cancelled. A save location is required here too, although
// no file is written.
qint32 HttpConnector::GetDownloadFileSize() {
    controls_->pump().pump(0);
    cancel_ = false;
    Transfer& transfer = prepare(controls_->Inet_ReqDownloadFile(), kDownloadTimeoutSeconds);
    if (saveLocation_.isEmpty()) {
        Q_EMIT StatusChange(QStringLiteral("Destination not found"));
        return 0;
    }
    if (transfer.URL().isEmpty()) {
        Q_EMIT StatusChange(QStringLiteral("Source path not found"));
        return 0;
    }
    Q_EMIT StatusChange(QStringLiteral("Initiating..."));
    const Transfer::Ticket ticket = transfer.Execute();
    QString headerText;
    qint32 result = waitForAnnouncedLength(transfer, ticket, headerText);
    Q_EMIT StatusChange(QStringLiteral("Retrieving file information..."));
    // Only the headers were wanted: the body is not transferred.
    if (transfer.IsCurrent(ticket)) transfer.Cancel();
    // Works on the header text copied before the cancel, so the status can still be judged.
    if (evaluateStatus(headerText, transfer) == 404) result = 0;
    if (headerText.size() < 10) {
        serverNotFound(transfer);
        result = 0;
    }
    return result;
}

// Picks the unit by size: 1536 is divided by 1024 and shown as 1.5 KB. Negative values and those
// above 1073741824 give an empty string.
QString HttpConnector::FormatBytes(double value) {
    if (value >= 0.0 && value <= 1023.0)
        return basic::numberToText(basic::roundHalfEven(value, 0)) + QStringLiteral(" Bytes");
    if (value >= 1024.0 && value <= 1048575.0)
        return basic::numberToText(basic::roundHalfEven(value / 1024.0, 2)) + QStringLiteral(" KB");
    if (value >= 1048576.0 && value <= 1073741824.0)
        return basic::numberToText(basic::roundHalfEven(value / 1048576.0, 2)) + QStringLiteral(" MB");
    return {};
}

}  // namespace zentor
