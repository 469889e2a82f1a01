// The leg loop of a newest-bar call: a taken signal becomes each leg's state. The butterflies take
// their delta-neutral entry and then the Butterfly Pro step; the directional types activate the
// legs that match the signal and then run the up/down band of the lead leg, whose reversal
// re-activates the legs for the new trend.

#include "chart/window/ChartWindow.h"
#include "marketdata/MdlServerClock.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/DateTime.h"
#include "settings_store/MdlSettings.h"
#include "strategies/spreads/OptionSpreadsRun.h"
#include "trademanager/OpenPositionEntries.h"

#include <algorithm>

namespace zentor {

namespace {

const QString kActivationCall = QStringLiteral("CE");
const QString kActivationPut = QStringLiteral("PE");
const QString kActivationExit = QStringLiteral("EXIT");

// The trend that closes a leg left out of the position: SELL for BUY spreads, BUY for SELL ones; for
// a direction the settings dialog does not offer, the side that closes the leg itself.
QString activationClosingTrend(std::int32_t direction, const QString& legSide) {
    if (direction == 0) return StrategySignalKind::Sell;
    if (direction == 1) return StrategySignalKind::Buy;
    return legSide == StrategySignalKind::Buy ? StrategySignalKind::Sell : StrategySignalKind::Buy;
}

}  // namespace

bool OptionSpreadsRun::legOpensTrend(const QString& optionType, const QString& trend, bool neutralOpensAll) const {
    const std::int32_t direction = p.aOptionOrderDirection;
    if (trend == StrategySignalKind::Neutral) return neutralOpensAll && (direction == 0 || direction == 1);
    const bool buy = trend == StrategySignalKind::Buy;
    const bool sell = trend == StrategySignalKind::Sell;
    if (direction == 0) return (buy && optionType == kActivationCall) || (sell && optionType == kActivationPut);
    if (direction == 1) return (buy && optionType == kActivationPut) || (sell && optionType == kActivationCall);
    return false;
}

double OptionSpreadsRun::nseOpenPlus(int minutes) const {
    const auto open = dt::parseTime(c.window.services().settings.marketTimes().NseOpenTime);
    if (!open) throw BasicError::typeMismatch();
    const dt::DateParts parts = dt::toParts(*open);
    return dt::addMinutes(todayAt(parts.hour, parts.minute), minutes);
}

void OptionSpreadsRun::enterAsLeadLeg(SpreadLeg& leg, const QString& action) {
    leg.LegTrend = leg.Side;
    // An option whose price cannot be read counts as unpriced: the next matching leg is tried.
    double price = 0;
    step([&] {
        price = lastPrice(leg.ScripId);
        leg.LegPrice = price;
    });
    leg.LegRecord = s.SignalRecord;
    leg.LegAction = action;
    s.SignalPrice = price;
    s.LeadLegTradeManagerID = leg.TradeManagerID;
}

void OptionSpreadsRun::ActivateSpreadLegs() {
    if (!s.LegsBound || legCount() < 1) return;
    // The bound is taken once: the steps below never add legs.
    const std::int32_t n = legCount();
    const std::int32_t type = p.aOptionSpreadsType;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (type == 0 || type == 1) {
            EnterDeltaNeutralLeg(i);
            // A BUY or SELL signal being acted on adjusts the butterfly; any other bar books it.
            const bool adjusting = (s.SignalTrend == StrategySignalKind::Buy || s.SignalTrend == StrategySignalKind::Sell) &&
                                   s.OrderReady && s.NewSignalFlag && s.SignalPending && s.SignalPrice > 0 &&
                                   s.SignalState == 1;
            if (adjusting) {
                AdjustButterflyLegs(i);
            } else {
                CheckButterflyBooking(i);
            }
        } else if (type >= 2 && type <= 5) {
            ActivateSignalLeg(i);
            UpdateReversalBands(i);
            TestReversalBands(i);
        }
    }
}

