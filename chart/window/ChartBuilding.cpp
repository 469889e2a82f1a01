#include "chart/window/ChartBuilding.h"

#include "base/ClsErrorLogs.h"
#include "base/Main.h"
#include "chart/control/ChartFiles.h"
#include "chart/window/BarFeed.h"
#include "chart/window/ChartFileRules.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/Clock.h"
#include "settings_store/MdlINIReader.h"
#include "settings_store/MdlSettings.h"

#include <array>
#include <cmath>

namespace zentor {

void ChartBuildGuard::fail(int number, const QString& description) {
    const QString& comp = window_.scrip.COMP;
    if (number == 9) {
        window_.logEvent(comp + QStringLiteral(" Select data range of period Invalid (or) Data not found."));
        ended_ = true;
        return;
    }
    window_.logEvent(comp + QLatin1Char(' ') + description + QStringLiteral(", ErrNo:") +
                     QString::number(number));
    const ChartWindowServices& services = window_.services();
    try {
        services.errorLogs.AppendDetails(dt::formatDateTime(services.clock.nowOle()),
                                         QStringLiteral(" Load Chart>: ") + description + QLatin1Char(')'),
                                         0);
    } catch (...) {
        // The log line is lost; the build goes on.
    }
}

int SeriesTypeOfCandleType(int candleType, int chosen) {
    switch (candleType) {
        case 0:
            return ChartSeriesType::Volume;
        case 1:
            return ChartSeriesType::Line;
        case 2:
            return ChartSeriesType::Bar;
        case 3:
            return ChartSeriesType::Candle;
        default:
            return chosen;
    }
}

namespace {

// The two index scrips never get a volume series.
bool isIndexScrip(const QString& comp) {
    return comp == QLatin1String("NIFTY-EQ") || comp == QLatin1String("BANKNIFTY-EQ");
}

constexpr int kSavedPanelSlots = 21;  // slots 0 to 20

}  // namespace

void ChartWindow::LoadChart(const QString& ScripName) {
    ChartBuildGuard step(*this);
    ZentorChartX& chart = StockChart;
    const QString section = QStringLiteral("CHART PROPERTIES");
    const auto readChartsInt = [&](const char* key, int defaultValue) {
        return MdlINIReader::ReadIniInt(section, QLatin1String(key), chartsIni(), defaultValue);
    };

    // 1-3: signal state, strategy lists and the live Renko state start afresh.
    step([&] { signal.StockTrend.clear(); });
    step([&] { signal.CurrentSignal.clear(); });
    step([&] {
        if (hooks.EmptyStrategyLists) hooks.EmptyStrategyLists(*this);
    });
    step([&] { renko.RenkoTrndRevIstBrick = false; });
    step([&] { renko.RenkoLstBrickTime = 0; });

    // 4: the panel layout the trader left.
    std::array<int, kSavedPanelSlots> saved{};
    int oldCount = 0;
    step([&] { oldCount = chart.PanelCount(); });
    if (!step([&] {
            for (int i = 1; i <= oldCount - 1; ++i) {
                if (i >= kSavedPanelSlots) throw BasicError::subscriptOutOfRange();
                saved[static_cast<std::size_t>(i)] = chart.PanelTop(i);
            }
        })) {
        return;
    }

    // 5: Renko Pro settings.
    if (signal.ChartStrategyID == 4) {
        step([&] {
            if (hooks.RenkoSettingsStep) hooks.RenkoSettingsStep(*this);
        });
    }

    // 6: series type.
    int code = look.CandleTypeIDsel;
    int candleType = 2;
    step([&] { candleType = readChartsInt("CandleType", 2); });
    step([&] {
        if (look.ChartType == ChartTypes::NotChosen) look.ChartType = readChartsInt("ChartType", 2);
    });
    code = SeriesTypeOfCandleType(candleType, code);

    // 7-10: an empty control for this scrip and interval.
    step([&] { chart.ClearAll(); });
    step([&] { chart.IntegerSettings[0] = 1; });
    std::int32_t shownScrip = 0;
    step([&] {
        const double value = basic::leadingNumber(chart.Tag);
        shownScrip = std::fabs(value) < 2147483647.0 ? static_cast<std::int32_t>(std::trunc(value)) : 0;
    });
    step([&] { chart.Symbol = ScripName; });
    step([&] { scrip.COMP = ScripName; });
    // The interval this chart is built in: the one it was opened or last set with.
    const std::int32_t interval = BuildInterval();
    step([&] { chart.setBarInterval(interval); });
    step([&] {
        // Live ticks bucket on the same grid as the bar array: from the exchange's open.
        const SymbolRecord* symbol = services_.quotes.SymbolAt(shownScrip);
        const bool mcx = symbol != nullptr && symbol->Exchange == QLatin1String("MCX");
        chart.setSessionOpenSeconds(dt::secondsOfDay(ExchangeOpenTime(services_.settings, mcx)));
    });

    // 11-13: the price panel and its series.
    int pricePanel = 0;
    step([&] { pricePanel = chart.AddChartPanel(); });
    for (const char* suffix : {".open", ".high", ".low", ".close"}) {
        step([&] { chart.AddSeries(PriceSeriesName(suffix), code, pricePanel); });
    }
    if (code == ChartSeriesType::Line) {
        for (const char* suffix : {".open", ".high", ".low", ".close"}) {
            step([&] { chart.setSeriesType(PriceSeriesName(suffix), ChartSeriesType::Bar); });
        }
        step([&] { chart.Update(); });
        step([&] { chart.setSeriesType(PriceSeriesName(".close"), ChartSeriesType::Line); });
    }
    step([&] { chart.setSeriesSelectable(PriceSeriesName(".close"), false); });

    // 14: volume.
    if (look.mnuVolumPanelChecked || look.VolumePanel) {
        if (!isIndexScrip(scrip.COMP)) {
            int volumePanel = 0;
            step([&] { volumePanel = chart.AddChartPanel(); });
            step([&] { chart.AddSeries(PriceSeriesName(".volume"), ChartSeriesType::Volume, volumePanel); });
            step([&] { chart.setSeriesSelectable(PriceSeriesName(".volume"), false); });
        }
        if (look.VolumePanel) look.mnuVolumPanelChecked = true;
    } else {
        look.mnuVolumPanelChecked = false;
    }
    // The bars' volumes are kept whether their panel shows or not, hidden in the price panel without
    // it: what a strategy reads of them (and so what the robot trades) must not follow a display
    // option. The price panel's volume series counts as no volume panel for the volume styles.
    if (!isIndexScrip(scrip.COMP) && !chart.HasSeries(PriceSeriesName(".volume"))) {
        step([&] { chart.AddSeries(PriceSeriesName(".volume"), ChartSeriesType::Volume, pricePanel); });
        step([&] { chart.setSeriesVisible(PriceSeriesName(".volume"), false); });
        step([&] { chart.setSeriesSelectable(PriceSeriesName(".volume"), false); });
    }

    // 15: the bars.
    FeedChartBars(*this, step);
    if (step.ended()) return;

    // 16: the general template.
    step([&] {
        const QString path = ChartFiles::generalTemplatePath(services_.root);
        if (Main::FileExists(path)) ChartFiles::LoadGeneralTemplate(chart, path);
    });
    // A template made on another scrip's chart may hold a panel that nothing fills here (a
    // volume panel on an index's chart, a study's panel whose study stayed behind): no empty
    // panel takes room from the price.
    step([&] { chart.DropEmptyPanels(); });
    // The trader's lines and drawings on this scrip come back from its drawing file.
    step([&] { ChartFileRules::RestoreScripDrawings(services_.root, chart, scrip.COMP); });

    // 17-19: price style, redraw, interval.
    step([&] { look.ChartPriceStyle = readChartsInt("PriceStyle", 0); });
    step([&] {
        // Price styles 5 and above need the volume series.
        const bool noVolume = chart.GetPanelBySeriesName(PriceSeriesName(".volume")) <= 0;
        chart.PriceStyle = noVolume && look.ChartPriceStyle >= 5 ? 0 : look.ChartPriceStyle;
    });
    step([&] { chart.Update(); });
    // The chart keeps the interval it was built in; nothing loaded on the way (the general
    // template was saved on some other chart) speaks for it.
    step([&] { requests.ChartPrvInterval = interval; });
    step([&] { requests.ChartInterval = interval; });

    // 20-22: display settings and the session date.
    step([&] { chart.IntegerSettings[1] = 1; });
    step([&] { chart.BooleanSettings[0] = true; });
    step([&] { chart.appearance.panelSeparators = true; });
    step([&] { chart.appearance.threeD = true; });
    step([&] { chart.appearance.titles = true; });
    step([&] { chart.BooleanSettings[1] = true; });
    step([&] { chart.RightDrawingSpacePixels = 10; });
    step([&] {
        const dt::DateParts day = dt::toParts(services_.serverClock.ServerClock());
        chart.DateSetting = ZentorChartX::JDateFromParts(day.year, day.month, day.day, 9, 15, 0);
    });
    step([&] { chart.Update(); });

    // 23: panel heights.
    step([&] {
        const int count = chart.PanelCount();
        if (count != oldCount) {
            ArrangePanelHeights();
            if (count <= 2 && saved[1] == 0) {
                chart.setPanelTop(1, static_cast<int>(basic::roundHalfEven(chart.Height * 0.7)));
            }
        } else if (saved[1] > 0) {
            for (int i = 1; i <= count - 1; ++i) chart.setPanelTop(i, saved[static_cast<std::size_t>(i)]);
        } else {
            ArrangePanelHeights();
        }
    });
    if (step.ended()) return;

    // 24: look, indicator colours, day lines and price lines.
    for (auto* hook : {&hooks.GetChartSettings, &hooks.GetIndicatorSettings, &hooks.DrawPriceLines,
                       &hooks.UpdatePriceLines_Status}) {
        step([&] {
            if (*hook) (*hook)(*this);
        });
    }

    // 25: the visible range.
    int visible = 100;
    step([&] { visible = readChartsInt("VisibleRecord", 100); });
    step([&] { chart.IntegerSettings[2] = 500; });
    step([&] {
        const int records = chart.RecordCount();
        int first = records - 100;
        // A kept start past the newest record (the zoom keeps one 50 records on from what it
        // showed, and a rebuild may hold fewer records) would show no bar at all: the default
        // range then.
        if (look.FirstVisibleRecord != 0 && look.FirstVisibleRecord < records) {
            first = look.FirstVisibleRecord;
        } else if (visible <= records) {
            first = records - visible;
        }
        chart.setFirstVisibleRecord(first);
        chart.setLastVisibleRecord(records);
        // Line and volume styles show the last 300 records.
        if (look.CandleTypeIDsel == ChartSeriesType::Line ||
            look.CandleTypeIDsel == ChartSeriesType::Volume) {
            chart.setFirstVisibleRecord(records - 300);
        }
    });
    if (step.ended()) return;

    // 26: the price box.
    if (!look.PriceFigure) return;
    step([&] {
        const QuoteStore& store = services_.quotes;
        if (shownScrip < 0 || shownScrip > store.SymbolCount()) throw BasicError::subscriptOutOfRange();
        const auto at = static_cast<std::size_t>(shownScrip);
        const SymbolRecord& symbol = store.Symbols()[at];
        const QuoteRecord& quote = store.Quotes()[at];
        const QString lastText = QString::number(symbol.LastPrice, 'f', 2);
        const QString changeText = QString::number(quote.ChangeRs, 'f', 2) + QStringLiteral(" (") +
                                   basic::numberToText(quote.ChangePct) + QStringLiteral("%)");
        const std::uint32_t changeColour =
            quote.ChangeRs > 0 ? chart.appearance.upColor : chart.appearance.downColor;
        PaintPriceBox(lastText, chart.SeriesColor(PriceSeriesName(".close")), changeText, changeColour,
                      scrip.TradeManagerID);
    });
}

}  // namespace zentor
