// The manual order bar's rules: what a request fills in, what a submit hands to the order pipeline,
// and that the log line tells what the pipeline answered.

#include "tests/support/Sides.h"
#include "tests/trademanager/TradeManagerFixture.h"
#include "trademanager/OrderPort.h"
#include "tradewindow/views/ManualOrder.h"
#include "tradewindow/views/TradeCommands.h"

#include <gtest/gtest.h>

#include <functional>

namespace zentor::test {
namespace {

using ::zentor::test::kBuy;
using ::zentor::test::kSell;

// Records initiations and answers with `answer` (0: declined).
class InitiationRecorder final : public OrderPort {
public:
    // The side is held by value, because the call receives it as a reference that need not outlive
    // the call.
    struct Call {
        std::int32_t scrip;
        QString side;
        std::int32_t kind, by;
    };
    // Stands in for the order pipeline. The call is recorded first, then the hook runs, and
    // `answer` is read last, so a hook may move the position or even change the answer before the
    // bar gets it back.
    std::int32_t OrderInitiation(std::int32_t scrip, const QString& side, std::int32_t kind,
                                 std::int32_t by) override {
        calls.push_back({scrip, side, kind, by});
        // The hook is empty unless a test sets it, and calling an empty std::function throws
        // std::bad_function_call, hence the test before the call.
        if (whileInitiating) whileInitiating();
        return answer;
    }
    // The rest of the port is inert: these overrides exist because the interface demands them, and
    // they record nothing. A test that counts `calls` therefore sees initiations and no other
    // traffic.
    void PendingOrderExecute(std::int32_t) override {}
    void GetCancelAllPendingOrder(std::int32_t, const QString&) override {}
    void CancelPendingBeforeSquareOff(const QString&) override {}
    bool GetPrvsOrdRqstIsPending(std::int32_t, std::int32_t) override { return false; }
    bool SyncOrderTransitions() override { return false; }
    std::vector<MdlTradeManager::RealisedRow> RealisedRows() override { return {}; }
    QString GetApiLimitStatus(std::int32_t) override { return {}; }
    InitiationRefusal LastInitiationRefusal() const override { return refusal; }

    std::vector<Call> calls;
    // Non-zero, so a test that sets nothing gets an accepted order. The declining tests set 0 and,
    // where the reason matters, `refusal` as well.
    std::int32_t answer = 7;
    InitiationRefusal refusal;
    std::function<void()> whileInitiating;
};

// One scrip with an entry and an open long, and one scrip known to the symbol store but absent
// from the trade manager. The two take different paths through Request: the first fills the bar,
// the second is turned down with a log line.
class ManualOrderTest : public ::testing::Test {
protected:
    ManualOrderTest() {
        // Each colour setting gets its own value, so a colour check also proves which setting the
        // bar took it from.
        w.robot.PositiveTextColor = 0x00FF00;
        w.robot.NegativeTextColor = 0x0000FF;
        w.robot.OthersTextColor = 0x808080;
        w.robot.TargetLineColor = 0x111111;
        w.robot.StopLossLineColor = 0x222222;
        w.robot.OrderProCli = QStringLiteral("CLI");
        w.robot.OrderValidity = QStringLiteral("DAY");
        // The three segments carry different product and order types, so a bar that picks the
        // wrong segment's defaults shows up in SegmentDefaultsAndThePriceWithoutALastPrice.
        w.robot.NseProductType = QStringLiteral("CNC");
        w.robot.NseOrderType = QStringLiteral("LIMIT");
        w.robot.NfoProductType = QStringLiteral("NRML");
        w.robot.NfoOrderType = QStringLiteral("MARKET");
        w.robot.OptProductType = QStringLiteral("MIS");
        w.robot.OptOrderType = QStringLiteral("SL");
        SymbolSetup s;
        s.tradingSymbol = QStringLiteral("NIFTYFUT");
        s.lastPrice = 250.5;
        scrip = w.addSymbol(s);
        id = w.addEntry(scrip);
        // The entry's quantity of 100 differs on purpose from the open position of 150: new and
        // average orders must show 100, an exit 150. With equal figures a mix-up of the two would
        // pass unnoticed.
        w.state.at(id).Quantity = 100;
        w.state.at(id).OrderCounter = 4;
        w.openPosition(id, kBuy, 150, 240);
        SymbolSetup other;
        other.tradingSymbol = QStringLiteral("LOOSE");
        other.lastPrice = 12;
        // Has a symbol but gets no addEntry, which is what makes Request refuse it.
        loose = w.addSymbol(other);
    }

