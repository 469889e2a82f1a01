/*
 * Checks the rules that turn quotes into watch-grid texts and colours, without a real grid. The
 * first tests call the static formatting and band functions directly; the others seed quotes, call
 * pass() and look at what it returns and leaves in the grid. pass() writes the returned updates
 * back into the rows, so each pass sees the results of the one before, which the price flash, the
 * day extremes and the change pictures depend on. The rules object lives through the whole test
 * too, as the pace of the breadth points runs from pass to pass on a manual clock.
 */
#include "marketwatch/MarketWatchRules.h"

#include "marketdata/QuoteStore.h"
#include "platform/Clock.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/TradeManagerEntry.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace zentor::test {
namespace {

namespace C = MarketWatchColumns;

// The grid as the rules see it: each row's texts and the colours the updates leave.
struct GridRow {
    std::array<QString, C::Count> text;
    std::array<CellColour, C::Count> back;
    std::int32_t changePctFore = 0;
    std::optional<ChangePicture> picture;
};

class MarketWatchRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        quotes.Recreate(4);
        settings.StartRobotColor = 111;
        settings.StopRobotColor = 222;
        settings.OpenRobotColor = 333;
    }

    // The live columns start as "0", so the first real price counts as a rise. The loop relies on
    // Price to TradeValue being consecutive column numbers.
    void addRow(std::int32_t symbol) {
        GridRow row;
        row.text[C::Id] = QString::number(symbol);
        for (int c = C::Price; c <= C::TradeValue; ++c) row.text[c] = QStringLiteral("0");
        grid.push_back(row);
    }
    // n has to lie within the four symbols of SetUp, as the returned pointers are used unchecked.
    void tick(std::int32_t n, double price, std::int32_t volume, double time) {
        quotes.SymbolAt(n)->LastPrice = price;
        quotes.SymbolAt(n)->LastTradeTime = time;
        quotes.QuoteAt(n)->Volume = volume;
    }

    // Snapshots the grid, runs one refresh and applies its updates the way a view would. Rows the
    // result leaves out stay untouched.
    RefreshPassResult pass() {
        std::vector<WatchRowSnapshot> rows;
        for (const GridRow& g : grid)
            rows.push_back({g.text[C::Id], g.text[C::Price], g.text[C::Atr], g.text[C::Low], g.text[C::High],
                            g.text[C::TradeQty], g.text[C::Time], g.changePctFore});
        RefreshPassResult result = rules.RefreshPass(inputs, rows);
        for (const WatchRowUpdate& u : result.Rows) {
            // Row numbers in the result start at 1: row 3 is grid[2].
            GridRow& g = grid[static_cast<std::size_t>(u.Row - 1)];
            for (int c = 0; c < C::Count; ++c)
                if (u.Texts[c]) g.text[c] = *u.Texts[c];
            // Keep leaves the old colour in place; other changes, such as GridBackColour, replace
            // the whole record, so a test can check the kind of change.
            const auto paint = [](CellColour& cell, const CellColour& change) {
                if (change.change != ColourChange::Keep) cell = change;
            };
            paint(g.back[C::Price], u.PriceBack);
            paint(g.back[C::Atr], u.AtrBack);
            paint(g.back[C::Low], u.LowBack);
            paint(g.back[C::High], u.HighBack);
            paint(g.back[C::BandPos], u.BandPosBack);
            paint(g.back[C::Id], u.IdBack);
            if (u.Picture) {
                g.picture = u.Picture;
                g.changePctFore = u.PictureFore;
            }
        }
        return result;
    }

    QuoteStore quotes;
    TradeManagerState tradeManager;
    RobotSettings settings;
    ManualClock clock;
    // SetUp and the tests change these four objects after this line and expect the rules to
    // follow, so the rules work on the objects themselves and have to be declared after them.
    MarketWatchRules rules{{quotes, tradeManager, settings, clock}};
    RefreshInputs inputs{false, true, 1, false, 45000.5};
    std::vector<GridRow> grid;
};

