/*
 * Turns one seed into a repeatable trading day and resolves it against whichever symbol master is
 * loaded. ForSeed draws only numbers and product names, with no look at the master, and mcxFirst
 * may then reorder or change the contracts. ScripOf later maps a draw to a symbol number, so the
 * same draw can name another contract once the master changes. applyTo copies the products and the
 * order type into the settings, while text resolves each draw again to describe the day.
 */
#include "tests/e2e/RoadDraws.h"

#include "marketdata/QuoteStore.h"
#include "orders/BrokerTable.h"
#include "settings_store/RobotSettings.h"
#include "tests/e2e/RoadFixture.h"

#include <algorithm>
#include <map>
#include <random>

namespace zentor::e2e {

namespace {

// The order is part of what a seed means: moving an entry changes the broker of existing seeds.
// The count must match the pick(4) that indexes it.
const std::int16_t kBrokers[] = {BrokerIds::Flattrade, BrokerIds::Zebu, BrokerIds::BNRathi, BrokerIds::Nuvama};

// The symbols of the master that are contracts of the kind, by their number.
bool ofKind(const SymbolRecord& s, ContractKind kind) {
    switch (kind) {
        case ContractKind::NfoFuture: return s.Exchange == QLatin1String("NFO") && s.InstrumentType == QLatin1String("FUTIDX");
        case ContractKind::NfoOption: return s.Exchange == QLatin1String("NFO") && s.InstrumentType == QLatin1String("OPTIDX");
        case ContractKind::NseEquity: return s.Exchange == QLatin1String("NSE") && s.InstrumentType == QLatin1String("EQ");
        case ContractKind::McxFuture: return s.Exchange == QLatin1String("MCX") && s.InstrumentType == QLatin1String("FUTCOM");
    }
    return false;
}

QString lotsText(int lots) { return QString::number(lots) + (lots == 1 ? QStringLiteral(" lot") : QStringLiteral(" lots")); }

}  // namespace

// The order of the pick calls fixes the result, so a draw added in the middle changes the later
// ones for the same seed. The engine's sequence is set by the C++ standard but the distribution's
// is not, so another standard library may draw another day.
RoadDraws RoadDraws::ForSeed(std::uint64_t seed) {
    // A generator of the draws alone: the day's steps keep their own.
    std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ULL + 0x5EED);
    const auto pick = [&](int below) { return std::uniform_int_distribution<int>(0, below - 1)(rng); };
    RoadDraws d;
    d.brokerId = kBrokers[pick(4)];
    const int charts = pick(4) == 0 ? 2 : 1;
    for (int i = 0; i < charts; ++i) {
        ContractDraw c;
        c.kind = static_cast<ContractKind>(pick(4));
        c.pick = pick(1000);
        c.lots = 1 + pick(3);
        // The second chart is of another symbol: another underlying, stock or commodity.
        if (i == 1 && c.kind == d.contracts[0].kind) c.pick = d.contracts[0].pick + 1 + pick(3);
        d.contracts.push_back(c);
    }
    // All four products are drawn whatever kinds the contracts have, so applyTo has a value for
    // each.
    d.nseProduct = pick(2) == 0 ? QStringLiteral("MIS") : QStringLiteral("CNC");
    d.nfoProduct = pick(2) == 0 ? QStringLiteral("NRML") : QStringLiteral("MIS");
    d.optProduct = pick(2) == 0 ? QStringLiteral("NRML") : QStringLiteral("MIS");
    d.mcxProduct = pick(2) == 0 ? QStringLiteral("NRML") : QStringLiteral("MIS");
    return d;
}

void RoadDraws::mcxFirst() {
    // Only the kind changes in the else case; the pick and lots stay, as ScripOf fits any pick to
    // the new kind's underlyings.
    if (contracts.size() > 1 && contracts[1].kind == ContractKind::McxFuture)
        std::swap(contracts[0], contracts[1]);
    else
        contracts[0].kind = ContractKind::McxFuture;
}

