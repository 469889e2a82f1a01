/*
 * Runs entry and exit rules over indicator values that the chart itself computes. A run adds the
 * missing studies as hidden series, passes over the bars through VariantFrame and takes the
 * studies off again. For a bar, the rules read the studies and may book a signal, the trade
 * support follows, and the signal history is written last from the outcome. The signal, the
 * trailing stop and the history belong to the chart, while the panel numbers are kept in
 * StudyVariantState for the next run.
 */
#include "strategies/variants/StudyStrategyVariant.h"

#include "platform/Basic.h"
#include "platform/DateTime.h"
#include "settings_store/RobotSettings.h"
#include "strategies/variants/VariantFrame.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

constexpr int kStudyLongExitSymbol = 5;
constexpr int kStudyShortExitSymbol = 6;

// The studies on the price panel: key, type.
struct StudyOnPrice {
    const char* key;
    int type;
};
constexpr StudyOnPrice kStudyAverages[] = {{"SMA", 0}, {"TSMA", 2}, {"WMA", 7}};
// Taken off the chart in this order at the end of a run.
const char* const kStudyRemovals[] = {"DMA DI+", "DMA DI-", "SMA", "TSMA", "WMA", "DMA", "MACDH"};

class StudyVariantRun {
public:
    StudyVariantRun(VariantFrame& frame, StudyVariantState& state)
        : f(frame), c(frame.c), s(state), history(frame.c.state.SignalHistory) {}

    // The callbacks capture this object, so it has to outlive f.run. The loop index can stand for
    // the record because the shape leaves the frame on EachRecord, where both are the same.
    void run() {
        VariantSteps steps;
        steps.setUp = [this] { addStudies(); };
        steps.reset = [this] { c.dynamic().TrailSL_Price = 0; };
        steps.evaluate = [this](int, int i) { pass(i); };
        steps.afterLoop = [this] { removeStudies(); };
        f.run(steps);
    }

private:
    bool has(const char* key) const { return c.chart.GetPanelBySeriesName(QLatin1String(key)) >= 0; }

    // A panel of the studies' own: the one they stood on while it holds no series, else a new one.
    int studyPanel(std::int32_t& remembered, int other) {
        // Panel 0 is the price panel, so 0 can mean "none yet". The caller's member is updated
        // through the reference, and `other` keeps the second study off the first one's panel even
        // while that panel holds no series.
        ChartOperations& chart = c.chart;
        if (remembered >= 1 && remembered < chart.PanelCount() && remembered != other &&
            chart.PanelSeriesCount(remembered) == 0) {
            return remembered;
        }
        remembered = chart.AddChartPanel();
        return remembered;
    }

    void addStudies() {
        ChartOperations& chart = c.chart;
        const QString symbol = chart.Symbol();
        for (const StudyOnPrice& study : kStudyAverages) {
            const QString key = QLatin1String(study.key);
            // A series already on the chart is left with its own parameters and visibility.
            if (has(study.key)) continue;
            chart.AddIndicatorSeries(study.type, key, 0, false);
            chart.IndicatorParamText(key, 1, symbol + QStringLiteral(".close"));
            chart.IndicatorParamValue(key, 2, 14);
            chart.SetSeriesVisible(key, false);
        }
        const double height = chart.Height();
        if (!has("DMA")) {
            // Must be read before studyPanel can append a panel, or it would describe the new
            // panel instead of the one that was last.
            s.LastPanelTop = chart.PanelTop(chart.PanelCount() - 1);
            const int panelA = studyPanel(s.StudyPanelA, 0);
            const QString dma = QStringLiteral("DMA");
            chart.AddIndicatorSeries(21, dma, panelA, false);
            chart.IndicatorParamText(dma, 1, symbol);
            chart.IndicatorParamValue(dma, 2, 14);
            // Placed only when the last panel began at the very top of the chart: a height of 600
            // gives 580.2, rounded to 580, which leaves the new panel a thin strip at the bottom.
            if (s.LastPanelTop == 0) chart.SetPanelTop(panelA, basic::toInt32(basic::roundHalfEven(height * 0.967)));
            for (const char* series : {"DMA", "DMA DI+", "DMA DI-"}) chart.SetSeriesVisible(QLatin1String(series), false);
        }
        if (!has("MACDH")) {
            const int panelB = studyPanel(s.StudyPanelB, s.StudyPanelA);
            const QString macd = QStringLiteral("MACDH");
            chart.AddIndicatorSeries(62, macd, panelB, false);
            chart.IndicatorParamText(macd, 1, symbol);
            chart.IndicatorParamValue(macd, 2, 26);
            chart.IndicatorParamValue(macd, 3, 13);
            chart.IndicatorParamValue(macd, 4, 9);
            chart.SetSeriesVisible(macd, false);
            chart.SetPanelTop(panelB, basic::toInt32(basic::roundHalfEven(height)));
        }
        chart.Update();
    }

