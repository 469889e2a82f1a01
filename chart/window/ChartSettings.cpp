/*
 * Holds one compile-time table of settings keys and fallbacks, and uses it to read, write and
 * preset the values of an ini file and to apply them to a chart window. Each read or write looks
 * up the key's row for its section and name; reads also pick the fallback of the reader asking.
 * GetChartSettings reads with the chart fallbacks and pushes the values into the chart control and
 * the window's grid state, guarding each assignment on its own. Later steps there build on earlier
 * ones, so their order matters: the candle type revises the close series, and the chart's own grid
 * properties override the file.
 */
#include "chart/window/ChartSettings.h"

#include "chart/window/ChartWindow.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/DataRoot.h"
#include "platform/DateTime.h"
#include "settings_store/MdlINIReader.h"

#include <QDir>
#include <QFileInfo>

namespace zentor {

namespace {

using F = ChartValueForm;
using K = ChartsIniKey;
namespace S = ChartsIniSections;
namespace P = ChartPickerColours;

// The third member stays an empty text, and in the text maker below the number stays 0; readers
// look at the kind, so 0 is a real fallback and not a sign of a missing one.
constexpr ChartFallback n(std::int32_t value) { return {ChartFallback::Kind::Number, value, ""}; }
constexpr ChartFallback t(const char* text) { return {ChartFallback::Kind::Text, 0, text}; }
constexpr ChartFallback none{};

// A colour key: every reader falls back to the picker's colour.
constexpr ChartsIniEntry colour(K id, QLatin1String section, const char* name, std::int32_t picker) {
    // With all three fallbacks present, a row made here belongs to the options window as well as
    // to the charts, so saveDialogKeys writes it. A colour that one side must not touch needs prop
    // with none in that place, as PrcGridLineColor has for its preset.
    return {id, section, name, F::Colour, n(picker), n(picker), n(picker)};
}
constexpr ChartsIniEntry prop(K id, const char* name, F form, ChartFallback preset, ChartFallback dialog,
                              ChartFallback chart) {
    return {id, S::kChartProperties, name, form, preset, dialog, chart};
}

// The defaults the options window shows (preset), loads with (dialog) and the chart windows use
// (chart) differ on purpose for some keys: with no file, the open and close lines are on in the
// window but off on the charts until the window applies once.
constexpr std::array<ChartsIniEntry, kChartsIniKeyCount> kTable = {{
    colour(K::ChartBack, S::kChartColor, "ChartBack", P::cPickerChartBack),
    colour(K::ChartGradStop, S::kChartColor, "ChartGradStop", P::cPickerChartGradStop),
    colour(K::ChartText, S::kChartColor, "ChartText", P::cPickerChartText),

    colour(K::PriceUp, S::kChartCandle, "PriceUp", P::cPickerPriceUp),
    colour(K::PriceDown, S::kChartCandle, "PriceDown", P::cPickerPriceDown),
    colour(K::VolUp, S::kChartCandle, "VolUp", P::cPickerVolUp),
    colour(K::VolDown, S::kChartCandle, "VolDown", P::cPickerVolDown),
    colour(K::DownOutline, S::kChartCandle, "DownOutline", P::cPickerDownOutline),
    colour(K::UpOutline, S::kChartCandle, "UpOutline", P::cPickerUpOutline),
    colour(K::ToolTipBottom, S::kChartCandle, "ToolTipBottom", P::cPickerToolTip),
    colour(K::ToolTipTop, S::kChartCandle, "ToolTipTop", P::cPickerToolTip),

    colour(K::LastPrice, S::kPriceEvents, "LastPrice", P::cPickerLastPrice),
    colour(K::HighPrice, S::kPriceEvents, "HighPrice", P::cPickerHighPrice),
    colour(K::LowPrice, S::kPriceEvents, "LowPrice", P::cPickerLowPrice),
    colour(K::TrendLine, S::kPriceEvents, "TrendLine", P::cPickerTrendLine),

    prop(K::ChartCandl2D, "ChartCandl2D", F::Position, n(0), n(0), n(0)),
    prop(K::ChartVerticalAxis, "ChartVerticalAxis", F::Position, n(1), n(1), n(1)),
    prop(K::RightDrawing, "RightDrawing", F::EntryText, none, n(0), n(5)),
    prop(K::BarWidth, "BarWidth", F::EntryText, n(1), n(0), n(0)),
    prop(K::VolWidth, "VolWidth", F::EntryText, n(3), n(2), n(2)),
    prop(K::VolumePanel, "VolumePanel", F::Position, n(0), n(1), n(1)),
    prop(K::CandleType, "CandleType", F::Position, n(2), n(0), n(2)),
    prop(K::PriceFigure, "PriceFigure", F::Position, n(1), n(1), n(1)),
    prop(K::CandleOutline, "CandleOutline", F::Position, n(1), n(0), n(0)),
    prop(K::DisplayTitles, "DisplayTitles", F::Position, n(1), n(0), n(1)),
    prop(K::PanelSeperators, "PanelSeperators", F::Position, n(1), n(0), n(1)),
    prop(K::PanelBorders, "PanelBorders", F::Position, n(0), n(0), n(0)),
    prop(K::ScrollRecord, "ScrollRecord", F::EntryText, n(30), n(1), n(30)),
    prop(K::VisibleRecord, "VisibleRecord", F::EntryText, n(50), n(1), n(100)),
    prop(K::ZoomRecord, "ZoomRecord", F::EntryText, n(30), n(2), n(30)),
    prop(K::YScaleDecimals, "YScaleDecimals", F::Position, n(2), n(1), n(2)),

    // The chart windows draw the last-price line from the trading settings, not from these keys.
    prop(K::LTPLine, "LTP Line", F::Flag, n(1), n(1), none),
    prop(K::LTPLineType, "LTP Line Type", F::Position, n(1), n(1), none),
    prop(K::LTPLineColor, "LTP Line Color", F::Colour, n(P::cPickerLTP), n(P::cPickerLTP), none),

    prop(K::OpenGridLine, "OpenGrid Line", F::Flag, n(1), n(1), n(0)),
    prop(K::OpenGridLineType, "OpenGrid Line Type", F::Position, n(2), n(2), n(2)),
    prop(K::CloseGridLine, "CloseGrid Line", F::Flag, n(1), n(1), n(0)),
    prop(K::CloseGridLineType, "CloseGrid Line Type", F::Position, n(3), n(3), n(2)),
    prop(K::HourlyLine, "Hourly Line", F::Flag, n(1), n(1), n(1)),
    // Written with the same colour as "HourlyLine Color" and read first by the window, which the
    // later key then overrides; the charts read the later key only.
    prop(K::HourlyLineColorSpaced, "Hourly Line Color", F::Colour, n(P::cHourlyLine), n(P::cHourlyLine),
         none),
    // One key for the hourly lines' style, for the writer, the window and the charts alike.
    prop(K::HourlyLineType, "Hourly Line Type", F::Position, n(2), n(2), n(2)),
    prop(K::PrcGridLine, "PrcGrid Line", F::Flag, n(1), n(1), n(1)),
    prop(K::PrcGridLineType, "PrcGrid Line Type", F::Position, n(2), n(2), n(2)),
    prop(K::NoOffOpenGridLine, "No Off OpenGrid Line", F::Position, none, n(0), none),
    prop(K::NoOffCloseGridLine, "No Off CloseGrid Line", F::Position, n(9), n(9), n(1)),
    prop(K::HourlyLineOpt, "Hourly LineOpt", F::Position, n(0), n(2), n(2)),
    prop(K::PrcGridLineOpt, "PrcGrid LineOpt", F::Position, n(0), n(0), n(0)),
    prop(K::PrcGridVal, "PrcGrid Val", F::NumberText, t("0.5"), t("1"), t("1")),
    prop(K::PrcGridUpTextColor, "PrcGridUpText Color", F::Colour, n(P::cPrcGridUpText), n(P::cPrcGridUpText),
         n(P::cPrcGridUpText)),
    prop(K::PrcGridDownTextColor, "PrcGridDownText Color", F::Colour, n(P::cPrcGridDownText),
         n(P::cPrcGridDownText), n(P::cPrcGridDownText)),
    prop(K::PrcGridLinePrice, "PrcGrid Line Price", F::Flag, n(0), n(0), n(0)),
    prop(K::EuropeOpen, "Europe Open", F::Flag, n(1), n(1), n(1)),
    prop(K::EuropeOpenTime, "Europe Open Time", F::Time, t("14:00"), t("14:00"), t("14:00")),
    prop(K::EuropeOpenColor, "Europe Open Color", F::Colour, n(P::cEuropeOpen), n(P::cEuropeOpen),
         n(P::cEuropeOpen)),
    prop(K::EuropeOpenType, "Europe Open Type", F::Position, n(4), n(4), n(4)),
    prop(K::UsOpen, "Us Open", F::Flag, n(1), n(1), n(1)),
    prop(K::UsOpenTime, "Us Open Time", F::Time, t("18:00"), t("18:00"), t("18:00")),
    prop(K::UsOpenColor, "Us Open Color", F::Colour, n(P::cUsOpen), n(P::cUsOpen), n(P::cUsOpen)),
    prop(K::UsOpenType, "Us Open Type", F::Position, n(4), n(4), n(4)),
    prop(K::EmbossOpenLine, "Emboss Open Line", F::Flag, n(0), n(0), n(0)),
    colour(K::EmbossOpenColor, S::kChartProperties, "Emboss Open Color", P::cEmbossOpenPulse),
    prop(K::EmbossOpenType, "Emboss Open Type", F::Position, n(0), n(0), n(0)),
    colour(K::OpenGridColor, S::kChartProperties, "OpenGrid Color", P::cOpenGridLine),
    colour(K::CloseGridColor, S::kChartProperties, "CloseGrid Color", P::cCloseGridLine),
    colour(K::HourlyLineColor, S::kChartProperties, "HourlyLine Color", P::cHourlyLine),
    // The "&Default" button leaves the price grid's colour as it is.
    prop(K::PrcGridLineColor, "PrcGridLine Color", F::Colour, none, n(P::cPrcGridLine), n(P::cPrcGridLine)),
    colour(K::OpenGrid1Color, S::kChartProperties, "OpenGrid1 Color", P::cOpenGridD[0]),
    colour(K::OpenGrid2Color, S::kChartProperties, "OpenGrid2 Color", P::cOpenGridD[1]),
    colour(K::OpenGrid3Color, S::kChartProperties, "OpenGrid3 Color", P::cOpenGridD[2]),
    colour(K::OpenGrid4Color, S::kChartProperties, "OpenGrid4 Color", P::cOpenGridD[3]),
    colour(K::OpenGrid5Color, S::kChartProperties, "OpenGrid5 Color", P::cOpenGridD[4]),
    colour(K::CloseGrid1Color, S::kChartProperties, "CloseGrid1 Color", P::cCloseGridD[0]),
    colour(K::CloseGrid2Color, S::kChartProperties, "CloseGrid2 Color", P::cCloseGridD[1]),
    colour(K::CloseGrid3Color, S::kChartProperties, "CloseGrid3 Color", P::cCloseGridD[2]),
    colour(K::CloseGrid4Color, S::kChartProperties, "CloseGrid4 Color", P::cCloseGridD[3]),
    colour(K::CloseGrid5Color, S::kChartProperties, "CloseGrid5 Color", P::cCloseGridD[4]),

    // Written by the chart toolbar (its own read falls back to 1 for "ChartType"); "Grid" and
    // "Grid Line" are written by nothing.
    prop(K::ChartType, "ChartType", F::Whole, none, none, n(2)),
    prop(K::PriceStyle, "PriceStyle", F::Whole, none, none, n(0)),
    prop(K::Grid, "Grid", F::Whole, none, none, n(2)),
    prop(K::GridLine, "Grid Line", F::Whole, none, none, n(0)),

    // "Intravel" is the key's spelling.
    {K::ToolBarChartIntravel, S::kToolbarPeriod, "ToolBarChartIntravel", F::Whole, none, none, n(5)},
    {K::ToolBarChartPeriod, S::kToolbarPeriod, "ToolBarChartPeriod", F::Whole, none, none, n(7)},
    {K::ToolBarChartPeriodName, S::kToolbarPeriod, "ToolBarChartPeriodName", F::Text, none, none, t("1Week")},
    {K::ToolBarChartPeriodImg, S::kToolbarPeriod, "ToolBarChartPeriodImg", F::Whole, none, none, n(26)},
}};

// chartsIniEntry finds a row by position without searching, so a row out of place would silently
// serve another key's name and fallbacks. The check also catches a forgotten row: the array fills
// the gap at its end with a zeroed entry, whose id 0 does not match the last index.
constexpr bool tableInKeyOrder() {
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (static_cast<std::size_t>(kTable[i].id) != i) return false;
    }
    return true;
}
static_assert(tableInKeyOrder(), "every key has its row, at its own position");

// EntryText is not among these forms: its entries are whole numbers, so read returns "30" as the
// number 30 and not as text.
bool isTextForm(ChartValueForm form) { return form == F::Time || form == F::NumberText || form == F::Text; }

// The preset is left out on purpose, as it is no reader's fallback; it reaches a control only
// through presets().
const ChartFallback& fallbackOf(const ChartsIniEntry& e, ChartsIniReader reader) {
    return reader == ChartsIniReader::Dialog ? e.dialog : e.chart;
}

// A fallback of kind none gives an empty text, because its text member defaults to one.
QString fallbackText(const ChartFallback& f) {
    return f.kind == ChartFallback::Kind::Number ? QString::number(f.number) : QString::fromLatin1(f.text);
}

}  // namespace

