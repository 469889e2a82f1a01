#include "trademanager/MdlTradeManagerProfitAndLoss.h"

#include "base/EventLog.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/TaxTable.h"
#include "trademanager/CheckedDivide.h"
#include "trademanager/MasterRebinding.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerPorts.h"
#include "trademanager/TradeManagerServices.h"

#include <cmath>
#include <map>

namespace zentor::MdlTradeManager {

namespace {

using detail::divide;

double rateOf(const TaxTableEntry& t) {
    return t.Scheme == TaxScheme::Turnover ? t.TaxPercent + t.Brokerage : t.TaxPercent;
}

// Tax and brokerage of closing an open position now, in rupees: m units bought (or sold) at the
// average price and closed at the last price.
double openPositionCharges(const TaxTableEntry& t, const TradeManagerEntry& e, double units, double average,
                           double last) {
    const double percentPart = (units * average + units * last) * rateOf(t) / 100;
    double fee = 0;
    if (t.Scheme == TaxScheme::Lot) {
        fee = basic::roundHalfEven(divide(units * e.LotMultiplier, e.LotSize)) * 2 * t.Brokerage;
    } else if (t.Scheme == TaxScheme::Order) {
        fee = static_cast<double>(e.OpenOrderCount) * 2 * t.Brokerage;
    }
    return fee + percentPart;
}

// The total adds the entries' exact paise and rounds once: the rows' whole rupees, each rounded
// apart, drift a rupee from the fills for every two halves. The day limits act on the figure the
// status bar shows, which is this one.
struct LiveTotals {
    bool besideLive = false;
    std::int64_t livePaise = 0;
    PerExchange<std::int32_t> open;
    std::int32_t managed = 0;
    std::int32_t inUse = 0;
    std::int32_t robotsOn = 0;
};

// Values one entry; adds it to the totals when given.
void valueEntry(const TradeManagerServices& services, TradeManagerEntry& e, LiveTotals* totals) {
    // An entry whose symbol the master dropped is valued at the last price it kept, so that it
    // stays in the day's figures as the trader last saw it.
    const double price =
        SymbolDropped(e.ScripID) ? e.LTP : SymbolOf(services.quotes, e.ScripID).LastPrice;
    const double last = basic::roundHalfEven(price, 2);
    if (e.NetQty > 0 && e.PositionOpen) {
        e.MtoMQty = std::abs(basic::checkedMul32(e.NetQty, e.LotMultiplier));
        e.MtoMPrice = e.NetPrice;
        if (price > 0) e.LTP = last;
        const double units = e.MtoMQty;
        const bool buy = e.NetSide == QLatin1String("BUY");
        const bool sell = e.NetSide == QLatin1String("SELL");
        if ((buy || sell) && e.MtoMPrice > 0 && last > 0) {
            const double charges =
                openPositionCharges(TaxOf(services, e.ScripID), e, units, e.MtoMPrice, last);
            const std::int64_t chargesPaise = PaiseOf(charges);
            e.MtoMPaise = MarkPaise(buy, units, e.MtoMPrice, last);
            e.NetMtoMPaise = e.MtoMPaise - chargesPaise;
            e.MtoMCharges = RupeesOfPaise(chargesPaise);
            e.MtoM = RupeesOfPaise(e.MtoMPaise);
            e.NetMtoM = basic::checkedAdd32(e.MtoM, -static_cast<std::int64_t>(e.MtoMCharges));
        } else {
            e.MtoMCharges = 0;
            e.MtoM = 0;
            e.NetMtoM = 0;
            e.MtoMPaise = 0;
            e.NetMtoMPaise = 0;
        }
        if (totals) {
            // Beside the broker's trades a paper position is valued on its row and left out of the
            // day's figure, which is the broker's alone.
            if (!(totals->besideLive && !e.PositionAtBroker))
                totals->livePaise += services.settings.NetTaxOn ? e.NetMtoMPaise : e.MtoMPaise;
            // A position left at the broker while the account is disconnected is no position the
            // square-off could close now: counting it would square off again every two seconds.
            std::int32_t* count = totals->open.find(e.Exchange);
            if (count && !PositionLeftAtBroker(services.state, e)) ++*count;
            ++totals->managed;
        }
    } else if (price > 0) {
        e.LTP = last;
    }
    if (totals && e.InUse) {
        ++totals->inUse;
        if (e.RobotTradeOn) ++totals->robotsOn;
    }
}

}  // namespace

void GetLiveNetPLDetails(const TradeManagerServices& services, bool onlyOne, std::int32_t tradeManagerId) {
    TradeManagerState& state = services.state;
    try {
        if (onlyOne) {
            // Element 0 is "no entry": there is nothing to value.
            if (tradeManagerId == 0) return;
            valueEntry(services, state.at(tradeManagerId), nullptr);
            return;
        }
        LiveTotals totals;
        totals.besideLive = state.BesideLive();
        for (std::int32_t i = 1; i <= state.upperBound(); ++i) valueEntry(services, state.at(i), &totals);

        state.LiveNetPL = RupeesOfPaise(totals.livePaise);
        state.LiveNetPaise = totals.livePaise;
        state.OpenPositionCounts = totals.open;
        state.ManagedPositionCount = totals.managed;

        const RobotSettings& rs = services.settings;
        if (rs.OrderManagingLimitOn) {
            if (state.ManagedPositionCount == rs.OrderManagingLimit && !state.OrderManagingLimitShown) {
                const QString text =
                    QString::number(state.ManagedPositionCount) +
                    QStringLiteral(" - ORDER MANAGING LIMIT REACHED, New orders not allowed.");
                services.eventLog.LogEvent(text, static_cast<std::uint32_t>(rs.StopLossTextColor));
                services.statusBar.SetPanelText(1, text);
                state.OrderManagingLimitShown = true;
            } else if (state.ManagedPositionCount < rs.OrderManagingLimit) {
                state.OrderManagingLimitShown = false;
            }
        }
        services.statusBar.SetPanelText(8, basic::numberToTextWithSign(state.ManagedPositionCount));
        services.statusBar.SetPanelText(
            7, QString::number(totals.robotsOn) + QStringLiteral(" : ") + QString::number(totals.inUse));
    } catch (const BasicError& error) {
        services.LogFailure(QStringLiteral("GetLiveNetPLDetails"), error.description(), error.number());
    }
}

std::int64_t PaiseOf(double rupees) {
    const double paise = basic::roundHalfEven(rupees * 100.0);
    // 2^53 paise is far beyond any figure of a day; beyond it the 32-bit rupees fail anyway.
    if (!std::isfinite(paise) || std::fabs(paise) > 9.0e15) throw BasicError::overflow();
    return static_cast<std::int64_t>(paise);
}

std::int32_t RupeesOfPaise(std::int64_t paise) {
    std::int64_t rupees = paise / 100;
    const std::int64_t rest = paise % 100;  // the sign of paise
    if (rest > 50 || (rest == 50 && rupees % 2 != 0)) ++rupees;
    if (rest < -50 || (rest == -50 && rupees % 2 != 0)) --rupees;
    return basic::toInt32(static_cast<double>(rupees));
}

std::int32_t WholeRupeesOf(double amount) { return RupeesOfPaise(PaiseOf(amount)); }

std::int64_t MarkPaise(bool buy, double units, double average, double price) {
    const std::int64_t held = PaiseOf(units * average);
    const std::int64_t now = PaiseOf(units * price);
    return buy ? now - held : held - now;
}

void GetFixedNetPLDetails(const TradeManagerServices& services, std::span<const RealisedRow> rows) {
    TradeManagerState& state = services.state;
    try {
        // The figures are summed in paise and rounded once to whole rupees: rounding each row
        // first (halves to even) and adding the rounded rows drifts a rupee from the broker's
        // figure for every two rows that end in a half.
        struct Sums {
            std::int64_t tax = 0;
            std::int64_t pl = 0;
        };
        // An entry's broker trips and its paper trips beside them, apart.
        struct EntrySums {
            Sums broker;
            Sums paper;
        };
        Sums total;
        std::map<std::int32_t, EntrySums> perEntry;
        for (const RealisedRow& row : rows) {
            if (!row.HasRequest) continue;
            const double m = row.LotMultiplier;
            const std::int32_t i =
                FindTradeManagerEntry(state, row.ScripID, row.Exchange, row.InstName, row.ExpiryDate);
            const TaxTableEntry& t = TaxOf(services, row.ScripID);
            const double bought = m * row.BuyQty * row.BuyAvgPrice;
            const double sold = m * row.SellQty * row.SellAvgPrice;
            const double percentPart = (bought + sold) * rateOf(t) / 100;
            double fee = 0;
            if (t.Scheme == TaxScheme::Lot) {
                fee = basic::roundHalfEven(
                          divide((static_cast<double>(row.SellQty) + row.BuyQty) * m, row.LotSize)) *
                      t.Brokerage;
            } else if (t.Scheme == TaxScheme::Order) {
                fee = static_cast<double>(row.RequestCount) * t.Brokerage;
            }
            const std::int64_t tax = PaiseOf(fee + percentPart);
            const std::int64_t pl = PaiseOf(sold) - PaiseOf(bought);
            if (!row.Paper) {
                total.tax += tax;
                total.pl += pl;
            }
            // Rows of no entry belong to element 0, which is never written.
            if (i != 0) {
                EntrySums& sums = perEntry[i];
                Sums& place = row.Paper ? sums.paper : sums.broker;
                place.tax += tax;
                place.pl += pl;
            }
        }
        for (const auto& [i, sums] : perEntry) {
            TradeManagerEntry& e = state.at(i);
            e.BookedCharges = RupeesOfPaise(sums.broker.tax);
            e.BookedPL = RupeesOfPaise(sums.broker.pl);
            e.BookedNetPL = RupeesOfPaise(sums.broker.pl - sums.broker.tax);
            e.PaperBookedCharges = RupeesOfPaise(sums.paper.tax);
            e.PaperBookedPL = RupeesOfPaise(sums.paper.pl);
            e.PaperBookedNetPL = RupeesOfPaise(sums.paper.pl - sums.paper.tax);
        }
        state.FixedNetPaise = services.settings.NetTaxOn ? total.pl - total.tax : total.pl;
        state.FixedNetPL = RupeesOfPaise(state.FixedNetPaise);
    } catch (const BasicError& error) {
        services.LogFailure(QStringLiteral("GetFixedNetPLDetails"), error.description(), error.number());
    }
}

std::int64_t StockPL(const TradeManagerState& state, const TradeManagerEntry& e, bool netTax) {
    const bool onPaper = state.BesideLive() && !e.PositionAtBroker;
    const std::int32_t booked = onPaper ? (netTax ? e.PaperBookedNetPL : e.PaperBookedPL)
                                        : (netTax ? e.BookedNetPL : e.BookedPL);
    return static_cast<std::int64_t>(booked) + (netTax ? e.NetMtoM : e.MtoM);
}

}  // namespace zentor::MdlTradeManager

namespace zentor {

void TradeManagerState::SetDayNetPL() { DayNetPL = MdlTradeManager::RupeesOfPaise(LiveNetPaise + FixedNetPaise); }

}  // namespace zentor
