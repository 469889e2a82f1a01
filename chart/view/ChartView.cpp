#include "chart/view/ChartView.h"

#include "chart/view/StudyFigures.h"
#include "chart/view/TimeAxis.h"

#include "platform/grid/GridColor.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPolygon>
#include <QWheelEvent>

#include <algorithm>
#include <optional>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace zentor {

namespace {

// Heikin-Ashi opens lean on every earlier bar, but each bar halves the weight of the ones before
// it: starting this many bars before the view gives the opens of the whole history to the last bit
// of a double without reading it.
constexpr int kHeikinAshiWarmUp = 64;
constexpr int kValueScaleTicks = 5;
constexpr int kMarkerSize = 6;
// Pixels between two labels of the time axis.
constexpr int kLabelGap = 12;
// Pixels the pointer must travel with the button held before a press becomes a drag.
constexpr int kDragStartDistance = 3;

// The model's price styles that size the bars by the volume series (PriceStyle): 5 high-low boxes,
// 6 the high-low box around the open-close body, 7 candles. A line chart and a chart without
// volumes draw plain.
namespace ChartPriceStyle {
constexpr int HighLowWithVolume = 5;
constexpr int RetracementWithVolume = 6;
constexpr int CandleWithVolume = 7;
}  // namespace ChartPriceStyle

// Colours of the control are the program's 0x00BBGGRR values (system colours included).
using grid::toQColor;

Qt::PenStyle toPenStyle(int style) {
    switch (style) {
        case 1:
            return Qt::DashLine;
        case 2:
            return Qt::DotLine;
        case 3:
            return Qt::DashDotLine;
        case 4:
            return Qt::DashDotDotLine;
        default:
            return Qt::SolidLine;
    }
}

bool holds(double v) { return !std::isnan(v) && v != ZentorChartX::NoValue; }

// One panel's rows and value range, taken once per repaint: the model's own mapping reads the
// visible range of every series of the panel on each call.
struct PanelScale {
    int top = 0;
    int bottom = 0;
    double lo = 0;
    double hi = 0;
    int y(double value) const {
        if (hi <= lo) return (top + bottom) / 2;
        return top + static_cast<int>(std::lround((hi - value) / (hi - lo) * (bottom - top)));
    }
};

struct Bar {
    double open = 0, high = 0, low = 0, close = 0;
    double volume = 0;  // of the bar's records; read only by the styles sized by volume
};

struct PaintContext {
    const ZentorChartX& chart;
    QPainter& painter;
    std::vector<PanelScale> scales;
    int first = 1;  // visible records that hold data
    int last = 0;
    int firstVisible = 1;  // the view's first record, which may lie before the data
    double recordWidth = 1;
    int plotRight = 1;
    int plotBottom = 1;
    std::vector<ChartView::PaintedText>* painted = nullptr;  // the texts as they are painted

