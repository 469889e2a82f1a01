#include "trademanager/PLEngine.h"

#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/AutoSquareOff.h"
#include "trademanager/EngineNotice.h"
#include "trademanager/MasterRebinding.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/MdlTradeManagerProfitAndLoss.h"
#include "trademanager/OrderPort.h"
#include "trademanager/StopLossStages.h"
#include "trademanager/TradeManagerEntry.h"

#include <cmath>
#include <cstdlib>
#include <exception>

namespace zentor {

namespace {

using basic::numberToText;
using basic::roundHalfEven;

const QString kExchanges[] = {QStringLiteral("NSE"), QStringLiteral("NFO"), QStringLiteral("MCX")};

QString text(std::int64_t value) { return QString::number(value); }

}  // namespace

PLEngine::PLEngine(const TradeManagerServices& services, RobotSettings& robot, OrderPort& orders)
    : services_(services), robot_(robot), orders_(orders) {}

void PLEngine::PLCalculations() {
    TradeManagerState& state = services_.state;
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        TradeManagerEntry& e = state.at(i);
        EndHitRestWhenNothingIsLeft(e);
        const bool side = e.NetSide == QLatin1String("BUY") || e.NetSide == QLatin1String("SELL");
        // What the broker came to hold after a hit is exited whether the robot still runs or not.
        const bool hitRest = !e.HitLeftRest.Side.isEmpty();
        if (!side || !e.PositionOpen || (!e.RobotTradeOn && !hitRest)) continue;
        // Without a live price there is nothing to manage it by; the event log named it when the
        // master dropped it.
        if (MdlTradeManager::SymbolDropped(e.ScripID)) continue;
        // Left at the broker by a disconnect: nothing here may close it on paper.
        if (PositionLeftAtBroker(state, e)) continue;
        try {
            ManageEntry(i);
        } catch (const BasicError& error) {
            LogEntryFault(i, error.description(), error.number());
        } catch (const std::exception& error) {
            LogEntryFault(i, QString::fromLocal8Bit(error.what()), 0);
        }
    }
    try {
        CheckDayLimits();
    } catch (const BasicError& error) {
        services_.LogFailure(QStringLiteral("P/L calculations"), error.description(), error.number());
    } catch (const std::exception& error) {
        services_.LogFailure(QStringLiteral("P/L calculations"), QString::fromLocal8Bit(error.what()), 0);
    }
}

void PLEngine::EndHitRestWhenNothingIsLeft(TradeManagerEntry& e) {
    const QString& side = e.HitLeftRest.Side;
    if (side.isEmpty()) return;
    // The broker holds the other side now (the position turned), or nothing of the entry and no
    // opening of it works any more: nothing of the hit's position is left to come.
    const bool turned = e.NetQty > 0 && !e.BookSide.isEmpty() && e.BookSide != side;
    const bool nothingLeft = e.NetQty == 0 && !orders_.OpeningWorks(e.ScripID, side);
    if (turned || nothingLeft) e.HitLeftRest = {};
}

void PLEngine::LogEntryFault(std::int32_t index, const QString& description, int number) {
    const auto now = services_.clock.monotonic();
    const auto key = std::make_pair(index, number);
    const auto found = faultLogged_.find(key);
    if (found != faultLogged_.end() && now - found->second < kFaultLogInterval) return;
    faultLogged_[key] = now;
    services_.LogFailure(QStringLiteral("P/L calculations"), description, number);
}

