/*
 * Tests how the rows of Stock_Name become the numbered symbols of a QuoteStore, and how a symbol
 * is then found by its texts. A test puts rows in the fixture's database, calls load(), and checks
 * the store and the lines left in the event log. The row's ID is the symbol's position in several
 * parallel arrays, with position 0 as an empty filler, so the IDs have to run 1 to N without a
 * gap. A refused load leaves the store as it was, while a good one builds it anew and carries the
 * live values of the symbols it recognises to their new numbers. Several tests load twice for that
 * reason, with the live values set in between.
 */
#include "marketdata/MdlStockQuote.h"

#include "marketdata/QuoteStore.h"
#include "tests/marketdata/MasterDbFixture.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

// Red sits in the lowest byte here. A refused load logs its line in this colour, a successful one
// with 0.
constexpr std::uint32_t kLogRed = 0x0000FF;

// The store lives as long as one test, so a second load() in the same test meets whatever the
// first one left, live values included.
struct LoadSymbolMasterTest : test::MasterDbFixture {
    bool load() { return MdlStockQuote::LoadSymbolMaster(store, database, eventLog); }

    // Starts at 1 and includes SymbolCount() itself, because position 0 is the filler and belongs
    // to no symbol.
    QStringList loadedNames() const {
        QStringList names;
        for (std::int32_t n = 1; n <= store.SymbolCount(); ++n) names.append(store.Symbols()[n].ScripName);
        return names;
    }

    QuoteStore store;
};

// Each array holds one element more than there are symbols: an empty store has size 1, and
// Recreate(2) gives 3. The lookups by number accept 1 to N and return a null pointer for anything
// else, position 0 included, although that element exists in the array.
TEST(QuoteStoreTest, StartsEmptyWithPositionZeroAndNamesNothingOutsideTheSymbols) {
    QuoteStore store;
    EXPECT_EQ(store.SymbolCount(), 0);
    EXPECT_EQ(store.Symbols().size(), 1u);
    EXPECT_EQ(store.SymbolBars().size(), 1u);
    EXPECT_EQ(store.SymbolAt(0), nullptr);
    store.Recreate(2);
    EXPECT_EQ(store.Quotes().size(), 3u);
    EXPECT_EQ(store.SymbolAt(0), nullptr);
    EXPECT_EQ(store.SymbolAt(-1), nullptr);
    // With two symbols, 3 is the size of the array and the first number past its end.
    EXPECT_EQ(store.QuoteAt(3), nullptr);
    // The lookups give the address of the array's own element, so a write through the pointer
    // changes the store.
    EXPECT_EQ(store.BarsAt(2), &store.SymbolBars()[2]);
    EXPECT_EQ(store.SymbolAt(1), &store.Symbols()[1]);
}

