#pragma once

// The portfolio commands of the portfolio window without its widgets: start and stop of one
// portfolio or of all, and the deletion of one. Start and stop switch the robot trading of the
// portfolio's legs in the trade manager once they exist; the engine acts on the changed flags at
// its next tick. The window finds a row's portfolio through the number in the row's "ID" cell and
// passes it here; a number that names no portfolio fails the command's step, which is logged.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace zentor {

class TradeManagerState;
struct TAVOPortfolio;
struct TAVOServices;

// True when the leg's trade-manager entry still belongs to the leg (it holds the leg's option) and
// holds a position, open or being built.
bool TAVOLegHoldsPosition(const TradeManagerState& state, std::int32_t tradeManagerId, std::int32_t scripId);
bool TAVOPortfolioHoldsPosition(const TradeManagerState& state, const TAVOPortfolio& portfolio);

namespace TAVOPortfolioCommands {

// The failure lines' prefixes.
inline constexpr const char* kDeletePrefix = "TAVTFrm>>mnuDelete_Click : ";
inline constexpr const char* kStartPrefix = "TAVTFrm>mnuStart_Click : ";
inline constexpr const char* kStopPrefix = "TAVTFrm>mnuStop_Click : ";
inline constexpr const char* kStartAllPrefix = "TAVTFrm>mnuStartALL_Click : ";
inline constexpr const char* kStopAllPrefix = "TAVOFrm>mnuStopALL_Click>> : ";

// Start (`run` true) or Stop of portfolio `portfolioId`: `Running`, then the robot trading of both
// legs when they exist. `prefix` names the command in the error log.
void SetRunning(const TAVOServices& services, std::int32_t portfolioId, bool run, const QString& prefix);

// Start ALL / Stop ALL over the portfolios of the grid's rows (the numbers read from their "ID"
// cells): each active one is started or stopped as above; inactive ones are passed over.
void SetAllRunning(const TAVOServices& services, const std::vector<std::int32_t>& rowPortfolios, bool run);

// What Delete must do before it deletes.
enum class TAVODeleteStep {
    Nothing,        // no such portfolio, or it runs: nothing happens and nothing is said
    SquareOffFirst, // a leg holds a position: the trader is told to square off first
    Ask,            // ask whether to delete (and, with transactions, a second time)
};
TAVODeleteStep DeleteStepOf(const TAVOServices& services, std::int32_t portfolioId);
// The message of `SquareOffFirst`: its title and text.
QString SquareOffFirstTitle();
QString SquareOffFirstText(const TAVOPortfolio& portfolio);

// Deletes portfolio `portfolioId` after the trader confirmed: it leaves the list (its position
// stays) and its legs leave the trade manager. Refuses (false) as `DeleteStepOf` would.
bool Delete(const TAVOServices& services, std::int32_t portfolioId);

}  // namespace TAVOPortfolioCommands

}  // namespace zentor
