#pragma once

// The option-spread portfolio engine: the step of one portfolio (initialisation, the break of the
// stage's band, the stage's result, pause or advance and report, the re-based band, the restart of
// a closed stage), the strike swap and stage adjustment that opens the next stage, and the leg
// orders that bring the legs' positions to the stage's quantities.
//
// The portfolio window's 500 ms tick drives it (`Tick`): it copies the last prices, steps every
// running portfolio, then runs the swap and adjustment pass and, when orders are due, the leg
// orders. Everything runs on the user-interface thread; the engine keeps no state of its own
// beyond the switches of `TAVOState`.
//
// Failures: every action of a procedure runs on its own. A failing action writes one line to the
// error log ("modTAVO>" + procedure + ">> : " + description + ",ErrNo: " + number) and is skipped;
// the procedure goes on with the next action. A test that cannot be evaluated counts as false, so
// no order, position or flag ever follows from a value that could not be read. A callee that fails
// (no strikes, no transaction, no legs, no quantities) stops the portfolio with one event-log line
// instead of letting it run on a stage it could not build.

#include <QString>
#include <cstdint>
#include <functional>
#include <utility>

namespace zentor {

class OrderPort;
class TAVOState;
struct TAVOPortfolio;
struct TAVOServices;
struct TradeManagerServices;

struct PortfolioEngineServices {
    // The portfolios and tables with the record procedures' services (strikes, transactions,
    // legs, quantities, extend sums).
    const TAVOServices& tavo;
    // The trade manager's services: the legs' live profit and loss.
    const TradeManagerServices& trade;
    OrderPort& orders;
    // MdlRobotManager.IsStopNewOrderTime and IsTradingTime for an exchange.
    std::function<bool(const QString&)> isStopNewOrderTime;
    std::function<bool(const QString&)> isTradingTime;
    // ShellState.AppHalted: shutdown has begun.
    std::function<bool()> appHalted;
};

class PortfolioEngine {
public:
    explicit PortfolioEngine(PortfolioEngineServices services) : s_(std::move(services)) {}

    // One tick of the portfolio window's timer, without the grid: unless the program is halting,
    // each active portfolio gets the last prices of its underlying and legs and, once the NFO
    // session has been found open and while it is running, its step; then the swap and adjustment
    // pass and the leg orders. While the session has not yet been found open, the tick only asks
    // whether it is (from then on it is not asked again). `refreshRow` (may be empty) is called for
    // every portfolio, active or not, once an active one's last prices are copied and before its
    // step, so a grid shows the state before the step. Gives the number of steps run.
    std::int32_t Tick(const std::function<void(std::int32_t)>& refreshRow = {});

    // TAVOOptionSpreedProcess: the step of portfolio `portfolioId`.
    void TAVOOptionSpreedProcess(std::int32_t portfolioId);
    // TAVOExcuiteOrderProcess: the strike swap and stage adjustment of every portfolio.
    void TAVOExcuiteOrderProcess();
    // TAVOExecuteOrders: the leg orders of every portfolio (closing first, then BUY and SELL
    // entries and additions before the stop-new-order time).
    void TAVOExecuteOrders();

private:
    PortfolioEngineServices s_;
};

// Texts the engine writes in more than one place.
namespace PortfolioEngineText {
// "( PortfolioID: n; CALL: strike @ price | PUT: strike @ price)" with the legs' last prices
// rounded to 2 decimals.
QString LegsLine(const TAVOPortfolio& p, double callPrice, double putPrice);
}  // namespace PortfolioEngineText

}  // namespace zentor
