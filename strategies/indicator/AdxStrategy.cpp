#include "strategies/indicator/AdxStrategy.h"

#include "platform/BasicError.h"
#include "settings_store/MdlINIReader.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

// The chart control's directional movement study (type 21) and its three series.
constexpr int kDirectionalMovementType = 21;
const QString kAdxLine = QStringLiteral("DMA");
const QString kAdxPlus = QStringLiteral("DMA DI+");
const QString kAdxMinus = QStringLiteral("DMA DI-");

class AdxRun final : public indicator::IndicatorWalk {
public:
    AdxRun(StrategyChart& c, bool lastRecordOnly, AdxState& st)
        : IndicatorWalk(c, lastRecordOnly, st.walk, {QStringLiteral("Chart>>ADXStrategy... : ")}), st_(st) {}

private:
    void resetState() override { st_ = AdxState{}; }

    // The study is set up at a full recompute, after the settings.
    // The period is stored under "ADX Period", the key the parameters page writes and reads; files
    // that still hold the older "Period" are read through it.
    void readSettings() override {
        if (p_.adxPeriod == 0) {
            const QString section = QStringLiteral("ADX +");
            const QString older =
                MdlINIReader::ReadIniString(section, QStringLiteral("Period"), c_.strategyIni(), QStringLiteral("10"));
            p_.adxPeriod = wholeSetting(section, QStringLiteral("ADX Period"), older);
        }
        draw([&] { addStudy(); });
    }

    void addStudy() {
        ZentorChartX& control = c_.window.StockChart;
        // A chart rebuilt for the recompute no longer holds the study; one that still does keeps
        // it (and its panel) and takes the period afresh, so no panel piles up.
        if (!control.HasSeries(kAdxLine)) {
            const int panel = control.AddChartPanel();
            if (!control.AddIndicatorSeries(kDirectionalMovementType, kAdxLine, panel, false)) {
                throw BasicError(5, QStringLiteral("The chart cannot take the study ") + kAdxLine);
            }
        }
        control.IndicatorParamText(kAdxLine, 1, chart_.Symbol());
        control.IndicatorParamValue(kAdxLine, 2, static_cast<std::int16_t>(p_.adxPeriod));
        control.setSeriesVisible(kAdxLine, false);
        control.setSeriesVisible(kAdxPlus, true);
        control.setSeriesVisible(kAdxMinus, true);
        chart_.SetSeriesColor(kAdxPlus, indicator::kWalkGreen);
        chart_.SetSeriesColor(kAdxMinus, indicator::kWalkRed);
        if (chart_.GetPanelBySeriesName(kAdxLine) != 0) {
            for (const QString& name : {kAdxLine, kAdxPlus, kAdxMinus}) {
                chart_.ObjectSelectable(indicator::kWalkSeriesType, name, false);
                control.setSeriesFlag(name, true);
            }
        }
        chart_.Update();
    }

    void arm(int i) override {
        const double adx = chart_.GetValue(kAdxLine, i - 1);
        const double dp = chart_.GetValue(kAdxPlus, i - 1);
        const double dm = chart_.GetValue(kAdxMinus, i - 1);
        if (!(adx > 0 && dp > 0 && dm > 0) || walk_.SignalPending != 0) return;
        if (st_.DiSide != Kind::Buy && dp > dm) {
            st_.TriggerLevel = prev_.high;
            st_.DiSide = Kind::Buy;
        } else if (st_.DiSide != Kind::Sell && dp < dm) {
            st_.TriggerLevel = prev_.low;
            st_.DiSide = Kind::Sell;
        }
        // A live chart judges a bar of trades at each of them, and arms at the first whose price
        // passes the trigger, though the bar may close back behind it; the bar's high (low) is
        // where its trades went, so a rebuild, which meets the bar closed, arms on the same bar. A
        // brick or a Heikin-Ashi bar is judged on its close.
        const bool trades = barsMetAtTheirTrades();
        if (st_.DiSide == Kind::Buy && walk_.SignalSide != Kind::Buy &&
            st_.TriggerLevel < (trades ? bar_.high : bar_.close)) {
            walk_.arm(Kind::Buy, i);
        } else if (st_.DiSide == Kind::Sell && walk_.SignalSide != Kind::Sell &&
                   st_.TriggerLevel > (trades ? bar_.low : bar_.close)) {
            walk_.arm(Kind::Sell, i);
        }
    }

    AdxState& st_;
};

}  // namespace

void ADXStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    AdxRun(c, lastRecordOnly, c.state.Own<AdxState>(kAdxStrategyId)).run(asSignalSource);
}

}  // namespace zentor
