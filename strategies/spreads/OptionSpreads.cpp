// The option spreads procedure: its guard, the order of its steps, the settings, the reset of a
// full recompute and the error path every step shares.

#include "strategies/spreads/OptionSpreads.h"

#include "chart/window/ChartWindow.h"
#include "chart/window/StrategyDispatch.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/DateTime.h"
#include "settings_store/MdlINIReader.h"
#include "settings_store/RobotSettings.h"
#include "strategies/framework/ChartOperations.h"
#include "strategies/framework/ProcedureFrame.h"
#include "strategies/spreads/OptionSpreadsRun.h"

#include <exception>

namespace zentor {

namespace {

const QString kSpreadsLogPrefix = QStringLiteral("Chart>>OptionSpreads.. : ");
const QString kSpreadsSectionPrefix = QStringLiteral("Option Spreads:");

}  // namespace

OptionSpreadsRun::OptionSpreadsRun(StrategyChart& chart, bool lastRecord)
    : c(chart),
      p(chart.window.optionSpreads),
      s(chart.state.Own<OptionSpreadsState>(StrategyIds::OptionSpreads)),
      lastRecordOnly(lastRecord) {}

void OptionSpreadsRun::run() {
    // 1. Guard: a chart of fewer than two bars is left alone.
    if (!test([&] { return c.chart.RecordCount() >= 2; })) return;

    // 2. Trading switches; 3. the mark pictures.
    step([&] { SetTradingSwitches(); });
    step([&] {
        ReadyMarkPicture = c.programFile(QStringLiteral("\\Image\\IntSignal.bmp"));
        BuyMarkPicture = c.programFile(QStringLiteral("\\Image\\BtBuy.bmp"));
        SellMarkPicture = c.programFile(QStringLiteral("\\Image\\BtSell.bmp"));
    });

    // 4. Reset and preparation: every full recompute, and a newest-bar call that finds no chain
    // for a supported underlying.
    if (!lastRecordOnly || (!s.ChainReady && s.UnderlyingOk)) {
        ResetSpreadState();
        ReadSpreadSettings();
        PrimePairSignal();
        PrepareChartEntry();
        BuildOptionChain();
    }

    // 5. The underlying must be a supported index.
    if (!CheckUnderlying()) return;

    // 6. A full recompute ends with the redraw.
    if (!lastRecordOnly) {
        step([&] { c.chart.Update(); });
        return;
    }

    // 7. Newest-bar values and the entry time.
    ReadNewestBarValues();
    // 8. Binding, or strike selection, release and rebuild.
    SelectOrBindLegs();
    // 9. Premium balance and order-ready; the entry signal, or the base strategy's newest bar.
    CheckPremiumBalance();
    const bool entrySignalApplies =
        s.OrderReady && !s.NewSignalFlag && s.LegsBound && p.aOptionSpreadsType != 5;
    if (entrySignalApplies) {
        TakeEntrySignal();
    } else {
        TakePairSignal();
    }
    // 10. The leg loop (activation, bands, Butterfly Pro), the signal mark, the strike shift and
    // the leg hand-off, which ends the call with the redraw.
    ActivateSpreadLegs();
    MarkSpreadSignal();
    ShiftLegStrikes();
    PlaceLegOrders();
}

// ---- Error path

void OptionSpreadsRun::step(const std::function<void()>& statement) {
    try {
        statement();
    } catch (const BasicError& e) {
        LogStrategyFailure(c, kSpreadsLogPrefix, e.description(), e.number());
    } catch (const std::exception& e) {
        LogStrategyFailure(c, kSpreadsLogPrefix, QString::fromLocal8Bit(e.what()), 5);
    }
}

bool OptionSpreadsRun::test(const std::function<bool()>& condition) {
    bool result = false;
    step([&] { result = condition(); });
    return result;
}

// ---- Shared helpers

bool OptionSpreadsRun::hasChartEntry() const { return c.tradeManager().isEntryId(c.scrip().TradeManagerID); }

TradeManagerEntry& OptionSpreadsRun::chartEntry() {
    if (hasChartEntry()) return c.entry(c.scrip().TradeManagerID);
    s.scratchEntry = TradeManagerEntry{};
    return s.scratchEntry;
}

TradeManagerEntry& OptionSpreadsRun::legEntry(std::int32_t id) {
    if (!c.tradeManager().isEntryId(id)) throw BasicError::subscriptOutOfRange();
    return c.entry(id);
}

double OptionSpreadsRun::lastPrice(std::int32_t symbol) const {
    const auto symbols = c.window.services().quotes.Symbols();
    if (symbol < 0 || static_cast<std::size_t>(symbol) >= symbols.size()) throw BasicError::subscriptOutOfRange();
    return symbols[static_cast<std::size_t>(symbol)].LastPrice;
}

double OptionSpreadsRun::barPrice(const char* suffix, std::int32_t record) {
    return c.chart.ReadPrice(c.series(suffix), record);
}

double OptionSpreadsRun::recordTime(std::int32_t record) {
    return c.chart.GetJDate(c.series(".close"), record);
}

double OptionSpreadsRun::todayAt(int hour, int minute) const {
    const dt::OleDate today = dt::datePart(c.window.services().serverClock.ServerClock());
    return dt::addMinutes(today, static_cast<qint64>(hour) * 60 + minute);
}

SpreadLeg& OptionSpreadsRun::legAt(std::int32_t row) {
    if (row < 0 || row >= static_cast<std::int32_t>(c.state.SpreadLegs.size())) throw BasicError::subscriptOutOfRange();
    return c.state.SpreadLegs[static_cast<std::size_t>(row)];
}

std::int32_t OptionSpreadsRun::legCount() const { return static_cast<std::int32_t>(c.state.SpreadLegs.size()) - 1; }

// ---- Steps of the entry

void OptionSpreadsRun::SetTradingSwitches() {
    if (!c.automatic()) return;
    const RobotSettings& rs = c.settings();
    if (rs.TrailingStopLossOn) c.dynamic().TrailSL_Status = true;
    if (rs.DynamicTargetOn) c.dynamic().DynamicTGT_Status = true;
}

void OptionSpreadsRun::ResetSpreadState() {
    ChartSignalState& signal = c.signal();
    signal.StockTrend.clear();
    signal.CurrentSignal.clear();
    signal.CurrentSignalRecord = 0;
    p.aOptionButterflyThresholdPrc = 10;
    p.aOptionButterflyThresholdPoint = 20;
    p.aOptionButterflyAdjestSlLvl = 0;
    p.aOptionButterflyAdjestTgtLvl = 0;
    p.aOptionButterflyBookingPoint = 40;
    p.aOptionButterflyBookingStatus = 0;
    p.aOptionButterflyStrikeReset = 0;
    p.aOptionButterflyProSpreadType = 1;
    p.aOptionSpreadsType = 0;
    p.aOptionAtmIsBand = 0;
    p.aOptionOtmIsBand = 0;
    p.aOptionOpenCandle = 0;
    p.aOptionEntryTime = 0;
    p.aOption_MultipleExOnSameTrend = 0;
    p.aOptionStartCE = 0;
    p.aOptionEndCE = 0;
    p.aOptionStartPE = 0;
    p.aOptionEndPE = 0;
    // Every working word back to zero; the implied underlying price stays.
    const std::int32_t synthetic = s.SyntheticPrice;
    s = OptionSpreadsState{};
    s.SyntheticPrice = synthetic;
    c.state.OptionChain.assign(1, OptionChainRow{});
    c.state.SpreadLegs.assign(1, SpreadLeg{});
}

void OptionSpreadsRun::ReadSpreadSettings() {
    const QString ini = c.strategyIni();
    const QString section = kSpreadsSectionPrefix + QString::number(c.scrip().ScripID);
    const auto text = [&](const char* key, const char* fallback) {
        return MdlINIReader::ReadIniString(section, QLatin1String(key), ini, QLatin1String(fallback));
    };
    // The numeric value of a text, rounded to a whole number (halves to even).
    const auto whole = [&](const char* key, const char* fallback) {
        return basic::toInt32(basic::leadingNumber(text(key, fallback)));
    };
    const auto number = [&](const char* key, const char* fallback) {
        return basic::leadingNumber(text(key, fallback));
    };
    // A strict whole number: a text that is no number fails and the member keeps its value.
    const auto strict = [&](const char* key, const char* fallback) {
        const auto value = basic::strictWholeNumber(text(key, fallback));
        if (!value) throw BasicError::typeMismatch();
        return *value;
    };
    step([&] { p.aOptionSpreadsType = whole("StrategyType", "0"); });
    step([&] { p.aOptionStrickPrcType = whole("Strick Price Type", "1"); });
    step([&] { p.aOptionStrickPrcPremium = whole("Strick Price Premium", "300"); });
    step([&] { p.aOptionOrderDirection = whole("Order Directions", "0"); });
    step([&] { p.aOptionSLReversalType = whole("SL Reversal Type", "0"); });
    step([&] { p.aOptionSLReversalPoint = number("SL Reversal Point", "10"); });
    step([&] { p.aOptionTrailSLReversalPoint = whole("TrailSL Reversal Point", "0"); });
    step([&] {
        const auto time = dt::parseTime(text("EntryTime", "9:16:00 AM"));
        if (!time) throw BasicError::typeMismatch();
        p.aOptionEntryTime = *time;
    });
    step([&] { p.aOptionSpreadsSubStgy = whole("Pair Strategy", "0"); });
    step([&] { p.aOptionMirrorInvert = whole("Mirror/Invert", "0"); });
    step([&] { p.aOptionButterflyProAdjType = whole("ButterflyProAdjType", "0"); });
    step([&] { p.aOptionButterflyAdjestment = strict("ButterflyAdjestment", "0"); });
    step([&] { p.aOptionButterflyProSpreadType = strict("ButterflyProSpreadType", "1"); });
    // The chain holds one expiry: the one named here, else the nearest.
    step([&] { s.ChainExpiry = text("Expiry", "").trimmed(); });
    if (p.aOptionSpreadsType == 1) {
        step([&] { p.aOptionButterflyShortPrice = number("Butterfly ShortPrc", "60"); });
        step([&] { p.aOptionButterflyLongPrice = number("Butterfly LongPrc", "110"); });
        step([&] {
            p.aOptionButterflyAdjestmentPrc = number("Butterfly Adjestment %", "25");
            if (p.aOptionButterflyAdjestmentPrc == 0) p.aOptionButterflyAdjestmentPrc = 25;
        });
    }
    if (p.aOptionSLReversalPoint == 0 && (p.aOptionSLReversalType == 0 || p.aOptionSLReversalType == 1))
        p.aOptionSLReversalPoint = 10;
}

void OptionSpreadsStrategy(StrategyChart& c, bool lastRecordOnly, bool /*asSignalSource*/) {
    OptionSpreadsRun run(c, lastRecordOnly);
    run.run();
}

}  // namespace zentor
