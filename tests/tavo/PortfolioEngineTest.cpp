// The engine step, the swap and adjustment pass and the leg orders on a scripted NIFTY, with an
// order desk that records the orders and fills them when told.

#include "tavo/MdlTAVOPortfolioManager.h"
#include "tavo/TAVOPortfolioCommands.h"
#include "tests/tavo/EngineScenario.h"

#include <gtest/gtest.h>

#include <memory>

namespace zentor::test {
namespace {

// True when `wanted` appear in `lines` in this order (other lines may stand between them).
bool engineInOrder(const QStringList& lines, const QStringList& wanted) {
    // Whole lines are compared. The search resumes one past the last hit, so a text listed twice
    // in `wanted` needs two lines, and an empty `wanted` is true.
    qsizetype at = 0;
    for (const QString& w : wanted) {
        at = lines.indexOf(w, at);
        if (at < 0) return false;
        ++at;
    }
    return true;
}

// A portfolio initialised at 22510 with both legs filled: call 22500 CE 50, put 22500 PE 25.
std::unique_ptr<EngineRig> engineFilledRig(const EnginePortfolioSetup& setup = {}) {
    // The rig lives on the heap because its members refer to one another: the market and desk hold
    // references into the rig and the engine's callback captures its address. Returning a pointer
    // leaves them all where they were built.
    auto rig = std::make_unique<EngineRig>();
    engineAddPortfolio(rig->w, setup);
    rig->tickAt(22510);
    // The tick sent requests 1 and 2; filling them gives the legs their positions at 100. No tick
    // has run since the fill, so a test's next tick is the first to see the legs held.
    rig->desk.fill();
    return rig;
}

// One tick must carry a new portfolio through prices, strikes, first transaction, legs and
// quantities, and then send the entries. The later ticks show that the entries are not sent twice.
TEST(PortfolioEngineInit, OneTickInitialisesTheStageAndEntersBothLegs) {
    EngineRig r;
    engineAddPortfolio(r.w, {});
    r.tickAt(22510);

    const TAVOPortfolio& p = r.portfolio();
    EXPECT_TRUE(p.InitPricesDone && p.InitStrikesDone && p.InitTransDone && p.InitLegsDone && p.QtyUpdated);
    EXPECT_EQ(p.LastUnderlyingPrice, 22510);
    EXPECT_EQ(p.BasePrice, 22510);
    // The band is the base price plus and minus the stage adjustment of 100: 22510 gives 22610 and
    // 22410.
    EXPECT_EQ(p.UpperBreakPrice, 22610);
    EXPECT_EQ(p.LowerBreakPrice, 22410);
    // At the money with a strike step of 50, 22510 lies nearest to 22500, so call and put share
    // that strike.
    EXPECT_EQ(p.CallStrike, 22500);
    EXPECT_EQ(p.PutStrike, 22500);
    EXPECT_EQ(p.OrderSide, QStringLiteral("BUY"));
    EXPECT_EQ(p.OrderSideID, 1);
    EXPECT_EQ(p.PrevOrderSideID, 1);
    EXPECT_TRUE(r.w.tavo.TAVOOrderProcessPending);
    ASSERT_EQ(p.TransCount, 1);
    EXPECT_EQ(r.trans(1).OrderState, TAVOOrderStates::Due);
    // Stage 0 of the table holds 2 lots for side A and 1 for side B; with a lot of 25 that is 50
    // calls and 25 puts.
    EXPECT_EQ(r.trans(1).CallBuyQty, 50);
    EXPECT_EQ(r.trans(1).PutBuyQty, 25);
    EXPECT_EQ(r.callLeg().Quantity, 50);
    EXPECT_EQ(r.putLeg().Quantity, 25);

    const QStringList lines = r.linesFrom(0);
    EXPECT_TRUE(engineInOrder(
        lines,
        {QStringLiteral("Initializing underlying price for algorithm execution @ 22510"),
         QStringLiteral("( PortfolioID: 1; Underlying: NIFTY; Moneyness: ATM; Strike: 0; Pattern: QIPL; "
                        "QtyIncTable: QIPL TYPE 1; Stage Pause: False; Stage Pause Type: PSP; Stage "
                        "Adj.Intrvl: 100; BUY/SELL: BUY)"),
         QStringLiteral("Automatically add stocks from the portfolio list to the Trade Manager"),
         QStringLiteral("( PortfolioID: 1; CALL: 22500 @ 100 | PUT: 22500 @ 100)"),
         QStringLiteral("Update the table with new incremental quantity details")}))
        << lines.join(QLatin1Char('\n')).toStdString();

    // The same tick enters both legs, each on its own entry.
    ASSERT_EQ(r.desk.sent.size(), 2u);
    // The call goes out before the put. Other tests rely on this order when they pick orders out
    // of `sent` by index.
    EXPECT_EQ(r.desk.sent[0].scrip, r.market.option(QStringLiteral("CE"), 22500));
    EXPECT_EQ(r.desk.sent[1].scrip, r.market.option(QStringLiteral("PE"), 22500));
    for (const auto& s : r.desk.sent) {
        EXPECT_EQ(s.side, QStringLiteral("BUY"));
        EXPECT_EQ(s.kind, OrderKinds::Entry);
    }
    // The desk numbers its requests from 1, and the stage keeps the number of each leg's entry.
    EXPECT_EQ(r.trans(1).CallOrderRequest, 1);
    EXPECT_EQ(r.trans(1).PutOrderRequest, 2);

    // While the entries wait, and once they are filled, nothing more is sent.
    r.tickAt(22520);
    // The fill stands between two ticks on purpose: the tick at 22520 meets waiting entries, the
    // one at 22530 meets held positions. Both prices lie inside the band, so neither is a reason
    // to trade.
    r.desk.fill();
    r.tickAt(22530);
    EXPECT_EQ(r.desk.sent.size(), 2u);
    EXPECT_EQ(r.callLeg().NetQty, 50);
    EXPECT_EQ(r.putLeg().NetQty, 25);
}

// With the price at 0 the four initial steps stay undone and nothing is logged, so a later tick
// with a price can still take them. The sides and the band are set all the same.
TEST(PortfolioEngineInit, WithoutAPriceOnlyTheSidesAndTheBandAreSet) {
    EngineRig r;
    engineAddPortfolio(r.w, {});
    r.tickAt(0);
    const TAVOPortfolio& p = r.portfolio();
    EXPECT_FALSE(p.InitPricesDone || p.InitStrikesDone || p.InitTransDone || p.InitLegsDone);
    EXPECT_EQ(r.lineCount(), 0u);
    EXPECT_EQ(p.OrderSide, QStringLiteral("BUY"));
    // The band is laid around a base of 0, which gives 100 and -100.
    EXPECT_EQ(p.UpperBreakPrice, 100);
    EXPECT_EQ(p.LowerBreakPrice, -100);
    // The first transaction is not made yet, so the state is read from slot 0.
    EXPECT_EQ(r.trans(0).OrderState, TAVOOrderStates::Due);
    EXPECT_TRUE(r.w.tavo.TAVOOrderProcessPending);
    EXPECT_TRUE(r.desk.sent.empty());
}

TEST(PortfolioEngineInit, TheSessionGateOpensOnTheTickAfterTradingHoursBegin) {
    EngineRig r;
    // The rig opens the session by default; closing it here makes the engine find it open by
    // itself.
    r.w.tavo.TAVONfoSessionOpen = false;
    engineAddPortfolio(r.w, {});
    r.tickAt(22510);
    EXPECT_TRUE(r.w.tavo.TAVONfoSessionOpen);
    EXPECT_FALSE(r.portfolio().InitPricesDone);
    // The first tick does read the underlying price, but leaves the initial steps to the next one.
    EXPECT_EQ(r.portfolio().UnderlyingLtp, 22510);
    r.engine.Tick();
    EXPECT_TRUE(r.portfolio().QtyUpdated);
}

TEST(PortfolioEngineBreak, APriceOnTheBandIsNoBreakAndOneBeyondRebasesHalfToEven) {
    auto r = engineFilledRig();
    r->tickAt(22610);
    EXPECT_FALSE(r->portfolio().PLReportDone);
    r->tickAt(22610.5);
    EXPECT_TRUE(r->portfolio().PLReportDone);
    // Half to even takes 22610.5 to 22610; rounding half up would give 22611. The new band is
    // again 100 to either side, 22510 to 22710.
    EXPECT_EQ(r->portfolio().BasePrice, 22610);
    EXPECT_EQ(r->portfolio().UpperBreakPrice, 22710);
    EXPECT_EQ(r->portfolio().LowerBreakPrice, 22510);
    // While the switch is pending, moves back into the band change nothing.
    const std::size_t lines = r->lineCount();
    // The exits have not been filled, so the legs are not flat and the swap cannot go on.
    r->tickAt(22560);
    EXPECT_EQ(r->portfolio().BasePrice, 22610);
    EXPECT_EQ(r->lineCount(), lines);
}

// Close, flat, new strike, re-entry.
TEST(PortfolioEngineSwap, ABreakClosesTheLegsMovesThemToTheNewStrikeAndReEnters) {
    auto r = engineFilledRig();
    // The trade manager IDs are kept to show later that the swap moves the legs inside their own
    // entries: the IDs stay while the option in them changes.
    const std::int32_t callId = r->portfolio().CallTradeManagerID;
    const std::int32_t putId = r->portfolio().PutTradeManagerID;
    std::size_t from = r->lineCount();
    // The upper break price is 22610, so 22615 is a break up. Reporting the closed stage,
    // re-basing and sending the exits all happen within this one tick.
    r->tickAt(22615);

    TAVOPortfolio& p = r->portfolio();
    EXPECT_EQ(p.BreakDirection, QStringLiteral("UP"));
    EXPECT_EQ(p.StartDirection, QStringLiteral("UP"));
    EXPECT_EQ(p.StageNo, 1);
    EXPECT_EQ(p.StagePauseCount, 0);
    // The base becomes the price of the break, not the old break price of 22610.
    EXPECT_EQ(p.BasePrice, 22615);
    EXPECT_EQ(r->trans(1).StageNetQty, 25);  // 50 calls less 25 puts on a rise
    EXPECT_EQ(r->trans(1).StageState, 1);    // QIPL buying: the call takes side A next
    EXPECT_EQ(p.StageState, 1);
    EXPECT_EQ(r->trans(1).StageNo, 1);
    EXPECT_EQ(r->trans(1).OrderState, TAVOOrderStates::Reported);
    const QStringList lines = r->linesFrom(from);
    EXPECT_TRUE(engineInOrder(
        lines,
        {QStringLiteral("BreakUp of the underlying price (22610) - LTP: 22615"),
         QStringLiteral(
             "( PortfolioID: 1; CALL 22500 BUY 50 @ 100 (Ltp: 100); PUT 22500 BUY 25 @ 100 (Ltp: 100))"),
         QStringLiteral(
             "( PortfolioID: 1; CALL Quantity: 50 (2); PUT Quantity: 25 (1); Net Quantity: 25 (1))")}))
        << lines.join(QLatin1Char('\n')).toStdString();

    // The same tick starts closing: the sell quantities take the held ones and both legs exit.
    EXPECT_EQ(p.PrevOrderSideID, 3);
    // The sell quantities equal what the legs hold, 50 calls and 25 puts, so the exits close them
    // completely.
    EXPECT_EQ(r->trans(1).CallSellQty, 50);
    EXPECT_EQ(r->trans(1).PutSellQty, 25);
    // Two entries from the start and two exits from the break make four.
    ASSERT_EQ(r->desk.sent.size(), 4u);
    EXPECT_EQ(r->desk.sent[2].side, QStringLiteral("SELL"));
    EXPECT_EQ(r->desk.sent[2].kind, OrderKinds::Exit);
    EXPECT_EQ(r->desk.sent[3].side, QStringLiteral("SELL"));
    EXPECT_EQ(r->desk.sent[3].kind, OrderKinds::Exit);
    // Closing orders are kept in the second pair of request fields, so the entry numbers 1 and 2
    // of the same stage are not overwritten.
    EXPECT_EQ(r->trans(1).CallOrderRequest2, 3);
    EXPECT_EQ(r->trans(1).PutOrderRequest2, 4);

    // Nothing more while the exits wait; the exits are sent after the stop-new-order time too.
    r->tickAt(22620);
    // The desk has not filled the exits, so the legs still hold their positions: no second pair of
    // exits goes out and no new stage is added.
    EXPECT_EQ(r->desk.sent.size(), 4u);
    EXPECT_EQ(r->w.tavo.at(1).TransCount, 1);

    // Flat: the new strike, the moved legs, the new quantities and the re-entry.
    r->desk.fill();
    // Taken again here so that the lines checked below come from the swap alone and not from the
    // break.
    from = r->lineCount();
    r->tickAt(22620);
    EXPECT_EQ(p.TransCount, 2);
    // Both the break price 22615 and the present 22620 lie nearest to the strike 22600.
    EXPECT_EQ(p.CallStrike, 22600);
    EXPECT_EQ(p.PutStrike, 22600);
    EXPECT_EQ(p.CallTradeManagerID, callId);
    EXPECT_EQ(p.PutTradeManagerID, putId);
    EXPECT_EQ(r->callLeg().ScripID, r->market.option(QStringLiteral("CE"), 22600));
    EXPECT_EQ(r->putLeg().ScripID, r->market.option(QStringLiteral("PE"), 22600));
    EXPECT_FALSE(p.PLReportDone);
    EXPECT_EQ(p.PrevOrderSideID, 1);
    EXPECT_EQ(r->trans(2).OrderState, TAVOOrderStates::Due);
    // The portfolio is now at stage 1 of the table, with 3 lots on side A and 1 on side B. The
    // call takes side A, so it gets 3 x 25 = 75 and the put 25.
    EXPECT_EQ(r->trans(2).CallBuyQty, 75);
    EXPECT_EQ(r->trans(2).PutBuyQty, 25);
    const QStringList swap = r->linesFrom(from);
    EXPECT_TRUE(
        engineInOrder(swap, {QStringLiteral("Add the new transaction with Portfolio Manager"),
                             QStringLiteral("Swapped to the new strike in the Trade Manager."),
                             QStringLiteral("( PortfolioID: 1; CALL: 22600 @ 100 | PUT: 22600 @ 100)"),
                             QStringLiteral("Update the table with new incremental quantity details")}))
        << swap.join(QLatin1Char('\n')).toStdString();
    // Four earlier orders and two new entries. They leave in the same tick as the swap, with no
    // further tick in between.
    ASSERT_EQ(r->desk.sent.size(), 6u);
    EXPECT_EQ(r->desk.sent[4].scrip, r->market.option(QStringLiteral("CE"), 22600));
    EXPECT_EQ(r->desk.sent[4].side, QStringLiteral("BUY"));
    EXPECT_EQ(r->desk.sent[4].kind, OrderKinds::Entry);
    EXPECT_EQ(r->desk.sent[5].scrip, r->market.option(QStringLiteral("PE"), 22600));
    EXPECT_EQ(r->trans(2).CallOrderRequest, 5);
    EXPECT_EQ(r->trans(2).PutOrderRequest, 6);
    r->desk.fill();
    // 22630 is inside the new band and the legs are held, so the count of six orders must not
    // grow.
    r->tickAt(22630);
    EXPECT_EQ(r->callLeg().NetQty, 75);
    EXPECT_EQ(r->putLeg().NetQty, 25);
    EXPECT_EQ(r->desk.sent.size(), 6u);
}

// Unlike a swap, an adjustment does not wait for flat legs: the break tick itself closes the old
// stage, appends the next one and sends the orders that bring the legs to the new quantities.
TEST(PortfolioEngineAdjust, ABreakResizesTheLegsOnTheSameStrikes) {
    EnginePortfolioSetup setup;
    setup.strikeType = TAVOStrikeTypes::Adjust;
    setup.sideA = {2, 1, 1};
    setup.sideB = {1, 3, 3};
    auto r = engineFilledRig(setup);
    const std::size_t from = r->lineCount();
    r->tickAt(22615);

    const TAVOPortfolio& p = r->portfolio();
    EXPECT_EQ(p.TransCount, 2);
    EXPECT_EQ(p.CallStrike, 22500);
    EXPECT_FALSE(p.PLReportDone);
    // Stage 1 has 1 lot on side A for the call and 3 on side B for the put: 25 and 75. These are
    // target quantities, not the sizes of the orders.
    EXPECT_EQ(r->trans(2).CallBuyQty, 25);
    EXPECT_EQ(r->trans(2).PutBuyQty, 75);
    const QStringList lines = r->linesFrom(from);
    EXPECT_TRUE(lines.contains(QStringLiteral("Add the new transaction with Portfolio Manager")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Swapped to the new strike in the Trade Manager.")));

    // The call is reduced (a partial exit of kind 4), the put added to (an average of kind 4).
    ASSERT_EQ(r->desk.sent.size(), 4u);
    EXPECT_EQ(r->desk.sent[2].scrip, r->market.option(QStringLiteral("CE"), 22500));
    EXPECT_EQ(r->desk.sent[2].side, QStringLiteral("SELL"));
    EXPECT_EQ(r->desk.sent[2].kind, OrderKinds::Average);
    // The desk works the type out from the held and the wanted quantity: the call holds 50 and
    // wants 25, so it is a partial exit. The put holds 25 and wants 75, so it stays an average.
    EXPECT_EQ(r->desk.sent[2].type, OrderKinds::PartialExit);
    EXPECT_EQ(r->desk.sent[3].scrip, r->market.option(QStringLiteral("PE"), 22500));
    EXPECT_EQ(r->desk.sent[3].side, QStringLiteral("BUY"));
    EXPECT_EQ(r->desk.sent[3].type, OrderKinds::Average);
    // The request field follows the side of the order: the call's sell goes to the second field,
    // the put's buy to the first, although both orders are of the same kind.
    EXPECT_EQ(r->trans(2).CallOrderRequest2, 3);
    EXPECT_EQ(r->trans(2).PutOrderRequest, 4);
    r->desk.fill();
    r->tickAt(22620);
    // The fill sets a position to its entry's quantity, so the legs end at 25 and 75. The tick at
    // 22620 then finds nothing left to resize.
    EXPECT_EQ(r->callLeg().NetQty, 25);
    EXPECT_EQ(r->putLeg().NetQty, 75);
    EXPECT_EQ(r->desk.sent.size(), 4u);
}

// One row of the pause table: the pause settings and the price that breaks the band, then the
// stage, the pause count and the log line expected after that single tick.
struct EnginePauseCase {
    const char* name;
    bool pause;
    std::int32_t type;
    double price;  // 22615 breaks up (net quantity +25), 22405 down (-25)
    // The expected stage number; it must be found on the portfolio, on the closed transaction and
    // on the next one.
    std::int32_t stage;
    std::int32_t pauses;
    const char* line;  // the pause line, or nullptr
};

// A profit type pauses on a positive net quantity and a loss type on a negative one; otherwise the
// stage advances from 0 to 1. A pause is counted even where the stage number moves, as in the
// ascending case.
TEST(PortfolioEngineStages, PauseOrAdvanceByTypeAndSign) {
    // The legs hold 50 calls and 25 puts. A rise counts calls less puts, 50 - 25 = 25, and a fall
    // puts less calls, 25 - 50 = -25. The figure in brackets is the same amount in lots of 25.
    const EnginePauseCase cases[] = {
        {"no pause advances", false, TAVOStagePauseTypes::PSP, 22615, 1, 0, nullptr},
        {"profit pause", true, TAVOStagePauseTypes::PSP, 22615, 0, 1,
         "Since a profit quantity of 25(1) has been generated, a 'PROFIT' stage pause has been implemented"},
        {"loss pause", true, TAVOStagePauseTypes::LSP, 22405, 0, 1,
         "Since a loss quantity of -25(-1) has been generated, a 'LOSS' stage pause has been implemented"},
        {"loss pause ignores a profit", true, TAVOStagePauseTypes::LSP, 22615, 1, 0, nullptr},
        {"descending pause stays at stage 0", true, TAVOStagePauseTypes::PSPDesc, 22615, 0, 1,
         "Since a profit quantity of 25(1) has been generated, a 'PROFIT' stage pause has been implemented"},
        {"ascending pause goes to stage 1", true, TAVOStagePauseTypes::LSPAsc, 22405, 1, 1,
         "Since a loss quantity of -25(-1) has been generated, a 'LOSS' stage pause has been implemented"},
    };
    for (const EnginePauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        EnginePortfolioSetup setup;
        // ADJUST appends the next transaction on the break tick itself, so one tick is enough to
        // read both the closed and the new stage.
        setup.strikeType = TAVOStrikeTypes::Adjust;
        setup.pause = c.pause;
        setup.pauseType = c.type;
        auto r = engineFilledRig(setup);
        const std::size_t from = r->lineCount();
        r->tickAt(c.price);
        EXPECT_EQ(r->portfolio().StageNo, c.stage);
        EXPECT_EQ(r->portfolio().StagePauseCount, c.pauses);
        EXPECT_EQ(r->trans(1).StageNo, c.stage);
        EXPECT_EQ(r->trans(1).StagePauseCount, c.pauses);
        const QStringList lines = r->linesFrom(from);
        // Profit and loss pause lines share the opening "Since a ", so one test finds either. The
        // line about identical quantities opens with "Since the" and is not counted.
        const bool paused = std::any_of(lines.begin(), lines.end(), [](const QString& l) {
            return l.startsWith(QLatin1String("Since a "));
        });
        if (c.line)
            EXPECT_TRUE(lines.contains(QLatin1String(c.line))) << lines.join(QLatin1Char('\n')).toStdString();
        else
            EXPECT_FALSE(paused);
        // The next stage's transaction copies the decided stage.
        ASSERT_EQ(r->portfolio().TransCount, 2);
        EXPECT_EQ(r->trans(2).StageNo, c.stage);
    }
}

// Two exceptions to the pause rule are run in turn: a loss that would pause but advances because
// the table's first quantities match, and a break at the table's last stage, which counts as a
// pause whatever the sign.
TEST(PortfolioEngineStages, IdenticalFirstQuantitiesHoldBackThePauseButNotTheTableEnd) {
    EnginePortfolioSetup setup;
    setup.strikeType = TAVOStrikeTypes::Adjust;
    setup.pause = true;
    setup.pauseType = TAVOStagePauseTypes::LSP;
    setup.sideA = {2, 2};
    setup.sideB = {1, 1};
    setup.plCalc = TAVOStagePLCalcs::Quantity;
    auto r = engineFilledRig(setup);
    // A loss at stage 0 pauses only because the first quantities differ; make them identical.
    r->w.tavo.TAVOIncrementTables[1].QtyB[0] = 2;
    std::size_t from = r->lineCount();
    // The legs were filled before the table was changed, so they still hold 50 and 25 and the fall
    // still gives -25. What holds the pause back is the comparison of the table's first
    // quantities.
    r->tickAt(22405);
    QStringList lines = r->linesFrom(from);
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Since the quantities of call and put are identical, no stage pause is required")));
    EXPECT_EQ(r->portfolio().StageNo, 1);
    EXPECT_EQ(r->portfolio().StagePauseCount, 0);

    // Stage 1 is the table's last: the next break goes back to stage 0 as a pause.
    r->desk.fill();
    from = r->lineCount();
    // The last break re-based the band at 22405, so its lower edge is 22305 and 22300 is just
    // beyond it.
    r->tickAt(22300);
    lines = r->linesFrom(from);
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "It has reached the maximum table stage (1) , and a stage pause has been implemented")))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r->portfolio().StageNo, 0);
    EXPECT_EQ(r->portfolio().StagePauseCount, 1);
    // A fall leaves the stage state at 0, where the swap test's rise leaves 1.
    EXPECT_EQ(r->trans(2).StageState, 0);
}

