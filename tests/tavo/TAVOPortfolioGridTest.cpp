// The portfolio window's tick on a grid held in a table: the session gate, the order of refresh and
// step, the rows of deleted portfolios, the texts and colours of a row, the P/L of the legs and the
// "Option Spread" entry; and the grid's layout units and the reading of a row's portfolio.

#include "tavo/TAVOPortfolioGrid.h"
#include "tests/tavo/EngineScenario.h"

#include <gtest/gtest.h>

#include <array>

namespace zentor::test {
namespace {

namespace G = TAVOGrid;

enum class GridPicture { None, Start, Stop };

// The grid as a table of cells.
class TableGrid final : public TAVOGridSink {
public:
    struct Row {
        std::array<QString, G::kCols> text;
        std::array<std::uint32_t, G::kCols> back{};
        int height = 0;
        bool hidden = false;
        GridPicture picture = GridPicture::None;
    };

    int rows() const override { return static_cast<int>(cells.size()); }
    void setRows(int count) override {
        ++rowSettings;
        cells.resize(static_cast<std::size_t>(count));
    }
    QString text(int row, int col) const override { return at(row).text.at(static_cast<std::size_t>(col)); }
    void setText(int row, int col, const QString& t) override { at(row).text.at(static_cast<std::size_t>(col)) = t; }
    std::uint32_t backColor(int row, int col) const override { return at(row).back.at(static_cast<std::size_t>(col)); }
    void setBackColor(int row, int col, std::uint32_t c) override { at(row).back.at(static_cast<std::size_t>(col)) = c; }
    void setRowHeight(int row, int twips) override { at(row).height = twips; }
    void setRowHidden(int row, bool hidden) override { at(row).hidden = hidden; }
    void showRunPicture(int row, bool running) override {
        const GridPicture wanted = running ? GridPicture::Start : GridPicture::Stop;
        if (at(row).picture != wanted) ++pictureAssignments;
        at(row).picture = wanted;
    }
    void setOptionSpreadEnabled(bool enabled) override { optionSpread = enabled; }

    Row& at(int row) {
        if (row < 0 || row >= rows()) throw BasicError::subscriptOutOfRange();
        return cells[static_cast<std::size_t>(row)];
    }
    const Row& at(int row) const { return const_cast<TableGrid*>(this)->at(row); }

    std::vector<Row> cells = std::vector<Row>(G::kEmptyRows);
    bool optionSpread = true;
    int rowSettings = 0;
    int pictureAssignments = 0;
};

constexpr std::uint32_t kStart = 0x0080FF80;
constexpr std::uint32_t kStop = 0x00C0C0FF;
constexpr std::uint32_t kRejected = 0x00123456;
constexpr std::uint32_t kPlain = 0x00ABCDEF;  // what the rows' Start/Stop cells are painted with

class TAVOGridTick : public ::testing::Test {
protected:
    TAVOGridTick() {
        w.tm.robot.StartRobotColor = static_cast<std::int32_t>(kStart);
        w.tm.robot.StopRobotColor = static_cast<std::int32_t>(kStop);
        w.tm.robot.RejectedColor = static_cast<std::int32_t>(kRejected);
        for (TableGrid::Row& r : grid.cells) r.back[G::StartStop] = kPlain;
    }

    std::int32_t add(bool running) {
        EnginePortfolioSetup setup;
        const std::int32_t id = engineAddPortfolio(w, setup);
        w.tavo.at(id).Running = running;
        return id;
    }
    std::int32_t tick() {
        const std::int32_t runs = ticker.Tick(grid);
        for (TableGrid::Row& r : grid.cells)
            if (r.back[G::StartStop] == 0) r.back[G::StartStop] = kPlain;
        return runs;
    }
    // A leg entry with this live P/L; gives its number.
    std::int32_t legEntry(std::int32_t mtom) {
        TradeManagerEntry e;
        e.InUse = true;
        e.MtoM = mtom;
        w.tm.state.TradeManagerEntries.push_back(e);
        return w.tm.state.upperBound();
    }