    const PanelScale* scale(int panel) const {
        return panel >= 0 && panel < static_cast<int>(scales.size())
                   ? &scales[static_cast<std::size_t>(panel)]
                   : nullptr;
    }
    // The model's GetXPixel, without its lookups: it is asked once per record.
    int x(int record) const {
        return static_cast<int>(std::lround((record - firstVisible + 0.5) * recordWidth));
    }
    int bodyWidth() const { return std::max(1, static_cast<int>(recordWidth * 0.7)); }
};

QString priceName(const ZentorChartX& chart, const char* suffix) {
    return chart.Symbol + QLatin1String(suffix);
}

bool isOwnPriceSeries(const ZentorChartX& chart, const QString& name) {
    for (const char* suffix : {".open", ".high", ".low", ".close"}) {
        if (name.compare(priceName(chart, suffix), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

double valueAt(std::span<const double> values, int record) {
    const auto index = static_cast<std::size_t>(record - 1);
    return index < values.size() ? values[index] : std::numeric_limits<double>::quiet_NaN();
}

// Thinning: when more records are in view than the plot has pixel columns, the records that fall
// on one column are drawn as one, so a repaint costs about one bar per column however far out the
// view is zoomed. A column's bar opens at its first record's open, closes at its last record's
// close and spans the highest high and lowest low between; a series keeps its first, lowest,
// highest and last value, so that no spike disappears.
struct Column {
    int x = 0;
    double first = 0, low = 0, high = 0, last = 0;
    int lastRecord = 0;  // the record that gave `last`
};

// The columns of one series over the visible records; `gap` is called where a record holds nothing
// (a line breaks there), after the column before it has been handed on.
template <class Emit, class Gap>
void forEachColumn(const PaintContext& ctx, std::span<const double> values, Emit emit, Gap gap) {
    Column column;
    bool open = false;
    for (int r = ctx.first; r <= ctx.last; ++r) {
        const double v = valueAt(values, r);
        if (!holds(v)) {
            if (open) emit(column);
            open = false;
            gap();
            continue;
        }
        const int x = ctx.x(r);
        if (open && x == column.x) {
            column.low = std::min(column.low, v);
            column.high = std::max(column.high, v);
            column.last = v;
            column.lastRecord = r;
            continue;
        }
        if (open) emit(column);
        column = Column{x, v, v, v, v, r};
        open = true;
    }
    if (open) emit(column);
}

// A column of a series drawn as a line: a record of its own is one point; a thinned column runs
// down to its low and up to its high on its pixel column before the line leaves it.
void appendColumn(QPolygon& line, const Column& c, const PanelScale& scale) {
    line << QPoint(c.x, scale.y(c.first));
    if (c.high != c.low) line << QPoint(c.x, scale.y(c.low)) << QPoint(c.x, scale.y(c.high));
    if (c.last != c.first) line << QPoint(c.x, scale.y(c.last));
}

// The bars of the visible records, Heikin-Ashi when asked, one per pixel column; a record missing a
// price has no bar. A column's volume is the sum of its records' volumes in `volumes`.
std::vector<std::pair<int, Bar>> visibleBars(const PaintContext& ctx, bool heikinAshi,
                                             std::span<const double> volumes = {}) {
    const ZentorChartX& chart = ctx.chart;
    const auto o = chart.SeriesData(priceName(chart, ".open")),
               h = chart.SeriesData(priceName(chart, ".high")),
               l = chart.SeriesData(priceName(chart, ".low")),
               c = chart.SeriesData(priceName(chart, ".close"));
    std::vector<std::pair<int, Bar>> bars;
    bars.reserve(static_cast<std::size_t>(std::clamp(ctx.last - ctx.first + 1, 0, ctx.plotRight + 1)));
    const int start = heikinAshi ? std::max(1, ctx.first - kHeikinAshiWarmUp) : ctx.first;
    bool haveOpen = false;
    double haOpen = 0, haClose = 0;
    for (int r = start; r <= ctx.last; ++r) {
        Bar b{valueAt(o, r), valueAt(h, r), valueAt(l, r), valueAt(c, r)};
        if (!holds(b.close)) continue;
        if (const double v = valueAt(volumes, r); holds(v) && v > 0) b.volume = v;
        if (!holds(b.open)) b.open = b.close;
        if (!holds(b.high)) b.high = std::max(b.open, b.close);
        if (!holds(b.low)) b.low = std::min(b.open, b.close);
        if (heikinAshi) {
            const double close = (b.open + b.high + b.low + b.close) / 4;
            const double open = haveOpen ? (haOpen + haClose) / 2 : (b.open + b.close) / 2;
            haOpen = open;
            haClose = close;
            haveOpen = true;
            b = Bar{open, std::max({b.high, open, close}), std::min({b.low, open, close}), close};
        }
        if (r < ctx.first) continue;
        const int x = ctx.x(r);
        if (!bars.empty() && bars.back().first == x) {
            Bar& merged = bars.back().second;
            merged.high = std::max(merged.high, b.high);
            merged.low = std::min(merged.low, b.low);
            merged.close = b.close;
            merged.volume += b.volume;
            continue;
        }
        bars.emplace_back(x, b);
    }
    return bars;
}

// The price styles sized by volume (ChartPriceStyle): each bar keeps its record's place and is as
// wide as its volume against the largest in view, so that heavy bars stand out while objects,
// the pointer and the time axis keep the plain record grid. Nothing is drawn for a bar without
// volume but its high-low line.
void paintVolumeStyle(PaintContext& ctx, const PanelScale& scale, int style) {
    const ZentorChartX& chart = ctx.chart;
    const ChartAppearance& look = chart.appearance;
    QPainter& p = ctx.painter;
    const auto bars = visibleBars(ctx, false, chart.SeriesData(priceName(chart, ".volume")));
    double most = 0;
    for (const auto& entry : bars) most = std::max(most, entry.second.volume);
    const int widest = std::max(1, static_cast<int>(ctx.recordWidth * 0.9));
    for (const auto& [x, bar] : bars) {
        const bool up = bar.close >= bar.open;
        const QColor fill = toQColor(up ? look.upColor : look.downColor);
        const QColor outline = toQColor(up ? look.upOutlineColor : look.downOutlineColor);
        const int width =
            most > 0 ? std::max(1, static_cast<int>(std::lround(widest * bar.volume / most))) : 1;
        const int left = x - width / 2;
        const int yHigh = scale.y(bar.high), yLow = scale.y(bar.low);
        const int yOpen = scale.y(bar.open), yClose = scale.y(bar.close);
        const QRect range(left, yHigh, width, std::max(1, yLow - yHigh));
        const QRect body(left, std::min(yOpen, yClose), width, std::max(1, std::abs(yClose - yOpen)));
        switch (style) {
            case ChartPriceStyle::HighLowWithVolume:
                p.fillRect(range, fill);
                if (width > 2) {
                    p.setPen(outline);
                    p.drawRect(range.adjusted(0, 0, -1, -1));
                }
                break;
            case ChartPriceStyle::RetracementWithVolume:
                p.setPen(outline);
                p.drawRect(range.adjusted(0, 0, -1, -1));
                p.fillRect(body, fill);
                break;
            default:  // candles with volume
                p.setPen(outline);
                p.drawLine(x, yHigh, x, yLow);
                p.fillRect(body, fill);
                if (width > 2) {
                    p.setPen(outline);
                    p.drawRect(body.adjusted(0, 0, -1, -1));
                }
                break;
        }
    }
}

bool isVolumeStyle(int style) {
    return style == ChartPriceStyle::HighLowWithVolume || style == ChartPriceStyle::RetracementWithVolume ||
           style == ChartPriceStyle::CandleWithVolume;
}

void paintPrice(PaintContext& ctx, ChartView::PriceDrawing drawing) {
    const ZentorChartX& chart = ctx.chart;
    const QString close = priceName(chart, ".close");
    if (!chart.HasSeries(close) || !chart.SeriesVisible(close)) return;
    const PanelScale* scale = ctx.scale(chart.GetPanelBySeriesName(close));
    if (!scale) return;
    if (drawing == ChartView::PriceDrawing::FromSeries) {
        switch (chart.SeriesType(close)) {
            case ChartSeriesType::Bar:
                drawing = ChartView::PriceDrawing::Bars;
                break;
            case ChartSeriesType::Line:
                drawing = ChartView::PriceDrawing::Line;
                break;
            default:
                drawing = ChartView::PriceDrawing::Candles;
                break;
        }
    }
    QPainter& p = ctx.painter;
    const ChartAppearance& look = chart.appearance;

    if ((drawing == ChartView::PriceDrawing::Candles || drawing == ChartView::PriceDrawing::Bars) &&
        isVolumeStyle(chart.PriceStyle) && chart.HasSeries(priceName(chart, ".volume"))) {
        paintVolumeStyle(ctx, *scale, chart.PriceStyle);
        return;
    }
    if (drawing == ChartView::PriceDrawing::Line) {
        QPolygon line;
        forEachColumn(
            ctx, chart.SeriesData(close), [&](const Column& c) { appendColumn(line, c, *scale); }, [] {});
        p.setPen(QPen(toQColor(chart.SeriesColor(close)), std::max(1, chart.SeriesWeight(close))));
        p.drawPolyline(line);
        return;
    }
    const int body = ctx.bodyWidth();
    for (const auto& [x, bar] : visibleBars(ctx, drawing == ChartView::PriceDrawing::HeikinAshi)) {
        const bool up = bar.close >= bar.open;
        const int yOpen = scale->y(bar.open), yClose = scale->y(bar.close);
        if (drawing == ChartView::PriceDrawing::Bars) {
            p.setPen(toQColor(up ? look.upColor : look.downColor));
            p.drawLine(x, scale->y(bar.high), x, scale->y(bar.low));
            p.drawLine(x - body / 2, yOpen, x, yOpen);
            p.drawLine(x, yClose, x + body / 2, yClose);
            continue;
        }
        const QColor outline = toQColor(up ? look.upOutlineColor : look.downOutlineColor);
        p.setPen(outline);
        p.drawLine(x, scale->y(bar.high), x, scale->y(bar.low));
        const int top = std::min(yOpen, yClose);
        const QRect rect(x - body / 2, top, body, std::max(1, std::abs(yClose - yOpen)));
        p.fillRect(rect, toQColor(up ? look.upColor : look.downColor));
        if (body > 2) {
            p.setPen(outline);
            p.drawRect(rect.adjusted(0, 0, -1, -1));
        }
    }
}

void paintSeries(PaintContext& ctx) {
    const ZentorChartX& chart = ctx.chart;
    QPainter& p = ctx.painter;
    for (const QString& name : chart.SeriesNames()) {
        if (isOwnPriceSeries(chart, name) || !chart.SeriesVisible(name)) continue;
        const PanelScale* scale = ctx.scale(chart.GetPanelBySeriesName(name));
        if (!scale) continue;
        const QColor color = toQColor(chart.SeriesColor(name));
        const auto values = chart.SeriesData(name);
        if (chart.SeriesType(name) == ChartSeriesType::Volume) {
            const int base = scale->lo <= 0 && scale->hi > 0 ? scale->y(0) : scale->bottom;
            const int body = ctx.bodyWidth();
            // With up and down colours a bar takes the colour of its price move: up when the close
            // is at or above the close before it.
            const auto [upColour, downColour] = chart.seriesUpDownColors(name);
            const bool twoColours = upColour != 0 || downColour != 0;
            const auto closes = chart.SeriesData(priceName(chart, ".close"));
            forEachColumn(
                ctx, values,
                [&](const Column& c) {
                    QColor fill = color;
                    if (twoColours) {
                        const double close = valueAt(closes, c.lastRecord);
                        const double before = valueAt(closes, c.lastRecord - 1);
                        const bool up = !holds(before) || !holds(close) || close >= before;
                        fill = toQColor(up ? upColour : downColour);
                    }
                    const int y = scale->y(c.high);
                    p.fillRect(c.x - body / 2, std::min(y, base), body, std::max(1, std::abs(base - y)),
                               fill);
                },
                [] {});
            continue;
        }
        // A line in the chart's own background colour (a study saved with colour 0 on a black
        // chart) would not show: it is drawn in the opposite colour.
        const std::uint32_t back = chart.appearance.backColor;
        const auto shown = [back](std::uint32_t colour) {
            return toQColor(ColoursStandApart(colour, back) ? colour : back ^ 0xFFFFFFu);
        };
        const int weight = std::max(1, chart.SeriesWeight(name));
        if (chart.seriesTwoColours(name)) {
            // A study with up and down colours: each step drawn rising in the one, falling in the other.
            const auto [upColour, downColour] = chart.seriesUpDownColors(name);
            const QPen up(shown(upColour), weight), down(shown(downColour), weight);
            std::optional<Column> before;
            forEachColumn(
                ctx, values,
                [&](const Column& c) {
                    QPolygon step;
                    if (before) step << QPoint(before->x, scale->y(before->last));
                    appendColumn(step, c, *scale);
                    p.setPen(!before || c.last >= before->last ? up : down);
                    if (step.size() > 1) p.drawPolyline(step);
                    else p.drawPoint(step.front());
                    before = c;
                },
                [&] { before.reset(); });
            continue;
        }
        // Studies leave their warm-up empty: the line breaks there instead of diving to zero.
        p.setPen(QPen(shown(chart.SeriesColor(name)), weight));
        QPolygon line;
        auto flush = [&] {
            if (line.size() > 1) p.drawPolyline(line);
            if (line.size() == 1) p.drawPoint(line.front());
            line.clear();
        };
        forEachColumn(
            ctx, values, [&](const Column& c) { appendColumn(line, c, *scale); }, flush);
        flush();
    }
}

void paintMarker(QPainter& p, const ChartObject& o, int x, int y) {
    const int s = kMarkerSize;
    switch (o.kind) {
        case ChartObjectKind::BuySymbol:
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 160, 0));
            p.drawPolygon(
                QPolygon({QPoint(x, y + 2), QPoint(x - s, y + 2 + 2 * s), QPoint(x + s, y + 2 + 2 * s)}));
            break;
        case ChartObjectKind::SellSymbol:
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(200, 0, 0));
            p.drawPolygon(
                QPolygon({QPoint(x, y - 2), QPoint(x - s, y - 2 - 2 * s), QPoint(x + s, y - 2 - 2 * s)}));
            break;
        case ChartObjectKind::ExitSymbolA:
        case ChartObjectKind::ExitSymbolB:
        case ChartObjectKind::ExitSymbol:
            p.setPen(QPen(QColor(0, 0, 200), 2));
            p.drawLine(x - s, y - s, x + s, y + s);
            p.drawLine(x - s, y + s, x + s, y - s);
            break;
        default: {
            // Picture markers show their picture file (the markers in the data root's Image
            // folder), centred on the point; one that cannot be read shows a diamond instead.
            QPixmap picture;
            if (!o.picture.isEmpty() && !QPixmapCache::find(o.picture, &picture)) {
                if (picture.load(o.picture)) QPixmapCache::insert(o.picture, picture);
            }
            if (!picture.isNull()) {
                p.drawPixmap(x - picture.width() / 2, y - picture.height() / 2, picture);
                break;
            }
            p.setPen(Qt::NoPen);
            p.setBrush(toQColor(o.color));
            p.drawPolygon(QPolygon({QPoint(x, y - s), QPoint(x + s, y), QPoint(x, y + s), QPoint(x - s, y)}));
            break;
        }
    }
    p.setBrush(Qt::NoBrush);
}

// The nearest place for a label `height` high that wants its top at `wanted`, inside [top, bottom] and
// clear of the labels already placed (each tried just above and just below them); none when the
// panel has no such room.
std::optional<int> freeTop(int wanted, int height, int top, int bottom, const std::vector<QRect>& placed,
                           int left, int width) {
    std::vector<int> candidates{wanted};
    for (const QRect& r : placed) {
        candidates.push_back(r.bottom() + 1);
        candidates.push_back(r.top() - height);
    }
    std::optional<int> best;
    for (int y : candidates) {
        y = std::clamp(y, top, std::max(top, bottom - height + 1));
        if (y + height - 1 > bottom) continue;
        const QRect box(left, y, width, height);
        if (std::ranges::any_of(placed, [&](const QRect& r) { return r.intersects(box); })) continue;
        if (!best || std::abs(y - wanted) < std::abs(*best - wanted)) best = y;
    }
    return best;
}

StudyMapping studyMapping(const PaintContext& ctx, const PanelScale& scale) {
    return StudyMapping{[&ctx](int record) { return static_cast<double>(ctx.x(record)); },
                        [&scale](double value) { return static_cast<double>(scale.y(value)); },
                        0,
                        static_cast<double>(ctx.plotRight),
                        static_cast<double>(scale.top),
                        static_cast<double>(scale.bottom)};
}

// A line study in its own shape, in the object's colour and style; a filled one (the solid
// rectangle) in a lighter shade of it, so the bars drawn over it stay readable.
void paintFigure(QPainter& p, const StudyFigure& figure, const QColor& colour, int style) {
    if (!figure.fill.isEmpty()) {
        QColor fill = colour;
        fill.setAlpha(96);
        p.fillRect(figure.fill, fill);
    }
    p.setPen(QPen(colour, 1, toPenStyle(style)));
    // Curves and slanted lines are smoothed; levels and zones stay crisp on their pixel row.
    const bool smooth = p.testRenderHint(QPainter::Antialiasing);
    for (const QPolygonF& path : figure.paths) {
        const bool level = path.size() == 2 && (path[0].x() == path[1].x() || path[0].y() == path[1].y());
        p.setRenderHint(QPainter::Antialiasing, !level);
        p.drawPolyline(path);
    }
    p.setRenderHint(QPainter::Antialiasing, smooth);
    for (const auto& [at, text] : figure.labels) p.drawText(at, text);
}

// `back`: only the objects that go behind the bars (first further setting -1, the solid
// rectangle); otherwise every other object.
void paintObjects(PaintContext& ctx, bool back) {
    QPainter& p = ctx.painter;
    const QRect plotClip = p.clipBoundingRect().toAlignedRect();
    // Lines and texts stay inside their panel: a level beyond the panel's range is not drawn over
    // the panel below it.
    auto clipToPanel = [&](const PanelScale* scale) {
        if (!scale) {
            p.setClipRect(plotClip);
            return;
        }
        p.setClipRect(
            plotClip.intersected(QRect(0, scale->top, plotClip.right() + 1, scale->bottom - scale->top)));
    };
    std::vector<QRect> texts;
    for (const ChartObject* o : ctx.chart.objects()) {
        if ((o->attributeA == -1) != back) continue;
        const PanelScale* scale = ctx.scale(o->panel);
        // Markers sit beside their bar's high or low and may reach past the panel's edge.
        const bool marker = o->kind != ChartObjectKind::StaticText && o->kind != ChartObjectKind::Line &&
                            o->kind != ChartObjectKind::Drawing;
        clipToPanel(marker ? nullptr : scale);
        if (o->kind == ChartObjectKind::StaticText) {
            // A text that would run into one painted before it moves to the nearest free place in
            // its panel, or is left out where there is none.
            const QFontMetrics metrics = p.fontMetrics();
            QRect at(ChartView::StaticTextAt(ctx.chart, *o),
                     QSize(metrics.horizontalAdvance(o->text), metrics.height()));
            if (std::ranges::any_of(texts, [&](const QRect& r) { return r.intersects(at); })) {
                const int top = scale ? scale->top : 0;
                const int bottom = scale ? scale->bottom : ctx.plotBottom;
                const std::optional<int> free =
                    freeTop(at.top(), at.height(), top, bottom, texts, at.left(), at.width());
                if (!free) continue;
                at.moveTop(*free);
            }
            texts.push_back(at);
            p.setPen(toQColor(o->color));
            p.drawText(at.left(), at.top() + metrics.ascent(), o->text);
            if (ctx.painted) ctx.painted->push_back({at, o->text, QColor()});
            continue;
        }
        if (!scale) continue;
        const QPoint a(ctx.x(o->record1), scale->y(o->value1));
        const QPoint b(ctx.x(o->record2), scale->y(o->value2));
        switch (o->kind) {
            case ChartObjectKind::Line:
                p.setPen(QPen(toQColor(o->color), 1, toPenStyle(o->lineStyle)));
                p.drawLine(a, b);
                break;
            case ChartObjectKind::Drawing:
                p.setPen(QPen(toQColor(o->color), 1, toPenStyle(o->lineStyle)));
                if (!o->text.isEmpty()) {
                    p.drawText(a, o->text);
                } else if (o->studyType >= 0) {
                    paintFigure(p, StudyFigureOf(*o, ctx.chart, studyMapping(ctx, *scale)), toQColor(o->color),
                                o->lineStyle);
                } else if (o->record2 != 0) {
                    p.drawLine(a, b);
                }
                break;
            default:
                // Markers outside the view cost nothing to skip and would only be clipped.
                if (o->record1 < ctx.first - 1 || o->record1 > ctx.last + 1) break;
                paintMarker(p, *o, a.x(), a.y());
                break;
        }
    }
}

// The values the value scale labels, evenly over the panel's range; none while the range is empty.
std::vector<double> valueScaleTicks(const PanelScale& scale) {
    std::vector<double> ticks;
    if (scale.hi <= scale.lo) return ticks;
    for (int i = 0; i <= kValueScaleTicks; ++i)
        ticks.push_back(scale.lo + (scale.hi - scale.lo) * i / kValueScaleTicks);
    return ticks;
}

void paintTimeAxis(PaintContext& ctx, const std::vector<TimeAxisMark>& marks, int right) {
    QPainter& p = ctx.painter;
    const int top = ctx.plotBottom;
    const int ascent = p.fontMetrics().ascent();
    p.setPen(toQColor(ctx.chart.appearance.textColor1));
    p.drawLine(0, top, right, top);
    for (const TimeAxisMark& m : marks) {
        p.drawLine(m.x, top, m.x, top + 3);
        const int width = p.fontMetrics().horizontalAdvance(m.label);
        p.drawText(std::max(0, m.x - width / 2), top + 3 + ascent, m.label);
    }
}

// The grid sits under everything else: the first grid switch draws horizontal lines at the value
// scale's labels, the second vertical lines at the time axis' labels.
void paintGrid(PaintContext& ctx, const std::vector<TimeAxisMark>& marks) {
    const ChartAppearance& look = ctx.chart.appearance;
    if (!look.grid1 && !look.grid2) return;
    QPainter& p = ctx.painter;
    const QColor back = toQColor(look.backColor), text = toQColor(look.textColor1);
    // A quarter of the way from the background to the text colour: visible, never in the way.
    const QColor grid((3 * back.red() + text.red()) / 4, (3 * back.green() + text.green()) / 4,
                      (3 * back.blue() + text.blue()) / 4);
    p.setPen(QPen(grid, 1, Qt::DotLine));
    if (look.grid1) {
        for (const PanelScale& scale : ctx.scales) {
            for (double v : valueScaleTicks(scale)) p.drawLine(0, scale.y(v), ctx.plotRight, scale.y(v));
        }
    }
    if (look.grid2) {
        for (const TimeAxisMark& m : marks) p.drawLine(m.x, 0, m.x, ctx.plotBottom);
    }
}

// A panel's value-scale texts, inside its rows (its bottom row is the next panel's first): the
// marks' boxes first, in the order the chart window marked them,
// each at its value or, where an earlier box stands, moved to the nearest free place; a box with no
// room left, or repeating a value already boxed, is left out. Then the scale's own values where no
// box and no earlier value covers them.
std::vector<ChartView::PaintedText> valueScaleTexts(const PaintContext& ctx, int panel, int left, int right) {
    const ZentorChartX& chart = ctx.chart;
    const PanelScale& scale = ctx.scales[static_cast<std::size_t>(panel)];
    const QFontMetrics metrics = ctx.painter.fontMetrics();
    const int decimals = ChartView::ScaleDecimals(chart, panel);
    const int ascent = metrics.ascent();
    std::vector<ChartView::PaintedText> texts;
    std::vector<QRect> boxes;
    for (const auto& [value, series] : chart.valueScaleMarks(panel)) {
        const int y = scale.y(value);
        if (y < scale.top || y > scale.bottom) continue;
        const QString text = QString::number(value, 'f', decimals);
        if (std::ranges::any_of(texts, [&](const ChartView::PaintedText& t) { return t.text == text; }))
            continue;
        const int height = ascent + 4;
        const std::optional<int> top = freeTop(y - ascent / 2 - 2, height, scale.top, scale.bottom - 1, boxes,
                                               left + 1, right - left - 1);
        if (!top) continue;
        boxes.emplace_back(left + 1, *top, right - left - 1, height);
        texts.push_back({boxes.back(), text, toQColor(chart.SeriesColor(series))});
    }
    std::vector<QRect> values;
    for (double v : valueScaleTicks(scale)) {
        const QString text = QString::number(v, 'f', decimals);
        // Inside its own panel: the next panel's top value stands right under it.
        const int baseline = std::clamp(scale.y(v) + ascent / 2, scale.top + ascent,
                                        std::max(scale.top + ascent, scale.bottom - metrics.descent()));
        const QRect at(left + 5, baseline - ascent, metrics.horizontalAdvance(text), metrics.height());
        const auto covers = [&](const QRect& r) { return r.intersects(at); };
        if (std::ranges::any_of(boxes, covers) || std::ranges::any_of(values, covers)) continue;
        values.push_back(at);
        texts.push_back({at, text, QColor()});
    }
    return texts;
}

void paintValueScale(PaintContext& ctx, int panel, int left, int right,
                     std::vector<ChartView::PaintedText>& painted) {
    const PanelScale& scale = ctx.scales[static_cast<std::size_t>(panel)];
    QPainter& p = ctx.painter;
    const QColor text = toQColor(ctx.chart.appearance.textColor1);
    const int ascent = p.fontMetrics().ascent();
    p.setPen(text);
    p.drawLine(left, scale.top, left, scale.bottom);
    for (double v : valueScaleTicks(scale)) p.drawLine(left, scale.y(v), left + 3, scale.y(v));
    for (const ChartView::PaintedText& t : valueScaleTexts(ctx, panel, left, right)) {
        if (t.fill.isValid()) {
            p.fillRect(t.rect, t.fill);
            p.setPen(t.fill.lightness() < 128 ? Qt::white : Qt::black);
            p.drawText(t.rect.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, t.text);
            p.setPen(text);
        } else {
            p.drawText(t.rect.left(), t.rect.top() + ascent, t.text);
        }
        painted.push_back(t);
    }
}

}  // namespace

QPoint ChartView::StaticTextAt(const ZentorChartX& chart, const ChartObject& text) {
    if (text.record1 > 0 && text.panel >= 0 && text.panel < chart.PanelCount())
        return {chart.GetXPixel(text.record1), chart.GetYPixel(text.panel, text.value1)};
    return {text.pixelX, text.pixelY};
}

int ChartView::ScaleDecimals(const ZentorChartX& chart, int panel) {
    // Volumes are whole numbers of shares or lots.
    const auto names = chart.SeriesNames();
    const bool volumes = std::ranges::any_of(names, [&](const QString& name) {
        return chart.GetPanelBySeriesName(name) == panel && chart.SeriesType(name) == ChartSeriesType::Volume;
    });
    return volumes ? 0 : std::clamp(chart.appearance.priceScaleDecimals, 0, 8);
}

ChartView::ChartView(ZentorChartX& chart, QWidget* parent) : QWidget(parent), chart_(chart) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Callers may already follow Updated; the view repaints after them instead of taking it over.
    previousUpdated_ = chart_.events().Updated;
    chart_.events().Updated = [this] {
        if (previousUpdated_) previousUpdated_();
        noteVisibleRange();
        if (!inScaleEvent_) update();
    };
    seenRange_ = visibleRange();
}

