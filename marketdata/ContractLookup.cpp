#include "marketdata/ContractLookup.h"

#include "marketdata/QuoteStore.h"

#include <QHash>
#include <QMultiHash>

namespace zentor {

HeldContract ContractOfSymbol(const QuoteStore& store, std::int32_t n) {
    if (!store.IsSymbol(n)) return {};
    const SymbolRecord& s = store.Symbols()[static_cast<std::size_t>(n)];
    return {s.Exchange, s.Token, s.TradingSymbol};
}

std::int32_t FindContract(const QuoteStore& store, const HeldContract& contract) {
    return FindContracts(store, {contract}).front();
}

std::vector<std::int32_t> FindContracts(const QuoteStore& store, const std::vector<HeldContract>& contracts) {
    std::vector<std::int32_t> found(contracts.size(), 0);
    // The contracts sought by token: a master of the exchanges' size is walked without making a
    // key for every symbol.
    QMultiHash<std::int32_t, std::size_t> byToken;
    QHash<std::size_t, QString> keys;
    for (std::size_t i = 0; i < contracts.size(); ++i) {
        if (!contracts[i].Known()) continue;
        byToken.insert(contracts[i].Token, i);
        keys.insert(i, contracts[i].Key());
    }
    if (byToken.isEmpty()) return found;
    const auto symbols = store.Symbols();
    for (std::int32_t n = 1; n <= store.SymbolCount() && static_cast<std::size_t>(n) < symbols.size(); ++n) {
        const SymbolRecord& s = symbols[static_cast<std::size_t>(n)];
        if (!byToken.contains(s.Token)) continue;
        const QString key = HeldContract::KeyOf(s.Exchange, s.Token, s.TradingSymbol);
        for (auto it = byToken.constFind(s.Token); it != byToken.constEnd() && it.key() == s.Token; ++it) {
            // The first symbol of a contract wins, as every lookup by name does.
            if (found[it.value()] == 0 && keys.value(it.value()) == key) found[it.value()] = n;
        }
    }
    return found;
}

}  // namespace zentor
