#pragma once

// Joins the chart windows to their live half: every chart window gets a `ChartLiveWindow`
// (chart/window/ChartTimer.h) on its first timer tick, with the window's widgets behind its hooks
// (the active chart, the chart control's visibility, the window handle, the Window-menu entry and
// the strategy items of its context menu), and the desk's `chartTimerCycle` runs its timer cycle.
// With it come the window's pointer, key, drawing and selection handlers (ChartInteraction.h)
// and its order lines: dragging the target or stop-loss line asks to move the
// entry's price, and a dropped line holds back the window's live ticks for a few seconds.
// The live half goes with its window.

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace zentor {

class ChartDesk;
class ChartLiveWindow;
struct ChartLiveServices;
class FrmChart;
class SymbolRenumbering;

class ChartCycle final : public QObject {
    Q_OBJECT
public:
    // Sets the desk's chartTimerCycle; the services outlive the cycle.
    ChartCycle(ChartDesk& desk, ChartLiveServices& services, QObject* parent = nullptr);
    ~ChartCycle() override;
    ChartCycle(const ChartCycle&) = delete;
    ChartCycle& operator=(const ChartCycle&) = delete;

    // The live half of a loaded chart window, made on first use; null for null, and while the
    // services name no robot settings.
    ChartLiveWindow* liveOf(FrmChart* form);
    // A chart closed while its tick or a strategy run of it is under way (a wait of it let the close
    // run): the tick is told to stop, and the answer is true while the window must stay until it has
    // returned. A chart that never had a live half has nothing running.
    bool KeepWindowForRunningTick(FrmChart& form);
    // Called after a tick of a chart closed during it has returned (never inside the tick's own
    // timer signal's handler having deleted it: the owner posts the window's destruction).
    std::function<void()> closedTickReturned;

    // After a symbol master load: every live half made so far follows its contracts
    // (ChartLiveWindow::RebindToMaster).
    void RebindToMaster(const SymbolRenumbering& renumbering);

    // The manual order bar's modify mode for a dropped target or stop-loss line (scrip, side, line
    // name, price): true when the trader confirmed. Unset: every drop puts the line back.
    std::function<bool(std::int32_t scripId, const QString& side, const QString& lineName, double price)>
        confirmLineModify;

private:
    struct Entry;
    QPointer<ChartDesk> desk_;
    ChartLiveServices& services_;
    std::unordered_map<FrmChart*, std::unique_ptr<Entry>> entries_;
};

}  // namespace zentor
