/*
 * Maps status bar panel numbers to actions, and supplies the traffic text and window position
 * those actions use. It keeps no state and performs nothing itself; panels without a shortcut give
 * None.
 */
#include "shell/rules/StatusPanelClicks.h"

#include "platform/Basic.h"

namespace zentor::statuspanel {

namespace {

QString kilobytes(std::int64_t bytes) {
    // Dividing by 1024.0 keeps the fraction: 1536 bytes gives "1.5".
    return basic::numberToText(basic::roundHalfEven(static_cast<double>(bytes) / 1024.0, 2));
}

}  // namespace

ClickAction OnClick(int panel) {
    switch (panel) {
        case kTradingServerPanel:
            return ClickAction::BrokerButton;
        case kNetworkPanel:
            return ClickAction::TrafficTip;
        default:
            return ClickAction::None;
    }
}

DoubleClickAction OnDoubleClick(int panel) {
    switch (panel) {
        case kNetworkPanel:
            return DoubleClickAction::DownloadManager;
        case kNetLabelPanel:
        case kNetValuePanel:
            return DoubleClickAction::DayPLSettings;
        default:
            return DoubleClickAction::None;
    }
}

QString TrafficText(std::int64_t broadcastBytes, std::int64_t downloadBytes) {
    return QStringLiteral("Broadcast : ") + kilobytes(broadcastBytes) + QStringLiteral(" KB | ") +
           QStringLiteral("BackUp : ") + kilobytes(downloadBytes) + QStringLiteral(" KB");
}

QPoint PlaceAtPointer(QPoint pointer, QSize windowSize) {
    // A pointer at (500, 400) and a 300 by 200 window give (200, 200); a pointer nearer the origin
    // than the window's size gives negative coordinates.
    return {pointer.x() - windowSize.width(), pointer.y() - windowSize.height()};
}

}  // namespace zentor::statuspanel
