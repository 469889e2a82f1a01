/*
 * Turns detected candle patterns into signals with a stop and a target on the chart's entry. For
 * each bar the frame evaluates, a pass looks for a pattern in the two bars before it, holds it as
 * pending with a trigger price, accepts it once the bar trades past that price, and then either
 * marks the signal or keeps its levels up. The stages hand over through CandlePatternState, which
 * the chart keeps, so a pattern found in one call can be accepted by a later call on the same bar.
 * Acceptance must come before marking, which needs a signal accepted on that very bar.
 */
#include "strategies/variants/CandlePatternVariant.h"

#include "platform/Basic.h"
#include "settings_store/RobotSettings.h"
#include "strategies/framework/PriceRounding.h"
#include "strategies/variants/CandlePatternDetection.h"
#include "strategies/variants/VariantFrame.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
namespace Code = CandlePatternCodes;
namespace Dir = CandlePatternDirections;

constexpr std::uint32_t kCndlSellColour = 255;
constexpr std::uint32_t kCndlBuyColour = 65280;

// The label of a pattern and the price its trigger bar must cross.
struct CndlPatternRow {
    const char* label;
    bool triggerAtSetupOpen;  // else the pattern bar's high (BUY) or low (SELL)
};
// Indexed by pattern code, so the rows must keep the order of CandlePatternCodes. The first row
// stands for None, which signal() keeps from reaching the lookup.
const CndlPatternRow kCndlPatternRows[] = {
    {"", false},
    {"Hammer Pattern ", true},
    {"Darkcloud Pattern ", false},
    {"Harami  Pattern ", true},
    {"Engulf Pattern ", false},
    {"Piercing Pattern ", false},
};

// Lives for one call only. Whatever must outlast it belongs in s, a reference to the chart's
// state, which the reset step therefore overwrites in place.
class CandlePatternRun {
public:
    explicit CandlePatternRun(VariantFrame& frame)
        : f(frame), c(frame.c), signal(frame.signal), s(frame.c.state.Own<CandlePatternState>(VariantSlots::CandlePattern)) {}

    void run() {
        VariantSteps steps;
        steps.reset = [this] {
            const double swing = s.CndlSwingPrice;
            s = CandlePatternState{};
            s.CndlSwingPrice = swing;
        };
        steps.evaluate = [this](int r, int) { pass(r); };
        f.run(steps);
    }

private:
    // Detection and trigger tests compare these prices, while marks and labels are placed at the
    // raw ones.
    CandlePrices rounded(int r) const { return {f.priceOpen(r), f.priceHigh(r), f.priceLow(r), f.priceClose(r)}; }

    void pass(int i) {
        // Detection runs once per bar, acceptance at every call while a pattern is pending. If bar
        // 50 finds a pattern in bars 48 and 49, further calls on 50 only test the trigger again;
        // bar 51 drops it and detects anew.
        if (s.CndlLastRecord < i || s.CndlPending) {
            s.CndlLastRecord = i;
            CandlePrices trigger, pattern, setup;
            // Before record 3 there are no two earlier bars. The prices then stay 0 and go
            // untested, because detect leaves nothing pending.
            if (i > 2) {
                trigger = rounded(i);
                pattern = rounded(i - 1);
                setup = rounded(i - 2);
            }
            if (!s.CndlPending || s.CndlPendingRecord < i) detect(i, pattern, setup);
            accept(trigger);
        }
        markOrMaintain(i);
    }

