#pragma once

// The logged-in main window over scrips that trade alike: every scrip is a future whose price is the
// same market, so the robot's charts of two of them can be laid side by side, one switched, closed
// or reopened by the trader and the other left as it is. The minutes of the week before the test's
// Monday are in the quote store as history (the period a chart loads); the Monday is fed trade by trade
// through the feed's own road (the quote store keeps each scrip's minute in progress and stores it when the
// next minute's first trade comes), with every chart's timer run after each trade and the robot
// timer's second after it, which fills the robot's orders on paper. The robot trades from 09:15, in
// the Automatic mode, with no stop time.

#include "chart/forms/ChartCycle.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/FrmToolbarPeriod.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/TickHistory.h"
#include "marketdata/TickParser.h"
#include "orders/OrderPipeline.h"
#include "platform/IniFile.h"
#include "program/Program.h"
#include "settings_store/RobotSettings.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/RobotTrading.h"
#include "shell/ShellWindows.h"
#include "shell/frmMsgBox.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/support/AnswerBoxes.h"
#include "trademanager/TradeManagerEntry.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zentor::test {

// The market every scrip of the desk trades at: waves of a few minutes up to a few hours round
// 22000 on the 0.05 grid, and a few sharp moves a day for the strategies that wait for a break.
inline double SameMarketPrice(const QDateTime& at) {
    const double ofDay = at.time().msecsSinceStartOfDay() / 60000.0;
    const double minute = static_cast<double>(at.date().toJulianDay()) * 1440 + ofDay;
    double p = 22000 + 60 * std::sin(minute / 97.0) + 80 * std::sin(minute / 23.0 + 1.3) +
               12 * std::sin(minute / 10.0 + 0.7) + 5 * std::sin(minute / 3.1 + 2.1) +
               2 * std::sin(minute / 0.9);
    // Sharp moves over half a minute at the same times every day, and on the test's Monday a rally
    // over an hour that turns the slow charts too (start as minutes of the day, points, minutes).
    struct Move {
        double start, points, minutes;
    };
    const bool monday = at.date() == QDate(2026, 12, 14);
    for (const Move& m : {Move{590, 30, 0.5}, Move{640, 45, 0.5}, Move{680, -60, 0.5}, Move{730, -80, 0.5},
                          Move{775, 90, 0.5}, Move{830, 40, 0.5}, Move{875, -90, 0.5}, Move{895, 60, 0.5},
                          Move{690, monday ? 260.0 : 0.0, 60}}) {
        const double t = std::clamp((ofDay - m.start) / m.minutes, 0.0, 1.0);
        p += m.points * t * t * (3 - 2 * t);
    }
    return std::round(p * 20) / 20;
}

// The premium of an option of the desk's chains when the market stands at `underlying`: what it is
// in the money and a time value that fades away from the money, on the 0.05 grid, so that the call
// and the put of the strike nearest the market lie closest.
inline double SameMarketPremium(double underlying, std::int32_t strike, bool call) {
    const double away = underlying - strike;
    const double time = 4 + 110 * std::exp(-(away / 220) * (away / 220));
    const double inTheMoney = call ? std::max(away, 0.0) : std::max(-away, 0.0);
    return std::round((inTheMoney + time) * 20) / 20;
}

struct SameMarketDesk : ProgramFixture {
    static constexpr int kTradeSeconds[] = {5, 25, 45};
    static inline const QDate kMonday{2026, 12, 14};
    std::vector<QDate> history;  // the trading days before the Monday, oldest first
    std::unique_ptr<MDIMain> main;
    FrmTradeManager* trades = nullptr;
    QStringList boxes;  // the texts of the message boxes answered, the custom box's included
    QDateTime lastTrade;
    std::int32_t scrips = 0;

