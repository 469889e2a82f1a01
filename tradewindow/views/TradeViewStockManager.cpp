#include "platform/BasicError.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/MasterRebinding.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"
#include "tradewindow/views/TradeViewCommon.h"
#include "tradewindow/views/TradeViews.h"

#include <exception>

namespace zentor::views {

using namespace detail;

namespace {

constexpr int kStockRowHeight = 360;
constexpr int kStockColTrend = 8;
constexpr int kStockColQty = 9;
constexpr int kStockColNetQty = 10;
constexpr int kStockColLTP = 12;
constexpr int kStockColTarget = 13;
constexpr int kStockColStopLoss = 14;
constexpr int kStockColStrategy = 15;
constexpr int kStockColBuy = 17;
constexpr int kStockColSell = 18;
constexpr int kStockColRobot = 19;

const QString kNotInMaster = QStringLiteral("NOT IN MASTER");
// An order of the entry was sent and its answer lost, and the broker's book could not say whether it
// is there: nothing new is sent for the entry until it is settled.
const QString kWaitsForUnknownOrder = QStringLiteral("WAITS: ORDER UNKNOWN");
// The robot's signal waits for the cancel of an order of the entry still working at the broker.
const QString kWaitsForCancel = QStringLiteral("WAITS: CANCEL AT BROKER");
// An order of the entry still works (at the broker, or queued): nothing new goes for it until it ends.
const QString kWaitsForWorkingOrder = QStringLiteral("WAITS: ORDER WORKING");
// The entry holds a position on paper while the book holds the broker's orders: it is not at the broker.
const QString kPaperPosition = QStringLiteral("PAPER POSITION");

// Whether the cells of a column carry the edit button: Qty, Target, StopLoss, Strategy and
// Time.Intrvl do; Trend, Net Price, LTP and the three button columns do not; the rest keep the
// layout's setting.
constexpr int kButtonColumns[] = {9, 13, 14, 15, 16};
constexpr int kPlainColumns[] = {8, 11, 12, 17, 18, 19};

// A price with 2 decimals, "-" for 0.
QString priceOrDash(double price) {
    return price == 0 ? QStringLiteral("-") : text(basic::roundHalfEven(price, 2));
}

void colourRow(TradeViewGrid& grid, int r, const TradeManagerEntry& e, const RobotSettings& s, int lastCol) {
    for (int c = 0; c <= lastCol; ++c) {
        OleColour back = kWhite;
        if (e.RobotTradeOn)
            back = ole(s.StartRobotColor);
        else if (e.NetQty > 0)
            back = ole(s.StopRobotColor);
        if (!e.RobotTradeOn && e.NetQty == 0) back = ole(s.OpenRobotColor);
        if (e.TradingStopped) {
            if (e.NetQty == 0)
                back = ole(s.RejectedColor);
            else if (e.NetQty > 0)
                back = c <= 1 ? ole(s.RejectedColor) : ole(s.WarningColor);
            if ((e.StopCode == 4 || e.StopCode == 5) && c >= 2) back = ole(s.WarningColor);
        }
        grid.setBackColor(r, c, back);
        if (e.PairOn && c == kStockColStrategy) {
            grid.setBackColor(r, c, ole(s.WarningColor));
            grid.setBold(r, c, e.PairActiveID == r);
        }
        if (e.TargetColour > 0 && c == kStockColTarget) grid.setBackColor(r, c, ole(s.IndividualTGTColor));
        if (e.StopLossColour > 0 && c == kStockColStopLoss) grid.setBackColor(r, c, ole(s.IndividualSLColor));
    }
}

}  // namespace

QString QuantityInLotsText(std::int32_t quantity, std::int32_t lotSize, std::int32_t lotMultiplier) {
    if (lotSize < 1) return QStringLiteral("0");
    const double lots = basic::roundHalfEven(static_cast<double>(quantity) / lotSize);
    const std::int32_t figure = basic::checkedMul32(basic::toInt32(lots), lotMultiplier);
    return text(quantity) + QStringLiteral(" (") + text(figure) + QStringLiteral(")");
}

void LoadStockManager(TradeViewGrid& grid, const TradeViewSources& sources) {
    const TradeManagerServices& tm = sources.tm;
    try {
        grid.setEditable(true);
        grid.setStretchLastColumn(false);
        TradeManagerState& state = tm.state;
        const std::int32_t upper = state.upperBound();
        bool rowCountChanged = false;
        if (grid.rows() != upper + 1) {
            grid.setRows(upper + 1);
            rowCountChanged = true;
        }
        const int lastColoured = grid.cols() - 4;
        const bool besideLive = holdsLiveOrders(state, sources.requests);
        if (upper >= 1) {
            for (int c : kButtonColumns) grid.setColumnButton(c, true);
            for (int c : kPlainColumns) grid.setColumnButton(c, false);
        }
        for (std::int32_t r = 1; r <= upper; ++r) {
            TradeManagerEntry& e = state.at(r);
            grid.setRowHeight(r, kStockRowHeight);
            grid.setText(r, 0, text(r));
            grid.setText(r, 1, text(e.ScripID));
            grid.setText(r, 2, e.ScripName);
            grid.setText(r, 3, e.Exchange);
            grid.setText(r, 4, e.InstName);
            grid.setText(r, 5, e.Expiry);
            grid.setText(r, 6, e.OptionType);
            grid.setText(r, 7, e.StrikePrice);
            // An entry whose symbol the last master dropped says so where its trend would stand.
            const bool dropped = MdlTradeManager::SymbolDropped(e.ScripID);
            grid.setText(r, kStockColTrend,
                         dropped                ? kNotInMaster
                         : e.UnknownOrders > 0 ? kWaitsForUnknownOrder
                         : e.CancellingOrders > 0 ? kWaitsForCancel
                         : e.WorkingOrders > 0 ? kWaitsForWorkingOrder
                         : besideLive && e.PositionOpen && e.NetQty > 0 && !e.PositionAtBroker ? kPaperPosition
                                               : (e.TrendText.isEmpty() ? QStringLiteral("-") : e.TrendText));
            grid.setText(r, kStockColQty, QuantityInLotsText(e.Quantity, e.LotSize, e.LotMultiplier));
            // The side the book holds: `NetSide` is cleared while an exit of the position works,
            // and a short would read as a long.
            const QString& held = e.BookSide.isEmpty() ? e.NetSide : e.BookSide;
            const bool sell = held == QLatin1String("SELL");
            grid.setText(r, kStockColNetQty, text(sell ? -static_cast<std::int64_t>(e.NetQty) : e.NetQty));
            grid.setText(r, 11, text(e.NetPrice));
            e.PrevLTP = cellNumber(grid, r, kStockColLTP);
            grid.setText(r, kStockColLTP, text(e.LTP));
            grid.setText(r, kStockColTarget, priceOrDash(e.TargetPrice));
            grid.setText(r, kStockColStopLoss, priceOrDash(e.StopLossPrice));
            grid.setText(r, kStockColStrategy, e.ChartStrategy);
            grid.setText(r, 16, text(e.ChartPrvInterval));
            if (sell || held == QLatin1String("BUY"))
                grid.setBold(r, kStockColNetQty, true);
            else
                grid.setForeColor(r, kStockColNetQty, kBlack);

            buttonCell(grid, r, kStockColBuy, QStringLiteral("BUY"), CellPicture::ButtonBuy);
            buttonCell(grid, r, kStockColSell, QStringLiteral("SELL"), CellPicture::ButtonSell);
            const CellPicture robot = e.RobotTradeOn ? CellPicture::Stop : CellPicture::Start;
            if (grid.picture(r, kStockColRobot) != robot) grid.setPicture(r, kStockColRobot, robot);

            colourRow(grid, r, e, tm.settings, lastColoured);
            if (dropped) {
                for (int c = 1; c <= kStockColTrend; ++c) grid.setBackColor(r, c, ole(tm.settings.RejectedColor));
            }
            if (!rowCountChanged) {
                const double now = cellNumber(grid, r, kStockColLTP);
                if (now > e.PrevLTP)
                    grid.setBackColor(r, kStockColLTP, kPriceUp);
                else if (now < e.PrevLTP)
                    grid.setBackColor(r, kStockColLTP, kPriceDown);
                else
                    grid.setForeColor(r, kStockColLTP, kBlack);
            }
            grid.setRowHidden(r, !e.InUse);
        }
    } catch (const BasicError& e) {
        tm.LogFailure(QStringLiteral("OrdeMa....>>Load_StockManager"), e.description(), e.number());
    } catch (const std::exception& e) {
        tm.LogFailure(QStringLiteral("OrdeMa....>>Load_StockManager"), QString::fromLocal8Bit(e.what()), 0);
    }
}

}  // namespace zentor::views