ChartView::~ChartView() { chart_.events().Updated = previousUpdated_; }

std::array<int, 3> ChartView::visibleRange() const {
    return {chart_.FirstVisibleRecord(), chart_.LastVisibleRecord(), chart_.RecordCount()};
}

// The re-fit handler waits and lets pending events run, so it is raised from the event loop and
// not from inside the paint or the input event that noticed the change; changes that come in
// before it runs are answered by the same one.
void ChartView::noteVisibleRange() {
    const auto now = visibleRange();
    if (now == seenRange_) return;
    seenRange_ = now;
    if (refitQueued_ || !chart_.events().ScaleRefit) return;
    refitQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refitQueued_ = false;
            if (chart_.events().ScaleRefit) chart_.events().ScaleRefit();
        },
        Qt::QueuedConnection);
}

void ChartView::setPriceDrawing(PriceDrawing drawing) {
    priceDrawing_ = drawing;
    update();
}

int ChartView::plotRight() const {
    return std::max(width() - ZentorChartX::kValueScaleWidth - chart_.RightDrawingSpacePixels, 1);
}

int ChartView::recordAtX(int x) const {
    const double recordWidth = static_cast<double>(plotRight()) / std::max(chart_.DisplayedRecordCount(), 1);
    return chart_.FirstVisibleRecord() + static_cast<int>(std::floor(x / recordWidth));
}

