// The chart's signal list: every BUY and SELL the strategy gave since the chart was loaded, with the
// highest high and lowest low reached since, and the band of the current trend that the dynamic
// target projects towards.

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/DateTime.h"
#include "settings_store/RobotSettings.h"
#include "strategies/framework/TradeSupport.h"

#include <cmath>

namespace zentor {

namespace {

bool isSide(const QString& text) {
    return text == StrategySignalKind::Buy || text == StrategySignalKind::Sell;
}

// The signal bar's date as the chart shows it, read back as a date-time value.
dt::OleDate signalDate(const StrategyChart& c, std::int32_t record) {
    const QString text = ChartOperations::FromJulianDate(c.chart.GetJDate(c.seriesRef(".close"), record));
    const std::optional<dt::OleDate> date = dt::parseDateTime(text);
    if (!date) throw BasicError::typeMismatch();
    return *date;
}

// The entry a new signal starts from: the signal bar's own high and low, then the extreme of the
// leg before it that the new trend started from (a SELL keeps the previous high, a BUY the previous
// low).
SignalListEntry newEntry(const StrategyChart& c, std::int32_t record, const SignalListEntry& previous) {
    const ChartSignalState& s = c.window.signal;
    SignalListEntry e;
    e.Trend = s.StockTrend;
    e.Signal = s.CurrentSignal;
    e.SignalRecord = record;
    e.SignalClose = c.chart.GetValue(c.seriesRef(".close"), record);
    e.SignalDate = signalDate(c, record);
    e.HighPrice = c.chart.ReadPrice(c.seriesRef(".high"), record);
    e.LowPrice = c.chart.ReadPrice(c.seriesRef(".low"), record);
    e.HighRecord = record;
    e.LowRecord = record;
    e.Range = std::fabs(e.HighPrice - e.LowPrice);

    if (!isSide(previous.Trend)) return e;
    if (s.StockTrend == StrategySignalKind::Sell) {
        e.HighPrice = previous.HighPrice;
        e.HighRecord = previous.HighRecord;
    } else {
        e.LowPrice = previous.LowPrice;
        e.LowRecord = previous.LowRecord;
    }
    e.Range = std::fabs(e.HighPrice - e.LowPrice);
    return e;
}

// The band of a new trend whose signal and trend agree. A close that has not passed the previous
// leg's extreme takes that extreme; a close beyond it projects the range: all of it after a
// reversal, half of it (rounded) after a signal of the same side.
void setBand(ChartDynamicState& d, const SignalListEntry& e, const SignalListEntry& previous) {
    if (previous.Trend.isEmpty()) return;
    const bool afterSameSide = previous.Trend == e.Trend;
    if (e.Trend == StrategySignalKind::Buy) {
        d.DynamicBndLowPrice = e.LowPrice;
        d.DynamicBndLowRecord = e.LowRecord;
        if (e.SignalClose < previous.HighPrice) {
            d.DynamicBndHighPrice = previous.HighPrice;
        } else if (afterSameSide) {
            d.DynamicBndHighPrice = basic::roundHalfEven(e.SignalClose + e.Range / 2, 2);
        } else {
            d.DynamicBndHighPrice = e.SignalClose + e.Range;
        }
    } else {
        d.DynamicBndHighPrice = e.HighPrice;
        d.DynamicBndHighRecord = e.HighRecord;
        if (e.SignalClose > previous.LowPrice) {
            d.DynamicBndLowPrice = previous.LowPrice;
        } else if (afterSameSide) {
            d.DynamicBndLowPrice = basic::roundHalfEven(e.SignalClose - e.Range / 2, 2);
        } else {
            d.DynamicBndLowPrice = e.SignalClose - e.Range;
        }
    }
}

// Between signals the newest entry follows the market: a new high, or failing that a new low.
void track(const StrategyChart& c, SignalListEntry& newest, std::int32_t record) {
    const double high = c.chart.ReadPrice(c.seriesRef(".high"), record);
    const double low = c.chart.ReadPrice(c.seriesRef(".low"), record);
    if (high > newest.HighPrice) {
        newest.HighPrice = high;
        newest.HighRecord = record;
    } else if (low < newest.LowPrice) {
        newest.LowPrice = low;
        newest.LowRecord = record;
    }
    newest.Range = std::fabs(newest.HighPrice - newest.LowPrice);
}

void keepSignalList(StrategyChart& c, std::int32_t record) {
    if (!c.settings().DynamicTargetOn) return;
    std::vector<SignalListEntry>& list = c.state.SignalList;
    // The load always leaves the blank entry; a list without it was never made.
    if (list.empty()) throw BasicError::subscriptOutOfRange();

    const ChartSignalState& s = c.window.signal;
    const bool newSignal = s.CurrentSignalRecord == record && isSide(s.CurrentSignal) &&
                           isSide(s.StockTrend) && list.back().SignalRecord != s.CurrentSignalRecord;
    if (!newSignal) {
        track(c, list.back(), record);
        return;
    }

    c.state.DynamicProjPrice = 0;
    c.window.dynamic.DynamicProjFreeze = false;
    // Built apart and appended whole, so that a failing read leaves the list as it was.
    SignalListEntry entry = newEntry(c, record, list.back());
    list.push_back(std::move(entry));
    const SignalListEntry& e = list[list.size() - 1];
    const SignalListEntry& previous = list[list.size() - 2];
    if (s.CurrentSignal == s.StockTrend) setBand(c.window.dynamic, e, previous);
}

}  // namespace

void GetDataDynTargetAndTrailSL(StrategyChart& c, std::int32_t record, bool /*lastRecordOnly*/) {
    try {
        keepSignalList(c, record);
    } catch (const BasicError& e) {
        c.logError(QStringLiteral("Chart>>GetDataDynTargetAndTrailSL : "), e.description(), e.number());
    }
}

}  // namespace zentor
