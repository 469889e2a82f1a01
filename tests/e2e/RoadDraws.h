#pragma once

// What a random road day trades with, drawn from its seed apart from its steps (so a seed's steps
// do not shift when a draw is added): the broker among the four the simulator plays, one or two
// contracts to chart (an NFO index future or index option, an NSE stock, an MCX future) in a few
// lots, and the trading settings' product of each exchange. The order type is MARKET: the trading
// settings offer LIMIT and refuse it ("LIMIT order not supported on this version").

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace zentor {
class QuoteStore;
struct RobotSettings;
}  // namespace zentor

namespace zentor::e2e {

enum class ContractKind { NfoFuture, NfoOption, NseEquity, McxFuture };

struct ContractDraw {
    ContractKind kind = ContractKind::NfoFuture;
    int pick = 0;  // which contract of its kind (an underlying, a stock, a commodity, a call or put)
    int lots = 1;
};

struct RoadDraws {
    std::int16_t brokerId = 9;
    std::vector<ContractDraw> contracts;  // one, or two on two symbols
    QString nseProduct, nfoProduct, optProduct, mcxProduct;
    QString orderType = QStringLiteral("MARKET");

    // The day's draws of `seed`.
    static RoadDraws ForSeed(std::uint64_t seed);
    // A day whose first run trades MCX's evening session: the first chart, the one the trader's hand
    // works on, is an MCX future (the second chart's, when it is one; else the first is made one).
    void mcxFirst();

    // The contract of a draw in the program's symbol master: the near expiry of its kind, an
    // option at the middle strike of its chain; 0 when the master has none.
    static std::int32_t ScripOf(QuoteStore& quotes, const ContractDraw& draw);
    // The settings' products and order types of the four exchanges.
    void applyTo(RobotSettings& settings) const;
    // "Nuvama, NFO NIFTY26DECFUT 2 lots (NRML) + NSE INFY-EQ 1 lot (CNC), MARKET", the contracts
    // named by their trading symbols in `quotes`.
    QString text(QuoteStore& quotes) const;
    // The product the settings give an order of the contract.
    QString productOf(const ContractDraw& draw) const;
};

}  // namespace zentor::e2e
