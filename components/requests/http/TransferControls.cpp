#include "components/requests/http/TransferControls.h"

namespace zentor {

TransferControls::TransferControls(std::shared_ptr<Clock> clock, std::shared_ptr<EventPump> pump)
    : clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      pump_(pump ? std::move(pump) : std::make_shared<QtEventPump>()),
      reqDownloadFile_(clock_, pump_),
      reqDownloadURL_(clock_, pump_),
      reqGetStr_(clock_, pump_),
      reqQuickGetStr_(clock_, pump_),
      reqQuickPostStr_(clock_, pump_) {}

}  // namespace zentor
