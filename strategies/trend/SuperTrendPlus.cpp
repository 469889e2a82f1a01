#include "strategies/trend/SuperTrendPlus.h"

#include "platform/Basic.h"
#include "strategies/framework/StrategyContract.h"
#include "strategies/trend/IndicatorSteps.h"

#include <cmath>

namespace zentor {

namespace {

using indicator::Divide;
using indicator::Round2;
namespace Kind = StrategySignalKind;

const QString kSuperTrendSection = QStringLiteral("Supertrend +");
const QString kSuperTrendLine = QStringLiteral("Supertrend +");
const QString kAverageSeries = QStringLiteral("SMA");

// One run of the strategy over the chart: the walk's prices come from the series named after the
// chart control's Symbol, the markers' from those named after COMP (both the chart's scrip).
class SuperTrendRun : indicator::IndicatorRun {
public:
    SuperTrendRun(StrategyChart& c, bool lastRecordOnly)
        : IndicatorRun(c, lastRecordOnly, QStringLiteral("Chart>>SuperTrendStrategy... : "), true),
          st_(c.state.Own<SuperTrendState>(kSuperTrendStrategyId)),
          ma_(st_.ma) {}

    void run(bool asSignalSource) {
        indicator::AddLineSeries(c_, kSuperTrendLine, indicator::kYellow, 2, true, step_);
        if (!lastRecordOnly_) reset();
        if (filterOn()) {
            // A chart that ran SMA + before keeps that strategy's colouring of its second average.
            indicator::AddLineSeries(c_, kAverageSeries, indicator::kYellow, 2, p_.smaPeriod2 == 0, step_);
        }
        SetTradeSupportStatus(c_);

        const int count = c_.chart.RecordCount();
        for (int i = 1; i <= count; ++i) {
            if (lastRecordOnly_) i = c_.chart.RecordCount();
            if (st_.SuperTrendLastRecord >= i) continue;
            st_.SuperTrendLastRecord = i;
            if (!lastRecordOnly_ && i == count) {
                // A full run judges the closed bars only: the newest record is still forming, and
                // the newest-bar run evaluates it once it has closed; judged now as well, its true
                // range would enter the average twice.
                RunTradeSupport(c_, i, false, {}, step_);
                break;
            }
            // The newest record holds only the first tick of its bar: a newest-bar run evaluates the
            // bar that has just closed and stamps its signal on the newest record.
            const int r = lastRecordOnly_ ? i - 1 : i;
            evaluate(r);
            decide(r, lastRecordOnly_ ? r + 1 : r);
            if (!lastRecordOnly_) RunTradeSupport(c_, r, false, {}, step_);
        }
        if (lastRecordOnly_) RunTradeSupport(c_, c_.chart.RecordCount(), true, {}, step_);
        RunClosingSteps(c_, asSignalSource, true, step_);
    }

private:
    bool filterOn() const { return p_.SuperTrendMA != 0; }

    void reset() {
        clearSignal();
        st_ = SuperTrendState{};
        if (p_.SuperTrendPeriod != 0) return;  // set by an earlier run or by the parameters dialog
        step_([&] { p_.SuperTrendPeriod = basic::toInt32(setting("Periods", "21")); });
        step_([&] { p_.SuperTrendMultiplier = setting("Multiplier", "3"); });
        step_([&] { p_.SuperTrendMA = setting("MA", "0") != 0 ? -1 : 0; });
        step_([&] { p_.SuperTrendMAPeriod = basic::toInt32(setting("MAPeriods", "50")); });
    }

    double setting(const char* key, const char* defaultText) const {
        return indicator::StrategySetting(c_, kSuperTrendSection, QLatin1String(key),
                                          QLatin1String(defaultText));
    }