    TavoWorld w;
    EngineMarket market{w};
    EngineOrderDesk desk{w.tm.state};
    bool sessionOpen = false;
    int sessionQuestions = 0;
    bool halted = false;
    PortfolioEngine engine{{w.services, w.tm.services, desk, [](const QString&) { return false; },
                            [this](const QString& exchange) {
                                ++sessionQuestions;
                                return exchange == QLatin1String("NFO") && sessionOpen;
                            },
                            [this] { return halted; }}};
    TAVOPortfolioTick ticker{w.services, engine, [this] { return halted; }};
    TableGrid grid;
};

TEST_F(TAVOGridTick, NoPortfolioKeepsTheEmptyGridAndStepsNothing) {
    w.tavo.TAVONfoSessionOpen = true;
    grid.optionSpread = false;
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(grid.rows(), G::kEmptyRows);
    EXPECT_TRUE(grid.optionSpread);
    EXPECT_TRUE(desk.sent.empty());
}

TEST_F(TAVOGridTick, StepsBeginOnTheTickAfterTheSessionWasFoundOpen) {
    const std::int32_t id = add(true);
    market.underlying(22510);
    grid.optionSpread = false;

    // Closed: the row is refreshed (with the prices copied) but nothing is stepped.
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(sessionQuestions, 1);
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.text(1, G::ID), QStringLiteral("1"));
    EXPECT_EQ(grid.text(1, G::LtpPrice), QStringLiteral("22510"));
    EXPECT_DOUBLE_EQ(w.tavo.at(id).UnderlyingLtp, 22510);
    EXPECT_FALSE(w.tavo.at(id).InitPricesDone);
    EXPECT_FALSE(grid.optionSpread);  // the closed gate leaves the entry as it is

    // The tick that finds the session open steps nothing yet.
    sessionOpen = true;
    EXPECT_EQ(tick(), 0);
    EXPECT_TRUE(w.tavo.TAVONfoSessionOpen);
    EXPECT_FALSE(w.tavo.at(id).InitPricesDone);
    EXPECT_FALSE(grid.optionSpread);

    // From the next tick on the running portfolio is stepped and "Option Spread" is greyed; the
    // session is not asked again, also once it has closed.
    sessionOpen = false;
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(ticker.TAVORunCount, 1);
    EXPECT_TRUE(w.tavo.at(id).InitPricesDone);
    EXPECT_EQ(w.tavo.at(id).BasePrice, 22510);
    EXPECT_FALSE(grid.optionSpread);
    EXPECT_EQ(sessionQuestions, 2);
    // The grid shows the state before the step: the base price appears one tick later.
    EXPECT_EQ(grid.text(1, G::IntPrice), QStringLiteral("0"));
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(grid.text(1, G::IntPrice), QStringLiteral("22510"));

