/*
 * Trades the turn back from a day extreme: a close standing on the day's high arms a sell, one on
 * the day's low arms a buy, and a later close a set percent back from that extreme enters. Every
 * pass over the newest bar hands over pending settings, runs the bar step if the bar is new, and
 * then tests the close for an entry. The bar step has to come before the test, because it writes
 * the trigger and threshold prices that the test reads. An entry disarms the side, and from then
 * on the test only keeps the open position's target and stop loss filled in until another extreme
 * arms.
 */
#include "strategies/breakout/DHLReverse.h"

#include "base/MdlCommFunction.h"
#include "platform/Basic.h"
#include "strategies/breakout/BreakoutFamily.h"
#include "strategies/breakout/BreakoutTexts.h"
#include "strategies/breakout/HLBreakout.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
using breakout::BreakoutRun;

const QString kDhlrSection = QStringLiteral("DHL Reverse");
// Third value of the armed-side field besides BUY and SELL: it sends the entry test into its
// stopped branch.
const QString kStop = QStringLiteral("STOP");
using breakout::kExitSignal;
// One key serves the trigger line, its text and the marker at the extreme; they don't collide
// because they are different kinds of chart object.
const QString kBandBreak = QStringLiteral("BAND-BREAK");
const QString kBreakThreshold = QStringLiteral("BREAK-THS");
const QString kStopTradingLine = QStringLiteral("STOP-TRADING");
const QString kStopTradingText = QStringLiteral("BAND-EXIT");
// The day extremes, the arming at them and the band are judged once per bar, on the first call
// that sees a new newest record, with the values the bar begins with.
const QString kDhlrBarStep = QStringLiteral("DHL Reverse bar");
// Needs a key of its own: the bar step has already used up the other mark by the time the entry
// test runs on the same call.
const QString kDhlrStopStep = QStringLiteral("DHL Reverse stop trading");

// Distances are whole ticks of 0.05, rounded down.
double toTick(double value) { return MdlCommFunction::RoundToTickSize(value, 1, 1); }

// Two fields carry the state from call to call. `sOpenFire_OrderInitiateType` holds the armed
// side, STOP, or nothing after an entry. `sOpenFire_OpenPrice` doubles as the sign that the band
// has been worked out: while it is 0 the next bar step tries to build the band and no entry is
// tested.
class DHLRRun : public BreakoutRun {
public:
    DHLRRun(StrategyChart& chart, bool lastRecordOnly)
        : BreakoutRun(chart, lastRecordOnly, breakout::Ids::DHLReverse,
                      QStringLiteral("Chart>>DHLReverseStrategy : ")),
          d(chart.window.dhlReverse) {}

    void run(bool asSignalSource) {
        RunOnNewestBars(
            *this, asSignalSource, false, true, [this] { fullRecompute(); }, [this] { newestBar(); });
    }

private:
    double setting(const char* key, const char* defaultText) const {
        return breakout::SettingNumber(strategyIni(), kDhlrSection, QLatin1String(key),
                                       QLatin1String(defaultText));
    }

    // Clears the day's signal, extremes and armed side, then reads the settings again. It does not
    // step through the day's bars itself; the extremes come back through the opening candle search
    // in `barStep`.
    void fullRecompute() {
        signal.StockTrend.clear();
        signal.CurrentSignal.clear();
        p.sOpenFire_OrderInitiateType.clear();
        signal.CurrentSignalRecord = 0;
        p.sOpenFire_DayHighPrice = 0;
        p.sOpenFire_DayLowPrice = 0;
        p.sOpenFire_DayHighRecrd = 0;
        p.sOpenFire_DayLowRecrd = 0;
        // Nonzero, so `skipped` lets the same side enter again after it has signalled once.
        p.sOpenFire_MultipleExOnSameTrend = -1;
        resetDayState();
        d.DHLRReverse = 0;
        d.DHLRSLIncreaseQtyPrc = 0;
        // Without dropping the marks, a bar already seen would count as done and the cleared state
        // would stay empty until the next bar.
        family.barMarks.erase(kDhlrBarStep);
        family.barMarks.erase(kDhlrStopStep);

        // Reverse, Threshold and Target are percents of a price, while `DHLRStopTrading`, which is
        // not read here, is compared with the close as a price.
        d.DHLRReverse = setting("Reverse", "1");
        d.DHLRThreshold = setting("Threshold", "0.1");
        d.DHLRTarget = setting("Target", "1.25");
        d.DHLRSLIncreaseQtyPrc = setting("SL Increase Qty", "25");
        d.DHLRSLOrderDirections = breakout::SettingWhole(
            strategyIni(), kDhlrSection, QStringLiteral("Order Directions"), QStringLiteral("0"));
        p.sOpenFire_BandUpColor = breakout::kGreen;
        p.sOpenFire_BandDownColor = breakout::kRed;
        writeEntrySettings();
        // Any nonzero value makes the next `newestBar` call `handOver`, so the entry gets its
        // settings once more after a recompute.
        p.sOpenFire_EditPrice = -1;
    }

