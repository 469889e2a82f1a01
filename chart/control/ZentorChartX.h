#pragma once

// The chart control, headless: records with OLE dates, named series on panels, drawn objects keyed
// by (kind, name), the visible range, value-scale marks, studies, colours and the layout that
// templates and chart files carry. Strategies and tests use this model alone; the Qt view paints it
// and raises the pointer, button, key and object events through `Events`.
//
// One interface serves every caller. Where callers know a member under another name, the alias is
// noted beside the member we keep:
//   GetJDate          = GetRecordJDate
//   JDateFromParts    = "Julian date of year, month, day, hour, minute and second"
//   AddSeries         = CreateSeries, "add a series"
//   AppendValue       = AppendSeriesPoint, "append value"
//   EditValue         = ReplaceValue, "edit value"
//   AddLineObject     = DrawLineObject, AddUserLine, "trend line", "add a line object"
//   AddSymbolObject   = AddSymbol, AddImageObject, "picture symbol", "picture marker"
//                       (a picture file gives kind 505; AddBuiltInSymbol gives the symbol's kind)
//   AddLineStudy      = "place a line study" (what DrawLineStudy waits for the mouse to do)
//   SetObjectPosition = "move an object", "place an object", "set an object's two points"
//   ObjectLineStyle   = ObjectLineType
//   ObjectAttributeA  = LineObjectFlag, "the first further object setting" (1 or -1)
//   ObjectAttributeB  = LineObjectOption, "the second further object setting", "line option" (0)
//   SeriesColor       = SeriesLineColor
//   SeriesWeight      = "series line width"
//   SeriesVisible     = SeriesValueOption / "the display switch"
//   SeriesFlag        = SeriesFlagOption / "the second display switch"
//   GetXPixel         = RecordToPixelX;  GetYPixel = ValueToPixelY
//
// Reading rules: a record outside 1..RecordCount reads 0; a record inside the data where the series
// holds nothing (a study's warm-up, a series that has not reached that record yet) and a missing
// series read `NoValue`, which is negative; the panel of a missing series is -1.

#include "platform/DateTime.h"

#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace zentor {

// Object kinds of the control.
namespace ChartObjectKind {
inline constexpr int BuySymbol = 1;
inline constexpr int SellSymbol = 2;
inline constexpr int ExitSymbolA = 5;
inline constexpr int ExitSymbolB = 6;
inline constexpr int ExitSymbol = 7;
inline constexpr int IndicatorSeries = 497;
inline constexpr int LineSeries = 502;
inline constexpr int Drawing = 504;        // texts and the trader's other drawings
inline constexpr int PictureMarker = 505;  // also the user signal symbol
inline constexpr int StaticText = 510;
inline constexpr int Line = 604;
}  // namespace ChartObjectKind

// Series type codes.
namespace ChartSeriesType {
inline constexpr int Bar = 500;
inline constexpr int Candle = 501;
inline constexpr int Line = 502;
inline constexpr int Volume = 503;
}  // namespace ChartSeriesType

// Line styles: 0 solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot.
inline constexpr int kChartLineStyleCount = 5;

struct ChartObject {
    int kind = 0;
    QString name;
    int panel = 0;
    // The two points: record and value of each end (a marker uses the first only).
    int record1 = 0;
    double value1 = 0;
    int record2 = 0;
    double value2 = 0;
    std::uint32_t color = 0;
    bool selectable = true;
    int lineStyle = 0;
    int attributeA = 0;
    int attributeB = 0;
    QString text;     // static text, a marker's tooltip, a drawing's caption
    QString picture;  // picture file of a marker
    int pixelX = 0;   // static texts sit at pixels
    int pixelY = 0;
    int studyType = -1;  // line studies placed by the trader (DrawLineStudy)
};

struct ChartStudyParameter {
    QString text;
    double value = 0;
    bool isText = false;
};

