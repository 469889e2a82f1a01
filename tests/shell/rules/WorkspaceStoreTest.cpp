/*
 * Checks how chart windows are saved into named layouts and reopened from them, with a fake chart
 * set in place of real windows. A test seeds or reads layout values through reg, drives store, and
 * then looks at what ended up in the registry and what was done to the charts. Both sides work on
 * one RegistryStore, so a value put by a test is what the store reads back. The fixture is built
 * anew for each test, with its own temporary directory, so no layout carries over. The failure
 * tests spoil the backing file first and then check that the old values are still there.
 */
#include "shell/rules/WorkspaceStore.h"

#include "base/ClsRegistry.h"
#include "base/ShellState.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zentor;

namespace {

// Chart windows as the store sees them, with a record of what it did to them.
class FakeCharts final : public ChartWindowSet {
public:
    std::vector<Chart> open;
    std::vector<std::int32_t> opened;  // symbols, in call order
    // Upper limit for a symbol read back from a layout: with 100, a stored 101 is passed over
    // while 100 itself is still opened.
    std::int32_t symbols = 100;
    int entriesRemoved = 0;
    // Handles count up and are not reused, so a close by handle cannot hit a second chart that
    // carries the same tag.
    std::uint64_t next = 1;

    void add(const QString& tag) { open.push_back({next++, tag}); }
    std::vector<QString> tags() const {
        std::vector<QString> t;
        for (const Chart& c : open) t.push_back(c.Tag);
        return t;
    }

    // Returns a copy, so a caller can close charts while walking the list without invalidating its
    // own iteration.
    std::vector<Chart> LoadedCharts() const override { return open; }
    void CloseChart(std::uint64_t handle) override {
        // Only closes between BeginChartReopen and EndChartReopen are counted, so a close outside
        // that bracket shows up as a total that is too low.
        if (reopening) ++closedWhileReopening;
        std::erase_if(open, [handle](const Chart& c) { return c.handle == handle; });
    }
    void OpenChart(std::int32_t symbol, std::int32_t interval, std::int32_t strategyId) override {
        opened.push_back(symbol);
        // The tag is the symbol in decimal, the same form the tests give their own charts, so
        // reopened charts can be compared through tags() and stored again.
        add(QString::number(symbol));
        open.back().Interval = interval;
        open.back().StrategyId = strategyId;
    }
    std::int32_t SymbolCount() const override { return symbols; }
    void RemoveChartEntries() override { ++entriesRemoved; }
    void BeginChartReopen() override { reopening = true; }
    // The parameter hides the member symbols here; what is recorded is the list passed in, not the
    // symbol limit.
    void EndChartReopen(const std::vector<std::int32_t>& symbols) override {
        reopening = false;
        reopened.push_back(symbols);
    }

    // The trade manager's side of a reopen: the closes it saw, and the symbols each end named.
    bool reopening = false;
    int closedWhileReopening = 0;
    std::vector<std::vector<std::int32_t>> reopened;
};

class WorkspaceStoreTest : public ::testing::Test {
protected:
    WorkspaceStoreTest() {
        // This body runs after all members are built, so store has already been given shell when
        // the names are filled in.
        shell.ProductName = QStringLiteral("Zentor");
        shell.AppName = shell.DefaultWorkspaceName = QStringLiteral("ZentorPlatform");
    }

    QString key(const QString& name) {
        return QStringLiteral("SOFTWARE\\Zentor\\Workspace Layouts\\") + name;
    }
    void put(const QString& name, const QString& value, const QString& text) {
        reg.WriteRegValue(HKEY_CURRENT_USER, key(name), value, text);
    }
    QString get(const QString& name, const QString& value) {
        const QVariant v = reg.GetRegValue(HKEY_CURRENT_USER, key(name), value);
        // The marker keeps an absent value apart from one that is present but empty.
        return v.isValid() ? v.toString() : QStringLiteral("<missing>");
    }
    // After this the store's file can no longer be replaced, so every change fails.
    void breakStoreFile() {
        // A directory takes the file's place, and the child inside keeps it from being empty, so a
        // plain file cannot be put over it. Values already loaded stay readable through reg, which
        // the failure tests rely on.
        QFile::remove(path);
        QDir().mkpath(path + "/blocker");
    }

