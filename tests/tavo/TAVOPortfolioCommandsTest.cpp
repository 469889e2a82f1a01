// The portfolio commands on the engine: start and stop of one portfolio or of all (the legs'
// robot trading follows once they exist), deletion (refused while running or while a leg holds a
// position), and numbers that name no portfolio.

#include "tavo/TAVOPortfolioCommands.h"
#include "tests/tavo/EngineScenario.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

namespace commands = TAVOPortfolioCommands;

class TAVOCommands : public ::testing::Test {
protected:
    // A stopped portfolio.
    std::int32_t add() {
        const std::int32_t id = engineAddPortfolio(r.w, {});
        r.w.tavo.at(id).Running = false;
        return id;
    }
    // Runs portfolio `id` through its first run, so its legs are trade-manager entries.
    void withLegs(std::int32_t id) {
        r.w.tavo.at(id).Running = true;
        r.tickAt(22510);
        ASSERT_TRUE(r.w.tavo.at(id).InitLegsDone);
        r.desk.fill();
    }
    const TradeManagerEntry& call(std::int32_t id) { return r.w.tm.state.at(r.w.tavo.at(id).CallTradeManagerID); }
    const TradeManagerEntry& put(std::int32_t id) { return r.w.tm.state.at(r.w.tavo.at(id).PutTradeManagerID); }
    void setRunning(std::int32_t id, bool run) {
        commands::SetRunning(r.w.services, id, run,
                             QString::fromLatin1(run ? commands::kStartPrefix : commands::kStopPrefix));
    }

    EngineRig r;
};

TEST_F(TAVOCommands, StartAndStopSwitchTheLegsOnceTheyExist) {
    const std::int32_t id = add();
    // No legs yet: only the flag changes, and nothing is logged.
    setRunning(id, true);
    EXPECT_TRUE(r.w.tavo.at(id).Running);
    setRunning(id, false);
    EXPECT_FALSE(r.w.tavo.at(id).Running);
    EXPECT_TRUE(r.w.errorLogText().isEmpty()) << r.w.errorLogText().toStdString();

    withLegs(id);
    setRunning(id, false);
    EXPECT_FALSE(r.w.tavo.at(id).Running);
    EXPECT_FALSE(call(id).RobotTradeOn);
    EXPECT_FALSE(put(id).RobotTradeOn);
    // The engine no longer steps it.
    EXPECT_EQ(r.engine.Tick(), 0);

    setRunning(id, true);
    EXPECT_TRUE(call(id).RobotTradeOn);
    EXPECT_TRUE(put(id).RobotTradeOn);
    EXPECT_EQ(r.engine.Tick(), 1);
    EXPECT_TRUE(r.w.errorLogText().isEmpty()) << r.w.errorLogText().toStdString();
}

TEST_F(TAVOCommands, ALegEntryThatHoldsAnotherScripIsNotSwitched) {
    const std::int32_t id = add();
    withLegs(id);
    TradeManagerEntry& other = r.w.tm.state.at(r.w.tavo.at(id).PutTradeManagerID);
    other.ScripID = 1;  // given to another scrip since
    other.RobotTradeOn = true;
    setRunning(id, false);
    EXPECT_FALSE(call(id).RobotTradeOn);
    EXPECT_TRUE(other.RobotTradeOn);
    EXPECT_NE(r.w.errorLogText().indexOf(QStringLiteral("TAVTFrm>mnuStop_Click : Subscript out of range,ErrNo: 9")), -1);
}

TEST_F(TAVOCommands, ANumberThatNamesNoPortfolioIsLogged) {
    add();
    setRunning(7, true);
    setRunning(0, false);
    const QString log = r.w.errorLogText();
    EXPECT_NE(log.indexOf(QStringLiteral("TAVTFrm>mnuStart_Click : Subscript out of range,ErrNo: 9")), -1);
    EXPECT_NE(log.indexOf(QStringLiteral("TAVTFrm>mnuStop_Click : Subscript out of range,ErrNo: 9")), -1);
    EXPECT_FALSE(r.w.tavo.at(1).Running);
}

