#pragma once

// The Window menu's "Close All Charts" command: after the trader agrees, closes every chart
// window with its Window-menu entry, forgets the charts of the last close-all, drops the
// trade-manager entries that hold no open position and no working order (the others are kept)
// and tells the trader how many charts it closed in status-bar panel 1, the event log and a
// desktop notification.

#include <QString>
#include <cstdint>
#include <functional>

namespace zentor {

class ClassPopup;
class EventLog;
class WorkspaceStore;
class ChartWindowSet;
class frmMsgBox;

struct CloseAllChartsServices {
    ChartWindowSet* charts = nullptr;
    WorkspaceStore* store = nullptr;
    frmMsgBox* msgBox = nullptr;
    EventLog* eventLog = nullptr;
    std::function<void()> dropEntriesWithoutOpenPositions;  // the trade manager's entries
    std::function<void(const QString& text)> setPanel1Text;
    std::function<std::uint32_t()> othersTextColour;  // "Others Text" of the alert colours
    std::function<ClassPopup&()> popupMessages;       // the main window's PopupMessages
};

// The number of chart windows closed; -1 when the trader cancelled, and nothing changed.
std::int32_t CloseAllCharts(const CloseAllChartsServices& services);

}  // namespace zentor
