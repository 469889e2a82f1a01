// The up/down band ("U/D band") of the lead leg of a directional spread (Long Fly / Short Fly,
// Smart Trading (AI), Scalping): a stop a band width away from the premium the leg was opened at
// ("(Point)", "(%)"), or the entry-time bar's high or low ("(Candle +)"). The band is kept and
// drawn on every newest bar; once a signal's legs are handed off, a price beyond it reverses the
// spread's trend, and with trailing on the band follows the premium by whole band widths.

#include "chart/window/ChartWindow.h"
#include "platform/Basic.h"
#include "strategies/framework/ProcedureFrame.h"
#include "strategies/spreads/OptionSpreadsRun.h"

#include <cmath>

namespace zentor {

namespace {

const QString kBandUpKey = QStringLiteral("SwR-UP");
const QString kBandDownKey = QStringLiteral("SwR-DOWN");
const QString kBandCall = QStringLiteral("CE");
const QString kBandPut = QStringLiteral("PE");
constexpr std::uint32_t kBandUpColour = 65280;     // green
constexpr std::uint32_t kBandDownColour = 255;     // red
constexpr std::uint32_t kBandLabelColour = 65535;  // yellow
constexpr int kBandReach = 100;                    // records past the newest one
constexpr std::int32_t kCandlePlusBand = 2;

}  // namespace

void OptionSpreadsRun::UpdateReversalBands(std::int32_t row) {
    SpreadLeg& leg = legAt(row);
    if (!(s.SignalPrice > 0) || s.LeadLegTradeManagerID <= 0 || !s.NewSignalFlag ||
        s.LeadLegTradeManagerID != leg.TradeManagerID || !leg.Enabled || p.aOptionSpreadsType == 5) {
        return;
    }
    bool kept = false;
    step([&] {
        if (p.aOptionSLReversalType == kCandlePlusBand) {
            BandPrice = NewestClose;
            if (p.aOptionTrailSLReversalPoint == 0) s.BandTrailOffset = 0;
            if (s.SignalTrend == StrategySignalKind::Sell) {
                s.ReversalBandUp = barPrice(".high", p.aOptionOpenCandle);
                s.ReversalBandDown = 0;
            } else if (s.SignalTrend == StrategySignalKind::Buy) {
                s.ReversalBandUp = 0;
                s.ReversalBandDown = barPrice(".low", p.aOptionOpenCandle);
            }
        } else {
            BandPrice = lastPrice(leg.ScripId);
            // The band follows the leg's actual average price once the trade manager has one.
            if (TradeManagerEntry* e = legEntryOf(leg); e && e->NetPrice > 0) leg.LegPrice = e->NetPrice;
            s.BandBasePrice = leg.LegPrice;
            BandWidth = p.aOptionSLReversalType == 1
                            ? basic::roundHalfEven(s.BandBasePrice / 100 * p.aOptionSLReversalPoint, 2)
                            : p.aOptionSLReversalPoint;
            if (p.aOptionTrailSLReversalPoint == 0) s.BandTrailOffset = 0;
            if (legOpensTrend(leg.OptionType, s.SignalTrend, false)) {
                if (p.aOptionOrderDirection == 1) {
                    s.ReversalBandUp = basic::roundHalfEven(BandWidth + s.BandBasePrice - s.BandTrailOffset, 1);
                    s.ReversalBandDown = 0;
                } else if (p.aOptionOrderDirection == 0) {
                    s.ReversalBandUp = 0;
                    s.ReversalBandDown = basic::roundHalfEven(s.BandBasePrice - BandWidth + s.BandTrailOffset, 1);
                }
            }
        }
        kept = true;
    });
    // A band that could not be kept is not drawn.
    if (kept) DrawReversalBands();
}

void OptionSpreadsRun::DrawReversalBands() {
    struct Band {
        const QString& key;
        double value;
        std::uint32_t colour;
        std::int32_t direction;  // the order direction whose band is measured on the premium
    };
    const Band bands[] = {{kBandUpKey, s.ReversalBandUp, kBandUpColour, 1},
                          {kBandDownKey, s.ReversalBandDown, kBandDownColour, 0}};
    const bool candle = p.aOptionSLReversalType == kCandlePlusBand;
    for (const Band& band : bands) {
        // Drawing only: a failure leaves the chart without the line, the band itself stands.
        step([&] {
            c.chart.RemoveObject(FrameObjects::kLine, band.key);
            c.chart.RemoveObject(FrameObjects::kStaticText, band.key);
        });
        const std::uint32_t saved = c.chart.LineColor();
        c.chart.SetLineColor(band.colour);
        step([&] {
            if (band.value == 0 || BandPrice == 0) return;
            if (candle) {
                BandDisplayPrice = band.value;
            } else if (p.aOptionOrderDirection == band.direction) {
                // As far from the underlying's close as the premium is from its stop: below the
                // close in a BUY trend, above it otherwise.
                const double distance = std::fabs(band.value - BandPrice);
                BandDisplayPrice = s.SignalTrend == StrategySignalKind::Buy ? NewestClose - distance
                                                                            : NewestClose + distance;
            }
            const double d = BandDisplayPrice;
            // A line at no price would only squash the chart's scale.
            if (d == 0) return;
            c.chart.DrawLineObject(0, d, 0, d, RecordCount + kBandReach, band.key);
            c.chart.SetLineFlag(band.key, FrameObjects::kLine, -1);
            c.chart.ObjectSelectable(FrameObjects::kLine, band.key, false);
            c.chart.ObjectLineStyle(FrameObjects::kLine, band.key, c.window.grid.EmbossOpenType);
            c.chart.SetLineOption(band.key, FrameObjects::kLine, 0);
            c.chart.RemoveObject(FrameObjects::kStaticText, band.key);
            c.chart.SetLineColor(kBandLabelColour);
            const QString label = basic::numberToText(d) + QStringLiteral(" : ") + basic::numberToText(band.value);
            const std::int32_t at = c.signal().CurrentSignalRecord;
            c.chart.AddStaticText(0, label, band.key, c.chart.LineColor(), false, c.chart.GetXPixel(at),
                                  c.chart.GetYPixel(d));
            c.chart.SetObjectPosition(FrameObjects::kStaticText, band.key, at, d, at, d);
        });
        c.chart.SetLineColor(saved);
    }
}

void OptionSpreadsRun::TestReversalBands(std::int32_t row) {
    SpreadLeg& leg = legAt(row);
    if (s.SignalTrend.isEmpty() || !s.OrderReady || !s.NewSignalFlag || !(s.SignalPrice > 0) || s.SignalState != 0 ||
        s.LeadLegTradeManagerID <= 0 || s.LeadLegTradeManagerID != leg.TradeManagerID || p.aOptionSpreadsType == 5) {
        return;
    }
    const bool candle = p.aOptionSLReversalType == kCandlePlusBand;
    double price = 0;
    // A price that cannot be read reverses nothing.
    if (!test([&] {
            price = candle ? NewestClose : lastPrice(leg.ScripId);
            return true;
        })) {
        return;
    }
    if (!(price > 0) || !(s.BandBasePrice > 0)) return;

    const double up = s.ReversalBandUp;
    const double down = s.ReversalBandDown;
    const double w = BandWidth;
    const bool upCrossed = up != 0 && price > up;
    const bool downCrossed = down != 0 && price < down;
    const bool buyTrend = s.SignalTrend == StrategySignalKind::Buy;
    const bool sellTrend = s.SignalTrend == StrategySignalKind::Sell;
    const bool call = leg.OptionType == kBandCall;
    const bool put = leg.OptionType == kBandPut;
    const bool opens = legOpensTrend(leg.OptionType, s.SignalTrend, false);
    const bool trailing = p.aOptionTrailSLReversalPoint == 1;
    const auto trailedOffset = [&] { return w * std::floor(std::fabs(price - s.BandBasePrice) / w); };

    QString reverseTo;
    if (p.aOptionOrderDirection == 1) {
        if ((upCrossed || (downCrossed && candle)) && buyTrend && put) {
            reverseTo = StrategySignalKind::Sell;
        } else if (upCrossed && sellTrend && call) {
            reverseTo = StrategySignalKind::Buy;
        } else if (trailing) {
            if (s.BandBasePrice - w - s.BandTrailOffset > price && up != 0 && w > 0 && opens)
                s.BandTrailOffset = trailedOffset();
        } else {
            s.BandTrailOffset = 0;
        }
    } else if (p.aOptionOrderDirection == 0) {
        if (downCrossed && buyTrend && call) {
            reverseTo = StrategySignalKind::Sell;
        } else if ((downCrossed || (upCrossed && candle)) && sellTrend && put) {
            reverseTo = StrategySignalKind::Buy;
        } else if (trailing) {
            if (s.BandBasePrice + w + s.BandTrailOffset < price && down != 0 && w > 0 && opens)
                s.BandTrailOffset = trailedOffset();
        } else {
            s.BandTrailOffset = 0;
        }
    }
    if (reverseTo.isEmpty()) return;

    // The reversal is a fresh signal of the other trend: the legs are activated for it and the
    // hand-off closes the old side and opens the new one.
    s.BandBasePrice = price;
    s.SignalPrice = price;
    s.SignalTrend = reverseTo;
    s.SignalRecord = RecordCount;
    s.SignalText = reverseTo;
    s.SignalState = 1;
    p.aOption_MultipleExOnSameTrend = -1;
    s.BandTrailOffset = 0;
    leg.Enabled = false;
    ReactivateSpreadLegs(row);
    if (s.NewSignalFlag && s.SignalState == 1) s.SignalPending = true;
}

}  // namespace zentor
