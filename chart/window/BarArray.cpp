#include "chart/window/BarArray.h"

#include "base/Main.h"
#include "base/MdlCommFunction.h"
#include "chart/window/ChartBackfill.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/EventPump.h"
#include "settings_store/MdlINIReader.h"
#include "settings_store/MdlSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace zentor {

namespace {

double R2(double value) { return basic::roundHalfEven(value, 2); }

// The yyyymmdd part of a stamp yyyymmddhhmmss.
double dayOfStamp(double stamp) { return std::floor(stamp / 1000000.0); }

// The running values of the average true range over the bars of the finished days.
struct RenkoMeasure {
    std::int32_t lastMeasured = 0;
    double trSum = 0;
    double arSum = 0;
    double hc = 0;
    double lc = 0;
    double tr = 0;
    double ar = 0;
    double atr = 0;
    double atrAvg = 0;

    void measure(const ChartBarArray& bars, double today) {
        const auto r = static_cast<std::int32_t>(bars.size()) - 1;
        if (r <= lastMeasured) return;
        const ChartBar& bar = bars[static_cast<std::size_t>(r)];
        if (dayOfStamp(bar.BarTime) == today) return;
        lastMeasured = r;
        const ChartBar& before = bars[static_cast<std::size_t>(r - 1)];
        double hl = 0;
        if (bar.Close > 0) {
            if (before.Close != 0) {
                hc = R2(std::fabs(bar.High - before.Close));
                lc = R2(std::fabs(bar.Low - before.Close));
            }
            hl = R2(std::fabs(bar.High - bar.Low));
            tr = std::max(hc, lc);
            ar = R2((hl + hc + lc) / 3.0);
        }
        if (tr < hl) tr = hl;
        constexpr double P = kRenkoAtrPeriod;
        if (atr == 0 && r < kRenkoAtrPeriod) {
            trSum = R2(trSum + tr);
            arSum = R2(arSum + ar);
        } else if (atr == 0) {
            trSum = R2(trSum + tr);
            atr = R2(trSum / P);
            arSum = R2(arSum + ar);
            atrAvg = R2(arSum / P);
        } else {
            atr = R2((atr * (P - 1) + tr) / P);
            atrAvg = R2((atrAvg * (P - 1) + ar) / P);
        }
    }
};

}  // namespace

dt::OleDate ExchangeOpenTime(const MdlSettings& settings, bool mcx) {
    const MarketTimes& times = settings.marketTimes();
    if (const auto time = dt::parseTime(mcx ? times.McxOpenTime : times.NseOpenTime)) return *time;
    return mcx ? 9.0 / 24 : (9.0 + 15.0 / 60) / 24;
}

double OpenTimeDigits(const MdlSettings& settings, bool mcx) {
    return Main::TimeToText(ExchangeOpenTime(settings, mcx)).toDouble();
}

namespace {

// The start of the step of `interval` minutes that holds a stamp yyyymmddhhmmss, the steps counted
// from its day's market open (`openDigits` as OpenTimeDigits gives it): with a 09:15 open and 5
// minutes, 10:11:20 lies in the step of 10:10:00.
double IntervalStartOf(double stamp, std::int32_t interval, double openDigits) {
    const auto secondsOf = [](long long hhmmss) { return hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100; };
    const auto whole = static_cast<long long>(stamp);
    const long long day = whole / 1000000;
    const long long open = secondsOf(static_cast<long long>(openDigits));
    const long long step = 60LL * std::max<std::int32_t>(interval, 1);
    const long long since = secondsOf(whole % 1000000) - open;
    const long long steps = since >= 0 ? since / step : -((-since + step - 1) / step);
    const long long start = std::max(0LL, open + steps * step);
    return static_cast<double>(day * 1000000 + start / 3600 * 10000 + start / 60 % 60 * 100 + start % 60);
}

}  // namespace

