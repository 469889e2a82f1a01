#pragma once

// Stand-ins for the engine's tests: a small order pipeline that records every call and works its
// queue the way the real one does in outline (paper fills at once at the last price; live sends to
// a "broker" that fills when the test says so; fills fold into the entry's net position and its
// target and stop loss), and a trade-manager view that records its refreshes.

#include "tests/trademanager/TradeManagerFixture.h"
#include "trademanager/AutoSquareOff.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/MdlTradeManagerTargets.h"
#include "trademanager/MdlRobotManager.h"
#include "trademanager/OrderPort.h"
#include "trademanager/TradeViewPort.h"

#include "orders/ExitCounting.h"
#include "marketdata/MdlServerClock.h"
#include "platform/DateTime.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace zentor::test {

class SimOrderPort final : public OrderPort {
public:
    struct Request {
        std::int32_t No = 0;
        std::int32_t ScripID = 0;
        QString Exchange;
        QString Side;
        std::int32_t Kind = 0;
        std::int32_t InitiatedBy = 0;
        std::int32_t Quantity = 0;
        QString Status;
        double Stamp = 0;  // the program's clock when made, yyyymmddhhmmss
    };

    explicit SimOrderPort(TradeManagerWorld& world) : w_(world) {}

    std::int32_t OrderInitiation(std::int32_t scripId, const QString& side, std::int32_t kind,
                                 std::int32_t initiatedBy) override {
        ++initiations;
        const std::int32_t index = MdlTradeManager::GetTradeManagerIndex(w_.state, scripId);
        if (refuse || index == 0) return 0;
        TradeManagerEntry& e = w_.state.at(index);
        if (PositionLeftAtBroker(w_.state, e)) return 0;
        std::int32_t qty = 0;
        if (kind == OrderKinds::Exit) {
            if (!e.PositionOpen || e.NetQty < 1) return 0;
            qty = e.NetQty;
            e.PartialBooked = false;
        } else if (kind == OrderKinds::PartialExit) {
            const std::int32_t lots = e.LotSize > 0 ? e.NetQty / e.LotSize : 0;
            qty = lots >= 2 ? e.LotSize * (lots / 2) : 0;
            if (!e.PositionOpen || qty < 1) return 0;
            e.PartialBooked = true;
        } else if (kind == OrderKinds::Entry) {
            if (e.PositionOpen) return 0;
            qty = e.Quantity;
        } else {
            return 0;
        }
        Request r;
        r.No = static_cast<std::int32_t>(requests.size()) + 1;
        r.ScripID = scripId;
        r.Exchange = e.Exchange;
        r.Side = side;
        r.Kind = kind;
        r.InitiatedBy = initiatedBy;
        r.Quantity = qty;
        r.Status = QStringLiteral("PENDING");
        r.Stamp = dt::formatStamp(w_.services.Now()).toDouble();
        requests.push_back(r);
        w_.state.OrderProcessRequest = true;
        markWorking();
        return r.No;
    }

    void PendingOrderExecute(std::int32_t mode) override {
        executeModes.push_back(mode);
        for (Request& r : requests) {
            if (r.Status != QLatin1String("PENDING")) continue;
            if (mode == PendingModes::Paper) {
                fill(r, false);
            } else {
                r.Status = QStringLiteral("PROCESS");
            }
        }
        markWorking();
    }

    // The broker fills every order it holds.
    void brokerFills() {
        for (Request& r : requests) {
            if (r.Status == QLatin1String("PROCESS")) fill(r, true);
        }
        markWorking();
    }

    // The broker refuses every order it holds for `reason`; the square-off counts its own exit's
    // refusal, as the pipeline has it do.
    void brokerRefuses(const QString& reason) {
        for (Request& r : requests) {
            if (r.Status != QLatin1String("PROCESS")) continue;
            r.Status = QStringLiteral("REJECTED");
            const std::int32_t t = MdlTradeManager::GetTradeManagerIndex(w_.state, r.ScripID);
            if (t > 0) MdlTradeManager::CountSquareOffRefusal(w_.state.at(t), r.No, reason);
        }
        markWorking();
    }

    // The broker's order book of the day read before the square-off's exit goes again: counted, and
    // what the test has the broker show then (`onBookRead`); false while `bookReadable` is.
    bool ReadBookBeforeSquareOffExit(std::int32_t scripId) override {
        ++bookReads;
        if (bookReadable && onBookRead) onBookRead(scripId);
        return bookReadable;
    }

    void GetCancelAllPendingOrder(std::int32_t scripId, const QString& exchange) override {
        for (Request& r : requests) {
            if (!waiting(r)) continue;
            if ((scripId == 0 && exchange.isEmpty()) || (!exchange.isEmpty() && r.Exchange == exchange) ||
                (scripId != 0 && r.ScripID == scripId)) {
                r.Status = QStringLiteral("CANCELED");
            }
        }
        markWorking();
    }

