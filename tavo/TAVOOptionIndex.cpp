/*
 * Turns one pass over the symbol store into three hash tables, so that choosing a strike costs a
 * few lookups instead of a scan. Build fills them in rising symbol number, and FindOption relies
 * on that order when it takes the last number of a list or searches a list by halves. After Clear
 * and before the next Build, both lookups answer 0.
 */
#include "tavo/TAVOOptionIndex.h"

#include "marketdata/QuoteStore.h"

#include <algorithm>
#include <limits>

namespace zentor {

QString TAVOOptionIndex::optionKey(const QString& name, const QString& optionType, const QString& strike) {
    // The unit separator cannot occur in a master text, so the three parts never run together.
    return name + QChar(0x1F) + optionType + QChar(0x1F) + strike;
}

void TAVOOptionIndex::Clear() {
    options_.clear();
    altNames_.clear();
    underlyings_.clear();
    built_ = false;
}

void TAVOOptionIndex::Build(const QuoteStore& quotes) {
    Clear();
    const auto symbols = quotes.Symbols();
    const std::int32_t count = quotes.SymbolCount();
    for (std::int32_t n = 1; n <= count; ++n) {
        const SymbolRecord& s = symbols[static_cast<std::size_t>(n)];
        // The pair number indexes the symbol array on the next line, so it is checked against the
        // store first.
        if (s.PairID != 0 && quotes.IsSymbol(s.PairID))
            altNames_[s.ScripName].push_back({n, symbols[static_cast<std::size_t>(s.PairID)].ScripName});
        if (!s.OptionType.isEmpty()) options_[optionKey(s.ScripName, s.OptionType, s.StrikePrice)].push_back(n);
        if ((s.InstrumentType == QLatin1String("INDEX") || s.InstrumentType == QLatin1String("FUTIDX")) &&
            !underlyings_.contains(s.ScripName))
            underlyings_.insert(s.ScripName, n);
    }
    built_ = true;
}

std::int32_t TAVOOptionIndex::highestIn(const std::vector<std::int32_t>& numbers, std::int32_t from,
                                        std::int32_t below) {
    // With the numbers 5, 9 and 14, `from` 6 and `below` 14, the search stops at 14 and the step
    // back gives 9; with `from` 10 that 9 lies too low and the result is 0.
    auto it = std::lower_bound(numbers.begin(), numbers.end(), below);
    if (it == numbers.begin()) return 0;
    --it;
    return *it >= from ? *it : 0;
}

std::int32_t TAVOOptionIndex::FindOption(const QString& name, std::int32_t strike, const QString& optionType) const {
    if (optionType.isEmpty()) return 0;
    const QString strikeText = QString::number(strike);
    std::int32_t best = 0;
    if (auto it = options_.constFind(optionKey(name, optionType, strikeText)); it != options_.cend() && !it->empty())
        best = it->back();
    // Alternative names hold over disjoint stretches of the store; from the last stretch backwards
    // the first match is the highest one.
    if (auto alt = altNames_.constFind(name); alt != altNames_.cend()) {
        const std::vector<AltSupplier>& suppliers = *alt;
        std::int32_t below = std::numeric_limits<std::int32_t>::max();
        for (auto s = suppliers.rbegin(); s != suppliers.rend(); ++s) {
            if (auto it = options_.constFind(optionKey(s->name, optionType, strikeText)); it != options_.cend()) {
                const std::int32_t found = highestIn(*it, s->from, below);
                if (found != 0) {
                    best = std::max(best, found);
                    break;
                }
            }
            // A stretch ends just before the next supplier: suppliers at 10 and 40 cover 10 to 39
            // and 40 upwards.
            below = s->from;
        }
    }
    return best;
}

std::int32_t TAVOOptionIndex::FindUnderlying(const QString& name) const { return underlyings_.value(name, 0); }

}  // namespace zentor