// The extended calculation adds up the net quantities of the stages so far, so it takes two breaks
// to see a sum that differs from the last stage's own figure.
TEST(PortfolioEngineStages, ExtendReportsTheStagesSoFar) {
    EnginePortfolioSetup setup;
    setup.strikeType = TAVOStrikeTypes::Adjust;
    setup.plCalc = TAVOStagePLCalcs::Extend;
    setup.sideA = {2, 3, 4};
    setup.sideB = {1, 1, 1};
    auto r = engineFilledRig(setup);
    r->tickAt(22615);  // +25, the call takes side A: call 75, put 25
    // Without this fill the legs would still hold 50 and 25 at the second break, and its net
    // quantity would not be the 50 checked below.
    r->desk.fill();
    const std::size_t from = r->lineCount();
    // The band was re-based at 22615, so its upper edge is 22715 and 22716 breaks it. This stage
    // gives 75 - 25 = 50, and with the first stage's 25 the sum is 75, or 3 lots.
    r->tickAt(22716);  // +50
    const QStringList lines = r->linesFrom(from);
    EXPECT_TRUE(engineInOrder(
        lines,
        {QStringLiteral(
             "( PortfolioID: 1; CALL Quantity: 75 (3); PUT Quantity: 25 (1); Net Quantity: 50 (2); Sum "
             "of Stage Quantity: 75 (3))"),
         QStringLiteral("( PortfolioID: 1; Stage Report: 1 @ 25 | 2 @ 50 | )")}))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r->trans(2).StageNetQty, 50);
}

