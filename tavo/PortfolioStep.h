#pragma once

// One step of one portfolio (engine sources only): the frame, the initialisation pass, the break
// of the band with its direction, the stage's result, pause or advance, the report, the close and
// re-base, and the restart of a closed stage. The working values live for one step.

#include "tavo/PortfolioEngine.h"
#include "tavo/PortfolioEngineRule.h"

namespace zentor {

class PortfolioStep {
public:
    PortfolioStep(PortfolioEngineServices& services, std::int32_t portfolioId);
    void run();

private:
    TAVOPortfolio& p() { return s_.tavo.tavo.at(id_); }
    TAVOPortfolioTrans& current() { return tavo_engine::transAt(p(), cur_); }
    TradeManagerEntry& leg(std::int32_t tradeManagerId) {
        return tavo_engine::legEntry(s_.tavo, tradeManagerId);
    }
    void log(const QString& text) { s_.tavo.LogNotice(text); }
    // Stops a portfolio a callee could not serve, with one line, unless the callee already
    // stopped it (and said why).
    void stop(const QString& text);

    void initialise();
    bool waitsForPrice();
    bool breakDue();
    void openBreak();
    void stageResult();
    void pauseOrAdvanceQty();
    void pauseOrAdvanceCombined();
    void tableEndAndCommit(bool storeNetPL);
    void pauseLine(bool profit, bool amount);
    void report();
    void closeStage();
    void restart();

    PortfolioEngineServices& s_;
    tavo_engine::Rule rule_;
    std::int32_t id_;

    // Working values of the step, 0 when it begins.
    std::int32_t cur_ = 0;
    bool qtyIdentical_ = false;
    std::int32_t stageValue_ = 0;
    std::int32_t stageLots_ = 0;
    std::int32_t newStage_ = 0;
    std::int32_t newPause_ = 0;
};

}  // namespace zentor
