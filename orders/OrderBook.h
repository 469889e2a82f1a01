#pragma once

// The order book: the fold of every filled order request into its scrip's net position, the
// profit-and-loss rows of the quantities closed, the copy of the position into the scrip's
// trade-manager entry, and the table of another terminal's order-book rows with its
// synchronisation against the requests.
//
// The tables live in `OrderBookState`, which the program object owns and passes by reference.
// Element 0 of each always exists, stays blank and means "none"; nothing here writes it.
// Everything runs on the user-interface thread; nothing locks.

#include "orders/NetPosition.h"
#include "orders/OrderRequest.h"
#include "orders/OrderTransitions.h"
#include "orders/PLReport.h"
#include "trademanager/MdlTradeManagerProfitAndLoss.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <deque>
#include <vector>

namespace zentor {

class BasicError;
struct TradeManagerServices;

class OrderBookState {
public:
    OrderBookState() : NetPositions(1), PLReports(1), OrderTransitions(1) {}

    // Rows stay where they are as rows are added (see OrderRequestState).
    std::deque<NetPosition> NetPositions;
    std::deque<PLReport> PLReports;
    std::vector<OrderTransition> OrderTransitions;

    std::int32_t positionUpperBound() const { return static_cast<std::int32_t>(NetPositions.size()) - 1; }
    std::int32_t reportUpperBound() const { return static_cast<std::int32_t>(PLReports.size()) - 1; }
    std::int32_t transitionUpperBound() const {
        return static_cast<std::int32_t>(OrderTransitions.size()) - 1;
    }

    // Deleting all orders empties positions and rows; the other terminal's rows stay.
    void resetPositionsAndReports() {
        NetPositions.assign(1, NetPosition{});
        PLReports.assign(1, PLReport{});
    }
};

// Whether any order folded into the open position was sent while the broker account was connected:
// then the broker holds the position, whatever the trading in force now; else it is held on paper.
bool FilledAtBroker(const NetPosition& pos, const OrderRequestState& requests);

// `OrderTransitionsProcess` modes.
namespace OrderBookModes {
inline constexpr std::int32_t Import = 1;
inline constexpr std::int32_t Fill = 2;
inline constexpr std::int32_t Recount = 3;
inline constexpr std::int32_t ResetEntries = 4;
}  // namespace OrderBookModes

class ApiOrderBookTransitions {
public:
    // `userName` and `dealerId` are the logged-in session's, read when a request is made from an
    // order-book row; they must outlive this object.
    ApiOrderBookTransitions(const TradeManagerServices& services, OrderRequestState& requests,
                            OrderBookState& book, const QString& userName, const QString& dealerId);

    // Mode 2 folds request `requestNo` (just "COMPLETE") into its position and copies the position
    // into the scrip's entry; mode 4 copies every entry's position (after deleting all orders);
    // mode 3 rebuilds positions and rows from every complete request; mode 1 (the other terminal's import)
    // has no link to work with; any other mode synchronises the order-book rows. Failures are logged, not
    // raised.
    void OrderTransitionsProcess(std::int32_t requestNo, std::int32_t mode);
    // Mode 1's import of another terminal's order book; without one (no terminal is linked) mode 1
    // does nothing.
    void SetExternalImport(std::function<void()> import) { externalImport_ = std::move(import); }

    // Folds one request into its scrip's position. Raises on failure, leaving the record as it was.
    void OrderNetOpenProcess(std::int32_t requestNo);
    // Books the closed part of an opposite fill into the P/L row and keeps the rest open. False
    // when a step failed (what was written before stays).
    bool OrderNetSummarysProcess(std::int32_t key, std::int32_t requestNo, std::int32_t p);
    // Writes position record p (1 to the upper bound; any other index does nothing).
    void FillOpenTransitions(std::int32_t p, std::int32_t requestNo, const QString& side, std::int32_t qty,
                             double price, bool open);
    // Copies the scrip's open position (or a flat one) into entry t.
    void SetNetOpenToTradeManager(std::int32_t t);

    // First open record (HasRequest true) of the scrip; 0 when none.
    std::int32_t FindNetPosition(std::int32_t key) const;
    // First entry of the scrip, in use or not; 0 when none.
    std::int32_t GetEntryIndexByScrip(std::int32_t key) const;
    std::int32_t GetMaxRemarkNo() const;
    double GetMaxBrokerOrderNo() const;

    // --- Profit-and-loss rows ---
    // First row of the scrip's closes on paper (`paper`) or not; 0 when none.
    std::int32_t FindPLReport(std::int32_t key, bool paper) const;
    // Writes row r (kind 1 a new row, 2 an existing one) with the closed quantity bought and sold.
    void FillSummaryTransitions(std::int32_t r, std::int32_t requestNo, std::int32_t p,
                                const QString& buySide, std::int32_t boughtQty, double boughtPrice,
                                const QString& sellSide, std::int32_t soldQty, double soldPrice,
                                std::int32_t kind);
    // Links the position's requests behind the close, and the closing request, to row r.
    void FillSummaryTransitionsRecList(std::int32_t r, std::int32_t requestNo, std::int32_t p);
    // The last fill folded put the scrip's fills in another order than they were read, and folded
    // its position and P/L rows again (see placeBeforeLaterFills).
    bool LastFoldRefolded() const { return lastFoldRefolded_; }
    // Rows 1 to n with the fields of their last request, for the booked figures.
    std::vector<MdlTradeManager::RealisedRow> RealisedRows() const;

    // --- The other terminal's order-book rows (errors reach the caller) ---
    // Marks rows and requests that match; with more rows than requests, every row without a match
    // becomes a request. True when a request was added.
    bool SyncOrderTransitions();
    void AddRequestFromTransition(std::int32_t t);
    void SortOrderTransitions(bool descending);
    void CopyOrderTransition(std::int32_t destination, std::int32_t source);
    bool OrderTransitionExists(double orderNo) const;

private:
    void foldNewFills(std::int32_t requestNo);
    // Where the first fill of request `r` goes among its scrip's fills folded already: 0 for after
    // them all, as read; else a place before the later-made orders read filled first (see the .cpp).
    double placeBeforeLaterFills(const OrderRequest& r) const;
    // The scrip's position and P/L rows folded again from its orders' fills, in their fold order.
    void refoldScrip(std::int32_t key);
    // Folds `quantity` of the request's fills at `price` into its scrip's position.
    void foldFill(std::int32_t requestNo, std::int32_t quantity, double price);
    bool closeAgainst(std::int32_t key, std::int32_t requestNo, std::int32_t p, std::int32_t quantity,
                      double price);
    // Request n for reading, 0 (the blank request) included.
    const OrderRequest& readRequest(std::int32_t n) const;
    NetPosition& position(std::int32_t p);
    void report(const QString& operation, const BasicError& error) const;

    const TradeManagerServices& services_;
    OrderRequestState& requests_;
    OrderBookState& book_;
    const QString& userName_;
    const QString& dealerId_;
    std::function<void()> externalImport_;
    bool lastFoldRefolded_ = false;
};

}  // namespace zentor