const std::array<ChartsIniEntry, kChartsIniKeyCount>& chartsIniTable() { return kTable; }

// No range check is made, so the key must be a real one; Count_ would index one past the end.
const ChartsIniEntry& chartsIniEntry(ChartsIniKey key) { return kTable[static_cast<std::size_t>(key)]; }

// Spaces in a name count while case does not: "hourlyline color" finds HourlyLineColor, but
// "Hourly Line Color" finds HourlyLineColorSpaced. The section has to match too.
std::optional<ChartsIniKey> chartsIniKeyByName(QLatin1String section, const QString& name) {
    for (const ChartsIniEntry& e : kTable) {
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 &&
            name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) {
            return e.id;
        }
    }
    return std::nullopt;
}

ChartsIni::ChartsIni(const DataRoot& root) : path_(root.path(QStringLiteral("\\settings\\Charts.ini"))) {}

std::int32_t ChartsIni::readInt(ChartsIniKey key, ChartsIniReader reader) const {
    const ChartsIniEntry& e = chartsIniEntry(key);
    const ChartFallback& f = fallbackOf(e, reader);
    // A text fallback or none becomes 0 here, with no error. Asking for LTPLine as the Chart
    // reader therefore gives 0 when the key is missing, although the options window falls back to
    // 1.
    const std::int32_t fallback = f.kind == ChartFallback::Kind::Number ? f.number : 0;
    return MdlINIReader::ReadIniInt(e.section, QLatin1String(e.name), path_, fallback);
}