// The inverse of the model's value-to-pixel mapping of a panel.
double ChartView::valueAtY(int panel, int y) const {
    const auto [lo, hi] = chart_.panelValueRange(panel);
    const int top = chart_.PanelTop(panel);
    const int bottom = panel + 1 < chart_.PanelCount() ? chart_.PanelTop(panel + 1) : chart_.PlotBottom();
    if (bottom <= top || hi <= lo) return lo;
    return hi - static_cast<double>(y - top) / (bottom - top) * (hi - lo);
}

int ChartView::panelAtY(int y) const {
    int panel = chart_.PanelCount() > 0 ? 0 : -1;
    for (int i = 1; i < chart_.PanelCount(); ++i) {
        if (y >= chart_.PanelTop(i)) panel = i;
    }
    return panel;
}

int ChartView::zoomStep() const { return std::max(1, chart_.DisplayedRecordCount() / 10); }
int ChartView::scrollStep() const { return std::max(1, chart_.DisplayedRecordCount() / 20); }

void ChartView::paintEvent(QPaintEvent*) {
    noteVisibleRange();
    chart_.Resize(width(), height());
    QPainter painter(this);
    const ChartAppearance& look = chart_.appearance;
    painter.fillRect(rect(), toQColor(look.backColor));

    PaintContext ctx{chart_,
                     painter,
                     {},
                     std::max(chart_.FirstVisibleRecord(), 1),
                     std::min(chart_.LastVisibleRecord(), chart_.RecordCount())};
    ctx.firstVisible = chart_.FirstVisibleRecord();
    painted_.clear();
    ctx.painted = &painted_;
    ctx.plotRight = plotRight();
    ctx.plotBottom = chart_.PlotBottom();
    ctx.recordWidth = static_cast<double>(ctx.plotRight) / std::max(chart_.DisplayedRecordCount(), 1);
    for (int i = 0; i < chart_.PanelCount(); ++i) {
        const auto [lo, hi] = chart_.panelValueRange(i);
        const int bottom = i + 1 < chart_.PanelCount() ? chart_.PanelTop(i + 1) : ctx.plotBottom;
        ctx.scales.push_back(PanelScale{chart_.PanelTop(i), bottom, lo, hi});
    }
    const int labelWidth = painter.fontMetrics().horizontalAdvance(QStringLiteral("00 May"));
    const std::vector<TimeAxisMark> marks = timeAxisMarks(
        chart_, TimeAxisGeometry{ctx.first, ctx.last, ctx.firstVisible, ctx.recordWidth, ctx.plotRight},
        labelWidth + kLabelGap);

    const int scaleLeft = width() - ZentorChartX::kValueScaleWidth;
    painter.setClipRect(0, 0, scaleLeft, ctx.plotBottom);
    paintGrid(ctx, marks);
    paintObjects(ctx, true);
    painter.setClipRect(0, 0, scaleLeft, ctx.plotBottom);
    paintSeries(ctx);
    paintPrice(ctx, priceDrawing_);
    paintObjects(ctx, false);
    painter.setClipRect(0, 0, scaleLeft, ctx.plotBottom);
    if (placing_.active && placing_.now != placing_.pressedAt) {
        const PanelScale* scale = ctx.scale(placing_.panel);
        if (placing_.studyType >= 0 && scale) {
            // The study takes its shape as the pointer moves.
            ChartObject preview;
            preview.kind = ChartObjectKind::Drawing;
            preview.studyType = placing_.studyType;
            preview.record1 = placing_.record;
            preview.value1 = placing_.value;
            preview.record2 = recordAtX(placing_.now.x());
            preview.value2 = valueAtY(placing_.panel, placing_.now.y());
            paintFigure(painter, StudyFigureOf(preview, chart_, studyMapping(ctx, *scale)),
                        toQColor(chart_.LineColor), 1);
        } else {
            painter.setPen(QPen(toQColor(chart_.LineColor), 1, Qt::DashLine));
            painter.drawLine(
                QPoint(chart_.GetXPixel(placing_.record), chart_.GetYPixel(placing_.panel, placing_.value)),
                placing_.now);
        }
    }
    if (marking_.active && marking_.now != marking_.pressedAt) {
        painter.setPen(QPen(toQColor(look.textColor1), 1, Qt::DashLine));
        painter.drawRect(QRect(marking_.pressedAt, marking_.now).normalized());
    }
    painter.setClipping(false);

    auto& events = chart_.events();
    for (int i = 0; i < chart_.PanelCount(); ++i) {
        if (events.ValueScaleDrawn) {
            // The handler marks what this scale is to show now; it may not repaint from here.
            chart_.ClearValueScaleMarks(i);
            inScaleEvent_ = true;
            events.ValueScaleDrawn(i);
            inScaleEvent_ = false;
        }
        paintValueScale(ctx, i, scaleLeft, width(), painted_);
        if (i > 0 && look.panelSeparators) {
            painter.setPen(toQColor(look.textColor1));
            painter.drawLine(0, ctx.scales[static_cast<std::size_t>(i)].top, width(),
                             ctx.scales[static_cast<std::size_t>(i)].top);
        }
    }
    paintTimeAxis(ctx, marks, scaleLeft);
    if (chart_.CrossHairs && crosshair_.x() >= 0) {
        painter.setPen(toQColor(look.textColor1));
        painter.drawLine(crosshair_.x(), 0, crosshair_.x(), height());
        painter.drawLine(0, crosshair_.y(), scaleLeft, crosshair_.y());
    }
}