    void detect(int i, const CandlePrices& pattern, const CandlePrices& setup) {
        s.CndlPendingSide.clear();
        s.CndlPending = false;
        s.CndlTriggerPrice = 0;
        s.CndlPendingRecord = 0;
        s.CndlPendingPatternBar = 0;
        // A signal accepted on bar 50 has pattern bar 49, so the detection on bar 51 already
        // allows the same side again.
        if (s.CndlSignalPatternBar < i && (s.CndlSignalSide == Kind::Buy || s.CndlSignalSide == Kind::Sell)) {
            s.CndlRearm = true;
        }
        if (i <= 2) return;
        const CandlePatternResult found = DetectCandlePattern(
            i, pattern, setup, [this](std::int32_t r) { return rounded(r); }, s.CndlSwingPrice);
        if (!found.signal() || (s.CndlSignalDirection == found.direction && !s.CndlRearm)) return;
        const bool sell = found.direction == Dir::Sell;
        const CndlPatternRow& row = kCndlPatternRows[found.code];
        s.CndlPendingSide = sell ? Kind::Sell : Kind::Buy;
        s.CndlPending = true;
        s.CndlPendingRecord = i;
        s.CndlPendingPatternBar = i - 1;
        // Hammer and Harami wait for a move past the setup bar's open, the others for one past the
        // pattern bar's own extreme. A Hammer BUY whose setup opened at 12 needs bar i to trade
        // above 12.
        s.CndlTriggerPrice = row.triggerAtSetupOpen ? setup.open : (sell ? pattern.low : pattern.high);
        // The label is drawn on detection, so it also appears for patterns whose trigger is never
        // crossed.
        f.goOn([&] { label(i, sell, QLatin1String(row.label)); });
    }

    // The pattern's label on its bar: a marker with the pattern line and the pattern's name.
    void label(int i, bool sell, const QString& name) {
        const int bar = i - 1;
        const double price = sell ? f.rawHigh(bar) : f.rawLow(bar);
        const QString text = f.markText(sell ? QStringLiteral("Sell ") : QStringLiteral("Buy "), price, bar) +
                             QStringLiteral("\r\nPattern: ") + name;
        const QString key = f.markNumbered(QStringLiteral("USER"), price, bar,
                                           sell ? MarkerPicture::ExitBuySL : MarkerPicture::ExitSellSL, text);
        // Drops the four characters of "USER" and puts the pattern name in front, so marker and
        // text share the rest of the key.
        const QString labelKey = name + key.mid(4);
        c.chart.RemoveObject(FrameObjects::kStaticText, labelKey);
        c.chart.AddStaticText(0, name, labelKey, sell ? kCndlSellColour : kCndlBuyColour, false, c.chart.GetXPixel(bar),
                              c.chart.GetYPixel(price));
        c.chart.SetObjectPosition(FrameObjects::kStaticText, labelKey, bar, price, bar, price);
    }

    void accept(const CandlePrices& trigger) {
        // An accepted pattern stays pending, and this comparison keeps later calls on the same bar
        // from accepting it twice.
        if (!s.CndlPending || s.CndlPendingRecord <= s.CndlSignalRecord) return;
        if (s.CndlSignalSide == s.CndlPendingSide && !s.CndlRearm) return;
        const bool buy = s.CndlPendingSide == Kind::Buy;
        const double t = s.CndlTriggerPrice;
        // The comparison is strict: with a BUY trigger of 12.00 a high of 12.00 is not enough,
        // 12.01 is.
        const bool crossed = buy ? (trigger.close > t || trigger.high > t) : (trigger.close < t || trigger.low < t);
        if (!crossed) return;
        s.CndlMarkPending = 1;
        // A repeated side would not show as a change of StockTrend, so CndlRepeat lets
        // markOrMaintain mark it anyway. The flag lowered here is raised again after the signal is
        // set.
        if (s.CndlSignalSide == s.CndlPendingSide && s.CndlRearm) {
            s.CndlRepeat = true;
            signal.MultipleExOnSameTrend = false;
        } else {
            s.CndlRepeat = false;
        }
        s.CndlSignalSide = s.CndlPendingSide;
        s.CndlSignalRecord = s.CndlPendingRecord;
        s.CndlSignalDirection = buy ? Dir::Buy : Dir::Sell;
        s.CndlSignalPatternBar = s.CndlPendingPatternBar;
        const double high = f.priceHigh(s.CndlPendingPatternBar);
        const double low = f.priceLow(s.CndlPendingPatternBar);
        // A new signal uses up the rearm and clears both sent flags, so maintainLevels will write
        // the new levels.
        s.CndlRearm = false;
        s.CndlStopSent = false;
        s.CndlStopPrice = buy ? low : high;
        s.CndlTargetSent = false;
        // Still the extreme from this pattern's own walk, since a new detection first drops the
        // pending pattern.
        s.CndlTargetPrice = s.CndlSwingPrice;
    }

