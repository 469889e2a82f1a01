#pragma once

// What a click or double-click on a panel of the main window's status bar means: the shortcut of
// each panel, the traffic text that the network panel shows as its tooltip, and where a window
// opened from a panel goes. Plain rules; StatusPanelHandler carries them out on the bar.

#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>

namespace zentor::statuspanel {

// Panels with a shortcut, by their 1-based number.
constexpr int kNetLabelPanel = 5;
constexpr int kNetValuePanel = 6;
constexpr int kTradingServerPanel = 13;
constexpr int kNetworkPanel = 15;

enum class ClickAction {
    None,
    BrokerButton,  // what the robot-trade toolbar's broker button offers now (connect or disconnect)
    TrafficTip     // the traffic text becomes the network panel's tooltip
};

enum class DoubleClickAction {
    None,
    DownloadManager,  // the download manager at the pointer
    DayPLSettings     // the day profit-and-loss settings at the pointer
};

ClickAction OnClick(int panel);
DoubleClickAction OnDoubleClick(int panel);

// "Broadcast : B KB | BackUp : D KB": each count of bytes in kilobytes of 1024, rounded to two
// decimals (half to even), in its shortest form with "." as the decimal separator.
QString TrafficText(std::int64_t broadcastBytes, std::int64_t downloadBytes);

// The top-left corner that puts a window of that (outer) size with its bottom-right corner at the
// pointer. Not clamped to the screen: near the top-left corner the window lies partly off it.
QPoint PlaceAtPointer(QPoint pointer, QSize windowSize);

}  // namespace zentor::statuspanel
