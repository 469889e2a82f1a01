#include "strategies/trend/HalfTrendPlus.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "strategies/framework/StrategyContract.h"
#include "strategies/trend/IndicatorSteps.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
using indicator::Round2;

const QString kHalfTrendSection = QStringLiteral("HalfTrend +");
const QString kHalfTrendLine = QStringLiteral("HalfTrend +");
const QString kBandSeries = QStringLiteral("MA");
const QString kLogPrefix = QStringLiteral("Chart>>HalfTrendStrategy... : ");

// One run of the strategy. Walk record i is drawn from the bar before it (i - 1), so the newest
// record, which holds only the first tick of its bar, is drawn from the bar that has just closed.
class HalfTrendRun : indicator::IndicatorRun {
public:
    HalfTrendRun(StrategyChart& c, bool lastRecordOnly)
        : IndicatorRun(c, lastRecordOnly, kLogPrefix, false),
          st_(c.state.Own<HalfTrendState>(kHalfTrendStrategyId)) {}

    void run(bool asSignalSource) {
        // A full run starts afresh also on a chart too short to run on: what the strategy kept is
        // of the chart before the load (another interval, another scrip), whose record numbers and
        // levels mean nothing on this one, and its first run on enough records judges the history.
        if (!lastRecordOnly_ && c_.chart.RecordCount() < kHalfTrendMinimumRecords) {
            st_ = HalfTrendState{};
            return;
        }
        if (c_.chart.RecordCount() < kHalfTrendMinimumRecords) return;
        indicator::AddLineSeries(c_, kHalfTrendLine, indicator::kYellow, 1, true, step_);
        indicator::AddLineSeries(c_, kBandSeries, indicator::kCyan, 1, false, step_);
        if (!lastRecordOnly_) reset();
        SetTradeSupportStatus(c_);
        if (p_.HalfTrendAmplitude < 1) {
            // No window can be formed: the lines follow the closes and no signal comes.
            const BasicError e = BasicError::invalidProcedureCall();
            c_.logError(kLogPrefix, e.description(), e.number());
        }

        const int count = c_.chart.RecordCount();
        for (int i = 1; i <= count; ++i) {
            if (lastRecordOnly_) i = c_.chart.RecordCount();
            if (st_.HalfTrendLastRecord == i) break;  // the newest record is drawn already
            pass(i);
            if (!lastRecordOnly_) RunTradeSupport(c_, i, false, {}, step_);
        }
        if (lastRecordOnly_) RunTradeSupport(c_, c_.chart.RecordCount(), true, {}, step_);
        RunClosingSteps(c_, asSignalSource, true, step_);
    }

private:
    void reset() {
        clearSignal();
        st_ = HalfTrendState{};
        if (p_.HalfTrendAmplitude != 0) return;  // read before, or set by the parameters dialog
        step_([&] { p_.HalfTrendAmplitude = basic::toInt32(setting("Amplitude")); });
        step_([&] { p_.HalfTrendDeviation = basic::toInt32(setting("Channel Deviation")); });
    }

    double setting(const char* key) const {
        return indicator::StrategySetting(c_, kHalfTrendSection, QLatin1String(key), QStringLiteral("7"));
    }