    // The order of these members matters. The bar is constructed from the world's services and the
    // port, and members are initialised in the order they are declared, so both must stand above
    // it.
    TradeManagerWorld w;
    InitiationRecorder port;
    ManualOrder bar{w.services, port};
    std::int32_t scrip = 0, id = 0, loose = 0;
};

// The refused line has the same shape as an accepted one, price before the "@" and quantity after
// it: 12 is the last price of LOOSE, and 0 stands where the quantity goes, as no entry supplies
// one. A refused modify names the order kind and the price passed in, 13.25.
TEST_F(ManualOrderTest, RequestForAScripWithoutEntryShowsNothingAndSaysSo) {
    EXPECT_FALSE(bar.Request(loose, kBuy, QStringLiteral("FrmTradeManager"), OrderBarModes::NewOrder, {}, 0));
    const QString text = QStringLiteral(
        "Request to BUY LOOSE 12 @ 0 Order not initialize. - Scrip name not available in trade manager.");
    // ASSERT rather than EXPECT, since the next checks index the first line and would read past an
    // empty log.
    ASSERT_EQ(w.eventLog.lines.size(), 1u);
    EXPECT_EQ(w.eventLog.lines[0].text, text);
    EXPECT_EQ(w.eventLog.lines[0].colour, 0x808080u);
    EXPECT_EQ(w.statusBar.texts[1], text);

    EXPECT_FALSE(bar.Request(loose, kSell, QStringLiteral("FrmChart"), OrderBarModes::ModifyOrder,
                             QStringLiteral("TARGET"), 13.25));
    EXPECT_EQ(w.eventLog.lines.back().text,
              QStringLiteral("Request to Modify TARGET LOOSE @ 13.25 not success."));
    EXPECT_TRUE(port.calls.empty());
}

// Runs each mode through Request and Submit on one bar, so every request must also replace what
// the previous one left. An average order goes out with the same kind as a new one; the exit alone
// has its own kind and takes its quantity from the position.
TEST_F(ManualOrderTest, NewExitAndAverageOrdersFillTheBarAndSubmitTheirKind) {
    struct Case {
        std::int32_t mode;
        QString side;
        QString caption;
        QString qty;
        std::int32_t kind;
    };
    // The buying average order stays last: the checks after the loop read the newest log line and
    // expect a BUY of 100.
    const Case cases[] = {
        {OrderBarModes::NewOrder, kBuy, QStringLiteral("Buy Order :: NIFTYFUT"), QStringLiteral("100"),
         OrderKinds::FromPosition},
        {OrderBarModes::NewOrder, kSell, QStringLiteral("Sell Order :: NIFTYFUT"), QStringLiteral("100"),
         OrderKinds::FromPosition},
        {OrderBarModes::ExitOrder, kSell, QStringLiteral("Exit Order :: NIFTYFUT"), QStringLiteral("150"),
         OrderKinds::Exit},
        {OrderBarModes::AverageOrder, kBuy, QStringLiteral("Average Order :: NIFTYFUT"),
         QStringLiteral("100"), OrderKinds::FromPosition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        // Drops the previous round's call, so the size check below counts this submit alone.
        port.calls.clear();
        ASSERT_TRUE(bar.Request(scrip, c.side, QStringLiteral("FrmTradeManager"), c.mode, {}, 0));
        EXPECT_EQ(bar.Content().caption, c.caption);
        EXPECT_EQ(bar.Content().buttonCaption, QStringLiteral("&Submit"));
        // The colour follows the side and not the mode: the exit, a sell, gets the same colour as
        // a new sell.
        EXPECT_EQ(bar.Content().colour, c.side == kBuy ? 0x00FF00 : 0x0000FF);
        EXPECT_EQ(bar.Content().qty, c.qty);
        EXPECT_EQ(bar.Content().price, QStringLiteral("250.5"));
        // The next number after the entry's OrderCounter: 4 + 1 = 5. It stays 5 in every round,
        // because the recorder queues nothing that would advance the counter.
        EXPECT_EQ(bar.Content().orderNo, QStringLiteral("5"));
        EXPECT_EQ(bar.Content().strikePrice, QStringLiteral("0"));
        EXPECT_EQ(bar.Tag, QStringLiteral("FrmTradeManager"));
        EXPECT_TRUE(bar.Submit());
        ASSERT_EQ(port.calls.size(), 1u);
        EXPECT_EQ(port.calls[0].scrip, scrip);
        EXPECT_EQ(port.calls[0].side, c.side);
        EXPECT_EQ(port.calls[0].kind, c.kind);
        EXPECT_EQ(port.calls[0].by, OrderInitiators::Customer);
    }
    // The buy line carries two blanks before "Order" in the event log, one in the status bar.
    EXPECT_EQ(
        w.eventLog.lines.back().text,
        QStringLiteral("Request to BUY NIFTYFUT 250.5 @ 100 | Initialize By : Customer |  Order initialize "
                       "successfully."));
    EXPECT_EQ(w.statusBar.texts[1], QStringLiteral("Request to BUY NIFTYFUT 250.5 @ 100 | Initialize By : "
                                                   "Customer | Order initialize successfully."));
}

// The pipeline cancels the scrip's working orders before the trader's exit, and their fills may turn
// the long of 150 into a short of 50: the exit queued buys 50, and the line says so, not the SELL
// of 150 the bar showed.
TEST_F(ManualOrderTest, AnExitsLineNamesWhatItClosesAfterTheCancels) {
    // Flips the position while the bar is still inside its call to the port. The expected line can
    // come out right only if the bar reads the position again after the port has answered.
    port.whileInitiating = [&] { w.openPosition(id, kSell, 50, 251); };
    ASSERT_TRUE(bar.Request(scrip, kSell, QStringLiteral("FrmTradeManager"), OrderBarModes::ExitOrder, {}, 0));
    EXPECT_TRUE(bar.Submit());
    EXPECT_EQ(w.eventLog.lines.back().text,
              QStringLiteral("Request to BUY NIFTYFUT 250.5 @ 50 | Initialize By : Customer |  Order initialize "
                             "successfully."));
    // The buy colour, although the request was a sell: colour and wording both follow the order
    // that was queued.
    EXPECT_EQ(w.eventLog.lines.back().colour, 0x00FF00u);
}

// Submit returns true even for a declined order, so its result does not tell whether anything was
// queued. OrderConfirmed and the log line do, and the line takes the neutral colour instead of the
// side's.
TEST_F(ManualOrderTest, ADeclinedOrderIsReportedAsNotInitialised) {
    port.answer = 0;
    ASSERT_TRUE(bar.Request(scrip, kSell, QStringLiteral("FrmTradeManager"), OrderBarModes::NewOrder, {}, 0));
    EXPECT_TRUE(bar.Submit());
    ASSERT_EQ(port.calls.size(), 1u);
    const auto& line = w.eventLog.lines.back();
    EXPECT_FALSE(line.text.contains(QStringLiteral("successfully")));
    EXPECT_TRUE(line.text.contains(QStringLiteral("Order not initialized.")));
    EXPECT_EQ(line.colour, 0x808080u);
    EXPECT_FALSE(w.statusBar.texts[1].contains(QStringLiteral("successfully")));
    EXPECT_FALSE(bar.OrderConfirmed);
}

// One click, one reason. Where the pipeline wrote why it queued nothing, that line is the answer and
// the bar adds none; else the bar names the pipeline's reason, never one read off the entry (its
// working or unknown orders need not be why: past the square-off time the square-off's own exit
// works).
TEST_F(ManualOrderTest, ADeclinedOrderGivesOnlyThePipelinesReason) {
    struct Case {
        const char* name;
        InitiationRefusal refusal;
        const char* line;  // the bar's line; null: none
    };
    // The refusal's first field says whether the pipeline has already logged its reason, the
    // second is the reason's text. With no text the bar's sentence ends after "order pipeline",
    // without a colon.
    const Case cases[] = {
        {"the pipeline told why", {true, {}}, nullptr},
        {"the pipeline's reason", {false, QStringLiteral("an order of it is still working")},
         "Request to SELL NIFTYFUT 250.5 @ 100 | Initialize By : Customer | Order not initialized. - Declined by the "
         "order pipeline: an order of it is still working."},
        {"no reason known", {false, {}},
         "Request to SELL NIFTYFUT 250.5 @ 100 | Initialize By : Customer | Order not initialized. - Declined by the "
         "order pipeline."},
    };
    // Both counts are set for every case as bait: they would offer a plausible reason, and none of
    // the expected lines may mention it.
    w.state.at(id).WorkingOrders = 1;
    w.state.at(id).UnknownOrders = 1;
    port.answer = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port.refusal = c.refusal;
        // The log grows from case to case, so each round compares against its own starting count.
        const std::size_t lines = w.eventLog.lines.size();
        // A marker text. If it is still there after Submit, the bar left the status bar alone.
        w.statusBar.texts[1] = QStringLiteral("the pipeline's line");
        ASSERT_TRUE(bar.Request(scrip, kSell, QStringLiteral("FrmTradeManager"), OrderBarModes::NewOrder, {}, 0));
        EXPECT_TRUE(bar.Submit());
        EXPECT_FALSE(bar.OrderConfirmed);
        if (c.line == nullptr) {
            EXPECT_EQ(w.eventLog.lines.size(), lines);
            EXPECT_EQ(w.statusBar.texts[1], QStringLiteral("the pipeline's line"));
        } else {
            ASSERT_EQ(w.eventLog.lines.size(), lines + 1);
            EXPECT_EQ(w.eventLog.lines.back().text, QString::fromUtf8(c.line));
            EXPECT_EQ(w.statusBar.texts[1], QString::fromUtf8(c.line));
        }
    }
}

// Modifying a stop loss sets OrderConfirmed and stops there; the port must see no call. The bar
// shows the price handed in, 101.25, not the last price of 250.5, and takes the colour of the
// matching chart line instead of the side's.
TEST_F(ManualOrderTest, ModifyStopLossConfirmsWithoutQueueing) {
    w.openPosition(id, kSell, 150, 240);
    ASSERT_TRUE(bar.Request(scrip, kSell, QStringLiteral("FrmChart"), OrderBarModes::ModifyOrder,
                            QStringLiteral("STOPLOSS"), 101.25));
    EXPECT_EQ(bar.Content().caption, QStringLiteral("Modify StopLoss Order :: NIFTYFUT"));
    EXPECT_EQ(bar.Content().buttonCaption, QStringLiteral("&Modify"));
    EXPECT_EQ(bar.Content().colour, 0x222222);
    EXPECT_EQ(bar.Content().price, QStringLiteral("101.25"));
    EXPECT_TRUE(bar.Submit());
    EXPECT_TRUE(bar.OrderConfirmed);
    EXPECT_TRUE(port.calls.empty());

    ASSERT_TRUE(bar.Request(scrip, kSell, QStringLiteral("FrmChart"), OrderBarModes::ModifyOrder,
                            QStringLiteral("TARGET"), 90));
    EXPECT_EQ(bar.Content().colour, 0x111111);
    // Cancel must leave the flag false, so the confirmation of the earlier stop loss cannot be
    // taken for one of this target.
    bar.Cancel();
    EXPECT_FALSE(bar.OrderConfirmed);
}

TEST_F(ManualOrderTest, SegmentDefaultsAndThePriceWithoutALastPrice) {
    struct Case {
        QString exchange, inst, prod, type;
    };
    // NFO alone does not settle the defaults: the instrument name separates options (MIS, SL) from
    // futures (NRML, MARKET). BSE matches no segment here and leaves both fields empty.
    const Case cases[] = {
        {QStringLiteral("NSE"), QStringLiteral("EQ"), QStringLiteral("CNC"), QStringLiteral("LIMIT")},
        {QStringLiteral("NFO"), QStringLiteral("OPTIDX"), QStringLiteral("MIS"), QStringLiteral("SL")},
        {QStringLiteral("NFO"), QStringLiteral("FUTIDX"), QStringLiteral("NRML"), QStringLiteral("MARKET")},
        {QStringLiteral("BSE"), QStringLiteral("EQ"), QString(), QString()},
    };
    for (const Case& c : cases) {
        // Changed on the entry and not on the symbol, so the test also pins that the bar reads the
        // segment from the entry.
        w.state.at(id).Exchange = c.exchange;
        w.state.at(id).InstName = c.inst;
        ASSERT_TRUE(
            bar.Request(scrip, kBuy, QStringLiteral("FrmMarketWatch"), OrderBarModes::NewOrder, {}, 0));
        EXPECT_EQ(bar.Content().prodType, c.prod) << c.exchange.toStdString();
        EXPECT_EQ(bar.Content().orderType, c.type) << c.exchange.toStdString();
    }
    // With a last price of 0 the bar falls back to the entry's LTP, 249.75, and the log line after
    // Submit must quote the same figure.
    w.quotes.SymbolAt(scrip)->LastPrice = 0;
    w.state.at(id).LTP = 249.75;
    ASSERT_TRUE(bar.Request(scrip, kBuy, QStringLiteral("FrmMarketWatch"), OrderBarModes::NewOrder, {}, 0));
    EXPECT_EQ(bar.Content().price, QStringLiteral("249.75"));
    bar.Submit();
    EXPECT_TRUE(
        w.eventLog.lines.back().text.startsWith(QStringLiteral("Request to BUY NIFTYFUT 249.75 @ 100")));
}

// Unlike a scrip that merely lacks an entry, which gives false and a log line, an id unknown to
// the symbol store raises an error that Request lets through to its caller.
TEST_F(ManualOrderTest, AScripOutsideTheSymbolStoreFailsToTheCaller) {
    EXPECT_THROW(bar.Request(99, kBuy, QString(), OrderBarModes::NewOrder, {}, 0), BasicError);
}

}  // namespace
}  // namespace zentor::test