QString ChartsIni::readText(ChartsIniKey key, ChartsIniReader reader) const {
    const ChartsIniEntry& e = chartsIniEntry(key);
    // Built before the read because it serves twice: once for a missing key, and again below for a
    // key that is there but empty.
    const QString fallback = fallbackText(fallbackOf(e, reader));
    const QString text = MdlINIReader::ReadIniString(e.section, QLatin1String(e.name), path_, fallback);
    // An empty value counts as missing, as it does for the whole-number reads.
    return text.isEmpty() ? fallback : text;
}

ChartValue ChartsIni::read(ChartsIniKey key, ChartsIniReader reader) const {
    const ChartsIniEntry& e = chartsIniEntry(key);
    // This is what separates read from readInt and readText: a key that is not the reader's comes
    // back as nothing, even if the file holds a value for it, and the file is not opened for it
    // here.
    if (!fallbackOf(e, reader).present()) return std::monostate{};
    if (isTextForm(e.form)) return readText(key, reader);
    return readInt(key, reader);
}

bool ChartsIni::write(ChartsIniKey key, const ChartValue& value) const {
    const ChartsIniEntry& e = chartsIniEntry(key);
    const QString folder = QFileInfo(path_).absolutePath();
    // mkpath also returns true when the folder already exists, so this stops the write only when
    // the folder is absent and cannot be made.
    if (!QDir().mkpath(folder)) return false;
    const QLatin1String name(e.name);
    // The type held by the value decides how it is written, not the form in the table. The caller
    // must pass a number for a whole-number key and a text for a text key, since a mismatch is not
    // noticed here.
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        return MdlINIReader::WriteIniValue(e.section, name, *number, path_) != 0;
    }
    if (const auto* text = std::get_if<QString>(&value)) {
        return MdlINIReader::WriteIniValue(e.section, name, *text, path_) != 0;
    }
    return MdlINIReader::WriteIniValue(e.section, name, QString(), path_) != 0;
}

