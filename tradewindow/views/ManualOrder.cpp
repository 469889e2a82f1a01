/*
 * Fills the manual order bar from a scrip's trade-manager entry and hands the confirmed order to
 * the order pipeline. Request looks up the entry, lets fill write the values common to all modes
 * and then overrides them by mode. Submit works from the scrip, entry, side and mode that Request
 * left in the public fields, so a successful Request has to come first. Refusals and pipeline
 * answers reach the event log and the status bar through report, and OrderConfirmed keeps the
 * outcome for whoever opened the bar.
 */
#include "tradewindow/views/ManualOrder.h"

#include "base/EventLog.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/OrderPort.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerPorts.h"
#include "trademanager/TradeManagerServices.h"
#include "tradewindow/views/TradeCommands.h"
#include "tradewindow/views/TradeSides.h"

namespace zentor {

namespace {
using trade_sides::kBuy;
using trade_sides::kSell;

// Two overloads, so that whole numbers go to numberToText as 64-bit integers and not as doubles.
QString orderNum(double v) { return basic::numberToText(v); }
QString orderNum(std::int32_t v) { return basic::numberToText(static_cast<std::int64_t>(v)); }

// Turns an unknown scrip number into the "Subscript out of range" error. Submit and messagePrice
// look the symbol up themselves because they carry on without one.
const SymbolRecord& symbolOf(QuoteStore& quotes, std::int32_t scripId) {
    const SymbolRecord* s = quotes.SymbolAt(scripId);
    if (!s) throw BasicError::subscriptOutOfRange();
    return *s;
}
}  // namespace

// Both arguments are kept as references, so they must outlive the bar.
ManualOrder::ManualOrder(const TradeManagerServices& services, OrderPort& orders)
    : services_(services), orders_(orders) {}

// The log and the panel take separate texts because the log line of a successful buy has one more
// space than its panel text.
void ManualOrder::report(const QString& text, std::int32_t colour, const QString& panelText) {
    services_.eventLog.LogEvent(text, static_cast<std::uint32_t>(colour));
    services_.statusBar.SetPanelText(1, panelText);
}

bool ManualOrder::Request(std::int32_t scripId, const QString& side, const QString& parentForm,
                          std::int32_t mode, const QString& editName, double editPrice) {
    // The outcome of the previous request is cleared before any check, so a refused request cannot
    // leave OrderConfirmed true.
    OrderMode = mode;
    OrderConfirmed = false;
    Tag.clear();  // the bar unloads between requests
    // Index 0 means that the scrip has no entry; real entries start at 1.
    TradeManagerID = MdlTradeManager::GetTradeManagerIndex(services_.state, scripId);
    const RobotSettings& settings = services_.settings;
    if (side.isEmpty() || TradeManagerID == 0) {
        // Throws for a scrip number outside the store, before anything is logged.
        const SymbolRecord& s = symbolOf(services_.quotes, scripId);
        QString text;
        if (mode == OrderBarModes::ModifyOrder) {
            text = QStringLiteral("Request to Modify ") + editName + QLatin1Char(' ') + s.TradingSymbol +
                   QStringLiteral(" @ ") + orderNum(editPrice) + QStringLiteral(" not success.");
        } else {
            // With an empty side the entry may still exist and gives its quantity; without an
            // entry index 0 must not be read, so the text shows 0.
            const std::int32_t qty = TradeManagerID > 0 ? services_.state.at(TradeManagerID).Quantity : 0;
            text = QStringLiteral("Request to ") + side + QLatin1Char(' ') + s.TradingSymbol +
                   QLatin1Char(' ') + orderNum(s.LastPrice) + QStringLiteral(" @ ") + orderNum(qty) +
                   QStringLiteral(" Order not initialize. - Scrip name not available in trade manager.");
        }
        report(text, settings.OthersTextColor, text);
        return false;
    }
    OrderSide = side;
    // Starting from a new content brings back the default caption, "&Submit" and colour 255, so
    // nothing of an earlier modify request shows through.
    content_ = OrderBarContent{};
    // Has to run before the switch: the exit mode replaces the quantity set here and the modify
    // mode replaces the price.
    fill(scripId);
    const TradeManagerEntry& e = services_.state.at(TradeManagerID);
    const bool buy = side == kBuy;
    // A side that is neither buy nor sell keeps the default caption and colour, but the bar is
    // still shown.
    const bool sideKnown = buy || side == kSell;
    const std::int32_t sideColour = buy ? settings.PositiveTextColor : settings.NegativeTextColor;
    switch (mode) {
        case OrderBarModes::NewOrder:
            if (sideKnown) {
                content_.caption =
                    (buy ? QStringLiteral("Buy Order :: ") : QStringLiteral("Sell Order :: ")) +
                    e.TradingSymbol;
                content_.colour = sideColour;
            }
            break;
        case OrderBarModes::ExitOrder:
            if (sideKnown) {
                content_.caption = QStringLiteral("Exit Order :: ") + e.TradingSymbol;
                content_.colour = sideColour;
            }
            // An exit is about the position held, not the configured order size: with Quantity 50
            // and NetQty 150 the box shows 150.
            content_.qty = orderNum(e.NetQty);
            break;
        case OrderBarModes::AverageOrder:
            if (sideKnown) {
                content_.caption = QStringLiteral("Average Order :: ") + e.TradingSymbol;
                content_.colour = sideColour;
            }
            break;
        case OrderBarModes::ModifyOrder:
            if (sideKnown && editName == QLatin1String("TARGET")) {
                content_.caption = QStringLiteral("Modify Target Order :: ") + e.TradingSymbol;
                content_.buttonCaption = QStringLiteral("&Modify");
                content_.colour = settings.TargetLineColor;
            } else if (sideKnown && editName == QLatin1String("STOPLOSS")) {
                content_.caption = QStringLiteral("Modify StopLoss Order :: ") + e.TradingSymbol;
                content_.buttonCaption = QStringLiteral("&Modify");
                content_.colour = settings.StopLossLineColor;
            }
            // The price being edited replaces the market price from fill. Any other edit name
            // keeps the market price and the default caption.
            if (editName == QLatin1String("TARGET") || editName == QLatin1String("STOPLOSS")) {
                content_.price = orderNum(editPrice);
            }
            break;
        default:
            break;
    }
    if (mode != OrderBarModes::ModifyOrder) Tag = parentForm;
    return true;
}

// Needs TradeManagerID to point at an existing entry, which Request has checked.
void ManualOrder::fill(std::int32_t scripId) {
    const TradeManagerEntry& e = services_.state.at(TradeManagerID);
    const RobotSettings& settings = services_.settings;
    // Set before the price is worked out, because messagePrice looks the quote up by this field.
    ScripID = e.ScripID;
    content_.exchange = e.Exchange;
    content_.instName = e.InstName;
    content_.symbol = e.ScripName;
    content_.expiry = e.Expiry;
    content_.optionType = e.OptionType;
    // A strike that is not a number shows as 0 instead of failing the request.
    const auto strike = basic::strictNumber(e.StrikePrice.trimmed());
    content_.strikePrice = orderNum(strike ? *strike : 0.0);
    content_.proCli = settings.OrderProCli;
    content_.validity = settings.OrderValidity;
    // The number of the next order: a counter of 4 shows 5.
    content_.orderNo = orderNum(e.OrderCounter + 1);
    content_.qty = orderNum(e.Quantity);
    (void)symbolOf(services_.quotes, scripId);
    content_.price = orderNum(messagePrice());
    // On NFO only OPTIDX takes the option settings; every other instrument there takes the Nfo
    // pair. An exchange outside NSE, NFO and MCX leaves the order type empty, and the product too
    // unless a position supplies it.
    if (e.Exchange == QLatin1String("NSE")) {
        content_.prodType = settings.NseProductType;
        content_.orderType = settings.NseOrderType;
    } else if (e.Exchange == QLatin1String("NFO") && e.InstName != QLatin1String("OPTIDX")) {
        content_.prodType = settings.NfoProductType;
        content_.orderType = settings.NfoOrderType;
    } else if (e.Exchange == QLatin1String("NFO")) {
        content_.prodType = settings.OptProductType;
        content_.orderType = settings.OptOrderType;
    } else if (e.Exchange == QLatin1String("MCX")) {
        content_.prodType = settings.McxProductType;
        content_.orderType = settings.McxOrderType;
    }
    // The box shows the product the order will go with: an order made while the scrip holds a
    // position (an exit, a part of it, an addition) goes in the position's product, whatever the
    // settings say now.
    const QString held = orders_.HeldProduct(e.ScripID);
    // Only the product follows the position; the order type stays as the settings gave it.
    if (!held.isEmpty()) content_.prodType = held;
}

// The scrip's last price when it has one, else the entry's.
double ManualOrder::messagePrice() const {
    // A last price of 0 counts as none: with LastPrice 0 and LTP 101.5 the result is 101.5. The
    // quote is read at each call, so the line written on submit can show a newer price than the
    // bar.
    const SymbolRecord* s = services_.quotes.SymbolAt(ScripID);
    if (s && s->LastPrice > 0) return s->LastPrice;
    return services_.state.at(TradeManagerID).LTP;
}

// Returns true even when the pipeline declines the order: the bar closes, and OrderConfirmed tells
// whether anything was queued.
bool ManualOrder::Submit() {
    const RobotSettings& settings = services_.settings;
    const QString symbol = [&] {
        const SymbolRecord* s = services_.quotes.SymbolAt(ScripID);
        return s ? s->TradingSymbol : QString();
    }();
    // Both numbers start at 0, so a submit before any request ends in the refusal at the bottom.
    if (ScripID > 0 && TradeManagerID > 0 && OrderMode >= OrderBarModes::NewOrder &&
        OrderMode <= OrderBarModes::AverageOrder) {
        // Held by reference across the pipeline call, since BookSide and NetQty are read after it;
        // a copy taken here would keep the old position.
        const TradeManagerEntry& e = services_.state.at(TradeManagerID);
        const bool exit = OrderMode == OrderBarModes::ExitOrder;
        // With an unknown side the pipeline is not called at all. The call passes scrip, side,
        // kind and initiator, but not the price or quantity shown in the bar.
        const bool sided = OrderSide == kBuy || OrderSide == kSell;
        // The line tells what the pipeline answered: a declined order is never "successful".
        const bool queued =
            sided && orders_.OrderInitiation(ScripID, OrderSide, exit ? OrderKinds::Exit : OrderKinds::FromPosition,
                                             OrderInitiators::Customer) > 0;
        // An exit closes what the book holds once the scrip's working orders were cancelled: its
        // side and size are read after it was queued, not off the bar.
        const QString side = exit && queued && e.BookSide == kBuy    ? kSell
                             : exit && queued && e.BookSide == kSell ? kBuy
                                                                     : OrderSide;
        const std::int32_t qty = exit ? e.NetQty : e.Quantity;
        // Reads like "Request to <side> ABC 101.5 @ 50 | Initialize By : Customer | ", with the
        // price before the @ and the quantity after it.
        const QString head = QStringLiteral("Request to ") + side + QLatin1Char(' ') + symbol +
                             QLatin1Char(' ') + orderNum(messagePrice()) + QStringLiteral(" @ ") +
                             orderNum(qty) + QStringLiteral(" | Initialize By : Customer | ");
        if (sided) {
            if (!queued) {
                // One click, one reason: where the pipeline wrote why in a line of its own, that line
                // is the answer; else the bar names what the pipeline says held the order back, never
                // a reason read off the entry (the entry's working orders need not be why).
                const InitiationRefusal refusal = orders_.LastInitiationRefusal();
                if (!refusal.Told) {
                    // A reason X ends the line with "pipeline: X."; an empty reason ends it with
                    // "pipeline.".
                    const QString text = head + QStringLiteral("Order not initialized. - Declined by the order pipeline") +
                                         (refusal.Reason.isEmpty() ? QString() : QStringLiteral(": ") + refusal.Reason) +
                                         QLatin1Char('.');
                    report(text, settings.OthersTextColor, text);
                }
            } else if (side == kSell) {
                const QString text = head + QStringLiteral("Order initialize successfully.");
                report(text, settings.NegativeTextColor, text);
            } else {
                report(head + QStringLiteral(" Order initialize successfully."), settings.PositiveTextColor,
                       head + QStringLiteral("Order initialize successfully."));
            }
            OrderConfirmed = queued;
        } else {
            const QString text = head + QStringLiteral("Order not initialized.");
            report(text, settings.OthersTextColor, text);
            OrderConfirmed = false;
        }
        return true;
    }
    if (ScripID > 0 && TradeManagerID > 0 && OrderMode == OrderBarModes::ModifyOrder) {
        // Nothing is queued or logged here; the confirmation is the whole result.
        OrderConfirmed = true;
        return true;
    }
    // The one path that keeps the bar open. The text has a fixed "0 @ 0" because there may be no
    // entry to take a price or quantity from.
    OrderConfirmed = false;
    const QString text = QStringLiteral("Request to ") + OrderSide + QLatin1Char(' ') + symbol +
                         QStringLiteral(
                             " 0 @ 0 | Initialize By : Customer | Order not initialized. - "
                             "TradingS ymbol not available in trade manager.");
    report(text, settings.OthersTextColor, text);
    return false;
}

}  // namespace zentor
