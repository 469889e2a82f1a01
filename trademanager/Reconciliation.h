#pragma once

// The rejection reconciliation step of the robot tick: moves the retry time of entries that the
// order pipeline stopped for failed requests and that the trader allowed to retry. Nothing in the
// system raises its request (TradeManagerState::ReconcileRejectionRequest) yet, so the step stays
// dormant until something does.

namespace zentor {
struct TradeManagerServices;
}

namespace zentor::MdlTradeManager {

// For every stopped entry with a retry time, a retry allowed and a stop code, whose retry time has
// passed and whose failed requests are within "API Failed Request Counts": the retry time becomes
// the next whole second and the request is cleared. With no such entry the request stays raised.
// A failure is logged and ends the step.
void ProcessToReconcileRejection(const TradeManagerServices& services);

}  // namespace zentor::MdlTradeManager
