#pragma once

// What the robot timer needs of the trade-manager window (FrmTradeManager): which tab it shows and
// the loaders that refresh it after order activity. The window implements this face; without the
// window (not loaded yet) an implementation simply does nothing.

#include <QString>
#include <cstdint>

namespace zentor {

class TradeViewPort {
public:
    virtual ~TradeViewPort() = default;

    // The key of the selected tab of `tbsTradeManager` ("StockManager", "OrderBook",
    // "NetPositions", "PLReports").
    virtual QString SelectedTradeManagerTab() = 0;

    // FrmTradeManager.Load_OrderBooks (mode), Load_NetPositions (mode), Load_PLReports.
    virtual void Load_OrderBooks(std::int32_t mode) = 0;
    virtual void Load_NetPositions(std::int32_t mode) = 0;
    virtual void Load_PLReports() = 0;

    // The window's own refresh (FrmTradeManager.timTimer_RoboTrade.Timer).
    virtual void RefreshOnTimer() = 0;
};

}  // namespace zentor
