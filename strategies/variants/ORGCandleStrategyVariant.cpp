/*
 * Trades the newest bar by how far its close has moved from its own open; the gap from the
 * previous close sets a state that the break exit consults. A full recompute clears the signal,
 * loads the settings and stops, while a newest-bar run goes through gap state, entry, exit, trade
 * support and finishing in that order. The state struct outlives each call and carries the bar
 * record and the position flag to the next one.
 */
#include "strategies/variants/ORGCandleStrategyVariant.h"

#include "platform/DateTime.h"
#include "strategies/priceaction/ORGCandle.h"
#include "strategies/priceaction/PriceActionRun.h"
#include "strategies/variants/VariantFrame.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

const QString kOrgVariantNoTrade = QStringLiteral("NO TRADE");

class ORGCandleVariantRun {
public:
    ORGCandleVariantRun(VariantFrame& frame, ORGCandleVariantState& state)
        : f(frame), c(frame.c), s(state), p(frame.c.window.ohol) {}

    void run() {
        f.trapped([this] {
            // Two bars are the least that work, since newestBar() reads the close at i - 1.
            if (f.count() < 2) return;
            if (!f.lastRecordOnly) {
                f.signal.StockTrend.clear();
                f.signal.CurrentSignal.clear();
                f.signal.CurrentSignalRecord = 0;
                s.sORG_CandleRecord = 0;
                priceaction::LoadOrgCandleSettings(c, ProcedureLogPrefix(f.shape().logLabel), false);
            }
            SetTradeSupportStatus(c);
            if (!f.lastRecordOnly) return;
            newestBar();
        });
    }

private:
    // A "USER" mark of the variant; a mark that cannot be drawn leaves the signal standing.
    void mark(MarkerPicture picture, const QString& label, double price, int r) {
        f.goOn([&] { f.markNumbered(priceaction::kUserKey, price, r, picture, f.markText(label, price, r)); });
    }

    void newestBar() {
        ChartSignalState& signal = f.signal;
        const int i = f.count();
        const double o = f.priceOpen(i);
        const double h = f.priceHigh(i);
        const double l = f.priceLow(i);
        const double cl = f.priceClose(i);
        const double previousClose = f.priceClose(i - 1);

        // The bar's window, in real time from its time stamp.
        const double barTime = c.chart.GetJDate(f.close, i);
        const qint64 barSeconds = static_cast<qint64>(c.chart.BarInterval()) * 60;
        // The entry setting counts forward from the bar's start, the exit setting back from its
        // end. On a 5-minute bar (300 seconds), settings of 15 and 30 seconds give a window from
        // 15 to 270 seconds after the start.
        const double entryStamp =
            priceaction::TimeStamp(dt::addSeconds(barTime, priceaction::OrgMinuteSeconds(p.sOHOL_EntryTime)));
        const double exitStamp = priceaction::TimeStamp(
            dt::addSeconds(barTime, barSeconds - priceaction::OrgMinuteSeconds(p.sOHOL_ExitTime)));
        const double half = priceaction::OrgCandleDistance(p.sOHOL_EntryThresholdType, p.sOHOL_EntryThresholdVal, o);

        if (previousClose < o) {
            s.sORG_CandleState = Kind::Buy;
        } else if (previousClose > o) {
            s.sORG_CandleState = Kind::Sell;
        } else {
            // This test has to come before sORG_CandleRecord is set to i below; after that it
            // would be false on the first pass too and the bar would get no mark.
            if (s.sORG_CandleRecord < i) mark(MarkerPicture::ExitBuyTGT, QStringLiteral("No Trade "), o, i);
            s.sORG_CandleState = kOrgVariantNoTrade;
        }
        s.sORG_CandleRecord = i;

        const double now = c.live.ticks.LastAppliedTradeTime;
        if (now > 0 && entryStamp < now && now < exitStamp && signal.CurrentSignalRecord < i) {
            // With an open of 200 and a half of 1, a close of 201.5 buys, 198.5 sells and 200.5
            // does neither. The position flag dates from an earlier pass, so a trend whose
            // position is not flagged open can be entered again on a later bar.
            const bool buy = cl > o + half && !(signal.StockTrend == Kind::Buy && s.sORG_PositionOpen);
            const bool sell =
                !buy && cl < o - half && !(signal.StockTrend == Kind::Sell && s.sORG_PositionOpen);
            if (buy || sell) {
                if (buy) {
                    mark(MarkerPicture::BtBuy, QStringLiteral("Buy "), l, i);
                } else {
                    mark(MarkerPicture::BtSell, QStringLiteral("Sell "), h, i);
                }
                f.setSignal(buy ? Kind::Buy : Kind::Sell, i);
                s.sORG_CandleRecord = i;
                signal.MultipleExOnSameTrend = true;
            }
        }

        if (c.settings().DynamicExitOn && exitDue(now, exitStamp, o, cl, half)) {
            mark(signal.StockTrend == Kind::Buy ? MarkerPicture::ExitBuy : MarkerPicture::ExitSell,
                 QStringLiteral("EXIT "), cl, i);
            // StockTrend keeps the exited side. The exit text stops exitDue() from firing again,
            // and the record bars a new entry on this bar.
            signal.CurrentSignal = Kind::Exit;
            signal.CurrentSignalRecord = i;
            signal.MultipleExOnSameTrend = false;
        }

        f.tradeSupport(i);
        ClosingOptions closing;
        closing.linesOnlyInSystemPL = true;
        f.finish(closing);
        // Read after finish(). As a signal source, without an entry, or with robot trading off or
        // stopped, the flag keeps its last value.
        if (!f.asSignalSource && f.hasEntry()) {
            const TradeManagerEntry& entry = f.entry();
            if (entry.RobotTradeOn && !entry.TradingStopped) s.sORG_PositionOpen = entry.PositionOpen;
        }
    }

    // The exit of the open trend, once per trend: a trend already exited waits for the next entry
    // (the break exit too, which would otherwise mark a further exit on every quote).
    bool exitDue(double now, double exitStamp, double o, double cl, double half) const {
        const ChartSignalState& signal = f.signal;
        const bool buyHeld = signal.StockTrend == Kind::Buy;
        const bool sellHeld = signal.StockTrend == Kind::Sell;
        if (!(buyHeld || sellHeld) || signal.CurrentSignal.contains(Kind::Exit)) return false;
        switch (p.sOHOL_ExitType) {
            case 0:
                return now > exitStamp;
            case 1:
                // For a held BUY with an open of 200 and a half of 1, a close of 198.5 exits if
                // the previous close was 203 (state SELL), but not if it was 197 (state BUY).
                return (s.sORG_CandleState == kOrgVariantNoTrade || s.sORG_CandleState != signal.StockTrend) &&
                       ((buyHeld && cl < o - half) || (sellHeld && cl > o + half));
            default:
                return false;
        }
    }

    VariantFrame& f;
    StrategyChart& c;
    ORGCandleVariantState& s;
    OhOlParams& p;
};

}  // namespace

void ORGCandleStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    VariantShape shape;
    shape.logLabel = QStringLiteral("OHOLStrategy");
    shape.minimumRecords = 2;
    VariantFrame f(c, lastRecordOnly, asSignalSource, shape);
    ORGCandleVariantRun(f, c.state.Own<ORGCandleVariantState>(VariantSlots::ORGCandle)).run();
}

}  // namespace zentor
