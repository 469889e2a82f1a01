#include "strategies/indicator/DonchianChannels.h"

#include <utility>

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
        firstPass_ = true;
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
        if (std::exchange(firstPass_, false) && barsMetAtTheirTrades() &&
            !(bar_.high == bar_.open && bar_.low == bar_.open && bar_.close == bar_.open)) {
            // A rebuild, or a load inside the bar, meets the bar with trades after its first. A
            // live chart judged it at its first trade before them, where a set-up the bar before
            // left behind can be cancelled and the other side set up, to break in the same bar:
            // that first judgement comes first here too.
            const indicator::WalkBar whole = bar_;
            bar_.high = bar_.low = bar_.close = bar_.open;
            judge(r);
            bar_ = whole;
        }
        judge(r);
    }

    void judge(int r) {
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

    // A break needs a trade beyond the trigger while the bar stands above its open (BUY; below it,
    // SELL). A live chart judges each trade, and the first trade beyond both the trigger and the
    // open is the one; a closed bar keeps it in its high (low), though it may close back behind
    // them, so a bar of trades is judged on its high (low) live and rebuilt alike. A brick or a
    // Heikin-Ashi bar is judged on its close.
    bool breaksUp(double t) const {
        if (barsMetAtTheirTrades()) return bar_.high > t && bar_.high > bar_.open;
        return (bar_.close > t || bar_.high > t) && bar_.open < bar_.close;
    }
    bool breaksDown(double t) const {
        if (barsMetAtTheirTrades()) return bar_.low < t && bar_.low < bar_.open;
        return (bar_.close < t || bar_.low < t) && bar_.open > bar_.close;
    }

    void breakOut(int r) {
        if (!st_.SetupOn || st_.TriggerLevel == 0) return;
        const double t = st_.TriggerLevel;
        if (walk_.SignalSide != Kind::Buy && st_.SetupSide == Kind::Buy) {
            if (breaksUp(t)) {
                walk_.arm(Kind::Buy, r);
                st_.SetupOn = false;
            }
        } else if (walk_.SignalSide != Kind::Sell && st_.SetupSide == Kind::Sell) {
            if (breaksDown(t)) {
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
    bool firstPass_ = false;  // the record of the pass is evaluated for the first time
};

}  // namespace

void DonchianChannelsStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    DonchianRun(c, lastRecordOnly, c.state.Own<DonchianState>(kDonchianStrategyId)).run(asSignalSource);
}

}  // namespace zentor
