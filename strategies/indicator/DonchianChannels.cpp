#include "strategies/indicator/DonchianChannels.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

const QString kDonchianUpper = QStringLiteral("Upper Channel");
const QString kDonchianAverage = QStringLiteral("Average Channel");
const QString kDonchianLower = QStringLiteral("Lower channel");

class DonchianRun final : public indicator::IndicatorWalk {
public:
    DonchianRun(StrategyChart& c, bool lastRecordOnly, DonchianState& st)
        : IndicatorWalk(c, lastRecordOnly, st.walk, {QStringLiteral("Chart>>DonchianChannels... : "), 2}),
          st_(st) {}

private:
    void resetState() override { st_ = DonchianState{}; }

    void readSettings() override {
        if (p_.DnchnCnlPeriod != 0) return;
        p_.DnchnCnlPeriod = wholeSetting(QStringLiteral("Donchian Channels"), QStringLiteral("Channel Periods"),
                                         QStringLiteral("14"));
        p_.DnchnCnlDeviation = 0.5;
    }

    void addSeries() override {
        lineSeries(kDonchianUpper, indicator::kWalkGreen, false);
        lineSeries(kDonchianAverage, indicator::kWalkYellow, false);
        lineSeries(kDonchianLower, indicator::kWalkRed, false);
    }

    ThroughBarLines throughBar() const { return {kDonchianUpper, kDonchianLower, kDonchianAverage}; }

    void prepare(int from) override {
        redrawClosedThroughBar(throughBar(), st_.Average);
        prepareChannel(st_.channel, p_.DnchnCnlPeriod, from);
    }

    void compute(int r) override {
        if (r <= p_.DnchnCnlPeriod) return;
        st_.PrevAverage = st_.Average;
        double upper = 0;
        double lower = 0;
        channelBefore(st_.channel, r, upper, lower);
        st_.Upper = upper;
        st_.Lower = lower;
        st_.Average = round2((upper + lower) / 2);
    }

    void arm(int r) override {
        if (!(st_.Upper > 0 && st_.Lower > 0)) {
            // No channel yet: the lines run through the bar itself, at every pass.
            drawThroughBar(r, throughBar(), st_.Average);
            return;
        }
        if (walk_.SignalPending != 0) return;
        setUp();
        breakOut(r);
        cancel();
    }

    void setUp() {
        if (st_.SetupOn) return;
        if (st_.SetupSide != Kind::Buy && st_.PrevAverage < prev_.close) {
            st_.SetupOn = true;
            st_.TriggerLevel = prev_.high;
            st_.SetupSide = Kind::Buy;
        } else if (st_.SetupSide != Kind::Sell && st_.PrevAverage > prev_.close) {
            st_.SetupOn = true;
            st_.TriggerLevel = prev_.low;
            st_.SetupSide = Kind::Sell;
        }
    }

    void breakOut(int r) {
        if (!st_.SetupOn || st_.TriggerLevel == 0) return;
        const double t = st_.TriggerLevel;
        if (walk_.SignalSide != Kind::Buy && st_.SetupSide == Kind::Buy) {
            if ((bar_.close > t || bar_.high > t) && bar_.open < bar_.close) {
                walk_.arm(Kind::Buy, r);
                st_.SetupOn = false;
            }
        } else if (walk_.SignalSide != Kind::Sell && st_.SetupSide == Kind::Sell) {
            if ((bar_.close < t || bar_.low < t) && bar_.open > bar_.close) {
                walk_.arm(Kind::Sell, r);
                st_.SetupOn = false;
            }
        }
    }

    void cancel() {
        if (!st_.SetupOn) return;
        if ((walk_.SignalSide == Kind::Sell || st_.SetupSide == Kind::Buy) && st_.PrevAverage > prev_.close) {
            st_.SetupOn = false;
            st_.SetupSide.clear();
        }
        if ((walk_.SignalSide == Kind::Buy || st_.SetupSide == Kind::Sell) && st_.PrevAverage < prev_.close) {
            st_.SetupOn = false;
            st_.SetupSide.clear();
        }
    }

    void plot(int /*r*/, double date) override {
        draw([&] { append(kDonchianUpper, date, st_.Upper); });
        draw([&] { append(kDonchianLower, date, st_.Lower); });
        draw([&] { append(kDonchianAverage, date, st_.Average); });
    }

    DonchianState& st_;
};

}  // namespace

void DonchianChannelsStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    DonchianRun(c, lastRecordOnly, c.state.Own<DonchianState>(kDonchianStrategyId)).run(asSignalSource);
}

}  // namespace zentor