    // As the pipeline: what was made before the exchange's square-off began is cancelled, exits
    // too; the exits the square-off made itself are left to work when it repeats.
    void CancelPendingBeforeSquareOff(const QString& exchange) override {
        squareOffCancels.push_back(exchange);
        const double now = dt::formatStamp(w_.serverClock.ServerClock()).toDouble();
        const double began = squareOffBegan_.emplace(exchange, now).first->second;
        for (Request& r : requests) {
            const bool exit = r.Kind == OrderKinds::Exit || r.Kind == OrderKinds::PartialExit;
            if (waiting(r) && r.Exchange == exchange && (r.Stamp < began || !exit)) r.Status = QStringLiteral("CANCELED");
        }
        markWorking();
    }

    bool GetPrvsOrdRqstIsPending(std::int32_t scripId, std::int32_t initiationType) override {
        for (const Request& r : requests) {
            if (waiting(r) && r.ScripID == scripId && r.Kind == initiationType) return true;
        }
        return false;
    }

    bool SyncOrderTransitions() override {
        ++syncCalls;
        return false;
    }

    std::vector<MdlTradeManager::RealisedRow> RealisedRows() override {
        std::vector<MdlTradeManager::RealisedRow> rows;
        for (const auto& [scripId, p] : positions_) {
            const std::int32_t closed = std::min(p.boughtQty, p.soldQty);
            if (closed == 0) continue;
            const TradeManagerEntry& e =
                w_.state.at(MdlTradeManager::GetTradeManagerIndex(w_.state, scripId));
            MdlTradeManager::RealisedRow row;
            row.HasRequest = true;
            row.ScripID = scripId;
            row.BuyQty = closed;
            row.BuyAvgPrice = p.boughtValue / p.boughtQty;
            row.SellQty = closed;
            row.SellAvgPrice = p.soldValue / p.soldQty;
            row.RequestCount = p.fills;
            row.Exchange = e.Exchange;
            row.InstName = e.InstName;
            row.ExpiryDate = e.Expiry;
            row.LotSize = e.LotSize;
            row.LotMultiplier = e.LotMultiplier;
            rows.push_back(row);
        }
        return rows;
    }

    QString GetApiLimitStatus(std::int32_t limiter) override {
        return QStringLiteral("Limiter ") + QString::number(limiter);
    }

    std::vector<OrderAtBroker> OrdersAtBroker(std::int32_t scripId) override {
        const auto found = atBroker.find(scripId);
        return found == atBroker.end() ? std::vector<OrderAtBroker>{} : found->second;
    }

    // Requests of the scrip of one kind whose status is not "CANCELED".
    int live(std::int32_t scripId, std::int32_t kind) const {
        int n = 0;
        for (const Request& r : requests) {
            if (r.ScripID == scripId && r.Kind == kind && r.Status != QLatin1String("CANCELED")) ++n;
        }
        return n;
    }

    std::vector<Request> requests;
    std::vector<std::int32_t> executeModes;
    std::vector<QString> squareOffCancels;
    std::map<std::int32_t, std::vector<OrderAtBroker>> atBroker;  // what OrdersAtBroker answers, by scrip
    int syncCalls = 0;
    int initiations = 0;
    bool refuse = false;
    int bookReads = 0;
    bool bookReadable = true;
    std::function<void(std::int32_t)> onBookRead;

private:
    struct Position {
        bool seeded = false;
        std::int32_t signedQty = 0;
        double average = 0;
        std::int32_t boughtQty = 0;
        double boughtValue = 0;
        std::int32_t soldQty = 0;
        double soldValue = 0;
        std::int32_t fills = 0;
        bool atBroker = false;  // a fill of the open position came from the broker
    };

    // Each entry's count of its waiting requests, as the pipeline keeps it.
    void markWorking() {
        for (std::int32_t t = 1; t <= w_.state.upperBound(); ++t) w_.state.at(t).WorkingOrders = 0;
        for (const Request& r : requests) {
            if (!waiting(r)) continue;
            const std::int32_t t = MdlTradeManager::GetTradeManagerIndex(w_.state, r.ScripID);
            if (t > 0) ++w_.state.at(t).WorkingOrders;
        }
    }

    static bool waiting(const Request& r) {
        return r.Status == QLatin1String("PENDING") || r.Status == QLatin1String("PROCESS");
    }

