#pragma once

// The download manager window: the program-wide download queue as a list, a network light that
// blinks while data arrives and a counter of the broadcast and download bytes. It is created hidden
// at its first use and lives until the program ends; closing it only hides it (the queue, the
// running reads and the totals stay).

#include "account/DownloadQueue.h"
#include "platform/Clock.h"

#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeView;

namespace zentor {

class FrmDownloadManager : public QWidget {
    Q_OBJECT

public:
    // The bytes received from the broadcast feed since start, as the feed counts them.
    using BroadcastBytes = std::function<qint64()>;
    // Shows a message box with an OK button and the program's title.
    using ShowMessage = std::function<void(const QString& text)>;

    FrmDownloadManager(DownloadQueue& queue, const Clock& clock, BroadcastBytes broadcastBytes,
                       ShowMessage showMessage, QWidget* parent = nullptr);

    DownloadQueue& queue() { return queue_; }

    // Shows the window modeless with its bottom-right corner at the (global) point.
    void showAtPointer(const QPoint& globalPos);

    // "<broadcast KB #,##0> Kb | <downloaded KB ##0> Kb" into lblBytesCount.
    void refreshBytesCount();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void onProgress();
    void onCompletedWithData();

    DownloadQueue& queue_;
    const Clock& clock_;
    BroadcastBytes broadcastBytes_;
    ShowMessage showMessage_;
    std::optional<std::chrono::milliseconds> lastToggle_;

    QTreeView* MyDownloadList;
    QTimer* tmrTimer;
    QGroupBox* fraNetwork;
    QPushButton* CmdClose;
    QLabel* picNetworkOn;
    QLabel* picNetworkOFF;
    QLabel* lblTotDownload;
    QLabel* lblBytesCount;
};

}  // namespace zentor