namespace {

// The bar a stamp falls into on a daily, weekly or monthly chart: its day number, or the calendar
// week or month of the chart control's live ticks; -1 for a stamp that is no date.
qint64 longPeriodOf(double stamp, std::int32_t interval) {
    const auto digits = static_cast<qint64>(stamp / 1000000.0);  // yyyymmdd
    const auto date = dt::fromParts(static_cast<int>(digits / 10000), static_cast<int>(digits / 100 % 100),
                                    static_cast<int>(digits % 100), 0, 0, 0);
    if (!date) return -1;
    const qint64 calendar = ZentorChartX::CalendarPeriodOf(*date, interval);
    return calendar >= 0 ? calendar : static_cast<qint64>(std::floor(*date));
}

// The minute the feed is forming for a scrip, as the candle its close will store (the feed
// stores a minute once a tick of the next one comes); none before the scrip's first tick, and none
// for a minute before the newest stored one.
std::optional<TickBar> formingCandleOf(QuoteStore& quotes, std::int32_t scripId, const BarList& list) {
    const QuoteRecord* q = quotes.QuoteAt(scripId);
    if (q == nullptr || q->BarClose == 0 || !(q->BarMinuteKey > 0)) return std::nullopt;
    if (list.Bars.size() > 1 && q->BarMinuteKey < list.Bars.back().BarTime) return std::nullopt;
    return FormingCandle(*q, static_cast<std::int32_t>(std::max<std::size_t>(list.Bars.size(), 1)) + 1);
}

}  // namespace