TEST_F(LoadSymbolMasterTest, LoadsRowsInIdOrderAndSeedsEveryArray) {
    // Added out of order, so the 1, 2, 3 expected below can only come from sorting by ID. The row
    // left out has the highest ID, so skipping it opens no gap.
    addRow(3, QStringLiteral("COMMODITIES"), QStringLiteral("CRUDEOIL"), QStringLiteral("COMMODITY"),
           QStringLiteral("MCX"));
    addRow(1, QStringLiteral("EQUITY"), QStringLiteral("ACC"), QStringLiteral("STOCK"));
    addRow(2, QStringLiteral("DERIVATIVES"), QStringLiteral("NIFTY"), QStringLiteral("OPTIONS"),
           QStringLiteral("NFO"), QStringLiteral("a"));
    addRow(4, QString(), QStringLiteral("NOTYPE"), QStringLiteral("STOCK"));  // empty ScripType: not loaded

    ASSERT_TRUE(load());
    EXPECT_EQ(store.SymbolCount(), 3);
    EXPECT_EQ(loadedNames(),
              (QStringList{QStringLiteral("ACC"), QStringLiteral("NIFTY"), QStringLiteral("CRUDEOIL")}));
    EXPECT_EQ(store.Symbols().size(), 4u);
    EXPECT_EQ(eventLog.lines, (decltype(eventLog.lines){{QStringLiteral("3 Stock load successfully"), 0}}));

    const SymbolRecord& s = store.Symbols()[2];
    // The addRow call for ID 2 gives only type, name, industry, exchange and status. The other
    // values expected here depend on what the fixture writes in a row.
    EXPECT_EQ(s.TradingSymbol, u"NIFTY-EQ");
    EXPECT_EQ(s.TradingSymbolApi, u"NIFTY-API");
    EXPECT_EQ(s.MySymbol, u"NIFTY_SYM");
    EXPECT_EQ(s.Exchange, u"NFO");
    EXPECT_EQ(s.InstrumentType, u"OPTIDX");
    EXPECT_EQ(s.OptionType, u"CE");
    EXPECT_EQ(s.StrikePrice, u"22500");
    EXPECT_EQ(s.Expiry, u"27MAR2025");
    EXPECT_EQ(s.ExpiryDate, u"2025-03-27");
    EXPECT_EQ(s.LotSize, 50);
    EXPECT_EQ(s.LotMultiplier, 2);
    EXPECT_EQ(s.ScripExte, u"ext");
    EXPECT_EQ(s.IndustryName, u"OPTIONS");
    EXPECT_EQ(s.Token, 5002);
    EXPECT_EQ(s.PairID, 14);
    EXPECT_FALSE(s.IsActive);  // Status "a" is not "A"
    EXPECT_TRUE(store.Symbols()[1].IsActive);
    // DERIVATIVES with OPTIONS is class 3, and a class other than 0 enables the symbol. Symbol 3,
    // COMMODITIES with COMMODITY, gets 4.
    EXPECT_EQ(s.SegmentCode, 3);
    EXPECT_TRUE(s.SegmentEnabled);
    EXPECT_EQ(store.Symbols()[3].SegmentCode, 4);

    // Each parallel array must carry the same name under the same number, since the number is all
    // that links a symbol to its quote, history, scan entry, backfill state and bars.
    for (std::size_t n = 1; n <= 3; ++n) {
        const QString& name = store.Symbols()[n].ScripName;
        EXPECT_EQ(store.Quotes()[n].ScripName, name);
        EXPECT_EQ(store.SymbolHistory()[n].ScripName, name);
        EXPECT_EQ(store.ScanList()[n].ScripName, name);
        EXPECT_EQ(store.BackfillStates()[n].ScripName, name);
        EXPECT_EQ(store.SymbolBars()[n].ScripName, name);
        EXPECT_TRUE(store.SymbolBars()[n].Bars.empty());
        // No scrip holds data points or a data status until a chart fills them; the first write
        // makes them with the scrip's number and name.
        const auto id = static_cast<std::int32_t>(n);
        // The Find calls have to come before the For calls: Find only looks, while For makes the
        // missing record, after which the null result could no longer be seen.
        EXPECT_EQ(store.FindDataPoints(id), nullptr);
        EXPECT_EQ(store.FindDataStatus(id), nullptr);
        ASSERT_NE(store.DataPointsFor(id), nullptr);
        EXPECT_EQ(store.FindDataPoints(id), store.DataPointsFor(id));
        EXPECT_EQ(store.DataPointsFor(id)->ScripName, name);
        EXPECT_EQ(store.DataPointsFor(id)->Id, id);
        EXPECT_TRUE(store.DataPointsFor(id)->Waves1.empty());
        ASSERT_NE(store.DataStatusFor(id), nullptr);
        EXPECT_EQ(store.DataStatusFor(id)->Id, id);
        EXPECT_TRUE(store.DataStatusFor(id)->CurrentStatus.empty());
        // No scrip holds a master scan record until it is scanned; the first write makes one
        // with the scrip's name and the five period lengths.
        EXPECT_EQ(store.MasterScans().Find(static_cast<std::int32_t>(n)), nullptr);
    }
    EXPECT_TRUE(store.Symbols()[0].ScripName.isEmpty());
    // Count() is the range of numbers that may have a scan record, StoredCount() the records
    // really made: 3 and 0 after this load, then 3 and 1 once scrip 2 is asked for.
    EXPECT_EQ(store.MasterScans().Count(), 3);
    EXPECT_EQ(store.MasterScans().StoredCount(), 0u);
    MasterScanRecord* scan = store.MasterScanFor(2);
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->ScripName, store.Symbols()[2].ScripName);
    // Position 0 is unused here too; the five periods stand at 1 to 5.
    EXPECT_EQ(scan->PeriodCandles[0].Minutes, 0);
    const int minutes[] = {scan->PeriodCandles[1].Minutes, scan->PeriodCandles[2].Minutes,
                           scan->PeriodCandles[3].Minutes, scan->PeriodCandles[4].Minutes,
                           scan->PeriodCandles[5].Minutes};
    EXPECT_EQ(std::vector<int>(std::begin(minutes), std::end(minutes)), (std::vector<int>{1, 5, 15, 30, 60}));
    // 0 and 4 lie outside 1 to 3, so they get a null pointer and no record is made; the stored
    // count stays at 1.
    EXPECT_EQ(store.MasterScanFor(0), nullptr);
    EXPECT_EQ(store.MasterScanFor(4), nullptr);
    EXPECT_EQ(store.MasterScans().StoredCount(), 1u);
}