TEST_F(TAVOCommands, StartAllAndStopAllPassOverDeletedPortfolios) {
    add();
    add();
    add();
    r.w.tavo.at(2).Active = false;
    // The rows' "ID" cells: row 2 shows nothing once it is hidden; an empty cell names no portfolio.
    commands::SetAllRunning(r.w.services, {1, 2, 0, 3}, true);
    EXPECT_TRUE(r.w.tavo.at(1).Running);
    EXPECT_FALSE(r.w.tavo.at(2).Running);
    EXPECT_TRUE(r.w.tavo.at(3).Running);
    EXPECT_NE(r.w.errorLogText().indexOf(QStringLiteral("TAVTFrm>mnuStartALL_Click : Subscript out of range")), -1);
    EXPECT_EQ(r.engine.Tick(), 2);

    commands::SetAllRunning(r.w.services, {1, 2, 3, 9}, false);
    EXPECT_FALSE(r.w.tavo.at(1).Running);
    EXPECT_FALSE(r.w.tavo.at(3).Running);
    EXPECT_NE(r.w.errorLogText().indexOf(QStringLiteral("TAVOFrm>mnuStopALL_Click>> : Subscript out of range")), -1);
    EXPECT_EQ(r.engine.Tick(), 0);
}

TEST_F(TAVOCommands, DeleteWaitsForAStoppedPortfolioWithFlatLegs) {
    const std::int32_t id = add();
    withLegs(id);
    ASSERT_GT(call(id).NetQty, 0);  // the first stage's entries were filled

    // Running: nothing, and nothing said.
    EXPECT_EQ(commands::DeleteStepOf(r.w.services, id), commands::TAVODeleteStep::Nothing);
    EXPECT_FALSE(commands::Delete(r.w.services, id));
    EXPECT_TRUE(r.w.tavo.at(id).Active);

    // Stopped with open positions: square off first.
    setRunning(id, false);
    EXPECT_EQ(commands::DeleteStepOf(r.w.services, id), commands::TAVODeleteStep::SquareOffFirst);
    EXPECT_FALSE(commands::Delete(r.w.services, id));
    EXPECT_TRUE(r.w.tavo.at(id).Active);
    EXPECT_TRUE(commands::SquareOffFirstText(r.w.tavo.at(id)).contains(QStringLiteral("square off")));

    // Flat: it goes, and its legs leave the trade manager; its trade-manager numbers stay.
    for (const std::int32_t leg : {r.w.tavo.at(id).CallTradeManagerID, r.w.tavo.at(id).PutTradeManagerID}) {
        TradeManagerEntry& e = r.w.tm.state.at(leg);
        e.NetQty = 0;
        e.PositionOpen = false;
    }
    const std::int32_t callLeg = r.w.tavo.at(id).CallTradeManagerID;
    ASSERT_EQ(commands::DeleteStepOf(r.w.services, id), commands::TAVODeleteStep::Ask);
    EXPECT_TRUE(commands::Delete(r.w.services, id));
    const TAVOPortfolio& p = r.w.tavo.at(id);
    EXPECT_FALSE(p.Active);
    EXPECT_TRUE(p.Underlying.isEmpty());
    EXPECT_TRUE(p.Moneyness.isEmpty());
    EXPECT_TRUE(p.Pattern.isEmpty());
    EXPECT_TRUE(p.IncrementalTable.isEmpty());
    EXPECT_EQ(p.UnderlyingScripId, 0);
    EXPECT_EQ(p.CallTradeManagerID, callLeg);
    EXPECT_GT(p.TransCount, 0);  // the record keeps its history
    EXPECT_FALSE(r.w.tm.state.at(callLeg).InUse);
    EXPECT_EQ(r.w.tm.state.at(callLeg).ScripID, 0);
    EXPECT_FALSE(r.w.tm.state.at(p.PutTradeManagerID).InUse);
    // Start ALL passes over it; the engine never steps it again.
    commands::SetAllRunning(r.w.services, {id}, true);
    EXPECT_FALSE(r.w.tavo.at(id).Running);
    EXPECT_EQ(r.engine.Tick(), 0);
}

TEST_F(TAVOCommands, APositionOfALegMovedToAnotherScripDoesNotHoldTheDelete) {
    const std::int32_t id = add();
    withLegs(id);
    setRunning(id, false);
    for (const std::int32_t leg : {r.w.tavo.at(id).CallTradeManagerID, r.w.tavo.at(id).PutTradeManagerID})
        r.w.tm.state.at(leg).ScripID = 1;  // the entries trade something else now
    EXPECT_FALSE(TAVOPortfolioHoldsPosition(r.w.tm.state, r.w.tavo.at(id)));
    EXPECT_EQ(commands::DeleteStepOf(r.w.services, id), commands::TAVODeleteStep::Ask);
    EXPECT_TRUE(commands::Delete(r.w.services, id));
    // The entries that hold another scrip stay as they are.
    EXPECT_TRUE(r.w.tm.state.at(r.w.tavo.at(id).CallTradeManagerID).InUse);
}

}  // namespace
}  // namespace zentor::test
