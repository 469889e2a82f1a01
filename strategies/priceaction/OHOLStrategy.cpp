/*
 * Tests the newest record for an open at its high or low and turns a hit into a mark and a signal.
 * A full run clears the signal fields and stops after the trade support status; only a newest-bar
 * run reaches the test. There the entry branch comes first, then the exit branch, and both leave
 * their result in `signal`, which the next quote's run reads to tell a new signal from one already
 * marked.
 */
#include "strategies/priceaction/OHOLStrategy.h"

#include "platform/DateTime.h"
#include "settings_store/RobotSettings.h"
#include "strategies/framework/StrategyContract.h"
#include "strategies/priceaction/PriceActionRun.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
using priceaction::PriceActionRun;

constexpr int kOholMinRecords = 10;
constexpr int kOholMinMinutes = 5;

class OHOLRun : public PriceActionRun {
public:
    OHOLRun(StrategyChart& chart, bool lastRecordOnly)
        : PriceActionRun(chart, lastRecordOnly, priceaction::Ids::OHOL, QStringLiteral("Chart>>OHOLStrategy... : ")) {}

    void run() {
        trapped([this] {
            if (count() < kOholMinRecords) return;
            if (!lastRecordOnly) {
                signal.StockTrend.clear();
                signal.CurrentSignal.clear();
                signal.CurrentSignalRecord = 0;
            }
            SetTradeSupportStatus(c);
            if (!lastRecordOnly) return;
            newestBar();
        });
    }

private:
    void newestBar() {
        const int r = count();
        const double o = priceOpen(r);
        const double h = priceHigh(r);
        const double l = priceLow(r);
        const int minutes = barMinutes();
        if (minutes < kOholMinMinutes) return;
        // The window in real time: one minute after the bar's stamp to one minute before its end.
        const double bar = dateOf(r);
        // Both ends are excluded from the window. A 15-minute bar stamped 09:15 gives 09:16:00 to
        // 09:29:00, and the shortest bar allowed, 5 minutes, still leaves 09:16:00 to 09:19:00.
        const double windowStart = priceaction::TimeStamp(dt::addMinutes(bar, 1));
        const double windowEnd = priceaction::TimeStamp(dt::addMinutes(bar, minutes - 1));
        const double ltt = lastTradeTime();

        // A bar whose high equals its low is skipped, because its open would be at both extremes
        // and name no side.
        const bool entry = ltt > 0 && h != l && ltt > windowStart && ltt < windowEnd && !(o < h && o > l) &&
                           !c.state.ChartPositionOpen;
        if (entry) {
            // An open strictly inside the range was excluded above, so one that is not at the high
            // must be at the low.
            const QString side = o >= h ? Kind::Sell : Kind::Buy;
            // One mark per signal: the bar keeps passing the test on every quote of its window.
            if (!(signal.CurrentSignal == side && signal.CurrentSignalRecord == r)) {
                if (side == Kind::Sell) {
                    const double high = rawHigh(r);
                    numberedMark(high, r, breakout::kBtSellPicture, markText(QStringLiteral("Sell "), high, r));
                } else {
                    const double low = rawLow(r);
                    numberedMark(low, r, breakout::kBtBuyPicture, markText(QStringLiteral("Buy "), low, r));
                }
                // StockTrend keeps the side after an exit while CurrentSignal moves on to EXIT.
                // The exit branch needs both: the first for its picture, the second so that it
                // marks once.
                signal.StockTrend = side;
                signal.CurrentSignal = side;
                signal.CurrentSignalRecord = r;
                signal.MultipleExOnSameTrend = true;
            }
        } else if (settings().DynamicExitOn && (signal.StockTrend == Kind::Buy || signal.StockTrend == Kind::Sell) &&
                   ltt > windowEnd && !signal.CurrentSignal.contains(Kind::Exit)) {
            const double close = rawClose(r);
            numberedMark(close, r, signal.StockTrend == Kind::Buy ? breakout::kExitBuyPicture : breakout::kExitSellPicture,
                         markText(QStringLiteral("EXIT "), close, r));
            signal.CurrentSignal = Kind::Exit;
            signal.CurrentSignalRecord = r;
            signal.MultipleExOnSameTrend = false;
        }
        tradeSupport(r);
        closing(false);
    }
};

}  // namespace

void OHOLStrategy(StrategyChart& c, bool lastRecordOnly, bool /*asSignalSource*/) { OHOLRun(c, lastRecordOnly).run(); }

}  // namespace zentor
