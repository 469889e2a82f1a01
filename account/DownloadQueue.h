#pragma once

// The program-wide queue of text downloads from the vendor's server and the blocking fetch built on
// it. Every entry is keyed by its URL (at most one entry per URL) and carries the caller's caption,
// the columns the download manager shows, the answer text and a check mark. The queue is also the
// list model of the download manager's window; the window adds the network light and the byte
// counter.
//
// Everything runs on the thread that owns the queue (the user-interface thread). The blocking fetch
// lets that thread handle its events while it waits, so the control's reports, timers and other
// fetches run in the middle of a fetch; every operation therefore looks its entry up afresh and
// keeps no reference across a wait.

#include "base/BlockingFetch.h"
#include "base/EventLog.h"
#include "components/requests/adv/AsyncDownload.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace zentor {

class DownloadQueue : public QAbstractTableModel, public BlockingFetch {
    Q_OBJECT

public:
    enum Column { ColName = 0, ColSizeSpeed, ColStatus, ColSessionTime, ColumnCount };

    // The texts of the "Status" column.
    static constexpr auto kProcessing = "Processing...";
    static constexpr auto kDownloaded = "Downloaded";
    static constexpr auto kFailed = "Failed";

    // The list's refusal of a second entry with the same key.
    static constexpr int kErrKeyNotUnique = 35602;
    static constexpr auto kKeyNotUniqueText = "Key is not unique in collection";

    // The fetch gives up when its request could not be queued within this time.
    static constexpr std::chrono::milliseconds kQueueLimit{10000};
    // The step of the fetch's wait.
    static constexpr int kStepMs = 50;
    // No fetch waits longer than this in all, even while the control keeps a read open (a server
    // that trickles data forever would otherwise hold the caller for ever).
    static constexpr std::chrono::milliseconds kDefaultFetchLimit{600000};

    struct Entry {
        QString key;           // the URL exactly as the caller gave it
        QString caption;       // column "Name"
        QString sizeSpeed;     // column "Size & Speed"
        QString status;        // column "Status": empty, kProcessing, kDownloaded or kFailed
        QString sessionTime;   // column "Session Time": the tick count when queued; "0" once downloaded
        QByteArray content;    // the answer's bytes (a text reads them as Latin-1); empty after a failure
        bool checked = false;  // set when the read completed with data
        QString serverDate;    // the answer's HTTP "Date", when the server gave one
    };

    // The clock measures the waits and gives the tick count; the pump runs the events inside a
    // wait; the event log receives the queue's and the fetch's lines (black).
    DownloadQueue(std::shared_ptr<Clock> clock, EventPump& pump, EventLog& eventLog,
                  QObject* parent = nullptr);
    ~DownloadQueue() override;

    // The asynchronous download control that performs the reads (its DownloadFailed and
    // DownloadCount reports are the window's to show).
    AsyncDownload& AsyDownload() { return *asyDownload_; }

    // The blocking fetch: the answer text, or the empty text after one event-log line.
    QString GetDownloadURL(const QString& xURL, const QString& mKey) override;
    QByteArray GetDownloadBytes(const QString& xURL, const QString& mKey) override;

    // Queues the URL and starts its read: true when the read started or an answer for the URL
    // already waits; false when the URL is still being read or the control refused it.
    bool ReqToDownload(const QString& xURL, const QString& mKey);
    // Collects a queued URL without waiting: the answer, "-1" (failed, lost or not queued), the
    // empty text (still reading) or "00" (not reported yet).
    QString GetFromDownload(const QString& xURL, const QString& mKey);
    // The HTTP "Date" of a queued URL's answer that waits to be collected (the moment the server
    // answered, as it wrote it); empty while it is read, without an answer or without a date.
    QString AnswerDate(const QString& xURL) const;
    // 1 no entry, failed or lost; 2 not reported yet or still reading; 3 downloaded.
    std::int32_t GetDownLoadStatus(const QString& xURL, const QString& mKey) const;

    // Adds a byte count given as text; a sum outside 32 bits (or a text that is not a whole
    // number) leaves the total as it was.
    void DownloadBytes(const QString& cDownloadBytes);
    std::int32_t TotalDownloadBytes() const { return totalDownloadBytes_; }

    std::optional<Entry> FindEntry(const QString& xURL) const;
    const std::vector<Entry>& Entries() const { return entries_; }

    void setFetchLimit(std::chrono::milliseconds limit) { fetchLimit_ = limit; }

    // The list model: one row per entry, the four columns; the check mark on "Name".
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // "#,##0" and "##0" of a byte count in kilobytes (rounded, a half away from zero).
    static QString kilobytesGrouped(double bytes);
    static QString kilobytesPlain(double bytes);

Q_SIGNALS:
    // A progress report arrived (the window's network light follows them).
    void progressReported();
    // A read completed with data (the window refreshes its byte counter and puts the light out).
    void readCompletedWithData();

private:
    // What a look at a queued URL found: its answer, or the status words of GetFromDownload.
    struct Collected {
        QByteArray answer;   // the answer's bytes when downloaded, else the words below
        bool downloaded = false;
    };
    Collected collect(const QString& xURL);
    // The blocking fetch itself: the answer's bytes, or nothing after one event-log line.
    std::optional<QByteArray> fetch(const QString& xURL, const QString& mKey);
    void onProgress(const AsyncProperty& x);
    void onComplete(const AsyncProperty& x);
    bool IsAlreadyDownloaded(const QString& xURL);
    int rowOf(const QString& key) const;
    void removeRow(int row);
    void rowChanged(int row);
    bool lost(const Entry& entry) const;  // "Processing..." but the control no longer reads it
    std::uint32_t tick() const;
    void log(const QString& text);

    std::shared_ptr<Clock> clock_;
    EventPump& pump_;
    EventLog& eventLog_;
    AsyncDownload* asyDownload_;
    std::vector<Entry> entries_;
    std::int32_t totalDownloadBytes_ = 0;
    std::uint64_t endedReads_ = 0;  // reads the control reported ended, with data or without
    std::chrono::milliseconds fetchLimit_{kDefaultFetchLimit};
};

}  // namespace zentor
