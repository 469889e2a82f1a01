#pragma once

// The status bar's panels as shortcuts: a click on the trading-server panel works the broker
// button of the robot-trade toolbar, a click on the network panel puts the traffic counters into
// its tooltip, and a double-click on the network panel or on the net profit-and-loss panels opens
// the download manager or the day profit-and-loss settings with its bottom-right corner at the
// mouse pointer. The rules are in shell/rules/StatusPanelClicks.h.

#include <QObject>
#include <QPoint>
#include <cstdint>
#include <functional>

class QWidget;

namespace zentor {

class StatusBar;

class StatusPanelHandler : public QObject {
    Q_OBJECT
public:
    // What the shortcuts reach in windows and components that live elsewhere. A missing action or
    // window does nothing; a missing counter reads 0.
    struct Sources {
        // The robot-trade toolbar's broker button as it reads now ("connect" or "disconnect").
        std::function<void()> brokerButton;
        std::function<std::int64_t()> broadcastByteCount;  // bytes from the broadcast server
        std::function<std::int64_t()> totalDownloadBytes;  // bytes through the download manager
        std::function<QWidget*()> downloadManager;
        std::function<QWidget*()> daySettings;  // the day profit-and-loss settings window
        std::function<QPoint()> cursorPos;      // the pointer in screen pixels; QCursor::pos when missing
    };

    // Listens to the bar's panel clicks; windows opened from it are owned by `owner`.
    StatusPanelHandler(StatusBar& bar, QWidget* owner, Sources sources, QObject* parent = nullptr);

    void PanelClick(int panel);
    void PanelDblClick(int panel);

private:
    void showAtPointer(QWidget* window);

    StatusBar& bar_;
    QWidget* owner_;
    Sources sources_;
};

}  // namespace zentor
