#include "strategies/indicator/VwapStrategy.h"

#include <algorithm>

namespace zentor {

namespace {

const QString kVwapSeries = QStringLiteral("Vwap");

class VwapRun final : public indicator::IndicatorWalk {
public:
    VwapRun(StrategyChart& c, bool lastRecordOnly, VwapState& st)
        : IndicatorWalk(c, lastRecordOnly, st.walk, {QStringLiteral("Chart>>vwapStrategy... : ")}), st_(st) {}

private:
    void resetState() override { st_ = VwapState{}; }

    void addSeries() override { lineSeries(kVwapSeries, indicator::kWalkYellow, true); }

    // The study continues from the record last computed: its running figures carry the day's sums,
    // so a newest-bar run adds the bars since then and no more.
    void prepare(int /*from*/) override {
        const int count = chart_.RecordCount();
        const int next = walk_.LastRecord + 1;
        if (next > count) return;
        st_.studyFrom = std::max(1, next - 1);
        readPrices(c_.symbolSeriesRef(".high"), st_.studyFrom, count, st_.highs);
        readPrices(c_.symbolSeriesRef(".low"), st_.studyFrom, count, st_.lows);
        readPrices(c_.symbolSeriesRef(".close"), st_.studyFrom, count, st_.closes);
        readPrices(c_.symbolSeriesRef(".volume"), st_.studyFrom, count, st_.volumes);
        readDates(st_.studyFrom, count, st_.dates);
        st_.values.resize(st_.highs.size());
        chart::sessionVwap(st_.highs, st_.lows, st_.closes, st_.volumes, st_.dates,
                           static_cast<std::size_t>(next - st_.studyFrom), st_.sums, st_.values);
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