    // The settings the parameters dialog stored reach the chart's entry with the next bar.
    void handOver() {
        p.sOpenFire_EditPrice = 0;
        // A quantity increase of 0 counts as not set and becomes 25 before it is written to the
        // entry.
        if (d.DHLRSLIncreaseQtyPrc == 0) d.DHLRSLIncreaseQtyPrc = 25;
        writeEntrySettings();
    }

    void writeEntrySettings() {
        if (!hasEntry()) return;
        TradeManagerEntry& e = entry();
        e.OrderDirections = d.DHLRSLOrderDirections;
        // The entry takes a whole percent, with halves going to the even neighbour: 12.5 becomes
        // 12 and 13.5 becomes 14.
        e.SLIncreaseQtyPercent = basic::toInt32(basic::roundHalfEven(d.DHLRSLIncreaseQtyPrc));
    }

    void newestBar() {
        if (p.sOpenFire_EditPrice) handOver();
        if (firstCallOnBar(kDhlrBarStep)) barStep();
        entryTests();
    }

    // ---- The bar step

    void arm(const QString& side, int record) {
        if (side == Kind::Sell) {
            // The extreme's record moves to the arming bar even if an earlier bar reached the same
            // price first, so the marker is drawn where the side was armed.
            p.sOpenFire_DayHighRecrd = record;
        } else {
            p.sOpenFire_DayLowRecrd = record;
        }
        // Zeroing these drops the old band and holds entries back until a later bar closes off the
        // extremes, so an entry never falls on the bar that armed it.
        p.sOpenFire_OpenPrice = 0;
        p.sOpenFire_HighPrice = 0;
        p.sOpenFire_LowPrice = 0;
        p.sOpenFire_OrderInitiateType = side;
    }

    // Arms at a day extreme the close stands on: SELL at the high first, then BUY at the low.
    bool armAtExtreme(double close, int record) {
        // The day has already been widened by this bar, so the close must stand on the extreme
        // itself: with a day high of 102.5, a close of 102.5 arms SELL and 102.3 does not. If
        // high, low and close are all equal, SELL wins because it is tested first.
        if (p.sOpenFire_DayHighPrice <= close) {
            arm(Kind::Sell, record);
        } else if (p.sOpenFire_DayLowPrice >= close) {
            arm(Kind::Buy, record);
        } else {
            return false;
        }
        return true;
    }

    void widenDay(int record, double h, double l) {
        // 0 means no extreme yet. The comparison is strict, so a bar that only equals the high
        // leaves the record with the earlier bar.
        if (p.sOpenFire_DayHighPrice == 0 || p.sOpenFire_DayHighPrice < h) {
            p.sOpenFire_DayHighPrice = h;
            p.sOpenFire_DayHighRecrd = record;
        }
        if (p.sOpenFire_DayLowPrice == 0 || p.sOpenFire_DayLowPrice > l) {
            p.sOpenFire_DayLowPrice = l;
            p.sOpenFire_DayLowRecrd = record;
        }
    }