    void pass(int i) {
        const double high = price(high_, i - 1);
        const double low = price(low_, i - 1);
        const double close = price(close_, i - 1);
        const double prevHigh = price(high_, i - 2);
        const double prevLow = price(low_, i - 2);

        double highestHigh = 0;
        double lowestLow = 0;
        const int amplitude = p_.HalfTrendAmplitude;
        if (amplitude >= 1 && i > amplitude) {
            double highs = 0;
            double lows = 0;
            for (int k = i - 1; k >= i - amplitude; --k) {
                const double h = price(high_, k);
                const double l = price(low_, k);
                highs += h;
                lows += l;
                if (highestHigh == 0 || h > highestHigh) highestHigh = h;
                if (lowestLow == 0 || l < lowestLow) lowestLow = l;
            }
            st_.HalfTrendHighAverage = Round2(highs / amplitude);
            st_.HalfTrendLowAverage = Round2(lows / amplitude);
            if (st_.HalfTrendMinHigh == 0) st_.HalfTrendMinHigh = high;
            if (st_.HalfTrendMaxLow == 0) st_.HalfTrendMaxLow = low;
        }

        if (st_.HalfTrendMinHigh <= 0 || st_.HalfTrendMaxLow <= 0) {
            draw(i, close, close);
            st_.HalfTrendLastRecord = i;
            st_.HalfTrendLine = close;
            signalCheck(i);
            return;
        }

        if (st_.HalfTrendFlipPending == 0) flipRule(i, close, prevHigh, prevLow, highestHigh, lowestLow);

        // At a flip the line starts afresh at the level the flip set; after it the support only
        // rises and the resistance only falls.
        if (st_.HalfTrendDirection == Kind::Buy) {
            st_.HalfTrendLine = st_.HalfTrendMaxLow;
            st_.HalfTrendBand = st_.HalfTrendHighAverage;
        } else if (st_.HalfTrendDirection == Kind::Sell) {
            st_.HalfTrendLine = st_.HalfTrendMinHigh;
            st_.HalfTrendBand = st_.HalfTrendLowAverage;
        }

        if (st_.HalfTrendLastRecord < i) {
            st_.HalfTrendLastRecord = i;
            if (st_.HalfTrendDirection != Kind::Buy && st_.HalfTrendDirection != Kind::Sell) {
                st_.HalfTrendLine = close;
                draw(i, close, close);
            } else {
                draw(i, st_.HalfTrendLine, st_.HalfTrendBand);
            }
        }
        signalCheck(i);
    }

    void flipRule(int i, double close, double prevHigh, double prevLow, double highestHigh,
                  double lowestLow) {
        if (st_.HalfTrendNextDirection == Kind::Buy) {
            if (st_.HalfTrendMinHigh > highestHigh) st_.HalfTrendMinHigh = highestHigh;
            if (st_.HalfTrendLowAverage > st_.HalfTrendMinHigh && close > prevHigh) {
                flip(Kind::Buy, Kind::Sell, i);
                st_.HalfTrendMaxLow = lowestLow;
            }
        } else if (st_.HalfTrendNextDirection == Kind::Sell) {
            if (st_.HalfTrendMaxLow < lowestLow) st_.HalfTrendMaxLow = lowestLow;
            if (st_.HalfTrendHighAverage < st_.HalfTrendMaxLow && close < prevLow) {
                flip(Kind::Sell, Kind::Buy, i);
                st_.HalfTrendMinHigh = highestHigh;
            }
        }
    }

    void flip(const QString& direction, const QString& next, int i) {
        st_.HalfTrendDirection = direction;
        st_.HalfTrendNextDirection = next;
        st_.HalfTrendFlipPending = 1;
        st_.HalfTrendFlipRecord = i;
    }

    void draw(int i, double line, double band) {
        const double date = c_.chart.GetJDate(close_, i);
        step_([&] { c_.chart.AppendValue(kHalfTrendLine, date, line); });
        step_([&] { c_.chart.AppendValue(kBandSeries, date, band); });
    }

    // A flip is taken on its own record; when StockTrend already holds its side the flag stays
    // and freezes the flip rule until the next full recompute.
    void signalCheck(int i) {
        if (st_.HalfTrendFlipPending != 1 || st_.HalfTrendFlipRecord != i) return;
        for (const QString* side : {&Kind::Buy, &Kind::Sell}) {
            if (signal_.StockTrend == *side || st_.HalfTrendDirection != *side) continue;
            st_.HalfTrendFlipPending = 0;
            enter(*side, i, i);
            return;
        }
    }

    HalfTrendState& st_;
};

}  // namespace

void HalfTrendStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    // A chart loaded with fewer records than the strategy needs got no full run: the first run that
    // finds enough, a newest-bar run too, is one, so the history is judged as a rebuild judges it.
    if (lastRecordOnly && c.chart.RecordCount() >= kHalfTrendMinimumRecords &&
        c.state.Own<HalfTrendState>(kHalfTrendStrategyId).HalfTrendLastRecord == 0)
        lastRecordOnly = false;
    HalfTrendRun(c, lastRecordOnly).run(asSignalSource);
}

}  // namespace zentor
