// Minimal bodies of the later steps of the option spreads call (balance and order-ready, entry
// signal, leg activation, reversal bands, Butterfly Pro, signal mark, strike shifting, leg orders
// and reconciliation); their own files replace this one.

#include "strategies/spreads/OptionSpreadsRun.h"

namespace zentor {

void OptionSpreadsRun::CheckPremiumBalance() {}
void OptionSpreadsRun::TakeEntrySignal() {}
void OptionSpreadsRun::ActivateSpreadLegs() {}
void OptionSpreadsRun::EnterDeltaNeutralLeg(std::int32_t) {}
void OptionSpreadsRun::ActivateSignalLeg(std::int32_t) {}
void OptionSpreadsRun::ReactivateSpreadLegs(std::int32_t) {}
void OptionSpreadsRun::UpdateReversalBands(std::int32_t) {}
void OptionSpreadsRun::DrawReversalBands() {}
void OptionSpreadsRun::TestReversalBands(std::int32_t) {}
void OptionSpreadsRun::AdjustButterflyLegs(std::int32_t) {}
void OptionSpreadsRun::CheckButterflyBooking(std::int32_t) {}
void OptionSpreadsRun::MarkSpreadSignal() {}
void OptionSpreadsRun::ShiftLegStrikes() {}
void OptionSpreadsRun::PlaceLegOrders() {
    step([&] { c.chart.Update(); });
}
void OptionSpreadsRun::ReconcileLegs() {}

}  // namespace zentor