// A study the control computes (AddIndicatorSeries). Parameters are numbered from 1.
struct ChartStudy {
    int type = 0;
    QString key;
    int panel = 0;
    std::vector<ChartStudyParameter> parameters;  // parameters[0] is parameter 1
};

// The study library as the model needs it. `fillDefaults` gives a new study its parameters for the
// chart's symbol; `compute` returns the study's series, each as (suffix, values of records 1..n),
// the main series with the empty suffix first, companions such as " DI+" or " Signal" after it;
// warm-up records hold NaN.
//
// An engine may instead give `outputSuffixes` (the suffixes a study yields, main first) and
// `computeInto`, which writes the study's series into the chart's own storage: one vector per
// suffix, in that order, kept by the chart between computations, which the engine resizes to the
// records and writes whole. The chart then makes a study's series when the study is added and
// computes it when it is first read, so a recompute allocates nothing once the series are sized.
struct ChartStudyEngine {
    using Outputs = std::vector<std::pair<QString, std::vector<double>>>;
    std::function<void(ChartStudy& study, const QString& symbol)> fillDefaults;
    std::function<Outputs(const ChartStudy& study, const class ZentorChartX& chart)> compute;
    std::function<std::vector<QString>(const ChartStudy& study)> outputSuffixes;
    std::function<void(const ChartStudy& study, const class ZentorChartX& chart,
                       std::span<std::vector<double>* const> outputs)>
        computeInto;
};

// Colours (Windows order, red in the low byte), widths and switches of the chart as a whole.
struct ChartAppearance {
    std::uint32_t backColor = 16777215;
    std::uint32_t upColor = 65280;
    std::uint32_t downColor = 255;
    std::uint32_t upOutlineColor = 0;
    std::uint32_t downOutlineColor = 0;
    std::uint32_t gradientTop = 16777215;
    std::uint32_t gradientBottom = 16777215;
    std::uint32_t tooltipTop = 16777215;
    std::uint32_t tooltipBottom = 16777215;
    std::uint32_t textColor1 = 0;
    std::uint32_t textColor2 = 0;
    bool panelSeparators = true;
    bool panelBorders = true;
    bool titles = true;
    bool threeD = true;
    bool grid1 = false;
    bool grid2 = false;
    int priceScaleAlignment = 2;  // 1 left, 2 right
    int priceScaleDecimals = 2;
};

// Whether a line of colour `a` stands out on ground of colour `b` (both in Windows order).
bool ColoursStandApart(std::uint32_t a, std::uint32_t b);

class ZentorChartX {
    struct Series;

public:
    // What a series holds where it holds nothing; negative so that callers' "below 0" tests see it.
    static constexpr double NoValue = -987654321.0;

    // A series reached without its name, for callers that read or write it record after record
    // (the chart build, live ticks, studies, strategies): the name is looked up once. A handle stays
    // good while series are only added; removing a series, clearing the chart or loading a file
    // retires every handle, and a retired or empty handle acts as a missing series.
    class SeriesHandle {
    public:
        SeriesHandle() = default;
        explicit operator bool() const { return series_ != nullptr; }

    private:
        friend class ZentorChartX;
        SeriesHandle(Series* series, std::uint64_t generation) : series_(series), generation_(generation) {}
        Series* series_ = nullptr;
        std::uint64_t generation_ = 0;
    };

