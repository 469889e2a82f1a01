// A trader's Monday and Friday on the simulator, whose scrip masters of the two days number the
// option contracts differently (the options that expired leave their numbers to later ones). On
// Monday the trader charts two NIFTY options, sets each one's quantity, target and stop loss, saves a
// workspace and a chart file, and quits. On Friday the login loads Friday's master and reopens the
// same contracts, with their quantities, from the default workspace, from the saved workspace and
// from the chart file; the option that expired on Thursday opens nothing, and the event log says so.

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/MdlChartFiles.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/QuoteStore.h"
#include "settings_store/SettingsStore.h"
#include "shell/ShellWindows.h"
#include "tests/e2e/RoadFixture.h"
#include "tests/support/PrintQString.h"

#include <gtest/gtest.h>

namespace zentor::e2e {
namespace {

std::int32_t numberOf(Road& road, const QString& tradingSymbol) {
    QuoteStore& quotes = road.program->quotes();
    for (std::int32_t n = 1; n <= quotes.SymbolCount(); ++n)
        if (quotes.SymbolAt(n)->TradingSymbol == tradingSymbol) return n;
    return 0;
}

QString symbolOf(Road& road, std::int32_t n) {
    const SymbolRecord* s = road.program->quotes().SymbolAt(n);
    return s ? s->TradingSymbol : QString();
}

// The NIFTY calls of an expiry, by rising strike.
QStringList niftyCalls(Road& road, const QString& expiry) {
    QStringList calls;
    QuoteStore& quotes = road.program->quotes();
    for (std::int32_t n = 1; n <= quotes.SymbolCount(); ++n) {
        const SymbolRecord& s = *quotes.SymbolAt(n);
        if (s.ScripName == QLatin1String("NIFTY") && s.OptionType == QLatin1String("CE") && s.Expiry == expiry)
            calls << s.TradingSymbol;
    }
    return calls;
}

// The charts open with their data loaded: trading symbol and the quantity, target and stop loss of
// their trade-manager entries.
QStringList loadedCharts(Road& road) {
    QStringList charts;
    const TradeManagerState& table = road.program->tradeManager();
    for (ChartWindow* w : road.openCharts()) {
        const std::int32_t shown = ScripNumberOfText(w->Tag);
        if (shown <= 0 || w->StockChart.RecordCount() <= 1) continue;
        QString text = symbolOf(road, shown);
        const std::int32_t id = w->scrip.TradeManagerID;
        if (id >= 1 && id <= table.upperBound()) {
            const TradeManagerEntry& e = table.at(id);
            text += QStringLiteral(" qty %1 tgt %2 sl %3").arg(e.Quantity).arg(e.TargetValue).arg(e.StopLossValue);
        }
        charts << text;
    }
    return charts;
}

TEST(MasterRenumbering, SavedChartsReopenTheirContractsWithTheirQuantitiesOnAnotherDay) {
    RoadOptions o;
    o.marketClose = QTime(15, 30);
    Road road(o);
    ASSERT_NO_FATAL_FAILURE(road.start());

    // Monday 14 December: the weeklies of the 17th and the 24th. The trader takes the middle strike.
    const QStringList thisWeek = niftyCalls(road, QStringLiteral("17DEC2026"));
    const QStringList nextWeek = niftyCalls(road, QStringLiteral("24DEC2026"));
    ASSERT_EQ(thisWeek.size(), 81);
    ASSERT_EQ(nextWeek.size(), 81);
    const QString expiring = thisWeek[40];  // NIFTY17DEC26<strike>CE: expires on Thursday
    const QString held = nextWeek[40];      // NIFTY24DEC26<strike>CE: still listed on Friday
    const std::int32_t heldMonday = numberOf(road, held);
    const std::int32_t expiringMonday = numberOf(road, expiring);

    // The quantity, target and stop loss the trader keeps for each (the trade manager's editor stores
    // them so); the charts' entries take them.
    SettingsStore& settings = road.program->settings();
    settings.QtyHistoryValue(QStringLiteral("NFO"), heldMonday, 1, 150);
    settings.TgtHistoryValue(QStringLiteral("NFO"), heldMonday, 1, 40);
    settings.RiskHistoryValue(QStringLiteral("NFO"), heldMonday, 1, 20);
    settings.QtyHistoryValue(QStringLiteral("NFO"), expiringMonday, 1, 300);
    road.main->windows().OpenChart(heldMonday);
    road.main->windows().OpenChart(expiringMonday);
    const QString heldLine = held + QStringLiteral(" qty 150 tgt 40 sl 20");
    const QString expiringLine = expiring + QStringLiteral(" qty 300 tgt 0 sl 0");
    ASSERT_TRUE(road.runUntil([&] { return loadedCharts(road).size() == 2; }, 60000)) << road.logTail();
    ASSERT_EQ(loadedCharts(road), QStringList({heldLine, expiringLine}));

    ASSERT_NO_FATAL_FAILURE(road.saveWorkspace(QStringLiteral("MONDAY")));
    // The chart file, through the common dialog as the trader names it.
    const QString chartFile = road.root.root().root() + QStringLiteral("/Chart/held.zvc");
    const auto desk = [&road]() -> ChartDesk& { return road.main->chartDesk(); };
    desk().shell().fileDialog = [&chartFile](const FileDialogRequest&) -> std::optional<FileDialogAnswer> {
        return FileDialogAnswer{chartFile, 2};
    };
    for (FrmChart* form : desk().Forms())
        if (ScripNumberOfText(form->chartWindow().Tag) == heldMonday) desk().SetActiveChart(form->hWnd());
    ASSERT_EQ(MdlChart::SaveChart(desk(), held), MdlChart::FileOutcome::Done);

    // Friday 18 December: the weeklies of the 24th and the 31st; the 24th's calls take the numbers
    // the 17th's had.
    ASSERT_NO_FATAL_FAILURE(road.restartOn(QDateTime(QDate(2026, 12, 18), QTime(10, 0))));
    const std::int32_t heldFriday = numberOf(road, held);
    ASSERT_GT(heldFriday, 0);
    ASSERT_NE(heldFriday, heldMonday);
    ASSERT_EQ(numberOf(road, expiring), 0);
    ASSERT_NE(symbolOf(road, heldMonday), held);

    // The login reopens the default workspace of Monday's quit: the held option only.
    ASSERT_TRUE(road.runUntil([&] { return !loadedCharts(road).isEmpty(); }, 60000)) << road.logTail();
    road.run(2000);
    EXPECT_EQ(loadedCharts(road), QStringList({heldLine})) << road.eventLines().join(u'\n').toStdString();
    const QString gone = expiring + QStringLiteral(" (NFO) is no longer in the scrip master; its chart is not opened.");
    EXPECT_EQ(road.eventLines().filter(gone).size(), 1) << road.eventLines().join(u'\n').toStdString();

    // The named workspace does the same.
    ASSERT_NO_FATAL_FAILURE(road.loadWorkspace(QStringLiteral("MONDAY")));
    ASSERT_TRUE(road.runUntil([&] { return !loadedCharts(road).isEmpty(); }, 60000)) << road.logTail();
    road.run(2000);
    EXPECT_EQ(loadedCharts(road), QStringList({heldLine}));
    EXPECT_EQ(road.eventLines().filter(QStringLiteral("Workspace MONDAY: ") + gone).size(), 1);

    // The chart file, opened into the chart, shows the same contract.
    desk().shell().fileDialog = [&chartFile](const FileDialogRequest&) -> std::optional<FileDialogAnswer> {
        return FileDialogAnswer{chartFile, 1};
    };
    ASSERT_NE(desk().ActiveChartControl(), nullptr);
    ASSERT_EQ(MdlChart::OpenChart(desk()), MdlChart::FileOutcome::Done);
    EXPECT_EQ(symbolOf(road, ScripNumberOfText(desk().ActiveChartControl()->Tag)), held);
    road.run(2000);
    EXPECT_EQ(loadedCharts(road), QStringList({heldLine}));
}

}  // namespace
}  // namespace zentor::e2e
