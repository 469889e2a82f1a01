#pragma once

// The manual order bar's rules without its widgets (FrmOrderEntry): a request fills the bar from
// the scrip's trade-manager entry and the live quote, picks caption, button and colour by mode and
// side; a submit queues the order through the order pipeline with the trader as initiator and
// reports what the pipeline answered. The modify mode submits nothing: it only confirms a new target
// or stop-loss price that a chart is about to apply. One instance lives as long as the program.

#include <QString>
#include <cstdint>

namespace zentor {

class OrderPort;
struct TradeManagerServices;

// What the bar shows, box by box.
struct OrderBarContent {
    QString caption = QStringLiteral("Order Entry");
    QString buttonCaption = QStringLiteral("&Submit");
    std::int32_t colour = 255;  // frame and labels: red until a mode colour applies
    QString exchange, instName, symbol, expiry, optionType, strikePrice;
    QString proCli, validity, orderNo, qty, price, orderType, prodType;
    QString clientId, clientName;  // never filled
};

class ManualOrder {
public:
    ManualOrder(const TradeManagerServices& services, OrderPort& orders);

    // RequestOrder steps up to showing: true when the bar is to be shown (modal in ModifyOrder,
    // else without blocking). A request without a side or for a scrip without an entry shows
    // nothing and writes the refusal to the event log and status-bar panel 1. A scrip number
    // outside the symbol store fails with "Subscript out of range" to the caller.
    bool Request(std::int32_t scripId, const QString& side, const QString& parentForm, std::int32_t mode,
                 const QString& editName, double editPrice);

    // Submit (the button or Enter): true when the bar is to close. A new, exit or average order
    // is handed to the order pipeline, and the log line says whether the pipeline queued it.
    bool Submit();
    // Escape or the close box: the bar closes unconfirmed.
    void Cancel() { OrderConfirmed = false; }

    const OrderBarContent& Content() const { return content_; }

    std::int32_t ScripID = 0;
    std::int32_t TradeManagerID = 0;
    QString OrderSide;
    std::int32_t OrderMode = 0;
    bool OrderConfirmed = false;
    QString Tag;  // the window that opened the bar (modes 0 to 2)

private:
    void fill(std::int32_t scripId);
    double messagePrice() const;
    void report(const QString& text, std::int32_t colour, const QString& panelText);

    const TradeManagerServices& services_;
    OrderPort& orders_;
    OrderBarContent content_;
};

}  // namespace zentor
