#include "strategies/indicator/VwapStrategy.h"

#include <algorithm>

namespace zentor {

namespace {

const QString kVwapSeries = QStringLiteral("Vwap");
// The weight of a closed bar on a chart without volumes: the sums keep whole units of price times
// volume, so a weight of 100 keeps the typical prices to the paisa.
constexpr double kUnitWeight = 100;

class VwapRun final : public indicator::IndicatorWalk {
public:
    VwapRun(StrategyChart& c, bool lastRecordOnly, VwapState& st)
        : IndicatorWalk(c, lastRecordOnly, st.walk, {QStringLiteral("Chart>>vwapStrategy... : ")}), st_(st) {}

private:
    void resetState() override { st_ = VwapState{}; }

    void addSeries() override { lineSeries(kVwapSeries, indicator::kWalkYellow, true); }

    // The study continues from the record last computed: its running figures carry the day's sums,
    // so a newest-bar run adds the bars since then and no more. The newest record is worked out
    // again on every pass, from the figures before it: where it restarts the sums its value is its
    // own typical price, which follows the forming bar until it closes, as a full recompute of the
    // closed bar gives it (taken at the bar's first tick, it would hold for the whole bar).
    //
    // The newest record of the run before, closed since, is worked out again too, with the prices it
    // closed at: a Heikin-Ashi bar takes its own only when the next one opens, and a day's first
    // record, whose value is its own typical price, would keep the raw prices it formed with.
    void prepare(int /*from*/) override {
        const int count = chart_.RecordCount();
        if (count < 1) return;
        const bool again = walk_.LastRecord >= count;
        const bool closedSince = !again && walk_.LastRecord >= 1 && walk_.LastRecord == count - 1;
        const int first = again || closedSince ? walk_.LastRecord : walk_.LastRecord + 1;
        const double closedValue = st_.VwapValue;
        chart::SessionVwapCarry carry = again || closedSince ? st_.beforeNewest : st_.sums;
        st_.studyFrom = std::max(1, first - 1);
        readPrices(c_.symbolSeriesRef(".high"), st_.studyFrom, count, st_.highs);
        readPrices(c_.symbolSeriesRef(".low"), st_.studyFrom, count, st_.lows);
        readPrices(c_.symbolSeriesRef(".close"), st_.studyFrom, count, st_.closes);
        const ChartOperations::SeriesRef& volume = c_.symbolSeriesRef(".volume");
        if (chart_.GetPanelBySeriesName(volume.name()) < 0) {
            // A chart without volumes (an index): every closed bar of the day weighs the same,
            // rather than each record restarting at its own typical price.
            st_.volumes.assign(st_.highs.size(), kUnitWeight);
        } else {
            readPrices(volume, st_.studyFrom, count, st_.volumes);
        }
        readDates(st_.studyFrom, count, st_.dates);
        st_.values.resize(st_.highs.size());
        const std::size_t n = st_.values.size();
        const std::size_t newest = n - 1;
        const std::size_t from = static_cast<std::size_t>(first - st_.studyFrom);
        if (from < newest) {
            const auto head = [newest](const std::vector<double>& v) { return chart::SeriesView(v.data(), newest); };
            chart::sessionVwap(head(st_.highs), head(st_.lows), head(st_.closes), head(st_.volumes), head(st_.dates),
                               from, carry, chart::SeriesOut(st_.values.data(), newest));
        }
        st_.beforeNewest = carry;
        chart::sessionVwap(st_.highs, st_.lows, st_.closes, st_.volumes, st_.dates, newest, carry, st_.values);
        st_.sums = carry;
        if (closedSince) {
            const double value = st_.values[from];
            if (value != closedValue && walk_.LastDrawnRecord >= first)
                draw([&] { chart_.ReplaceValue(kVwapSeries, dateOf(first), value); });
        }
        if (again) {
            const double value = st_.values[newest];
            if (value == st_.VwapValue) return;
            st_.VwapValue = value;
            if (walk_.LastDrawnRecord >= count) draw([&] { chart_.ReplaceValue(kVwapSeries, dateOf(count), value); });
        }
    }

    void compute(int i) override {
        const int k = i - st_.studyFrom;
        if (k < 0 || k >= static_cast<int>(st_.values.size())) return;
        st_.VwapValue = st_.values[static_cast<std::size_t>(k)];
    }

    void arm(int i) override {
        if (!(st_.VwapValue > 0) || walk_.SignalPending != 0) return;
        armOnLevels(prev_.close > st_.VwapValue, prev_.close < st_.VwapValue, st_.BuyLevel, st_.SellLevel, i);
    }

    void plot(int /*i*/, double date) override { append(kVwapSeries, date, st_.VwapValue); }

    VwapState& st_;
};

}  // namespace

void VwapStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    VwapRun(c, lastRecordOnly, c.state.Own<VwapState>(kVwapStrategyId)).run(asSignalSource);
}

}  // namespace zentor