bool ChartWindow::LoadData(std::int32_t scripId) {
    const auto logFailure = [this](const BasicError& e) {
        logEvent(StockChart.Symbol + QLatin1Char(' ') + e.description() + QStringLiteral(", ErrNo:") +
                 QString::number(e.number()));
    };

    // Set-up.
    const std::int32_t interval = BuildInterval();
    const dt::OleDate serverNow = services_.serverClock.ServerClock();
    const double periodStart = Main::DateToStamp(dt::datePart(serverNow) - services_.period.ChartPeriod);
    const double today = dayOfStamp(Main::DateToStamp(serverNow));

    chartBars_.assign(1, ChartBar{});
    lastTradeInBars_.reset();
    const BarList* list = services_.quotes.BarsAt(scripId);
    const SymbolRecord* symbol = services_.quotes.SymbolAt(scripId);
    const bool longBars = IsLongInterval(interval);
    const LongHistory* history =
        longBars && hooks.LongHistoryOf ? hooks.LongHistoryOf(scripId, interval) : nullptr;
    if (history != nullptr && history->Bars.size() <= 1) history = nullptr;
    if (list == nullptr || symbol == nullptr) return false;

    // The candle list may grow from the feed meanwhile: the pass stops at the end it found. The
    // minute in progress is taken at the same moment, so it follows that end: the pass lets the
    // feed run, which may store it and start the next meanwhile. Without it a chart loaded in the
    // middle of a bar (a workspace load, another scrip, interval or strategy) would draw that bar
    // from the ticks after the load only. Every trade the store has taken is in the bars: the live
    // ticks go on from the feed's next.
    if (const TradeJournal* journal = services_.quotes.BeginTradeJournal(scripId)) NextJournalTrade = journal->Next;
    const std::size_t last = list->Bars.empty() ? 0 : list->Bars.size() - 1;
    const std::optional<TickBar> forming = formingCandleOf(services_.quotes, scripId, *list);
    if (last == 0 && !forming && history == nullptr) return false;
    if (forming) lastTradeInBars_ = TradeInBars{symbol->LastPrice, symbol->LastTradeQty, symbol->LastTradeTime};
    const std::size_t end = forming ? last + 1 : last;
    const auto candleAt = [&](std::size_t i) -> const TickBar& { return i <= last ? list->Bars[i] : *forming; };

    const bool mcx = symbol->Exchange == QLatin1String("MCX");
    const double openDigits = OpenTimeDigits(services_.settings, mcx);
    RenkoMeasure renkoMeasure;
    bool chartTypeRead = false;
    const auto afterCandle = [&] {
        if (look.ChartType == ChartTypes::Renko || signal.ChartStrategyID == 4) {
            renkoMeasure.measure(chartBars_, today);
        } else if (look.ChartType == ChartTypes::NotChosen && !chartTypeRead) {
            // The file does not change during the pass: one read serves it.
            look.ChartType = MdlINIReader::ReadIniInt(QStringLiteral("CHART PROPERTIES"),
                                                      QStringLiteral("ChartType"), chartsIni(), 2);
            chartTypeRead = look.ChartType == ChartTypes::NotChosen;
        }
    };
    const auto extend = [&](ChartBar& bar, const TickBar& candle) {
        if (candle.High > bar.High) bar.High = candle.High;
        if (candle.Low < bar.Low) bar.Low = candle.Low;
        bar.Close = candle.Close;
        try {
            bar.Volume = basic::checkedAdd32(bar.Volume, candle.Volume);
        } catch (const BasicError& e) {
            logFailure(e);
        }
    };

    if (longBars) {
        // The history's bars as they are, one per day, week or month; then the minutes the feed has
        // finished since the history was taken (or, without a history, every minute) extend the
        // newest bar or open the next one. A pre-open print takes no part, as below.
        qint64 newestPeriod = -1;
        double historyEnd = 0;  // the minute the history was taken in
        if (history != nullptr) {
            for (std::size_t i = 1; i < history->Bars.size(); ++i) {
                const TickBar& b = history->Bars[i];
                if (b.BarTime < periodStart) continue;
                chartBars_.push_back(ChartBar{b.BarTime, b.Open, b.High, b.Low, b.Close, b.Volume});
                newestPeriod = std::max(newestPeriod, longPeriodOf(b.BarTime, interval));
                afterCandle();
            }
            historyEnd = std::floor(history->TakenAt / 100.0) * 100.0;
        }
        for (std::size_t i = 1; i <= end; ++i) {
            const TickBar& candle = candleAt(i);
            const double t = candle.BarTime;
            if (t < periodStart || IsBeforeMarketOpen(t, openDigits)) continue;
            const qint64 period = longPeriodOf(t, interval);
            if (period < 0 || period < newestPeriod || (period == newestPeriod && t < historyEnd)) continue;
            if (period == newestPeriod && chartBars_.size() > 1) {
                extend(chartBars_.back(), candle);
            } else {
                chartBars_.push_back(ChartBar{t, candle.Open, candle.High, candle.Low, candle.Close, candle.Volume});
                newestPeriod = period;
            }
            afterCandle();
            if (services_.pump != nullptr) services_.pump->pump(0);
        }
    } else {
        ChartBar pending;
        for (std::size_t i = 1; i <= end; ++i) {
            const TickBar& candle = candleAt(i);
            const double t = candle.BarTime;
            // A candle before its day's market open (a pre-open print) takes no part in the
            // grouping: it opens no bar and extends none, so no bar is stored twice and the candles
            // from the open on are grouped on the same grid as without it.
            if (t >= periodStart && !IsBeforeMarketOpen(t, openDigits)) {
                // Each bar is dated at the start of its step, also when its first minutes had no
                // trade, as the live ticks date the bar they open.
                const double start = IntervalStartOf(t, interval, openDigits);
                if (pending.BarTime <= 0 || start != pending.BarTime) {
                    if (pending.BarTime > 0) chartBars_.push_back(pending);
                    pending = ChartBar{start, candle.Open, candle.High, candle.Low, candle.Close, candle.Volume};
                } else {
                    extend(pending, candle);
                }
                if (services_.pump != nullptr) services_.pump->pump(0);
            }
            afterCandle();
        }
        if (pending.BarTime > 0) chartBars_.push_back(pending);
    }

    // Box sizes.
    if (renko.RenkoBoxSize == 0 || renko.RenkoBrkInATR) {
        double atr = renkoMeasure.atr;
        double atrAvg = renkoMeasure.atrAvg;
        // The newest price: of the newest minute, or of the newest bar where the history gave it.
        const double lastClose =
            longBars ? (chartBars_.size() > 1 ? chartBars_.back().Close : 0) : candleAt(end).Close;
        const double q = lastClose / 100.0;
        if (symbol->Exchange == QLatin1String("NFO") && symbol->InstrumentType == QLatin1String("OPTIDX")) {
            if (5 * q > atr) {
                atr = 40;
                atrAvg = 25;
            }
        } else if (atr == 0) {
            // Too few finished bars to measure (a chart loaded directly, a scrip listed lately):
            // a share of the last price, on a Renko Pro chart as on any other, or the chart would
            // draw no brick at all until a reload happened to keep an earlier chart's box.
            atr = q;
            atrAvg = q * 2 / 3;
        }
        try {
            const std::int32_t tickClass = q <= 7.5 ? 1 : 4;
            renko.RenkoBoxSizeNrml = MdlCommFunction::RoundToTickSize(atr, tickClass, 1);
            renko.RenkoBoxSizeAvg = MdlCommFunction::RoundToTickSize(atrAvg, tickClass, 1);
        } catch (const BasicError& e) {
            logFailure(e);
        }
    }
    return true;
}

}  // namespace zentor
