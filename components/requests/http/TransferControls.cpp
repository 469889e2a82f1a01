/*
 * Settles the clock and the pump first, replacing null ones, then builds the controls on them;
 * this relies on both members being declared ahead of the controls.
 */
#include "components/requests/http/TransferControls.h"

namespace zentor {

TransferControls::TransferControls(std::shared_ptr<Clock> clock, std::shared_ptr<EventPump> pump,
                                   const TlsTrust& trust)
    : clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      pump_(pump ? std::move(pump) : std::make_shared<QtEventPump>()),
      reqDownloadFile_(clock_, pump_, trust),
      reqDownloadURL_(clock_, pump_, trust),
      reqGetStr_(clock_, pump_, trust),
      reqQuickGetStr_(clock_, pump_, trust),
      reqQuickPostStr_(clock_, pump_, trust) {}

}  // namespace zentor