    // The events of the control. The model raises ObjectEnumerated (from EnumerateObjects) and
    // Updated (from Update); the view raises the others:
    //   ValueScaleDrawn(panel) each time the view paints that panel's value scale, after it has
    //     cleared the panel's marks (only while a handler follows the event): the handler marks
    //     afresh what the scale is to show, so marks follow the data instead of piling up;
    //   ScaleReset on a left double click, after the press's PointerMoved (handlers test the
    //     pointer's last record themselves);
    //   ScaleRefit once, soon after the visible records changed (scroll, zoom, a new record);
    //     raised from the event loop, never from inside painting or input handling.
    struct Events {
        std::function<void(const QString& name, int number, int kind)> ObjectEnumerated;
        std::function<void()> Updated;
        std::function<void(int kind, const QString& name, double a, double b)> ObjectReleased;
        std::function<void(int kind, const QString& name, double a, double b)> ObjectMoveStarting;
        std::function<void(const QString& name, int type)> DrawingFinished;
        std::function<void()> DrawingsChanged;
        std::function<void(const QString& name)> SeriesSelected;
        std::function<void(int panel)> ValueScaleDrawn;
        std::function<void()> ScaleReset;
        std::function<void()> ScaleRefit;
        std::function<void(int x, int y, int record)> PointerMoved;
        std::function<void()> LeftButtonDown;
        std::function<void()> LeftButtonUp;
        std::function<void()> RightButtonDown;
        std::function<void()> RightButtonUp;
        std::function<void(int keyCode)> NavigationKey;
        std::function<void(int keyCode)> ZoomKey;
    };

    ZentorChartX();
    ~ZentorChartX();
    ZentorChartX(const ZentorChartX&) = delete;
    ZentorChartX& operator=(const ZentorChartX&) = delete;

    Events& events() { return events_; }
    void setStudyEngine(ChartStudyEngine engine);

    // ---- Identity and container properties
    QString Symbol;  // the scrip name, prefix of the price series names
    QString Tag;     // kept for the chart window (the scrip number as text)
    int Width = 800;
    int Height = 600;
    bool UserEditing = false;
    bool CrossHairs = false;
    int MousePointer = 0;  // 0 normal, 2 cross
    int PriceStyle = 0;
    bool IgnoreSeriesLengthErrors = false;
    int RightDrawingSpacePixels = 10;
    std::uint32_t LineColor = 0;  // pen colour of the next object
    ChartAppearance appearance;
    // Settings callers set by value only: kept and saved, no effect in the model.
    int IntegerSettings[3] = {0, 0, 0};
    bool BooleanSettings[2] = {false, false};  // [0] also switches the value-scale marks
    dt::OleDate DateSetting = 0;

    // The bar length of the tick append, in minutes (5 when 0 or less).
    int BarInterval() const { return barInterval_; }
    void setBarInterval(int minutes) { barInterval_ = minutes; }
    // The exchange open as seconds after midnight: bars are bucketed from the open of the first
    // record's day in steps of BarInterval, as the bar array groups history. Weekly (10080) and
    // monthly (43200) bars are calendar weeks and months instead (`CalendarPeriodOf`).
    int SessionOpenSeconds() const { return sessionOpenSeconds_; }
    void setSessionOpenSeconds(int seconds) { sessionOpenSeconds_ = seconds; }

    // The calendar period of a date for weekly and monthly bars: the Julian day number of its week's
    // Monday for an interval from 10080 up to under 43200 minutes, year * 12 + month - 1 from 43200
    // on; -1 for shorter intervals, whose bars follow the grid from the open.
    static qint64 CalendarPeriodOf(double date, int intervalMinutes);

    // ---- Records and dates
    int RecordCount() const { return static_cast<int>(dates_.size()); }
    double GetJDate(const QString& series, int record) const;  // 0 outside the records
    static QString FromJulianDate(double date);                // "dd/MM/yyyy hh:mm:ss"
    static double JDateFromParts(int year, int month, int day, int hour, int minute, int second);

    // ---- Series and panels
    void ClearAll();  // every series, study, panel and object; the view range
    // A panel added below panels the trader has sized takes a share of the plot at the bottom, and
    // the panels above it keep their proportions in the rest: none is squeezed to nothing.
    int AddChartPanel();
    // Removes the panels below the price panel that hold no series and no object (a study's panel
    // brought by a template whose study did not come with it), the panels below moving up.
    void DropEmptyPanels();
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    // Pixel position of the top of panel i (0 is the top of the chart).
    int PanelTop(int panel) const;
    void setPanelTop(int panel, int pixels);
    // The control takes a new size; panels placed by pixel keep their share of the plot's height.
    void Resize(int width, int height);
    // False when the name is taken or the panel does not exist.
    bool AddSeries(const QString& name, int type, int panel);
    bool RemoveSeries(const QString& name);  // a study's key removes the study with its series
    bool HasSeries(const QString& name) const { return findSeries(name) >= 0; }
    int SeriesType(const QString& name) const;  // 0 for a missing series
    void setSeriesType(const QString& name, int type);
    int GetPanelBySeriesName(const QString& name) const;  // -1 when missing
    std::vector<QString> SeriesNames() const;

