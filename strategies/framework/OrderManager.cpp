#include "strategies/framework/OrderManager.h"

#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/OrderPort.h"
#include "trademanager/TradeManagerEntry.h"

#include <exception>

namespace zentor {

namespace {

const QString kOrderBuy = QStringLiteral("BUY");
const QString kOrderSell = QStringLiteral("SELL");
// A daily chart's bar is a day; a weekly or monthly chart's newest bar began days ago and is today's.
constexpr int kMinutesOfADay = 1440;

QString num(double value) { return basic::numberToText(value); }
QString num(std::int32_t value) { return basic::numberToText(static_cast<std::int64_t>(value)); }

StrategyOrders& ordersOf(const StrategyChart& c) {
    if (c.services.orders == nullptr) throw BasicError(91, QStringLiteral("Object variable not set"));
    return *c.services.orders;
}

std::uint32_t stopLossColour(const StrategyChart& c) {
    return static_cast<std::uint32_t>(c.settings().StopLossTextColor);
}

// The failure of one of the order procedures: a line in the event log and one in the error log.
template <typename F>
void trapped(StrategyChart& c, const QString& name, const QString& errorSeparator, F&& body) {
    QString description;
    int number = 0;
    try {
        body();
        return;
    } catch (const BasicError& e) {
        description = e.description();
        number = e.number();
    } catch (const std::exception& e) {
        description = QString::fromLocal8Bit(e.what());
        number = 5;
    }
    try {
        c.logEvent(QStringLiteral("Chart>>") + name + QStringLiteral(": ") + description, 0);
    } catch (...) {
    }
    c.logError(QStringLiteral("Chart>>") + name + errorSeparator, description, number);
}

// Asks the pipeline for an exit of the whole open quantity and books it on the entry only when the
// pipeline queued it: a refused exit leaves the position as it is, so that the next call tries
// again instead of trading on as if flat.
bool requestExit(StrategyChart& c, TradeManagerEntry& entry, std::int32_t scripId, const QString& side) {
    StrategyOrders& orders = ordersOf(c);
    if (orders.GetPrvsOrdRqstIsPending(scripId, OrderKinds::Exit)) return false;
    if (orders.OrderInitiation(scripId, side, OrderKinds::Exit, OrderInitiators::System) == 0) return false;
    entry.NetSide.clear();
    entry.PositionOpen = false;
    return true;
}

// The side that closes a position of `side`; empty for a side that is neither.
QString closingSide(const QString& side) {
    if (side == kOrderBuy) return kOrderSell;
    if (side == kOrderSell) return kOrderBuy;
    return QString();
}

bool trading(const std::function<bool(const QString&)>& test, const QString& exchange) {
    return test && test(exchange);
}

// The day limits of an entry: each limit that holds stops it and says so.
void stopAtDayLimits(StrategyChart& c, TradeManagerEntry& e) {
    const RobotSettings& rs = c.settings();
    const std::uint32_t colour = stopLossColour(c);
    const QString stopped =
        QStringLiteral("STOPPED TRADING in ") + e.TradingSymbol + QStringLiteral(" - Stopped successfully.");
    const auto stop = [&](std::int32_t code, const QString& line) {
        e.TradingStopped = true;
        e.StopCode = code;
        c.logEvent(line, colour);
        c.logEvent(stopped, colour);
    };
    if (rs.OrderTargetRejected && e.TargetHits >= rs.OrderNoOfTarget) {
        stop(StopCodes::TargetHitLimit, QStringLiteral("TARGET LIMIT REACHED in ") + e.TradingSymbol +
                                            QStringLiteral(" - ") + num(e.TargetHits));
    }
    if (rs.OrderStoplossRejected && e.SLHits >= rs.OrderNoOfStoploss) {
        stop(StopCodes::StopLossHitLimit, QStringLiteral("STOPLOSS LIMIT REACHED in ") + e.TradingSymbol +
                                              QStringLiteral(" - ") + num(e.SLHits));
    }
    if (rs.OrderQtyIncreaseOn && e.IncrementLimitOn && e.IncrementMaxStage <= e.IncrementStage) {
        stop(StopCodes::IncreaseStageLimit, QStringLiteral("INCREMENT LIMIT REACHED in ") + e.TradingSymbol +
                                                QStringLiteral(" - ") + num(e.IncrementMaxStage));
    }
}

// A signal the trading times refuse shows on the chart and in the event log like any other and
// places no order: the log says why, once (TradeManagerState::SignalsRefusedTold).
void tellSignalsRefused(StrategyChart& c, const QString& exchange) {
    QString* told = c.tradeManager().SignalsRefusedTold.find(exchange);
    if (told == nullptr) return;
    QString why = c.services.signalsRefusedWhy ? c.services.signalsRefusedWhy(exchange) : QString();
    if (why.isEmpty())
        why = QStringLiteral("The robot takes no signals on ") + exchange +
              QStringLiteral(" now: outside its trading times. Signals still show, and open no position.");
    if (*told == why) return;
    *told = why;
    c.logEvent(why, static_cast<std::uint32_t>(c.settings().OthersTextColor));
}

// A bar of a day before today, on a chart of a day's bars or shorter: the newest bar of a chart
// opened, or asked for its signals, before the day's first trade. A chart kept open over the day
// change met that bar's signal after its last order time and never sent it; no chart sends it the
// next morning, at a price of the day before.
bool barOfADayBefore(const StrategyChart& c, std::int32_t record) {
    if (c.chart.BarInterval() > kMinutesOfADay) return false;
    const double bar = c.chart.GetJDate(c.symbolSeries(".close"), record);
    // Today as the strategies' own day changes read it: the server clock's date.
    const double today = dt::datePart(c.window.services().serverClock.ServerClock());
    return bar > 0 && today > 0 && dt::datePart(bar) < today;
}

void handOverToExits(StrategyChart& c, std::int32_t tradeManagerId, bool legMode) {
    CheckHitDynamicTGTandSL(c);
    if (c.chart.RecordCount() == c.signal().CurrentSignalRecord) CheckDynamicExit(c, tradeManagerId, legMode);
}

}  // namespace

void OrderManager(StrategyChart& c, std::int32_t tradeManagerId, bool legMode, std::int32_t kind) {
    trapped(c, QStringLiteral("OrderManager"), QStringLiteral(" : "), [&] {
        if (tradeManagerId == 0 && !legMode) tradeManagerId = c.scrip().TradeManagerID;
        TradeManagerEntry& e = c.entry(tradeManagerId);
        ChartSignalState& signal = c.signal();

        // The chart shows another scrip than the entry holds: not this entry's signal.
        if (!legMode && ScripNumberOfText(c.window.Tag) != e.ScripID) return;

        if (c.chart.RecordCount() != signal.CurrentSignalRecord) {
            handOverToExits(c, tradeManagerId, legMode);
            return;
        }
        // Its mark stays on the chart; the exits of a trend or a price go on as after any bar.
        if (barOfADayBefore(c, signal.CurrentSignalRecord)) {
            CheckHitDynamicTGTandSL(c);
            return;
        }
        QString side, opposite;
        if (signal.StockTrend == kOrderBuy) {
            side = kOrderBuy;
            opposite = kOrderSell;
        } else if (signal.StockTrend == kOrderSell) {
            side = kOrderSell;
            opposite = kOrderBuy;
        } else {
            return;
        }

        // A signal not acted on yet.
        const std::int32_t csr = signal.CurrentSignalRecord;
        const std::int32_t lr = e.LastSignalBar;
        const bool alreadyTaken = csr < lr || (csr == lr && e.LastSignalSide != opposite);
        const bool blocked =
            (e.TrendText == side || alreadyTaken) && (csr < lr || !signal.MultipleExOnSameTrend);
        if (signal.CurrentSignal != side || blocked) {
            handOverToExits(c, tradeManagerId, legMode);
            return;
        }

        // An opening of the entry still working (the rest of an order the exchange filled in part)
        // would hold back this signal and every one after it: it is cancelled first, its fills
        // booked, and the signal is acted on, on the position the broker then holds, once nothing
        // of it works.
        if (ordersOf(c).CancelWorkingOpenings(e.ScripID)) return;
        // An exit of the entry sent and not yet settled (working, or its answer or its reads lost)
        // leaves the position unknown: had it filled, an opening sent now on the position the
        // program last read would close what the broker holds, or double it. The signal waits for
        // the broker's word on the exit, and is acted on then.
        if (ordersOf(c).GetPrvsOrdRqstIsPending(e.ScripID, OrderKinds::Exit)) return;

        e.LastSignalBar = csr;
        e.LastSignalSide = side;
        e.TrendText = side;
        e.FirstOrderPrice =
            basic::roundHalfEven(SymbolOf(c.window.services().quotes, e.ScripID).LastPrice, 2);

        // A position on the other side is closed first.
        const std::int32_t scripId =
            MdlTradeManager::GetTradeManagerScripId(c.tradeManager(), tradeManagerId);
        const std::int32_t tradingType = c.TradingType();
        bool reversing = false;
        if (e.NetSide == side) {
            if (e.NetQty == 0 || !e.PositionOpen) {
                e.NetSide.clear();
                e.PositionOpen = false;
            }
        } else if (e.NetQty != 0 &&
                   (tradingType == TradingTypes::SemiAutomatic || tradingType == TradingTypes::Automatic) &&
                   e.PositionOpen) {
            reversing = requestExit(c, e, scripId, side);
        } else if (e.NetQty == 0 || !e.PositionOpen) {
            e.NetSide.clear();
            e.PositionOpen = false;
        }

        const bool flat = !e.TrendText.isEmpty() && e.NetSide.isEmpty() && !e.PositionOpen;
        const bool legAdjust = legMode && e.PositionOpen && kind == OrderKinds::Average;
        if (!flat && !legAdjust) {
            if (e.NetSide == e.TrendText) e.PositionOpen = true;
            return;
        }

        if (trading(c.services.isStopNewOrderTime, e.Exchange) ||
            !trading(c.services.isTradingTime, e.Exchange)) {
            tellSignalsRefused(c, e.Exchange);
            e.TrendText.clear();
            e.NetSide.clear();
            e.PositionOpen = false;
            e.LastSignalBar = csr - 1;
            return;
        }

        if (QString* told = c.tradeManager().SignalsRefusedTold.find(e.Exchange)) told->clear();

        if (side == kOrderBuy && e.OrderDirections == 2) return;
        if (side == kOrderSell && e.OrderDirections == 1) return;
        if (tradingType != TradingTypes::Automatic) return;
        const RobotSettings& rs = c.settings();
        const std::int32_t managed = c.tradeManager().ManagedPositionCount;
        if (rs.OrderManagingLimitOn && managed >= rs.OrderManagingLimit &&
            !(reversing && managed == rs.OrderManagingLimit)) {
            return;
        }
        if ((rs.OrderStoplossRejected && e.SLHits >= rs.OrderNoOfStoploss) ||
            (rs.OrderTargetRejected && e.TargetHits >= rs.OrderNoOfTarget) ||
            (rs.OrderQtyIncreaseOn && e.IncrementLimitOn && e.IncrementStage > e.IncrementMaxStage)) {
            stopAtDayLimits(c, e);
            return;
        }

        StrategyOrders& orders = ordersOf(c);
        const std::int16_t next = orders.GetNextInitiationType(tradeManagerId);
        if (orders.GetPrvsOrdRqstIsPending(scripId, next)) return;
        if (next == OrderKinds::Entry) {
            orders.OrderInitiation(scripId, side, OrderKinds::Entry, OrderInitiators::System);
        } else {
            orders.OrderInitiation(scripId, next == OrderKinds::Average ? side : opposite,
                                   OrderKinds::Average, OrderInitiators::System);
        }
        e.LastSignalBar = csr;
        signal.MultipleExOnSameTrend = false;
    });
}

void CheckHitDynamicTGTandSL(StrategyChart& c) {
    trapped(c, QStringLiteral("CheckHitDynamicTGTandSL"), QStringLiteral(">> : "), [&] {
        if (!c.automatic()) return;
        const std::int32_t id = c.scrip().TradeManagerID;
        TradeManagerEntry& e = c.entry(id);
        const double close = c.chart.ReadPrice(c.symbolSeries(".close"), c.chart.RecordCount());
        const QString exitSide = closingSide(e.NetSide);
        if (exitSide.isEmpty()) return;

        const RobotSettings& rs = c.settings();
        const ChartSignalState& signal = c.signal();
        const ChartDynamicState& d = c.dynamic();
        const std::uint32_t colour = stopLossColour(c);
        const auto open = [&] { return e.NetQty > 0 && e.PositionOpen; };
        const auto announce = [&](const QString& eventText, const QString& panelText) {
            c.logEvent(eventText, colour);
            c.setPanelText(1, panelText);
        };
        // An opening of the entry still working (the rest of an order filled in part) would fill after
        // the exit and hold again what the exit closed: it is cancelled first, its fills booked. A
        // trend against the position waits until nothing of it works, and exits what the broker then
        // holds; a price hit, like the trade manager's target and stop loss, does not wait on the
        // broker's confirmation.
        const auto openingCancelledFirst = [&] { return ordersOf(c).CancelWorkingOpenings(e.ScripID); };
        bool exit = false;
        bool priceHit = false;

        if ((rs.DynamicExitOn || c.state.ChartDynamicExitOn) && !e.NetSide.isEmpty() && !signal.StockTrend.isEmpty() &&
            signal.StockTrend != StrategySignalKind::Neutral && signal.StockTrend != e.NetSide && open() &&
            ordersOf(c).OrderPipelineIdle() && !openingCancelledFirst()) {
            exit = true;
            const QString tail = QStringLiteral(" @ ") + num(close) + QStringLiteral(", Qty ") +
                                 num(e.NetQty) + QStringLiteral(", Order No ") + num(e.LastBrokerOrderNo) +
                                 QStringLiteral("; Exit successfully.");
            QString text;
            if (signal.CurrentSignal == StrategySignalKind::Exit) {
                text = QStringLiteral("EXIT SIGNAL in ");
            } else if (e.NetSide == kOrderBuy) {
                text = QStringLiteral("AUTO TRADE NOT ALLOWED IN WRONG DIRECTION | Exit Buy in ");
            } else {
                text = QStringLiteral("AUTO TRADE NOT ALLOWED IN WRONG DIRECTION | Exit Sell in ");
            }
            text += e.TradingSymbol + tail;
            announce(QLatin1Char(' ') + text, text);
        }

        if ((rs.TrailingStopLossOn || rs.DynamicTargetOn) && signal.StockTrend == e.NetSide && open()) {
            const bool buy = e.NetSide == kOrderBuy;
            const auto tail = [&](double price, const char* words) -> QString {
                return QStringLiteral(" price ") + num(price) + QStringLiteral(" @ ") + num(e.NetQty) +
                       QStringLiteral(", Order No ") + num(e.LastBrokerOrderNo) + QLatin1String(words);
            };
            if (d.DynamicTGT_Price > 0 && d.DynamicTGT_Status && rs.DynamicTargetOn &&
                (buy ? close >= d.DynamicTGT_Price : close <= d.DynamicTGT_Price)) {
                exit = true;
                priceHit = true;
                const QString rest = e.TradingSymbol + tail(d.DynamicTGT_Price, " Target hit successfully.");
                if (buy) {
                    const QString text = QStringLiteral("HIT BUY DYNAMIC TARGET in ") + rest;
                    announce(text, text);
                } else {
                    announce(QStringLiteral("HIT SELL DYNAMIC TARGET in ") + rest,
                             QStringLiteral("HIT SELL DUNAMIC TARGET in ") + rest);
                }
            }
            if (d.TrailSL_Price > 0 && d.TrailSL_Status && rs.TrailingStopLossOn &&
                (buy ? close <= d.TrailSL_Price : close >= d.TrailSL_Price)) {
                exit = true;
                priceHit = true;
                const QString text = (buy ? QStringLiteral("HIT BUY TRIALING STOPLOSS in ")
                                          : QStringLiteral("HIT SELL TRIALING STOPLOSS in ")) +
                                     e.TradingSymbol + tail(d.TrailSL_Price, " Stoploss hit successfully.");
                announce(text, text);
            }
        }

        if (exit && open()) {
            if (priceHit) (void)openingCancelledFirst();
            requestExit(c, e, MdlTradeManager::GetTradeManagerScripId(c.tradeManager(), id), exitSide);
        }
    });
}

void CheckDynamicExit(StrategyChart& c, std::int32_t tradeManagerId, bool legMode) {
    trapped(c, QStringLiteral("CheckDynamicExit"), QStringLiteral(">> : "), [&] {
        if (tradeManagerId == 0 && !legMode) tradeManagerId = c.scrip().TradeManagerID;
        const std::int32_t tradingType = c.TradingType();
        if (tradingType != TradingTypes::SemiAutomatic && tradingType != TradingTypes::Automatic) return;
        TradeManagerEntry& e = c.entry(tradeManagerId);
        const ChartSignalState& signal = c.signal();
        if (signal.CurrentSignal != StrategySignalKind::Exit || signal.StockTrend != e.NetSide) return;
        if (e.NetQty == 0 || !e.PositionOpen || !e.RobotTradeOn) return;
        const QString exitSide = closingSide(e.NetSide);
        if (exitSide.isEmpty()) return;
        // As for the dynamic exits: an opening still working is cancelled before the exit.
        if (ordersOf(c).CancelWorkingOpenings(e.ScripID)) return;
        const QString text = QStringLiteral("EXIT SIGNAL in ") + e.TradingSymbol + QStringLiteral(" price ") +
                             num(e.LTP) + QStringLiteral(" @ ") + num(e.NetQty) +
                             QStringLiteral(", Order No ") + num(e.LastBrokerOrderNo);
        c.logEvent(text, stopLossColour(c));
        c.setPanelText(1, text);
        if (e.PositionOpen)
            requestExit(c, e, MdlTradeManager::GetTradeManagerScripId(c.tradeManager(), tradeManagerId),
                        exitSide);
    });
}

void LogFindTrend(StrategyChart& c, const QString& description) {
    QString text = description;
    try {
        (void)ScripNumberOfText(c.window.Tag);
        (void)c.entry(c.scrip().TradeManagerID);
    } catch (const BasicError& e) {
        text = e.description();
    }
    c.logEvent(QStringLiteral("Find Trend: ") + text, 0);
}

}  // namespace zentor
