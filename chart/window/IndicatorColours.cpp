/*
 * Colours the indicator series of a chart from the settings file and lets callers read and write
 * those colours per study. A constant table gives each study its settings keys, default colours
 * and series suffixes. GetIndicatorSettings has the chart enumerate its indicator series into the
 * window's object list, copies the list, matches each name against the table and colours the
 * matches. The object list is shared window state, so it is reset before and after, and the
 * chart's enumeration handler is swapped only for the time of the enumeration.
 */
#include "chart/window/IndicatorColours.h"

#include "chart/window/ChartWindow.h"
#include "platform/DataRoot.h"
#include "settings_store/MdlINIReader.h"

#include <QDir>
#include <QFileInfo>

namespace zentor {

namespace {

// Red sits in the lowest byte: 255 is red, 255 * 256 = 65280 green and 255 * 65536 = 16711680
// blue.
constexpr std::int32_t kBlue = 16711680;
constexpr std::int32_t kGreen = 65280;
constexpr std::int32_t kRed = 255;

using C = IndicatorColouring;

// Marks an unused position by its null key, which reading, writing and colouring all test for
// before they use the slot.
constexpr IndicatorSlot noSlot{};
// The key is looked up in the settings file, while the suffix is appended to the study's name to
// find the series on the chart. The two need not match.
constexpr IndicatorSlot slot(const char* key, std::int32_t colour, const char* suffix = "") {
    return {key, colour, suffix};
}

// A study coloured up and down on its one series, slots 2 and 3.
constexpr IndicatorStudy upDown(const char* name, const char* positive, std::int32_t up, const char* negative,
                                std::int32_t down, std::array<const char*, 3> captions) {
    // The empty first slot keeps the two colours at indexes 1 and 2, where colourStudy reads them.
    return {name, C::UpDown, {noSlot, slot(positive, up), slot(negative, down)}, captions};
}

// Names must equal the chart's series names exactly, or the study is not found. Keys can differ
// from the name, as with "Williams %R" and "Williams Positive". MACD leaves slot 0 empty and
// colours its main series through slot 1, which has no suffix.
constexpr std::array<IndicatorStudy, kIndicatorStudyCount> kStudies = {{
    {"Bollinger Bands",
     C::Lines,
     {slot("Bollinger Bands", kBlue), slot("Bollinger Bands Top", kGreen, " Top"),
      slot("Bollinger Bands Bottom", kRed, " Bottom")},
     {"Bollinger Bands", "Top Bands", "Bottom Bands"}},
    upDown("Commodity Channel Index", "Commodity Channel Index Positive", kRed,
           "Commodity Channel Index Negative", kRed,
           {"Commodity.", "Positive Commodity.", "Negative Commodity"}),
    {"Directional Movement System",
     C::Lines,
     {slot("Directional Movement System", kBlue), slot("Directional Movement System DI+", kGreen, " DI+"),
      slot("Directional Movement System DI-", kRed, " DI-")},
     {"ADX", "DMI+", "DMI-"}},
    upDown("Exponential Moving Average", "Exponential Moving Average Positive", kRed,
           "Exponential Moving Average Negative", kRed, {"EMA", "Positive EMA", "Negative EMA"}),
    {"High/Low Bands",
     C::Lines,
     {slot("High/Low Bands", kBlue), slot("High/Low Bands Top", kGreen, " Top"),
      slot("High/Low Bands Bottom", kRed, " Bottom")},
     {"High/Low Bands", "Top Bands", "Bottom Bands"}},
    {"MACD",
     C::Lines,
     {noSlot, slot("MACD", kBlue), slot("MACD Signal", kRed, " Signal")},
     {"MACD", "MACD", "MACD Signal"}},
    upDown("MACD Histogram", "MACD Histogram Positive", kGreen, "MACD Histogram Negative", kRed,
           {"MACD Histogram", "Positive Hist.", "Negative Hist."}),
    upDown("Momentum Oscillator", "Momentum Oscillator Positive", kRed, "Momentum Oscillator Negative", kRed,
           {"Momentum.", "Positive Momentum.", "Negative Momentum."}),
    upDown("Money Flow Index", "Money Flow Index Positive", kRed, "Money Flow Index Negative", kRed,
           {"Money Flow.", "Positive MFI", "Negative MFI"}),
    upDown("On Balance Volume", "On Balance Volume Positive", kRed, "On Balance Volume Negative", kRed,
           {"OBV", "Positive OBV", "Negative OBV"}),
    upDown("Parabolic SAR", "Parabolic SAR Positive", kGreen, "Parabolic SAR Negative", kRed,
           {"SAR", " Positive P.SAR", "Negative P.SAR"}),
    upDown("Price ROC", "Price ROC Positive", kRed, "Price ROC Negative", kRed,
           {"Price ROC", "Positive P.ROC", "Negative P.ROC"}),
    upDown("Rainbow Oscillator", "Rainbow Oscillator Positive", kRed, "Rainbow Oscillator Negative", kRed,
           {"Rainbow.", "Positive Rainbow.", "Negative Rainbow"}),
    upDown("Relative Strength Index", "Relative Strength Index Positive", kRed,
           "Relative Strength Index Negative", kRed, {"RSI", "Positive RSI", "Negative RSI"}),
    upDown("Simple Moving Average", "Simple Moving Average Positive", kRed, "Simple Moving Average Negative",
           kRed, {"SMA", "Positive SMA", "Negative SMA"}),
    {"Stochastic Momentum Index",
     C::Lines,
     {noSlot, slot("Stochastic Momentum Index D", kBlue, " %D"),
      slot("Stochastic Momentum Index K", kRed, " %K")},
     {"Stochastic.", "%D Stochastic.Index", "%K Stochastic.Index"}},
    {"Stochastic Oscillator",
     C::Lines,
     {noSlot, slot("Stochastic Oscillator D", kBlue, " %D"), slot("Stochastic Oscillator K", kRed, " %K")},
     {"Stochastic.", "%D Stochastic.", "%K Stochastic."}},
    upDown("Time Series Moving Average", "Time Series Moving Average Positive", kRed,
           "Time Series Moving Average Negative", kRed, {"TSMA", "Positive TSMA", "Negative TSMA"}),
    upDown("Ultimate Oscillator", "Ultimate Oscillator Positive", kRed, "Ultimate Oscillator Negative", kRed,
           {"Ultimate.", "Positive Ultimate.", "Negative Ultimate"}),
    upDown("Volume Oscillator", "Volume Oscillator Positive", kRed, "Volume Oscillator Negative", kRed,
           {"Volume.", "Positive Volume.", "Negative Volume."}),
    upDown("Volume ROC", "Volume ROC Positive", kRed, "Volume ROC Negative", kRed,
           {"Volume ROC", "Positive Vol ROC", "Negative Vol ROC"}),
    upDown("Williams %R", "Williams Positive", kRed, "Williams Negative", kRed,
           {"Williams %R", "Positive W%R", "Negative W%R"}),
}};

// The chart control's enumeration fills the object list while this is in force; the handler that
// was there before comes back afterwards.
class IndicatorEnumeration {
public:
    // The old handler is copied in the initialiser list, before the body replaces it. The new one
    // holds a reference to the window's list, so the window must outlive this object.
    explicit IndicatorEnumeration(ChartWindow& window)
        : window_(window), previous_(window.StockChart.events().ObjectEnumerated) {
        ChartObjectListState& list = window_.objectList;
        window_.StockChart.events().ObjectEnumerated = [&list](const QString& name, int number, int kind) {
            // A filter of 0 lets every kind through.
            if (list.ChartObjectFilter != 0 && kind != list.ChartObjectFilter) return;
            list.ChartObjectList.push_back(ChartObjectEntry{name, number, kind});
            // The blank entry at index 0 is not counted: after three series the list holds four
            // entries and the count is 3, which is also the last valid index.
            list.ChartObjectCount = static_cast<std::int32_t>(list.ChartObjectList.size()) - 1;
        };
    }
    // Being in the destructor, this also runs when the enumeration throws, so the temporary
    // handler does not stay installed.
    ~IndicatorEnumeration() { window_.StockChart.events().ObjectEnumerated = std::move(previous_); }
    // A copy would put the old handler back a second time, at the wrong moment.
    IndicatorEnumeration(const IndicatorEnumeration&) = delete;
    IndicatorEnumeration& operator=(const IndicatorEnumeration&) = delete;

private:
    ChartWindow& window_;
    std::function<void(const QString&, int, int)> previous_;
};

// Leaves one blank entry, so real objects start at index 1 and a count of 0 means none.
void resetObjectList(ChartObjectListState& list, std::int32_t filter) {
    list.ChartObjectFilter = filter;
    list.ChartObjectCount = 0;
    list.ChartObjectList.assign(1, ChartObjectEntry{});
}

void colourStudy(ZentorChartX& chart, const IndicatorIni& ini, const IndicatorStudy& study,
                 const QString& name) {
    if (study.colouring == IndicatorColouring::UpDown) {
        // Both values can be dereferenced below because upDown() gives slots 1 and 2 a key. A new
        // UpDown row must do the same, or the optionals would be empty.
        const auto up = ini.readSlot(study, 1);
        const auto down = ini.readSlot(study, 2);
        if (chart.HasSeries(name)) {
            chart.SeriesUpDownColors(name, static_cast<std::uint32_t>(*up),
                                     static_cast<std::uint32_t>(*down));
        }
        return;
    }
    for (int s = 0; s < 3; ++s) {
        const IndicatorSlot& slot = study.slots[static_cast<std::size_t>(s)];
        // Skipping empty slots also guarantees that readSlot returns a value for the dereference
        // below.
        if (slot.key == nullptr) continue;
        // For the study "MACD", slot 2 gives "MACD Signal". A series the chart doesn't have is
        // passed over, so a study with only some of its lines is still coloured.
        const QString series = name + QLatin1String(slot.suffix);
        const auto colour = ini.readSlot(study, s);
        if (chart.HasSeries(series)) chart.setSeriesColor(series, static_cast<std::uint32_t>(*colour));
    }
}

}  // namespace

const std::array<IndicatorStudy, kIndicatorStudyCount>& indicatorStudies() { return kStudies; }

// Compared exactly and with case; callers trim the name first if it may carry blanks. The pointer
// refers to the constant table and stays valid.
const IndicatorStudy* findIndicatorStudy(QStringView name) {
    for (const IndicatorStudy& study : kStudies) {
        if (name == QLatin1String(study.name)) return &study;
    }
    return nullptr;
}

IndicatorIni::IndicatorIni(const DataRoot& root)
    : path_(root.path(QStringLiteral("\\settings\\Indicator.ini"))) {}

// Slots count from 0 to 2. An empty result means the slot is out of range or unused, not that the
// file lacks the key: for that case the default colour is handed to the reader.
std::optional<std::int32_t> IndicatorIni::readSlot(const IndicatorStudy& study, int slot) const {
    if (slot < 0 || slot > 2) return std::nullopt;
    const IndicatorSlot& s = study.slots[static_cast<std::size_t>(slot)];
    if (s.key == nullptr) return std::nullopt;
    return MdlINIReader::ReadIniInt(kIndicatorsSection, QLatin1String(s.key), path_, s.defaultColour);
}

// Unused slots come back empty, and write() skips empty ones, so a result can be passed straight
// back.
IndicatorColours IndicatorIni::read(const IndicatorStudy& study) const {
    return {readSlot(study, 0), readSlot(study, 1), readSlot(study, 2)};
}

// An empty colour leaves its key in the file as it was. One failed value does not stop the others,
// so false can mean that some colours were stored.
bool IndicatorIni::write(const IndicatorStudy& study, const IndicatorColours& colours) const {
    // The folder is created first if needed; if that fails, nothing is written.
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
    bool allWritten = true;
    for (std::size_t s = 0; s < 3; ++s) {
        const IndicatorSlot& slot = study.slots[s];
        if (slot.key == nullptr || !colours[s]) continue;
        if (MdlINIReader::WriteIniValue(kIndicatorsSection, QLatin1String(slot.key), *colours[s], path_) ==
            0) {
            allWritten = false;
        }
    }
    return allWritten;
}

void GetIndicatorSettings(ChartWindow& window) {
    ChartObjectListState& list = window.objectList;
    resetObjectList(list, ChartObjectKind::IndicatorSeries);
    {
        // The inner block ends the object's life right after the enumeration, so the former
        // handler is back before any series is coloured.
        IndicatorEnumeration enumeration(window);
        window.StockChart.EnumerateObjects();
    }
    const IndicatorIni ini(window.services().root);
    // A copy: the list is the window's and must be empty again whatever happens below.
    const std::vector<ChartObjectEntry> found = list.ChartObjectList;
    // Starts at 1 to pass over the blank entry.
    for (std::size_t i = 1; i < found.size(); ++i) {
        const QString& name = found[i].Name;
        // Only the lookup uses the trimmed name; colouring gets the chart's own spelling, which
        // its series are found by. A companion such as "MACD Signal" has no row and is skipped
        // here, as it gets its colour through "MACD".
        if (const IndicatorStudy* study = findIndicatorStudy(name.trimmed())) {
            colourStudy(window.StockChart, ini, *study, name);
        }
    }
    // Also sets the filter back to 0, so the indicator filter does not linger for the next use of
    // the list.
    resetObjectList(list, 0);
}

}  // namespace zentor