    std::uint32_t SeriesColor(const QString& name) const;
    void setSeriesColor(const QString& name, std::uint32_t color);
    void SeriesUpDownColors(const QString& name, std::uint32_t up, std::uint32_t down);
    std::pair<std::uint32_t, std::uint32_t> seriesUpDownColors(const QString& name) const;
    // Whether the series was given its up and down colours (SeriesUpDownColors): a study line is
    // then drawn rising in the one and falling in the other instead of in its line colour.
    bool seriesTwoColours(const QString& name) const;
    int SeriesWeight(const QString& name) const;
    void setSeriesWeight(const QString& name, int width);
    bool SeriesVisible(const QString& name) const;
    void setSeriesVisible(const QString& name, bool visible);
    bool SeriesFlag(const QString& name) const;
    void setSeriesFlag(const QString& name, bool on);
    bool SeriesSelectable(const QString& name) const;
    void setSeriesSelectable(const QString& name, bool on);

    // ---- Values
    // The handle of a series; an empty handle when the chart has none of that name.
    SeriesHandle FindSeries(const QString& name) const;
    bool HasSeries(SeriesHandle series) const { return live(series) != nullptr; }
    double GetValue(const QString& series, int record) const;
    double GetValue(SeriesHandle series, int record) const;
    // Room for this many records in the dates and the series that are not studies, so that a
    // build of a known number of bars grows nothing as it goes.
    void ReserveRecords(int records);
    // One more point: into the record that carries `date` after the series' last point, or the
    // record covering `date` there; when the series already reaches the newest record, a new record
    // at the end whatever the date (several bricks may share one date), except that a series other
    // than a price series writes a date the records already cover into that record. Nothing for a
    // missing series.
    void AppendValue(const QString& series, double date, double value);
    void AppendValue(SeriesHandle series, double date, double value);
    // Replaces the value of the record with that date (the newest of several), or of the record
    // covering it. False when the series is missing or the date lies before the first record.
    bool EditValue(const QString& series, double date, double value);
    bool SetValueAtRecord(const QString& series, int record, double value);
    bool SetValueAtRecord(SeriesHandle series, int record, double value);
    // Moves the newest record to `date` with its values (a Renko brick in progress that goes on as
    // the next bar's). False without records, or when the date lies before the record before it.
    bool RedateNewestRecord(double date);
    // Takes off the newest record with its value in every series, so that a run over the records
    // meets the one before it as the newest. False without records.
    bool DropNewestRecord();
    // Folds a live value into the newest bar when its bucket covers `date`, else starts exactly one
    // new record: an intraday bar dated at the start of its interval's step (steps counted from the
    // day's session open), a longer one at the start of the tick's minute. On a price series (".open", ".high",
    // ".low", ".close") the bar's open, high, low and close follow; on ".volume" the value adds to
    // the bar volume; any other series takes the value.
    void TickAppend(const QString& series, double date, double value);
    void TickAppend(SeriesHandle series, double date, double value);
    // The date of the bar a live tick at `date` opens, and whether a tick at `date` opens a bar
    // after the one dated `barDate` (the rules of TickAppend, for a bar kept off the records).
    double TickBarDate(double date) const;
    bool TickOpensBarAfter(double date, double barDate) const;

