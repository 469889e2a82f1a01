/*
 * Walks the entries of the shared trade-manager state once, pushing due retry times forward; it
 * sends no order and leaves each entry stopped.
 */
#include "trademanager/Reconciliation.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"

namespace zentor::MdlTradeManager {

void ProcessToReconcileRejection(const TradeManagerServices& services) {
    TradeManagerState& state = services.state;
    try {
        // Seconds since midnight, the scale RetryTime is compared on: 09:15:00.500 gives 33300.5.
        const double now = services.clock.now().time().msecsSinceStartOfDay() / 1000.0;
        for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
            TradeManagerEntry& e = state.at(i);
            if (!e.TradingStopped || e.RetryTime <= 0 || !e.RetryAllowed || e.StopCode == StopCodes::None)
                continue;
            // A count equal to the limit still qualifies: with a limit of 3, 3 failures pass and 4
            // do not.
            if (!(now > e.RetryTime) || e.FailedRequestCount > services.settings.ApiFailedRequestCount)
                continue;
            e.RetryTime = basic::toInt32(now + 1);
            state.ReconcileRejectionRequest = false;
        }
    } catch (const BasicError& error) {
        // The try encloses the whole loop, so entries after the failing one are not reached, while
        // retry times already moved stay moved.
        services.LogFailure(QStringLiteral("ProcessToReconcileRejection "), error.description(),
                            error.number());
    }
}

}  // namespace zentor::MdlTradeManager
