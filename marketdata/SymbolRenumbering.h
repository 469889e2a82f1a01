#pragma once

// What a new symbol master did to the symbol numbers the program holds. A load numbers the symbols
// afresh (the n-th row is symbol n), so a number held across it (by a trade-manager entry, an order
// request, a net position, a profit-and-loss row) may now name another symbol, or none. A symbol is
// the same instrument when its exchange, token and trading symbol are the same (the exchange and
// trading symbol for a symbol without a token; an exchange gives an expired contract's token to a
// new one, so the token alone is not enough); that is how the held numbers are bound again after
// the load.
//
// A symbol the new master no longer has gets minus its old number: no symbol of the store has it,
// so nothing reads another symbol's price for it and it never meets the number of a living symbol,
// and everything that held the old number still finds the same holders by it. A later master that
// has the symbol again gives it back a number of its own.

#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

namespace zentor {

class QuoteStore;

class SymbolRenumbering {
public:
    // The instrument of a symbol, as the renumbering compares it.
    static QString KeyOf(const QString& exchange, std::int32_t token, const QString& tradingSymbol);

    // The keys of the store's symbols 1..SymbolCount, taken before a new master replaces them.
    static std::vector<QString> Snapshot(const QuoteStore& store);
    // The store's number of every instrument: the first of two rows of one instrument wins, as
    // every lookup by name does.
    static QHash<QString, std::int32_t> NumbersOf(const QuoteStore& store);

    // From the keys before the load and the store after it.
    SymbolRenumbering(std::vector<QString> before, const QuoteStore& after);

    // Tells the renumbering the instrument of a number it cannot know from the snapshot: a symbol an
    // earlier master dropped (a negative number), known from its holder's own copy.
    void RememberDropped(std::int32_t number, const QString& key);

    // The number a held number has after the load: the same instrument's new number; minus the old
    // number when the new master does not have it; the number unchanged when the snapshot does not
    // know it (0 stays 0).
    std::int32_t Rebound(std::int32_t old) const;
    // The new master no longer has the symbol the number held.
    bool Dropped(std::int32_t old) const { return Rebound(old) < 0; }

private:
    std::vector<QString> before_;             // by old number; element 0 blank
    QHash<std::int32_t, QString> dropped_;    // negative numbers, by their holders' copies
    QHash<QString, std::int32_t> after_;      // the first new number of every key
};

}  // namespace zentor