    void fill(Request& r, bool atBroker) {
        r.Status = QStringLiteral("COMPLETE");
        const double price = w_.quotes.SymbolAt(r.ScripID)->LastPrice;
        Position& p = positions_[r.ScripID];
        const std::int32_t signedQty = r.Side == QLatin1String("BUY") ? r.Quantity : -r.Quantity;
        if (signedQty > 0) {
            p.boughtQty += r.Quantity;
            p.boughtValue += r.Quantity * price;
        } else {
            p.soldQty += r.Quantity;
            p.soldValue += r.Quantity * price;
        }
        ++p.fills;

        // The pipeline's own net position of the scrip; its first fill finds the position that the
        // test gave the entry.
        const std::int32_t index = MdlTradeManager::GetTradeManagerIndex(w_.state, r.ScripID);
        TradeManagerEntry& e = w_.state.at(index);
        if (!p.seeded) {
            p.seeded = true;
            p.signedQty = e.NetSide == QLatin1String("SELL")  ? -e.NetQty
                          : e.NetSide == QLatin1String("BUY") ? e.NetQty
                                                              : 0;
            p.average = e.NetPrice;
        }
        const std::int32_t before = p.signedQty;
        double average = p.average;
        const std::int32_t next = before + signedQty;
        if (before == 0 || (before > 0) != (next > 0) || next == 0) {
            average = next == 0 ? 0 : price;
        } else if (std::abs(next) > std::abs(before)) {
            average = (average * std::abs(before) + price * r.Quantity) / std::abs(next);
        }
        const bool newPosition = before == 0 || (before > 0) != (next > 0);
        p.atBroker = next != 0 && (atBroker || (!newPosition && p.atBroker));
        p.signedQty = next;
        p.average = average;
        // The robot's exit counts when it fills, on the position it closes, as the pipeline does.
        if (r.Kind == OrderKinds::Exit && r.InitiatedBy == OrderInitiators::System) CountExitFill(w_.services, index, price);
        const QString previousSide = e.BookSide;
        e.NetQty = std::abs(next);
        e.NetSide = next > 0 ? QStringLiteral("BUY") : next < 0 ? QStringLiteral("SELL") : QString();
        e.BookSide = e.NetSide;
        e.NetPrice = average;
        e.PositionOpen = e.NetQty >= 1;
        e.OpenOrderCount = e.NetQty >= 1 ? e.OpenOrderCount + 1 : 0;
        e.LastBrokerOrderNo = 900000 + r.No;
        e.PositionAtBroker = p.atBroker;
        MdlTradeManager::NetPositionChanged(w_.services, index, previousSide);
        w_.state.TradeViewRefreshRequest = true;
    }

    TradeManagerWorld& w_;
    std::map<std::int32_t, Position> positions_;
    std::map<QString, double> squareOffBegan_;
};

class RecordingTradeView final : public TradeViewPort {
public:
    QString SelectedTradeManagerTab() override { return tab; }
    void Load_OrderBooks(std::int32_t mode) override {
        calls.push_back(QStringLiteral("OrderBooks ") + QString::number(mode));
    }
    void Load_NetPositions(std::int32_t mode) override {
        calls.push_back(QStringLiteral("NetPositions ") + QString::number(mode));
    }
    void Load_PLReports() override { calls.push_back(QStringLiteral("PLReports")); }
    void RefreshOnTimer() override { calls.push_back(QStringLiteral("Timer")); }

    QString tab = QStringLiteral("StockManager");
    std::vector<QString> calls;
};

// The stop-loss management levels of the trading settings' defaults.
inline void useStageDefaults(RobotSettings& r) {
    r.OrderSLManagementOn = true;
    r.OrderTgtLvl1 = 50;
    r.OrderTgtLvl2 = 100;
    r.OrderTgtInfinite = 50;
    r.OrderSLLvl1 = 10;
    r.OrderSLLvl2 = 50;
    r.OrderSLInfinite = 50;
    r.StockSLManagementOn = true;
    r.StockTgtLvl1 = 1000;
    r.StockTgtLvl2 = 2000;
    r.StockTgtInfinite = 1000;
    r.StockSLLvl1 = 100;
    r.StockSLLvl2 = 1000;
    r.StockSLInfinite = 1000;
    r.DaySLManagementOn = true;
    r.DayTgtLvl1 = 2000;
    r.DayTgtLvl2 = 4000;
    r.DayTgtInfinite = 2000;
    r.DaySLLvl1 = 200;
    r.DaySLLvl2 = 2000;
    r.DaySLInfinite = 2000;
}

// A robot entry for the scrip, with the entry's copies of the order and stock levels taken from the
// settings as adding an entry does, and robot trading started.
inline std::int32_t addRobotEntry(TradeManagerWorld& w, std::int32_t scripId) {
    const std::int32_t id = w.addEntry(scripId);
    TradeManagerEntry& e = w.state.at(id);
    // What adding the entry takes from the robot settings, as the robot manager does it.
    TakeSettingsSnapshot(e, w.robot);
    e.RobotTradeOn = true;
    return id;
}

// Arms a target and a stop loss for the entry's open position, as the net-position rule would.
inline void armPrices(TradeManagerWorld& w, std::int32_t id, double target, double stopLoss) {
    TradeManagerEntry& e = w.state.at(id);
    e.TargetPrice = target;
    e.TargetBasePrice = target;
    e.TargetModified = target > 0;
    e.LastOrderNo = e.NetQty;
    e.StopLossPrice = stopLoss;
    e.StopLossBasePrice = stopLoss;
    e.StopLossModified = stopLoss > 0;
    e.StopLossQty = e.NetQty;
}

inline void setLastPrice(TradeManagerWorld& w, std::int32_t scripId, double price) {
    w.quotes.SymbolAt(scripId)->LastPrice = price;
}

// The event-log lines that contain the text.
inline std::vector<QString> linesWith(const RecordingEventLog& log, const QString& fragment) {
    std::vector<QString> found;
    for (const auto& line : log.lines) {
        if (line.text.contains(fragment)) found.push_back(line.text);
    }
    return found;
}

}  // namespace zentor::test
