// The exchange of the portfolio table with the vendor's server: the reading of the table's rows
// (CR LF edge cases, columns that do not read), the entry dialog's rules on every downloaded row,
// the download's refusals and replacement, the upload's body and form; and both directions against
// the simulator, with the upload's time-out.

#include "platform/Clock.h"
#include "tavo/TAVOIncrementTables.h"
#include "tavo/TAVOPortfolioEntry.h"
#include "tavo/TAVOPortfolioExchange.h"
#include "tavo/TAVOUploadPost.h"
#include "tests/marketdata/SimFetch.h"
#include "tests/support/ClockPump.h"
#include "tests/support/MarketSim.h"
#include "tests/tavo/TAVOFixture.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <utility>
#include <gtest/gtest.h>

namespace zentor::test {
namespace {

namespace tavo = MdlTAVOPortfolioManager;

const QString kHeader = QStringLiteral(
    "PortfolioID,UnderlyingScripId,Underlying,Moneyness,MoneynessID,StrikeDifference,Strike,StrikeProcessType,"
    "StrikeTypeID,Pattern,PatternID,IncrementalTable,IncrementalTableID,StagePause,StagePauseType,"
    "StagePauseTypeID,StagePLCalc,StagePLCalcID,StageAdjustment,OrderType,OrderTypeID,BasePrice,OrderSide,"
    "PrevOrderSide,LegCount,Active");
// The one product key these tests expect the simulator to accept. An upload under another key is
// answered "Not Success: unknown product key".
const QString kSimProduct = QStringLiteral("10000-20000-30000-40000-50");

// Joins the rows and closes the last one too. Without the final CR LF the reader would drop the
// last row silently, neither taken nor refused.
QString exchangeRows(const QStringList& rows) { return rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

// A portfolio the dialog could have made: NIFTY ATM, SWAP, QIPL on "QIPL TYPE 1", no pause, BUY.
TAVOPortfolio niftyAtm() {
    // The fields left unset matter as well. Strike goes out as 0, which the reading test relies on
    // when it looks for ",0,SWAP,", and the leg count and Active keep values that the row rules
    // accept. Each text is paired with its code, for instance ATM with 2, because a row whose code
    // does not fit its text is refused.
    TAVOPortfolio p;
    p.UnderlyingScripId = 99;  // whatever the server keeps: the store's number is taken
    p.Underlying = QStringLiteral("NIFTY");
    p.Moneyness = QStringLiteral("ATM");
    p.MoneynessID = 2;
    p.StrikeDifference = 50;
    p.StrikeProcessType = QStringLiteral("SWAP");
    p.StrikeTypeID = 1;
    p.Pattern = QStringLiteral("QIPL");
    p.PatternID = 1;
    p.IncrementalTable = QStringLiteral("QIPL TYPE 1");
    p.IncrementalTableID = 1;
    p.StagePauseType = QStringLiteral("LSP");
    p.StagePauseTypeID = 2;
    p.StagePLCalc = QStringLiteral("Amnt");
    p.StagePLCalcID = 1;
    p.StageAdjustment = 50;
    p.OrderType = QStringLiteral("BUY");
    p.OrderTypeID = 1;
    return p;
}

// BANKNIFTY ITM 200, ADJUST, QILL on "QILL TYPE 1", pause PSP-DESC, extend, SELL.
TAVOPortfolio bankItm() {
    // Starts from niftyAtm(), so whatever is not set here carries over, among it the 99 in
    // UnderlyingScripId that shows up in the upload body.
    TAVOPortfolio p = niftyAtm();
    // The store holds both BANKNIFTY and NIFTY BANK as separate symbols. This row means the
    // second, which is number 3 there.
    p.Underlying = QStringLiteral("NIFTY BANK");
    p.Moneyness = QStringLiteral("ITM");
    p.MoneynessID = 1;
    p.StrikeDifference = 100;
    // Two whole steps of 100. The rule cases below move it to 250, between two steps, and to 50,
    // less than one step, and get a different refusal for each.
    p.Strike = 200;
    p.StrikeProcessType = QStringLiteral("ADJUST");
    p.StrikeTypeID = 2;
    p.Pattern = QStringLiteral("QILL");
    p.PatternID = 2;
    p.IncrementalTable = QStringLiteral("QILL TYPE 1");
    p.IncrementalTableID = 3;
    p.StagePause = true;
    p.StagePauseType = QStringLiteral("PSP-DESC");
    p.StagePauseTypeID = 3;
    p.StagePLCalc = QStringLiteral("Extnd");
    p.StagePLCalcID = 3;
    p.StageAdjustment = 150;
    p.OrderType = QStringLiteral("SELL");
    p.OrderTypeID = 2;
    return p;
}

// The store and tables the downloads are held to: NIFTY and BANKNIFTY futures and the NIFTY BANK
// index, and the simulator's five tables in its order.
class ExchangeWorld : public ::testing::Test {
public:
    ExchangeWorld() {
        // The order of the symbols fixes their numbers, on which the tests rely: NIFTY is 1,
        // BANKNIFTY 2 and NIFTY BANK 3. The lot size of 50 is looked for again in the downloaded
        // portfolio.
        TavoSymbol nifty = tavoIndex(QStringLiteral("NIFTY"), QStringLiteral("FUTIDX"));
        nifty.lotSize = 50;
        w.setSymbols({nifty, tavoIndex(QStringLiteral("BANKNIFTY"), QStringLiteral("FUTIDX")),
                      tavoIndex(QStringLiteral("NIFTY BANK"))});
        // The part before the first blank is the pattern, so "QILL TYPE 1" is added under QILL.
        // The place in this list gives the table its number: QIPL TYPE 1 is 1 and QILL TYPE 1 is
        // 3, as in the two sample portfolios.
        for (const char* t : {"QIPL TYPE 1", "QIPL TYPE 2", "QILL TYPE 1", "CQIAB TYPE 1", "CQIBA TYPE 1"})
            w.addTable(QString::fromLatin1(t).section(u' ', 0, 0), QString::fromLatin1(t), {1, 2}, {1, 1});
        // The tables were added directly and not synchronized from a server, so the loaded mark is
        // set by hand.
        w.tavo.TAVOIncrementTablesLoaded = true;
    }

    // Runs the real download with the canned fetch, so the answer, the requested addresses and
    // what happens during the wait are all in the test's hands.
    TAVODownloadOutcome download() {
        return tavo::TAVOOptionSpreadDataFromServer(w.services, fetch, QStringLiteral("http://vendor.test"));
    }
    // Picks the log lines of colour 255 in the order they were written. Refused rows, the summary
    // of a partly taken table and the refusal of a whole download are expected among them.
    QStringList alarms() const {
        QStringList texts;
        for (const auto& line : w.tm.eventLog.lines)
            if (line.colour == 255) texts << line.text;
        return texts;
    }

    TavoWorld w;
    TavoCannedFetch fetch;
};

TEST(TAVOTableRead, DataRowsAreThoseWithANumberInTheirSecondColumn) {
    const QString good = TAVOPortfolioTableColumns(niftyAtm(), 7);
    QString badStrike = good;
    // Looking for the zero together with SWAP hits the Strike column alone; a bare ",0," would
    // also change the zeros further along the row.
    badStrike.replace(QStringLiteral(",0,SWAP,"), QStringLiteral(",x,SWAP,"));
    const QString text = kHeader + QStringLiteral("\r\n") + good + QStringLiteral("\r\n") +
                         QStringLiteral("\r\n") +                                      // a blank line
                         good + QStringLiteral("\n") + good + QStringLiteral("\r\n") +  // LF alone ends no row
                         QStringLiteral("9,1,NIFTY\r\n") +                             // too few columns
                         badStrike + QStringLiteral("\r\n") +
                         TAVOPortfolioTableColumns(niftyAtm(), 3);  // no final CR LF: never read
    const std::vector<TAVOTableRow> rows = ReadTAVOPortfolioTable(text);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].line, 2);
    EXPECT_TRUE(rows[0].problem.isEmpty()) << rows[0].problem.toStdString();
    EXPECT_EQ(rows[0].portfolio.Underlying, QStringLiteral("NIFTY"));
    EXPECT_EQ(rows[0].portfolio.IncrementalTable, QStringLiteral("QIPL TYPE 1"));
    EXPECT_TRUE(rows[0].portfolio.Active);
    // The blank line yields no row but is still counted, so the number matches the place in the
    // table.
    EXPECT_EQ(rows[1].line, 4);
    // The joined row splits so that its column 25 holds "True", the LF and the 7 that begins the
    // second row. That is no truth value, and so the row fails there although both halves were
    // good.
    EXPECT_TRUE(rows[1].problem.startsWith(QStringLiteral("column 25 (Active)"))) << rows[1].problem.toStdString();
    // The short row has 1 in its second column, which makes it a data row. It is reported as
    // incomplete and not skipped like the header.
    EXPECT_EQ(rows[2].problem, QStringLiteral("it has 3 of its 26 columns"));
    EXPECT_EQ(rows[3].problem, QStringLiteral("column 6 (Strike) \"x\" is not a whole number"));
}

TEST(TAVOTableRead, ColumnConversions) {
    // The list index equals the column number used in the problem texts, so f[13] is the column
    // reported as 13.
    QStringList f = TAVOPortfolioTableColumns(niftyAtm(), 1).split(u',');
    f[4] = QStringLiteral(" 2 ");    // blanks around a whole number
    f[6] = QStringLiteral("150.5");  // a fraction rounds half to even
    f[10] = QStringLiteral("3abc");  // a leading number
    f[13] = QStringLiteral("-1");    // a number is a truth value
    f[25] = QStringLiteral("true");
    // There is no header here and the row is read all the same: a data row is known by its second
    // column, not by its place.
    const std::vector<TAVOTableRow> rows = ReadTAVOPortfolioTable(f.join(u',') + QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].problem.isEmpty()) << rows[0].problem.toStdString();
    EXPECT_EQ(rows[0].portfolio.MoneynessID, 2);
    // 150.5 lies midway between 150 and 151 and goes to the even neighbour. Rounding half up would
    // give 151.
    EXPECT_EQ(rows[0].portfolio.Strike, 150);
    EXPECT_EQ(rows[0].portfolio.PatternID, 3);
    EXPECT_TRUE(rows[0].portfolio.StagePause);
    EXPECT_TRUE(rows[0].portfolio.Active);
    f[13] = QStringLiteral("yes");
    EXPECT_EQ(ReadTAVOPortfolioTable(f.join(u',') + QStringLiteral("\r\n"))[0].problem,
              QStringLiteral("column 13 (StagePause) \"yes\" is not True or False"));
}

