// The trailing stop loss of a chart's current trade. On the signal bar the stop goes to the extreme
// of the swing that preceded the signal; afterwards, whenever the trend makes a new extreme, it moves
// to the extreme of the pullback before it. The earlier form with a price buffer, which keeps every
// value in a chart series, follows it.

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/RobotSettings.h"
#include "strategies/framework/TradeSupport.h"

#include <optional>

namespace zentor {

namespace {

struct Bar {
    double low;
    double high;
};

// Reads bars by the series looked up once, not once per bar of a walk.
class BarReader {
public:
    explicit BarReader(const StrategyChart& c)
        : c_(c), low_(c.symbolSeriesRef(".low")), high_(c.symbolSeriesRef(".high")) {}
    Bar operator()(std::int32_t record) const {
        return Bar{c_.chart.ReadPrice(low_, record), c_.chart.ReadPrice(high_, record)};
    }

    // The block of ZentorChartX::kBlockRecords records that ends at `record`, when the walk back
    // may take it whole: both series hold all its records. Its lowest low and highest high, as
    // prices (the rounding keeps the order, so the extreme of the prices is the price of the
    // extreme).
    struct Block {
        double low;
        double high;
    };
    std::optional<Block> blockEndingAt(std::int32_t record) const {
        constexpr int kBlock = ZentorChartX::kBlockRecords;
        if (record < kBlock || record % kBlock != 0) return std::nullopt;
        const auto block = static_cast<std::size_t>(record / kBlock - 1);
        const std::span<const double> lows = c_.chart.BlockMin(low_), highs = c_.chart.BlockMax(high_);
        if (block >= lows.size() || block >= highs.size()) return std::nullopt;
        if (c_.chart.SeriesData(low_).size() < static_cast<std::size_t>(record) ||
            c_.chart.SeriesData(high_).size() < static_cast<std::size_t>(record))
            return std::nullopt;
        return Block{ChartOperations::PriceOf(lows[block]), ChartOperations::PriceOf(highs[block])};
    }

private:
    const StrategyChart& c_;
    const ChartOperations::SeriesRef& low_;
    const ChartOperations::SeriesRef& high_;
};

bool signalAndTrendAre(const ChartSignalState& s, const QString& side) {
    return s.CurrentSignal == side && s.StockTrend == side;
}

// BUY start: from the signal bar's low, walk back over the bars before the signal (the bar just
// before it is skipped) while they make new lows or stay at or below the reference high; the stop
// lands on the lowest low met. A block of bars whose highest high stays at or below the reference
// high cannot end the walk, so it is passed in one step, its lowest low taken as the walk would
// have met it: the walk costs a step per block, not per bar, over a long quiet stretch.
void startBuy(StrategyChart& c) {
    const BarReader readBar(c);
    ChartDynamicState& d = c.window.dynamic;
    ChartStrategyState& st = c.state;
    const std::int32_t s = c.window.signal.CurrentSignalRecord;
    const Bar signalBar = readBar(s);
    double low = signalBar.low;
    const double high = signalBar.high;
    d.TrailSL_Price = low;
    st.TrailSLAnchorPrice = low;
    st.TrailSLSwingLowPrice = low;
    st.TrailSLSwingHighPrice = high;
    for (std::int32_t i = s - 1; i >= 2; --i) {
        if (i != s - 1) {
            if (const auto block = readBar.blockEndingAt(i - 1); block && block->high <= st.TrailSLSwingHighPrice) {
                if (block->low < low) {
                    d.TrailSL_Price = block->low;
                    st.TrailSLAnchorPrice = block->low;
                    low = block->low;
                }
                i -= ZentorChartX::kBlockRecords - 1;
                continue;
            }
        }
        const Bar b = readBar(i - 1);
        if (i == s - 1 && b.high > high && b.high > st.TrailSLSwingHighPrice)
            st.TrailSLSwingHighPrice = b.high;
        if (b.low < low) {
            d.TrailSL_Price = b.low;
            st.TrailSLAnchorPrice = b.low;
            low = b.low;
            continue;
        }
        // This bar lies above the decline that led to the signal.
        if (b.high > st.TrailSLSwingHighPrice) break;
    }
}

void startSell(StrategyChart& c) {
    const BarReader readBar(c);
    ChartDynamicState& d = c.window.dynamic;
    ChartStrategyState& st = c.state;
    const std::int32_t s = c.window.signal.CurrentSignalRecord;
    const Bar signalBar = readBar(s);
    const double low = signalBar.low;
    double high = signalBar.high;
    d.TrailSL_Price = high;
    st.TrailSLAnchorPrice = high;
    st.TrailSLSwingLowPrice = low;
    st.TrailSLSwingHighPrice = high;
    for (std::int32_t i = s - 1; i >= 2; --i) {
        if (i != s - 1) {
            if (const auto block = readBar.blockEndingAt(i - 1); block && block->low >= st.TrailSLSwingLowPrice) {
                if (block->high > high) {
                    d.TrailSL_Price = block->high;
                    st.TrailSLAnchorPrice = block->high;
                    high = block->high;
                }
                i -= ZentorChartX::kBlockRecords - 1;
                continue;
            }
        }
        const Bar b = readBar(i - 1);
        if (i == s - 1 && b.low < low && b.low < st.TrailSLSwingLowPrice) st.TrailSLSwingLowPrice = b.low;
        if (b.high > high) {
            d.TrailSL_Price = b.high;
            st.TrailSLAnchorPrice = b.high;
            high = b.high;
            continue;
        }
        if (b.low < st.TrailSLSwingLowPrice) break;
    }
}

// BUY trail on a record after the signal, judged on the last completed bar (r - 1).
void trailBuy(StrategyChart& c, std::int32_t r) {
    const BarReader readBar(c);
    ChartDynamicState& d = c.window.dynamic;
    ChartStrategyState& st = c.state;
    const Bar prev = readBar(r - 1);
    const double curHigh = c.chart.ReadPrice(c.symbolSeriesRef(".high"), r);
    if (st.TrailSLAnchorPrice > prev.low) {
        d.TrailSL_Price = st.TrailSLAnchorPrice;
        return;
    }
    if (prev.low < st.TrailSLSwingLowPrice) st.TrailSLSwingLowPrice = prev.low;
    if (prev.high > st.TrailSLSwingHighPrice) {
        // A new high: the stop goes to the low of the pullback before it, and the next pullback is
        // measured from this bar.
        st.TrailSLSwingHighPrice = prev.high;
        d.TrailSL_Price = st.TrailSLSwingLowPrice;
        st.TrailSLSwingLowPrice = prev.low;
        return;
    }
    if (curHigh > st.TrailSLSwingHighPrice) d.TrailSL_Price = st.TrailSLSwingLowPrice;
}

void trailSell(StrategyChart& c, std::int32_t r) {
    const BarReader readBar(c);
    ChartDynamicState& d = c.window.dynamic;
    ChartStrategyState& st = c.state;
    const Bar prev = readBar(r - 1);
    const double curLow = c.chart.ReadPrice(c.symbolSeriesRef(".low"), r);
    if (st.TrailSLAnchorPrice < prev.high) {
        d.TrailSL_Price = st.TrailSLAnchorPrice;
        return;
    }
    if (prev.high > st.TrailSLSwingHighPrice) st.TrailSLSwingHighPrice = prev.high;
    if (prev.low < st.TrailSLSwingLowPrice) {
        st.TrailSLSwingLowPrice = prev.low;
        d.TrailSL_Price = st.TrailSLSwingHighPrice;
        st.TrailSLSwingHighPrice = prev.high;
        return;
    }
    if (curLow < st.TrailSLSwingLowPrice) d.TrailSL_Price = st.TrailSLSwingHighPrice;
}

void trail(StrategyChart& c, std::int32_t r) {
    if (!c.settings().TrailingStopLossOn) return;
    const ChartSignalState& s = c.window.signal;
    const bool placeAnew = c.window.dynamic.TrailSL_Price == 0 || s.CurrentSignalRecord == r;
    if (placeAnew && signalAndTrendAre(s, StrategySignalKind::Buy)) {
        startBuy(c);
    } else if (placeAnew && signalAndTrendAre(s, StrategySignalKind::Sell)) {
        startSell(c);
    } else if (s.CurrentSignalRecord < r && s.StockTrend == StrategySignalKind::Buy) {
        trailBuy(c, r);
    } else if (s.CurrentSignalRecord < r && s.StockTrend == StrategySignalKind::Sell) {
        trailSell(c, r);
    }
}

// ---- The earlier form, with a buffer and a chart series

QString stopLossSeries() { return QStringLiteral("TRAILING STOPLOSS"); }

// Nothing else makes the series, so the first value brings it into being on the price panel.
void ensureStopLossSeries(StrategyChart& c) {
    if (c.chart.GetPanelBySeriesName(stopLossSeries()) >= 0) return;
    c.chart.AddSeries(stopLossSeries(), ChartObjectKind::LineSeries, 0);
    c.chart.SetDisplaySwitches(stopLossSeries(), true);
}

// Stores the value at the record's own date. The component's append places a point after the
// series' last one, which is the wrong record once the walk back has already written this record, so
// every store replaces by date.
void storeStop(StrategyChart& c, std::int32_t record, double value) {
    c.chart.ReplaceValue(stopLossSeries(), c.chart.GetJDate(stopLossSeries(), record), value);
}

// The buffer: about the bar's range over 3.2, reached through a percentage of the base price (the
// low on a BUY, the high on a SELL), each step rounded to two decimals.
double bufferOf(const StrategyChart& c, std::int32_t r) {
    const BarReader readBar(c);
    const QString& trend = c.window.signal.StockTrend;
    const Bar bar = readBar(r);
    double base = 0;
    if (trend == StrategySignalKind::Buy) base = bar.low;
    if (trend == StrategySignalKind::Sell) base = bar.high;
    if (base <= 0) return 0;
    const double pct = basic::roundHalfEven((bar.high - bar.low) / base * 100 / 3.2, 2);
    return basic::roundHalfEven(pct * base / 100, 2);
}

void startSeries(StrategyChart& c, std::int32_t r, bool buy, double buffer, double base) {
    const BarReader readBar(c);
    ChartDynamicState& d = c.window.dynamic;
    ChartStrategyState& st = c.state;
    const Bar before = readBar(r - 1);
    double low = before.low;
    double high = before.high;
    if ((buy ? low : high) <= 0) {
        low = base;
        high = base;
    }
    d.TrailSL_Price = buy ? low : high;
    st.TrailSLSwingLowPrice = low;
    st.TrailSLSwingHighPrice = high;
    for (std::int32_t i = r; i >= 2; --i) {
        const Bar b = readBar(i - 1);
        if (buy) {
            if (b.high > high && b.high > st.TrailSLSwingHighPrice) st.TrailSLSwingHighPrice = b.high;
            if (b.low - buffer < low) {
                d.TrailSL_Price = b.low - buffer;
                st.TrailSLAnchorPrice = d.TrailSL_Price;
                low = b.low;
                high = b.high;
                continue;
            }
        } else {
            if (b.low < low && b.low < st.TrailSLSwingLowPrice) st.TrailSLSwingLowPrice = b.low;
            if (b.high + buffer > high) {
                d.TrailSL_Price = b.high + buffer;
                st.TrailSLAnchorPrice = d.TrailSL_Price;
                low = b.low;
                high = b.high;
                continue;
            }
        }
        for (std::int32_t k = i; k <= r; ++k) storeStop(c, k, d.TrailSL_Price);
        return;
    }
}

void trailSeriesLater(StrategyChart& c, std::int32_t r, bool buy, double buffer) {
    const BarReader readBar(c);
    ChartDynamicState& d = c.window.dynamic;
    ChartStrategyState& st = c.state;
    const Bar prev = readBar(r - 1);
    // Only a value the series holds is a stop to trade through; an empty point reads negative.
    const double held = c.chart.GetValue(stopLossSeries(), r - 1);
    if (held > 0 && (buy ? prev.low < held : prev.high > held)) {
        d.TrailSL_Price = held;
        return;
    }
    if (buy) {
        if (prev.low < st.TrailSLSwingLowPrice) st.TrailSLSwingLowPrice = prev.low;
        if (prev.high <= st.TrailSLSwingHighPrice + buffer) return;
        st.TrailSLSwingHighPrice = prev.high;
        d.TrailSL_Price = st.TrailSLSwingLowPrice - buffer;
        st.TrailSLSwingLowPrice = prev.low;
    } else {
        if (prev.high > st.TrailSLSwingHighPrice) st.TrailSLSwingHighPrice = prev.high;
        if (prev.low >= st.TrailSLSwingLowPrice - buffer) return;
        st.TrailSLSwingLowPrice = prev.low;
        d.TrailSL_Price = st.TrailSLSwingHighPrice + buffer;
        st.TrailSLSwingHighPrice = prev.high;
    }
    storeStop(c, r, d.TrailSL_Price);
}

void trailSeries(StrategyChart& c, std::int32_t r, bool lastRecordOnly) {
    const BarReader readBar(c);
    const ChartSignalState& s = c.window.signal;
    ChartDynamicState& d = c.window.dynamic;
    const double buffer = bufferOf(c, r);
    if (!c.settings().TrailingStopLossOn) return;
    ensureStopLossSeries(c);

    const bool buy = s.StockTrend == StrategySignalKind::Buy;
    const bool sell = s.StockTrend == StrategySignalKind::Sell;
    if (s.CurrentSignalRecord == r &&
        (signalAndTrendAre(s, StrategySignalKind::Buy) || signalAndTrendAre(s, StrategySignalKind::Sell))) {
        const Bar bar = readBar(r);
        startSeries(c, r, buy, buffer, buy ? bar.low : bar.high);
    } else if ((buy || sell) && s.CurrentSignalRecord < r) {
        trailSeriesLater(c, r, buy, buffer);
    } else if (s.StockTrend.isEmpty()) {
        d.TrailSL_Price = c.chart.ReadPrice(c.symbolSeries(".close"), r);
        if (d.TrailSL_Price < 0) d.TrailSL_Price = c.chart.ReadPrice(c.symbolSeries(".close"), r + 1);
    }

    const double date = c.chart.GetJDate(c.symbolSeries(".close"), r);
    const bool append = date > 0 && !lastRecordOnly;
    if (append || d.TrailSL_Price > 0) c.chart.ReplaceValue(stopLossSeries(), date, d.TrailSL_Price);
}

}  // namespace

void TrailingStopLoss(StrategyChart& c, std::int32_t record, bool /*lastRecordOnly*/) {
    try {
        trail(c, record);
    } catch (const BasicError&) {
        // The stop keeps what it had reached; a failing chart read ends this record's trail quietly.
    }
}

void TrailingStopLossSeries(StrategyChart& c, std::int32_t record, bool lastRecordOnly) {
    try {
        trailSeries(c, record, lastRecordOnly);
    } catch (const BasicError&) {
        // As the trailing stop loss: the values stored so far stay.
    }
}

}  // namespace zentor