    // The values of records 1..n of a series for readers that walk many records (the view): n may
    // fall short of RecordCount, and empty records hold NaN. Empty for a missing series. Valid
    // until the series or the records change.
    std::span<const double> SeriesData(const QString& series) const;
    std::span<const double> SeriesData(SeriesHandle series) const;
    // The highest and the lowest value of each block of kBlockRecords records of a price series
    // (block k holds records k * kBlockRecords + 1 on), an empty record counting as NoValue, as
    // GetValue reads it; kept as the series is written, so a walk over many records can pass a
    // whole block with one comparison. Empty for other series. Valid until the series changes.
    static constexpr int kBlockRecords = 64;
    std::span<const double> SeriesBlockMax(SeriesHandle series) const;
    std::span<const double> SeriesBlockMin(SeriesHandle series) const;

    double GetVisibleMaxValue(const QString& series) const;  // 0 when nothing is visible
    double GetVisibleMinValue(const QString& series) const;
    double GetMaxValue(const QString& series) const;  // over all records
    double GetMinValue(const QString& series) const;

    // ---- Studies
    bool AddIndicatorSeries(int type, const QString& key, int panel, bool userParameters);
    int GetIndicatorCountByType(int type) const;
    void IndicatorParamText(const QString& key, int number, const QString& text);
    void IndicatorParamValue(const QString& key, int number, double value);
    int IndicatorParamCount(const QString& key) const;
    const ChartStudy* study(const QString& key) const;

    // ---- Objects
    // A line object of kind 604 in the current LineColor.
    void AddLineObject(int panel, double value1, int record1, double value2, int record2,
                       const QString& name);
    void AddStaticText(int panel, const QString& text, const QString& name, std::uint32_t color,
                       bool selectable, int x, int y);
    // A picture marker, kind 505.
    void AddSymbolObject(int panel, double value, int record, const QString& pictureFile, const QString& name,
                         const QString& text);
    // A built-in symbol: its kind is the symbol type (1 buy, 2 sell, 5, 6, 7 exit).
    void AddBuiltInSymbol(int panel, double value, int record, int symbolType, const QString& name,
                          const QString& text);
    // The trader's drawings: text, trend line and line studies (kind 504, 604, 504) waiting to
    // be placed by the view; the model records them at the given points.
    void AddUserDefinedText(int panel, double value, int record, const QString& text, const QString& name);
    void AddUserTrendLine(const QString& name);
    void DrawLineStudy(int studyType, const QString& name);
    // A line study placed between two points: a drawing (kind 504) that keeps its study type, so
    // that saved drawings bring it back as the same study.
    void AddLineStudy(int studyType, int panel, double value1, int record1, double value2, int record2,
                      const QString& name);
    QString pendingUserTool() const { return pendingTool_; }
    int pendingLineStudy() const { return pendingStudyType_; }
    void clearPendingUserTool();

    bool RemoveObject(int kind, const QString& name);  // harmless when missing
    void ClearDrawings();                              // every drawn object
    int GetObjectCount(int kind) const;
    const ChartObject* object(int kind, const QString& name) const;
    bool SetObjectPosition(int kind, const QString& name, int record1, double value1, int record2,
                           double value2);
    void ObjectSelectable(int kind, const QString& name, bool selectable);
    void ObjectLineStyle(int kind, const QString& name, int style);
    void ObjectAttributeA(int kind, const QString& name, int value);
    void ObjectAttributeB(int kind, const QString& name, int value);
    // One ObjectEnumerated event per object before it returns: the series that are not price
    // series (studies 497, other series 502) in the order they were added, then the drawn objects
    // in the order they were added. The number is the object's panel.
    void EnumerateObjects();
    std::vector<const ChartObject*> objects() const;

    // ---- View
    int FirstVisibleRecord() const;
    int LastVisibleRecord() const;
    void setFirstVisibleRecord(int record);  // may be negative
    void setLastVisibleRecord(int record);
    // At most INT_MAX, however far apart the two ends were set.
    int DisplayedRecordCount() const;
    void setDisplayedRecordCount(int count);
    void ScrollLeft(int records);
    void ScrollRight(int records);
    void ZoomIn(int records);
    void ZoomOut(int records);
    void ResetZoom();
    // The trader marks the area to zoom to on the view; the view then calls ZoomToRange.
    void ZoomUserDefined() { zoomAreaPending_ = true; }
    bool zoomAreaPending() const { return zoomAreaPending_; }
    void ZoomToRange(int first, int last);
    // Blank room a view may show beyond either end of the records, in records (at least this many,
    // or as many as the records when they are more): a view range read from a file that reaches
    // further, or runs backwards, is not used and the chart shows all its records.
    static constexpr int kViewMarginRecords = 300;

