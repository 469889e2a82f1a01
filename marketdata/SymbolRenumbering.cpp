/*
 * Carries symbol numbers across a master load in two lookups: old number to instrument key, then
 * key to new number. Snapshot must run before the load and the constructor after it, since each
 * reads the store's current rows. Keys of already negative numbers have to be registered before
 * Rebound can resolve them.
 */
#include "marketdata/SymbolRenumbering.h"

#include "base/HeldContract.h"
#include "marketdata/QuoteStore.h"

#include <utility>

namespace zentor {

QString SymbolRenumbering::KeyOf(const QString& exchange, std::int32_t token, const QString& tradingSymbol) {
    return HeldContract::KeyOf(exchange, token, tradingSymbol);
}

std::vector<QString> SymbolRenumbering::Snapshot(const QuoteStore& store) {
    // The filler at 0 keeps each key's index equal to its symbol number.
    std::vector<QString> keys(1);
    const auto symbols = store.Symbols();
    for (std::int32_t n = 1; n <= store.SymbolCount() && static_cast<std::size_t>(n) < symbols.size(); ++n) {
        const SymbolRecord& s = symbols[static_cast<std::size_t>(n)];
        keys.push_back(KeyOf(s.Exchange, s.Token, s.TradingSymbol));
    }
    return keys;
}

QHash<QString, std::int32_t> SymbolRenumbering::NumbersOf(const QuoteStore& store) {
    QHash<QString, std::int32_t> numbers;
    const auto symbols = store.Symbols();
    for (std::int32_t n = 1; n <= store.SymbolCount() && static_cast<std::size_t>(n) < symbols.size(); ++n) {
        const SymbolRecord& s = symbols[static_cast<std::size_t>(n)];
        const QString key = KeyOf(s.Exchange, s.Token, s.TradingSymbol);
        // QHash::insert replaces an existing value, so without this check the last duplicate row
        // would win.
        if (!numbers.contains(key)) numbers.insert(key, n);
    }
    return numbers;
}

SymbolRenumbering::SymbolRenumbering(std::vector<QString> before, const QuoteStore& after)
    : before_(std::move(before)), after_(NumbersOf(after)) {
    if (before_.empty()) before_.emplace_back();
}

void SymbolRenumbering::RememberDropped(std::int32_t number, const QString& key) {
    if (number < 0 && !dropped_.contains(number)) dropped_.insert(number, key);
}

std::int32_t SymbolRenumbering::Rebound(std::int32_t old) const {
    QString key;
    if (old > 0 && static_cast<std::size_t>(old) < before_.size()) {
        key = before_[static_cast<std::size_t>(old)];
    } else if (old < 0 && dropped_.contains(old)) {
        key = dropped_.value(old);
    } else {
        return old;
    }
    const auto found = after_.constFind(key);
    if (found != after_.constEnd()) return found.value();
    // A missing symbol 5 becomes -5, and a number already at -5 stays there; negating it again
    // would give 5, which may now be another symbol.
    return old > 0 ? -old : old;
}

}  // namespace zentor
