// A contract across symbol masters: found by its exchange, token and trading symbol, whatever number
// the new master gives it; a token an exchange gave to a new contract after the old one expired names
// no longer the old one.

#include "marketdata/ContractLookup.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/SymbolRenumbering.h"

#include <gtest/gtest.h>

#include <vector>

namespace zentor {
namespace {

struct Row {
    const char* exchange;
    std::int32_t token;
    const char* tradingSymbol;
};

void fill(QuoteStore& store, const std::vector<Row>& rows) {
    store.Recreate(static_cast<std::int32_t>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SymbolRecord& s = *store.SymbolAt(static_cast<std::int32_t>(i + 1));
        s.Exchange = QString::fromLatin1(rows[i].exchange);
        s.Token = rows[i].token;
        s.TradingSymbol = QString::fromLatin1(rows[i].tradingSymbol);
    }
}

TEST(ContractLookup, AContractIsFoundByItselfInTheNextMaster) {
    QuoteStore monday;
    fill(monday, {{"NSE", 3045, "SBIN-EQ"},
                  {"NFO", 35011, "NIFTY17DEC2620300CE"},
                  {"NFO", 35012, "NIFTY24DEC2620300CE"},
                  {"MCX", 0, "GOLDM"},
                  {"NFO", 35001, "NIFTY26DECFUT"}});
    QuoteStore friday;
    // The 17th has expired and its token went to the 31st; the 24th moved up; the December future's
    // token went to January's, GOLDM (no token) moved down.
    fill(friday, {{"NSE", 3045, "SBIN-EQ"},
                  {"NFO", 35012, "NIFTY24DEC2620300CE"},
                  {"NFO", 35011, "NIFTY31DEC2620300CE"},
                  {"NFO", 35001, "NIFTY27JANFUT"},
                  {"MCX", 0, "GOLDM"}});

    struct Case {
        std::int32_t monday;  // the number on Monday
        std::int32_t friday;  // the same contract's number on Friday; 0 none
    };
    for (const Case& c : {Case{1, 1}, Case{2, 0}, Case{3, 2}, Case{4, 5}, Case{5, 0}}) {
        SCOPED_TRACE(c.monday);
        const HeldContract held = ContractOfSymbol(monday, c.monday);
        ASSERT_TRUE(held.Known());
        EXPECT_EQ(FindContract(friday, held), c.friday);
    }
    // All at once, in their order, as one walk finds them.
    std::vector<HeldContract> all;
    for (std::int32_t n = 1; n <= 5; ++n) all.push_back(ContractOfSymbol(monday, n));
    all.push_back(HeldContract{});  // a number stored alone: nothing to find it by
    EXPECT_EQ(FindContracts(friday, all), (std::vector<std::int32_t>{1, 0, 2, 5, 0, 0}));

    // Compared without case and surrounding blanks.
    EXPECT_EQ(FindContract(friday, HeldContract{QStringLiteral(" nfo"), 35012, QStringLiteral("nifty24dec2620300ce ")}),
              2);
    EXPECT_FALSE(ContractOfSymbol(friday, 6).Known());
    EXPECT_EQ(ContractOfSymbol(friday, 2).Name(), QStringLiteral("NIFTY24DEC2620300CE (NFO)"));

    // The renumbering of what is held across the same load agrees.
    SymbolRenumbering renumbering(SymbolRenumbering::Snapshot(monday), friday);
    EXPECT_EQ(renumbering.Rebound(3), 2);
    EXPECT_EQ(renumbering.Rebound(2), -2);
    EXPECT_EQ(renumbering.Rebound(5), -5);
    EXPECT_EQ(renumbering.Rebound(4), 5);
}

}  // namespace
}  // namespace zentor