    void evaluate(int r) {
        const double h = price(high_, r);
        const double l = price(low_, r);
        const double cl = price(close_, r);
        const double hp = r > 1 ? price(high_, r - 1) : 0;
        const double lp = r > 1 ? price(low_, r - 1) : 0;
        const double cp = r > 1 ? price(close_, r - 1) : 0;

        trueRange(h, l, cp);
        averageTrueRange(r);
        if (st_.SuperTrendATR > 0) bands(r, h, l, cp);

        // The line follows the close until the first average, stays at the close before it until the
        // first flip, then shows the lower band in a BUY trend and the upper band in a SELL trend.
        double value = cl;
        const bool averaged = st_.SuperTrendATR > 0;
        const bool bandsSet = st_.SuperTrendUpperBand != 0 && st_.SuperTrendLowerBand != 0;
        if (averaged && bandsSet && st_.SuperTrendValue > 0) {
            value = st_.SuperTrendValue;
        } else if (!averaged || bandsSet) {
            st_.SuperTrendValue = cl;
        }
        const double date = c_.chart.GetJDate(close_, r);
        step_([&] { c_.chart.AppendValue(kSuperTrendLine, date, value); });

        if (filterOn()) movingAverage(r, date, cl, hp, lp, cp);
    }

    void trueRange(double h, double l, double cp) {
        // Without a previous close the true range of the record before stands, unless the bar's own
        // range is wider.
        if (cp > 0) {
            const double a = Round2(std::abs(h - cp));
            const double b = Round2(std::abs(l - cp));
            st_.SuperTrendTrueRange = a < b ? b : a;
        }
        const double hl = Round2(h - l);
        if (st_.SuperTrendTrueRange < hl) st_.SuperTrendTrueRange = hl;
    }

    void averageTrueRange(int r) {
        const double period = p_.SuperTrendPeriod;
        const double tr = st_.SuperTrendTrueRange;
        if (st_.SuperTrendATR == 0) {
            // The first average is the mean of the first `period` true ranges; should it come out 0,
            // the sum grows on and is divided again at the next record.
            st_.SuperTrendRangeSum = Round2(st_.SuperTrendRangeSum + tr);
            if (r >= p_.SuperTrendPeriod) {
                step_([&] { st_.SuperTrendATR = Round2(std::abs(Divide(st_.SuperTrendRangeSum, period))); });
            }
        } else {
            step_([&] {
                st_.SuperTrendATR = Round2(Divide(std::abs((period - 1) * st_.SuperTrendATR + tr), period));
            });
        }
    }

    void bands(int r, double h, double l, double cp) {
        const double mid = (h + l) / 2;
        const double width = st_.SuperTrendATR * p_.SuperTrendMultiplier;
        const double up = Round2(width + mid);
        const double down = Round2(mid - width);
        if (st_.SuperTrendUpperBand == 0) st_.SuperTrendUpperBand = up;
        if (st_.SuperTrendLowerBand == 0) st_.SuperTrendLowerBand = down;

        // The previous close against the carried bands; before the first flip BUY is tried first.
        if (st_.SuperTrendDirection != Kind::Buy && cp > st_.SuperTrendUpperBand) {
            flip(Kind::Buy, r, up, down, down);
        } else if (st_.SuperTrendDirection != Kind::Sell && cp < st_.SuperTrendLowerBand) {
            flip(Kind::Sell, r, up, down, up);
        }

        // The bands trail together: in a BUY trend the lower only rises, in a SELL trend the upper
        // only falls.
        if (st_.SuperTrendDirection == Kind::Buy && st_.SuperTrendLowerBand < down) {
            setBands(up, down, down);
        } else if (st_.SuperTrendDirection == Kind::Sell && st_.SuperTrendUpperBand > up) {
            setBands(up, down, up);
        }
    }

    void flip(const QString& direction, int r, double up, double down, double value) {
        st_.SuperTrendDirection = direction;
        st_.SuperTrendSignalPending = 1;
        st_.SuperTrendFlipRecord = r;
        setBands(up, down, value);
    }

    void setBands(double up, double down, double value) {
        st_.SuperTrendUpperBand = up;
        st_.SuperTrendLowerBand = down;
        st_.SuperTrendValue = value;
    }