void PLEngine::ManageEntry(std::int32_t index) {
    const RobotSettings& rs = services_.settings;
    TradeManagerEntry& e = services_.state.at(index);
    const bool buy = e.NetSide == QLatin1String("BUY");
    const QString exitSide = buy ? QStringLiteral("SELL") : QStringLiteral("BUY");
    bool targetHit = false;
    bool stopLossHit = false;
    bool partialHit = false;
    bool stockProfitHit = false;
    bool stockRiskHit = false;
    const double ltp = roundHalfEven(MdlTradeManager::SymbolOf(services_.quotes, e.ScripID).LastPrice, 2);

    // With the robot off, the engine only sees to what a hit left (below): its target and stop loss.
    const bool robotOn = e.RobotTradeOn;

    // 1. The stages may move the prices and limits that the tests below read.
    if (robotOn && rs.OrderSLManagementOn) MdlTradeManager::SL_Management_in_Order(services_, robot_, index);
    if (robotOn && rs.StockSLManagementOn) MdlTradeManager::SL_Management_in_Stock(services_, index);
    if (robotOn && rs.DaySLManagementOn) MdlTradeManager::SL_Management_in_Day(services_, robot_);

    // Past the exchange's close no order fills: an exit sent to the broker now would only be
    // cancelled as stale, again and again. The square-off names the position left open.
    if (e.PositionAtBroker && MdlTradeManager::MarketClosed(services_, e.Exchange)) return;

    // An exit of this position still works (the strategy's, the trader's, or a part of one that
    // filled): a hit now would send a second exit, and both fills would turn the position round.
    if (orders_.GetPrvsOrdRqstIsPending(e.ScripID, OrderKinds::Exit) ||
        orders_.GetPrvsOrdRqstIsPending(e.ScripID, OrderKinds::PartialExit))
        return;

    // The broker came to hold again what a hit's exit closed (the rest of the opening filled after
    // it): the target and stop loss the hit found guard it again, so it goes while the price stays
    // through them. Once armed again they are the position's, to be changed by the trader; a price
    // the book's fold gave it meanwhile (the flat fold ends the position's prices) gives way.
    const TradeManagerEntry::HitRest& rest = e.HitLeftRest;
    if (!rest.Side.isEmpty() && e.NetSide == rest.Side &&
        (e.PLMode != EntryPLModes::TradeManager || (!e.TargetModified && !e.StopLossModified))) {
        e.TargetPrice = rest.TargetPrice;
        e.TargetModified = rest.TargetModified;
        e.StopLossPrice = rest.StopLossPrice;
        e.StopLossModified = rest.StopLossModified;
        e.PLMode = EntryPLModes::TradeManager;
    }

    // What a hit disarms, to arm it again when the pipeline refuses the exit.
    const bool targetArmed = e.TargetModified;
    const bool stopLossArmed = e.StopLossModified;
    const std::int32_t plMode = e.PLMode;
    const std::int32_t exitCause = e.ExitCause;

    // A touch of the target or the stop loss: the hit line, and both prices disarmed and fixed.
    const auto touch = [&](const char* what, const char* label, double price, std::int32_t qty) {
        const QString head = QStringLiteral("HIT ") + QLatin1String(what) +
                             (buy ? QStringLiteral(" | BUY Order ") : QStringLiteral(" | SELL Order ")) +
                             e.TradingSymbol + QStringLiteral(" @ ") + numberToText(e.NetPrice) +
                             QLatin1String(label) + numberToText(price);
        MdlTradeManager::EngineLog(services_, head + QStringLiteral(" @ ") + text(qty) +
                                                  QStringLiteral(", Order No :") +
                                                  numberToText(e.LastBrokerOrderNo));
        services_.statusBar.SetPanelText(1, head);
        e.TargetModified = false;
        e.StopLossModified = false;
        e.PLMode = EntryPLModes::TradeManager;
        return true;
    };

    // 2. Target. A stop of the entry holds back new positions, never the exit of the one it holds.
    if (e.TargetModified && e.TargetPrice > 0 && ltp > 0 &&
        (buy ? ltp >= e.TargetPrice : ltp <= e.TargetPrice)) {
        targetHit = touch("TARGET", " | Target: ", e.TargetPrice, e.LastOrderNo);
    }

    // 3. Stop loss (a target hit has disarmed it already).
    if (e.StopLossModified && e.StopLossPrice > 0 && ltp > 0 &&
        (buy ? ltp <= e.StopLossPrice : ltp >= e.StopLossPrice)) {
        stopLossHit = touch("STOPLOSS", " | Stoploss: ", e.StopLossPrice, e.StopLossQty);
    }

    // 4. Partial booking, once per position at full size.
    double trigger = 0;
    if (robotOn && rs.PartialBookingOn && (e.TargetModified || e.StopLossModified) && !e.TradingStopped &&
        (e.NetPrice > 0 || e.TargetPrice > 0) && e.PartialBookingLvl > 10 && ltp > 0) {
        if (e.NetQty >= e.Quantity && e.PartialBooked) e.PartialBooked = false;
        const double reference = e.TargetModified ? e.TargetPrice : e.StopLossPrice;
        if (!e.PartialBooked) {
            const double distance = std::abs(reference - e.NetPrice) / 100 * e.PartialBookingLvl;
            trigger = roundHalfEven(buy ? e.NetPrice + distance : e.NetPrice - distance, 2);
            const bool reached = buy ? ltp >= trigger : ltp <= trigger;
            if (reached && e.NetQty > 0) {
                if (e.LotSize == 0) throw BasicError::divisionByZero();
                const std::int32_t lots = basic::toInt32(static_cast<double>(e.NetQty) / e.LotSize);
                if (lots >= 2) partialHit = true;
            }
        }
    }

    // 5. The scrip's own profit and risk limits, on the trips of the place the position is held in.
    if (robotOn && (rs.StockProfitOn || rs.StockRiskOn)) {
        const std::int64_t pl = MdlTradeManager::StockPL(services_.state, e, rs.NetTaxOn);
        if (pl > e.StockProfitAmount && e.StockProfitAmount > 0 && rs.StockProfitOn && e.NetQty > 0) {
            stockProfitHit = true;
        } else if (pl < -static_cast<std::int64_t>(e.StockRiskAmount) && rs.StockRiskOn && e.NetQty > 0) {
            stockRiskHit = true;
        }
        if (stockProfitHit || stockRiskHit) {
            e.TargetModified = false;
            e.StopLossModified = false;
            e.PLMode = EntryPLModes::TradeManager;
        }
    }

    // 6. Exit.
    const bool fullExit = targetHit || stopLossHit || stockProfitHit || stockRiskHit;
    if (e.PositionOpen && e.NetQty > 0) {
        if (fullExit) {
            const std::int32_t scripId = e.ScripID;
            // An opening of the entry still working (the rest of an order the exchange filled in
            // part) would fill after the exit and hold again, unguarded, what the hit closed: it is
            // cancelled first, its fill booked, and the exit goes for what the broker then holds. A
            // cancel the broker has not confirmed yet does not hold the exit back: what the rest
            // still adds (the broker refused the cancel, or filled it as the cancel came) is
            // exited after, guarded by the prices this hit found (`HitLeftRest`).
            const QString held = buy ? QStringLiteral("BUY") : QStringLiteral("SELL");
            const bool restWorks = orders_.CancelWorkingOpenings(scripId);
            if (!e.PositionOpen || e.NetQty < 1) return;
            if (targetHit) e.ExitCause = ExitCauses::TargetHit;
            if (stopLossHit) e.ExitCause = ExitCauses::StopLossHit;
            const std::int32_t exitNo =
                orders_.OrderInitiation(scripId, exitSide, OrderKinds::Exit, OrderInitiators::System);
            if (exitNo != 0) {
                // The engine leaves the entry alone until the pipeline folds a new position into it,
                // or gives this one back when the exit ends without a fill.
                e.NetSide.clear();
                e.PositionOpen = false;
                e.DisarmedByExit = {exitNo, targetArmed, stopLossArmed, plMode, exitCause};
                if (restWorks && (targetHit || stopLossHit))
                    e.HitLeftRest = {held, e.TargetPrice, targetArmed, e.StopLossPrice, stopLossArmed};
            } else {
                // Refused: the position is still open, so it keeps its target and stop loss, and
                // the hit (with the limit stops that follow it) is tested again next second.
                e.TargetModified = targetArmed;
                e.StopLossModified = stopLossArmed;
                e.PLMode = plMode;
                e.ExitCause = exitCause;
                return;
            }
        } else if (partialHit) {
            orders_.OrderInitiation(e.ScripID, exitSide, OrderKinds::PartialExit, OrderInitiators::System);
            MdlTradeManager::EngineNotice(
                services_, (buy ? QStringLiteral("PARTIAL-[BUY] Target reached ")
                                : QStringLiteral("PARTIAL-[SELL] Target reached ")) +
                               text(e.PartialBookingLvl) + QStringLiteral("% in ") + e.TradingSymbol +
                               QStringLiteral(", Partial booking initialized @ ") + numberToText(trigger));
        }
    }

    // 7. The scrip's own amount limits stop it with the exit. The target and stop-loss count limits
    // stop it when the exit fills (CountExitFill): a refused exit counts nothing.
    if (!fullExit) return;
    const QString stopped =
        QStringLiteral("STOPPED TRADING in ") + e.TradingSymbol + QStringLiteral(" - Stopped successfully.");
    const auto stop = [&](std::int32_t code, const QString& notice) {
        e.TradingStopped = true;
        e.StopCode = code;
        MdlTradeManager::EngineNotice(services_, notice);
        MdlTradeManager::EngineLog(services_, stopped);
    };
    if (stockProfitHit && rs.StockProfitOn) {
        stop(StopCodes::TargetHitLimit, QStringLiteral("NET PROFIT/STOCK amount reached in ") +
                                            e.TradingSymbol + QStringLiteral(" @ ") +
                                            text(e.StockProfitAmount));
    }
    if (stockRiskHit && rs.StockRiskOn) {
        const QString head = e.StockRiskAmount == rs.StockRiskAmount
                                 ? QStringLiteral("NET RISK/STOCK amount reached in ")
                                 : QStringLiteral("TRAILING NET RISK/STOCK amount reached in ");
        stop(StopCodes::StopLossHitLimit,
             head + e.TradingSymbol + QStringLiteral(" @ ") + text(e.StockRiskAmount));
    }
}