    // `count` scrips, "FUT1" to "FUT<count>", NFO futures in lots of 1, with the minutes of the
    // `historyDays` trading days before the Monday in the store (five: the week before); the clock at
    // 09:15 of the Monday with nothing of that day traded yet.
    //
    // With `optionChains` each scrip is an index future that Option Spreads trades the options of:
    // named as the index ("NIFTY 50") and with a chain of its own (each chart's legs need options no
    // other chart holds), the calls and puts of one expiry on strikes 50 apart round the market,
    // named after their scrip ("OPT<scrip>"), which the future names as its pair. Every chart is set
    // to trade a Long Fly at the money on a break of the 09:16 bar, reversed when the market closes
    // back through that bar (its band judges the chart's prices, not the premiums). With
    // `chainExpiries` 2 each chain also has the options of the month after (`kFarExpiry`), priced
    // alike; the nearest expiry is the chain's unless the settings name another.
    explicit SameMarketDesk(std::int32_t count, int historyDays = 5, bool optionChains = false,
                            int chainExpiries = 1)
        : scrips(count) {
        QuoteStore& quotes = program->quotes();
        quotes.Recreate(optionChains ? count + count * 2 * kChainStrikes * chainExpiries : count);
        for (std::int32_t id = 1; id <= count; ++id) {
            SymbolRecord& s = *quotes.SymbolAt(id);
            s.ScripName = s.TradingSymbol = s.MySymbol = QStringLiteral("FUT%1").arg(id);
            s.Exchange = QStringLiteral("NFO");
            s.InstrumentType = QStringLiteral("FUTIDX");
            s.SegmentEnabled = true;
            s.SegmentCode = 2;
            s.LotSize = 1;
            s.LotMultiplier = 1;
            s.Token = 40000 + id;
            quotes.BarsAt(id)->Bars.assign(1, TickBar{});
        }
        if (optionChains) addOptionChains(chainExpiries);
        for (QDate day = kMonday.addDays(-1); static_cast<int>(history.size()) < historyDays; day = day.addDays(-1))
            if (day.dayOfWeek() <= 5) history.insert(history.begin(), day);
        for (const QDate day : history)
            for (QDateTime m(day, QTime(9, 15)); m.time() < QTime(15, 30); m = m.addSecs(60)) storeMinute(m);

        IniFile charts(root.path(QStringLiteral("\\settings\\Charts.ini")));
        charts.write(QStringLiteral("CHART PROPERTIES"), QStringLiteral("ChartType"), QStringLiteral("1"));
        charts.write(QStringLiteral("TOOLBAR PERIOD"), QStringLiteral("ToolBarChartIntravel"),
                     QStringLiteral("1"));

        RobotSettings& robot = program->robotSettings();
        robot.StartTimeOn = 1;
        robot.NseStartTime = (9 * 60 + 15) / 1440.0;
        robot.StopTimeOn = 0;
        robot.StopNewOrderOn = 0;
        TradeManagerState& state = program->tradeManager();
        state.TradingType = TradingTypes::Automatic;
        state.TradingState = TradingStates::Paper;

        clock->advance(std::chrono::minutes(15));
        lastTrade = clock->now();
        program->serverClock().SetServerClock(lastTrade.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));