// The expected texts are built from the amounts in the legs' own entries. The prices only ensure
// that the call gains, 50 x 20 = 1000, while the put loses, 25 x 10 = 250, so the two cannot be
// mixed up unnoticed.
TEST(PortfolioEngineStages, NetAmountReportsTheLegsProfitAndLoss) {
    EnginePortfolioSetup setup;
    setup.strikeType = TAVOStrikeTypes::Adjust;
    setup.plCalc = TAVOStagePLCalcs::Amount;
    auto r = engineFilledRig(setup);
    r->market.optionPrice(QStringLiteral("CE"), 22500, 120);  // 50 calls gain 20 each
    r->market.optionPrice(QStringLiteral("PE"), 22500, 90);   // 25 puts lose 10 each
    const std::size_t from = r->lineCount();
    r->tickAt(22615);
    // These references stay good over the break because ADJUST keeps the legs in their entries on
    // the same strikes.
    const TradeManagerEntry& c = r->callLeg();
    const TradeManagerEntry& u = r->putLeg();
    EXPECT_EQ(r->trans(1).CallLegPL, c.NetMtoM);
    EXPECT_EQ(r->trans(1).PutLegPL, u.NetMtoM);
    EXPECT_GT(c.NetMtoM, u.NetMtoM);
    EXPECT_EQ(r->trans(1).StageState, 1);  // QIPL: the leg with the larger amount takes side A
    const std::int32_t net = c.NetMtoM + u.NetMtoM;
    // One argument fills both places marked %1 in the last expected line, since QString::arg
    // replaces each occurrence of the lowest marker.
    const QString n = QString::number(net);
    EXPECT_TRUE(engineInOrder(
        r->linesFrom(from),
        {QStringLiteral("( PortfolioID: 1; Unrealised Call P/L: %1; Unrealised  Put P/L: %2; Net P/L: %3)")
             .arg(c.NetMtoM)
             .arg(u.NetMtoM)
             .arg(n),
         QStringLiteral("( PortfolioID: 1;  Realised  Call P/L: 0;  Realised Put P/L: 0;  Net P/L: 0)"),
         QStringLiteral("( PortfolioID: 1;  Unrealised Net P/L: %1;  Realised Net P/L: 0; Total P/L: %1)")
             .arg(n)}))
        << r->linesFrom(from).join(QLatin1Char('\n')).toStdString();
}

