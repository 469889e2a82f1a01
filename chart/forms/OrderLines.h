#pragma once

// The trader's drag of a chart's lines. Dropping the "TARGET" or "STOPLOSS" line asks, through the
// manual order bar in its modify mode, to move the entry's target or stop loss to the dropped
// price: on a Yes the entry takes the price and keeps it (P/L mode 2, the mode before remembered);
// otherwise the line goes back to the entry's stored price. Dropping any line or drawing also makes
// it the chart's selection, holds back live ticks for 5 seconds and saves the scrip's drawings; the
// trader's horizontal lines are laid flat at the dropped price and vertical lines set upright on the
// pointer's bar. Nothing goes to a broker: the entry's prices are what the trade manager acts on.

#include <QString>
#include <chrono>
#include <cstdint>

namespace zentor {

class ChartWindow;
struct RobotSettings;

// The chart window's current selection and the live-update pause that a release sets.
struct ChartObjectSelection {
    QString SelectedObjectKind;  // the kind as decimal text ("604", "504"); empty when none
    QString SelectedObjectName;
    // Live ticks go into the chart only from this time of the monotonic clock (Clock::monotonic)
    // on: five seconds after a release, also when they run past midnight.
    std::chrono::milliseconds LiveUpdatePauseUntil{0};
};

// What the handler needs of the rest of the program.
class OrderLineHost {
public:
    virtual ~OrderLineHost() = default;
    // FrmOrderEntry.RequestOrder(scrip, side, "FrmChart", 3, line name, price): true only when the
    // trader confirmed the modification. Blocks while the bar is open.
    virtual bool ConfirmLineModify(std::int32_t scripId, const QString& side, const QString& lineName,
                                   double price) = 0;
    // SaveScripDrawings of the chart's scrip.
    virtual void SaveScripDrawings() = 0;
};

class OrderLines {
public:
    OrderLines(ChartWindow& window, const RobotSettings& settings, OrderLineHost& host);

    // Binds the two handlers to the chart control's object events.
    void bind();

    // The object-released handler (kind, name; the two further values are not used).
    void ObjectReleased(int kind, const QString& name);
    // The move-start handler: remembers a target, stop-loss or horizontal line being moved.
    void ObjectMoveStarting(const QString& name);

    ChartObjectSelection selection;

private:
    void modifyOrderLine(const QString& line, bool target);
    void drawOrderLine(const QString& line, double price, bool target);

    ChartWindow& window_;
    const RobotSettings& settings_;
    OrderLineHost& host_;
};

}  // namespace zentor
