/*
 * Checks the way from the table of studies to an indicator on the chart. IndicatorCatalog lists
 * and describes the studies in the master database. IndicatorPicker adds a chosen study to a
 * window's chart, and its Close step saves the templates and asks for a refresh. Adding and saving
 * both depend on the trade-manager entry that the window points to, which the tests set before
 * calling them.
 */
#include "chart/window/IndicatorPicker.h"

#include "base/MasterSchema.h"
#include "chart/window/ChartFileRules.h"
#include "platform/db/Database.h"
#include "tests/chart/window/ChartWindowFixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>

namespace zentor {
namespace {

using test::ChartWindowFixture;

// A master database with the shipped studies and a chart of "SBIN" bound to trade-manager entry 1.
struct PickerFixture : ChartWindowFixture {
    PickerFixture() {
        // The file is new, so the schema step after it has to create the Indicator table and fill
        // in the studies; it needs the open database.
        EXPECT_TRUE(masterDB.open(temp.path(QStringLiteral("Data/VostanMaster.mdb")), db::OpenMode::CreateIfMissing));
        EXPECT_TRUE(MasterSchema::ensure(masterDB));
        ZentorChartX& c = window->StockChart;
        c.Symbol = QStringLiteral("SBIN");
        c.AddChartPanel();
        c.AddSeries(QStringLiteral("SBIN.close"), ChartSeriesType::Line, 0);
        // Forty daily closes that cycle between 100 and 106, since r % 7 runs from 0 to 6.
        for (int r = 1; r <= 40; ++r) c.AppendValue(QStringLiteral("SBIN.close"), 45000 + r, 100 + r % 7);
        // The window points to index 1, so the list needs two entries; with fewer, entry() would
        // reach past its end.
        tradeManager.TradeManagerEntries.resize(2);
        window->scrip.TradeManagerID = 1;
    }
    // The entry that the window's TradeManagerID selects. Changing it here changes what the picker
    // sees.
    TradeManagerEntry& entry() { return tradeManager.TradeManagerEntries[1]; }