// The setup leaves the stage calculation at Quantity, so the missing quantity report is due to the
// pattern. The pause is judged by an amount of money here, and its text names an amount, not a
// quantity.
TEST(PortfolioEngineStages, CombinedPatternsValueTheStageByMarkToMarketWithoutAReport) {
    EnginePortfolioSetup setup;
    setup.strikeType = TAVOStrikeTypes::Adjust;
    setup.pattern = TAVOPatterns::CQIAB;
    setup.pause = true;
    setup.pauseType = TAVOStagePauseTypes::PSP;
    auto r = engineFilledRig(setup);
    r->market.optionPrice(QStringLiteral("CE"), 22500, 110);  // 50 x 10 = 500
    const std::size_t from = r->lineCount();
    r->tickAt(22615);
    // The put still stands at its fill price of 100 and adds nothing, so the stage is worth the
    // call's 500.
    EXPECT_EQ(r->trans(1).StagePLValue, 500);
    EXPECT_EQ(r->portfolio().StageNo, 0);
    EXPECT_EQ(r->portfolio().StagePauseCount, 1);
    const QStringList lines = r->linesFrom(from);
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "Since a profit amount (500) has been generated, a 'PROFIT' stage pause has been implemented")))
        << lines.join(QLatin1Char('\n')).toStdString();
    // The search is case-sensitive: it finds the "Quantity:" of the stage report but passes over
    // texts such as "incremental quantity details".
    for (const QString& l : lines) EXPECT_FALSE(l.contains(QLatin1String("Quantity:"))) << l.toStdString();
}

