/*
 * Hands this object's current settings to the shared popup host.
 */
#include "components/controls/popup/ClassPopup.h"

#include "components/controls/popup/PopupHost.h"

namespace zentor {

void ClassPopup::SetPopupMessage() { host_.SetPopupMessage(settings_); }

}  // namespace zentor
