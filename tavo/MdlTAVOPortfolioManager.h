#pragma once

// The record procedures of the portfolio engine: stage transactions, stage quantities, the extend
// sums and stage report, strike selection with the option lookups, and the trade-manager legs.
// The engine step calls them on the user-interface thread inside the portfolio window's timer.
//
// Each procedure traps its failures step by step (one error-log line, "modTAVO>" + its name) and
// always returns. Where a procedure answers with a Boolean, the answer says whether it did its
// work; the engine checks it and stops a portfolio that cannot go on.

#include <QString>
#include <cstdint>

namespace zentor {
struct TAVOServices;
}

namespace zentor::MdlTAVOPortfolioManager {

// Appends the portfolio's next stage transaction, numbered by its position, with the portfolio's
// identity, stage counters and option symbols. True when the newest transaction now stands at
// `TransCount`, numbered and valid. An index below 1 changes nothing.
bool TAVOAddPortfolioTrans(const TAVOServices& services, std::int32_t index);

// Writes the stage's call and put quantities (the portfolio's table at its `StageNo`, in units of
// the legs' lots) into the newest transaction and into the legs' trade-manager entries, by pattern,
// order type and stage state (0 or 1: side A to the call; 2: side A to the put). True when the four
// quantities were written; false when nothing or only part could be (no such table or stage, no
// newest transaction, a leg without an entry, a product beyond 32 bits, a pattern or order type
// that has no quantities).
bool TAVOAddIncrmntTableQty(const TAVOServices& services, std::int32_t index, std::int32_t stageState);

// The sum of `StageNetQty` over the portfolio's valid transactions; 0 for an index below 1 or one
// that names no portfolio.
std::int32_t TAVOQtyExtendSumOfStageQty(const TAVOServices& services, std::int32_t index);
// "1 @ 75 | 2 @ -25 | " : each valid transaction's number and `StageNetQty`; empty for an index
// below 1 or one that names no portfolio.
QString TAVOQtyExtendReportStageQty(const TAVOServices& services, std::int32_t index);

// Chooses the call and put strikes from the price by moneyness, strike step and offset, and looks
// the two options up. True when both were found (`InitStrikesDone` is then set); otherwise the
// portfolio stops with "Strike not found in ..." in the event log and the status bar, or nothing
// happens at all when the price is 0 or below, the prices are not taken yet or the strikes are
// already chosen (false).
bool TAVOStrickeSelection(const TAVOServices& services, std::int32_t index, std::int32_t price);
// The option's symbol number by underlying name, strike and option type; 0 when none.
std::int32_t GetStrikeToScripCode(const TAVOServices& services, const QString& name, std::int32_t strike,
                                  const QString& optionType);
// The underlying's symbol number (an index or an index future) by name; 0 when none.
std::int32_t GetScripNameToScripCodeFUTIDX(const TAVOServices& services, const QString& name);

// Puts both legs into the trade manager, each on an entry of its own, set up as portfolio legs and
// linked as a pair. True when both legs have their entries; otherwise the portfolio is stopped
// with one red line (a leg whose option already has an entry in use is refused as a duplicate).
bool TAVOAddScripToTradeManager(const TAVOServices& services, std::int32_t index);
// Moves both legs' entries to the newly chosen options after a strike swap. True when both legs now
// hold their new options; otherwise the portfolio is stopped with one red line.
bool TAVOModifyScripToTradeManager(const TAVOServices& services, std::int32_t index);

}  // namespace zentor::MdlTAVOPortfolioManager
