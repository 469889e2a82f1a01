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
    return clock.now().time().msecsSinceStartOfDay() / 1000;
}

}  // namespace zentor
