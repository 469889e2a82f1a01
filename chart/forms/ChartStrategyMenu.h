#pragma once

// The chart's strategy menu "Buy && Sell Strategy": one item per chart strategy and "Set as
// Default". Choosing an item does not run the strategy: it checks the item, starts the breakout
// block afresh when the strategy changes, opens the strategy's parameters page where it has one
// (what the page applies is what the strategy's first run finds), adjusts the chart type or price style, gives the chart's
// trade-manager entry the strategy's P/L mode, sets the strategy number and asks the chart window
// for a full reload, whose strategy run then sets the strategy's display text.
//
// An entry that holds a position with a target and stop loss the trader set by hand (P/L mode 2)
// keeps that mode and its saved mode; the strategy's mode waits in the chart for the next binding.
//
// A chart whose trade-manager entry is trading under the robot keeps its strategy: the choice is
// refused as a whole (the chart window would refuse the reload anyway, and half a change would
// leave the robot trading the old strategy's signals under the new strategy's settings). A chart
// not yet bound to an entry keeps its choice in the chart alone; nothing is written to the table's
// empty element 0.

#include <QString>
#include <cstdint>
#include <functional>
#include <span>

namespace zentor {

class ChartContextMenu;
class ChartWindow;

// One item of the menu, in menu order.
struct StrategyMenuRow {
    const char* caption;
    const char* item;  // control name
    std::int32_t number;
    const char* immediateText;  // ChartStrategy until the next strategy run; null: left as it is
    const char* page;           // the strategy parameters page opened; null: none
    std::int32_t plMode;        // written to the entry's PLMode and PrevPLMode
    bool entryNumberAtOnce;     // the entry takes the number now (else on the next full reload)
    std::int32_t chartType;     // 0: left as it is
    bool priceStyleZero;        // the chart control's price style becomes 0
};

std::span<const StrategyMenuRow> StrategyMenuRows();
// The row of an item's control name; null for a name that is no strategy item.
const StrategyMenuRow* FindStrategyMenuRow(const QString& item);

struct StrategyMenuServices {
    // FrmCustomStrategy.Form_Types: opens a page of the strategy parameters dialog modally and
    // returns when it closes. Empty: no page opens.
    std::function<void(const QString& page, std::int32_t mode)> openParametersPage;
    // A message box with the information icon (text, title).
    std::function<void(const QString& text, const QString& title)> informationMessage;
};

enum class StrategyChoice { Selected, RefusedRobotTrading };

// The choice of a strategy item on `window`, whose context menu is `menu`.
StrategyChoice SelectChartStrategy(ChartWindow& window, ChartContextMenu& menu, const StrategyMenuRow& row,
                                   const StrategyMenuServices& services);

// "Set as Default": the chart's strategy name, number and P/L mode become the strategy every chart
// window opened later starts with; a message box confirms it once the values read back from
// "Strategy.ini", and says so when they could not be stored.
void SetAsDefaultStrategy(const ChartWindow& window, const StrategyMenuServices& services);

// Makes the strategy items and "Set as Default" of `menu` act on `window`.
void ConnectStrategyMenu(ChartContextMenu& menu, ChartWindow& window, StrategyMenuServices services);

}  // namespace zentor
