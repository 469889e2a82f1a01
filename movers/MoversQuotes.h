#pragma once

// The quote store's records of a symbol number as the movers read them: nothing for a number the
// store does not hold.

#include "marketdata/QuoteStore.h"

namespace zentor {

inline const SymbolRecord* MoversSymbol(const QuoteStore& quotes, std::int32_t n) {
    return quotes.IsSymbol(n) ? &quotes.Symbols()[static_cast<std::size_t>(n)] : nullptr;
}

inline const QuoteRecord* MoversQuote(const QuoteStore& quotes, std::int32_t n) {
    return quotes.IsSymbol(n) ? &quotes.Quotes()[static_cast<std::size_t>(n)] : nullptr;
}

inline const SymbolHistoryInfo* MoversHistoryInfo(const QuoteStore& quotes, std::int32_t n) {
    return quotes.IsSymbol(n) && static_cast<std::size_t>(n) < quotes.SymbolHistory().size()
               ? &quotes.SymbolHistory()[static_cast<std::size_t>(n)]
               : nullptr;
}

}  // namespace zentor