// ---- Faults: every callee's result is checked, and unreadable guards send nothing ----

TEST(PortfolioEngineFaults, StrikesNotFoundStopThePortfolioWithOneLine) {
    EngineRig r;
    engineAddPortfolio(r.w, {});
    // The market lists strikes from 22300 to 22800 only, so nothing can be chosen near 25000. The
    // two further ticks show that the stopped portfolio does not repeat its line.
    r.tickAt(25000);
    r.tickAt(25010);
    r.tickAt(25020);
    EXPECT_FALSE(r.portfolio().Running);
    EXPECT_FALSE(r.portfolio().InitTransDone);
    EXPECT_EQ(r.portfolio().TransCount, 0);
    EXPECT_EQ(r.linesFrom(0).filter(QStringLiteral("Strike not found in NIFTY")).size(), 1);
    EXPECT_TRUE(r.desk.sent.empty());
}

// The first swap must succeed so that the second fails on a portfolio that has already changed
// strikes. The failure has to come before a new transaction is appended, or a stage would remain
// without legs.
TEST(PortfolioEngineFaults, ASwapWithoutNewStrikesStopsBeforeAnyNewStage) {
    auto r = engineFilledRig();
    r->tickAt(22760);  // break: the legs exit
    r->desk.fill();
    r->tickAt(22765);  // new strikes 22750 and re-entry
    r->desk.fill();
    // Counted after the re-entry, so a transaction appended by the failing swap would show.
    const std::int32_t transactions = r->portfolio().TransCount;
    r->tickAt(22900);  // break: new base 22900 has no options
    r->desk.fill();    // the legs are flat
    const std::size_t from = r->lineCount();
    // The exits of the second break are already in this count. Equality later means that no entry
    // was sent for the missing strikes.
    const std::size_t sent = r->desk.sent.size();
    r->tickAt(22900);
    r->tickAt(22900);
    const QStringList lines = r->linesFrom(from);
    EXPECT_FALSE(r->portfolio().Running);
    EXPECT_EQ(r->portfolio().TransCount, transactions);
    EXPECT_EQ(lines.filter(QStringLiteral("Strike not found in NIFTY")).size(), 1)
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("Add the new transaction with Portfolio Manager")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Swapped to the new strike in the Trade Manager.")));
    EXPECT_EQ(r->desk.sent.size(), sent);
    EXPECT_TRUE(r->portfolio().PLReportDone);  // still waiting at the break for a restart
}

// The put's new option is free, yet the swap must not be reported or traded on one leg alone: no
// swap line, no new quantities and no order.
TEST(PortfolioEngineFaults, ASwapIsLoggedOnlyWhenTheLegsMoved) {
    auto r = engineFilledRig();
    r->tickAt(22615);
    r->desk.fill();
    // A chart trades the call the swap would move to.
    r->w.tm.addEntry(r->market.option(QStringLiteral("CE"), 22600));
    const std::size_t from = r->lineCount();
    const std::size_t sent = r->desk.sent.size();
    // The legs are flat, so this tick tries the swap and meets the occupied option. The second
    // tick shows that nothing more is done after the stop.
    r->tickAt(22620);
    r->tickAt(22620);
    const QStringList lines = r->linesFrom(from);
    EXPECT_FALSE(r->portfolio().Running);
    EXPECT_FALSE(lines.contains(QStringLiteral("Swapped to the new strike in the Trade Manager.")))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("Update the table with new incremental quantity details")));
    EXPECT_EQ(r->desk.sent.size(), sent);
    // The appended stage never opened: the portfolio still waits at the break.
    EXPECT_EQ(r->trans(r->portfolio().TransCount).OrderState, TAVOOrderStates::Reported);
    EXPECT_TRUE(r->portfolio().PLReportDone);
}