void OptionSpreadsRun::EnterDeltaNeutralLeg(std::int32_t row) {
    // Once, in the call that took the delta-neutral entry.
    if (s.SignalTrend != StrategySignalKind::Neutral || !s.OrderReady || !s.NewSignalFlag || !s.SignalPending ||
        s.SignalState != 1 || !(s.SignalPrice > 0) || !DeltaNeutralTaken) {
        return;
    }
    SpreadLeg& leg = legAt(row);
    leg.Enabled = leg.EntryEnabled;
    leg.LegTrend = leg.Side;
    step([&] { leg.LegPrice = lastPrice(leg.ScripId); });
    leg.LegRecord = RecordCount;
    leg.LegAction = leg.Side;
    step([&] {
        if (TradeManagerEntry* e = legEntryOf(leg)) e->OptionLegFlag = leg.OptionLegFlag;
    });
    s.SignalPrice = NewestClose;
    s.LeadLegTradeManagerID = c.scrip().TradeManagerID;

    // Butterfly +: the premiums the booking levels are derived from, in leg order.
    if (p.aOptionSpreadsType != 0) return;
    const auto round1 = [](double value) { return basic::roundHalfEven(value, 1); };
    if (leg.LegTrend == StrategySignalKind::Buy) {
        if (leg.OptionType == kActivationCall) p.aOptionButterflyLongPrice = leg.LegPrice;
        if (leg.OptionType == kActivationPut)
            p.aOptionButterflyLongPrice = round1((p.aOptionButterflyLongPrice + leg.LegPrice) / 2);
    } else if (leg.LegTrend == StrategySignalKind::Sell) {
        if (leg.OptionType == kActivationCall) p.aOptionButterflyShortPrice = leg.LegPrice;
        if (leg.OptionType == kActivationPut) {
            p.aOptionButterflyShortPrice = round1((p.aOptionButterflyShortPrice + leg.LegPrice) / 2);
            // A price level here, the short premium plus half the long one.
            p.aOptionButterflyAdjestmentPrc = round1(p.aOptionButterflyLongPrice / 2 + p.aOptionButterflyShortPrice);
            p.aOptionButterflyThresholdPrc = round1(p.aOptionButterflyLongPrice / 4);
            if (p.aOptionButterflyThresholdPrc < 10) p.aOptionButterflyThresholdPrc = 10;
            p.aOptionButterflyBookingPoint = p.aOptionButterflyShortPrice / 100 * 25;
        }
    }
}

void OptionSpreadsRun::ActivateSignalLeg(std::int32_t row) {
    // A taken signal whose leg orders have not been handed off yet.
    if (!s.OrderReady || !s.NewSignalFlag || !s.SignalPending || s.SignalState != 1) return;
    SpreadLeg& leg = legAt(row);
    const std::int32_t direction = p.aOptionOrderDirection;

    // The first matching leg in row order enters, with its pair.
    if (s.SignalPrice == 0) {
        leg.Enabled = legOpensTrend(leg.OptionType, s.SignalTrend, true);
        if (leg.Enabled) {
            leg.LegSignalTrend = s.SignalTrend;
            enterAsLeadLeg(leg, s.SignalTrend == s.SignalText ? leg.Side : s.SignalText);

            if (leg.PairLegNo >= 1 && leg.PairLegNo <= legCount()) {
                SpreadLeg& pair = legAt(leg.PairLegNo);
                pair.LegSignalTrend = s.SignalTrend;
                step([&] { pair.LegPrice = lastPrice(pair.ScripId); });
                pair.LegRecord = RecordCount;
                if (s.SignalTrend == StrategySignalKind::Neutral) {
                    pair.Enabled = true;
                    pair.LegTrend = leg.LegTrend;
                    pair.LegAction = leg.LegAction;
                } else {
                    pair.Enabled = false;
                    pair.LegTrend = activationClosingTrend(direction, pair.Side);
                    pair.LegAction = kActivationExit;
                }
            }
        }
    }

    // The exit cause of the leg and its pair is re-armed at every signal; Scalping keeps the
    // trade manager's own target and stop loss in the opening minutes while no leg has entered.
    const auto onBoth = [&](const std::function<void(TradeManagerEntry&)>& write) {
        step([&] {
            if (TradeManagerEntry* e = legEntryOf(leg)) write(*e);
        });
        step([&] {
            if (leg.PairTradeManagerID > 0) write(legEntry(leg.PairTradeManagerID));
        });
    };
    if (s.SignalPrice == 0 && p.aOptionSpreadsType == 4) {
        if (test([&] { return nseOpenPlus(15) > NewestBarTime; }))
            onBoth([](TradeManagerEntry& e) { e.PLMode = EntryPLModes::TradeManager; });
    } else {
        onBoth([](TradeManagerEntry& e) { e.ExitCause = ExitCauses::NoneYet; });
    }
}