void ChartView::resizeEvent(QResizeEvent* event) {
    chart_.Resize(width(), height());
    QWidget::resizeEvent(event);
}

void ChartView::raisePointerMoved(const QPointF& position) {
    const QPoint at = position.toPoint();
    if (chart_.CrossHairs) {
        crosshair_ = at;
        update();
    }
    if (chart_.events().PointerMoved) chart_.events().PointerMoved(at.x(), at.y(), recordAtX(at.x()));
    noteVisibleRange();  // the handler may drag the time axis
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
    raisePointerMoved(event->position());
    const QPoint at = event->position().toPoint();
    if (marking_.active) {
        marking_.now = at;
        update();
    } else if (placing_.active) {
        placing_.now = at;
        update();
    } else if (drag_.active) {
        dragTo(at);
    }
}

// The press reports the pointer first, so that the handlers see the record under it; a handler of
// the button may start a drawing, which this same press then places.
void ChartView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    raisePointerMoved(event->position());
    auto& events = chart_.events();
    if (event->button() == Qt::LeftButton && events.LeftButtonDown) events.LeftButtonDown();
    if (event->button() == Qt::RightButton && events.RightButtonDown) events.RightButtonDown();
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    if (chart_.zoomAreaPending() && startMarking(at)) return;
    if (!chart_.pendingUserTool().isEmpty() && startPlacing(at)) return;
    pickAt(at);
}

