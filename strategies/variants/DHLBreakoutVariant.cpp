#include "strategies/variants/DHLBreakoutVariant.h"

#include "platform/DateTime.h"
#include "settings_store/RobotSettings.h"
#include "strategies/breakout/DHLBreakout.h"
#include "strategies/variants/VariantFrame.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor {

namespace {

class DHLVariantRun final : public breakout::DHLRun {
public:
    DHLVariantRun(StrategyChart& chart, bool lastRecordOnly)
        : DHLRun(chart, lastRecordOnly, VariantSlots::DHLBreakout, QStringLiteral("Chart>>DHLBreakoutVariant : ")),
          own(chart.state.Own<DHLBreakoutVariantState>(VariantSlots::DHLBreakout)) {}

protected:
    bool bandSearchDue() override { return true; }
    // The variant searches its band at every call and keeps levels of its own, which a replay of
    // the day would write: its full run searches the day afresh.
    bool replaysTheDay() const override { return false; }

    void candleFound(int record) override {
        p.sOpenFire_OpenCandleTime = dateOf(record);
        p.sOpenFire_NxtCandleTime = dt::addMinutes(p.sOpenFire_OpenCandleTime, c.window.requests.ChartInterval);
    }

    void bandLevelsFor(const QString&, double target, double stop) override {
        if (!hasEntry()) return;
        if (settings().OrderProfitOn) {
            own.targetWritten = true;
            own.target = target;
        }
        if (settings().OrderRiskOn) {
            own.stopWritten = true;
            own.stop = stop;
        }
    }

    std::function<void()> withoutSide() override {
        return [this] { clearOwnLevels(); };
    }

private:
    // Only what this variant wrote and the entry still carries is cleared; a position's levels and
    // the levels the trader fixed stay.
    void clearOwnLevels() {
        if (!hasEntry()) return;
        TradeManagerEntry& e = entry();
        if (e.PositionOpen || e.PLMode == EntryPLModes::TradeManager) return;
        if (own.targetWritten && e.TargetPrice == own.target) {
            e.TargetModified = false;
            e.TargetPrice = 0;
        }
        if (own.stopWritten && e.StopLossPrice == own.stop) {
            e.StopLossModified = false;
            e.StopLossPrice = 0;
        }
        own = DHLBreakoutVariantState{};
    }

    DHLBreakoutVariantState& own;
};

}  // namespace

void DHLBreakoutVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    DHLVariantRun(c, lastRecordOnly).run(asSignalSource);
}

}  // namespace zentor
