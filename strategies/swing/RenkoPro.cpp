#include "strategies/swing/RenkoPro.h"

#include "chart/window/LiveRenko.h"
#include "chart/window/Renko.h"
#include "chart/window/StrategyDispatch.h"
#include "platform/Basic.h"
#include "settings_store/MdlINIReader.h"
#include "strategies/framework/ProcedureFrame.h"

namespace zentor {

namespace {

constexpr std::int32_t kRenkoUp = 1;
constexpr std::int32_t kRenkoDown = 2;

// A bar's direction from its open and close; unchanged when they are equal.
void renkoDirection(std::int32_t& direction, double open, double close) {
    if (open < close) direction = kRenkoUp;
    if (open > close) direction = kRenkoDown;
}

// The settings of a full run: refreshed from the file when "Set Default" is on (a text that is no
// switch ends the run), then the zeros the rule cannot work with replaced.
void readRenkoSettings(StrategyChart& c) {
    RenkoParams& renko = c.window.renko;
    const QString ini = c.strategyIni();
    const auto read = [&](const char* key, const char* defaultText) {
        return MdlINIReader::ReadIniString(QStringLiteral("Renko Pro"), QLatin1String(key), ini,
                                           QLatin1String(defaultText));
    };
    if (RenkoSettingTruth(read("Set Default", "False"))) {
        renko.RenkoBrkType = RenkoSettingWhole(read("Brick Type", "0"));
        renko.RenkoBrkInATR = basic::leadingNumber(read("Brick ATR", "1")) != 0;
        renko.RenkoIsInLive = basic::leadingNumber(read("Live Brick Creation", "1")) != 0 ? -1 : 0;
        renko.RenkoBrkConfirmCount = RenkoSettingWhole(read("Brick Confirm Count", "1"));
        renko.RenkoBrkConfirmStopCount = RenkoSettingWhole(read("Brick Confirm Stop Count", "4"));
        renko.RenkoBrkATRType = RenkoSettingWhole(read("Brick ATR Type", "0"));
    }
    if (renko.RenkoBoxSize == 0) renko.RenkoBoxSize = 1;
    if (renko.RenkoBrkConfirmCount == 0) renko.RenkoBrkConfirmCount = 1;
    if (renko.RenkoBrkConfirmStopCount == 0) renko.RenkoBrkConfirmStopCount = 4;
}

class RenkoProRun {
public:
    RenkoProRun(ProcedureFrame& f, RenkoProState& s) : f_(f), s_(s) {}

    void run() {
        StrategyChart& c = f_.c;
        SetTradeSupportStatus(c);
        c.chart.Update();
        if (!f_.lastRecordOnly) {
            readRenkoSettings(c);
            f_.begin();
            s_ = RenkoProState{};
            s_.RenkoConfirmCountInUse = c.window.renko.RenkoBrkConfirmCount;
            s_.RenkoStopCountInUse = c.window.renko.RenkoBrkConfirmStopCount;
        }
        const int count = f_.count();
        int r = 1;
        if (f_.lastRecordOnly && s_.RenkoLastRecord > r) r = s_.RenkoLastRecord;
        for (; r <= count; ++r) {
            if (r > s_.RenkoLastRecord) evaluate(r, count);
            mark(r);
            f_.tradeSupport(r);
        }
        f_.tradeSupport(f_.count());
        f_.finish();
    }

private:
    bool completedBricks() const { return JudgesCompletedBricksOnly(f_.c.window); }

