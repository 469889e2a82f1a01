#include "strategies/indicator/EmaStrategy.h"

#include "chart/control/indicators/Indicators.h"
#include "platform/BasicError.h"

#include <map>
#include <optional>

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

// The chart control's exponential moving average (its study type 1).
constexpr int kEmaStudyType = 1;

class EmaRun final : public indicator::IndicatorWalk {
public:
    EmaRun(StrategyChart& c, bool lastRecordOnly, EmaState& st)
        : IndicatorWalk(c, lastRecordOnly, st.walk, {QStringLiteral("Chart>>EMAStrategy... : ")}), st_(st) {}

private:
    QString studyName() const { return QStringLiteral("EMA ") + QString::number(p_.emaPeriod); }

    void resetState() override { st_ = EmaState{}; }

    void readSettings() override {
        if (p_.emaPeriod == 0) p_.emaPeriod = wholeSetting(QStringLiteral("EMA"), QStringLiteral("Periods"), QStringLiteral("50"));
        p_.emaPeriod2 = 0;
    }

    // The study over the close series, computed and drawn by the chart control.
    void addSeries() override {
        const QString name = studyName();
        if (chart_.GetPanelBySeriesName(name) == 0) return;
        ZentorChartX& control = c_.window.StockChart;
        if (!control.AddIndicatorSeries(kEmaStudyType, name, 0, false)) {
            throw BasicError(5, QStringLiteral("The chart cannot take the study ") + name);
        }
        control.IndicatorParamText(name, 1, chart_.Symbol() + QStringLiteral(".close"));
        control.IndicatorParamValue(name, 2, static_cast<std::int16_t>(p_.emaPeriod));
        chart_.SetDisplaySwitches(name, true);
        if (p_.emaPeriod2 == 0) chart_.SeriesUpDownColors(name, indicator::kWalkGreen, indicator::kWalkRed);
        chart_.SetSeriesWeight(name, 1);
    }

    void compute(int i) override {
        if (!(st_.EmaValue != 0 || i > p_.emaPeriod)) return;
        st_.EmaValue = ChartOperations::PriceOf(averageAtFirstTrade(i));
    }

    // A record's average is worked out once, at its first pass, and the record is judged on it to
    // the end. A live chart of time bars meets each bar first at its first trade, when the bar's
    // close is still its open; a chart rebuilt (or loaded inside the bar) meets it with the prices
    // it has by then. On a short average the bar's move puts the previous close on the other side
    // of the average often, so a rebuild would mark (and a chart kept open overnight remember)
    // other signals than the ones the robot traded on. Both judge the bar on the average its first
    // trade gave: the study's average of the bar before moved by the factor towards that trade's
    // price, the very step of the study on it. Where the first trade is not known (a Renko brick,
    // a Heikin-Ashi bar the live ticks built before a chart loaded short first walked in full) the
    // record keeps the study's value.
    double averageAtFirstTrade(int i) const {
        const double closed = chart_.GetValue(studyName(), i);
        if (i < 2) return closed;
        const std::optional<double> first = firstTrade(i);
        const double before = chart_.GetValue(studyName(), i - 1);
        if (!first || chart::isEmptyValue(before)) return closed;
        const double factor = 2.0 / (p_.emaPeriod + 1.0);
        return before + factor * (*first - before);
    }

    // The price of the record's first trade: a normal bar's open. A Heikin-Ashi bar opens at the
    // average of the bar before, and its forming bar shows the raw trades: its first trade is the
    // open of the bar it was drawn from, or, for the bar the live ticks go on with, the one they
    // carry. None for a Renko brick, which opens at a box's edge.
    std::optional<double> firstTrade(int i) const {
        if (barsMetAtTheirTrades()) return chart_.GetValue(c_.series(".open"), i);
        const std::int32_t type = c_.window.look.ChartType;
        if (type != ChartTypes::HeikinAshi && type != ChartTypes::HeikinAshiDay) return std::nullopt;
        const HeikinAshiCarry& carry = c_.window.heikinAshi;
        if (carry.record == i && carry.open > 0) return carry.open;
        if (drawnFrom_.empty()) {
            for (const ChartBar& bar : c_.window.ChartBars())
                if (bar.BarTime > 0) drawnFrom_[c_.window.GetJDate(QString::number(bar.BarTime, 'f', 0))] = bar.Open;
        }
        const auto found = drawnFrom_.find(dateOf(i));
        if (found == drawnFrom_.end()) return std::nullopt;
        return found->second;
    }

    void arm(int i) override {
        if (!(st_.EmaValue > 0) || walk_.SignalPending != 0) return;
        const double pc = !(prev_.close > 0) && i == 1 ? bar_.close : prev_.close;
        if (st_.EmaValue < pc) {
            if (st_.BuyLevel == 0) {
                st_.BuyLevel = pc;
                st_.SellLevel = 0;
            }
            if (walk_.SignalSide != Kind::Buy && st_.BuyLevel > 0) walk_.arm(Kind::Buy, i);
        } else if (st_.EmaValue > pc) {
            if (st_.SellLevel == 0) {
                st_.SellLevel = pc;
                st_.BuyLevel = 0;
            }
            if (walk_.SignalSide != Kind::Sell && st_.SellLevel > 0) walk_.arm(Kind::Sell, i);
        }
    }

    EmaState& st_;
    mutable std::map<double, double> drawnFrom_;  // the raw bars' opens by their dates, once asked for
};

}  // namespace

void EMAStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    EmaRun(c, lastRecordOnly, c.state.Own<EmaState>(kEmaStrategyId)).run(asSignalSource);
}

}  // namespace zentor
