#include "components/requests/adv/AsyncDownload.h"

#include "platform/BasicError.h"
#include "platform/FileIo.h"
#include "platform/HugePages.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <utility>

namespace zentor {

namespace {

// How often running reads are checked against their time-out.
constexpr int kWatchdogMs = 100;

qint32 clamp32(qint64 value) {
    return static_cast<qint32>(std::clamp<qint64>(value, 0, std::numeric_limits<qint32>::max()));
}

// Room asked for at once for an announced length is bounded: the length is the server's word.
constexpr qint64 kLargestRoomAtOnce = qint64{512} * 1024 * 1024;

// Moves what the reply holds to the end of `data`, read straight into it. With the announced length
// known the answer gets its room once: a full-size master (tens of megabytes) would otherwise be
// copied at each doubling of its buffer, and again out of a fresh buffer of every arrival.
void takeArrivedBytes(QNetworkReply& reply, QByteArray& data) {
    const qint64 available = reply.bytesAvailable();
    if (available <= 0) return;
    const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
    const qint64 room = announced.isValid() ? std::min(announced.toLongLong(), kLargestRoomAtOnce) : 0;
    const qsizetype had = data.size();
    if (room > data.capacity() && room >= had + available) {
        data.reserve(static_cast<qsizetype>(room));
        AdviseHugePages(data.data() + had, static_cast<std::size_t>(data.capacity() - had));
    }
    data.resize(had + static_cast<qsizetype>(available));
    const qint64 read = reply.read(data.data() + had, available);
    data.resize(had + static_cast<qsizetype>(std::max<qint64>(read, 0)));
}

}  // namespace

AsyncDownload::AsyncDownload(QObject* parent, std::shared_ptr<Clock> clock)
    : QObject(parent),
      clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      manager_(new QNetworkAccessManager(this)),
      watchdog_(new QTimer(this)) {
    watchdog_->setInterval(kWatchdogMs);
    connect(watchdog_, &QTimer::timeout, this, &AsyncDownload::checkTimeouts);
}

AsyncDownload::~AsyncDownload() {
    while (!downloads_.isEmpty()) {
        CancelDownload(downloads_.first());
    }
    for (auto& [key, read] : reads_) {
        read.reply->disconnect(this);
        read.reply->abort();
    }
    reads_.clear();
}

qint32 AsyncDownload::Duration() const {
    return static_cast<qint32>(static_cast<quint32>(clock_->monotonic().count()));
}

qsizetype AsyncDownload::indexOf(const QString& url) const {
    for (qsizetype i = 0; i < downloads_.size(); ++i)
        if (downloads_[i].compare(url, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool AsyncDownload::GetURLCurDownloads(const QString& URL) const {
    const qsizetype i = indexOf(URL);
    return i >= 0 && !downloads_[i].isEmpty();
}

void AsyncDownload::postFailure(qint32 number, const QString& description) {
    QMetaObject::invokeMethod(
        this, [this, number, description] { Q_EMIT DownloadFailed(number, description); },
        Qt::QueuedConnection);
}

void AsyncDownload::postCount() {
    const auto count = static_cast<qint32>(downloads_.size());
    QMetaObject::invokeMethod(
        this, [this, count] { Q_EMIT DownloadCount(count); }, Qt::QueuedConnection);
}

bool AsyncDownload::Download(const QString& xURL, bool ExistsDownloadCancel, const QString& mKey) {
    if (ExistsDownloadCancel) CancelDownload(xURL);
    if (GetURLCurDownloads(xURL)) {
        postFailure(kErrDuplicateUrl, QString::fromLatin1(kDuplicateUrlText));
        return false;
    }
    const QString key = mKey.isEmpty() ? xURL : mKey;
    const QUrl url(xURL);
    if (!url.isValid() || url.isRelative() ||
        !manager_->supportedSchemes().contains(url.scheme(), Qt::CaseInsensitive) || reads_.count(key) != 0) {
        const BasicError refusal = BasicError::invalidProcedureCall();
        postFailure(refusal.number(), refusal.description());
        return false;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A redirect never leaves HTTPS for plain HTTP: what was asked for over TLS arrives over TLS.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    trust_.applyTo(request);
    QNetworkReply* reply = manager_->get(request);
    const quint64 serial = ++lastSerial_;
    // Queued, so that the reports of a read stay behind the events posted before them: a reply can
    // be served from socket activity that the event loop handles ahead of posted events.
    connect(
        reply, &QNetworkReply::downloadProgress, this, [this, key, serial] { onProgress(key, serial); },
        Qt::QueuedConnection);
    connect(
        reply, &QNetworkReply::finished, this, [this, key, serial] { onFinished(key, serial); },
        Qt::QueuedConnection);
    reads_[key] = Read{serial, reply, {}, 0, clock_->monotonic() + timeout_, false};
    watchdog_->start();

    downloads_.append(xURL);
    postCount();
    return true;
}

void AsyncDownload::CancelDownload(const QString& xURL) {
    const qsizetype i = indexOf(xURL);
    if (i < 0) return;
    const auto read = reads_.find(downloads_[i]);
    if (read != reads_.end()) {
        dropReply(read->second.reply);
        reads_.erase(read);
        if (reads_.empty()) watchdog_->stop();
    }
    downloads_.removeAt(i);
}

void AsyncDownload::dropReply(QNetworkReply* reply) {
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

AsyncDownload::Read* AsyncDownload::current(const QString& key, quint64 serial) {
    const auto it = reads_.find(key);
    return it != reads_.end() && it->second.serial == serial ? &it->second : nullptr;
}

void AsyncDownload::onProgress(const QString& key, quint64 serial) {
    Read* found = current(key, serial);
    if (!found || found->timedOut) return;
    Read& read = *found;
    QNetworkReply* reply = read.reply;
    takeArrivedBytes(*reply, read.data);
    // Only a length the server announced counts: at the end the reply reports what it received as
    // its total, also when the answer came without a length.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    read.expected = announced.isValid() ? clamp32(announced.toLongLong()) : 0;
    read.deadline = clock_->monotonic() + timeout_;

    AsyncProperty record;
    record.key = key;
    record.value = read.data;
    record.bytesRead = clamp32(read.data.size());
    record.bytesExpected = read.expected;
    record.statusCode = AsyncProperty::kStatusReading;
    const float percent =
        record.bytesExpected > 0
            ? static_cast<float>(static_cast<double>(record.bytesRead) / record.bytesExpected * 100.0)
            : 0.0f;
    Q_EMIT DownloadProgress(record, percent);
}

void AsyncDownload::onFinished(const QString& key, quint64 serial) {
    Read* read = current(key, serial);
    if (!read) return;
    takeArrivedBytes(*read->reply, read->data);
    read->serverDate = read->reply->rawHeader(QByteArrayLiteral("Date"));
    finish(key, read->reply->error() == QNetworkReply::NoError);
}

void AsyncDownload::checkTimeouts() {
    const auto now = clock_->monotonic();
    for (auto& [key, read] : reads_) {
        if (read.timedOut || now < read.deadline) continue;
        // Posted like every other report, behind what the read has already queued.
        read.timedOut = true;
        QMetaObject::invokeMethod(
            this,
            [this, key = key, serial = read.serial] {
                if (current(key, serial)) finish(key, false);
            },
            Qt::QueuedConnection);
    }
}

void AsyncDownload::finish(const QString& key, bool whole) {
    const auto it = reads_.find(key);
    Read read = std::move(it->second);
    reads_.erase(it);
    dropReply(read.reply);
    if (reads_.empty()) watchdog_->stop();

    AsyncProperty record;
    record.key = key;
    record.bytesRead = clamp32(read.data.size());
    record.value = std::move(read.data);
    record.bytesExpected = read.expected;
    record.serverDate = std::move(read.serverDate);
    record.statusCode = whole ? AsyncProperty::kStatusEndOfData : AsyncProperty::kStatusFailed;

    const QPointer<AsyncDownload> alive(this);
    Q_EMIT DownloadComplete(record);
    if (!alive) return;
    const qsizetype i = indexOf(key);
    if (i >= 0) downloads_.removeAt(i);
    Q_EMIT DownloadCount(static_cast<qint32>(downloads_.size()));
}

bool AsyncDownload::SaveAs(const AsyncProperty& AsyncProp, const QString& FileName) const {
    const QByteArray bytes = AsyncProp.kind == AsyncProperty::kByteArray ? AsyncProp.value : QByteArray();
    if (bytes.isEmpty()) return false;
    return fileio::writeAtomically(FileName, bytes);
}

}  // namespace zentor