    // The order of these members matters: path needs dir, registry needs path, and store takes
    // registry, shell and charts, so each must be declared before its users. Destruction runs
    // backwards, which removes the directory last.
    QTemporaryDir dir;
    QString path = dir.path() + "/registry.json";
    RegistryStore registry{path};
    ClsRegistry reg{registry};
    ShellState shell;
    FakeCharts charts;
    WorkspaceStore store{registry, shell, charts};
};

}  // namespace

TEST_F(WorkspaceStoreTest, StoredChartsReopenInOrderAfterClosingTheOpenOnes) {
    // Three of the six tags give a symbol above zero. The empty one, "0" and "abc" are left out,
    // and the rest are numbered without gaps, so "7" is stored as value 2 although it is the
    // fourth chart.
    for (const char* tag : {"12", "", "0", "7", "abc", "3"}) charts.add(QString::fromLatin1(tag));
    store.SaveRestoreWorkspaceLayout("Day", WorkspaceStore::kStore);

    EXPECT_EQ(get("Day", "_CHART"), "3");
    EXPECT_EQ(get("Day", "1"), "12");
    EXPECT_EQ(get("Day", "2"), "7");
    EXPECT_EQ(get("Day", "3"), "3");
    EXPECT_EQ(get("Day", "4"), "<missing>");

    charts.add("44");
    store.SaveRestoreWorkspaceLayout("Day", WorkspaceStore::kReopen);
    EXPECT_EQ(charts.opened, (std::vector<std::int32_t>{12, 7, 3}));
    // Every close of the reopen fell between its begin and its end, which named what came back.
    EXPECT_EQ(charts.closedWhileReopening, 7);
    EXPECT_EQ(charts.reopened, (std::vector<std::vector<std::int32_t>>{{12, 7, 3}}));
    EXPECT_EQ(charts.tags(), (std::vector<QString>{"12", "7", "3"}));
    EXPECT_EQ(charts.entriesRemoved, 1);
    // Every chart window with a symbol was recorded by the close-all, in load order.
    EXPECT_EQ(store.ClosedChartScripIds(), (std::vector<std::int32_t>{0, 12, 7, 3, 44}));
}

// Each chart comes back with the interval and strategy it had; a layout stored without them
// reopens its charts in the program's defaults (0), and the shutdown's replacement keeps them.
TEST_F(WorkspaceStoreTest, EachChartReopensWithItsIntervalAndStrategy) {
    charts.add("12");
    charts.open.back().Interval = 15;
    charts.open.back().StrategyId = 12;
    charts.add("7");
    charts.open.back().Interval = 1;
    charts.open.back().StrategyId = 6;
    // Stores the open charts under shell.DefaultWorkspaceName, which is why the values are read
    // back from ZentorPlatform.
    ASSERT_TRUE(store.ReplaceDefaultWorkspace());
    EXPECT_EQ(get("ZentorPlatform", "1_INTERVAL"), "15");
    EXPECT_EQ(get("ZentorPlatform", "1_STRATEGY"), "12");
    store.SaveRestoreWorkspaceLayout("ZentorPlatform", WorkspaceStore::kReopen);
    ASSERT_EQ(charts.open.size(), 2u);
    EXPECT_EQ((std::vector{charts.open[0].Interval, charts.open[0].StrategyId, charts.open[1].Interval,
                           charts.open[1].StrategyId}),
              (std::vector{15, 12, 1, 6}));

    put("Old", "_CHART", "1");
    put("Old", "1", "9");
    store.SaveRestoreWorkspaceLayout("Old", WorkspaceStore::kReopen);
    ASSERT_EQ(charts.open.size(), 1u);
    EXPECT_EQ(charts.open[0].Tag, "9");
    EXPECT_EQ(charts.open[0].Interval, 0);
    EXPECT_EQ(charts.open[0].StrategyId, 0);
}