    void removeStudies() {
        // The visibility of this one series decides for the whole set: when it is shown, all the
        // studies stay.
        if (c.chart.SeriesVisible(QStringLiteral("SMA"))) return;
        for (const char* series : kStudyRemovals) c.chart.RemoveSeries(QLatin1String(series));
    }

    // The study values of bar i; false while a study has no value there yet.
    struct StudyValues {
        double close, sma, wma, macdh, dma, diPlus, diMinus;
    };
    // The missing-value test runs on the raw numbers before PriceOf, so the marker is not
    // converted into a price. The order of the array has to match the indexes used below it.
    bool read(int i, StudyValues& v) const {
        const ChartOperations& chart = c.chart;
        v.close = f.rawClose(i);
        const double raw[] = {chart.GetValue(sma_, i),  chart.GetValue(wma_, i),    chart.GetValue(macdh_, i),
                              chart.GetValue(dma_, i),  chart.GetValue(diPlus_, i), chart.GetValue(diMinus_, i)};
        for (double value : raw)
            if (value == ZentorChartX::NoValue) return false;
        v.sma = ChartOperations::PriceOf(raw[0]);
        v.wma = ChartOperations::PriceOf(raw[1]);
        v.macdh = ChartOperations::PriceOf(raw[2]);
        v.dma = raw[3];
        v.diPlus = raw[4];
        v.diMinus = raw[5];
        return true;
    }

    // The order matters: the history stores the trailing stop price, so it is written after the
    // trade support, which in turn follows the signal the rules may just have booked.
    void pass(int i) {
        rules(i);
        f.tradeSupport(i);
        keepHistory(i);
    }

    // A close equal to either average, or between the two, is neither bullish nor bearish. The
    // histogram is tested for its level, not for a rise. With close 105, averages 103 and 104, DI+
    // 28, DI- 12, DMA 20 and MACDH 0.05, a Buy is booked unless the trend is Buy already.
    void rules(int i) {
        StudyValues v{};
        if (!read(i, v)) return;
        const bool bullish = v.close > v.sma && v.close > v.wma;
        const bool bearish = v.close < v.sma && v.close < v.wma;
        const ChartSignalState& sig = f.signal;
        const bool dynamicExit = c.settings().DynamicExitOn;
        if (bullish && v.diPlus >= 15 && v.dma > v.diMinus && v.diPlus > v.diMinus) {
            if (sig.StockTrend != Kind::Buy) {
                if (v.macdh > 0.03 && v.dma >= 15) book(Kind::Buy, i);
            } else if (sig.CurrentSignal != Kind::Exit && dynamicExit && v.diMinus <= 9 && v.dma >= 60) {
                bookExit(true, i);
            }
        } else if (bearish && v.diMinus >= 15 && v.dma > v.diPlus && v.diMinus > v.diPlus) {
            if (sig.StockTrend != Kind::Sell) {
                if (v.macdh < -0.03 && v.dma >= 15) book(Kind::Sell, i);
            } else if (sig.CurrentSignal != Kind::Exit && dynamicExit && v.diPlus <= 9 && v.dma >= 50) {
                bookExit(false, i);
            }
        }
    }

    QString timeOf(int i) const { return f.dateText(i); }

    void book(const QString& kind, int i) {
        const bool buy = kind == Kind::Buy;
        const double price = buy ? f.rawLow(i) : f.rawHigh(i);
        const QString text = (buy ? QStringLiteral("Buy ") : QStringLiteral("Sell ")) + c.scrip().COMP +
                             QStringLiteral(" @ Time: ") + timeOf(i);
        // Only the drawing is wrapped in goOn; the signal is set outside it, so a mark that fails
        // does not cost the signal.
        f.goOn([&] {
            f.markNumbered(kind, price, i, buy ? MarkerPicture::BtBuy : MarkerPicture::BtSell, text);
        });
        f.setSignal(kind, i);
    }

