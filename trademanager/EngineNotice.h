#pragma once

// The notices of the per-second engine: one line in the event log in the trading settings' stop-loss
// text colour, repeated on status panel 1 where the trader must see it at once.

#include "base/EventLog.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/TradeManagerPorts.h"
#include "trademanager/TradeManagerServices.h"

#include <QString>
#include <cstdint>

namespace zentor::MdlTradeManager {

inline void EngineLog(const TradeManagerServices& services, const QString& text) {
    services.eventLog.LogEvent(text, static_cast<std::uint32_t>(services.settings.StopLossTextColor));
}

inline void EngineNotice(const TradeManagerServices& services, const QString& text) {
    EngineLog(services, text);
    services.statusBar.SetPanelText(1, text);
}

}  // namespace zentor::MdlTradeManager