// Type and industry decide together, compared with case: INDEX is class 1 under EQUITY but 2 under
// DERIVATIVES. A pair outside the list gives 0, even when both words are known, as with EQUITY and
// OPTIONS.
TEST(SegmentClassTest, ExactTypeAndIndustryPairs) {
    struct Case {
        const char* type;
        const char* industry;
        int code;
    };
    const Case cases[] = {
        {"EQUITY", "STOCK", 1},
        {"EQUITY", "INDEX", 1},
        {"DERIVATIVES", "FUTURES", 2},
        {"DERIVATIVES", "INDEX", 2},
        {"DERIVATIVES", "OPTIONS", 3},
        {"COMMODITIES", "COMMODITY", 4},
        {"Equity", "STOCK", 0},
        {"EQUITY", "stock", 0},
        {"EQUITY", "OPTIONS", 0},
        {"COMMODITIES", "FUTURES", 0},
        {"", "STOCK", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MdlStockQuote::SegmentClass(QLatin1String(c.type), QLatin1String(c.industry)), c.code)
            << c.type << "/" << c.industry;
    }
}

// A ScripType only has to be non-empty for the row to load. "Equity" passes that test but matches
// no class, so the symbol keeps its number and stays disabled, and its ticks are refused.
TEST_F(LoadSymbolMasterTest, MixedCaseEquityStaysLoadedButDisabled) {
    addRow(1, QStringLiteral("Equity"), QStringLiteral("ACC"), QStringLiteral("STOCK"));
    ASSERT_TRUE(load());
    EXPECT_EQ(store.SymbolCount(), 1);
    EXPECT_EQ(store.Symbols()[1].SegmentCode, 0);
    EXPECT_FALSE(store.Symbols()[1].SegmentEnabled);
}

// A number doubles as an array position, so a gap would put symbols under the wrong number. The
// load refuses the whole table and names the first symbol whose ID differs from its position.
TEST_F(LoadSymbolMasterTest, RefusesIdsThatDoNotRunOneToN) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> rows;  // ID, ScripType
        const char* why;
    };
    // In the last case the row with the empty type is left out before the IDs are compared. ID 3
    // then comes second, and the message names symbol 2 although the table itself has no gap.
    const Case cases[] = {
        {"gap", {{1, "EQUITY"}, {3, "EQUITY"}}, "symbol 2 has ID 3"},
        {"not starting at 1", {{2, "EQUITY"}, {3, "EQUITY"}}, "symbol 1 has ID 2"},
        {"skipped row in the middle", {{1, "EQUITY"}, {2, ""}, {3, "EQUITY"}}, "symbol 2 has ID 3"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(database.exec(QStringLiteral("DELETE FROM Stock_Name")));
        // Each case starts from a good load with a live price, so that there is something a
        // refused load could spoil.
        addRow(1, QStringLiteral("EQUITY"), QStringLiteral("GOOD"), QStringLiteral("STOCK"));
        ASSERT_TRUE(load());
        store.Symbols()[1].LastPrice = 101.5;

        ASSERT_TRUE(database.exec(QStringLiteral("DELETE FROM Stock_Name")));
        for (const auto& [id, type] : c.rows) {
            addRow(id, QLatin1String(type), QStringLiteral("S") + QString::number(id),
                   QStringLiteral("STOCK"));
        }
        // Drops the line of the good load, so that the one line counted below is the refusal.
        eventLog.lines.clear();
        EXPECT_FALSE(load()) << c.name;
        ASSERT_EQ(eventLog.lines.size(), 1u) << c.name;
        EXPECT_EQ(eventLog.lines[0].first,
                  QStringLiteral(
                      "Symbol master not loaded: the IDs of Stock_Name must run 1 to N in Id order, but ") +
                      QLatin1String(c.why))
            << c.name;
        EXPECT_EQ(eventLog.lines[0].second, kLogRed);
        // The store keeps the symbols it had, live values included.
        EXPECT_EQ(loadedNames(), QStringList{QStringLiteral("GOOD")}) << c.name;
        // A rebuilt store would show 0 here; 101.5 proves that the refusal came before anything
        // was replaced.
        EXPECT_EQ(store.Symbols()[1].LastPrice, 101.5) << c.name;
    }
}