    // The filter's average is of the closes before r; its levels are the previous bar's high (BUY)
    // or low (SELL) when the previous close first stands on that side of the average.
    void movingAverage(int r, double date, double cl, double hp, double lp, double cp) {
        // The filter's own window: SMA +'s periods stay that strategy's, for a chart switched to it.
        const std::int32_t window = p_.SuperTrendMAPeriod;
        if (ma_.MALastRecord < r) {
            ma_.MALastRecord = r;
            if (ma_.MAValue > 0 || r > window) {
                step_([&] {
                    double sum = 0;
                    for (int k = r - 1; k >= r - window; --k) sum += price(close_, k);
                    ma_.MAValue = Round2(Divide(sum, window));
                });
            }
        }
        ma_.MARecord = r;
        if (ma_.MAValue <= 0) {
            step_([&] { c_.chart.AppendValue(kAverageSeries, date, cl); });
            return;
        }
        if (ma_.MAValue < cp) {
            if (ma_.MABuyLevel == 0) {
                ma_.MABuyLevel = hp;
                ma_.MASellLevel = 0;
            }
            if (ma_.MABuyLevel > 0 && (ma_.MABuyLevel < cp || ma_.MABuyLevel < hp)) maSignal(Kind::Buy, r);
        } else if (ma_.MAValue > cp) {
            if (ma_.MASellLevel == 0) {
                ma_.MASellLevel = lp;
                ma_.MABuyLevel = 0;
            }
            if (ma_.MASellLevel > 0 && (ma_.MASellLevel > cp || ma_.MASellLevel > lp))
                maSignal(Kind::Sell, r);
        }
        step_([&] { c_.chart.AppendValue(kAverageSeries, date, ma_.MAValue); });
    }

    void maSignal(const QString& direction, int r) {
        ma_.MADirection = direction;
        ma_.MASignalPending = 1;
        ma_.MASignalRecord = r;
    }

    // The signal of record r, stamped on record s.
    void decide(int r, int s) {
        const QString& direction = st_.SuperTrendDirection;
        if (!filterOn()) {
            // A flip is taken on its own record only; a flip to the side already held gives nothing.
            const bool fresh = st_.SuperTrendSignalPending == 1 && st_.SuperTrendFlipRecord == r;
            if (!fresh) return;
            for (const QString* side : {&Kind::Buy, &Kind::Sell}) {
                if (signal_.StockTrend != *side && direction == *side) {
                    st_.SuperTrendSignalPending = 0;
                    enter(*side, r, s);
                    return;
                }
            }
            return;
        }

        const QString& maDirection = ma_.MADirection;
        const bool fresh = (st_.SuperTrendFlipRecord == r || ma_.MASignalRecord == r) &&
                           (st_.SuperTrendSignalPending == 1 || ma_.MASignalPending == 1);
        if (!fresh) return;
        for (const QString* side : {&Kind::Buy, &Kind::Sell}) {
            if (signal_.StockTrend != *side && signal_.CurrentSignal != *side && direction == *side &&
                maDirection == *side) {
                clearPending();
                enter(*side, r, s);
                return;
            }
        }
        const bool disagree = (direction == Kind::Buy && maDirection == Kind::Sell) ||
                              (direction == Kind::Sell && maDirection == Kind::Buy);
        if (!disagree) return;
        clearPending();
        // StockTrend keeps its side: after an exit the next entry can only be the other side.
        if (signal_.CurrentSignal == Kind::Exit) return;
        indicator::PlaceSignalMarker(
            c_, r, c_.chart.GetValue(c_.series(".high"), r),
            signal_.StockTrend == Kind::Buy ? "\\Image\\ExitBuy.bmp" : "\\Image\\ExitSell.bmp", "EXIT ",
            step_);
        signal_.CurrentSignal = Kind::Exit;
        signal_.CurrentSignalRecord = s;
    }

    void clearPending() {
        st_.SuperTrendSignalPending = 0;
        ma_.MASignalPending = 0;
    }

    SuperTrendState& st_;
    MovingAverageTrendState& ma_;
};

}  // namespace

void SuperTrendStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    SuperTrendRun(c, lastRecordOnly).run(asSignalSource);
}

}  // namespace zentor