TEST(MarketWatchRulesTexts, FormatsOfTheLiveColumns) {
    EXPECT_EQ(MarketWatchRules::FixedText(612.5), QStringLiteral("612.50"));
    // The double nearest to 2.675 lies just below it, so rounding the binary value would give
    // 2.67; the decimal value is what gets rounded.
    EXPECT_EQ(MarketWatchRules::FixedText(2.675), QStringLiteral("2.68"));
    // Rounding to zero must not leave "-0.00".
    EXPECT_EQ(MarketWatchRules::FixedText(-0.001), QStringLiteral("0.00"));
    EXPECT_EQ(MarketWatchRules::FixedText(-1.5), QStringLiteral("-1.50"));
    // The product of both arguments in units of 10,000,000: 5,000,000 * 250 = 1,250,000,000, which
    // gives 125.00. A zero price yields a bare "0".
    EXPECT_EQ(MarketWatchRules::TradeValueText(5000000, 250), QStringLiteral("125.00"));
    EXPECT_EQ(MarketWatchRules::TradeValueText(5000000, 0), QStringLiteral("0"));
    EXPECT_EQ(MarketWatchRules::TradeValueText(2000000000, 2500), QStringLiteral("500,000.00"));
    EXPECT_EQ(MarketWatchRules::TradeValueText(100000000, 1234567.891), QStringLiteral("12,345,678.91"));
    // The time is a number of the form yyyyMMddHHmmss; the last six digits, 093015, make the text.
    EXPECT_EQ(MarketWatchRules::TimeText(20250310093015), QStringLiteral("09:30:15"));
    EXPECT_EQ(MarketWatchRules::TimeText(0), QStringLiteral("00:00:00"));
    EXPECT_EQ(MarketWatchRules::CellNumber(QString()), 0);
}

TEST(MarketWatchRulesTexts, BandColoursAtTheirBounds) {
    // Lower bounds belong to their band at 20, 40, 60 and 80, but 50 still belongs to the band
    // below it: 50 gives 9015294 and 50.01 gives 7405393. Values under 0 fall into the lowest
    // band.
    const std::vector<std::pair<double, std::int32_t>> cases = {
        {0, 255},         {19.99, 255},  {20, 4344829},    {39.99, 4344829}, {40, 9015294}, {50, 9015294},
        {50.01, 7405393}, {60, 2680832}, {79.99, 2680832}, {80, 49152},      {100, 49152},  {-5, 255},
    };
    for (const auto& [p, colour] : cases) EXPECT_EQ(MarketWatchRules::BandColorFor(p), colour) << p;
    // (105 - 100) / (110 - 100) * 100 = 50; a range of zero has no position, which avoids a
    // division by zero.
    EXPECT_EQ(MarketWatchRules::BandPosition(105, 100, 110), 50);
    EXPECT_EQ(MarketWatchRules::BandPosition(100, 100, 100), std::nullopt);
}

TEST_F(MarketWatchRulesTest, NothingRunsWhileHaltedDisconnectedOrWithoutACurrentRow) {
    addRow(1);
    tick(1, 100, 10, 20250310091501);
    inputs.AppHalted = true;
    EXPECT_FALSE(pass().Ran);
    inputs.AppHalted = false;
    inputs.IsBroadcastConnected = false;
    EXPECT_FALSE(pass().Ran);
    inputs.IsBroadcastConnected = true;
    inputs.CurrentRow = 0;
    const RefreshPassResult result = pass();
    EXPECT_FALSE(result.Ran);
    EXPECT_TRUE(result.DisableRowMenus);
    EXPECT_EQ(grid[0].text[C::Price], QStringLiteral("0"));
}

TEST_F(MarketWatchRulesTest, PriceFlashesOnceThenReturnsToTheDefaultColour) {
    addRow(1);
    tick(1, 100, 10, 20250310091501);
    pass();
    EXPECT_EQ(grid[0].text[C::Price], QStringLiteral("100.00"));
    EXPECT_EQ(grid[0].back[C::Price], CellColour::set(32768));  // a rise from the "0" of the load
    EXPECT_EQ(grid[0].text[C::Time], QStringLiteral("09:15:01"));

    // A row without news is still returned, because its flash colour has to be taken back to 0.
    const RefreshPassResult quiet = pass();  // no tick
    ASSERT_EQ(quiet.Rows.size(), 1u);
    EXPECT_FALSE(quiet.Rows[0].Changed);
    EXPECT_EQ(grid[0].back[C::Price], CellColour::set(0));

    tick(1, 99.5, 20, 20250310091502);
    pass();
    EXPECT_EQ(grid[0].back[C::Price], CellColour::set(33023));
    tick(1, 99.5, 30, 20250310091503);  // same price, more volume: the colour stays
    pass();
    EXPECT_EQ(grid[0].back[C::Price], CellColour::set(33023));
}