    // Works in two phases. Without a band it looks for the opening candle and builds the band on
    // the first bar that arms nothing; with a band it only watches for a new arming and keeps the
    // drawings up to date. The band therefore stays put when a later bar widens the day without
    // closing on the extreme.
    void barStep() {
        const int n = count();
        const double close = rawClose(n);
        widenDay(n, priceHigh(n), priceLow(n));
        if (p.sOpenFire_OpenPrice == 0) {
            if (p.sOpenFire_OpenCandle == 0) {
                // The search also widens the day by the records it passes to the callback, so a
                // chart opened in mid-session still learns the earlier extremes.
                const int r = findOpeningCandle([this](int record) { widenDay(record, priceHigh(record), priceLow(record)); });
                if (r != 0) {
                    if (priceOpen(r) > 0) p.sOpenFire_OpenCandle = r;
                    p.sOpenFire_OpenCandleTime = dateOf(r);
                }
            }
            // Arming leaves the open price at 0, so the band waits for a bar whose close has come
            // off the extreme.
            if (!armAtExtreme(close, n)) p.sOpenFire_OpenPrice = priceOpen(p.sOpenFire_OpenCandle);
            if (p.sOpenFire_OpenPrice > 0 && d.DHLRReverse > 0) band(close);
            if (p.sOpenFire_OpenPrice > 0) {
                drawBreakBands();
                if (d.DHLRStopTrading > 0) drawStopTrading();
            }
            return;
        }
        // The old lines belong to the previous extreme; the new ones are drawn by the bar step
        // that builds the next band.
        if (armAtExtreme(close, n)) {
            c.chart.RemoveObject(breakout::kStaticText, kBandBreak);
            c.chart.RemoveObject(breakout::kLine, kBandBreak);
            c.chart.RemoveObject(breakout::kLine, kBreakThreshold);
        }
        if (d.DHLRStopTrading > 0) {
            drawStopTrading();
        } else {
            c.chart.RemoveObject(breakout::kLine, kStopTradingLine);
            c.chart.RemoveObject(breakout::kStaticText, kStopTradingText);
        }
        const QString& armed = p.sOpenFire_OrderInitiateType;
        // The close is back on the near side of the threshold, where an entry is possible again,
        // so the mark of the passed threshold goes.
        if ((armed == Kind::Buy && close <= d.DHLRThreshold_HighPrice) ||
            (armed == Kind::Sell && close >= d.DHLRThreshold_LowPrice)) {
            c.chart.RemoveObject(breakout::kPictureMarker, breakout::kExitKey);
        }
    }

    // The base of the distances: the armed extreme, else today's open.
    double basePrice() const {
        const QString& armed = p.sOpenFire_OrderInitiateType;
        if (armed == Kind::Sell && p.sOpenFire_DayHighPrice != 0) return p.sOpenFire_DayHighPrice;
        if (armed == Kind::Buy && p.sOpenFire_DayLowPrice != 0) return p.sOpenFire_DayLowPrice;
        return p.sOpenFire_OpenPrice;
    }

    // With a day high of 1000, Reverse 1 and Threshold 0.1, the distances are 10 and 1: the sell
    // trigger is 990 and the threshold 989. From a day low of 1000 the buy side gets 1010 and
    // 1011. The opposite trigger is set to 0, so at most one side can break.
    void band(double close) {
        const double base = basePrice();
        const double reverse = toTick(base / 100 * d.DHLRReverse);
        const double threshold = toTick(base / 100 * d.DHLRThreshold);
        const QString& armed = p.sOpenFire_OrderInitiateType;
        const std::int32_t directions = entry().OrderDirections;
        // Order directions 1 bars sells and 2 bars buys. A barred side gets no trigger, and a
        // trigger of 0 never counts as broken.
        if (armed == Kind::Sell && directions != 1) {
            // The stop level is judged only while the band is being built: a sell stops with the
            // close at or above it, a buy with the close at or below it, and 0 switches it off.
            if (d.DHLRStopTrading != 0 && d.DHLRStopTrading <= close) {
                stopTrading();
            } else {
                p.sOpenFire_HighPrice = 0;
                p.sOpenFire_LowPrice = breakout::Round2(p.sOpenFire_DayHighPrice - reverse);
                d.DHLRThreshold_LowPrice = breakout::Round2(p.sOpenFire_DayHighPrice - reverse - threshold);
            }
        } else if (armed == Kind::Buy && directions != 2) {
            if (d.DHLRStopTrading != 0 && d.DHLRStopTrading >= close) {
                stopTrading();
            } else {
                p.sOpenFire_LowPrice = 0;
                p.sOpenFire_HighPrice = breakout::Round2(p.sOpenFire_DayLowPrice + reverse);
                d.DHLRThreshold_HighPrice = breakout::Round2(p.sOpenFire_DayLowPrice + reverse + threshold);
            }
        }
    }

    // The open price is left standing, since the entry test returns early without it and would
    // give no exit signal. A later close on a day extreme can still arm a side again.
    void stopTrading() {
        p.sOpenFire_OrderInitiateType = kStop;
        p.sOpenFire_HighPrice = 0;
        p.sOpenFire_LowPrice = 0;
        d.DHLRThreshold_HighPrice = 0;
    }

