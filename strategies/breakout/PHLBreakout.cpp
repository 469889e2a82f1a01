#include "strategies/breakout/PHLBreakout.h"

#include "platform/Basic.h"
#include "strategies/framework/StrategyContract.h"
#include "strategies/priceaction/PriceActionRun.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
using priceaction::PriceActionRun;

const QString kPhlSection = QStringLiteral("PHL Breakout");
const QString kPhlUpKey = QStringLiteral("PHL-UP");
const QString kPhlDownKey = QStringLiteral("PHL-DOWN");

// What PHL keeps of a chart between runs.
struct PhlState final : StrategyMemory {
    bool sPHL_NewDay = false;
    std::int32_t sPHL_UpperLevel = 0;
    std::int32_t sPHL_LowerLevel = 0;
    // A full run has gone over the chart since it was built. One built with a single record has
    // not (nor read the settings): the first run that finds two, a newest-bar run as the ticks
    // build the bars, is the full run instead.
    bool walked = false;
};

class PHLRun : public PriceActionRun {
public:
    PHLRun(StrategyChart& chart, bool lastRecordOnly, PhlState& state)
        : PriceActionRun(chart, lastRecordOnly, breakout::Ids::PHLBreakout, QStringLiteral("Chart>>PHLBreakout... : ")),
          s(state) {}

    void run(bool asSignalSource) {
        trapped([&] {
            const int n = count();
            if (n < 2) {
                if (!lastRecordOnly) s.walked = false;
                return;
            }
            if (!lastRecordOnly) {
                s.walked = true;
                p.sOpenFire_ThresholdPoint =
                    breakout::SettingWhole(strategyIni(), kPhlSection, QStringLiteral("Entry Point"), QStringLiteral("10"));
                p.sOpenFire_NoOfTrade =
                    breakout::SettingWhole(strategyIni(), kPhlSection, QStringLiteral("NoofTrade"), QStringLiteral("5"));
                signal.StockTrend.clear();
                signal.CurrentSignal.clear();
                signal.CurrentSignalRecord = 0;
                s.sPHL_UpperLevel = 0;
                s.sPHL_LowerLevel = 0;
            }
            SetTradeSupportStatus(c);
            for (int r = lastRecordOnly ? n : 2; r <= n; ++r) record(r);
            closing(asSignalSource);
        });
    }

private:
    static std::int32_t level(double price) { return basic::toInt32(basic::roundHalfEven(price)); }

    void record(int r) {
        const double cl = priceClose(r);
        const double hp = priceHigh(r - 1);
        const double lp = priceLow(r - 1);
        if (dayOf(r) != dayOf(r - 1)) {
            s.sPHL_NewDay = true;
            signal.StockTrend.clear();
            signal.CurrentSignal.clear();
            signal.CurrentSignalRecord = 0;
            s.sPHL_UpperLevel = 0;
            s.sPHL_LowerLevel = 0;
            signal.MultipleExOnSameTrend = false;
        } else {
            s.sPHL_NewDay = false;
        }
        if (hp > 0 && lp > 0) {
            s.sPHL_UpperLevel = level(hp + p.sOpenFire_ThresholdPoint);
            s.sPHL_LowerLevel = level(lp - p.sOpenFire_ThresholdPoint);
        }
        const double up = s.sPHL_UpperLevel;
        const double down = s.sPHL_LowerLevel;
        if ((cl > up || cl < down) && !s.sPHL_NewDay && up > 0 && down > 0) {
            if (signal.StockTrend != Kind::Buy && cl > up) {
                const double low = rawLow(r);
                numberedMark(low, r, breakout::kBtBuyPicture, markText(QStringLiteral("Buy "), low, r));
                signalAt(Kind::Buy, r);
            } else if (signal.StockTrend != Kind::Sell && cl < down) {
                const double high = rawHigh(r);
                numberedMark(high, r, breakout::kBtSellPicture, markText(QStringLiteral("Sell "), high, r));
                signalAt(Kind::Sell, r);
            }
        }
        // The buy level shows while flat or short, the sell level while flat or long; only the
        // newest record's levels stay, and a line is redrawn only when it changes.
        if (r == count()) {
            const bool flat = signal.StockTrend.isEmpty();
            drawBand(kPhlUpKey, flat || signal.StockTrend == Kind::Sell ? up : 0, breakout::kGreen, QString(), 0);
            drawBand(kPhlDownKey, flat || signal.StockTrend == Kind::Buy ? down : 0, breakout::kRed, QString(), 0);
        }
        tradeSupport(r);
    }

    void signalAt(const QString& side, int r) {
        signal.StockTrend = side;
        signal.CurrentSignal = side;
        signal.CurrentSignalRecord = r;
        signal.MultipleExOnSameTrend = true;
    }

    PhlState& s;
};

}  // namespace

void PHLBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    PhlState& state = c.state.Own<PhlState>(breakout::Ids::PHLBreakout);
    PHLRun(c, lastRecordOnly && state.walked, state).run(asSignalSource);
}

}  // namespace zentor