    // Value scales.
    void AddValueScaleMark(const QString& series, double value);
    void ClearValueScaleMarks(int panel);
    std::vector<std::pair<double, QString>> valueScaleMarks(int panel) const;
    void FixValueScale(int panel, double max, double min);
    void ResetValueScale(int panel);
    bool valueScaleFixed(int panel) const;
    // The value range panel i shows: its fixed scale, else its series over the visible records.
    std::pair<double, double> panelValueRange(int panel) const;

    // Pixel mapping of the plot (value scale on the right, RightDrawingSpacePixels before it; the
    // time axis under the last panel).
    static constexpr int kValueScaleWidth = 64;
    static constexpr int kTimeAxisHeight = 18;
    // The smallest plot, in pixels each way, that Resize takes as a real size.
    static constexpr int kMinimumPlotSize = 40;
    // The pixel row where the last panel ends and the time axis begins.
    int PlotBottom() const { return std::max(Height - kTimeAxisHeight, 1); }
    int GetXPixel(int record) const;
    int GetYPixel(double value) const;  // in the price panel
    int GetYPixel(int panel, double value) const;
    double GetValueByPixel(int y) const;  // the price panel's value at pixel row y

    // Redraw: the view repaints on the Updated event.
    void Update();
    std::uint64_t revision() const { return revision_; }

    // ---- Layout, objects and data as our own JSON
    enum JsonPart : unsigned { Layout = 1, Objects = 2, Data = 4, Everything = 7 };
    QJsonObject toJson(unsigned parts) const;
    // Replaces what `parts` names; false (and nothing changed) when the text is not a chart of ours.
    bool fromJson(const QJsonObject& json, unsigned parts);

private:
    struct Series {
        QString name;
        int type = ChartSeriesType::Line;
        int panel = 0;
        int field = 0;               // price field: 0 none, 1 open, 2 high, 3 low, 4 close, 5 volume
        std::vector<double> values;  // values[k] is record k + 1; NaN where it holds nothing
        std::uint32_t color = 0;
        std::uint32_t upColor = 65280;
        std::uint32_t downColor = 255;
        bool twoColours = false;  // up and down colours given (SeriesUpDownColors)
        int weight = 1;
        bool visible = true;
        bool flag = true;
        bool selectable = true;
        int study = -1;  // the study whose output this series is
        // A price series' siblings of the same prefix by field (open..close), for live ticks.
        Series* bar[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
        // Price series: the extremes of each block of kBlockRecords values (SeriesBlockMax).
        std::vector<double> blockMax;
        std::vector<double> blockMin;
    };
    // Series names match without regard to case; the index hashes and compares them so without
    // making a lower-case copy per lookup.
    struct NameHash {
        std::size_t operator()(const QString& name) const noexcept;
    };
    struct NameEqual {
        bool operator()(const QString& a, const QString& b) const noexcept {
            return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
        }
    };
    struct Panel {
        int top = -1;  // -1: laid out evenly
        bool fixed = false;
        double fixedMax = 0;
        double fixedMin = 0;
        std::vector<std::pair<double, QString>> marks;
    };
    struct StudyState {
        ChartStudy def;
        std::vector<QString> outputs;  // series names, main first
        std::uint64_t computedAt = 0;
    };
    struct ObjectSlot {
        ChartObject object;
        bool alive = true;
    };
    // An object's key: its kind and its name (object names match exactly). Looked up through a
    // view of the caller's name, so that finding an object copies and builds no text.
    struct ObjectKey {
        int kind;
        QString name;
    };
    struct ObjectKeyView {
        int kind;
        const QString& name;
    };
    struct ObjectKeyHash {
        using is_transparent = void;
        std::size_t operator()(const ObjectKey& k) const noexcept { return of(k.kind, k.name); }
        std::size_t operator()(const ObjectKeyView& k) const noexcept { return of(k.kind, k.name); }
        static std::size_t of(int kind, const QString& name) noexcept {
            return qHash(name, static_cast<std::size_t>(kind) * 0x9E3779B97F4A7C15ULL);
        }
    };
    struct ObjectKeyEqual {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const noexcept {
            return a.kind == b.kind && a.name == b.name;
        }
    };
    // The series names looked up last, each with its series while no series has gone since: a
    // caller naming the same series tick after tick finds it by comparing the name (usually the
    // very same text) instead of hashing it case-blind.
    struct RecentName {
        QString name;
        Series* series = nullptr;
        std::uint64_t generation = 0;
    };