ChartValues ChartsIni::load(ChartsIniReader reader) const {
    ChartValues values;
    // The slot is taken from the row's id, so a ChartValues array is indexed by ChartsIniKey just
    // as the table is. Keys that this reader does not read keep their slot, which holds nothing.
    for (const ChartsIniEntry& e : kTable) values[static_cast<std::size_t>(e.id)] = read(e.id, reader);
    return values;
}

bool ChartsIni::saveDialogKeys(const ChartValues& values) const {
    bool allWritten = true;
    for (const ChartsIniEntry& e : kTable) {
        // A dialog fallback marks a key as the options window's own. Keys such as ChartType and
        // ToolBarChartPeriod have none, so saving the window leaves what the toolbars wrote
        // untouched.
        if (!e.dialog.present()) continue;
        // A slot that holds nothing still overwrites its key with an empty value. The array must
        // therefore come from a full set of controls: saving the result of presets() directly
        // would blank RightDrawing and PrcGridLineColor, which have no preset.
        if (!write(e.id, values[static_cast<std::size_t>(e.id)])) allWritten = false;
    }
    return allWritten;
}

ChartValues ChartsIni::presets() {
    ChartValues values;
    for (const ChartsIniEntry& e : kTable) {
        auto& v = values[static_cast<std::size_t>(e.id)];
        // A row with no preset falls through both branches and leaves its slot as constructed,
        // holding nothing, which tells the window to leave that control alone.
        if (e.preset.kind == ChartFallback::Kind::Number) {
            v = e.preset.number;
        } else if (e.preset.kind == ChartFallback::Kind::Text) {
            v = QString::fromLatin1(e.preset.text);
        }
    }
    return values;
}