void PLEngine::CheckDayLimits() {
    const RobotSettings& rs = services_.settings;
    TradeManagerState& state = services_.state;
    if ((!rs.NetProfitOn && !rs.NetRiskOn) || state.TradingSystemStopped) return;

    if (rs.NetProfitOn && rs.NetProfitAmount > 0 && state.DayNetPL > rs.NetProfitAmount) {
        MdlTradeManager::EngineNotice(services_, QStringLiteral("HIT DAY TARGET AMOUNT @ ") +
                                                     text(rs.NetProfitAmount) +
                                                     QStringLiteral(". Day profit hit successfully."));
        StopTradingSystem(0.0);
        return;
    }
    if (!rs.NetRiskOn || rs.NetRiskAmount <= 0 || rs.DayTrailRiskAmount == 0) return;
    const std::int64_t dayPL = state.DayNetPL;
    const bool hit = rs.DaySLManagementOn ? dayPL < -static_cast<std::int64_t>(rs.DayTrailRiskAmount)
                                          : dayPL < -std::llabs(rs.NetRiskAmount);
    if (!hit) return;
    if (rs.DayTrailLevel != 0) {
        MdlTradeManager::EngineNotice(services_, QStringLiteral("HIT DAY T.RISK AMOUNT @ ") +
                                                     text(-static_cast<std::int64_t>(rs.DayTrailRiskAmount)) +
                                                     QStringLiteral(". Day Trail-risk hit successfully."));
    } else {
        MdlTradeManager::EngineNotice(services_, QStringLiteral("HIT DAY RISK AMOUNT @ ") +
                                                     text(-static_cast<std::int64_t>(rs.NetRiskAmount)) +
                                                     QStringLiteral(". Day risk hit successfully."));
    }
    StopTradingSystem(services_.serverClock.ServerClock());
}

void PLEngine::StopTradingSystem(double closeTime) {
    TradeManagerState& state = services_.state;
    for (const QString& exchange : kExchanges) orders_.CancelPendingBeforeSquareOff(exchange);
    for (const QString& exchange : kExchanges) {
        if (*state.OpenPositionCounts.find(exchange) > 0) {
            MdlTradeManager::AutoSquareOff(services_, orders_, closeTime, exchange);
        }
    }
    MdlTradeManager::EngineLog(services_,
                               QStringLiteral("TRADING SYSTEM HAS STOPPED WORKING. Stopped successfully."));
    state.TradingSystemStopped = true;
    const double now = services_.clock.now().time().msecsSinceStartOfDay() / 1000.0;
    state.ReconcileCheckTime = basic::toInt32(now + 2);
}

}  // namespace zentor
