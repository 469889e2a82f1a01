#pragma once

// The operations the strategies call on a chart window's chart control (`StockChart`), under the
// names the strategies use, over our chart component. Reads follow the component's reading rules
// (a record outside 1..RecordCount reads 0, a missing series or an empty record reads the negative
// `ZentorChartX::NoValue`); an operation that cannot do what it was asked throws BasicError for the
// strategy to trap, where the component itself would quietly do nothing.
//
// Object types: 502 a value series, 505 a picture marker, 604 a line object, 510 a further object
// kind removed together with a price line (ChartObjectKind in the component).

#include "chart/control/ZentorChartX.h"
#include "strategies/framework/PriceRounding.h"

#include <QString>
#include <cstdint>
#include <span>
#include <utility>

namespace zentor {

class ChartOperations {
public:
    explicit ChartOperations(ZentorChartX& chart) : chart_(chart) {}

    // ---- Records and values
    int RecordCount() const { return chart_.RecordCount(); }
    const QString& Symbol() const { return chart_.Symbol; }
    // The scrip number of the chart, as text.
    const QString& Tag() const { return chart_.Tag; }
    // The bar interval in minutes.
    int BarInterval() const { return chart_.BarInterval(); }
    double GetValue(const QString& series, int record) const { return chart_.GetValue(series, record); }
    // The Julian date-time of a record; 0 outside the records.
    double GetJDate(const QString& series, int record) const { return chart_.GetJDate(series, record); }
    // "dd/MM/yyyy hh:mm:ss".
    static QString FromJulianDate(double date) { return ZentorChartX::FromJulianDate(date); }
    // 0 the price panel; negative when the series is missing.
    int GetPanelBySeriesName(const QString& series) const { return chart_.GetPanelBySeriesName(series); }

    // A bar's price as the trading rules compare it: the value shown with two decimals and read back,
    // so a half goes away from zero, decided on the decimal value (2.675 gives 2.68).
    double ReadPrice(const QString& series, int record) const;
    // The same rounding of a value already read.
    static double PriceOf(double value) { return price::patternRound2(value); }

    // ---- A series a run reads or writes record after record: its name is looked up once, and
    // again only when the chart's series changed under the run. Reads and writes follow the rules
    // of the same operations by name.
    class SeriesRef {
    public:
        explicit SeriesRef(QString name) : name_(std::move(name)) {}
        const QString& name() const { return name_; }

    private:
        friend class ChartOperations;
        QString name_;
        mutable ZentorChartX::SeriesHandle handle_;
    };
    double GetValue(const SeriesRef& series, int record) const { return chart_.GetValue(handleOf(series), record); }
    double ReadPrice(const SeriesRef& series, int record) const { return PriceOf(GetValue(series, record)); }
    double GetJDate(const SeriesRef& series, int record) const { return chart_.GetJDate(series.name(), record); }
    void AppendValue(const SeriesRef& series, double date, double value);
    // The values of a series and the extremes of its blocks of ZentorChartX::kBlockRecords records
    // (price series only; ZentorChartX::SeriesBlockMax).
    std::span<const double> SeriesData(const SeriesRef& series) const { return chart_.SeriesData(handleOf(series)); }
    std::span<const double> BlockMax(const SeriesRef& series) const { return chart_.SeriesBlockMax(handleOf(series)); }
    std::span<const double> BlockMin(const SeriesRef& series) const { return chart_.SeriesBlockMin(handleOf(series)); }

    // ---- Series
    // An empty series; throws when the name is taken (in any case) or the panel does not exist.
    void AddSeries(const QString& series, int type, int panel);
    // One more point at the record of `date` (the component's placing rules); throws when the series
    // is missing.
    void AppendValue(const QString& series, double date, double value);
    // Replaces the point of the record with that date; throws when the series is missing or the
    // date lies before the first record.
    void ReplaceValue(const QString& series, double date, double value);
    std::uint32_t SeriesColor(const QString& series) const { return chart_.SeriesColor(series); }
    void SetSeriesColor(const QString& series, std::uint32_t colour);
    void SeriesUpDownColors(const QString& series, std::uint32_t up, std::uint32_t down);
    int SeriesWeight(const QString& series) const { return chart_.SeriesWeight(series); }
    void SetSeriesWeight(const QString& series, int width);
    // The two display switches of a series; every new series of a strategy sets both on.
    void SetDisplaySwitches(const QString& series, bool on);
    // The visibility switch alone: a hidden study is still computed and read.
    bool SeriesVisible(const QString& series) const { return chart_.SeriesVisible(series); }
    void SetSeriesVisible(const QString& series, bool visible);
    // Removes a series; a study's key removes the study with its series. Harmless when missing.
    void RemoveSeries(const QString& series) { chart_.RemoveSeries(series); }