TEST_F(WorkspaceStoreTest, StoreModesAndWhatReopeningReads) {
    // No chart open: the count is written as 0 and nothing else.
    store.SaveRestoreWorkspaceLayout("Empty", WorkspaceStore::kStore);
    EXPECT_EQ(get("Empty", "_CHART"), "0");
    EXPECT_EQ(get("Empty", "1"), "<missing>");

    // Fewer charts stored again: the surplus values stay and are never read.
    charts.add("5");
    charts.add("6");
    store.SaveRestoreWorkspaceLayout("Less", WorkspaceStore::kStore);
    // Removes chart 6, so the second store writes a count of 1 and rewrites only value 1.
    charts.open.pop_back();
    store.SaveRestoreWorkspaceLayout("Less", WorkspaceStore::kStore);
    EXPECT_EQ(get("Less", "_CHART"), "1");
    EXPECT_EQ(get("Less", "2"), "6");
    store.SaveRestoreWorkspaceLayout("Less", WorkspaceStore::kReopen);
    EXPECT_EQ(charts.opened, (std::vector<std::int32_t>{5}));

    struct Case {
        const char* what;
        std::vector<std::pair<QString, QString>> values;  // of the layout "L"
        std::int32_t mode;
        // Whether the chart that was open beforehand is expected to be gone afterwards.
        bool closes;
        std::vector<std::int32_t> opened;
    };
    // The count decides first: in mode 0 a count of 0 leaves everything open, while any other
    // count, even -2, closes the open charts. Then the values 1 to count are read and unusable
    // ones are skipped. Halves round to the even neighbour, so " 2.5xyz" is a count of 2 and " 3.5
    // " is symbol 4.
    const std::vector<Case> cases{
        {"no _CHART value", {}, 0, false, {}},
        {"_CHART 0", {{"_CHART", "0"}}, 0, false, {}},
        {"a missing symbol value", {{"_CHART", "3"}, {"1", "4"}, {"3", "9"}}, 0, true, {4, 9}},
        {"symbols outside 1..SymbolCount",
         {{"_CHART", "4"}, {"1", "101"}, {"2", "-3"}, {"3", "100"}, {"4", "1"}},
         0,
         true,
         {100, 1}},
        {"numbers read by their leading part",
         {{"_CHART", " 2.5xyz"}, {"1", " 3.5 "}, {"2", "8abc"}},
         0,
         true,
         {4, 8}},
        {"a count beyond 32 bits reads 0", {{"_CHART", "99999999999"}, {"1", "4"}}, 0, false, {}},
        {"a negative count closes and opens nothing", {{"_CHART", "-2"}, {"1", "4"}}, 0, true, {}},
        {"value names in any case", {{"_chart", "1"}, {"1", "6"}}, 0, true, {6}},
        {"mode 2 closes also when nothing is stored", {{"_CHART", "0"}}, 2, true, {}},
        {"mode 2 reopens the layout's charts", {{"_CHART", "2"}, {"1", "8"}, {"2", "9"}}, 2, true, {8, 9}},
        {"another mode does nothing", {{"_CHART", "1"}, {"1", "8"}}, 7, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share the layout "L", so values of the previous case would otherwise be read
        // by this one.
        reg.DeleteKey(HKEY_CURRENT_USER, key("L"));
        for (const auto& [name, text] : c.values) put("L", name, text);
        charts.open.clear();
        charts.opened.clear();
        charts.add("77");
        store.SaveRestoreWorkspaceLayout("L", c.mode);
        // No case opens symbol 77, so finding that tag in front means the old chart was never
        // closed.
        const bool stillOpen = !charts.open.empty() && charts.open.front().Tag == "77";
        EXPECT_EQ(stillOpen, !c.closes);
        EXPECT_EQ(charts.opened, c.opened);
    }
}

TEST_F(WorkspaceStoreTest, ReadingNumbers) {
    EXPECT_EQ(WorkspaceStore::ReadNumber(QVariant()), 0);
    EXPECT_EQ(WorkspaceStore::ReadNumber(QString("  42 ")), 42);
    EXPECT_EQ(WorkspaceStore::ReadNumber(QString("2.5")), 2);
    EXPECT_EQ(WorkspaceStore::ReadNumber(QString("x1")), 0);
    // Rounding goes to the even neighbour, not toward zero: -7.5 becomes -8, just as 2.5 above
    // becomes 2.
    EXPECT_EQ(WorkspaceStore::ReadNumber(QString("-7.5")), -8);
    EXPECT_EQ(WorkspaceStore::ChartSymbol("0"), 0);
    // A symbol is never negative: ReadNumber alone would keep the sign, ChartSymbol turns it into
    // 0, meaning no symbol.
    EXPECT_EQ(WorkspaceStore::ChartSymbol("-4"), 0);
    EXPECT_EQ(WorkspaceStore::ChartSymbol("15"), 15);
}

TEST_F(WorkspaceStoreTest, ShutdownReplacesTheDefaultLayoutWithoutEverLeavingNone) {
    const QString name = shell.DefaultWorkspaceName;
    for (const char* v : {"1", "2", "3"}) put(name, v, "50");
    put(name, "_CHART", "3");
    ASSERT_TRUE(registry.setValue(HKEY_CURRENT_USER, key(name), "DockFrameStates", RegType::Binary, "xx"));
    reg.WriteRegValue(HKEY_CURRENT_USER, key(name) + "\\Kit", "Pane", QStringLiteral("1"));
    charts.add("21");
    charts.add("");

    ASSERT_TRUE(store.ReplaceDefaultWorkspace());
    const auto values = reg.EnumValues(HKEY_CURRENT_USER, key(name));
    ASSERT_TRUE(values);
    // Unlike a plain store, which leaves surplus values behind, the replacement drops the old
    // values 2 and 3, DockFrameStates and the Kit subkey. The chart without a tag adds no entry,
    // so the count is 1.
    EXPECT_EQ(*values, (QStringList{"1", "_CHART", "1_INTERVAL", "1_STRATEGY", ""}));
    EXPECT_EQ(get(name, "1"), "21");
    EXPECT_EQ(get(name, "_CHART"), "1");
    EXPECT_FALSE(reg.KeyExists(HKEY_CURRENT_USER, key(name) + "\\Kit"));

    // A store that cannot be written leaves the old default layout whole.
    breakStoreFile();
    charts.add("22");
    // Had the replacement gone through in part, the count would read 2 for charts 21 and 22.
    EXPECT_FALSE(store.ReplaceDefaultWorkspace());
    EXPECT_EQ(get(name, "_CHART"), "1");
    EXPECT_EQ(get(name, "1"), "21");
}

TEST_F(WorkspaceStoreTest, DeleteReportsItsRealResult) {
    put("Gone", "_CHART", "0");
    put("Kept", "_CHART", "0");
    EXPECT_TRUE(store.DeleteWorkspace("Gone"));
    EXPECT_FALSE(reg.KeyExists(HKEY_CURRENT_USER, key("Gone")));
    breakStoreFile();
    EXPECT_FALSE(store.DeleteWorkspace("Kept"));
    EXPECT_TRUE(reg.KeyExists(HKEY_CURRENT_USER, key("Kept")));
    // No chart is open here, yet storing still has to write the count, so it fails too.
    EXPECT_FALSE(store.StoreCharts("New"));
}

TEST_F(WorkspaceStoreTest, LoadingANamedLayoutRunsItsFourStepsInOrder) {
    put("Swing", "_CHART", "1");
    put("Swing", "1", "9");
    std::vector<QString> calls;
    WorkspaceStore::LayoutHooks hooks;
    hooks.ClearLayout = [&] { calls.push_back("clear"); };
    hooks.LoadStates = [&](const QString& states) {
        calls.push_back("states " + states);
        // The exception must not stop the load: "general" is still expected in calls and the chart
        // still has to open. The return after it is not reached, but gives the lambda its bool
        // result type.
        throw std::runtime_error("a failing step is skipped");
        return true;
    };
    hooks.GeneralLayout = [&] { calls.push_back("general"); };

    charts.add("");  // no symbol: the close-all records nothing, so mode 0 follows
    store.LoadWorkspace("Swing", hooks);
    EXPECT_EQ(calls, (std::vector<QString>{"clear", "states Zentor\\Workspace Layouts\\Swing", "general"}));
    EXPECT_EQ(charts.tags(), (std::vector<QString>{"9"}));

    // After a close-all that closed charts with a symbol, the load still reopens the layout's
    // charts and nothing else.
    store.UnloadAllCharts();
    // Two entries are the leading 0 and symbol 9, the chart the first load opened.
    ASSERT_EQ(store.ClosedChartScripIds().size(), 2u);
    put("Empty", "_CHART", "0");
    charts.add("31");
    store.LoadWorkspace("Empty", hooks);
    // Proves two things: 31 was closed although the layout's count is 0, and the remembered symbol
    // 9 was not opened again.
    EXPECT_TRUE(charts.open.empty());
}
