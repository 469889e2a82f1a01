/*
 * Keeps the portfolio and increment-table lists, both 1-based with an unused element at position
 * 0. Positions serve as identities, so portfolios are appended or dropped all together, and a
 * symbol master reload rewrites the symbol numbers inside the records in place.
 */
#include "tavo/TAVOState.h"

#include "marketdata/QuoteStore.h"
#include "marketdata/SymbolRenumbering.h"

#include <utility>

namespace zentor {

TAVOPortfolioTrans* TAVOPortfolio::newestTransaction() {
    // With TransCount 2 the list must have exactly 3 elements, and element 2 must carry number 2
    // and be valid.
    if (TransCount < 1 || transactionsUpperBound() != TransCount) return nullptr;
    TAVOPortfolioTrans& t = Transactions[static_cast<std::size_t>(TransCount)];
    return t.TransNo == TransCount && t.Valid ? &t : nullptr;
}

const TAVOPortfolioTrans* TAVOPortfolio::newestTransaction() const {
    return const_cast<TAVOPortfolio*>(this)->newestTransaction();
}

TAVOState::TAVOState() : TAVOPortfolios(1), TAVOIncrementTables(1) {}

TAVOPortfolio& TAVOState::at(std::int32_t index) {
    if (index < 0 || index > upperBound()) throw BasicError::subscriptOutOfRange();
    return TAVOPortfolios[static_cast<std::size_t>(index)];
}

const TAVOPortfolio& TAVOState::at(std::int32_t index) const { return const_cast<TAVOState*>(this)->at(index); }

std::int32_t TAVOState::AppendPortfolio(TAVOPortfolio portfolio) {
    const std::int32_t position = upperBound() + 1;
    // The number, transactions and count the caller passed are overwritten. The push_back below
    // may move the list, so references from at() do not survive an append.
    portfolio.PortfolioID = position;
    portfolio.Transactions.assign(1, TAVOPortfolioTrans{});
    portfolio.TransCount = 0;
    TAVOPortfolios.push_back(std::move(portfolio));
    return position;
}

void TAVOState::ResetPortfolios() { TAVOPortfolios.assign(1, TAVOPortfolio{}); }

const TAVOIncrementTable* TAVOState::tableAt(std::int32_t tableId) const {
    if (tableId < 1 || tableId > tablesUpperBound()) return nullptr;
    return &TAVOIncrementTables[static_cast<std::size_t>(tableId)];
}

std::int32_t TAVOState::FindTable(const QString& pattern, const QString& tableName) const {
    const QString wantedPattern = pattern.toUpper();
    const QString wantedName = tableName.toUpper();
    // Every string contains the empty one, so an empty pattern would match any table of that name.
    if (wantedPattern.isEmpty() || wantedName.isEmpty()) return 0;
    for (std::int32_t i = 1; i <= tablesUpperBound(); ++i) {
        const TAVOIncrementTable& t = TAVOIncrementTables[static_cast<std::size_t>(i)];
        // The pattern need only occur within the key, while the name must match whole; the lowest
        // index wins.
        if (t.Pattern.toUpper().contains(wantedPattern) && t.TableName.toUpper() == wantedName) return i;
    }
    return 0;
}

std::vector<std::int32_t> TAVOState::RebindToMaster(const SymbolRenumbering& renumbering) {
    std::vector<std::int32_t> dropped;
    for (std::int32_t i = 1; i <= upperBound(); ++i) {
        TAVOPortfolio& p = TAVOPortfolios[static_cast<std::size_t>(i)];
        const std::int32_t old = p.UnderlyingScripId;
        p.UnderlyingScripId = renumbering.Rebound(old);
        p.CallScripId = renumbering.Rebound(p.CallScripId);
        p.PutScripId = renumbering.Rebound(p.PutScripId);
        for (TAVOPortfolioTrans& t : p.Transactions) {
            t.UnderlyingScripId = renumbering.Rebound(t.UnderlyingScripId);
            t.CallScripId = renumbering.Rebound(t.CallScripId);
            t.PutScripId = renumbering.Rebound(t.PutScripId);
        }
        // A negative number marks a dropped instrument. Testing the old number too reports a
        // portfolio only at the load that dropped it, not at later ones.
        if (old > 0 && p.UnderlyingScripId < 0) dropped.push_back(i);
    }
    return dropped;
}

}  // namespace zentor
