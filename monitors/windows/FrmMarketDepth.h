#pragma once

// The market depth card ("Market Depth"): a small floating window of the main window with the
// information card of one scrip in the grid `FlxMarketDepth`; its one-second timer `timTimer`
// rewrites the live rows and colours the price, high and low by their last move while the feed
// is connected. The rows' rules are MarketDepthCard's.

#include "monitors/MarketDepthCard.h"

#include <QWidget>
#include <cstdint>
#include <functional>

class QTimer;

namespace zentor {

class PriceHistoryStore;
class QuoteStore;
namespace grid {
class FlexGrid;
}

struct FrmMarketDepthServices {
    const QuoteStore& quotes;
    std::function<bool()> broadcastConnected;  // IsBroadcastConnected
    // The price-history store of the 52-week and average figures; null: those rows show zeros.
    std::function<PriceHistoryStore*()> history;
    std::function<std::int32_t()> today;  // the server date, yyyymmdd
};

class FrmMarketDepth : public QWidget {
    Q_OBJECT
public:
    static QString WindowName() { return QStringLiteral("FrmMarketDepth"); }

    explicit FrmMarketDepth(FrmMarketDepthServices services, QWidget* parent = nullptr);
    ~FrmMarketDepth() override;

    // Shows the card of a symbol number (rounded to a whole number; one beyond 32 bits shows nothing).
    void LoadMarketDepth(double symbolNumber);
    // The one-second refresh.
    void timTimer_Timer();

    const MarketDepthCard& card() const { return card_; }
    grid::FlexGrid& grid() { return *grid_; }
    QTimer& timer() { return *timer_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Design_FlxMarketDepth();
    void ResizeFlxMarketDepth();
    void paintCard();

    FrmMarketDepthServices s_;
    MarketDepthCard card_;
    grid::FlexGrid* grid_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace zentor