    void bookExit(bool longExit, int i) {
        const int symbol = longExit ? kStudyLongExitSymbol : kStudyShortExitSymbol;
        const QString key = StrategySignalKind::Exit;
        const QString text = longExit ? QStringLiteral("Booked Long ") + c.scrip().COMP + QStringLiteral(" @ Time :") + timeOf(i)
                                      : QStringLiteral("Booked Short ") + c.scrip().COMP + QStringLiteral(" @ Time:") + timeOf(i);
        const double low = f.rawLow(i);
        f.goOn([&] {
            // Symbol and key are the same for every exit of a side, so the earlier mark is removed
            // and the newest one remains.
            c.chart.RemoveObject(symbol, key);
            c.chart.AddBuiltInSymbol(0, low, i, symbol, key, text);
            c.chart.ObjectSelectable(symbol, key, false);
        });
        // StockTrend is left alone: the rules go on seeing the trend as held, and the Exit value
        // keeps them from booking the exit again.
        f.signal.CurrentSignal = Kind::Exit;
        f.signal.CurrentSignalRecord = i;
    }

    // The chart's signal history: a new entry at each change of the trend or the signal (appended
    // in both modes: entry 0 stays blank), the high and low after it on later bars.
    void keepHistory(int i) {
        const ChartSignalState& sig = f.signal;
        if (sig.CurrentSignalRecord == i) {
            // Relies on the history already holding its blank entry 0, since back() is taken
            // before the size is looked at.
            SignalHistoryEntry* e = &history.back();
            if (history.size() == 1 || e->Trend != sig.StockTrend || e->Signal != sig.CurrentSignal) {
                history.emplace_back();
                // Taken again because emplace_back may move the entries and leave the old pointer
                // dangling.
                e = &history.back();
                e->Trend = sig.StockTrend;
            }
            e->Signal = sig.CurrentSignal;
            e->SignalRecord = sig.CurrentSignalRecord;
            e->SignalClose = f.rawClose(i);
            e->TrailStopLoss = c.dynamic().TrailSL_Price;
            e->SignalDate = c.chart.GetJDate(f.close, sig.CurrentSignalRecord);
            return;
        }
        // Skips bars before the signal and a history with nothing but the blank entry.
        if (sig.CurrentSignalRecord > i || history.size() < 2) return;
        SignalHistoryEntry& e = history.back();
        const double h = f.rawHigh(i);
        const double l = f.rawLow(i);
        if (h > 0 && h > e.HighPrice) {
            e.HighPrice = h;
            if (e.Trend == Kind::Buy) e.TrendExtreme = h;
        }
        // A low of 0 stands for "not set". If the bars after a Buy run 103 to 108 and then 101 to
        // 106, the entry ends with high 108, low 101 and trend extreme 108.
        if (l > 0 && (e.LowPrice == 0 || l < e.LowPrice)) {
            e.LowPrice = l;
            if (e.Trend == Kind::Sell) e.TrendExtreme = l;
        }
    }

    VariantFrame& f;
    StrategyChart& c;
    StudyVariantState& s;
    std::vector<SignalHistoryEntry>& history;
    const ChartOperations::SeriesRef sma_{QStringLiteral("SMA")};
    const ChartOperations::SeriesRef wma_{QStringLiteral("WMA")};
    const ChartOperations::SeriesRef macdh_{QStringLiteral("MACDH")};
    const ChartOperations::SeriesRef dma_{QStringLiteral("DMA")};
    const ChartOperations::SeriesRef diPlus_{QStringLiteral("DMA DI+")};
    const ChartOperations::SeriesRef diMinus_{QStringLiteral("DMA DI-")};
};

VariantShape studyShape() {
    VariantShape shape;
    shape.logLabel = QStringLiteral("StudyStrategyVariant");
    // Below this count the frame returns before set-up, so the studies are not added either.
    shape.minimumRecords = 50;
    // The trade support of each bar runs between its rules and its history.
    shape.loopSupport = VariantSupport::Never;
    return shape;
}

}  // namespace

// The state comes from the chart's slot for this variant, which is how the panel numbers reach the
// next run.
void StudyStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    VariantFrame f(c, lastRecordOnly, asSignalSource, studyShape());
    StudyVariantRun(f, c.state.Own<StudyVariantState>(VariantSlots::Study)).run();
}

}  // namespace zentor