        main = std::make_unique<MDIMain>(*program);
        main->resize(1400, 900);
        main->show();
        for (std::int32_t id = 1; id <= count; ++id)
            main->chartLive().backfill.of(quotes, id).BackfillDone = true;
        answerBoxes();
        if (ShellWindow* w = main->windows().Reference(QStringLiteral("FrmToolbarPeriod"))) w->Show();
        main->menu().action(QStringLiteral("mnuTradeManager"))->trigger();
        trades = main->findChild<FrmTradeManager*>();
    }

    // ---- The market

    // A finished minute of the day before, stored as the feed stores one: its three trades.
    void storeMinute(const QDateTime& minute) {
        double open = 0, high = 0, low = 0, close = 0;
        for (const int s : kTradeSeconds) {
            const double p = SameMarketPrice(minute.addSecs(s));
            if (open == 0) open = high = low = p;
            high = std::max(high, p);
            low = std::min(low, p);
            close = p;
        }
        const double stamp = minute.toString(QStringLiteral("yyyyMMddhhmmss")).toDouble();
        for (std::int32_t id = 1; id <= scrips; ++id) {
            auto& bars = program->quotes().BarsAt(id)->Bars;
            bars.push_back(
                TickBar{static_cast<std::int32_t>(bars.size()), stamp, open, high, low, close, 30});
        }
    }

    // The market's trades up to `until` (each of every scrip, through the feed), every chart's timer
    // and the robot timer's second after each.
    void tradeUntil(const QDateTime& until) {
        for (;;) {
            QDateTime next = lastTrade;
            const int second = next.time().second();
            int add = 0;
            for (const int s : kTradeSeconds) {
                if (s > second) {
                    add = s - second;
                    break;
                }
            }
            next = add > 0 ? next.addSecs(add) : next.addSecs(60 - second + kTradeSeconds[0]);
            if (next > until) break;
            trade(next);
        }
    }
    void trade(const QDateTime& at) {
        clock->advance(std::chrono::milliseconds(lastTrade.msecsTo(at)));
        lastTrade = at;
        program->serverClock().SetServerClock(at.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        const double price = SameMarketPrice(at);
        for (std::int32_t id = 1; id <= scrips; ++id) {
            ParsedTick tick;
            tick.Symbol = id;
            tick.Present = ParsedTick::kQty;
            tick.Qty = 10;
            tick.LastPrice = price;
            tick.TradeTime = at.toString(QStringLiteral("yyyyMMddhhmmss")).toDouble();
            tick.MinuteKey = std::floor(tick.TradeTime / 100) * 100;
            TickParser::ApplyTick(program->quotes(), tick);
        }
        for (const auto& [option, leg] : options) {
            ParsedTick tick;
            tick.Symbol = option;
            tick.Present = ParsedTick::kQty;
            tick.Qty = 50;
            tick.LastPrice = SameMarketPremium(price, leg.strike, leg.call);
            tick.TradeTime = at.toString(QStringLiteral("yyyyMMddhhmmss")).toDouble();
            tick.MinuteKey = std::floor(tick.TradeTime / 100) * 100;
            TickParser::ApplyTick(program->quotes(), tick);
        }
        // The day's official open, as the feed's day quotes bring it.
        for (std::int32_t id = 1; id <= scrips; ++id) {
            QuoteRecord& quote = *program->quotes().QuoteAt(id);
            if (quote.Open == 0) quote.Open = price;
        }
        for (FrmChart* form : main->chartDesk().Forms()) {
            // The desk runs each chart's timer itself, after the trades it chooses: the form's own
            // timer, on real time, would add runs at whatever trade the machine's speed gives.
            form->timTimer()->stop();
            const std::int32_t scrip = form->chartWindow().scrip.ScripID;
            if (runsAfterTrade && !runsAfterTrade(scrip)) continue;
            main->chartCycle().liveOf(form)->timTimer_Timer();
            runs[scrip].push_back(at.toString(QStringLiteral("hh:mm:ss")));
        }
        QCoreApplication::processEvents();
        robotSecond();
    }
    // Whether the chart of a scrip runs its timer after the trade just fed (the feed may bring
    // several trades between two runs); every chart after every trade when empty. The times of
    // each scrip chart's runs after trades.
    std::function<bool(std::int32_t scrip)> runsAfterTrade;
    std::map<std::int32_t, std::vector<QString>> runs;
    // One tick of every chart's timer.
    void cycle() {
        for (FrmChart* form : main->chartDesk().Forms()) main->chartCycle().liveOf(form)->timTimer_Timer();
        QCoreApplication::processEvents();
    }
    void robotSecond() {
        QMetaObject::invokeMethod(main->Timer_RoboTrade(), "timeout", Qt::DirectConnection);
    }

    // ---- Option chains

    static constexpr std::int32_t kChainLowest = 21400;
    static constexpr std::int32_t kChainStrikes = 31;  // to 22900
    static inline const QString kFarExpiry = QStringLiteral("28JAN2027");
    struct Option {
        std::int32_t scrip;  // the future whose chain it is of
        std::int32_t strike;
        bool call;
        bool far = false;  // of `kFarExpiry`
        // The leg as the trader reads it on any chain: strike and type ("22050CE"), and the expiry
        // when it is the far one ("22050CE 28JAN2027").
        QString leg() const {
            return QString::number(strike) + (call ? u"CE" : u"PE") + (far ? u" " + kFarExpiry : QString());
        }
    };
    std::map<std::int32_t, Option> options;  // by symbol number
    // The price of an order's contract at `at`: the market's, or its option's premium.
    static double PriceOf(const QString& leg, const QDateTime& at) {
        const double market = SameMarketPrice(at);
        if (leg.isEmpty()) return market;
        return SameMarketPremium(market, leg.left(leg.size() - 2).toInt(), leg.endsWith(u"CE"));
    }

    void addOptionChains(int expiries) {
        QuoteStore& quotes = program->quotes();
        std::int32_t next = scrips + 1;
        for (std::int32_t id = 1; id <= scrips; ++id) {
            SymbolRecord& future = *quotes.SymbolAt(id);
            future.ScripName = QStringLiteral("NIFTY 50");
            future.IndustryName = QStringLiteral("INDEX");
            future.PairID = next;
            for (std::int32_t k = 0; k < kChainStrikes * expiries; ++k) {
                const bool far = k >= kChainStrikes;
                for (const bool call : {true, false}) {
                    const std::int32_t strike = kChainLowest + 50 * (k % kChainStrikes);
                    SymbolRecord& s = *quotes.SymbolAt(next);
                    s.ScripName = QStringLiteral("OPT%1").arg(id);
                    s.TradingSymbol = s.MySymbol = QStringLiteral("OPT%1 %2%3%4")
                                                       .arg(id)
                                                       .arg(far ? u"28JAN" : u"31DEC")
                                                       .arg(strike)
                                                       .arg(call ? u"CE" : u"PE");
                    s.Exchange = QStringLiteral("NFO");
                    s.InstrumentType = QStringLiteral("OPTIDX");
                    s.OptionType = call ? QStringLiteral("CE") : QStringLiteral("PE");
                    s.StrikePrice = QString::number(strike);
                    s.Expiry = far ? kFarExpiry : QStringLiteral("31DEC2026");
                    s.IsActive = true;
                    s.SegmentEnabled = true;
                    s.SegmentCode = 2;
                    s.LotSize = 1;
                    s.LotMultiplier = 1;
                    s.Token = 50000 + next;
                    options[next++] = {id, strike, call, far};
                }
            }
        }
        IniFile strategy(root.path(QStringLiteral("\\settings\\Strategy.ini")));
        for (std::int32_t id = 1; id <= scrips; ++id) {
            const QString section = QStringLiteral("Option Spreads:%1").arg(id);
            strategy.write(section, QStringLiteral("StrategyType"), QStringLiteral("2"));
            strategy.write(section, QStringLiteral("Strick Price Type"), QStringLiteral("1"));
            strategy.write(section, QStringLiteral("Order Directions"), QStringLiteral("0"));
            strategy.write(section, QStringLiteral("SL Reversal Type"), QStringLiteral("2"));
            strategy.write(section, QStringLiteral("EntryTime"), QStringLiteral("9:16:00 AM"));
        }
    }

    // ---- Charts

    FrmChart* formOf(std::int32_t scrip) const {
        for (FrmChart* form : main->chartDesk().Forms())
            if (form->chartWindow().scrip.ScripID == scrip ||
                form->chartWindow().StockChart.Tag == QString::number(scrip))
                return form;
        return nullptr;
    }
    ChartWindow* chartOf(std::int32_t scrip) const {
        FrmChart* form = formOf(scrip);
        return form ? &form->chartWindow() : nullptr;
    }
    // A chart of the scrip at the interval with the strategy, as a workspace or the chart menu opens
    // one, loaded and bound to its trade-manager entry; false when it never was.
    bool openChart(std::int32_t scrip, std::int32_t interval, std::int32_t strategyId) {
        main->windows().OpenChart(scrip, interval, strategyId);
        for (int i = 0; i < 20 && !bound(scrip); ++i) cycle();
        return bound(scrip);
    }
    bool bound(std::int32_t scrip) const {
        const ChartWindow* w = chartOf(scrip);
        return w && w->Tag == QString::number(scrip) && w->StockChart.RecordCount() > 2 &&
               w->scrip.TradeManagerID > 0;
    }
    // The trader brings the scrip's chart to the front and clicks the period toolbar's button (1M,
    // 5M, 15M); false when the chart was not rebuilt in that interval.
    bool switchInterval(std::int32_t scrip, std::int32_t minutes) {
        FrmChart* form = formOf(scrip);
        if (!form) return false;
        main->chartDesk().MakeActive(form);
        auto* button = main->findChild<QToolButton*>(QStringLiteral("Toolbar1_%1M").arg(minutes));
        if (!button) return false;
        button->click();
        ChartWindow& w = form->chartWindow();
        for (int i = 0; i < 10 && (w.requests.ReqChartReLoading || w.requests.ChartPrvInterval != minutes);
             ++i)
            cycle();
        return !w.requests.ReqChartReLoading && w.requests.ChartPrvInterval == minutes &&
               w.StockChart.BarInterval() == minutes;
    }
    // The trader picks a chart period from the period toolbar's list ("1W", "2W", ...), with the
    // scrip's chart in front: the chart asks the server for that period's history and is rebuilt
    // from its answer (`serveHistory`). With no chart (scrip 0) the pick only sets the period the
    // next charts load. False when the chart was not rebuilt.
    bool pickPeriod(std::int32_t scrip, const char* key) {
        FrmChart* form = scrip != 0 ? formOf(scrip) : nullptr;
        if (scrip != 0 && !form) return false;
        if (form) main->chartDesk().MakeActive(form);
        auto* toolbar = main->findChild<FrmToolbarPeriod*>();
        QAction* item =
            toolbar ? toolbar->buttonMenuItem(FrmToolbarPeriod::kPeriodButton, QLatin1String(key)) : nullptr;
        if (!item) return false;
        item->trigger();
        if (!form) return true;
        ChartWindow& w = form->chartWindow();
        const ChartBackfillState& backfill = main->chartCycle().liveOf(form)->backfill;
        for (int i = 0; i < 10 && (w.requests.ReqChartRefresh || backfill.BackfillPending ||
                                   backfill.BackfillRequested);
             ++i)
            cycle();
        return !w.requests.ReqChartRefresh && !backfill.BackfillRequested && bound(scrip);
    }
    // The server's answers to the charts' history requests: every minute of the market from the
    // start of the period asked (the history days and the Monday) up to the clock, the minute in
    // progress cut there, as the server cuts it at the moment of its answer.
    void serveHistory() {
        ChartLiveServices& live = main->chartLive();
        live.reqToDownload = [](const QString&, const QString&) { return true; };
        live.getFromDownload = [this](const QString& url, const QString&) { return historyAnswer(url); };
        live.answerDate = [this](const QString&) {
            const QDateTime now = clock->now();
            return QDateTime(now.date(), now.time(), Qt::UTC)
                .addSecs(-MdlStockQuote::kIndiaAheadOfGmtSeconds)
                .toString(QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
        };
    }
    QString historyAnswer(const QString& url) const {
        const QString code = QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("p"));
        int days = 0;
        for (const int d : {1, 7, 14, 21, 30, 60, 90})
            if (days == 0 && MdlStockQuote::PeriodCode(d) == code) days = d;
        if (days == 0) return QStringLiteral("-1");
        const QDateTime now = clock->now();
        const QDate from = now.date().addDays(-days);
        std::vector<QDate> served;
        for (const QDate& day : history)
            if (day >= from) served.push_back(day);
        served.push_back(now.date());
        QString answer;
        for (const QDate& day : served) {
            for (QDateTime m(day, QTime(9, 15)); m.time() < QTime(15, 30) && m <= now; m = m.addSecs(60)) {
                double open = 0, high = 0, low = 0, close = 0;
                int volume = 0;
                for (const int s : kTradeSeconds) {
                    if (m.addSecs(s) > now) break;
                    const double p = SameMarketPrice(m.addSecs(s));
                    if (open == 0) open = high = low = p;
                    high = std::max(high, p);
                    low = std::min(low, p);
                    close = p;
                    volume += 10;
                }
                if (volume == 0) continue;
                answer += QStringLiteral("%1,%2,%3,%4,%5,%6|")
                              .arg(m.toString(QStringLiteral("yyyyMMddhhmmss")))
                              .arg(open, 0, 'f', 2)
                              .arg(high, 0, 'f', 2)
                              .arg(low, 0, 'f', 2)
                              .arg(close, 0, 'f', 2)
                              .arg(volume);
            }
        }
        return answer;
    }
    TradeManagerEntry& entryOf(std::int32_t scrip) {
        return program->tradeManager().at(chartOf(scrip) ? chartOf(scrip)->scrip.TradeManagerID : 0);
    }

    // ---- The trade manager, as the trader uses it

    void command(const char* item) {
        if (QAction* action = trades ? trades->menuItem(QLatin1String(item)) : nullptr) action->trigger();
        QCoreApplication::processEvents();
    }
    void stopAll() { command("mnuStopALL"); }
    void startAll() { command("mnuStartALL"); }
    // "Square Off &ALL" on the net positions, answered Yes, and the robot timer's seconds that
    // fill the exits.
    void squareOffAll() {
        trades->selectMainTab(FrmTradeManager::KeyNetPositions());
        command("mnuSquareOffAll");
        for (int i = 0; i < 3; ++i) {
            clock->advance(std::chrono::seconds(1));
            robotSecond();
        }
        trades->selectMainTab(FrmTradeManager::KeyStockManager());
    }

    // ---- The robot's orders

    // An order's side, time, kind (entry, exit) and the last price it was sent at.
    struct Order {
        QString side;
        QString at;
        std::int32_t kind;
        // Its price: the one it was sent at or its reference price (ordersOf).
        double price = 0;
        // The option leg it trades ("22050CE"); empty for the scrip itself.
        QString leg = {};
        bool operator==(const Order&) const = default;
        friend void PrintTo(const Order& o, std::ostream* os) {
            *os << o.side.toStdString() << "@" << o.at.toStdString() << "/" << o.kind;
            if (o.price != 0) *os << " " << o.price;
            if (!o.leg.isEmpty()) *os << " " << o.leg.toStdString();
        }
    };
    // The orders of the scrip, and of the option legs of its chain, from request `from` on, oldest
    // first, at the price they were sent at when `priced`, at their reference price otherwise.
    std::vector<Order> ordersOf(std::int32_t scrip, std::int32_t from = 1, bool priced = false) const {
        std::vector<Order> out;
        const OrderRequestState& all = main->robotTrading().orders().Requests();
        for (std::int32_t n = std::max(from, 1); n <= all.requestUpperBound(); ++n) {
            const OrderRequest& r = all.request(n);
            const auto option = options.find(r.ScripID);
            const bool leg = option != options.end() && option->second.scrip == scrip;
            if (r.ScripID == scrip || leg)
                out.push_back({r.BuySell, r.OrderDate.mid(11), r.InitiationType, priced ? r.OrderPrice : r.RefPrice,
                               leg ? option->second.leg() : QString()});
        }
        return out;
    }
    // The robot's orders of the option legs of the scrip's chain, oldest first, each with what it
    // filled, signed: bought +, sold -.
    void forEachLegFill(
        std::int32_t scrip,
        const std::function<void(const OrderRequest&, const Option&, std::int32_t)>& take) const {
        const OrderRequestState& all = main->robotTrading().orders().Requests();
        for (std::int32_t n = 1; n <= all.requestUpperBound(); ++n) {
            const OrderRequest& r = all.request(n);
            const auto option = options.find(r.ScripID);
            if (option == options.end() || option->second.scrip != scrip) continue;
            const std::int32_t filled = r.Status == QLatin1String("COMPLETE") ? r.Quantity : r.FilledQty;
            take(r, option->second, r.BuySell == QLatin1String("BUY") ? filled : -filled);
        }
    }
    std::int32_t lastRequest() const { return main->robotTrading().orders().Requests().requestUpperBound(); }
    static std::string describe(const std::vector<Order>& orders) {
        std::string out;
        for (const Order& o : orders)
            out += " " + o.side.toStdString() + "@" + o.at.toStdString() + "/" + std::to_string(o.kind) +
                   (o.price != 0 ? " " + QString::number(o.price, 'f', 2).toStdString() : std::string()) +
                   (o.leg.isEmpty() ? std::string() : " " + o.leg.toStdString());
        return out.empty() ? std::string(" (none)") : out;
    }

private:
    // Answers every question with its "&Yes" (a platform box's Yes, or the custom box's first
    // button), keeping its text.
    void answerBoxes() {
        auto* answer = new QTimer(main.get());
        QObject::connect(answer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (AnswerPlatformBox(w, boxes)) continue;
                if (auto* custom = qobject_cast<FrmMsgBoxWindow*>(w); custom && custom->isVisible()) {
                    boxes << custom->message()->text();
                    if (!custom->buttons().empty()) custom->buttons().front()->click();
                }
            }
        });
        answer->start(5);
    }
};

}  // namespace zentor::test
