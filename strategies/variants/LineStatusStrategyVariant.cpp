#include "strategies/variants/LineStatusStrategyVariant.h"

#include "strategies/priceaction/PriceActionRun.h"
#include "strategies/variants/VariantFrame.h"
#include "strategies/variants/WaveVariantRun.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

// The wave lines: slot, tag, timeframe, how many waves back, colour (blue, green, red).
struct LineStatusWaveLine {
    int slot;
    const char* tag;
    int timeframe;
    int back;
    std::uint32_t colour;
};
constexpr LineStatusWaveLine kLineStatusWaveLines[] = {
    {1, "1ML1", 1, 0, 0xFFFFFF}, {2, "1ML2", 1, 1, 0xFFFFFF},   {3, "5ML1", 5, 0, 0x00FFFF},
    {4, "5ML2", 5, 1, 0x00FFFF}, {5, "15ML1", 15, 0, 0xFFFF00}, {6, "15ML2", 15, 1, 0xFFFF00},
};

class LineStatusRun {
public:
    LineStatusRun(VariantFrame& frame, LineStatusState& state) : f(frame), c(frame.c), s(state) {}

    void run() {
        VariantSteps steps;
        steps.reset = [this] { reset(); };
        steps.evaluate = [this](int r, int) { evaluate(r); };
        steps.lastProcessed = &s.sLN_LastLoopRecord;
        f.run(steps);
    }

private:
    // Only charts of one-minute bars feed and draw the waves (1, 5 and 15 bars are then minutes).
    bool feedsWaves() const { return c.chart.BarInterval() == 1; }

    void reset() {
        // The lines of the run before go with their keys, so that none is left behind unowned.
        f.goOn([this] { removeWaveLines(); });
        s = LineStatusState{};
        f.signal.StockTrend = Kind::Exit;
        f.signal.CurrentSignal = Kind::Exit;
        f.signal.CurrentSignalRecord = 0;
        if (feedsWaves() && c.services.resetDataPoints) c.services.resetDataPoints(DataPointsScripOfTag(c));
    }

    void evaluate(int a) {
        if (a > 1 && f.dayOf(a) != f.dayOf(a - 1)) {
            f.signal.StockTrend = Kind::Exit;
            f.signal.CurrentSignal = Kind::Exit;
            f.signal.CurrentSignalRecord = 0;
        }
        if (f.rawLow(a) != f.rawHigh(a)) {
            s.sLN_BarOpen = f.rawOpen(a);
            s.sLN_BarHigh = f.rawHigh(a);
            s.sLN_BarLow = f.rawLow(a);
            s.sLN_BarClose = f.rawClose(a);
            s.sLN_BarRecord = a;
        }
        if (!feedsWaves() || s.sLN_BarRecord < 1) return;
        feedKeptBar();
        if (a == f.count() - 1) f.goOn([this] { drawWaveLines(); });
    }

    // The kept bar into the scrip's data points, unless they already took it (fed by this window
    // or by another of the scrip): each bar counts once.
    void feedKeptBar() {
        const std::int32_t scrip = DataPointsScripOfTag(c);
        if (!c.services.updateDataPoints) return;
        const DataPointsRecord* points = c.window.services().quotes.FindDataPoints(scrip);
        if (points != nullptr && points->TimeframeBars.size() > 1 && points->TimeframeBars[1].BarNo >= s.sLN_BarRecord)
            return;
        DataPointsBar bar;
        bar.Open = s.sLN_BarOpen;
        bar.High = s.sLN_BarHigh;
        bar.Low = s.sLN_BarLow;
        bar.Close = s.sLN_BarClose;
        bar.BarNo = s.sLN_BarRecord;
        bar.FirstBarNo = 1;
        bar.BarTime = priceaction::TimeStamp(c.chart.GetJDate(f.close, s.sLN_BarRecord));
        c.services.updateDataPoints(scrip, bar);
    }

    void removeWaveLines() {
        for (QString& key : s.sLN_WaveLineKeys) {
            if (!key.isEmpty()) c.chart.RemoveObject(FrameObjects::kLine, key);
            key.clear();
        }
    }

    // The two newest waves of each timeframe; a list with one wave draws one line, an empty one none.
    void drawWaveLines() {
        removeWaveLines();
        const QString record = QString::number(s.sLN_BarRecord);
        for (const LineStatusWaveLine& line : kLineStatusWaveLines) {
            const WavePoint* wave = NewestWave(c, line.timeframe, line.back);
            if (wave == nullptr) continue;
            QString& key = s.sLN_WaveLineKeys[static_cast<std::size_t>(line.slot)];
            key = QLatin1String(line.tag) + record;
            c.chart.SetLineColor(line.colour);
            c.chart.DrawLineObject(0, wave->StartPrice, wave->StartNo, wave->ExtPrice, wave->ExtNo, key);
        }
    }

    VariantFrame& f;
    StrategyChart& c;
    LineStatusState& s;
};

}  // namespace

void LineStatusStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    VariantShape shape;
    shape.logLabel = QStringLiteral("LineStatusStrategyVariant");
    // A chart without records does nothing at all: no "EXIT" alert for record 0.
    shape.minimumRecords = 1;
    shape.records = VariantRecords::CompletedBars;
    shape.newestCatchesUp = true;
    shape.resetsSignal = false;
    shape.loopSupport = VariantSupport::Never;
    VariantFrame f(c, lastRecordOnly, asSignalSource, shape);
    LineStatusRun(f, c.state.Own<LineStatusState>(VariantSlots::LineStatus)).run();
}

}  // namespace zentor
