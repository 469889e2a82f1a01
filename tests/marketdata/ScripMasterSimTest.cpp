// The scrip master road against the local simulator: download into the master database, then the
// symbol master load, for the full master and for each damaged answer the server can give.

#include "marketdata/MdlStockQuote.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/ScripMaster.h"
#include "tests/marketdata/MasterDbFixture.h"
#include "tests/marketdata/SimFetch.h"
#include "tests/support/MarketSim.h"

#include <gtest/gtest.h>
#include <set>

namespace zentor {
namespace {

struct ScripMasterSimTest : test::MasterDbFixture {
    // Starts the simulator with the master mode and runs the download and the load.
    void run(const QString& mode, QStringList extra = {}) {
        ASSERT_TRUE(sim.start(QStringList{"--clock", "2024-03-25 09:15:00", "--scrip-master", mode} + extra))
            << sim.errorText().toStdString();
        ScripMasterLinks links{fetch, database, eventLog, [this] { ++windowsShown; }};
        downloaded = Main::DownloadScripMaster(links, sim.httpBase(), QStringLiteral("PID 7"));
        loaded = MdlStockQuote::LoadSymbolMaster(store, database, eventLog);
    }

    test::MarketSim sim;
    test::SimFetch fetch;
    QuoteStore store;
    int windowsShown = 0;
    bool downloaded = false;
    bool loaded = false;
};

TEST_F(ScripMasterSimTest, FullMasterLoadsEverySegment) {
    run(QStringLiteral("full"));
    EXPECT_TRUE(downloaded);
    EXPECT_TRUE(loaded);
    ASSERT_GT(store.SymbolCount(), 0);
    EXPECT_EQ(storedNames().size(), store.SymbolCount());
    EXPECT_TRUE(fetch.requests.value(0).endsWith(u"/api/at_ScripMaster_v1.asp?Exchange=ALL&pkey=PID%207"));
    EXPECT_TRUE(eventLog.texts().contains(
        QStringLiteral("Scrip master updated successfully. (%1)").arg(store.SymbolCount())));
    EXPECT_EQ(eventLog.texts().last(), QStringLiteral("%1 Stock load successfully").arg(store.SymbolCount()));
    EXPECT_EQ(windowsShown, 0);

    std::set<int> classes;
    for (std::int32_t n = 1; n <= store.SymbolCount(); ++n) classes.insert(store.Symbols()[n].SegmentCode);
    EXPECT_EQ(classes, (std::set<int>{1, 2, 3, 4}));

    const std::int32_t nifty = MdlStockQuote::FindSymbolIndex(
        store, QStringLiteral("nse"), QStringLiteral("nifty 50"), QStringLiteral("index"));
    ASSERT_GT(nifty, 0);
    EXPECT_EQ(store.Symbols()[nifty].SegmentCode, 1);
    EXPECT_GT(MdlStockQuote::FindSymbolIndex(store, QStringLiteral("NSE"), QStringLiteral("NIFTY BANK"),
                                             QStringLiteral("INDEX")),
              0);
}

// A master of the exchanges' kind, sized by the simulator: every contract arrives, passes the check
// and loads under its own number, with stocks, futures and options of several expiries and
// commodities, and names and tokens that are each one contract's own.
TEST_F(ScripMasterSimTest, SizedMasterLoadsEveryContract) {
    run(QStringLiteral("full"), {"--scrip-master-size", "5000"});
    EXPECT_TRUE(downloaded);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(store.SymbolCount(), 5000);
    EXPECT_EQ(storedNames().size(), 5000);
    EXPECT_TRUE(eventLog.texts().contains(QStringLiteral("Scrip master updated successfully. (5000)")));
    EXPECT_EQ(eventLog.texts().last(), QStringLiteral("5000 Stock load successfully"));

    std::set<int> classes;
    std::set<QString> tradingSymbols;
    std::set<std::pair<QString, std::int32_t>> tokens;  // unique within an exchange
    std::set<QString> optionExpiries;
    for (std::int32_t n = 1; n <= store.SymbolCount(); ++n) {
        const SymbolRecord& s = store.Symbols()[n];
        classes.insert(s.SegmentCode);
        tradingSymbols.insert(s.TradingSymbol);
        tokens.insert({s.Exchange, s.Token});
        if (s.InstrumentType == u"OPTSTK") {
            optionExpiries.insert(s.Expiry);
            EXPECT_TRUE(s.TradingSymbol.endsWith(s.StrikePrice + s.OptionType)) << s.TradingSymbol.toStdString();
            EXPECT_GT(s.LotSize, 0);
        }
    }
    EXPECT_EQ(classes, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(tradingSymbols.size(), 5000U);
    EXPECT_EQ(tokens.size(), 5000U);
    EXPECT_EQ(optionExpiries.size(), 3U);
    // The small master leads, so its symbols keep their numbers.
    EXPECT_GT(MdlStockQuote::FindSymbolIndex(store, QStringLiteral("NSE"), QStringLiteral("NIFTY 50"),
                                             QStringLiteral("INDEX")),
              0);
    EXPECT_GT(MdlStockQuote::FindSymbolIndex(store, QStringLiteral("MCX"), QStringLiteral("COPPER"),
                                             QStringLiteral("COMMODITY")),
              0);
}

TEST_F(ScripMasterSimTest, DamagedAnswersKeepTheTableOrAreRefusedByTheLoad) {
    struct Case {
        const char* mode;
        bool downloaded;
        bool loaded;
        int windows;
    };
    const Case cases[] = {
        {"empty", false, true, 0},       // old table kept and loaded
        {"no-records", false, true, 0},  // header only: old table kept
        // Record 2 is left out (a newer format) and the IDs of the rest no longer run 1..N: the
        // old table stays, and the new-version window still opens once.
        {"extra-field", false, true, 1},
        {"id-gap", false, true, 0},  // the same for a gap in the answer itself
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(database.exec(QStringLiteral("DELETE FROM Stock_Name")));
        addRow(1, QStringLiteral("EQUITY"), QStringLiteral("OLD"), QStringLiteral("STOCK"));
        store = QuoteStore();
        windowsShown = 0;
        run(QLatin1String(c.mode));
        EXPECT_EQ(downloaded, c.downloaded) << c.mode;
        EXPECT_EQ(loaded, c.loaded) << c.mode;
        EXPECT_EQ(windowsShown, c.windows) << c.mode;
        if (!c.downloaded) {
            EXPECT_EQ(storedNames(), QStringList{QStringLiteral("OLD")}) << c.mode;
        }
        EXPECT_EQ(store.SymbolCount(), c.loaded ? 1 : 0) << c.mode;
        EXPECT_TRUE(sim.stop()) << c.mode;
    }
}

}  // namespace
}  // namespace zentor