TEST_F(LoadSymbolMasterTest, RefusesAValueThatIsNoWholeNumber) {
    addRow(1, QStringLiteral("EQUITY"), QStringLiteral("ACC"), QStringLiteral("STOCK"));
    // The database accepts the text in this column, as the assertion shows, so it is the load that
    // has to check the value. Its message names both column and ID, so the row can be found.
    ASSERT_TRUE(database.exec(QStringLiteral("UPDATE Stock_Name SET LotSize='lots' WHERE ID=1")));
    EXPECT_FALSE(load());
    EXPECT_EQ(store.SymbolCount(), 0);
    EXPECT_EQ(
        eventLog.texts(),
        QStringList{QStringLiteral(
            "Symbol master not loaded: the value of LotSize in the row of ID 1 is not a whole number")});
}

TEST_F(LoadSymbolMasterTest, RefusesATableThatCannotBeRead) {
    addRow(1, QStringLiteral("EQUITY"), QStringLiteral("ACC"), QStringLiteral("STOCK"));
    ASSERT_TRUE(load());
    // Without the table the read itself fails, which must not be taken for an empty master: an
    // empty table would clear the store, while here the one symbol stays.
    ASSERT_TRUE(database.exec(QStringLiteral("DROP TABLE Stock_Name")));
    eventLog.lines.clear();
    EXPECT_FALSE(load());
    EXPECT_EQ(store.SymbolCount(), 1);
    ASSERT_EQ(eventLog.lines.size(), 1u);
    // Only the start is compared, because the rest is the reason given for the failed read.
    EXPECT_TRUE(eventLog.lines[0].first.startsWith(u"Symbol master not loaded: Stock_Name cannot be read: "));
}

// A master update during the session keeps the last trade and the day quote (with the forming
// candle) of every symbol it keeps under its number; a symbol that changed under its number starts
// empty, and the finished candles go with every load.
TEST_F(LoadSymbolMasterTest, ANewLoadKeepsTheQuotesOfTheSymbolsItKeeps) {
    addRow(1, QStringLiteral("EQUITY"), QStringLiteral("ACC"), QStringLiteral("STOCK"));
    addRow(2, QStringLiteral("EQUITY"), QStringLiteral("SBIN"), QStringLiteral("STOCK"));
    ASSERT_TRUE(load());
    // Both symbols get the same live values, so whatever differs after the load comes from the
    // matching alone. Times are numbers of the form yyyymmddhhmmss: 20260105091500 is 09:15:00 on
    // 5 January 2026.
    for (std::int32_t id : {1, 2}) {
        store.SymbolAt(id)->LastPrice = 2200;
        store.SymbolAt(id)->LastTradeTime = 20260105091500;
        store.SymbolAt(id)->LastTradeQty = 7;
        QuoteRecord& q = *store.QuoteAt(id);
        q.Open = 2190;
        q.PrevClose = 2180;
        q.DayHigh = 2210;
        q.Volume = 1500;
        q.BarMinuteKey = 20260105091500;
        store.BarsAt(id)->Bars.resize(3);
        store.DataPointsFor(id)->Waves1.resize(2);
        store.DataStatusFor(id)->CurrentStatus.resize(4);
    }
    // Number 2 is another scrip in the new master.
    ASSERT_TRUE(database.exec(QStringLiteral("DELETE FROM Stock_Name WHERE ID = 2")));
    addRow(2, QStringLiteral("EQUITY"), QStringLiteral("TCS"), QStringLiteral("STOCK"));

    ASSERT_TRUE(load());
    // The data points and data status are the charts' to build again.
    EXPECT_EQ(store.FindDataPoints(1), nullptr);
    EXPECT_EQ(store.FindDataStatus(1), nullptr);
    const SymbolRecord& kept = store.Symbols()[1];
    const QuoteRecord& keptQuote = store.Quotes()[1];
    EXPECT_EQ(kept.ScripName, u"ACC");
    // Recreate on its own empties the live fields, so these values survive only because the load
    // carries them over.
    EXPECT_EQ(kept.LastPrice, 2200);
    EXPECT_EQ(kept.LastTradeTime, 20260105091500);
    EXPECT_EQ(kept.LastTradeQty, 7);
    EXPECT_EQ(keptQuote.Open, 2190);
    EXPECT_EQ(keptQuote.PrevClose, 2180);
    EXPECT_EQ(keptQuote.DayHigh, 2210);
    EXPECT_EQ(keptQuote.Volume, 1500);
    EXPECT_EQ(keptQuote.BarMinuteKey, 20260105091500);
    EXPECT_EQ(keptQuote.ScripName, u"ACC");
    // The three finished candles are gone even for the kept symbol, although its forming candle,
    // known by BarMinuteKey, was carried over above.
    EXPECT_TRUE(store.SymbolBars()[1].Bars.empty());

    const SymbolRecord& changed = store.Symbols()[2];
    EXPECT_EQ(changed.ScripName, u"TCS");
    // The 2200 belonged to SBIN; shown under TCS it would be a wrong price for another scrip.
    EXPECT_EQ(changed.LastPrice, 0);
    EXPECT_EQ(changed.LastTradeTime, 0);
    EXPECT_EQ(store.Quotes()[2].Open, 0);
    EXPECT_EQ(store.Quotes()[2].DayHigh, 0);
    EXPECT_EQ(store.Quotes()[2].BarMinuteKey, 0);
    EXPECT_EQ(store.Quotes()[2].ScripName, u"TCS");
    EXPECT_TRUE(store.SymbolBars()[2].Bars.empty());
}