// One occupied option is enough to stop the whole portfolio: the put at 22500 is free, but
// entering it alone would leave the portfolio with a single leg.
TEST(PortfolioEngineFaults, LegsThatCannotBePlacedStopThePortfolioWithoutQuantities) {
    EngineRig r;
    engineAddPortfolio(r.w, {});
    // A chart already trades the call the portfolio would choose.
    r.w.tm.addEntry(r.market.option(QStringLiteral("CE"), 22500));
    r.tickAt(22510);
    r.tickAt(22520);
    EXPECT_FALSE(r.portfolio().Running);
    EXPECT_FALSE(r.portfolio().InitLegsDone);
    EXPECT_FALSE(r.portfolio().QtyUpdated);
    EXPECT_FALSE(
        r.linesFrom(0).contains(QStringLiteral("Update the table with new incremental quantity details")));
    EXPECT_TRUE(r.desk.sent.empty());
}

TEST(PortfolioEngineFaults, AMissingTableStopsThePortfolioWithOneLine) {
    EngineRig r;
    engineAddPortfolio(r.w, {});
    // One table was added for this portfolio, so the ID 9 names none. The error appears where the
    // quantities are read, not when the portfolio is set up.
    r.portfolio().IncrementalTableID = 9;
    r.tickAt(22510);
    r.tickAt(22520);
    EXPECT_FALSE(r.portfolio().Running);
    EXPECT_FALSE(r.portfolio().QtyUpdated);
    // Two ticks and one line: the portfolio stops at the first failure, so the second tick does
    // not try again.
    EXPECT_EQ(r.linesFrom(0).filter(QStringLiteral("stage quantities could not be taken")).size(), 1);
    EXPECT_TRUE(r.desk.sent.empty());
}

TEST(PortfolioEngineFaults, AnUnreadableStageSendsNoOrder) {
    auto r = engineFilledRig();
    r->portfolio().TransCount = 7;  // names no transaction
    // Cleared first, so that the check after the tick shows whether this tick raised it.
    r->w.tavo.TAVOOrdersPending = false;
    // 22700 lies beyond the upper break price of 22610, so with a readable stage this tick would
    // report a break and send exits.
    r->tickAt(22700);
    EXPECT_FALSE(r->portfolio().PLReportDone);
    EXPECT_FALSE(r->w.tavo.TAVOOrdersPending);
    EXPECT_EQ(r->desk.sent.size(), 2u);
    // The two passes each log the failure under their own name, which shows that the order pass
    // checks the stage for itself and does not rely on the first pass.
    const QString errors = r->w.errorLogText();
    EXPECT_TRUE(errors.contains(QStringLiteral("modTAVO>TAVOOptionSpreedProcess>> : ")));
    EXPECT_TRUE(errors.contains(QStringLiteral("modTAVO>TAVOExcuiteOrderProcess>> : ")));
}

TEST(PortfolioEngineFaults, ABreakPriceOfZeroIsOffInTheDirectionToo) {
    auto r = engineFilledRig();
    r->portfolio().UpperBreakPrice = 0;
    const std::size_t from = r->lineCount();
    // 22400 is below the lower break price of 22410 but above the 0 put in the upper one.
    // Comparing with that 0 as if it were a price would name the direction UP.
    r->tickAt(22400);
    EXPECT_EQ(r->portfolio().BreakDirection, QStringLiteral("DOWN"));
    EXPECT_TRUE(r->linesFrom(from).contains(
        QStringLiteral("BreakDown of the underlying price (22410) - LTP: 22400")));
}

// The order call carries a scrip ID and not an entry, so two entries on one option leave open
// which of them is traded. The engine must notice this before it sends anything.
TEST(PortfolioEngineFaults, OrdersGoOnlyThroughTheLegsOwnEntry) {
    EngineRig r;
    // An entry of another owner stands before the legs' entries.
    const std::int32_t other = r.w.tm.addEntry(r.market.option(QStringLiteral("CE"), 22800));
    engineAddPortfolio(r.w, {});
    r.tickAt(22510);
    r.desk.fill();
    // That owner moves to the portfolio's call option: an order for the call would land on it.
    r.w.tm.state.at(other).ScripID = r.market.option(QStringLiteral("CE"), 22500);
    const std::size_t sent = r.desk.sent.size();
    // The price breaks the band and the exits fall due. The put's entry is unaffected, but its
    // exit is held back as well and the portfolio stops.
    r.tickAt(22615);
    EXPECT_EQ(r.desk.sent.size(), sent);
    EXPECT_FALSE(r.portfolio().Running);
    EXPECT_EQ(r.linesFrom(0).filter(QStringLiteral("not traded through the leg's own entry")).size(), 1);
}

// ---- No price, no step ----

QString engineWaitLine(const char* what) {
    // Gives the complete log line, because the tests compare whole lines. `what` names the
    // instrument as the engine writes it, such as "the CALL 22500"; the portfolio ID is fixed at
    // 1.
    return QStringLiteral("( PortfolioID: 1) waits for a price: ") + QLatin1String(what) +
           QStringLiteral(" has no last price, and no stage is judged or ordered on a price of 0");
}