namespace {

// One assignment of GetChartSettings: a failure is logged and the next assignment runs.
template <typename Step>
void guarded(const ChartWindow& window, Step&& step) {
    // Guards can be nested: an inner failure is logged and ends there, so the outer step carries
    // on with its next statement. Only these two kinds of exception are caught; others pass on to
    // the caller.
    try {
        step();
    } catch (const BasicError& e) {
        window.logEvent(QStringLiteral("Chart>>GetChartSettings: ") + e.description());
    } catch (const std::exception& e) {
        window.logEvent(QStringLiteral("Chart>>GetChartSettings: ") + QString::fromUtf8(e.what()));
    }
}

// The series the control is asked to change must exist, as the control would insist.
const QString& existing(const ZentorChartX& chart, const QString& series) {
    // The result is the argument itself, which lets the check sit inside the call that uses the
    // name. With a temporary name, as for the open series, the result must be used within the same
    // full expression.
    if (!chart.HasSeries(series)) throw BasicError::invalidProcedureCall();
    return series;
}

// A time of day as the system's date conversion reads it ("14:00", "2:00 PM", a date and a time).
dt::OleDate timeOfDay(const QString& text) {
    // A plain time is tried first; only text that is not one, such as a date with a time, goes to
    // the second parser.
    if (const auto time = dt::parseTime(text.trimmed())) return *time;
    if (const auto stamp = dt::parseDateTime(text.trimmed())) return *stamp;
    // In GetChartSettings this ends in the guard, so an unreadable time is logged and the window
    // keeps the time it had.
    throw BasicError::typeMismatch();
}

// The bits are kept, so 16777215 stays 0xFFFFFF, and a negative number wraps to a large unsigned
// one instead of failing.
std::uint32_t rgb(std::int32_t colour) { return static_cast<std::uint32_t>(colour); }

}  // namespace

