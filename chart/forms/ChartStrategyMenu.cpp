/*
 * Carries out the chart's strategy menu from one fixed table with a row per strategy.
 * ConnectStrategyMenu ties each menu item to its row, and a click runs SelectChartStrategy, which
 * changes the chart's signal, look and breakout settings and its trade-manager entry, then
 * requests a reload. SetAsDefaultStrategy takes the name, number and P/L mode that such a choice
 * left in the window's signal state and stores them as the default. The robot check comes before
 * all changes, so a refused choice alters none of these settings.
 */
#include "chart/forms/ChartStrategyMenu.h"

#include "chart/forms/ChartContextMenu.h"
#include "chart/window/ChartWindow.h"
#include "settings_store/MdlSettings.h"
#include "trademanager/TradeManagerEntry.h"

#include <QAction>
#include <QMenu>
#include <exception>
#include <memory>

namespace zentor {

namespace {

// The values are positional and follow the field order of StrategyMenuRow, so two swapped numbers
// or flags would still compile. The table lives as long as the program, which lets the click
// handlers and FindStrategyMenuRow hand out references and pointers to its rows.
constexpr StrategyMenuRow kRows[] = {
    {"&Option Spreads", "mnuOptionSpreads", 20, "Option Spreads", "Option Spreads", 1, true, 0, true},
    {"&Time Breakout", "mnuTimeBreakoutStrategy", 2, nullptr, "Time Breakout", 0, true, 0, true},
    {"&Renko Pro", "mnuRenkoStrategy", 4, nullptr, "Renko Pro", 0, false, ChartTypes::Renko, false},
    {"&Dynamic Trading v1.0", "mnuDynamicStrategy", 6, nullptr, nullptr, 0, false, ChartTypes::HeikinAshiDay,
     true},
    {"&Zivazera Zaz", "mnuScalpingStrategy", 14, "Scalping", "Scalping", 0, true, 0, true},
    {"&ZigZag Strategy", "mnuZigZagStrategy", 25, "ZigZag", "ZigZag", 0, false, 0, true},
    {"&Swing Trading", "mnuSwingStrategy", 3, nullptr, nullptr, 0, false, 0, true},
    {"&Supertrend +", "mnuSupertrendStrategy", 12, "Supertrend +", "Supertrend +", 0, false, 0, true},
    {"&Open Fire", "mnuOpeFireStrategy", 5, nullptr, "Open Fire Strategy", 1, false, 0, true},
    {"&Robotic", "mnuRobotStrategy", 1, nullptr, nullptr, 0, false, 0, false},
    {"&[OHOL] - Strategy", "mnuOHOLStrategy", 8, nullptr, nullptr, 0, false, 0, true},
    {"HLR - Breakout", "mnuHLRStrategy", 15, "HLR Breakout", nullptr, 0, true, 0, true},
    {"DHL - Breakout", "mnuDHLBreakoutStrategy", 11, "DHL Breakout", nullptr, 1, false, 0, true},
    {"PHL - Breakout", "mnuPHLBreakoutStrategy", 32, "PHL Breakout", "PHL Breakout", 0, false, 0, true},
    {"OLY - Breakout", "mnuOLYBreakoutStrategy", 17, "OLY Breakout", nullptr, 0, true, 0, true},
    {"DHL - Reverse", "mnuDHLReverseStrategy", 16, "DHL Reverse", "DHL Reverse", 1, true, 0, true},
    {"ORG - Candle", "mnuORGCandleStrategy", 18, "ORG Candle", "ORG Candle", 0, true, 0, true},
    {"HTR - Trend Reverse", "mnuHTRTrendReverseStrategy", 19, "HTR Reverse", nullptr, 0, true, 0, true},
    {"CTR - Strategy", "mnuCTRStrategy", 29, "CTR", nullptr, 0, true, 0, true},
    {"H/L - &Breakout", "mnuHLBreakoutStrategy", 7, "H/L Breakout", "H/L Breakout", 1, false, 0, true},
    {"G/R - &Breakout", "mnuGRBreakoutStrategy", 9, "G/R Breakout", "G/R Breakout", 1, false, 0, true},
    {"S/R - Breakout", "mnuSRBreakoutStrategy", 13, "S/R Breakout", nullptr, 0, false, 0, true},
    {"&EMA Strategy", "mnuEMAStrategy", 28, "EMA", "EMA", 0, false, 0, true},
    {"&SMA+ Strategy", "mnuSMAStrategy", 22, "SMA +", "SMA +", 0, false, 0, true},
    {"&ADX Strategy", "mnuADXStrategy", 26, "ADX +", "ADX +", 0, false, 0, true},
    {"&Donchian Channels", "mnuDonchianChannels", 24, "DnchnChnls", "Donchian Channels", 0, false, 0, true},
    {"&BandNFibBase", "mnuBandNFibBaseStratergy", 10, nullptr, nullptr, 0, false, 0, false},
    {"&HalfTrend +", "mnuHalftrendStrategy", 23, "HalfTrend +", "HalfTrend +", 0, false, 0, true},
    {"&Swing Reversal (SwR)", "mnuSwingReversalStrategy", 21, "Swing Reversal", "Swing Reversal", 0, true, 0,
     true},
    {"&Vwap Strategy", "mnuVwapStrategy", 27, "Vwap +", nullptr, 0, false, 0, true},
    {"&GANN Square +", "mnuGANNSquare", 30, "GANN Square+", nullptr, 0, false, 0, true},
};

// Robot trading runs for the chart's entry.
bool robotTrading(const ChartWindow& window) {
    // The id is checked before the entry is read, so a chart without a valid entry counts as not
    // trading under the robot.
    const TradeManagerState& table = window.services().tradeManager;
    const std::int32_t id = window.scrip.TradeManagerID;
    return table.isEntryId(id) && table.at(id).RobotTradeOn;
}

}  // namespace

std::span<const StrategyMenuRow> StrategyMenuRows() { return kRows; }

// The match is exact, case included, and the result points into the table, so callers neither own
// nor free it.
const StrategyMenuRow* FindStrategyMenuRow(const QString& item) {
    for (const StrategyMenuRow& row : kRows) {
        if (item == QLatin1String(row.item)) return &row;
    }
    return nullptr;
}

StrategyChoice SelectChartStrategy(ChartWindow& window, ChartContextMenu& menu, const StrategyMenuRow& row,
                                   const StrategyMenuServices& services) {
    // Comes first because everything below changes state at once and nothing here could undo it.
    if (robotTrading(window)) {
        window.logEvent(window.scrip.COMP +
                        QStringLiteral(" - Strategy change has been blocked, Since robotic system is ON."));
        return StrategyChoice::RefusedRobotTrading;
    }

    // Exactly one strategy item carries the check mark, also when the chosen one had it.
    for (const StrategyMenuRow& r : kRows) {
        // Rows are compared by address, so the row passed in must be one from this table; a copy
        // would leave every item unchecked. setChecked does not emit triggered, so this does not
        // start another choice.
        if (QAction* item = menu.action(QLatin1String(r.item))) item->setChecked(&r == &row);
    }
    if (row.immediateText != nullptr) window.signal.ChartStrategy = QString::fromLatin1(row.immediateText);
    // A change of strategy starts the breakout block afresh here, before the page writes it, so
    // that no strategy reads values another one left behind and the strategy's first run finds
    // what the trader applied.
    if (row.number != window.signal.ChartStrategyID) window.openFire = OpenFireParams{};
    // Applied or cancelled, the choice goes on with the settings the page left.
    if (row.page != nullptr && services.openParametersPage) {
        services.openParametersPage(QString::fromLatin1(row.page), 0);
    }
    // Only these two chart types are acted on, so a row with another type would need a branch of
    // its own. The Renko row leaves the price style alone, while the Heikin-Ashi row also sets it
    // to 0.
    if (row.chartType == ChartTypes::Renko) window.look.ChartType = ChartTypes::Renko;
    if (row.priceStyleZero) window.StockChart.PriceStyle = 0;
    if (row.chartType == ChartTypes::HeikinAshiDay) window.look.ChartType = ChartTypes::HeikinAshiDay;

    std::int32_t plMode = row.plMode;
    TradeManagerState& table = window.services().tradeManager;
    // Read after the page has closed, so the entry the chart is bound to at that moment is the one
    // updated.
    const std::int32_t id = window.scrip.TradeManagerID;
    if (table.isEntryId(id)) {
        TradeManagerEntry& entry = table.at(id);
        // A target and stop loss the trader set by hand on an open position stay the trade
        // manager's (mode 2), and so does the mode it returns to once the position is closed; the
        // chart keeps the strategy's own mode for the entry's next binding.
        const bool handSetOnPosition = entry.PLMode == EntryPLModes::TradeManager && entry.NetQty != 0;
        // Choosing "G/R - &Breakout" (mode 1) for an entry in mode 2 with a quantity of 50 leaves
        // the entry at 2 and gives the chart 1. With a quantity of 0 both become 1. A negative
        // quantity counts as a position too.
        if (!handSetOnPosition) {
            entry.PLMode = row.plMode;
            entry.PrevPLMode = row.plMode;
            plMode = entry.PLMode;
        }
        // Does not depend on the hand-set check: the entry takes the number even when it keeps its
        // own P/L mode.
        if (row.entryNumberAtOnce) entry.ChartStrategyID = row.number;
    }
    // Has to follow the comparison that resets the breakout block, which needs the old number. The
    // reload is requested even when the same strategy is chosen again.
    window.signal.ChartStrategyID = row.number;
    window.requests.ReqChartReLoading = true;
    window.signal.ChartStrategyPLMode = plMode;
    return StrategyChoice::Selected;
}

void SetAsDefaultStrategy(const ChartWindow& window, const StrategyMenuServices& services) {
    const MdlSettings& settings = window.services().settings;
    const ChartSignalState& signal = window.signal;
    // Each value is read back: only a default that is really stored is confirmed.
    bool stored = true;
    // Writes one key and compares the text read back with what was written. A failure does not
    // stop the later keys from being written, but the flag stays false from then on, so one bad
    // key is enough to report the whole default as not stored.
    const auto write = [&](int key, const QString& value) {
        try {
            settings.DefaultStrategySetting(1, key, value);
            stored = stored && settings.DefaultStrategySetting(0, key, QString()) == value;
        } catch (const std::exception&) {
            stored = false;
        }
    };
    // After choosing Time Breakout the three values are "Time Breakout", "2" and "0", provided the
    // entry and the reload have left the name and mode unchanged.
    write(1, signal.ChartStrategy);
    write(0, QString::number(signal.ChartStrategyID));
    write(2, QString::number(signal.ChartStrategyPLMode));
    if (!stored) {
        // A failure is logged even when no message box service is set; success is reported by the
        // message box alone.
        window.logEvent(signal.ChartStrategy + QStringLiteral(" strategy could not be saved as default."));
        if (services.informationMessage)
            services.informationMessage(QStringLiteral("The default strategy could not be saved in \"Strategy.ini\"; ") +
                                            QStringLiteral("new charts keep the earlier default."),
                                        QStringLiteral("Save Strategy..."));
        return;
    }
    if (services.informationMessage) {
        services.informationMessage(
            QStringLiteral("Now ") + signal.ChartStrategy + QStringLiteral(" strategy is default."),
            QStringLiteral("Save Strategy..."));
    }
}

// Call it once per menu: a second call would connect every item again and run each click twice.
// The menu and the window are captured by reference and must outlive the connections.
void ConnectStrategyMenu(ChartContextMenu& menu, ChartWindow& window, StrategyMenuServices services) {
    QMenu* owner = menu.menu(QStringLiteral("mnuStrategy"));
    // Without the strategy menu nothing is connected, "Set as Default" included. The menu also
    // serves as the connections' context, so they end when it is destroyed.
    if (owner == nullptr) return;
    // All handlers share this one copy of the services, which lives until the last connection is
    // gone.
    const auto shared = std::make_shared<const StrategyMenuServices>(std::move(services));
    for (const StrategyMenuRow& row : kRows) {
        QAction* item = menu.action(QLatin1String(row.item));
        // An item missing from the menu is skipped, and the other strategies still work.
        if (item == nullptr) continue;
        QObject::connect(
            item, &QAction::triggered, owner, [&menu, &window, &row, shared, item](bool checked) {
                // Qt has already toggled the item when this runs. Clicking the strategy that is
                // already checked therefore unchecks it first, and a successful choice sets the
                // mark again.
                if (SelectChartStrategy(window, menu, row, *shared) == StrategyChoice::RefusedRobotTrading) {
                    // The click toggled the item; a refused choice leaves the marks as they were.
                    item->setChecked(!checked);
                }
            });
    }
    if (QAction* item = menu.action(QStringLiteral("mnuSetAsDefaultStrategy"))) {
        QObject::connect(item, &QAction::triggered, owner,
                         [&window, shared] { SetAsDefaultStrategy(window, *shared); });
    }
}

}  // namespace zentor
