/*
 * Reacts when the user drags lines on a chart. The start of a move notes the line's name in the
 * window's editing state, and the release acts on the name: horizontal and vertical lines are
 * straightened at the pointer, while the target and stop-loss lines change the trade manager entry
 * once the user confirms. The pointer's record and price are read from the same editing state, not
 * from the event. Each release of a line or drawing ends with the host saving the drawings.
 */
#include "chart/forms/OrderLines.h"

#include "chart/window/ChartWindow.h"
#include "chart/window/PriceLines.h"
#include "platform/Clock.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor {

namespace {
const QString kTarget = QStringLiteral("TARGET");
const QString kStopLoss = QStringLiteral("STOPLOSS");
const QString kHorizontal = QStringLiteral("Horizontal");
const QString kVertical = QStringLiteral("Vertical");
constexpr int kTargetExtent = 100;
constexpr int kStopLossExtent = 25;
constexpr std::chrono::seconds kPause{5};
}  // namespace

OrderLines::OrderLines(ChartWindow& window, const RobotSettings& settings, OrderLineHost& host)
    : window_(window), settings_(settings), host_(host) {}

// The handlers keep a plain pointer to this object, so it must live as long as they can be called,
// or they must be replaced first.
void OrderLines::bind() {
    auto& events = window_.StockChart.events();
    events.ObjectReleased = [this](int kind, const QString& name, double, double) {
        ObjectReleased(kind, name);
    };
    events.ObjectMoveStarting = [this](int, const QString& name, double, double) {
        ObjectMoveStarting(name);
    };
}

void OrderLines::ObjectMoveStarting(const QString& name) {
    const bool marked = name == kTarget || name == kStopLoss || name.startsWith(kHorizontal);
    // Any other name, a vertical line's included, clears the mark, so none is left over from an
    // earlier move.
    window_.editing.tsWhatIsMove = marked ? name : QString();
}

void OrderLines::ObjectReleased(int kind, const QString& name) {
    if (kind != ChartObjectKind::Line && kind != ChartObjectKind::Drawing) return;
    selection.SelectedObjectName = name;
    selection.SelectedObjectKind = QString::number(kind);
    // Counted on the monotonic clock, so a change of the computer's time does not alter the five
    // seconds.
    selection.LiveUpdatePauseUntil = window_.services().clock.monotonic() + kPause;

    if (kind == ChartObjectKind::Line) {
        ZentorChartX& chart = window_.StockChart;
        const int pointerRecord = window_.editing.MouseRecord;
        const double pointerPrice = window_.editing.MousePrice;
        if (name.left(10) == kHorizontal) {
            // Flat at the dropped price, whatever the drag made of the line.
            chart.RemoveObject(ChartObjectKind::Line, name);
            // The line runs from record 0 to 300 records past the pointer: dropped at record 200,
            // it ends at 500.
            chart.AddLineObject(0, pointerPrice, 0, pointerPrice, pointerRecord + 300, name);
            window_.editing.tsWhatIsMove.clear();
        } else if (name.left(8) == kVertical) {
            // Upright on the pointer's bar, keeping its vertical extent.
            if (const ChartObject* o = chart.object(ChartObjectKind::Line, name);
                o && o->record2 != pointerRecord) {
                // Copied before the move, because o points into the chart's own object.
                const double value1 = o->value1, value2 = o->value2;
                chart.SetObjectPosition(ChartObjectKind::Line, name, pointerRecord, value1, pointerRecord,
                                        value2);
            }
        } else if (name == kTarget) {
            modifyOrderLine(kTarget, true);
        } else if (name == kStopLoss) {
            modifyOrderLine(kStopLoss, false);
        }
    }
    host_.SaveScripDrawings();
}

void OrderLines::modifyOrderLine(const QString& line, bool target) {
    // Read before the question is asked, so pointer movement during the answer does not change the
    // price.
    const double price = window_.editing.MousePrice;
    ZentorChartX& chart = window_.StockChart;
    // Off the chart while the trader answers.
    chart.RemoveObject(ChartObjectKind::Line, line);
    TradeManagerState& state = window_.services().tradeManager;
    const std::int32_t id = window_.scrip.TradeManagerID;
    TradeManagerEntry* entry = state.isEntryId(id) ? &state.at(id) : nullptr;
    const QString side = entry ? entry->NetSide : QString();
    const bool confirmed = host_.ConfirmLineModify(window_.scrip.CompCode, side, line, price);
    // NetSide is read again after the answer: an entry that has lost its side by then keeps its
    // prices.
    if (entry && confirmed && !entry->NetSide.isEmpty()) {
        if (entry->PLMode != EntryPLModes::TradeManager) {
            // The former mode is saved only on the change to TradeManager; a second drag would
            // otherwise overwrite it with TradeManager itself.
            entry->PrevPLMode = entry->PLMode;
            entry->PLMode = EntryPLModes::TradeManager;
        }
        (target ? entry->TargetPrice : entry->StopLossPrice) = price;
        drawOrderLine(line, price, target);
    } else if (entry) {
        // Declined or without a side, the line returns to the entry's stored price. With no entry
        // at all nothing is drawn, and the line stays off the chart.
        drawOrderLine(line, target ? entry->TargetPrice : entry->StopLossPrice, target);
    }
    window_.editing.tsWhatIsMove.clear();
}

void OrderLines::drawOrderLine(const QString& line, double price, bool target) {
    ZentorChartX& chart = window_.StockChart;
    const TradeLineLook look = tradeLineLook(settings_, false);
    // Removing first keeps a single line under this name.
    chart.RemoveObject(ChartObjectKind::Line, line);
    const std::uint32_t colour =
        static_cast<std::uint32_t>(target ? look.TargetLineColor : look.StopLossLineColor);
    const std::int32_t style = target ? look.TargetLineType : look.StopLossLineType;
    const int extent = target ? kTargetExtent : kStopLossExtent;
    // Both ends have the same price, which makes the line flat. With 500 records the target line
    // ends at 600 and the stop-loss line at 525.
    DrawPriceLineObject(chart, line, colour, style, true, 1, 0, price, chart.RecordCount() + extent, price);
}

}  // namespace zentor