// A master update that gives a symbol another number (a new scrip took its number) keeps its
// last trade and day quote under the new number, where its holders find it after the load; the
// scrip now under its old number starts empty.
TEST_F(LoadSymbolMasterTest, AMovedSymbolKeepsItsQuotesUnderItsNewNumber) {
    addRow(1, QStringLiteral("EQUITY"), QStringLiteral("ACC"), QStringLiteral("STOCK"));
    addRow(2, QStringLiteral("EQUITY"), QStringLiteral("SBIN"), QStringLiteral("STOCK"));
    ASSERT_TRUE(load());
    store.SymbolAt(2)->LastPrice = 812.5;
    store.SymbolAt(2)->LastTradeTime = 20260105101500;
    store.SymbolAt(2)->LastTradeQty = 9;
    QuoteRecord& before = *store.QuoteAt(2);
    before.Open = 805;
    before.PrevClose = 800;
    before.DayLow = 801;
    before.Volume = 42000;
    before.BarMinuteKey = 20260105101500;

    // SBIN (same exchange, trading symbol and token) moves to 3; TCS takes number 2.
    ASSERT_TRUE(database.exec(QStringLiteral("UPDATE Stock_Name SET ID = 3 WHERE ID = 2")));
    addRow(2, QStringLiteral("EQUITY"), QStringLiteral("TCS"), QStringLiteral("STOCK"));
    // The token is part of what tells one symbol from another, so TCS gets one set here and not
    // left to the fixture.
    ASSERT_TRUE(database.exec(QStringLiteral("UPDATE Stock_Name SET Token = 11536 WHERE ID = 2")));
    ASSERT_TRUE(load());
    ASSERT_EQ(store.SymbolCount(), 3);
    ASSERT_EQ(store.Symbols()[3].ScripName, u"SBIN");
    const SymbolRecord& moved = store.Symbols()[3];
    const QuoteRecord& movedQuote = store.Quotes()[3];
    // Carried from position 2 to position 3: the values follow the symbol and not its number.
    EXPECT_EQ(moved.LastPrice, 812.5);
    EXPECT_EQ(moved.LastTradeTime, 20260105101500);
    EXPECT_EQ(moved.LastTradeQty, 9);
    EXPECT_EQ(movedQuote.Open, 805);
    EXPECT_EQ(movedQuote.PrevClose, 800);
    EXPECT_EQ(movedQuote.DayLow, 801);
    EXPECT_EQ(movedQuote.Volume, 42000);
    EXPECT_EQ(movedQuote.BarMinuteKey, 20260105101500);
    EXPECT_EQ(movedQuote.ScripName, u"SBIN");

    const SymbolRecord& taken = store.Symbols()[2];
    EXPECT_EQ(taken.ScripName, u"TCS");
    // The other half of the move: 812.5 must not stay behind at number 2 for the newcomer.
    EXPECT_EQ(taken.LastPrice, 0);
    EXPECT_EQ(store.Quotes()[2].Open, 0);
    EXPECT_EQ(store.Quotes()[2].ScripName, u"TCS");
}

