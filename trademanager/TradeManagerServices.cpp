#include "trademanager/TradeManagerServices.h"

#include "base/ClsErrorLogs.h"

namespace zentor {

void TradeManagerServices::LogFailure(const QString& procedure, const QString& description,
                                      int number) const {
    errorLogs.LogFailure(clock, procedure + QStringLiteral(">> : "), description, number);
}

}  // namespace zentor