    db::Database masterDB;
};

TEST(IndicatorCatalog, ListsEachPanelTypeByNameFromTheShippedTable) {
    PickerFixture f;
    IndicatorCatalog catalog(f.masterDB);
    const auto upper = catalog.List(QStringLiteral("Upper"));
    const auto lower = catalog.List(QStringLiteral("Lower"));
    // A list comes back as an optional, empty when the query failed, so both are tested before
    // they are dereferenced.
    ASSERT_TRUE(upper && lower);
    EXPECT_FALSE(upper->empty());
    EXPECT_FALSE(lower->empty());
    EXPECT_EQ(upper->size() + lower->size(), 23u);
    // Equal neighbours are allowed; the check is only that no name sorts before the one ahead of
    // it.
    for (std::size_t i = 1; i < upper->size(); ++i) EXPECT_LE((*upper)[i - 1].Indicator, (*upper)[i].Indicator);
    // The study numbers are the indicator library's.
    bool sawSma = false;
    for (const IndicatorRow& row : *upper)
        if (row.Indicator == QLatin1String("Simple Moving Average")) sawSma = row.IndicatorID == 0;
    EXPECT_TRUE(sawSma);

    // A table without lower studies leaves that list empty.
    ASSERT_TRUE(f.masterDB.exec(QStringLiteral("DELETE FROM Indicator WHERE IndicatorType = ?"), {QStringLiteral("Lower")}));
    // No rows is still a successful answer: the optional holds an empty list, unlike the closed
    // database in the next test, which yields no list at all.
    EXPECT_TRUE(catalog.List(QStringLiteral("Lower"))->empty());
    EXPECT_FALSE(catalog.List(QStringLiteral("Upper"))->empty());
}

TEST(IndicatorCatalog, DescriptionsOfNamesWithAnApostropheReadAndSave) {
    PickerFixture f;
    // Adds a study whose name contains an apostrophe. The values are bound to placeholders, so the
    // quote needs no escaping.
    ASSERT_TRUE(f.masterDB.exec(QStringLiteral("INSERT INTO Indicator (IndicatorID, Indicator, IndicatorType, "
                                               "Description) VALUES (?, ?, ?, ?)"),
                                {116, QStringLiteral("Larry's %R"), QStringLiteral("Lower"), QStringLiteral("old")}));
    IndicatorCatalog catalog(f.masterDB);
    auto described = catalog.Describe(QStringLiteral("Larry's %R"));
    ASSERT_TRUE(described);
    EXPECT_TRUE(described->found);
    EXPECT_EQ(described->text, QStringLiteral("old"));
    EXPECT_EQ(described->indicatorType, QStringLiteral("Lower"));

    // The new text has an apostrophe too, so both the name that is searched for and the value that
    // is written are covered.
    EXPECT_EQ(catalog.SaveDescription(QStringLiteral("Larry's %R"), QStringLiteral("Lower"), QStringLiteral("it's new")),
              IndicatorCatalog::SaveResult::Saved);
    EXPECT_EQ(catalog.Describe(QStringLiteral("Larry's %R"))->text, QStringLiteral("it's new"));
    // A name the table lacks, or the wrong panel type, is not reported as saved.
    EXPECT_EQ(catalog.SaveDescription(QStringLiteral("Larry's %R"), QStringLiteral("Upper"), QStringLiteral("x")),
              IndicatorCatalog::SaveResult::NotFound);
    // The whole string is compared as a name, quotes included. No study is called that, so found
    // is false although the table has rows.
    EXPECT_FALSE(catalog.Describe(QStringLiteral("Nobody' OR '1'='1"))->found);
    // A closed database fails and says why.
    f.masterDB.close();
    // Failed is kept apart from NotFound: here the statement could not run, while above it ran and
    // matched no row.
    EXPECT_EQ(catalog.SaveDescription(QStringLiteral("Larry's %R"), QStringLiteral("Lower"), QStringLiteral("x")),
              IndicatorCatalog::SaveResult::Failed);
    EXPECT_FALSE(catalog.List(QStringLiteral("Upper")));
    EXPECT_FALSE(catalog.lastError().isEmpty());
}

TEST(IndicatorPicker, RepeatedStudiesAreNumberedAndLowerOnesGetTheirOwnPanel) {
    PickerFixture f;
    using Kind = IndicatorPicker::AddOutcome::Kind;
    const QString sma = QStringLiteral("Simple Moving Average");
    // The number 0 is the study, and the last argument says whether it belongs in a panel of its
    // own. The first use keeps the plain name as its key; repeats get " 2" and " 3", since series
    // keys on a chart must differ.
    const auto first = IndicatorPicker::AddIndicator(f.window.get(), f.tradeManager, 0, sma, false);
    const auto second = IndicatorPicker::AddIndicator(f.window.get(), f.tradeManager, 0, sma, false);
    const auto third = IndicatorPicker::AddIndicator(f.window.get(), f.tradeManager, 0, sma, false);
    EXPECT_EQ(first.kind, Kind::Added);
    EXPECT_EQ(first.key, sma);
    EXPECT_EQ(second.key, sma + QStringLiteral(" 2"));
    EXPECT_EQ(third.key, sma + QStringLiteral(" 3"));
    EXPECT_EQ(first.panel, 0);
    EXPECT_EQ(f.window->StockChart.GetPanelBySeriesName(third.key), 0);

    // Panels count from 0, so the old panel count is the index of the next new one. The second RSI
    // does not join the first but opens another panel, panels + 1.
    const int panels = f.window->StockChart.PanelCount();
    const auto rsiA = IndicatorPicker::AddIndicator(f.window.get(), f.tradeManager, 110, QStringLiteral("RSI"), true);
    const auto rsiB = IndicatorPicker::AddIndicator(f.window.get(), f.tradeManager, 110, QStringLiteral("RSI"), true);
    EXPECT_EQ(rsiA.panel, panels);
    EXPECT_EQ(rsiB.panel, panels + 1);
    EXPECT_TRUE(f.window->StockChart.IgnoreSeriesLengthErrors);

    // A study the chart cannot take says so.
    const auto clash = IndicatorPicker::AddIndicator(f.window.get(), f.tradeManager, 7, QStringLiteral("SBIN.close"), false);
    EXPECT_EQ(clash.kind, Kind::Failed);
    EXPECT_FALSE(clash.error.isEmpty());
    EXPECT_EQ(IndicatorPicker::AddIndicator(nullptr, f.tradeManager, 0, sma, false).kind, Kind::NoChart);
}

// A position of either side or a running robot refuses a new study, and then the close writes no
// templates either; a flat chart without its robot takes both.
TEST(IndicatorPicker, APositionOfEitherSideOrTheRobotRefusesStudiesAndTemplates) {
    struct Case {
        std::int32_t netQty;
        bool robot;
        bool refused;
    };
    // The sign of the quantity does not matter: 10 and -10 both refuse. The robot refuses on its
    // own even at quantity 0.
    const Case cases[] = {{0, false, false}, {10, false, true}, {-10, false, true}, {0, true, true}, {10, true, true}};
    for (const Case& c : cases) {
        // A new fixture for each case, because an indicator or a template file from the case
        // before would spoil the checks below.
        PickerFixture f;
        f.entry().NetQty = c.netQty;
        f.entry().RobotTradeOn = c.robot;
        const auto added =
            IndicatorPicker::AddIndicator(f.window.get(), f.tradeManager, 0, QStringLiteral("Simple Moving Average"), false);
        EXPECT_EQ(added.kind == IndicatorPicker::AddOutcome::Kind::Refused, c.refused) << c.netQty << c.robot;
        // Type 0 is the study number passed above. A refusal has to leave the chart as it was, not
        // merely report it.
        EXPECT_EQ(f.window->StockChart.GetIndicatorCountByType(0), c.refused ? 0 : 1);
        if (c.refused) {
            EXPECT_EQ(added.error, QLatin1String(IndicatorPicker::kRefusedText));
        }

        // Turned on so that Close has something to end.
        f.window->editing.UserEditing = true;
        const auto closed = IndicatorPicker::Close(f.window.get(), f.tradeManager, f.temp.root());
        EXPECT_EQ(closed.templatesSaved, !c.refused);
        EXPECT_EQ(QFileInfo::exists(f.temp.root().templateDir() + QStringLiteral("/Template.zvt")), !c.refused);
        // The refresh and the end of editing do not depend on the refusal; only the templates do.
        EXPECT_TRUE(f.window->requests.ReqChartRefresh);
        EXPECT_FALSE(f.window->editing.UserEditing);
    }
}

TEST(IndicatorPicker, ATemplateThatCannotBeWrittenIsReported) {
    PickerFixture f;
    QDir(f.temp.root().templateDir()).removeRecursively();
    // A plain file now bears the folder's name, so the folder cannot be created and the template
    // has nowhere to go.
    test::TempRoot::writeAll(f.temp.root().templateDir(), "a file where the folder belongs");
    const auto closed = IndicatorPicker::Close(f.window.get(), f.tradeManager, f.temp.root());
    EXPECT_FALSE(closed.templatesSaved);
    EXPECT_FALSE(closed.error.isEmpty());
    // A failed save is reported but does not hold up the rest of the close.
    EXPECT_TRUE(f.window->requests.ReqChartRefresh);
}

}  // namespace
}  // namespace zentor