    void markOrMaintain(int i) {
        const QString& side = s.CndlSignalSide;
        // The record test ties the mark to the bar that accepted the signal; a mark still pending
        // on a later bar is not drawn.
        const bool due = (side == Kind::Buy || side == Kind::Sell) && (signal.StockTrend != side || s.CndlRepeat) &&
                         s.CndlMarkPending == 1 && s.CndlSignalRecord == i;
        if (!due) {
            maintainLevels();
            return;
        }
        s.CndlMarkPending = 0;
        const double price = side == Kind::Buy ? f.rawLow(i) : f.rawHigh(i);
        f.goOn([&] { f.markSignal(side, price, i); });
        f.setSignal(side, i);
        if (s.CndlRepeat) signal.MultipleExOnSameTrend = true;
        s.CndlRepeat = false;
        const RobotSettings& rs = c.settings();
        // These writes leave the sent flags unset, so the next pass without a mark writes the same
        // levels once more and sets them then.
        if (rs.OrderRiskOn) writeStop();
        if (rs.OrderProfitOn) writeTarget();
    }

    // The trader's fixed levels stay; a level of 0 (none known) is never written.
    bool levelsFixed() { return f.entry().PLMode == EntryPLModes::TradeManager; }
    bool writeStop() {
        // Returns true only if the level was written. On false the caller leaves the sent flag as
        // it is, so an unsent level is tried again at the next pass.
        if (!(s.CndlStopPrice > 0) || levelsFixed() || !f.hasEntry()) return false;
        TradeManagerEntry& e = f.entry();
        e.StopLossModified = true;
        e.StopLossPrice = s.CndlStopPrice;
        e.PLMode = EntryPLModes::ChartStrategy;
        return true;
    }
    bool writeTarget() {
        if (!(s.CndlTargetPrice > 0) || levelsFixed() || !f.hasEntry()) return false;
        TradeManagerEntry& e = f.entry();
        e.TargetModified = true;
        e.TargetPrice = s.CndlTargetPrice;
        e.PLMode = EntryPLModes::ChartStrategy;
        return true;
    }

    // Each accepted signal's levels go to the entry once; again only while its position is open
    // without a level.
    void maintainLevels() {
        const RobotSettings& rs = c.settings();
        const TradeManagerEntry& e = f.entry();
        // With the risk switch off the flag stays unset, so a stop not yet sent goes out once the
        // switch is turned on. After that only an open position whose stop is 0 gets it again.
        const bool stopDue = !s.CndlStopSent || (e.StopLossPrice == 0 && e.PositionOpen && rs.OrderRiskOn);
        if (stopDue && rs.OrderRiskOn && writeStop()) s.CndlStopSent = true;
        const bool targetDue = !s.CndlTargetSent || (e.TargetPrice == 0 && e.PositionOpen && rs.OrderProfitOn);
        if (targetDue && rs.OrderProfitOn && writeTarget()) s.CndlTargetSent = true;
    }

    VariantFrame& f;
    StrategyChart& c;
    ChartSignalState& signal;
    CandlePatternState& s;
};

VariantShape candlePatternShape() {
    VariantShape shape;
    shape.logLabel = QStringLiteral("CandlePatternStrategyVariant");
    // Bar i and the two before it make three, which matches detect's refusal of i <= 2.
    shape.minimumRecords = 3;
    shape.loopSupport = VariantSupport::Never;
    shape.afterSupport = VariantSupport::Never;
    shape.closing.priceLines = false;
    return shape;
}

}  // namespace

void CandlePatternStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    // The run keeps a reference to the frame, so the frame must be created first and outlive it.
    VariantFrame frame(c, lastRecordOnly, asSignalSource, candlePatternShape());
    CandlePatternRun(frame).run();
}

}  // namespace zentor