    w.tavo.at(id).Running = false;
    EXPECT_EQ(tick(), 0);
    EXPECT_TRUE(grid.optionSpread);
}

TEST_F(TAVOGridTick, DeletedPortfoliosKeepTheirHiddenRowsAndAreNotStepped) {
    w.tavo.TAVONfoSessionOpen = true;
    market.underlying(22510);
    add(true);
    add(true);
    add(true);
    w.tavo.at(2).Active = false;  // deleted while its Running flag stayed set
    EXPECT_EQ(tick(), 2);
    ASSERT_EQ(grid.rows(), 4);
    EXPECT_FALSE(grid.at(1).hidden);
    EXPECT_TRUE(grid.at(2).hidden);
    EXPECT_FALSE(grid.at(3).hidden);
    EXPECT_EQ(grid.text(3, G::ID), QStringLiteral("3"));
    EXPECT_TRUE(grid.text(2, G::ID).isEmpty());
    EXPECT_FALSE(w.tavo.at(2).InitPricesDone);
    const int settings = grid.rowSettings;
    tick();
    EXPECT_EQ(grid.rowSettings, settings);  // the count already fits
}

TEST_F(TAVOGridTick, TheRowColoursFollowTheRunState) {
    const std::int32_t id = add(false);
    struct Case {
        const char* what;
        bool running, pricesDone, qtyUpdated;
        std::int32_t lastUnderlying;
        std::uint32_t settings;
    };
    const Case cases[] = {
        {"never ran", false, false, false, 0, kPlain},
        {"ran before", false, true, true, 22510, kStop},
        {"running", true, false, false, 0, kStart},
        {"waiting for quantities", true, true, false, 22510, kRejected},
        {"running its stages", true, true, true, 22510, kStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAVOPortfolio& p = w.tavo.at(id);
        p.Running = c.running;
        p.InitPricesDone = c.pricesDone;
        p.QtyUpdated = c.qtyUpdated;
        p.LastUnderlyingPrice = c.lastUnderlying;
        tick();
        for (int col = G::ID; col <= G::BuySell; ++col) EXPECT_EQ(grid.at(1).back[col], c.settings) << col;
        EXPECT_EQ(grid.at(1).picture, c.running ? GridPicture::Start : GridPicture::Stop);
    }
}

TEST_F(TAVOGridTick, StrikeAndStageCellsMarkARunningPortfolio) {
    const std::int32_t id = add(true);
    TAVOPortfolio& p = w.tavo.at(id);
    p.CallStrike = 22500;
    p.BasePrice = 0;
    p.PutStrike = 0;
    p.StageNo = 2;
    p.StagePauseCount = 0;
    tick();
    EXPECT_EQ(grid.at(1).back[G::CallStrike], G::kCyan);
    EXPECT_EQ(grid.at(1).back[G::IntPrice], G::kYellow);
    EXPECT_EQ(grid.at(1).back[G::PutStrike], G::kYellow);
    EXPECT_EQ(grid.at(1).back[G::StageNo], G::kYellow);
    EXPECT_EQ(grid.at(1).back[G::StagePauses], kPlain);

    // Stopped: the strikes turn plain at once, the stage cells keep their colour.
    p.Running = false;
    tick();
    for (int col : {G::CallStrike, G::IntPrice, G::PutStrike}) EXPECT_EQ(grid.at(1).back[col], kPlain) << col;
    EXPECT_EQ(grid.at(1).back[G::StageNo], G::kYellow);
}

TEST_F(TAVOGridTick, TheRowShowsTheSettingsAndTheMovesOfPricesAndPL) {
    const std::int32_t id = add(false);
    TAVOPortfolio& p = w.tavo.at(id);
    p.StagePause = true;
    p.StagePauseType = QStringLiteral("PSP");
    p.CallScripId = market.option(QStringLiteral("CE"), 22500);
    p.PutScripId = market.option(QStringLiteral("PE"), 22500);
    p.CallTradeManagerID = legEntry(-100);
    p.PutTradeManagerID = legEntry(0);
    market.underlying(22510.5);
    market.optionPrice(QStringLiteral("CE"), 22500, 100);
    market.optionPrice(QStringLiteral("PE"), 22500, 80.25);
    tick();
    const TableGrid::Row& row = grid.at(1);
    const QStringList shown{row.text.begin(), row.text.begin() + G::StartStop};
    EXPECT_EQ(shown, QStringList({"1", "1", "NIFTY", "ATM", "0", "SWAP", "QIPL", "QIPL TYPE 1", "YES", "PSP", "100",
                                  "Qty", "BUY", "0", "0", "0", "0", "0", "22510.5", "100", "80.25", "-100"}));
    EXPECT_EQ(row.height, G::kRowHeight);
    // A first figure is a rise from an empty cell; the P/L fell from 0 to -100.
    for (int col : {G::LtpPrice, G::CallLtp, G::PutLtp}) EXPECT_EQ(row.back[col], kStart) << col;
    EXPECT_EQ(row.back[G::PL], kStop);

    market.underlying(22500);
    w.tm.state.at(p.CallTradeManagerID).MtoM = -250;
    tick();
    EXPECT_EQ(grid.at(1).back[G::LtpPrice], kStop);
    EXPECT_EQ(grid.at(1).back[G::CallLtp], kPlain);  // unchanged
    EXPECT_EQ(grid.at(1).text[G::PL], QStringLiteral("-250"));
    EXPECT_EQ(grid.at(1).back[G::PL], kStop);
    w.tm.state.at(p.PutTradeManagerID).MtoM = 300;
    tick();
    EXPECT_EQ(grid.at(1).text[G::PL], QStringLiteral("50"));
    EXPECT_EQ(grid.at(1).back[G::PL], kStart);

    // Without a stage pause the type shows "-"; a stopped row keeps its picture assigned once.
    p.StagePause = false;
    const int assigned = grid.pictureAssignments;
    tick();
    EXPECT_EQ(grid.at(1).text[G::StagePause], QStringLiteral("NO"));
    EXPECT_EQ(grid.at(1).text[G::StagePauseType], QStringLiteral("-"));
    EXPECT_EQ(grid.pictureAssignments, assigned);
}

TEST_F(TAVOGridTick, ALegEntryOutsideTheTableLeavesTheOldPLAndIsLogged) {
    const std::int32_t id = add(false);
    w.tavo.at(id).CallTradeManagerID = legEntry(40);
    tick();
    EXPECT_EQ(grid.at(1).text[G::PL], QStringLiteral("40"));
    w.tm.state.resetEntries();  // the table was emptied under the portfolio
    tick();
    EXPECT_EQ(grid.at(1).text[G::PL], QStringLiteral("40"));
    EXPECT_EQ(grid.at(1).text[G::ID], QStringLiteral("1"));  // the rest of the row goes on
    EXPECT_NE(w.errorLogText().indexOf(QStringLiteral("TAVTFrm>timTimer_Timer>> : Subscript out of range,ErrNo: 9")),
              -1)
        << w.errorLogText().toStdString();
}

TEST_F(TAVOGridTick, AHaltingProgramTicksNothing) {
    add(true);
    w.tavo.TAVONfoSessionOpen = true;
    halted = true;
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(grid.rowSettings, 0);
    EXPECT_TRUE(grid.text(1, G::ID).isEmpty());
}

TEST(TAVOGridLayout, UnitsAndTheRowsPortfolio) {
    EXPECT_EQ(G::DesignUnit(11325), 566);  // 566.25
    EXPECT_EQ(G::ResizeUnit(11325), 492);  // 492.39
    EXPECT_EQ(G::DesignUnit(50), 2);       // 2.5: halves go to the even neighbour
    EXPECT_EQ(G::DesignUnit(70), 4);       // 3.5
    EXPECT_EQ(G::ColumnAt(G::StagePauseType).designExtra - G::ColumnAt(G::StagePauseType).resizeExtra, 100);
    EXPECT_EQ(QString::fromLatin1(G::ColumnAt(G::StartStop).header), QStringLiteral("Start/Stop"));
    const std::pair<const char*, std::int32_t> cells[] = {
        {"", 0}, {"12", 12}, {" 7", 7}, {"2.5", 2}, {"3.5", 4}, {"9abc", 9}, {"abc", 0}, {"-3", -3}};
    for (const auto& [text, id] : cells) EXPECT_EQ(G::PortfolioOfCell(QString::fromLatin1(text)), id) << text;
    EXPECT_EQ(G::RowCountFor(0), 25);
    EXPECT_EQ(G::RowCountFor(3), 4);
}

}  // namespace
}  // namespace zentor::test