// A running portfolio whose underlying reads no price (0 before its first tick, or below) waits:
// no false break, no stage closed, no band re-based at 0; it says so once per wait and steps on
// the next price.
TEST(PortfolioEngineWaits, NoStepOnAnUnderlyingPriceOfZeroOrLess) {
    // Both values lie below the lower break price of 22410, so without the check for a price they
    // would count as a fall. A fresh rig for each value keeps the two runs apart.
    for (const double none : {0.0, -1.0}) {
        SCOPED_TRACE(none);
        auto r = engineFilledRig();
        const std::size_t from = r->lineCount();
        const std::size_t sent = r->desk.sent.size();
        r->tickAt(none);
        r->tickAt(none);
        const TAVOPortfolio& p = r->portfolio();
        EXPECT_FALSE(p.PLReportDone);
        EXPECT_EQ(p.BasePrice, 22510);
        EXPECT_EQ(p.UpperBreakPrice, 22610);
        EXPECT_EQ(p.LowerBreakPrice, 22410);
        EXPECT_EQ(r->trans(1).OrderState, TAVOOrderStates::Due);
        EXPECT_EQ(r->desk.sent.size(), sent);
        // Comparing the whole list proves two things: the wait is said once for two ticks, and no
        // other line, such as a break report, was written.
        EXPECT_EQ(r->linesFrom(from), QStringList{engineWaitLine("the underlying NIFTY")});

        // The price comes back inside the band: nothing; then a rise breaks the stage as usual.
        r->tickAt(22560);
        EXPECT_FALSE(p.PLReportDone);
        r->tickAt(22615);
        EXPECT_TRUE(p.PLReportDone);
        EXPECT_EQ(p.BasePrice, 22615);
        const QStringList lines = r->linesFrom(from);
        EXPECT_TRUE(lines.contains(QStringLiteral("BreakUp of the underlying price (22610) - LTP: 22615")))
            << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.filter(QStringLiteral("LTP: 0")).isEmpty());
        // The wait left no trace in the band: the break is judged against 22610, as it would have
        // been without the gap.
        EXPECT_EQ(r->desk.sent.size(), sent + 2);  // the swap's exits of both legs

        // A later wait is said again.
        r->tickAt(0);
        // The second line comes while the swap is still pending, so a missing price is also
        // announced between a break and the re-entry.
        EXPECT_EQ(r->linesFrom(from).filter(QStringLiteral("waits for a price")).size(), 2);
    }
}

// A leg that holds a position values the stage: while its option reads no price, a break is not
// judged (the leg's P/L would read 0); an option of a flat leg without a price gets no order.
TEST(PortfolioEngineWaits, NoStageOrLegOrderOnAnOptionWithoutAPrice) {
    auto r = engineFilledRig();
    const std::size_t from = r->lineCount();
    // The call is held, so its price is needed to value the stage. The underlying has a good price
    // at the next tick, which leaves the option as the sole reason to wait.
    r->market.optionPrice(QStringLiteral("CE"), 22500, 0);
    r->tickAt(22615);
    EXPECT_FALSE(r->portfolio().PLReportDone);
    EXPECT_EQ(r->portfolio().BasePrice, 22510);
    EXPECT_EQ(r->linesFrom(from), QStringList{engineWaitLine("the CALL 22500")});
    r->market.optionPrice(QStringLiteral("CE"), 22500, 120);
    // The same price is given again and now breaks the band: the break was put off, not lost,
    // because the base had stayed at 22510.
    r->tickAt(22615);
    ASSERT_TRUE(r->portfolio().PLReportDone);
    ASSERT_EQ(r->desk.sent.size(), 4u);

    // Flat after the exits; the new call strike has no price yet: the put is entered, the call waits.
    r->market.optionPrice(QStringLiteral("CE"), 22600, 0);
    r->desk.fill();
    r->tickAt(22620);
    ASSERT_EQ(r->portfolio().CallStrike, 22600);
    // Two entries, two exits and the put's new entry make five. A flat leg without a price holds
    // back its own order but not the other leg's.
    ASSERT_EQ(r->desk.sent.size(), 5u);
    EXPECT_EQ(r->desk.sent[4].scrip, r->market.option(QStringLiteral("PE"), 22600));
    // The put's entry is still waiting at the desk and is not sent again, and the call's wait is
    // not logged a second time.
    r->tickAt(22620);
    EXPECT_EQ(r->desk.sent.size(), 5u);
    EXPECT_EQ(r->linesFrom(from).filter(QStringLiteral("waits for a price: the CALL 22600")).size(), 1);
    r->market.optionPrice(QStringLiteral("CE"), 22600, 90);
    // With a price of 90 the call is entered at the next tick. No new break or restart is needed,
    // as the stage stayed open for it.
    r->tickAt(22620);
    ASSERT_EQ(r->desk.sent.size(), 6u);
    EXPECT_EQ(r->desk.sent[5].scrip, r->market.option(QStringLiteral("CE"), 22600));
    EXPECT_EQ(r->desk.sent[5].kind, OrderKinds::Entry);
}

// ---- A portfolio stopped by a failure and started again ----

// The trader's Start of portfolio 1.
void engineStart(EngineRig& r) {
    // The portfolio is started through the command, and no tick is run here, so a test has to tick
    // afterwards to see what the engine does.
    TAVOPortfolioCommands::SetRunning(r.w.services, 1, true, QString::fromLatin1(TAVOPortfolioCommands::kStartPrefix));
}

TEST(PortfolioEngineRestart, AFirstRunStoppedAtItsQuantitiesResumesThereWhenStarted) {
    EngineRig r;
    engineAddPortfolio(r.w, {});
    // The real table ID is kept so that the test can put it back after the failures.
    const std::int32_t table = r.portfolio().IncrementalTableID;
    r.portfolio().IncrementalTableID = 9;  // the table is gone: the first quantities fail
    r.tickAt(22510);
    ASSERT_FALSE(r.portfolio().Running);
    // The legs were already placed when the quantities failed. The later start must go on from the
    // quantities and not place the legs a second time.
    ASSERT_TRUE(r.portfolio().InitLegsDone);

    // Started while the table is still missing: it stops again and says why.
    engineStart(r);
    r.tickAt(22515);
    EXPECT_FALSE(r.portfolio().Running);
    // One line for each run that failed: the start allows a new attempt, and a new failure is told
    // again.
    EXPECT_EQ(r.linesFrom(0).filter(QStringLiteral("stage quantities could not be taken")).size(), 2);
    EXPECT_TRUE(r.desk.sent.empty());

    // The table is back: started again, the first stage opens and both legs are entered.
    r.portfolio().IncrementalTableID = table;
    engineStart(r);
    r.tickAt(22520);
    EXPECT_TRUE(r.portfolio().Running);
    EXPECT_TRUE(r.portfolio().QtyUpdated);
    // The first transaction, made before the failure, is used again; a restart that began anew
    // would leave two.
    EXPECT_EQ(r.portfolio().TransCount, 1);
    EXPECT_EQ(r.trans(1).OrderState, TAVOOrderStates::Due);
    EXPECT_EQ(r.trans(1).CallBuyQty, 50);
    ASSERT_EQ(r.desk.sent.size(), 2u);
    EXPECT_EQ(r.desk.sent[0].kind, OrderKinds::Entry);
    EXPECT_EQ(r.desk.sent[1].kind, OrderKinds::Entry);
}