// Each case changes one acceptable portfolio just enough to break a single rule, so the start of
// the refusal shows which rule spoke.
TEST_F(ExchangeWorld, EveryRowIsHeldToTheEntryDialogsRules) {
    struct Case {
        const char* what;
        std::function<void(TAVOPortfolio&)> change;
        const char* reason;  // the start of the refusal; null: taken
    };
    // Texts are compared exactly: "atm" is unknown, while "ATM" with code 3 is known but carries
    // the wrong code. When adding a case, change text and code together unless their mismatch is
    // what is tested, or the pairing rule may answer in place of the intended one.
    const Case cases[] = {
        {"good", [](TAVOPortfolio&) {}, nullptr},
        {"good adjust", [](TAVOPortfolio& p) { p = bankItm(); }, nullptr},
        {"spot", [](TAVOPortfolio& p) { p.Underlying = QStringLiteral("---SPOT---"); }, "the underlying"},
        {"another step", [](TAVOPortfolio& p) { p.StrikeDifference = 100; }, "the strike step 100"},
        {"code beside its text", [](TAVOPortfolio& p) { p.MoneynessID = 3; }, "the moneyness \"ATM\" carries"},
        {"unknown moneyness", [](TAVOPortfolio& p) { p.Moneyness = QStringLiteral("atm"); }, "the moneyness \"atm\""},
        {"cross pattern under ADJUST",
         [](TAVOPortfolio& p) {
             // Needs the ADJUST portfolio as its base. Pattern and code agree here, so what
             // remains wrong is a cross pattern under ADJUST.
             p = bankItm();
             p.Pattern = QStringLiteral("CQIAB");
             p.PatternID = 3;
         },
         "the pattern"},
        {"swap by quantity",
         [](TAVOPortfolio& p) {
             // Qty and 2 belong together; it is their use with SWAP that is refused.
             p.StagePLCalc = QStringLiteral("Qty");
             p.StagePLCalcID = 2;
         },
         "the stage P/L calculation"},
        {"swap pause type",
         [](TAVOPortfolio& p) {
             // The same pause type and code pass in bankItm(), which is ADJUST. Under SWAP they
             // are refused.
             p.StagePauseType = QStringLiteral("PSP-DESC");
             p.StagePauseTypeID = 3;
         },
         "the stage pause type"},
        {"cross pattern selling",
         [](TAVOPortfolio& p) {
             // The pattern gets a table of its own kind, so that the increment table rule has
             // nothing to object to and the SELL is what gets refused.
             p.Pattern = QStringLiteral("CQIBA");
             p.PatternID = 4;
             p.IncrementalTable = QStringLiteral("CQIBA TYPE 1");
             p.OrderType = QStringLiteral("SELL");
             p.OrderTypeID = 2;
         },
         "the order type"},
        {"unpublished table", [](TAVOPortfolio& p) { p.IncrementalTable = QStringLiteral("QIPL TYPE 9"); },
         "the increment table"},
        {"table of another pattern", [](TAVOPortfolio& p) { p.IncrementalTable = QStringLiteral("QILL TYPE 1"); },
         "the increment table"},
        {"bad strike", [](TAVOPortfolio& p) { (p = bankItm()).Strike = 250; }, "Invalid Strike Value Detected!"},
        {"offset below a step", [](TAVOPortfolio& p) { (p = bankItm()).Strike = 50; }, "The strike value is not valid"},
        {"no stage interval", [](TAVOPortfolio& p) { p.StageAdjustment = 0; }, "The specified stage adjustment"},
        {"three legs", [](TAVOPortfolio& p) { p.LegCount = 3; }, "it has 3 legs"},
        {"not in the store",
         [](TAVOPortfolio& p) { p.Underlying = QStringLiteral("NIFTY 50"); },
         "the underlying NIFTY 50 is not in the symbol master"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for every case, so no change leaks into the next one.
        TAVOPortfolio p = niftyAtm();
        c.change(p);
        // The list already holds one default-built portfolio. The good cases still pass, so that
        // entry does not count as a duplicate of them.
        std::vector<TAVOPortfolio> taken(1);
        const std::optional<QString> refusal = TAVOPortfolioRowRefusal(w.services, taken, p);
        if (!c.reason) {
            EXPECT_FALSE(refusal.has_value()) << refusal.value_or(QString()).toStdString();
            continue;
        }
        // The next line reads through the optional, which must not be done when it is empty.
        // ASSERT leaves the whole test here, so the cases after a failing one are not run.
        ASSERT_TRUE(refusal.has_value());
        EXPECT_TRUE(refusal->startsWith(QString::fromLatin1(c.reason))) << refusal->toStdString();
    }
}

TEST_F(ExchangeWorld, AShortAnswerLeavesThePortfoliosAsTheyAre) {
    w.tavo.AppendPortfolio(niftyAtm());
    // Five characters are too short to be taken as a table. Six are enough: "abcdef" in a later
    // test counts as a table without rows and empties the list.
    fetch.answer = QStringLiteral("12345");
    const TAVODownloadOutcome outcome = download();
    EXPECT_FALSE(outcome.replaced);
    EXPECT_EQ(w.tavo.upperBound(), 1);
    EXPECT_EQ(fetch.urls, QStringList{QStringLiteral("http://vendor.test/api/tavo/tavo_data.csv")});
    EXPECT_EQ(fetch.captions, QStringList{QStringLiteral("Option Spread is being synchronized. Please wait...")});
    EXPECT_EQ(w.eventTexts(), (std::vector<QString>{QStringLiteral("Request to update the Option Spread has been initiated."),
                                                    QStringLiteral("Failed to update the option spread due to an error..")}));
}

TEST_F(ExchangeWorld, GoodRowsReplaceTheListAndEachBadRowIsNamed) {
    const std::int32_t old = w.tavo.AppendPortfolio(bankItm());
    w.tavo.at(old).Strike = 300;
    TAVOPortfolio inactive = bankItm();
    inactive.Active = false;
    TAVOPortfolio spot = niftyAtm();
    spot.Underlying = QStringLiteral("---SPOT---");
    fetch.answer = exchangeRows({kHeader, TAVOPortfolioTableColumns(niftyAtm(), 11),
                                 TAVOPortfolioTableColumns(spot, 12), TAVOPortfolioTableColumns(bankItm(), 13),
                                 TAVOPortfolioTableColumns(niftyAtm(), 14),  // a duplicate of the first
                                 TAVOPortfolioTableColumns(inactive, 15)});
    const TAVODownloadOutcome outcome = download();
    EXPECT_TRUE(outcome.replaced);
    EXPECT_EQ(outcome.taken, 3);
    EXPECT_EQ(outcome.refused, 2);
    // Exactly the three taken rows, so the old portfolio is gone and nothing was appended to it.
    ASSERT_EQ(w.tavo.upperBound(), 3);
    const TAVOPortfolio& first = w.tavo.at(1);
    // The server sent 11, but portfolios are numbered afresh by their place in the new list.
    EXPECT_EQ(first.PortfolioID, 1);
    EXPECT_EQ(first.UnderlyingScripId, 1);  // the store's number, not the server's 99
    EXPECT_EQ(first.LotSize, 50);
    EXPECT_EQ(first.IncrementalTableID, 1);
    EXPECT_FALSE(first.Running);
    EXPECT_EQ(first.TransCount, 0);
    EXPECT_EQ(w.tavo.at(2).Underlying, QStringLiteral("NIFTY BANK"));
    EXPECT_EQ(w.tavo.at(2).PortfolioID, 2);
    EXPECT_EQ(w.tavo.at(2).UnderlyingScripId, 3);
    EXPECT_EQ(w.tavo.at(2).IncrementalTableID, 3);
    EXPECT_FALSE(w.tavo.at(3).Active);  // an inactive row is no duplicate; it stays hidden
    const QStringList named = alarms();
    // One alarm for each of the two refused rows, then the summary that points back to them.
    ASSERT_EQ(named.size(), 3);
    EXPECT_TRUE(named[0].startsWith(QStringLiteral("Option spread row 3 refused: the underlying \"---SPOT---\"")))
        << named[0].toStdString();
    // The refusal ends with the row's full text in brackets, so the log alone is enough to find it
    // in the server's table.
    EXPECT_TRUE(named[0].endsWith(QStringLiteral("(") + TAVOPortfolioTableColumns(spot, 12) + QStringLiteral(")")));
    EXPECT_TRUE(named[1].startsWith(QStringLiteral("Option spread row 5 refused: it repeats")));
    EXPECT_EQ(named[2], QStringLiteral("The Option spread was updated with 3 of 5 portfolios; the rows named above were refused."));
}

TEST_F(ExchangeWorld, AllGoodRowsReportTheirCount) {
    fetch.answer = exchangeRows({kHeader, TAVOPortfolioTableColumns(niftyAtm(), 1)});
    EXPECT_EQ(download().taken, 1);
    // With nothing refused the message gives just the number taken, unlike the "3 of 5" wording of
    // a partly refused table.
    EXPECT_EQ(w.eventTexts().back(), QStringLiteral("The Option spread was updated successfully. (1)"));
    // Six characters without a row: every portfolio is dropped.
    fetch.answer = QStringLiteral("abcdef");
    EXPECT_TRUE(download().replaced);
    EXPECT_EQ(w.tavo.upperBound(), 0);
    EXPECT_EQ(w.eventTexts().back(), QStringLiteral("The Option spread was updated successfully. (0)"));
}

// The condition is checked before the fetch and again after it, since a portfolio may be started
// while the answer is awaited. In the first two cases no request goes out; in the third it does,
// and its good answer is thrown away.
TEST_F(ExchangeWorld, RefusedWhileAPortfolioRunsOrALegHoldsAPosition) {
    fetch.answer = exchangeRows({kHeader, TAVOPortfolioTableColumns(niftyAtm(), 1)});
    struct Case {
        const char* what;
        std::function<void(ExchangeWorld&)> before;  // before the fetch
        std::function<void(ExchangeWorld&)> during;  // while the fetch waits
        bool fetched;
    };
    // Links both sides of a leg: the entry has scrip 2 and a net quantity of 30, and portfolio 1
    // names that scrip and the entry's number. The entry has to be pushed first, because
    // upperBound() then gives the number of the one just added.
    const auto legWithPosition = [](ExchangeWorld& t) {
        TradeManagerEntry e;
        e.ScripID = 2;
        e.InUse = true;
        e.NetQty = 30;
        e.PositionOpen = true;
        t.w.tm.state.TradeManagerEntries.push_back(e);
        t.w.tavo.at(1).PutScripId = 2;
        t.w.tavo.at(1).PutTradeManagerID = t.w.tm.state.upperBound();
    };
    const Case cases[] = {
        {"running", [](ExchangeWorld& t) { t.w.tavo.at(1).Running = true; }, {}, false},
        {"a leg holds a position", legWithPosition, {}, false},
        {"started while the fetch waited", {}, [](ExchangeWorld& t) { t.w.tavo.at(1).Running = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture lives through all the cases, so the portfolios, the entries and the recorded
        // addresses are cleared each time. Otherwise a running portfolio or an earlier request
        // would count towards the next case.
        w.tavo.ResetPortfolios();
        w.tm.state.resetEntries();
        w.tavo.AppendPortfolio(bankItm());
        fetch.urls.clear();
        // A case without a step holds an empty std::function, and calling one throws, hence the
        // tests here and for the step during the fetch.
        if (c.before) c.before(*this);
        // Takes away the hook of the case before, so that a case without its own step fetches
        // undisturbed.
        fetch.onFetch = {};
        if (c.during) fetch.onFetch = [this, &c] { c.during(*this); };
        const TAVODownloadOutcome outcome = download();
        EXPECT_FALSE(outcome.replaced);
        EXPECT_FALSE(outcome.refusal.isEmpty());
        EXPECT_EQ(fetch.urls.size(), c.fetched ? 1 : 0);
        EXPECT_EQ(w.tavo.upperBound(), 1);
        EXPECT_EQ(w.tavo.at(1).Underlying, QStringLiteral("NIFTY BANK"));
        // The caller is handed the same text that the user sees as the last alarm.
        EXPECT_EQ(alarms().back(), outcome.refusal);
    }
}

TEST_F(ExchangeWorld, TheLegsOfTheDroppedPortfoliosLeaveTheTradeManager) {
    const std::int32_t id = w.tavo.AppendPortfolio(niftyAtm());
    // In use and traded by the robot, but given no position. Unlike the leg with a net quantity of
    // 30 above, this one does not hold the download back.
    TradeManagerEntry leg;
    leg.ScripID = 2;
    leg.InUse = true;
    leg.RobotTradeOn = true;
    w.tm.state.TradeManagerEntries.push_back(leg);
    w.tavo.at(id).CallScripId = 2;
    w.tavo.at(id).CallTradeManagerID = w.tm.state.upperBound();
    fetch.answer = exchangeRows({kHeader, TAVOPortfolioTableColumns(niftyAtm(), 1)});
    ASSERT_TRUE(download().replaced);
    // The entry is emptied in place and not erased: number 1 can still be asked for, now with
    // scrip 0.
    EXPECT_FALSE(w.tm.state.at(1).InUse);
    EXPECT_FALSE(w.tm.state.at(1).RobotTradeOn);
    EXPECT_EQ(w.tm.state.at(1).ScripID, 0);
}

// Records what it would post and answers as told.
class RecordingUpload final : public TAVOUploadPort {
public:
    // Keeps the form exactly as handed over, so the tests can check the escaping byte for byte
    // without a server.
    QString PostForm(const QString& url, const QByteArray& form) override {
        urls << url;
        forms << form;
        return answer;
    }
    QStringList urls;
    QList<QByteArray> forms;
    QString answer = QStringLiteral("Success: 2 portfolios saved");
};

TEST_F(ExchangeWorld, TheUploadSendsTheActivePortfoliosWithTheProductKey) {
    w.tavo.AppendPortfolio(niftyAtm());
    TAVOPortfolio deleted = niftyAtm();
    deleted.Active = false;
    w.tavo.AppendPortfolio(deleted);
    TAVOPortfolio bank = bankItm();
    bank.IncrementalTable = QStringLiteral("QILL&TYPE+1%");  // characters a form must escape
    w.tavo.AppendPortfolio(bank);

    const QString body = TAVOPortfolioUploadBody(w.tavo);
    // Each active portfolio gets a root element of its own, and the numbers run on without gaps.
    // The inactive second one is left out, so the third in the list goes out as number 2.
    EXPECT_EQ(body, QStringLiteral("<root>") + TAVOPortfolioTableColumns(w.tavo.at(1), 1) +
                        QStringLiteral("</root><root>") + TAVOPortfolioTableColumns(w.tavo.at(3), 2) +
                        QStringLiteral("</root>"));
    // Spelled out in full, as the line above builds its expectation with the same column function
    // and would not notice a change in it. The body itself is not yet escaped: & and + stand as
    // they are.
    EXPECT_TRUE(body.contains(QStringLiteral("<root>2,99,NIFTY BANK,ITM,1,100,200,ADJUST,2,QILL,2,QILL&TYPE+1%,3,True,"
                                             "PSP-DESC,3,Extnd,3,150,SELL,2,0,0,0,2,True</root>")))
        << body.toStdString();

    RecordingUpload upload;
    const QString shown = tavo::TAVOSetDefaultDataToServer(w.services, upload, QStringLiteral("http://vendor.test"),
                                                           QStringLiteral("PID 7&x"));
    EXPECT_EQ(upload.urls, QStringList{QStringLiteral("http://vendor.test/api/tavo/tavo_upload.asp")});
    ASSERT_EQ(upload.forms.size(), 1);
    const QByteArray form = upload.forms[0];
    // In a form a blank becomes + and & becomes %26. Left as it is, the & in the key would end the
    // pkey field and begin another.
    EXPECT_TRUE(form.startsWith("pkey=PID+7%26x&data=%3Croot%3E1%2C99%2CNIFTY%2CATM%2C")) << form.toStdString();
    EXPECT_TRUE(form.contains("NIFTY+BANK")) << form.toStdString();
    // A real plus has to become %2B, since a bare + is read back as a blank, and a percent sign
    // becomes %25, since it starts an escape.
    EXPECT_TRUE(form.contains("QILL%26TYPE%2B1%25")) << form.toStdString();
    EXPECT_FALSE(form.contains(' '));
    EXPECT_EQ(shown, QStringLiteral("Response from server: Success: 2 portfolios saved"));
    EXPECT_EQ(w.eventTexts().back(), shown);

    // Nothing active: the form still goes, with an empty set.
    for (std::int32_t i = 1; i <= 3; ++i) w.tavo.at(i).Active = false;
    tavo::TAVOSetDefaultDataToServer(w.services, upload, QStringLiteral("http://vendor.test"), QStringLiteral("K"));
    EXPECT_EQ(upload.forms.back(), QByteArray("pkey=K&data="));
}

// ---- Against the simulator ---------------------------------------------------------------------

// Posts a body to one of the simulator's test routes and gives the answer.
QString simPost(const QString& url, const QByteArray& body) {
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    request.setTransferTimeout(5000);
    // A null body asks with GET, and anything else is posted. The test is isNull() and not
    // isEmpty(), so an empty but non-null array would still be a POST.
    QNetworkReply* reply = body.isNull() ? network.get(request) : network.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Blocks until the reply has finished. The transfer time-out above also ends in finished, so a
    // stalled server cannot keep the loop going for ever.
    loop.exec();
    const QString answer = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    return answer;
}

class ExchangeOnSim : public ExchangeWorld {
protected:
    void SetUp() override {
        // The server has to run before httpBase() is of use for the tables. A failed ASSERT in
        // SetUp also keeps the test body from running.
        ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
        // The simulator's own tables.
        ASSERT_TRUE(tavo::TAVOSynchronizedIncmntTables(w.services, simFetch, sim.httpBase(), false, {}));
    }
    TAVODownloadOutcome simDownload() { return tavo::TAVOOptionSpreadDataFromServer(w.services, simFetch, sim.httpBase()); }
    QString simUpload(const QString& productKey) {
        return tavo::TAVOSetDefaultDataToServer(w.services, upload, sim.httpBase(), productKey);
    }

    MarketSim sim;
    SimFetch simFetch;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ClockPump pump{clock, 1};
    // Built from the clock and the pump, which must therefore stay declared above it: members are
    // constructed in the order of their declaration.
    TAVOUploadPost upload{*clock, pump};
};

TEST_F(ExchangeOnSim, TheSimulatorsDefaultSetDownloads) {
    const TAVODownloadOutcome outcome = simDownload();
    EXPECT_EQ(outcome.taken, 2);
    EXPECT_EQ(outcome.refused, 0);
    ASSERT_EQ(w.tavo.upperBound(), 2);
    EXPECT_EQ(w.tavo.at(1).Underlying, QStringLiteral("NIFTY"));
    EXPECT_EQ(w.tavo.at(1).UnderlyingScripId, 1);
    EXPECT_EQ(w.tavo.at(2).Underlying, QStringLiteral("BANKNIFTY"));
    EXPECT_EQ(w.tavo.at(2).Strike, 200);
    EXPECT_EQ(w.tavo.at(2).IncrementalTableID, 3);
    EXPECT_EQ(w.eventTexts().back(), QStringLiteral("The Option spread was updated successfully. (2)"));
}

TEST_F(ExchangeOnSim, AnUploadComesBackByTheNextDownload) {
    w.tavo.AppendPortfolio(bankItm());
    w.tavo.AppendPortfolio(niftyAtm());
    TAVOPortfolio deleted = niftyAtm();
    deleted.Strike = 100;
    deleted.Active = false;
    w.tavo.AppendPortfolio(deleted);

    // The wrong key is refused and changes nothing on the server.
    EXPECT_EQ(simUpload(QStringLiteral("00000")), QStringLiteral("Response from server: Not Success: unknown product key"));
    EXPECT_EQ(simUpload(kSimProduct), QStringLiteral("Response from server: Success: 2 portfolios saved"));
    // The null body makes this a GET, which returns the form as the simulator last received it,
    // still escaped.
    const QString received = simPost(sim.httpBase() + QStringLiteral("/sim/tavo/upload"), QByteArray());
    EXPECT_TRUE(received.startsWith(QStringLiteral("pkey=10000-20000-30000-40000-50&data=%3Croot%3E1%2C")))
        << received.toStdString();
    EXPECT_TRUE(received.contains(QStringLiteral("NIFTY+BANK"))) << received.toStdString();
    EXPECT_FALSE(received.contains(u' '));

    // Emptied so that what is compared below can have come from the server alone.
    w.tavo.ResetPortfolios();
    const TAVODownloadOutcome outcome = simDownload();
    EXPECT_EQ(outcome.taken, 2);
    ASSERT_EQ(w.tavo.upperBound(), 2);
    const TAVOPortfolio& bank = w.tavo.at(1);
    const TAVOPortfolio expected = bankItm();
    EXPECT_EQ(bank.Underlying, expected.Underlying);
    // 99 was uploaded, and the download put the store's number for NIFTY BANK in its place.
    EXPECT_EQ(bank.UnderlyingScripId, 3);
    EXPECT_EQ(bank.Moneyness, expected.Moneyness);
    EXPECT_EQ(bank.Strike, expected.Strike);
    EXPECT_EQ(bank.StrikeProcessType, expected.StrikeProcessType);
    EXPECT_EQ(bank.IncrementalTable, expected.IncrementalTable);
    EXPECT_EQ(bank.StagePause, expected.StagePause);
    EXPECT_EQ(bank.StagePauseTypeID, expected.StagePauseTypeID);
    EXPECT_EQ(bank.StagePLCalc, expected.StagePLCalc);
    EXPECT_EQ(bank.StageAdjustment, expected.StageAdjustment);
    EXPECT_EQ(bank.OrderTypeID, expected.OrderTypeID);
    EXPECT_EQ(w.tavo.at(2).Underlying, QStringLiteral("NIFTY"));
}

TEST_F(ExchangeOnSim, TheTableIsReadByItsCrLfRowsAndAShortOneChangesNothing) {
    const QString good = TAVOPortfolioTableColumns(niftyAtm(), 1);
    const QString table = kHeader + QStringLiteral("\r\n") + good + QStringLiteral("\r\n") +
                          TAVOPortfolioTableColumns(bankItm(), 2) + QStringLiteral("\n") +  // runs into the next
                          TAVOPortfolioTableColumns(bankItm(), 3) + QStringLiteral("\r\n") +
                          TAVOPortfolioTableColumns(bankItm(), 4);  // no final CR LF
    simPost(sim.httpBase() + QStringLiteral("/sim/tavo/data"), table.toUtf8());
    const TAVODownloadOutcome outcome = simDownload();
    EXPECT_EQ(outcome.taken, 1);
    EXPECT_EQ(outcome.refused, 1);
    ASSERT_EQ(w.tavo.upperBound(), 1);
    EXPECT_EQ(w.tavo.at(1).Underlying, QStringLiteral("NIFTY"));

    // This row has a number in its second column, but with CR LF the whole answer is just five
    // characters, so it is turned down as too short and the earlier portfolio stays.
    simPost(sim.httpBase() + QStringLiteral("/sim/tavo/data"), QByteArrayLiteral("a,1\r\n"));
    EXPECT_FALSE(simDownload().replaced);
    EXPECT_EQ(w.tavo.upperBound(), 1);
    EXPECT_EQ(w.eventTexts().back(), QStringLiteral("Failed to update the option spread due to an error.."));
}

// Counts the waits and, once, asks for a second upload in the middle of the first.
struct UploadWaitPump final : EventPump {
    std::shared_ptr<ManualClock> clock;
    std::function<void()> once;
    int waits = 0;
    void pump(int ms) override {
        ++waits;
        // The time-out runs on this clock, so two seconds pass here without two seconds of real
        // waiting. The Qt events still have to be processed for the network to move.
        clock->advance(std::chrono::milliseconds(ms));
        QCoreApplication::processEvents();
        // The function is taken out before it is called. A pump from within the nested upload
        // would otherwise find it again and call it without end.
        if (once) std::exchange(once, {})();
    }
};

TEST_F(ExchangeOnSim, AnUnansweredUploadEndsAtItsTimeOutWhileEventsRun) {
    UploadWaitPump waiting;
    waiting.clock = clock;
    TAVOUploadPost held(*clock, waiting, {}, std::chrono::milliseconds(2000));
    // Given a text of its own so that the empty string expected later proves that the nested call
    // was made and came back with nothing.
    QString nested = QStringLiteral("not asked");
    waiting.once = [&] { nested = held.PostForm(sim.httpBase() + QStringLiteral("/api/tavo/tavo_upload.asp"), "x=1"); };
    const auto start = clock->monotonic();
    const QString answer = held.PostForm(sim.httpBase() + QStringLiteral("/test/status/200?hang=1"), "pkey=K&data=");
    EXPECT_TRUE(answer.isEmpty());
    // The wait must last the full 2000 ms and may overrun by less than 200 ms. Steps of 50 ms make
    // 2000 / 50 = 40 pumps at the least.
    EXPECT_GE(clock->monotonic() - start, std::chrono::milliseconds(2000));
    EXPECT_LT(clock->monotonic() - start, std::chrono::milliseconds(2200));
    EXPECT_GE(waiting.waits, 40);  // the user interface kept running in 50 ms steps
    EXPECT_TRUE(nested.isEmpty());  // one upload at a time
    // A time-out must release the mark as an answer would, or every later upload through this
    // object would be turned away.
    EXPECT_FALSE(held.busy());
    // The next one goes through (with the time the server needs to answer).
    EXPECT_EQ(upload.PostForm(sim.httpBase() + QStringLiteral("/api/tavo/tavo_upload.asp"), "pkey=K&data="),
              QStringLiteral("Not Success: unknown product key"));
}

}  // namespace
}  // namespace zentor::test