TEST_F(MarketWatchRulesTest, DayExtremesAndBandPositionGoBackIntoTheStore) {
    addRow(1);
    QuoteRecord& q = *quotes.QuoteAt(1);
    q.DayLow = 100;
    q.DayHigh = 110;
    grid[0].text[C::Low] = QStringLiteral("0");
    tick(1, 105, 10, 20250310091501);
    pass();
    EXPECT_EQ(grid[0].back[C::Low].change, ColourChange::GridBackColour);  // a first low of 0 marks nothing
    EXPECT_EQ(grid[0].back[C::High].change, ColourChange::GridBackColour);
    EXPECT_EQ(q.BandPos, 50);
    EXPECT_EQ(q.BandColor, 9015294);
    EXPECT_EQ(grid[0].text[C::BandPos], QStringLiteral("50.00"));
    EXPECT_EQ(grid[0].back[C::BandPos], CellColour::set(9015294));

    // Low goes from 100 to 98 and high from 110 to 112, so both cells are marked. The price sits
    // on the low: (98 - 98) / 14 gives position 0 and the lowest band colour.
    q.DayLow = 98;
    q.DayHigh = 112;
    tick(1, 98, 11, 20250310091502);
    pass();
    EXPECT_EQ(grid[0].back[C::Low], CellColour::set(255));
    EXPECT_EQ(grid[0].back[C::High], CellColour::set(32768));
    EXPECT_EQ(q.BandPos, 0);
    EXPECT_EQ(q.BandColor, 255);

    q.DayLow = q.DayHigh = 98;  // no range: the position stays
    // With no position to compute, the stored 61 stays and still picks its colour, the band from
    // 60 to below 80.
    q.BandPos = 61;
    tick(1, 98, 12, 20250310091503);
    pass();
    EXPECT_EQ(q.BandPos, 61);
    EXPECT_EQ(q.BandColor, 2680832);
    EXPECT_EQ(grid[0].back[C::Low].change, ColourChange::GridBackColour);
}

TEST_F(MarketWatchRulesTest, ChangePicturesFollowTheSignAndAreSetOnlyWhenTheColourDiffers) {
    addRow(2);
    QuoteRecord& q = *quotes.QuoteAt(2);
    q.ChangeRs = -3;
    q.ChangePct = -1.25;
    tick(2, 50, 1, 20250310091501);
    RefreshPassResult r = pass();
    ASSERT_TRUE(r.Rows[0].Picture);
    EXPECT_EQ(*r.Rows[0].Picture, ChangePicture::Low);
    EXPECT_EQ(grid[0].changePctFore, 255);
    EXPECT_EQ(grid[0].text[C::ChangePct], QStringLiteral("-1.25"));
    EXPECT_EQ(grid[0].text[C::ChangeRs], QStringLiteral("-3.00"));

    tick(2, 50.5, 2, 20250310091502);
    EXPECT_FALSE(pass().Rows[0].Picture);  // still falling: the cells are already red

    // ChangePct is still -1.25 here, so the picture follows the sign of ChangeRs and not of the
    // percentage.
    q.ChangeRs = 0;
    tick(2, 51, 3, 20250310091503);
    r = pass();
    ASSERT_TRUE(r.Rows[0].Picture);
    EXPECT_EQ(*r.Rows[0].Picture, ChangePicture::Empty);
    EXPECT_EQ(r.Rows[0].PictureFore, 0);

    q.ChangeRs = 1;
    tick(2, 52, 4, 20250310091504);
    r = pass();
    EXPECT_EQ(*r.Rows[0].Picture, ChangePicture::High);
    EXPECT_EQ(r.Rows[0].PictureFore, 32768);
}

TEST_F(MarketWatchRulesTest, IdCellShowsTheTradeManagerEntry) {
    addRow(3);
    // Entries are numbered from 1, as 0 is the answer for no entry; the list is therefore sized
    // one above the highest number used.
    tradeManager.TradeManagerEntries.resize(3);
    tradeManager.at(1).ScripID = 3;  // not in use
    tradeManager.at(2).ScripID = 3;
    tradeManager.at(2).InUse = true;
    EXPECT_EQ(rules.GetTradeManagerID(3), 2);
    tradeManager.TradeManagerEntries.resize(4);
    tradeManager.at(3) = tradeManager.at(2);
    // Entry 3 is a copy of entry 2, so entries 1 to 3 now all match scrip 3, and the lowest number
    // wins.
    tradeManager.at(1).InUse = true;
    EXPECT_EQ(rules.GetTradeManagerID(3), 1);  // two entries: the lower
    EXPECT_EQ(rules.GetTradeManagerID(4), 0);

    struct Case {
        bool robotOn;
        std::int32_t netQty;
        std::int32_t back;
    };
    double time = 20250310091500;
    // Robot on gives 111, robot off with an open quantity 222, robot off with none 333.
    for (const Case& c : {Case{true, 0, 111}, Case{false, 5, 222}, Case{false, 0, 333}}) {
        tradeManager.at(1).RobotTradeOn = c.robotOn;
        tradeManager.at(1).NetQty = c.netQty;
        tick(3, 10, 1, ++time);
        const RefreshPassResult r = pass();
        EXPECT_EQ(r.Rows[0].IdBack, CellColour::set(c.back));
        EXPECT_EQ(r.Rows[0].IdFore.change, ColourChange::SystemGrayText);
    }

    tradeManager.resetEntries();
    tick(3, 10, 1, ++time);
    const RefreshPassResult r = pass();
    EXPECT_EQ(r.Rows[0].IdBack, CellColour::set(0));
    EXPECT_EQ(r.Rows[0].IdFore, CellColour::set(16777215));
}