    // A line with a text of its own anchored at the opening candle, both in `colour`.
    void labelledLine(const QString& key, double price, std::int32_t colour, const QString& textKey,
                      const QString& text) {
        const int anchor = p.sOpenFire_OpenCandle;
        drawBand(key, price, colour, QString(), anchor);
        if (textKey.isEmpty()) return;
        const auto pen = static_cast<std::uint32_t>(colour);
        const ChartObject* now = c.chart.Object(breakout::kStaticText, textKey);
        // An unchanged text is left alone; if wording, anchor, price or colour differs, it is
        // removed and added afresh.
        if (now != nullptr && now->text == text && now->record1 == anchor && now->value1 == price &&
            now->color == pen) {
            return;
        }
        c.chart.RemoveObject(breakout::kStaticText, textKey);
        c.chart.AddStaticText(0, text, textKey, pen, false, c.chart.GetXPixel(anchor), c.chart.GetYPixel(price));
        c.chart.SetObjectPosition(breakout::kStaticText, textKey, anchor, price, anchor, price);
    }

    // The armed side's band: its trigger line with the trigger and threshold prices, the mark of the
    // day's extreme it was armed at, and the threshold line.
    void drawBreakBand(const QString& word, double trigger, double threshold, std::int32_t colour, int record,
                       double extreme, const QString& picture, const QString& extremeWord) {
        labelledLine(kBandBreak, trigger, colour, kBandBreak,
                     word + basic::numberToText(trigger) + QStringLiteral(" <-> ") + basic::numberToText(threshold));
        placeMarker(kBandBreak, extreme, record, picture, markText(extremeWord, extreme, record));
        labelledLine(kBreakThreshold, threshold, breakout::kYellow, QString(), QString());
    }

    void drawBreakBands() {
        if (p.sOpenFire_HighPrice > 0) {
            const int r = p.sOpenFire_DayLowRecrd;
            drawBreakBand(QStringLiteral("BUY @ "), p.sOpenFire_HighPrice, d.DHLRThreshold_HighPrice,
                          p.sOpenFire_BandUpColor, r, rawLow(r), breakout::kExitSellTgtPicture,
                          QStringLiteral("Low Price : "));
        }
        if (p.sOpenFire_LowPrice > 0) {
            const int r = p.sOpenFire_DayHighRecrd;
            drawBreakBand(QStringLiteral("SELL @ "), p.sOpenFire_LowPrice, d.DHLRThreshold_LowPrice,
                          p.sOpenFire_BandDownColor, r, rawHigh(r), breakout::kExitBuyTgtPicture,
                          QStringLiteral("High Price : "));
        }
    }

    void drawStopTrading() {
        labelledLine(kStopTradingLine, d.DHLRStopTrading, breakout::kYellow, kStopTradingText,
                     QStringLiteral("STOP @ ") + basic::numberToText(d.DHLRStopTrading));
    }

    // ---- Entries

    // The target distance of a price: a percent of it to two decimals, down to whole ticks.
    double targetDistance(double price) const { return toTick(breakout::Round2(price / 100 * d.DHLRTarget)); }

    // Reasons to pass over a break. An open position blocks only the side the trend already has,
    // so a break the other way is not held back by it.
    bool skipped(const QString& side) {
        const TradeManagerEntry& e = entry();
        const bool signalled = signal.CurrentSignal == side || signal.StockTrend == side;
        return (signalled && !p.sOpenFire_MultipleExOnSameTrend) || e.TradingStopped ||
               (signal.StockTrend == side && e.PositionOpen) ||
               e.OrderDirections == (side == Kind::Buy ? 2 : 1) || hitLimitReached();
    }

    void entryTests() {
        const int n = count();
        const double close = rawClose(n);
        // While the band is missing this also skips `upkeep`, so the position's levels wait for
        // the next band.
        if (!(close > 0) || !(p.sOpenFire_OpenPrice > 0)) return;
        const QString& armed = p.sOpenFire_OrderInitiateType;
        // A break of the armed side's trigger: inside the threshold it enters, beyond it it only marks.
        const bool buy = armed == Kind::Buy;
        const double trigger = buy ? p.sOpenFire_HighPrice : p.sOpenFire_LowPrice;
        const double threshold = buy ? d.DHLRThreshold_HighPrice : d.DHLRThreshold_LowPrice;
        const bool broken = trigger != 0 && (buy ? close > trigger : close < trigger);
        if ((buy || armed == Kind::Sell) && broken) {
            if (skipped(armed)) return;
            // With a sell trigger of 990 and a threshold of 989, a close of 989.5 or exactly 989
            // enters, while 988.9 only leaves a mark. The side stays armed, so a close that
            // returns between the two can still enter.
            if (buy ? close > threshold : close < threshold) {
                exitMarker(QStringLiteral("THRESHOLD REACHED : "), close);
            } else {
                // `armed` refers to the field that `enter` clears, so a copy is passed to keep the
                // side's text intact.
                enter(QString(armed), close);
            }
        } else if (armed == kStop) {
            // Stopped: one exit signal on each new bar, its mark moved to that bar.
            if (!firstCallOnBar(kDhlrStopStep)) return;
            exitMarker(QStringLiteral("STOP TRADING : "), close);
            signal.StockTrend = Kind::Exit;
            signal.CurrentSignal = kExitSignal;
            signal.CurrentSignalRecord = n;
        } else {
            upkeep();
        }
    }