// The failure strikes in the middle of a break, with both legs held. The restart must finish that
// adjustment from the positions as they are, without closing them or waiting for another break.
TEST(PortfolioEngineRestart, AnAdjustStoppedAtItsQuantitiesResizesTheLegsWhenStarted) {
    EnginePortfolioSetup setup;
    setup.strikeType = TAVOStrikeTypes::Adjust;
    setup.sideA = {2, 1, 1};
    setup.sideB = {1, 3, 3};
    auto r = engineFilledRig(setup);
    const std::int32_t table = r->portfolio().IncrementalTableID;
    r->portfolio().IncrementalTableID = 9;
    const std::size_t sent = r->desk.sent.size();
    r->tickAt(22615);  // the break: the next stage's quantities cannot be taken
    ASSERT_FALSE(r->portfolio().Running);
    EXPECT_EQ(r->portfolio().TransCount, 1);  // no stage left behind that never opened
    EXPECT_EQ(r->desk.sent.size(), sent);

    r->portfolio().IncrementalTableID = table;
    engineStart(*r);
    // No new break is needed at 22620: this tick appends the stage that failed before and sends
    // its two orders.
    r->tickAt(22620);
    EXPECT_TRUE(r->portfolio().Running);
    ASSERT_EQ(r->portfolio().TransCount, 2);
    EXPECT_EQ(r->trans(2).OrderState, TAVOOrderStates::Due);
    // The restored table gives stage 1 its 1 and 3 lots, so the targets are 25 calls and 75 puts,
    // as in an adjustment that never failed.
    EXPECT_EQ(r->callLeg().Quantity, 25);
    EXPECT_EQ(r->putLeg().Quantity, 75);
    ASSERT_EQ(r->desk.sent.size(), sent + 2);
    // The order numbers continue after the two entries, so `sent` is 2 and the two resizing orders
    // stand at 2 and 3, call first.
    const EngineOrderDesk::Sent& reduce = r->desk.sent[sent];
    EXPECT_EQ(reduce.scrip, r->market.option(QStringLiteral("CE"), 22500));
    EXPECT_EQ(reduce.side, QStringLiteral("SELL"));
    EXPECT_EQ(reduce.type, OrderKinds::PartialExit);
    const EngineOrderDesk::Sent& add = r->desk.sent[sent + 1];
    EXPECT_EQ(add.scrip, r->market.option(QStringLiteral("PE"), 22500));
    EXPECT_EQ(add.side, QStringLiteral("BUY"));
    EXPECT_EQ(add.type, OrderKinds::Average);
}

TEST(PortfolioEngineRestart, AFailedSwapLeavesNoUnopenedStageAndSwapsWhenStartedAgain) {
    EnginePortfolioSetup setup;
    // The extended calculation is chosen for its stage report, which lists the stages by number; a
    // stage left over from the failed swap would show up in it.
    setup.plCalc = TAVOStagePLCalcs::Extend;
    auto r = engineFilledRig(setup);
    r->tickAt(22615);  // the break: the legs exit
    r->desk.fill();
    // A chart trades the call the swap would move to.
    const std::int32_t chart = r->w.tm.addEntry(r->market.option(QStringLiteral("CE"), 22600));
    r->tickAt(22620);
    ASSERT_FALSE(r->portfolio().Running);
    EXPECT_EQ(r->portfolio().TransCount, 1);
    // The count and the upper bound of the transactions must both be back at 1, so that no
    // unopened stage is left in the list behind the count.
    EXPECT_EQ(r->portfolio().transactionsUpperBound(), 1);
    EXPECT_EQ(MdlTAVOPortfolioManager::TAVOQtyExtendReportStageQty(r->w.services, 1), QStringLiteral("1 @ 25 | "));

    // The chart lets the option go; the trader starts the portfolio again and the swap completes.
    r->w.tm.state.at(chart).InUse = false;
    // Two entries and two exits have been sent by now. The completed swap adds two entries, which
    // makes six.
    const std::size_t sent = r->desk.sent.size();
    engineStart(*r);
    // The legs are still flat and the break still stands, so this tick can do the whole swap: new
    // stage, moved legs and entries.
    r->tickAt(22620);
    EXPECT_TRUE(r->portfolio().Running);
    ASSERT_EQ(r->portfolio().TransCount, 2);
    EXPECT_EQ(r->trans(2).OrderState, TAVOOrderStates::Due);
    EXPECT_EQ(r->callLeg().ScripID, r->market.option(QStringLiteral("CE"), 22600));
    EXPECT_EQ(r->putLeg().ScripID, r->market.option(QStringLiteral("PE"), 22600));
    EXPECT_EQ(r->desk.sent.size(), sent + 2);
}

TEST(PortfolioEngineOrders, NewEntriesWaitForTheStopNewOrderTimeButExitsDoNot) {
    EngineRig r;
    engineAddPortfolio(r.w, {});
    r.stopNewOrders = true;
    // The portfolio is initialised while new orders are stopped, but its entries are held back.
    r.tickAt(22510);
    EXPECT_TRUE(r.desk.sent.empty());
    r.stopNewOrders = false;
    // The price has not changed; lifting the stop is enough to release both entries at the next
    // tick.
    r.engine.Tick();
    ASSERT_EQ(r.desk.sent.size(), 2u);
    r.desk.fill();
    r.stopNewOrders = true;
    // The stop is on again when the band breaks. The exits go out all the same, since holding them
    // back would keep positions open past the break.
    r.tickAt(22615);
    ASSERT_EQ(r.desk.sent.size(), 4u);
    EXPECT_EQ(r.desk.sent[3].kind, OrderKinds::Exit);
}

// The state is set by hand: both legs flat, the stage marked as reported and the side still at
// closing, but no break waiting. The stage must then open again instead of staying closed.
TEST(PortfolioEngineOrders, AClosedStageWithFlatLegsRestarts) {
    auto r = engineFilledRig();
    TAVOPortfolio& p = r->portfolio();
    r->callLeg().NetQty = 0;
    r->putLeg().NetQty = 0;
    r->callLeg().PositionOpen = false;
    r->putLeg().PositionOpen = false;
    r->trans(1).OrderState = TAVOOrderStates::Reported;
    p.PrevOrderSideID = 3;
    p.PLReportDone = false;
    // Cleared so that the last check shows that the call below raises it again.
    r->w.tavo.TAVOOrderProcessPending = false;
    // Called directly instead of through a tick, so the result comes from this pass alone and no
    // order pass follows it.
    r->engine.TAVOOptionSpreedProcess(1);
    EXPECT_EQ(r->trans(1).OrderState, TAVOOrderStates::Due);
    EXPECT_EQ(p.PrevOrderSideID, 1);
    EXPECT_TRUE(r->w.tavo.TAVOOrderProcessPending);
}

}  // namespace
}  // namespace zentor::test
