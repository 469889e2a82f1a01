#include "strategies/indicator/SmaPlus.h"

#include "chart/control/indicators/Indicators.h"

#include <algorithm>
#include <cmath>

namespace zentor {

namespace {

class SmaRun final : public indicator::IndicatorWalk {
public:
    SmaRun(StrategyChart& c, bool lastRecordOnly, SmaState& st)
        : IndicatorWalk(c, lastRecordOnly, st.walk, {QStringLiteral("Chart>>SMAStrategy... : ")}), st_(st) {}

private:
    QString firstName() const { return QStringLiteral("SMA ") + QString::number(p_.smaPeriod); }
    QString secondName() const { return QStringLiteral("SMA2 ") + QString::number(p_.smaPeriod2); }

    void resetState() override { st_ = SmaState{}; }

    void readSettings() override {
        if (p_.smaPeriod != 0) return;
        const QString section = QStringLiteral("SMA +");
        p_.smaPeriod = wholeSetting(section, QStringLiteral("Periods"), QStringLiteral("50"));
        p_.smaPeriod2 = wholeSetting(section, QStringLiteral("Periods2"), QStringLiteral("200"));
    }

    void addSeries() override {
        lineSeries(firstName(), indicator::kWalkYellow, p_.smaPeriod2 == 0);
        if (p_.smaPeriod2 >= 1) lineSeries(secondName(), indicator::kWalkGreen, false);
    }

    // The average of record i is the study's simple average of the closes at record i - 1.
    void prepare(int from) override {
        const int count = chart_.RecordCount();
        if (from > count) return;
        const int reach = std::max({p_.smaPeriod, p_.smaPeriod2, 1});
        st_.studyFrom = std::max(1, from - reach);
        readPrices(c_.symbolSeriesRef(".close"), st_.studyFrom, count, st_.closes);
        st_.average.resize(st_.closes.size());
        st_.average2.resize(st_.closes.size());
        windowAverage(st_.closes, p_.smaPeriod, st_.average);
        if (p_.smaPeriod2 >= 1) windowAverage(st_.closes, p_.smaPeriod2, st_.average2);
    }

    // Each record's average summed over its own window, in the same order whatever the records
    // read: a sliding sum carried over the whole chart leaves rounding leftovers that tip a value
    // standing at half a cent one way on a full recompute and the other on a newest-bar run.
    static void windowAverage(const std::vector<double>& closes, int period, std::vector<double>& out) {
        std::fill(out.begin(), out.end(), chart::kEmptyValue);
        if (period < 1) return;
        const auto p = static_cast<std::size_t>(period);
        for (std::size_t j = p - 1; j < closes.size(); ++j) {
            double sum = 0;
            bool gap = false;
            for (std::size_t k = j + 1 - p; k <= j && !gap; ++k) {
                gap = chart::isEmptyValue(closes[k]);
                sum += closes[k];
            }
            if (!gap) out[j] = sum / period;
        }
    }

    // The study's value of the records before `record`, two decimals; 0 when it has none.
    double before(const std::vector<double>& study, int record) const {
        const int k = record - 1 - st_.studyFrom;
        if (k < 0 || k >= static_cast<int>(study.size()) || chart::isEmptyValue(study[k])) return 0;
        return round2(study[static_cast<std::size_t>(k)]);
    }

    void compute(int i) override {
        if (!(st_.SmaValue != 0 || i > p_.smaPeriod)) return;
        // A period raised past the records keeps the average it had.
        const double first = before(st_.average, i);
        if (first == 0) return;
        st_.SmaValue = first;
        const double second = p_.smaPeriod2 >= 1 && i > p_.smaPeriod2 ? before(st_.average2, i) : 0;
        st_.SmaValue2 = second != 0 ? second : st_.SmaValue;
    }

    void arm(int i) override {
        if (!(st_.SmaValue > 0) || walk_.SignalPending != 0) return;
        const bool one = p_.smaPeriod2 == 0;
        const double pc = prevClose(i);
        const bool buy = (one && pc > st_.SmaValue) || (p_.smaPeriod2 > 0 && st_.SmaValue > st_.SmaValue2);
        const bool sell = (one && pc < st_.SmaValue) || (p_.smaPeriod2 > 0 && st_.SmaValue < st_.SmaValue2);
        armOnLevels(buy, sell, st_.BuyLevel, st_.SellLevel, i);
    }

    // Record 1 has no previous close: its own stands in.
    double prevClose(int i) const { return !(prev_.close > 0) && i == 1 ? bar_.close : prev_.close; }

    void plot(int i, double date) override {
        const double pc = prevClose(i);
        const bool have = st_.SmaValue > 0;
        append(firstName(), date, have ? st_.SmaValue : pc);
        if (p_.smaPeriod2 > 0) append(secondName(), date, have ? st_.SmaValue2 : pc);
    }

    SmaState& st_;
};

}  // namespace

void SMAStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    SmaRun(c, lastRecordOnly, c.state.Own<SmaState>(kSmaStrategyId)).run(asSignalSource);
}

}  // namespace zentor