// A double click is a press as far as the button handlers go; the left one also asks for the
// scale reset.
void ChartView::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
    if (event->button() == Qt::LeftButton && chart_.events().ScaleReset) chart_.events().ScaleReset();
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
    auto& events = chart_.events();
    if (event->button() == Qt::LeftButton) {
        if (marking_.active) finishMarking(event->position().toPoint());
        if (placing_.active) finishPlacing(event->position().toPoint());
        if (drag_.active) finishDrag();
        if (events.LeftButtonUp) events.LeftButtonUp();
    }
    if (event->button() == Qt::RightButton && events.RightButtonUp) events.RightButtonUp();
}

// Pixel shapes of the objects, in the order they are painted; an object that is not on screen gets
// an empty shape so that the indices still match.
std::vector<hit::Shape> ChartView::objectShapes(const std::vector<const ChartObject*>& objects) const {
    const QFontMetrics metrics = fontMetrics();
    std::vector<hit::Shape> shapes;
    shapes.reserve(objects.size());
    for (const ChartObject* o : objects) {
        hit::Shape shape;
        shape.selectable = o->selectable;
        if (o->kind == ChartObjectKind::StaticText) {
            shape.box = QRectF(StaticTextAt(chart_, *o),
                               QSizeF(metrics.horizontalAdvance(o->text), metrics.height()));
            shapes.push_back(shape);
            continue;
        }
        if (o->panel < 0 || o->panel >= chart_.PanelCount()) {
            shape.selectable = false;
            shapes.push_back(shape);
            continue;
        }
        const QPointF a(chart_.GetXPixel(o->record1), chart_.GetYPixel(o->panel, o->value1));
        const QPointF b(chart_.GetXPixel(o->record2), chart_.GetYPixel(o->panel, o->value2));
        const double s = kMarkerSize;
        switch (o->kind) {
            case ChartObjectKind::Line:
                shape.isLine = true;
                shape.a = a;
                shape.b = b;
                break;
            case ChartObjectKind::Drawing:
                if (!o->text.isEmpty()) {
                    // Texts are drawn with their baseline at the first point.
                    shape.box = QRectF(a.x(), a.y() - metrics.ascent(), metrics.horizontalAdvance(o->text),
                                       metrics.height());
                } else if (o->studyType >= 0) {
                    // A study is taken by what it draws and grabbed by either of its two points.
                    const int panel = o->panel;
                    const int top = chart_.PanelTop(panel);
                    const int bottom =
                        panel + 1 < chart_.PanelCount() ? chart_.PanelTop(panel + 1) : chart_.PlotBottom();
                    const StudyFigure figure = StudyFigureOf(
                        *o, chart_,
                        StudyMapping{[this](int record) { return static_cast<double>(chart_.GetXPixel(record)); },
                                     [this, panel](double value) {
                                         return static_cast<double>(chart_.GetYPixel(panel, value));
                                     },
                                     0, static_cast<double>(plotRight()), static_cast<double>(top),
                                     static_cast<double>(bottom)});
                    shape.a = a;
                    shape.b = b;
                    shape.paths = figure.paths;
                    shape.area = figure.fill;
                } else {
                    shape.isLine = true;
                    shape.a = a;
                    shape.b = b;
                }
                break;
            case ChartObjectKind::BuySymbol:
                shape.box = QRectF(a.x() - s, a.y() + 2, 2 * s, 2 * s);
                break;
            case ChartObjectKind::SellSymbol:
                shape.box = QRectF(a.x() - s, a.y() - 2 - 2 * s, 2 * s, 2 * s);
                break;
            default:
                shape.box = QRectF(a.x() - s, a.y() - s, 2 * s, 2 * s);
                break;
        }
        shapes.push_back(shape);
    }
    return shapes;
}