TEST_F(MarketWatchRulesTest, RowsWithoutASymbolAreNeverPaintedNorCounted) {
    addRow(0);
    addRow(9);  // beyond the quote store
    grid[1].text[C::Id] = QStringLiteral("9 XYZ");
    addRow(1);
    quotes.QuoteAt(1)->ChangeRs = 2;
    quotes.QuoteAt(1)->ChangePct = 1.5;
    tick(1, 10, 1, 20250310091501);
    inputs.ShowAdvDec = true;
    pass();  // the first point
    clock.advance(std::chrono::seconds(2));
    const RefreshPassResult r = pass();
    ASSERT_EQ(r.Rows.size(), 1u);
    // Skipped rows still count in the numbering: symbol 1 sits in the third grid row.
    EXPECT_EQ(r.Rows[0].Row, 3);
    EXPECT_EQ(r.Rows[0].SymbolNumber, 1);
    ASSERT_TRUE(r.Breadth);
    EXPECT_EQ(r.Breadth->Advances, 1);
    EXPECT_DOUBLE_EQ(r.Breadth->Total, 1.5);
}

TEST_F(MarketWatchRulesTest, BreadthPointsComeAtOnceThenEveryTwoSeconds) {
    for (const std::int32_t n : {1, 2, 3}) addRow(n);
    // The sign of the first number sorts a symbol into advances or declines; the second is the
    // percentage that gets summed, here 1.5 - 0.5 - 0.25 = 0.75.
    const std::vector<std::pair<double, double>> changes = {{5, 1.5}, {-2, -0.5}, {-1, -0.25}};
    for (std::int32_t n = 1; n <= 3; ++n) {
        quotes.QuoteAt(n)->ChangeRs = changes[n - 1].first;
        quotes.QuoteAt(n)->ChangePct = changes[n - 1].second;
    }
    EXPECT_FALSE(pass().Breadth);  // unchecked: no points

    inputs.ShowAdvDec = true;
    RefreshPassResult r = pass();
    ASSERT_TRUE(r.Breadth);  // the first point: only the total is summed
    EXPECT_EQ(r.Breadth->Advances, 0);
    EXPECT_EQ(r.Breadth->Declines, 0);
    EXPECT_DOUBLE_EQ(r.Breadth->PositiveWeight, 0);
    EXPECT_DOUBLE_EQ(r.Breadth->NegativeWeight, 0);
    EXPECT_DOUBLE_EQ(r.Breadth->Total, 0.75);
    EXPECT_DOUBLE_EQ(r.Breadth->ServerClock, 45000.5);

    // 1999 ms is one short of the pace; the next millisecond completes 2000 and brings the point.
    clock.advance(std::chrono::milliseconds(1999));
    EXPECT_FALSE(pass().Breadth);
    clock.advance(std::chrono::milliseconds(1));
    r = pass();
    ASSERT_TRUE(r.Breadth);
    EXPECT_EQ(r.Breadth->Advances, 1);
    EXPECT_EQ(r.Breadth->Declines, 2);
    EXPECT_DOUBLE_EQ(r.Breadth->PositiveWeight, 1.5);
    EXPECT_DOUBLE_EQ(r.Breadth->NegativeWeight, -0.75);
    EXPECT_DOUBLE_EQ(r.Breadth->Total, 0.75);  // the plain sum, not an average

    // Midnight on the wall clock changes nothing: the points keep their pace.
    clock.setNow(QDateTime(QDate(2026, 1, 6), QTime(0, 0, 1)));
    clock.advance(std::chrono::seconds(2));
    EXPECT_TRUE(pass().Breadth);
}

}  // namespace
}  // namespace zentor::test