    int findSeries(const QString& name) const;
    Series* live(SeriesHandle h) const { return h.generation_ == seriesGeneration_ ? h.series_ : nullptr; }
    void linkPriceSeries();
    void appendTo(Series& s, double date, double value);
    bool editAt(Series& s, double date, double value);
    double valueOf(const Series& s, int record) const;
    void tickInto(Series& s, double date, double value);
    qint64 stepStartOf(double date) const;
    static void noteBlock(Series& s, std::size_t index, double value, bool overwrote);
    static void rebuildBlocks(Series& s);
    std::span<const double> dataOf(const Series& s) const;
    Series* seriesPtr(const QString& name);
    const Series* seriesPtr(const QString& name) const;
    void rebuildSeriesIndex();
    void writeAt(Series& s, int record, double value);
    void touchData() { ++dataRevision_; }
    void refreshStudy(int studyIndex) const;
    // The line colour a study's series starts with: one of a few shades by `shade`, apart from the
    // chart's background.
    std::uint32_t studyColour(int shade) const;
    double seriesExtreme(const QString& series, int first, int last, bool highest) const;
    void refreshStudyOf(const Series& s) const;
    bool isPriceSeries(const Series& s) const;
    ChartObject* objectPtr(int kind, const QString& name);
    ChartObject& placeObject(int kind, const QString& name);
    void compactObjects();
    int findRecordForDate(double date, int from) const;
    QString priceSuffixOf(const QString& name) const;
    int plotLeft() const { return 0; }
    int plotRight() const;
    int panelBottom(int panel) const;

    Events events_;
    ChartStudyEngine engine_;
    int barInterval_ = 5;
    int sessionOpenSeconds_ = 9 * 3600 + 15 * 60;
    std::vector<double> dates_;
    std::vector<std::unique_ptr<Series>> series_;
    std::unordered_map<QString, int, NameHash, NameEqual> seriesIndex_;  // name -> position in series_
    std::uint64_t seriesGeneration_ = 1;  // moves on whenever a series goes: old handles retire
    mutable std::array<RecentName, 4> recentNames_;
    mutable std::size_t recentNext_ = 0;
    mutable std::vector<double> studyScratch_;  // where a study's stray output goes
    std::vector<Panel> panels_;
    mutable std::vector<StudyState> studies_;
    std::vector<ObjectSlot> objectSlots_;                   // in insertion order; removed ones are holes
    std::unordered_map<ObjectKey, std::size_t, ObjectKeyHash, ObjectKeyEqual> objectIndex_;  // -> slot
    std::unordered_map<int, int> objectCounts_;
    std::size_t objectHoles_ = 0;
    bool viewSet_ = false;
    int firstVisible_ = 0;
    int lastVisible_ = 0;
    bool zoomAreaPending_ = false;
    QString pendingTool_;
    int pendingStudyType_ = -1;
    std::uint64_t revision_ = 0;
    std::uint64_t dataRevision_ = 1;
};

}  // namespace zentor