std::int32_t RoadDraws::ScripOf(QuoteStore& quotes, const ContractDraw& draw) {
    // The nearest expiry of each underlying (its scrip name's first word for a derivative), then
    // the underlying the draw picks.
    std::map<QString, std::vector<std::int32_t>> byUnderlying;
    std::map<QString, QString> nearest;  // underlying -> its nearest expiry date
    // Symbol numbers start at 1, which leaves 0 free to mean no contract.
    for (std::int32_t i = 1; i <= quotes.SymbolCount(); ++i) {
        const SymbolRecord& s = *quotes.SymbolAt(i);
        if (!ofKind(s, draw.kind)) continue;
        const QString underlying =
            draw.kind == ContractKind::NseEquity ? s.TradingSymbol : s.ScripName.section(u' ', 0, 0);
        const auto it = nearest.find(underlying);
        // An earlier expiry discards the symbols gathered for the later one. Equal expiries
        // accumulate, which is how an option's whole chain is kept. The dates are compared as
        // text.
        if (it == nearest.end() || s.ExpiryDate < it->second) {
            nearest[underlying] = s.ExpiryDate;
            byUnderlying[underlying].clear();
        }
        if (nearest[underlying] == s.ExpiryDate) byUnderlying[underlying].push_back(i);
    }
    if (byUnderlying.empty()) return 0;
    auto chosen = byUnderlying.begin();
    // The map is sorted by name, so the choice doesn't depend on the master's order: pick 14 of
    // four underlyings gives 14 % 4 = 2, the third name.
    std::advance(chosen, draw.pick % static_cast<int>(byUnderlying.size()));
    std::vector<std::int32_t>& ids = chosen->second;
    if (draw.kind != ContractKind::NfoOption) return ids.front();
    // A call or a put (by the draw) at the middle strike of the chain: at the money where the
    // simulator's index stands.
    const QString type = draw.pick / 7 % 2 == 0 ? QStringLiteral("CE") : QStringLiteral("PE");
    std::vector<std::int32_t> side;
    for (std::int32_t id : ids)
        if (quotes.SymbolAt(id)->OptionType == type) side.push_back(id);
    if (side.empty()) return 0;
    // Strikes are compared as numbers, since as text 9500 would sort after 10000.
    std::sort(side.begin(), side.end(), [&](std::int32_t a, std::int32_t b) {
        return quotes.SymbolAt(a)->StrikePrice.toDouble() < quotes.SymbolAt(b)->StrikePrice.toDouble();
    });
    // With an even count this is the upper of the two middle strikes: four strikes give index 2.
    return side[side.size() / 2];
}

void RoadDraws::applyTo(RobotSettings& settings) const {
    settings.NseProductType = nseProduct;
    settings.NfoProductType = nfoProduct;
    settings.OptProductType = optProduct;
    settings.McxProductType = mcxProduct;
    settings.NseOrderType = orderType;
    settings.NfoOrderType = orderType;
    settings.OptOrderType = orderType;
    settings.McxOrderType = orderType;
}

QString RoadDraws::productOf(const ContractDraw& draw) const {
    switch (draw.kind) {
        case ContractKind::NfoFuture: return nfoProduct;
        case ContractKind::NfoOption: return optProduct;
        case ContractKind::NseEquity: return nseProduct;
        case ContractKind::McxFuture: return mcxProduct;
    }
    return {};
}

QString RoadDraws::text(QuoteStore& quotes) const {
    QStringList parts;
    for (const ContractDraw& c : contracts) {
        const std::int32_t id = ScripOf(quotes, c);
        // A draw with no match is still listed, with its lots and product, instead of failing.
        const SymbolRecord* s = id > 0 ? quotes.SymbolAt(id) : nullptr;
        parts << (s ? s->Exchange + u' ' + s->TradingSymbol : QStringLiteral("(no contract)")) + u' ' +
                     lotsText(c.lots) + QStringLiteral(" (") + productOf(c) + u')';
    }
    return BrokerDisplayName(brokerId) + QStringLiteral(", ") + parts.join(QStringLiteral(" + ")) +
           QStringLiteral(", ") + orderType;
}

}  // namespace zentor::e2e