void OptionSpreadsRun::ReactivateSpreadLegs(std::int32_t reversedLeg) {
    if (s.SignalTrend == c.signal().StockTrend || s.SignalState != 1 || !s.OrderReady || !s.NewSignalFlag ||
        !s.SignalPending) {
        return;
    }
    const std::int32_t direction = p.aOptionOrderDirection;
    for (std::int32_t j = 1; j <= legCount(); ++j) {
        if (!(s.SignalPrice > 0)) continue;
        SpreadLeg& leg = legAt(j);
        leg.Enabled = legOpensTrend(leg.OptionType, s.SignalTrend, false);
        if (leg.Enabled) {
            enterAsLeadLeg(leg, leg.Side);
            // The reversed leg and its pair are armed again.
            step([&] {
                const SpreadLeg& reversed = legAt(reversedLeg);
                if (TradeManagerEntry* e = legEntryOf(reversed)) e->ExitCause = ExitCauses::NoneYet;
                if (reversed.PairTradeManagerID > 0) legEntry(reversed.PairTradeManagerID).ExitCause = ExitCauses::NoneYet;
            });
        } else {
            leg.LegTrend = activationClosingTrend(direction, leg.Side);
            leg.LegAction = leg.LegTrend;
            step([&] { leg.LegPrice = lastPrice(leg.ScripId); });
            leg.LegRecord = RecordCount;
        }
    }
}

void OptionSpreadsRun::TakeBackHeldSpread() {
    // The legs that hold a position now, as the trade manager has them.
    std::vector<std::int32_t> heldRows;
    for (std::int32_t i = 1; i <= legCount(); ++i) {
        const bool held = test([&] {
            const TradeManagerEntry* e = legEntryOf(legAt(i));
            return e != nullptr && HoldsOpenPosition(*e);
        });
        if (held) heldRows.push_back(i);
    }
    if (heldRows.empty()) return;

    const std::int32_t type = p.aOptionSpreadsType;
    const std::int32_t direction = p.aOptionOrderDirection;
    const bool butterfly = type == 0 || type == 1;
    // The trend the held lead leg opened: a call held BUY opens a BUY trend of a BUY spread, ...
    QString trend = StrategySignalKind::Neutral;
    SpreadLeg* lead = nullptr;
    if (!butterfly) {
        for (const std::int32_t row : heldRows) {
            SpreadLeg& leg = legAt(row);
            for (const QString& t : {StrategySignalKind::Buy, StrategySignalKind::Sell}) {
                if (lead == nullptr && legOpensTrend(leg.OptionType, t, false)) {
                    lead = &leg;
                    trend = t;
                }
            }
        }
        // A held leg that opens no trend of the spread's direction is no spread of these settings:
        // it is left to the trader, and no spread is entered beside it.
        if (lead == nullptr) {
            s.NewSignalFlag = true;
            s.OrderReady = true;
            return;
        }
    }

    for (std::int32_t i = 1; i <= legCount(); ++i) {
        SpreadLeg& leg = legAt(i);
        const bool held = std::find(heldRows.begin(), heldRows.end(), i) != heldRows.end();
        // A directional leg entered for the trend it is held for; a butterfly's legs are entered
        // for no trend of their own, so that a short leg waits for its pair wing to be held.
        if (!butterfly) leg.LegSignalTrend = trend;
        leg.LegRecord = RecordCount;
        step([&] {
            const TradeManagerEntry* e = legEntryOf(leg);
            leg.LegPrice = e != nullptr && e->NetPrice > 0 ? e->NetPrice : lastPrice(leg.ScripId);
        });
        // A butterfly goes on with the legs it holds (the others were booked); a directional
        // spread with its lead leg, the other leg closed for the trend.
        leg.Enabled = butterfly ? held : &leg == lead;
        if (leg.Enabled) {
            leg.LegTrend = leg.Side;
            leg.LegAction = leg.Side;
        } else {
            leg.LegTrend = activationClosingTrend(direction, leg.Side);
            leg.LegAction = kActivationExit;
        }
    }

    MarkLegsComplete();
    s.OrderReady = true;
    s.OrderReadyRecord = RecordCount;
    s.NewSignalFlag = true;
    s.SignalPending = true;
    s.SignalState = 0;
    s.LegOrderPlaced = true;
    s.SignalTrend = trend;
    s.SignalText = trend;
    s.SignalRecord = RecordCount;
    if (butterfly) {
        s.SignalPrice = NewestClose;
        s.LeadLegTradeManagerID = c.scrip().TradeManagerID;
    } else {
        s.SignalPrice = lead->LegPrice;
        s.LeadLegTradeManagerID = lead->TradeManagerID;
        // The band of the Candle + type judges the chart's close; the others the lead leg's premium.
        s.BandBasePrice = p.aOptionSLReversalType == 2 ? NewestClose : lead->LegPrice;
    }
    step([&] { StopChartEntry(); });
}

}  // namespace zentor