// An empty table is a successful load and not a refusal: it returns true, logs a count of 0 and
// cuts the symbol arrays down to their filler. Scan records and backfill states keep the size for
// two scrips.
TEST_F(LoadSymbolMasterTest, AnEmptyMasterEmptiesTheStoreButKeepsTheScanRecords) {
    addRow(1, QStringLiteral("EQUITY"), QStringLiteral("ACC"), QStringLiteral("STOCK"));
    addRow(2, QStringLiteral("EQUITY"), QStringLiteral("SBIN"), QStringLiteral("STOCK"));
    ASSERT_TRUE(load());
    // One record of each kind that is made on first use, to show that data points and data status
    // go while the scan record stays.
    store.MasterScanFor(2)->Price[1] = 812.5;
    store.DataPointsFor(2)->Waves1.resize(2);
    store.DataStatusFor(2)->CurrentStatus.resize(4);
    ASSERT_TRUE(database.exec(QStringLiteral("DELETE FROM Stock_Name")));
    eventLog.lines.clear();

    ASSERT_TRUE(load());
    EXPECT_EQ(store.SymbolCount(), 0);
    EXPECT_EQ(store.Symbols().size(), 1u);
    EXPECT_EQ(store.Quotes().size(), 1u);
    EXPECT_EQ(store.SymbolBars().size(), 1u);
    EXPECT_EQ(store.StoredDataPoints(), 0u);
    EXPECT_EQ(store.StoredDataStatus(), 0u);
    // No number is valid without symbols, so the calls that otherwise make a record return a null
    // pointer.
    EXPECT_EQ(store.DataPointsFor(1), nullptr);
    EXPECT_EQ(store.DataStatusFor(1), nullptr);
    // Scan numbers can now outlast the symbols: Find(2) still gives a record while SymbolAt(1) is
    // null. Code that walks the scans must not assume a symbol behind each number.
    EXPECT_EQ(store.MasterScans().Count(), 2);
    ASSERT_NE(store.MasterScans().Find(2), nullptr);
    EXPECT_EQ(store.MasterScans().Find(2)->Price[1], 812.5);
    EXPECT_EQ(store.MasterScans().Find(2)->ScripName, u"SBIN");
    // Two scrips and the filler, as the earlier load left it.
    EXPECT_EQ(store.BackfillStates().size(), 3u);
    EXPECT_EQ(store.SymbolAt(1), nullptr);
    EXPECT_EQ(eventLog.texts(), QStringList{QStringLiteral("0 Stock load successfully")});

    // A load that finds scrips discards every scan result.
    addRow(1, QStringLiteral("EQUITY"), QStringLiteral("ACC"), QStringLiteral("STOCK"));
    ASSERT_TRUE(load());
    // The range shrinks from 2 to 1, and the kept 812.5 is gone with the old records.
    EXPECT_EQ(store.MasterScans().Count(), 1);
    EXPECT_EQ(store.MasterScans().StoredCount(), 0u);
}

TEST_F(LoadSymbolMasterTest, FindSymbolIndexComparesTrimmedUpperCaseNames) {
    // The three rows differ only in blanks, so the number returned tells which stored text was
    // trimmed. Rows 2 and 3 both match, and the lower number wins.
    addRow(1, QStringLiteral("EQUITY"), QStringLiteral("NIFTY 50"), QStringLiteral("INDEX"),
           QStringLiteral("NSE "));
    addRow(2, QStringLiteral("EQUITY"), QStringLiteral("NIFTY 50"), QStringLiteral(" INDEX "),
           QStringLiteral("NSE"));
    addRow(3, QStringLiteral("EQUITY"), QStringLiteral("NIFTY 50"), QStringLiteral("INDEX"),
           QStringLiteral("NSE"));
    ASSERT_TRUE(load());

    using MdlStockQuote::FindSymbolIndex;
    // Row 1's exchange has a trailing blank and is never found; row 2's industry is trimmed.
    EXPECT_EQ(
        FindSymbolIndex(store, QStringLiteral(" nse "), QStringLiteral("nifty 50"), QStringLiteral("index")),
        2);
    EXPECT_EQ(
        FindSymbolIndex(store, QStringLiteral("NSE"), QStringLiteral("NIFTY 50 "), QStringLiteral("INDEX")),
        2);
    // 0 means not found; it can't be confused with a symbol, since position 0 never holds one.
    EXPECT_EQ(
        FindSymbolIndex(store, QStringLiteral("NSE"), QStringLiteral("NIFTY BANK"), QStringLiteral("INDEX")),
        0);
    EXPECT_EQ(FindSymbolIndex(QuoteStore{}, QStringLiteral("NSE"), QStringLiteral("NIFTY 50"),
                              QStringLiteral("INDEX")),
              0);
}

}  // namespace
}  // namespace zentor