// The selectable series whose line passes under the pointer, topmost first. Of the price series
// only the close is a line; volume bars are not picked.
QString ChartView::seriesAt(QPointF position) const {
    const int first = std::max(chart_.FirstVisibleRecord(), 1);
    const int last = std::min(chart_.LastVisibleRecord(), chart_.RecordCount());
    const int panel = panelAtY(static_cast<int>(position.y()));
    const auto names = chart_.SeriesNames();
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const QString& name = *it;
        if (chart_.GetPanelBySeriesName(name) != panel || !chart_.SeriesVisible(name) ||
            !chart_.SeriesSelectable(name) || chart_.SeriesType(name) == ChartSeriesType::Volume) {
            continue;
        }
        if (isOwnPriceSeries(chart_, name) &&
            name.compare(priceName(chart_, ".close"), Qt::CaseInsensitive) != 0) {
            continue;
        }
        std::vector<QPointF> run;
        for (int r = first; r <= last + 1; ++r) {
            const double v = r <= last ? chart_.GetValue(name, r) : std::nan("");
            if (holds(v)) {
                run.emplace_back(chart_.GetXPixel(r), chart_.GetYPixel(panel, v));
                continue;
            }
            if (hit::hitPolyline(position, run)) return name;
            run.clear();
        }
    }
    return {};
}

void ChartView::pickAt(QPoint position) {
    const auto objects = chart_.objects();
    const hit::Pick picked = hit::pick(objectShapes(objects), QPointF(position));
    if (picked.index >= 0) {
        const ChartObject& o = *objects[static_cast<std::size_t>(picked.index)];
        selection_ = Selection{o.kind, o.name};
        drag_ = Drag{true, false, picked.part, position, o};
        update();
        return;
    }
    const QString series = seriesAt(QPointF(position));
    selection_ = series.isEmpty() ? Selection{} : Selection{ChartObjectKind::IndicatorSeries, series};
    update();
    if (!series.isEmpty() && chart_.events().SeriesSelected) chart_.events().SeriesSelected(series);
}

// The grabbed object follows the pointer by whole records and by the value difference of the rows
// in its panel, measured from where it was grabbed, so that rounding does not creep in over a drag.
void ChartView::dragTo(QPoint position) {
    const ChartObject& o = drag_.original;
    if (!drag_.moving) {
        if ((position - drag_.pressedAt).manhattanLength() < kDragStartDistance) return;
        drag_.moving = true;
        if (chart_.events().ObjectMoveStarting) {
            chart_.events().ObjectMoveStarting(o.kind, o.name, o.record1, o.value1);
        }
        // A handler may have removed the object.
        if (!chart_.object(o.kind, o.name)) {
            drag_ = Drag{};
            return;
        }
    }
    if (o.kind == ChartObjectKind::StaticText) {
        const QPoint moved = position - drag_.pressedAt;
        const QPoint from = StaticTextAt(chart_, o);
        chart_.AddStaticText(o.panel, o.text, o.name, o.color, o.selectable, from.x() + moved.x(),
                             from.y() + moved.y());
        update();
        return;
    }
    const int records = recordAtX(position.x()) - recordAtX(drag_.pressedAt.x());
    const double value = valueAtY(o.panel, position.y()) - valueAtY(o.panel, drag_.pressedAt.y());
    const bool first = drag_.part != hit::Part::End2;
    const bool second = drag_.part != hit::Part::End1;
    chart_.SetObjectPosition(o.kind, o.name, o.record1 + (first ? records : 0),
                             o.value1 + (first ? value : 0), o.record2 + (second ? records : 0),
                             o.value2 + (second ? value : 0));
    update();
}