void GetChartSettings(ChartWindow& window) {
    const ChartsIni ini(window.chartsIni());
    ZentorChartX& chart = window.StockChart;
    ChartAppearance& look = chart.appearance;
    ChartGridLines& g = window.grid;
    // Neither this helper nor the next names a reader, so readInt's default applies and the values
    // here fall back to the chart column of the table, not to the options window's.
    const auto colour = [&ini](K key) { return rgb(ini.readInt(key)); };
    const auto flag = [&ini](K key) { return ini.readInt(key) != 0; };
    // Each step does its own reading, so when a read throws, the assignment it feeds is skipped
    // and the target keeps its previous value.
    const auto run = [&window](auto&& step) { guarded(window, step); };
    const QString close = window.PriceSeriesName(".close");
    const QString volume = window.PriceSeriesName(".volume");

    // Colours of the chart.
    run([&] { look.backColor = colour(K::ChartBack); });
    run([&] { look.textColor1 = colour(K::ChartText); });
    run([&] { look.gradientTop = colour(K::ChartBack); });
    run([&] { look.gradientBottom = colour(K::ChartGradStop); });
    run([&] {
        // Both colours are read before either is stored, so a failed read changes neither and the
        // candles never mix an old and a new colour.
        const auto up = colour(K::PriceUp);
        const auto down = colour(K::PriceDown);
        look.upColor = up;
        look.downColor = down;
    });
    // A chart without its volume panel has no volume series; that is no failure.
    if (chart.HasSeries(volume)) {
        run([&] { chart.SeriesUpDownColors(volume, colour(K::VolUp), colour(K::VolDown)); });
    }

    // Candle outlines: once shown in this window, hiding them gives the candles' own colours back.
    run([&] {
        // The colours have inner guards, so CandleOutlineApplied is set even if one of them fails,
        // and the other can still be undone later.
        if (ini.readInt(K::CandleOutline) == 1) {
            run([&] { look.downOutlineColor = colour(K::DownOutline); });
            run([&] { look.upOutlineColor = colour(K::UpOutline); });
            g.CandleOutlineApplied = true;
        } else if (g.CandleOutlineApplied) {
            // The flag is not cleared here, so each later run with outlines off takes this branch
            // again and the outlines follow any new PriceUp and PriceDown. A window that has never
            // shown outlines skips it and keeps the control's own outline colours.
            run([&] { look.upOutlineColor = colour(K::PriceUp); });
            run([&] { look.downOutlineColor = colour(K::PriceDown); });
        }
    });

    run([&] { look.tooltipBottom = colour(K::ToolTipBottom); });
    run([&] { look.tooltipTop = colour(K::ToolTipTop); });

    // Price series colours; the open series is always black.
    run([&] { chart.setSeriesColor(existing(chart, close), colour(K::LastPrice)); });
    run([&] { chart.setSeriesColor(existing(chart, window.PriceSeriesName(".open")), 0); });
    run([&] {
        chart.setSeriesColor(existing(chart, window.PriceSeriesName(".high")), colour(K::HighPrice));
    });
    run([&] { chart.setSeriesColor(existing(chart, window.PriceSeriesName(".low")), colour(K::LowPrice)); });

    run([&] { chart.LineColor = colour(K::TrendLine); });

    // Widths and switches.
    run([&] { chart.setSeriesWeight(existing(chart, close), ini.readInt(K::BarWidth)); });
    // The volume series is tested before the guard instead of through existing, which would throw
    // and log an error for a chart that simply has no volume panel.
    if (chart.HasSeries(volume)) run([&] { chart.setSeriesWeight(volume, ini.readInt(K::VolWidth)); });
    run([&] { chart.RightDrawingSpacePixels = ini.readInt(K::RightDrawing); });
    run([&] { look.titles = flag(K::DisplayTitles); });
    run([&] { look.panelSeparators = flag(K::PanelSeperators); });
    run([&] { look.panelBorders = flag(K::PanelBorders); });
    run([&] { look.textColor2 = colour(K::ChartText); });
    run([&] { look.priceScaleDecimals = ini.readInt(K::YScaleDecimals); });

    // Candle type: a volume style or the "Volume" entry draws the close as a line of at least
    // width 3 in the last-price colour.
    run([&] {
        const std::int32_t candleType = ini.readInt(K::CandleType);
        // Both conditions must hold for candles: the window's own selection is not Volume and the
        // file's type is not 0. With no file the type falls back to 2, so the window's selection
        // alone decides.
        if (window.look.CandleTypeIDsel != ChartSeriesType::Volume && candleType != 0) {
            run([&] {
                chart.SeriesUpDownColors(existing(chart, close), colour(K::PriceUp), colour(K::PriceDown));
            });
            run([&] { chart.setSeriesWeight(existing(chart, close), ini.readInt(K::BarWidth)); });
            return;
        }
        const std::int32_t barWidth = ini.readInt(K::BarWidth);
        // The width has a floor of 3: a missing BarWidth reads as 0 and is raised to 3, while 5 is
        // used as it stands.
        if (barWidth <= 3) {
            run([&] { chart.setSeriesWeight(existing(chart, close), 3); });
            run([&] {
                // Giving the same colour for up and down keeps the line in one colour whichever
                // way the price moves.
                const auto last = colour(K::LastPrice);
                chart.SeriesUpDownColors(existing(chart, close), last, last);
            });
        } else {
            run([&] { chart.setSeriesWeight(existing(chart, close), barWidth); });
        }
    });

    run([&] {
        const std::int32_t style = ini.readInt(K::ChartCandl2D);
        // Any other number, such as -1 for a list with no entry chosen, leaves the current style
        // alone.
        if (style == 0 || style == 1) look.threeD = style == 1;
    });

    run([&] {
        const std::int32_t grid = ini.readInt(K::Grid);
        // GridLine is the main switch and falls back to 0, so without that key both grids are off
        // whatever Grid says.
        if (ini.readInt(K::GridLine) == 0) {
            look.grid1 = false;
            look.grid2 = false;
        } else if (grid >= 0 && grid <= 2) {
            // Grid 0 shows only grid1, 1 shows only grid2, and 2 shows both. Numbers outside that
            // range leave the two switches unchanged.
            look.grid1 = grid != 1;
            look.grid2 = grid != 0;
        }
    });

    run([&] {
        const std::int32_t axis = ini.readInt(K::ChartVerticalAxis);
        // The file counts from 0 and the control's property from 1, so 0 becomes 1 and 1 becomes
        // 2. With the key missing, the fallback 1 gives 2.
        if (axis == 0 || axis == 1) look.priceScaleAlignment = axis + 1;
    });

    // The price box and the frame paint in the chart's background and close colours; the price
    // box shows only while "PriceFigure" is on.
    run([&] { window.look.PriceFigure = ini.readInt(K::PriceFigure) != 0; });
    // The hook may be unset. It runs after PriceFigure is stored so that it can see the new value,
    // but before the grid state below is refreshed, so it should not rely on that state.
    if (window.hooks.PriceBoxChanged) run([&] { window.hooks.PriceBoxChanged(); });

    // The grid-line state.
    run([&] { g.OpenGridLine = flag(K::OpenGridLine); });
    run([&] { g.CloseGridLine = flag(K::CloseGridLine); });
    run([&] { g.OpenGridLineType = ini.readInt(K::OpenGridLineType); });
    run([&] { g.CloseGridLineType = ini.readInt(K::CloseGridLineType); });
    run([&] { g.HourlyLine = flag(K::HourlyLine); });
    run([&] { g.HourlyLineType = ini.readInt(K::HourlyLineType); });
    // Colours in the grid state stay signed as read; the rgb conversion is used only for those
    // handed to the chart control.
    run([&] { g.HourlyLineColor = ini.readInt(K::HourlyLineColor); });
    run([&] { g.HourlyLineOpt = ini.readInt(K::HourlyLineOpt); });
    // With the key missing the charts use 1, while the options window loads with 9.
    run([&] { g.CloseGridLineCount = ini.readInt(K::NoOffCloseGridLine); });
    run([&] { g.OpenGridColor = ini.readInt(K::OpenGridColor); });
    run([&] { g.CloseGridColor = ini.readInt(K::CloseGridColor); });
    for (int i = 1; i <= 5; ++i) {
        // The key is found by counting on from OpenGrid1Color, so the five colour keys must stay
        // next to each other and in this order in the enum. For i = 3 this gives OpenGrid3Color,
        // stored in slot 3; slot 0 is not filled here.
        const auto key = static_cast<K>(static_cast<int>(K::OpenGrid1Color) + i - 1);
        run([&] { g.OpenGridColors[static_cast<std::size_t>(i)] = ini.readInt(key); });
    }
    for (int i = 1; i <= 5; ++i) {
        // The close colours depend on the same unbroken run of keys, starting at CloseGrid1Color.
        const auto key = static_cast<K>(static_cast<int>(K::CloseGrid1Color) + i - 1);
        run([&] { g.CloseGridColors[static_cast<std::size_t>(i)] = ini.readInt(key); });
    }
    run([&] { g.EuropeOpen = flag(K::EuropeOpen); });
    run([&] { g.EuropeOpenTime = timeOfDay(ini.readText(K::EuropeOpenTime)); });
    run([&] { g.EuropeOpenColor = ini.readInt(K::EuropeOpenColor); });
    run([&] { g.EuropeOpenType = ini.readInt(K::EuropeOpenType); });
    run([&] { g.UsOpen = flag(K::UsOpen); });
    run([&] { g.UsOpenTime = timeOfDay(ini.readText(K::UsOpenTime)); });
    run([&] { g.UsOpenColor = ini.readInt(K::UsOpenColor); });
    run([&] { g.UsOpenType = ini.readInt(K::UsOpenType); });
    run([&] { g.PrcGridLine = flag(K::PrcGridLine); });
    run([&] { g.PrcGridLineType = ini.readInt(K::PrcGridLineType); });
    run([&] { g.PrcGridLineOpt = ini.readInt(K::PrcGridLineOpt); });
    // Read as text because the step can be a fraction: a whole-number read could not return the
    // 0.5 that the options window offers as its default.
    run([&] { g.PrcGridVal = basic::leadingNumber(ini.readText(K::PrcGridVal)); });
    run([&] { g.PrcGridLineColor = ini.readInt(K::PrcGridLineColor); });
    run([&] { g.PrcGridUpTextColor = ini.readInt(K::PrcGridUpTextColor); });
    run([&] { g.PrcGridDownTextColor = ini.readInt(K::PrcGridDownTextColor); });
    run([&] { g.PrcGridLinePrice = flag(K::PrcGridLinePrice); });
    run([&] { g.EmbossOpenLine = flag(K::EmbossOpenLine); });
    run([&] { g.EmbossOpenColor = ini.readInt(K::EmbossOpenColor); });
    run([&] { g.EmbossOpenType = ini.readInt(K::EmbossOpenType); });

    // The chart's own grid properties win over the file; without them, the grid properties
    // window opens with the values in force.
    ChartLook& own = window.look;
    // This has to follow the reads above, which would otherwise overwrite the chart's own choices.
    // Only the values assigned in this branch are replaced; line types, the other colours and the
    // session opening lines still follow the file.
    if (own.dbGridNoteCustom) {
        g.PrcGridLine = own.dbGridNoteChkPrcGridLine != 0;
        g.HourlyLine = own.dbGridNoteChkHourlyLine != 0;
        g.EmbossOpenLine = own.dbGridNoteChkEmbossLine != 0;
        g.PrcGridLineOpt = own.dbGridNotecboPrcGridLineOpt;
        g.HourlyLineOpt = own.dbGridNotecboHourlyLineOpt;
        g.EmbossOpenColor = own.dbGridNotecEmbossLineColor;
        g.PrcGridVal = basic::leadingNumber(own.dbGridNotetxtPrcGridVal);
    } else {
        // Ticks are held as 1 and 0, matching the non-zero tests of the other branch, so values
        // copied out here come back unchanged if the chart later switches to its own properties.
        own.dbGridNoteChkPrcGridLine = g.PrcGridLine ? 1 : 0;
        own.dbGridNoteChkHourlyLine = g.HourlyLine ? 1 : 0;
        own.dbGridNoteChkEmbossLine = g.EmbossOpenLine ? 1 : 0;
        own.dbGridNotecboPrcGridLineOpt = g.PrcGridLineOpt;
        own.dbGridNotecboHourlyLineOpt = g.HourlyLineOpt;
        own.dbGridNotecEmbossLineColor = g.EmbossOpenColor;
        // Stored as text, the form in which the other branch parses it back with leadingNumber.
        own.dbGridNotetxtPrcGridVal = basic::numberToText(g.PrcGridVal);
    }

    // Comes last so that the redraw takes in every value set above, including those that were
    // revised on the way.
    chart.Update();
}

}  // namespace zentor
