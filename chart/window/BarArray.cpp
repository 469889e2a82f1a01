#include "chart/window/BarArray.h"

#include "chart/window/ChartWindow.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/EventPump.h"
#include "settings_store/MdlINIReader.h"
#include "settings_store/MdlSettings.h"
#include "shell/base/Main.h"
#include "shell/base/MdlCommFunction.h"

#include <cmath>
#include <cstdlib>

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

bool ChartWindow::LoadData(std::int32_t scripId) {
    const auto logFailure = [this](const BasicError& e) {
        logEvent(StockChart.Symbol + QLatin1Char(' ') + e.description() + QStringLiteral(", ErrNo:") +
                 QString::number(e.number()));
    };

    // Set-up.
    std::int32_t interval = 5;
    if (requests.ChartPrvInterval > 0) {
        interval = requests.ChartPrvInterval;
    } else if (services_.period.ChartInterval > 0) {
        interval = services_.period.ChartInterval;
    }
    const dt::OleDate serverNow = services_.serverClock.ServerClock();
    const double periodStart = Main::DateToStamp(dt::datePart(serverNow) - services_.period.ChartPeriod);
    const double today = dayOfStamp(Main::DateToStamp(serverNow));

    chartBars_.assign(1, ChartBar{});
    const BarList* list = services_.quotes.BarsAt(scripId);
    const SymbolRecord* symbol = services_.quotes.SymbolAt(scripId);
    if (list == nullptr || symbol == nullptr || list->Bars.size() <= 1) return false;

    const bool mcx = symbol->Exchange == QLatin1String("MCX");
    const double openDigits = Main::TimeToText(ExchangeOpenTime(services_.settings, mcx)).toDouble();

    // The candle list may grow from the feed meanwhile: the pass stops at the end it found.
    const std::size_t last = list->Bars.size() - 1;
    ChartBar pending;
    double windowEnd = 0;
    RenkoMeasure renkoMeasure;
    bool chartTypeRead = false;

    const auto storePending = [this, &pending] { chartBars_.push_back(pending); };

    for (std::size_t i = 1; i <= last; ++i) {
        const TickBar& candle = list->Bars[i];
        const double t = candle.BarTime;
        const double marketOpen = dayOfStamp(t) * 1000000.0 + openDigits;
        // A candle before its day's market open (a pre-open print) takes no part in the grouping:
        // it opens no bar and extends none, so no bar is stored twice and the candles from the
        // open on are grouped on the same grid as without it.
        if (t >= periodStart && t >= marketOpen) {
            if (t >= windowEnd) {
                if (pending.BarTime > 0) {
                    storePending();
                    windowEnd = Main::AddMinutesToStamp(interval, windowEnd);
                } else {
                    windowEnd = Main::AddMinutesToStamp(interval, marketOpen);
                }
                while (t >= windowEnd) windowEnd = Main::AddMinutesToStamp(interval, windowEnd);
                pending = ChartBar{t, candle.Open, candle.High, candle.Low, candle.Close, candle.Volume};
            } else {
                if (candle.High > pending.High) pending.High = candle.High;
                if (candle.Low < pending.Low) pending.Low = candle.Low;
                pending.Close = candle.Close;
                try {
                    pending.Volume = basic::checkedAdd32(pending.Volume, candle.Volume);
                } catch (const BasicError& e) {
                    logFailure(e);
                }
            }
            if (services_.pump != nullptr) services_.pump->pump(0);
        }
        if (look.ChartType == ChartTypes::Renko || signal.ChartStrategyID == 4) {
            renkoMeasure.measure(chartBars_, today);
        } else if (look.ChartType == ChartTypes::NotChosen && !chartTypeRead) {
            // The file does not change during the pass: one read serves it.
            look.ChartType = MdlINIReader::ReadIniInt(QStringLiteral("CHART PROPERTIES"),
                                                      QStringLiteral("ChartType"), chartsIni(), 2);
            chartTypeRead = look.ChartType == ChartTypes::NotChosen;
        }
    }
    if (pending.BarTime > 0) storePending();

    // Box sizes.
    if (renko.RenkoBoxSize == 0 || renko.RenkoBrkInATR) {
        double atr = renkoMeasure.atr;
        double atrAvg = renkoMeasure.atrAvg;
        const double q = list->Bars[last].Close / 100.0;
        if (symbol->Exchange == QLatin1String("NFO") && symbol->InstrumentType == QLatin1String("OPTIDX")) {
            if (5 * q > atr) {
                atr = 40;
                atrAvg = 25;
            }
        } else if (atr == 0 && !(look.ChartType == ChartTypes::Renko && signal.ChartStrategyID == 4)) {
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