void ChartView::finishDrag() {
    const Drag done = drag_;
    drag_ = Drag{};
    const ChartObject& o = done.original;
    const ChartObject* now = chart_.object(o.kind, o.name);
    if (!now) return;
    auto& events = chart_.events();
    const double record = now->record1, value = now->value1;
    if (events.ObjectReleased) events.ObjectReleased(o.kind, o.name, record, value);
    if (done.moving && events.DrawingsChanged) events.DrawingsChanged();
}

// The area is marked inside the plot; a press elsewhere is an ordinary one.
bool ChartView::startMarking(QPoint position) {
    if (panelAtY(position.y()) < 0 || position.x() < 0 || position.x() >= plotRight()) return false;
    marking_ = Marking{true, position, position};
    return true;
}

// The records between the press and the release become the view, cut to the records there are.
void ChartView::finishMarking(QPoint position) {
    const Marking marked = marking_;
    marking_ = Marking{};
    update();
    if (std::abs(position.x() - marked.pressedAt.x()) < kDragStartDistance) return;
    const int count = chart_.RecordCount();
    const auto toRecord = [&](int x) {
        const int record = recordAtX(std::clamp(x, 0, plotRight() - 1));
        return count > 0 ? std::clamp(record, 1, count) : record;
    };
    const int first = toRecord(std::min(position.x(), marked.pressedAt.x()));
    const int last = toRecord(std::max(position.x(), marked.pressedAt.x()));
    changeView([&] { chart_.ZoomToRange(first, last); });
}

// A drawing starts only inside the plot of a panel; elsewhere the press is an ordinary one.
bool ChartView::startPlacing(QPoint position) {
    const int panel = panelAtY(position.y());
    if (panel < 0 || position.x() < 0 || position.x() >= plotRight()) return false;
    placing_ = Placing{true,
                       chart_.pendingUserTool(),
                       chart_.pendingLineStudy(),
                       panel,
                       recordAtX(position.x()),
                       valueAtY(panel, position.y()),
                       position,
                       position};
    return true;
}

// A press and release on the same spot places nothing and the tool stays waiting. The handler of
// DrawingFinished may start the next drawing at once (a triangle's further sides, the pen), so the
// waiting tool is cleared before the event.
void ChartView::finishPlacing(QPoint position) {
    const Placing placed = placing_;
    placing_ = Placing{};
    update();
    if ((position - placed.pressedAt).manhattanLength() < kDragStartDistance) return;
    const int record = recordAtX(position.x());
    const double value = valueAtY(placed.panel, position.y());
    const bool study = placed.studyType >= 0;
    const QString name = freeName(study ? ChartObjectKind::Drawing : ChartObjectKind::Line, placed.name);
    if (study) {
        chart_.AddLineStudy(placed.studyType, placed.panel, placed.value, placed.record, value, record, name);
    } else {
        chart_.AddLineObject(placed.panel, placed.value, placed.record, value, record, name);
    }
    chart_.clearPendingUserTool();
    if (chart_.events().DrawingFinished) chart_.events().DrawingFinished(name, placed.studyType);
}

// Chained drawings reuse one name ("Trend Line" for each side of a triangle); placing a second
// object under a taken name would replace the first, so later ones are numbered.
QString ChartView::freeName(int kind, const QString& name) const {
    if (!chart_.object(kind, name)) return name;
    for (int n = 2;; ++n) {
        const QString candidate = name + QLatin1Char(' ') + QString::number(n);
        if (!chart_.object(kind, candidate)) return candidate;
    }
}

void ChartView::leaveEvent(QEvent* event) {
    crosshair_ = QPoint(-1, -1);
    update();
    QWidget::leaveEvent(event);
}

void ChartView::changeView(const std::function<void()>& change) {
    change();
    noteVisibleRange();
    update();
}

// The wheel zooms; with Shift, or a sideways wheel, it scrolls.
void ChartView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    const bool sideways = (event->modifiers() & Qt::ShiftModifier) || (delta.y() == 0 && delta.x() != 0);
    const int amount = sideways ? (delta.x() != 0 ? delta.x() : delta.y()) : delta.y();
    if (amount == 0) return;
    changeView([&] {
        if (sideways) {
            if (amount > 0)
                chart_.ScrollLeft(scrollStep());
            else
                chart_.ScrollRight(scrollStep());
        } else {
            if (amount > 0)
                chart_.ZoomIn(zoomStep());
            else
                chart_.ZoomOut(zoomStep());
        }
    });
    event->accept();
}

int ChartView::virtualKeyCode(const QKeyEvent& event) {
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    switch (event.key()) {
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Menu:
            return 93;
        case Qt::Key_Plus:
            return keypad ? 107 : 187;
        case Qt::Key_Equal:
            return 187;
        case Qt::Key_Minus:
            return keypad ? 109 : 189;
        default:
            break;
    }
    const int key = event.key();
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
    return 0;
}

// Both key events carry every key; the chart window's handlers pick their codes. A chart nobody
// handles keys for still scrolls and zooms by itself.
void ChartView::keyPressEvent(QKeyEvent* event) {
    const int code = virtualKeyCode(*event);
    if (code == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    auto& events = chart_.events();
    if (events.NavigationKey || events.ZoomKey) {
        // The zoom keys tell Ctrl+X and Ctrl+Z by their characters (24 and 26).
        int zoomCode = code;
        if (event->modifiers() & Qt::ControlModifier) {
            if (event->key() == Qt::Key_X) zoomCode = 24;
            if (event->key() == Qt::Key_Z) zoomCode = 26;
        }
        if (events.NavigationKey) events.NavigationKey(code);
        if (events.ZoomKey) events.ZoomKey(zoomCode);
        noteVisibleRange();
        update();
        return;
    }
    changeView([&] {
        switch (code) {
            case 37:
                chart_.ScrollLeft(scrollStep());
                break;
            case 39:
                chart_.ScrollRight(scrollStep());
                break;
            case 36:
                chart_.ScrollLeft(chart_.RecordCount());
                break;
            case 35:
                chart_.ScrollRight(chart_.RecordCount());
                break;
            case 38:
            case 107:
            case 187:
                chart_.ZoomIn(zoomStep());
                break;
            case 40:
            case 109:
            case 189:
                chart_.ZoomOut(zoomStep());
                break;
            default:
                break;
        }
    });
}

}  // namespace zentor