    // ---- Panels
    // A new panel under the others; its index.
    int AddChartPanel() { return chart_.AddChartPanel(); }
    int PanelCount() const { return chart_.PanelCount(); }
    // How many series the panel holds (0 for a panel the chart does not have).
    int PanelSeriesCount(int panel) const;
    // The top of a panel in pixels; throws for a panel the chart does not have.
    int PanelTop(int panel) const;
    void SetPanelTop(int panel, int pixels);
    // The control's height in pixels.
    int Height() const { return chart_.Height; }

    // ---- Studies the chart computes (17 the parabolic stop-and-reverse)
    // Adds a study under `key` on `panel` with the library's default parameters for the chart's
    // Symbol; throws when the key is taken (in any case) or the panel does not exist.
    void AddIndicatorSeries(int type, const QString& key, int panel, bool userParameters);
    // Parameter `number` (from 1) of the study under `key`; throws when there is no such study.
    void IndicatorParamText(const QString& key, int number, const QString& text);
    void IndicatorParamValue(const QString& key, int number, double value);
    int IndicatorParamCount(const QString& key) const { return chart_.IndicatorParamCount(key); }

    // ---- Objects
    // Whether the trader may select and move the object; a series (type 502) by its name too.
    void ObjectSelectable(int type, const QString& name, bool selectable);
    int GetObjectCount(int type) const { return chart_.GetObjectCount(type); }
    // A picture marker (type 505) at (record, price) with the text as its tooltip.
    void AddSymbolObject(int panel, double price, int record, const QString& pictureFile, const QString& name,
                         const QString& text);
    // A straight line object (type 604) in the current LineColor between the two points.
    void DrawLineObject(int panel, double leftPrice, int leftRecord, double rightPrice, int rightRecord,
                        const QString& name);
    // The line style, an index of the "Line Type" settings (0 to 4).
    void ObjectLineStyle(int type, const QString& name, int style);
    // The further value of a line object that the strategies set to 0 after drawing.
    void SetLineOption(const QString& name, int type, int value);
    // A built-in symbol of the chart (type 1 buy, 2 sell, 5, 6 and 7 exit) at (record, price) with
    // the text as its tooltip.
    void AddBuiltInSymbol(int panel, double price, int record, int symbolType, const QString& name,
                          const QString& text) {
        chart_.AddBuiltInSymbol(panel, price, record, symbolType, name, text);
    }
    // A static text (type 510) at the pixel (x, y).
    void AddStaticText(int panel, const QString& text, const QString& name, std::uint32_t colour,
                       bool selectable, int x, int y) {
        chart_.AddStaticText(panel, text, name, colour, selectable, x, y);
    }
    // Moves an object to the two points; throws when the chart has no such object.
    void SetObjectPosition(int type, const QString& name, int record1, double value1, int record2,
                           double value2);
    // The first further value of a line object (1 or -1).
    void SetLineFlag(const QString& name, int type, int value);
    // The object drawn under (type, name); null when there is none.
    const ChartObject* Object(int type, const QString& name) const { return chart_.object(type, name); }
    bool HasObject(int type, const QString& name) const { return chart_.object(type, name) != nullptr; }
    // Pixel of a record; of a price in the price panel.
    int GetXPixel(int record) const { return chart_.GetXPixel(record); }
    int GetYPixel(double value) const { return chart_.GetYPixel(value); }
    static double JDateFromParts(int year, int month, int day, int hour, int minute, int second) {
        return ZentorChartX::JDateFromParts(year, month, day, hour, minute, second);
    }
    // Removes the object when present; harmless when it is not.
    void RemoveObject(int type, const QString& name) { chart_.RemoveObject(type, name); }
    // ---- View: the first and the last record the chart shows.
    int FirstVisibleRecord() const { return chart_.FirstVisibleRecord(); }
    int LastVisibleRecord() const { return chart_.LastVisibleRecord(); }
    void SetFirstVisibleRecord(int record) { chart_.setFirstVisibleRecord(record); }
    void SetLastVisibleRecord(int record) { chart_.setLastVisibleRecord(record); }

    std::uint32_t LineColor() const { return chart_.LineColor; }
    void SetLineColor(std::uint32_t colour) { chart_.LineColor = colour; }

    // Redraws the chart.
    void Update() { chart_.Update(); }

private:
    ZentorChartX::SeriesHandle handleOf(const SeriesRef& series) const {
        if (!chart_.HasSeries(series.handle_)) series.handle_ = chart_.FindSeries(series.name_);
        return series.handle_;
    }
    void requireObject(int type, const QString& name) const;
    void requireSeries(const QString& series) const;
    void requireStudy(const QString& key, int number) const;

    ZentorChartX& chart_;
};

}  // namespace zentor