    void evaluate(int r, int count) {
        s_.RenkoLastRecord = r;
        int e = 0;
        int p = 0;
        if (!f_.lastRecordOnly) {
            if (r == 1) {
                renkoDirection(s_.RenkoBarDirection, f_.rawOpen(1), f_.rawClose(1));
                s_.RenkoSameDirectionCount = 1;
                return;
            }
            // The newest bar of a full run is still forming, except where the chart judges
            // completed bricks only: its full run leaves the brick in progress out.
            if (r == count && !completedBricks()) return;
            e = r;
            p = r - 1;
        } else if (completedBricks()) {
            // The newest record is the brick just completed, judged once: the live ticks judge each
            // brick as the closing bar makes it, as a rebuild judges it.
            e = r;
            p = r - 1;
        } else {
            // The bar that has just closed and the one before it.
            e = r - 1;
            p = r - 2;
        }
        if (!(f_.rawClose(e) > 0 && f_.rawClose(p) > 0)) return;
        renkoDirection(s_.RenkoBarDirection, f_.rawOpen(e), f_.rawClose(e));
        renkoDirection(s_.RenkoPrevBarDirection, f_.rawOpen(p), f_.rawClose(p));
        if (s_.RenkoPrevBarDirection > 0) {
            s_.RenkoSameDirectionCount =
                s_.RenkoBarDirection == s_.RenkoPrevBarDirection ? s_.RenkoSameDirectionCount + 1 : 1;
        }
        if (!s_.RenkoPendingSignal.isEmpty() || s_.RenkoSameDirectionCount < s_.RenkoConfirmCountInUse) return;
        const QString& last = s_.RenkoLastSignalDirection;
        if ((last == StrategySignalKind::Sell || last.isEmpty()) && s_.RenkoBarDirection == kRenkoUp) {
            s_.RenkoPendingSignal = s_.RenkoLastSignalDirection = StrategySignalKind::Buy;
        } else if ((last == StrategySignalKind::Buy || last.isEmpty()) && s_.RenkoBarDirection == kRenkoDown) {
            s_.RenkoPendingSignal = s_.RenkoLastSignalDirection = StrategySignalKind::Sell;
        }
    }

    void mark(int r) {
        const ChartSignalState& signal = f_.signal;
        const bool exited = signal.CurrentSignal == StrategySignalKind::Exit;
        const QString& pending = s_.RenkoPendingSignal;
        if (pending == StrategySignalKind::Buy && (exited || signal.StockTrend != StrategySignalKind::Buy)) {
            markSide(r, true);
        } else if (pending == StrategySignalKind::Sell && (exited || signal.StockTrend != StrategySignalKind::Sell)) {
            markSide(r, false);
        }
    }

    void markSide(int r, bool buy) {
        const QString& side = buy ? StrategySignalKind::Buy : StrategySignalKind::Sell;
        const QString verb = buy ? QStringLiteral("Buy ") : QStringLiteral("Sell ");
        const double open = f_.rawOpen(r);
        f_.markNumbered(side, open, r, buy ? MarkerPicture::BtBuy : MarkerPicture::BtSell,
                        f_.markText(verb, open, r, MarkDate::Open) + QStringLiteral("\r\n"));
        f_.setSignal(side, r);
        s_.RenkoPendingSignal.clear();
        if (!f_.lastRecordOnly) return;

        // A live signal: exited at once when its bar lies too far back, else entered on the newest
        // record.
        ChartSignalState& signal = f_.signal;
        const int newest = f_.count();
        const double newestOpen = f_.rawOpen(newest);
        if (newest - r > s_.RenkoStopCountInUse) {
            signal.CurrentSignal = StrategySignalKind::Exit;
            signal.CurrentSignalRecord = newest;
            f_.markNumbered(StrategySignalKind::Exit, newestOpen, newest,
                            buy ? MarkerPicture::ExitBuy : MarkerPicture::ExitSell,
                            f_.markText(QStringLiteral("Exit "), newestOpen, newest, MarkDate::Open, false));
        } else {
            signal.CurrentSignalRecord = newest;
            f_.markNumbered(side, newestOpen, newest, buy ? MarkerPicture::ExitSellSL : MarkerPicture::ExitBuySL,
                            f_.markText(verb, newestOpen, newest, MarkDate::Open, false));
        }
    }

    ProcedureFrame& f_;
    RenkoProState& s_;
};

}  // namespace

void RenkoProStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    ProcedureFrame f(c, lastRecordOnly, asSignalSource, QStringLiteral("RenkoProStrategy"));
    f.trapped([&] {
        if (f.empty()) return;
        RenkoProRun(f, c.state.Own<RenkoProState>(StrategyIds::RenkoPro)).run();
    });
}

}  // namespace zentor
