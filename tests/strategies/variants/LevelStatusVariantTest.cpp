// Level status: two days of one-minute bars worked by hand through the window's own 5- and
// 15-minute windows (the earlier date's finished window not drawn, green, red and yellow boxes
// with their keys and corners), the status text and level lines of the newest status points and
// their replacement by the next newest-bar run, the scrip's data status shared by two chart
// windows of one scrip (a full run of one never wipes what the other fed, a bar is fed once, a
// chart of another interval never touches it), and the chart's Tag checked against the quote store.

#include "marketdata/MdlStockDataStatus.h"
#include "platform/DateTime.h"
#include "strategies/variants/BandLatestBar.h"
#include "strategies/variants/LevelStatusVariant.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace zentor::test {
namespace {

struct StatusLine {
    int record1;
    double value1;
    int record2;
    double value2;
    std::uint32_t colour;
    bool operator==(const StatusLine&) const = default;
};
void PrintTo(const StatusLine& l, std::ostream* os) {
    *os << "(" << l.record1 << "," << l.value1 << ")-(" << l.record2 << "," << l.value2 << ") colour " << l.colour;
}

constexpr std::uint32_t kGreen = 0xFF00, kRed = 0xFF, kYellow = 0xFFFF, kWhite = 0xFFFFFF, kMagenta = 0xFF00FF;

// Day 1 (14 December): records 1 to 5, 09:15 to 09:19, rising. Day 2 (15 December): records 6 to
// 22 from 09:15: five rising bars, five falling, five at one level, 09:30, and 09:31 still forming.
std::vector<FixtureBar> levelStatusBars() {
    std::vector<FixtureBar> bars;
    for (int k = 0; k < 5; ++k) bars.push_back({100.0 + k, 101.0 + k, 99.0 + k, 100.5 + k});
    for (int k = 0; k < 5; ++k) bars.push_back({100.0 + k, 101.0 + k, 99.0 + k, 100.5 + k});
    for (int k = 0; k < 5; ++k) bars.push_back({104.0 - k, 105.0 - k, 103.0 - k, 103.5 - k});
    for (int k = 0; k < 5; ++k) bars.push_back({99.5, 100, 99, 99.5});
    bars.push_back({99.5, 100, 99, 99.8});
    bars.push_back({99.8, 100, 99.6, 99.9});
    return bars;
}

// A chart window of its own over the quote store of a fixture.
struct ExtraChart {
    std::unique_ptr<ChartWindow> window;
    std::unique_ptr<ChartLiveWindow> live;
};

class LevelStatusVariantTest : public StrategyFixture, public ::testing::Test {
protected:
    LevelStatusVariantTest() {
        strategies.initDataStatus = [this](std::int32_t symbol) { MdlStockDataStatus::InitDataStatus(quotes, symbol); };
        strategies.updateDataStatus = [this](std::int32_t symbol, const DataStatusBar& bar) {
            MdlStockDataStatus::UpdateDataStatus(quotes, symbol,
                                                 {bar.Open, bar.Close, bar.High, bar.Low, bar.Record, bar.BarTime});
        };
    }
    void load() { loadBars(levelStatusBars(), QDateTime(QDate(2023, 12, 14), QTime(9, 15)), 5); }
    void run(bool lastRecordOnly) { runOn(live, lastRecordOnly); }
    void runOn(ChartLiveWindow& on, bool lastRecordOnly) {
        StrategyChart c(on, strategies);
        LevelStatusStrategyVariant(c, lastRecordOnly, false);
    }
    // A second window on symbol 1's candles in a chart of `minutes` minutes.
    ExtraChart openChart(int minutes) {
        ExtraChart x;
        x.window = std::make_unique<ChartWindow>(ChartWindowServices{temp.root(), clock, serverClock, quotes,
                                                                     tradeManager, settings, eventLog, errorLogs,
                                                                     period});
        loadChartInto(*x.window, minutes);
        x.live = std::make_unique<ChartLiveWindow>(*x.window, services);
        return x;
    }
    static void appendBar(ChartWindow& w, const FixtureBar& b) {
        ZentorChartX& chart = w.StockChart;
        const double date = chart.GetJDate(QString(), chart.RecordCount()) + 1.0 / 1440;
        const std::pair<const char*, double> fields[] = {
            {".open", b.open}, {".high", b.high}, {".low", b.low}, {".close", b.close}, {".volume", 1}};
        for (const auto& [suffix, value] : fields) chart.AppendValue(w.PriceSeriesName(suffix), date, value);
    }
    static std::map<QString, StatusLine> linesOf(const ChartWindow& w) {
        std::map<QString, StatusLine> all;
        for (const ChartObject* o : w.StockChart.objects())
            if (o->kind == 604) all[o->name] = StatusLine{o->record1, o->value1, o->record2, o->value2, o->color};
        return all;
    }
    std::map<QString, StatusLine> lines() const { return linesOf(*window); }
    const DataStatusRecord& scripStatus() { return *quotes.DataStatusFor(1); }
    LevelStatusState& own() { return StrategyStateOf(live).Own<LevelStatusState>(VariantSlots::LevelStatus); }
    QString errorLog() {
        return QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt"))));
    }
};

// The four lines of a finished window of timeframe index i drawn at record `at`.
std::map<QString, StatusLine> windowBox(int i, int at, int first, int last, double high, double low,
                                        std::uint32_t colour) {
    const QString k = QString::number(i), n = QString::number(at);
    return {{k + "O" + n, {first, high, first, low, colour}},
            {k + "C" + n, {last, high, last, low, colour}},
            {k + "H" + n, {first, high, last, high, colour}},
            {k + "L" + n, {first, low, last, low, colour}}};
}

std::map<QString, StatusLine> lastDateBoxes() {
    std::map<QString, StatusLine> want = windowBox(2, 10, 6, 10, 105, 99, kGreen);  // 100 -> 104.5
    want.merge(windowBox(2, 15, 11, 15, 105, 99, kRed));     // opens at the close before, 104.5 -> 99.5
    want.merge(windowBox(2, 20, 16, 20, 100, 99, kYellow));  // 99.5 -> 99.5
    want.merge(windowBox(3, 20, 6, 20, 105, 99, kRed));      // 100 -> 99.5
    return want;
}

TEST_F(LevelStatusVariantTest, FinishedWindowsOfTheLastDateWorkedByHand) {
    load();
    bindEntry();
    window->signal.StockTrend = QStringLiteral("BUY");
    run(false);
    // Day 1's 5-minute window finished at record 5 but lies on an earlier date: not drawn.
    EXPECT_EQ(lines(), lastDateBoxes());
    for (const ChartObject* o : stock().objects()) EXPECT_FALSE(o->selectable) << o->name.toStdString();
    EXPECT_FALSE(stock().object(510, QStringLiteral("StsStr")) != nullptr);  // a full run shows no status

    const LevelStatusState& s = own();
    EXPECT_EQ(s.sLS_DrawnBarCount[2], 3);
    EXPECT_EQ(s.sLS_DrawnBarCount[3], 1);
    const BandLatestBar& b = BandLatestBarOf(StrategyStateOf(live));
    EXPECT_EQ(b.sBT_DayFirstRecord, 6);
    EXPECT_DOUBLE_EQ(b.sBT_PrvDayClose, 104.5);
    EXPECT_EQ(b.sBT_Record, 21);
    EXPECT_DOUBLE_EQ(b.SessionDate, dt::fromParts(2023, 12, 15, 0, 0).value());  // the last record's date
    // The scrip's data status holds the same bars: day 2's three 5-minute windows, its 09:30 bar.
    EXPECT_EQ(scripStatus().FinishedStatus[2].Minutes, 3);
    EXPECT_EQ(scripStatus().FinishedStatus[3].Minutes, 1);
    EXPECT_EQ(scripStatus().CurrentStatus[1].LastIndex, 21);
    expectSignal("EXIT", "EXIT", 0);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(orders.calls.empty());
}

TEST_F(LevelStatusVariantTest, StatusTextAndLevelLinesOfTheNewestStatusPoints) {
    load();
    run(false);
    DataStatusRecord& status = *quotes.DataStatusFor(1);
    const DataStatusPoint one{0, 0, 1, 0, 101.5, 101, 100.5, 99.5, 7, 3, 2.25, 4};
    const DataStatusPoint five{0, 0, 2, 1, 102, 101.75, 101.25, 98, 0.5, 1, 0, 2};
    const DataStatusPoint fifteen{0, 0, 3, 0, 103, 102.5, 102, 0, -1, 0, 1.5, 0};
    const struct {
        const char* name;
        bool one, five, fifteen;
        const char* text;
        std::map<QString, StatusLine> levels;  // drawn from the day's first record 6 to the record count
    } cases[] = {
        {"all three lists",
         true,
         true,
         true,
         "1m|1|0| 101.5|101|100.5(3)||2.25(4)|99.5|7\r\n"
         "5m|2|1| 102|101.75|101.25(1)||0(2)|98|0.5\r\n"
         "15m|3|0| 103|102.5|102(0)||1.5(0)|0|-1",
         {{"L1ps1m", {6, 101.5, 23, 101.5, kWhite}},
          {"L1cs1m", {6, 101, 23, 101, kWhite}},
          {"L1ce1m", {6, 100.5, 23, 100.5, kWhite}},
          {"L2ce1m", {6, 99.5, 23, 99.5, kWhite}},
          // Flag 1: no L1ps line.
          {"L1cs5m", {6, 101.75, 23, 101.75, kMagenta}},
          {"L1ce5m", {6, 101.25, 23, 101.25, kMagenta}},
          {"L2ce5m", {6, 98, 23, 98, kMagenta}},
          // Kind 3 keeps the colour last set; L2ce 0: no L2ce line.
          {"L1ps15m", {6, 103, 24, 103, kMagenta}},
          {"L1cs15m", {6, 102.5, 24, 102.5, kMagenta}},
          {"L1ce15m", {6, 102, 24, 102, kMagenta}}}},
        {"only the 5-minute list", false, true, false, "\r\n5m|2|1| 102|101.75|101.25(1)||0(2)|98|0.5",
         {{"L1cs5m", {6, 101.75, 24, 101.75, kMagenta}},
          {"L1ce5m", {6, 101.25, 24, 101.25, kMagenta}},
          {"L2ce5m", {6, 98, 24, 98, kMagenta}}}},
        {"no list", false, false, false, "", {}},
    };
    int count = 22;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        status.StatusPoints1.assign(1, DataStatusPoint{});
        status.StatusPoints5.assign(1, DataStatusPoint{});
        status.StatusPoints15.assign(1, DataStatusPoint{});
        if (k.one) status.StatusPoints1.push_back(one);
        if (k.five) status.StatusPoints5.push_back(five);
        if (k.fifteen) status.StatusPoints15.push_back(fifteen);
        appendBar(*window, {99.8, 100.1, 99.7, 100});
        ++count;
        run(true);
        // The level lines of the run before are gone; the boxes stay.
        std::map<QString, StatusLine> want = lastDateBoxes();
        for (const auto& [key, line] : k.levels) {
            StatusLine l = line;
            l.record2 = count;
            want[key] = l;
        }
        EXPECT_EQ(lines(), want);
        const ChartObject* text = stock().object(510, QStringLiteral("StsStr"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, QString::fromLatin1(k.text));
        EXPECT_EQ(text->color, kWhite);
        EXPECT_EQ(text->record1, 6);
        EXPECT_DOUBLE_EQ(text->value1, 104.5);
        EXPECT_EQ(own().sLS_LineKeys.size(), qsizetype(k.levels.size() + 1));
    }
}

TEST_F(LevelStatusVariantTest, OneScripsStatusIsSharedByItsWindowsWithoutWipingOrFeedingTwice) {
    load();
    run(false);
    ExtraChart other = openChart(1);
    ExtraChart fiveMinutes = openChart(5);
    const auto snapshot = [this] {
        const DataStatusRecord& r = scripStatus();
        return std::vector<double>{double(r.FinishedStatus[1].Minutes), double(r.FinishedStatus[2].Minutes),
                                   double(r.FinishedStatus[3].Minutes), r.CurrentStatus[1].WindowEndKey,
                                   double(r.CurrentStatus[1].LastIndex), r.CurrentStatus[3].High};
    };
    const std::vector<double> fed = snapshot();

    // Another one-minute window's full run builds its own boxes and leaves the scrip's status as it
    // was; a five-minute window never touches it.
    runOn(*other.live, false);
    EXPECT_EQ(linesOf(*other.window), lastDateBoxes());
    runOn(*fiveMinutes.live, false);
    runOn(*fiveMinutes.live, true);
    EXPECT_EQ(snapshot(), fed);
    EXPECT_TRUE(linesOf(*fiveMinutes.window).empty());

    // The next bar closes in both one-minute windows: the scrip's status takes it once.
    for (ChartWindow* w : {window.get(), other.window.get()}) {
        appendBar(*w, {99.9, 100.2, 99.8, 100});
        appendBar(*w, {100, 100.3, 99.9, 100.1});
    }
    run(true);
    runOn(*other.live, true);
    const DataStatusRecord& r = scripStatus();
    EXPECT_EQ(r.FinishedStatus[1].Minutes, int(fed[0]) + 2);  // 09:31 and 09:32, once each
    EXPECT_EQ(r.CurrentStatus[1].LastIndex, 23);
    EXPECT_DOUBLE_EQ(r.CurrentStatus[1].Close, 100);
}

TEST_F(LevelStatusVariantTest, ChartTagIsCheckedAgainstTheQuoteStore) {
    load();
    run(false);
    const std::vector<double> before{double(scripStatus().FinishedStatus[2].Minutes)};
    for (const char* tag : {"ACME", "99", "0", "-1"}) {
        SCOPED_TRACE(tag);
        stock().Tag = QLatin1String(tag);
        window->signal.StockTrend = QStringLiteral("BUY");
        run(false);
        // Refused before anything changed: the trend stands, the members and boxes are kept.
        EXPECT_EQ(window->signal.StockTrend, QStringLiteral("BUY"));
        EXPECT_EQ(BandLatestBarOf(StrategyStateOf(live)).sBT_LastRecord, 22);
        EXPECT_EQ(lines(), lastDateBoxes());
    }
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Chart>>LevelStatusStrategyVariant")));
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(scripStatus().FinishedStatus[2].Minutes, int(before[0]));
}

}  // namespace
}  // namespace zentor::test
