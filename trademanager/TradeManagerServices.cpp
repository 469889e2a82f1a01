#include "trademanager/TradeManagerServices.h"

#include "base/ClsErrorLogs.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"

namespace zentor {

void TradeManagerServices::LogFailure(const QString& procedure, const QString& description,
                                      int number) const {
    errorLogs.LogFailure(clock, procedure + QStringLiteral(">> : "), description, number);
}

double TradeManagerServices::Now() const { return dt::fromQDateTime(clock.now()); }

std::int32_t TradeManagerServices::SecondOfDay() const {
    // Rounded to the second as the requests' stamps are, so that the minute between two exits reads
    // the same in both.
    return dt::secondsOfDay(Now());
}

}  // namespace zentor
