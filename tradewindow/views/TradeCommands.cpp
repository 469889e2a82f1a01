/*
 * Turns the trade window's menu commands into requests to the order pipeline, prompts to the
 * trader and changes to the robot flags of trade-manager entries. A command reads the grid at the
 * moment it runs, converts cell text to a scrip or entry number, looks the entry up in the shared
 * state, and stops quietly when a row, number or entry is missing. Bulk orders, square-offs,
 * cancelling and deleting ask for confirmation before they act; the robot commands act at once.
 * The robot commands cancel pending orders before they touch an entry, and also keep the two menu
 * flags that enable "start all" and "stop all".
 */
#include "tradewindow/views/TradeCommands.h"

#include "base/EventLog.h"
#include "orders/OrderPipeline.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerPorts.h"
#include "trademanager/TradeManagerServices.h"
#include "tradewindow/views/TradeSides.h"

#include <cmath>

namespace zentor {

namespace {
using trade_sides::kBuy;
using trade_sides::kSell;
const QString kCrLf = QStringLiteral("\r\n");

// The side that closes the entry's position. `NetSide` is cleared while an exit of it works; the
// side the book holds still names it, so the exit asked for now is named (and refused) by its side.
QString sideClosingTheEntry(const TradeManagerEntry& e) {
    // With `NetSide` empty and `BookSide` "BUY" the result is "SELL"; with both empty it is the
    // empty text, because `OppositeSide` knows only the two sides.
    return TradeCommands::OppositeSide(e.NetSide.isEmpty() ? e.BookSide : e.NetSide);
}
}  // namespace

// Only references are kept, so the services, pipeline, grid reader and host must all outlive this
// object.
TradeCommands::TradeCommands(const TradeManagerServices& services, OrderPipeline& orders,
                             const TradeGridReader& grid, TradeCommandHost& host)
    : services_(services), orders_(orders), grid_(grid), host_(host) {}

QString TradeCommands::OppositeSide(const QString& side) {
    if (side == kBuy) return kSell;
    if (side == kSell) return kBuy;
    return {};
}


// The fraction is cut toward zero, so a value of 12.9 gives 12 and -3.7 gives -3. The range test
// has to come before the cast, since converting an out-of-range double to a 32-bit integer is
// undefined; 3000000000 therefore gives 0, which callers treat as "no number".
std::int32_t TradeCommands::CellNumber(const QString& text) {
    const double value = basic::leadingNumber(text);
    if (!std::isfinite(value) || std::fabs(value) > 2147483647.0) return 0;
    return static_cast<std::int32_t>(std::trunc(value));
}

QString TradeCommands::ReportTitle(const QString& tabKey) {
    if (tabKey == TradeTabKeys::StockManager) return QStringLiteral("Trade Manager");
    if (tabKey == TradeTabKeys::OrderBook) return QStringLiteral("Order Book");
    if (tabKey == TradeTabKeys::PLReports) return QStringLiteral("PL Report");
    return {};
}

// Square Off, Square Off ALL, the robot commands and the bulk order stop at an unexpected failure
// and show it; what they changed before it stays.
template <typename F>
void TradeCommands::trapped(F&& body) {
    // Only `BasicError` is caught; an exception of another type passes through to the caller. The
    // body is abandoned at the throw, so in a loop over rows or entries the remaining ones are not
    // processed.
    try {
        body();
    } catch (const BasicError& e) {
        host_.ShowCommandError(e.description(), e.number());
    }
}

// The pointer leads into the live table, so writing through it, as `setRobot` does, changes the
// entry itself even though this method is const. A blank cell reads as 0 and yields null.
TradeManagerEntry* TradeCommands::RowEntry(int row) const {
    const std::int32_t id = CellNumber(grid_.Text(row, TradeGridColumns::EntryNo));
    // Element 0 is never an entry: a row without a number must not write it.
    if (!services_.state.isEntryId(id)) return nullptr;
    return &services_.state.at(id);
}

QStringList TradeCommands::OpenPositionTexts() const {
    QStringList texts;
    const TradeManagerState& state = services_.state;
    // Entry numbers start at 1 and the upper bound is itself a valid entry, hence the inclusive
    // test.
    for (std::int32_t id = 1; id <= state.upperBound(); ++id) {
        const TradeManagerEntry& e = state.at(id);
        // A slot not in use may still carry old values, so the flag is tested along with the
        // quantity; a quantity of 0 or less does not count as open.
        if (!e.InUse || e.NetQty < 1) continue;
        texts << e.TradingSymbol + QLatin1Char(' ') + e.NetSide + QLatin1Char(' ') +
                     basic::numberToText(static_cast<std::int64_t>(e.NetQty));
    }
    return texts;
}

void TradeCommands::RequestNewOrder(std::int32_t scripId, const QString& side) {
    host_.RequestOrder(scripId, side, OrderBarModes::NewOrder);
}

void TradeCommands::RequestExitOrder(std::int32_t scripId, const QString& side) {
    host_.RequestOrder(scripId, side, OrderBarModes::ExitOrder);
}

void TradeCommands::RequestAverageOrder(std::int32_t scripId, const QString& side) {
    host_.RequestOrder(scripId, side, OrderBarModes::AverageOrder);
}

// Row 0 is the header and a negative row means no selection. A row whose code cell holds no
// positive number opens no order bar.
void TradeCommands::barForCurrentRow(const QString& side) {
    const int row = grid_.CurrentRow();
    if (row <= 0) return;
    const std::int32_t scrip = CellNumber(grid_.Text(row, TradeGridColumns::Code));
    if (scrip > 0) RequestNewOrder(scrip, side);
}

void TradeCommands::AverageOrder() {
    const int row = grid_.CurrentRow();
    if (row <= 0) return;
    const std::int32_t scrip = CellNumber(grid_.Text(row, TradeGridColumns::Code));
    // An index of 0 means the scrip has no entry in the trade manager, and then nothing is
    // requested.
    if (scrip <= 0 || MdlTradeManager::GetTradeManagerIndex(services_.state, scrip) == 0) return;
    RequestNewOrder(scrip, grid_.Text(row, TradeGridColumns::PositionSide));
}

void TradeCommands::BulkOrder(const QString& side) {
    // The current row serves only as a precondition here; the order goes out for all rows, not
    // just the selected one.
    if (grid_.CurrentRow() <= 0) return;
    PlaceBulkOrder(side);
}

void TradeCommands::PlaceBulkOrder(const QString& side) {
    // The count includes the header, so fewer than two rows means there is no data row and the
    // trader is not asked.
    if (grid_.Rows() < 2) return;
    if (!host_.Confirm(
            QStringLiteral("Are you sure to 'BULK ") + side + QStringLiteral("' from order manager?"),
            QStringLiteral("Bulk Order!"), TradeCommandHost::Icon::Question)) {
        return;
    }
    trapped([&] {
        // Every row gets its own manual order; the pipeline refuses the entries it cannot serve.
        for (int row = 1; row < grid_.Rows(); ++row) {
            const TradeManagerEntry* e = RowEntry(row);
            // A row whose number names no entry is skipped, and the loop carries on with the next.
            if (!e) continue;
            orders_.OrderInitiation(e->ScripID, side, OrderKinds::FromPosition, OrderInitiators::Customer);
        }
    });
}

void TradeCommands::SquareOff() {
    if (grid_.Rows() < 2) return;
    trapped([&] {
        const int row = grid_.CurrentRow();
        if (row <= 0) return;
        const std::int32_t scrip = CellNumber(grid_.Text(row, TradeGridColumns::Code));
        const std::int32_t id = MdlTradeManager::GetTradeManagerIndex(services_.state, scrip);
        // Both numbers are checked before the table is read, so index 0, the "not found" result,
        // never reaches `at`.
        if (id < 1 || scrip < 1) return;
        const TradeManagerEntry& e = services_.state.at(id);
        // The side is taken before the question, the quantity by the pipeline after it.
        const QString side = sideClosingTheEntry(e);
        const QString question = QStringLiteral("Are you sure to Square Off ") + kCrLf + side +
                                 QLatin1Char(' ') + e.TradingSymbol + QLatin1Char(' ') +
                                 basic::numberToText(e.LTP) + QStringLiteral(" @ ") +
                                 basic::numberToText(static_cast<std::int64_t>(e.NetQty)) + QLatin1Char('?');
        if (!host_.Confirm(question, QStringLiteral("Square Off!"), TradeCommandHost::Icon::Question)) return;
        orders_.OrderInitiation(scrip, side, OrderKinds::Exit, OrderInitiators::Customer);
    });
}

void TradeCommands::SquareOffAll() {
    if (grid_.Rows() < 2) return;
    if (!host_.Confirm(QStringLiteral("Are you sure to Square-Off all open positions?"),
                       QStringLiteral("Square Off Confirmation!"), TradeCommandHost::Icon::Question)) {
        return;
    }
    trapped([&] {
        // Hidden rows too; a flat entry's exit is dropped by the pipeline.
        for (int row = 1; row < grid_.Rows(); ++row) {
            // Rows are matched by scrip code here, while the bulk order goes by the entry number
            // in column 0.
            const std::int32_t scrip = CellNumber(grid_.Text(row, TradeGridColumns::Code));
            const std::int32_t id = MdlTradeManager::GetTradeManagerIndex(services_.state, scrip);
            if (id < 1 || scrip < 1) continue;
            const QString side = sideClosingTheEntry(services_.state.at(id));
            orders_.OrderInitiation(scrip, side, OrderKinds::Exit, OrderInitiators::Customer);
        }
    });
}

void TradeCommands::CancelPendingOrders() {
    if (!host_.Confirm(QStringLiteral("Are you sure to cancel all pending orders?"),
                       QStringLiteral("Cancel all Order!"), TradeCommandHost::Icon::Information)) {
        return;
    }
    // Scrip 0 addresses the orders of all scrips; `setRobot` passes an entry's own scrip to limit
    // the cancelling to it.
    orders_.GetCancelAllPendingOrder(0, QString());
    host_.ReloadCurrentView();
}

// Deleting all orders forgets the day's net positions as well: an entry that holds an open position
// would be left flat here while the position stays open at the exchange, unmanaged. So the question
// names everything that goes, and open positions are only dropped on a second, explicit Yes.
void TradeCommands::DeleteAllOrders() {
    // Checked ahead of the questions so the trader isn't asked to confirm something that cannot
    // run.
    if (deleteAllRefused()) return;
    const QString question =
        QStringLiteral("Are you sure to delete all pending and complete orders?") + kCrLf + kCrLf +
        QStringLiteral(
            "This removes every order request (pending, open and complete), every net position "
            "and every profit-and-loss row of the day. Nothing is sent to the broker.");
    if (!host_.Confirm(question, QStringLiteral("Delete all Order!"), TradeCommandHost::Icon::Information))
        return;
    // The list is built after the first Yes, so it reflects the positions as they stand once that
    // box has closed. When it is empty the second question is left out.
    const QStringList open = OpenPositionTexts();
    if (!open.isEmpty()) {
        const QString warning =
            QString::number(open.size()) + QStringLiteral(" open position(s) would be forgotten: ") +
            open.join(QStringLiteral(", ")) + kCrLf + kCrLf +
            QStringLiteral(
                "The positions stay open at the exchange, but the trade manager would show them "
                "flat and no longer manage their target and stop loss.") +
            kCrLf + QStringLiteral("Delete the orders of the open positions too?");
        // The last argument puts the default button on No, so pressing Enter by reflex keeps the
        // positions.
        if (!host_.Confirm(warning, QStringLiteral("Delete all Order!"), TradeCommandHost::Icon::Warning,
                           true)) {
            return;
        }
    }
    // The questions' boxes run events: an order may have been sent, or a wait begun, meanwhile.
    if (deleteAllRefused()) return;
    orders_.Process().DeleteAllOrders();
    // Set only after the deletion, these flags ask for the order processing and the view to catch
    // up with the emptied tables.
    services_.state.OrderProcessRequest = true;
    services_.state.TradeViewRefreshRequest = true;
}

bool TradeCommands::deleteAllRefused() {
    // The pipeline's text doubles as the answer: empty means the deletion may run, anything else
    // is the reason shown in both the log and the status bar.
    const QString refusal = orders_.DeleteAllOrdersRefusal();
    if (refusal.isEmpty()) return false;
    services_.eventLog.LogEvent(refusal, 0x0000FF);
    services_.statusBar.SetPanelText(1, refusal);
    return true;
}

void TradeCommands::StartRobot() { setRobot(true); }
void TradeCommands::StopRobot() { setRobot(false); }

void TradeCommands::setRobot(bool on) {
    trapped([&] {
        const int row = grid_.CurrentRow();
        // Column 0 holds an entry number on the stock manager tab only, so on another tab
        // `RowEntry` could pick an unrelated entry.
        if (row <= 0 || grid_.SelectedTab() != TradeTabKeys::StockManager) return;
        TradeManagerEntry* e = RowEntry(row);
        // An entry already in the wanted state is left alone; otherwise a repeated start would
        // cancel its pending orders and reset its first order price.
        if (!e || e->RobotTradeOn == on) return;
        // Cancelling comes first, so if it throws a `BasicError` the entry keeps its old robot
        // state.
        orders_.GetCancelAllPendingOrder(e->ScripID, QString());
        e->FirstOrderPrice = 0;
        e->TrendText.clear();
        e->RobotTradeOn = on;
        e->FailedRequestCount = 0;
        QString text;
        std::uint32_t colour = 0;
        if (on) {
            // Starting lifts a stop; stopping leaves one in place.
            e->TradingStopped = false;
            e->StopCode = StopCodes::None;
            e->RetryAllowed = true;
            // With one entry running, "stop all" has work to do again. "Start all" keeps its
            // state, as other entries may still be stopped.
            stopAllEnabled_ = true;
            text = QStringLiteral("Robotic trading was started in ") + e->TradingSymbol;
            colour = RobotCommandColours::Started;
        } else {
            startAllEnabled_ = true;
            text = QStringLiteral("Robotic trade was stopped in ") + e->TradingSymbol;
            colour = RobotCommandColours::Stopped;
        }
        services_.statusBar.SetPanelText(1, text);
        services_.eventLog.LogEvent(text, colour);
    });
}

// Works on the table instead of the grid, so neither the current row nor the selected tab matters.
// Entries already in the wanted state are reset as well, unlike in `setRobot`.
void TradeCommands::setAll(bool on) {
    trapped([&] {
        orders_.GetCancelAllPendingOrder(0, QString());
        TradeManagerState& state = services_.state;
        // Free slots that still hold a scrip are written too.
        for (std::int32_t id = 1; id <= state.upperBound(); ++id) {
            TradeManagerEntry& e = state.at(id);
            if (e.ScripID <= 0) continue;
            e.FirstOrderPrice = 0;
            e.TrendText.clear();
            e.RobotTradeOn = on;
            e.FailedRequestCount = 0;
            // The stop is cleared in both directions here, whereas `setRobot` clears it only on a
            // start.
            e.TradingStopped = false;
            e.StopCode = StopCodes::None;
            e.RetryAllowed = true;
        }
        // After a command for all entries exactly one of the two flags is on; a later `setRobot`
        // in the other direction turns the second one back on.
        startAllEnabled_ = !on;
        stopAllEnabled_ = on;
        const QString text = on ? QStringLiteral("Robotic trading was started in all stock.")
                                : QStringLiteral("Robotic trade was stopped in all stock.");
        services_.statusBar.SetPanelText(1, text);
        services_.eventLog.LogEvent(text, on ? RobotCommandColours::Started : RobotCommandColours::Stopped);
    });
}

}  // namespace zentor
