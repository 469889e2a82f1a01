/*
 * Adds buy and sell signals to the candle-attribute run by overriding three of its steps: raising
 * a signal, setting the position's levels, and marking the entry. The steps talk through the
 * shared candle state: raise stores the side, record and entry price, entryMark turns that record
 * into a mark and a published signal, and positionLevels derives stop and target while the
 * published trend agrees. The signal band's low and high in the helpers outlive a single signal
 * and anchor the target line.
 */
#include "strategies/variants/DynamicStrategyVariant3.h"

#include "strategies/variants/CandleAttributeRun.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

class CandleSignalRun final : public CandleAttributeRun {
public:
    using CandleAttributeRun::CandleAttributeRun;

private:
    void signalStep(const CandleBar& bar) override {
        // A signal in force is not raised again: only an exit (or a full run) opens the way.
        if (s.SignalState == CandleState::kBuySignal || s.SignalState == CandleState::kSellSignal) return;
        // raise stores its record here, so one record cannot raise a second signal even when the
        // state has been cleared in between.
        if (s.StateRecord == bar.record) return;
        const QString& current = signal.CurrentSignal;
        const bool exit = current.contains(Kind::Exit);
        if (exit || current.contains(Kind::Buy)) {
            raise(bar, true);
        } else if (exit || current.contains(Kind::Sell)) {
            raise(bar, false);
        }
    }

    void raise(const CandleBar& bar, bool buy) {
        CandleHelpers& helpers = h();
        // A base record of 0 means no signal has been raised yet, so both ends of the signal band
        // come from the trade band. Later signals move one end only: a buy takes this bar's high
        // as the new upper end and keeps the old low as its base, a sell does the reverse.
        if (s.SignalBaseRecord == 0) {
            helpers.SignalLL = helpers.TradeBandLow;
            helpers.SignalLLRecord = helpers.TradeBandLowRecord;
            helpers.SignalHH = helpers.TradeBandHigh;
            helpers.SignalHHRecord = helpers.TradeBandHighRecord;
            s.SignalBaseRecord = buy ? helpers.TradeBandLowRecord : helpers.TradeBandHighRecord;
            helpers.RetracementSlot = 0;
        } else if (buy) {
            helpers.SignalHH = bar.high;
            helpers.SignalHHRecord = bar.record;
            s.SignalBaseRecord = helpers.SignalLLRecord;
        } else {
            helpers.SignalLL = bar.low;
            helpers.SignalLLRecord = bar.record;
            s.SignalBaseRecord = helpers.SignalHHRecord;
        }
        // A signal against the published trend starts its retracement count afresh; one in the
        // trend's direction keeps the slot.
        if (signal.StockTrend == (buy ? Kind::Sell : Kind::Buy)) helpers.RetracementSlot = 0;
        const CandleAttrib& a = helpers.CandleAttribs[0];
        s.SignalState = buy ? CandleState::kBuySignal : CandleState::kSellSignal;
        s.ExitPrice = bar.close;
        s.StateRecord = bar.record;
        s.StateTime = bar.time;
        // The entry is the candle range's far end in the signal's direction, not the close;
        // entryMark quotes this price.
        s.EntryPrice = buy ? a.RefHigh : a.RefLow;
        signal.MultipleExOnSameTrend = true;
        // Levels of the signal before must not carry over; they stay 0 until positionLevels finds
        // the published trend on the new side.
        s.StopLevel = 0;
        s.TargetLevel = 0;
    }

    // Levels need the published trend and the raised signal to agree, with no exit in force. With
    // automatic trading and an open position the trend alone is enough, and if an exit is in force
    // there the last prices stand. In all other cases the chart's target and trailing stop go to
    // 0.
    void positionLevels(const CandleBar& bar) override {
        const QString& trend = signal.StockTrend;
        const bool holds = !signal.CurrentSignal.contains(Kind::Exit);
        if (trend == Kind::Buy && s.SignalState == CandleState::kBuySignal && holds) {
            levels(bar, true);
        } else if (trend == Kind::Sell && s.SignalState == CandleState::kSellSignal && holds) {
            levels(bar, false);
        } else if (c.automatic() && f.entry().PositionOpen) {
            if (trend == Kind::Buy && holds) {
                levels(bar, true);
            } else if (trend == Kind::Sell && holds) {
                levels(bar, false);
            }
        } else {
            c.dynamic().DynamicTGT_Price = 0;
            c.dynamic().TrailSL_Price = 0;
        }
    }

    // The stop at the candle range; the target on the line from the signal band's extreme through
    // the bar's far end, five bars on.
    void levels(const CandleBar& bar, bool buy) {
        CandleHelpers& helpers = h();
        const CandleAttrib& a = helpers.CandleAttribs[0];
        // Recomputed at each call, so the stop follows the current candle range and may move
        // either way.
        s.StopLevel = buy ? a.RefLow : a.RefHigh;
        s.TargetLevel = buy ? helpers.ProjectLinePrice(helpers.SignalLLRecord, bar.record, bar.record + 5,
                                                       helpers.SignalLL, bar.high, bar.time)
                            : helpers.ProjectLinePrice(helpers.SignalHHRecord, bar.record, bar.record + 5,
                                                       helpers.SignalHH, bar.low, bar.time);
        ChartDynamicState& d = c.dynamic();
        d.TrailSL_Status = true;
        d.TrailSL_Price = s.StopLevel;
        d.DynamicTGT_Status = true;
        d.DynamicTGT_Price = s.TargetLevel;
    }

    bool entryMark(const CandleBar& bar) override {
        const int r = bar.record;
        // The signal must have been raised on this very record and the published one must be
        // older, which keeps a repeated evaluation of the same record from marking twice.
        const bool due = s.StateRecord == r && signal.CurrentSignalRecord < r;
        // A side counts as open while the trend names it and the current signal is not EXIT; such
        // a side is neither marked nor published again.
        const auto open = [this](const QString& side) {
            return signal.StockTrend == side && signal.CurrentSignal != Kind::Exit;
        };
        if (due && s.SignalState == CandleState::kBuySignal && !open(Kind::Buy)) {
            mark(bar, bar.low, MarkerPicture::BtBuy, QStringLiteral("BUY : "), s.EntryPrice);
            f.setSignal(Kind::Buy, r);
            return true;
        }
        if (due && s.SignalState == CandleState::kSellSignal && !open(Kind::Sell)) {
            mark(bar, bar.high, MarkerPicture::BtSell, QStringLiteral("SELL : "), s.EntryPrice);
            f.setSignal(Kind::Sell, r);
            return true;
        }
        return false;
    }
};

}  // namespace

void DynamicStrategyVariant3(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    VariantFrame f(c, lastRecordOnly, asSignalSource, CandleAttributeShape());
    CandleSignalRun(f, CandleStateOf(c)).run();
}

}  // namespace zentor