    void exitMarker(const QString& word, double close) {
        const int n = count();
        placeMarker(breakout::kExitKey, close, n, breakout::kExitBuyPicture, markText(word, close, n));
    }

    // Target and stop loss go into this chart's own entry, which then manages them as its own
    // per-order target and stop loss (its set flags); the program-wide settings are not touched.
    void writeOwnTargetStop(double target, double stop) {
        writeEntryTargetStop(target, stop, true);
        if (hasEntry()) entry().PLMode = EntryPLModes::ChartStrategy;
    }

    void enter(const QString& side, double close) {
        const int n = count();
        const bool buy = side == Kind::Buy;
        c.chart.RemoveObject(breakout::kPictureMarker, breakout::kExitKey);
        placeSideSymbol(side, side, buy ? rawLow(n) : rawHigh(n), n);
        signal.StockTrend = side;
        signal.CurrentSignal = side;
        signal.CurrentSignalRecord = n;
        signal.MultipleExOnSameTrend = true;
        // Disarms the side: each arming gives at most one entry, and the next needs a close on a
        // day extreme again.
        p.sOpenFire_OrderInitiateType.clear();
        double target = 0;
        // At a sell close of 989.5 and Target 1.25, the distance 12.36875 becomes 12.37, then
        // 12.35 in whole ticks, giving a target of 977.15. With Target 0 the target stays 0.
        if (d.DHLRTarget > 0) target = breakout::Round2(buy ? close + targetDistance(close) : close - targetDistance(close));
        // The stop is the day's extreme as it stands now, which may lie further out than the one
        // the band was built from.
        p.sOpenFire_SLPrice = buy ? p.sOpenFire_DayLowPrice : p.sOpenFire_DayHighPrice;
        writeOwnTargetStop(target, p.sOpenFire_SLPrice);
        p.sOpenFire_BuySL = buy ? p.sOpenFire_SLPrice : 0;
        p.sOpenFire_SellSL = buy ? 0 : p.sOpenFire_SLPrice;
    }

    // The open position's target and stop loss, kept while the entry lacks one of them.
    void upkeep() {
        const TradeManagerEntry& e = entry();
        // The target kept here is worked out from the position's net price, whereas `enter` had
        // only the close. As long as one of these values is missing, the levels are written on
        // every call and the stop follows the day's extreme.
        const bool complete = e.TargetPrice != 0 && e.TargetModified && p.sOpenFire_TgtPrice != 0 &&
                              e.StopLossPrice != 0 && e.StopLossModified;
        if (complete || !e.PositionOpen) return;
        const double net = e.NetPrice;
        if (e.NetSide == Kind::Buy) {
            if (d.DHLRTarget > 0 && net > 0) p.sOpenFire_TgtPrice = breakout::Round2(net + targetDistance(net));
            p.sOpenFire_SLPrice = p.sOpenFire_DayLowPrice;
        } else if (e.NetSide == Kind::Sell) {
            if (d.DHLRTarget > 0 && net > 0) p.sOpenFire_TgtPrice = breakout::Round2(net - targetDistance(net));
            p.sOpenFire_SLPrice = p.sOpenFire_DayHighPrice;
        } else {
            return;
        }
        writeOwnTargetStop(p.sOpenFire_TgtPrice, p.sOpenFire_SLPrice);
    }

    // A reference into the chart's window, so the thresholds and settings outlive the run object,
    // which is built anew for each call.
    DhlReverseParams& d;
};

}  // namespace

void DHLReverseStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    DHLRRun(c, lastRecordOnly).run(asSignalSource);
}

}  // namespace zentor
