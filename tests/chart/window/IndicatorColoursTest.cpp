/*
 * Checks how stored or default colours reach the indicators on a chart. The study table names the
 * colour slots, IndicatorIni keeps their values in the settings file, and GetIndicatorSettings
 * matches the chart's indicators to the table and colours their series. The chart tests first add
 * indicators in a marker colour, then run GetIndicatorSettings on the window, and last compare
 * each series with the marker or the expected colour.
 */
#include "chart/window/IndicatorColours.h"

#include "tests/chart/window/ChartLinesFixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QSet>

namespace zentor {
namespace {

using test::ChartLinesFixture;
using test::TempRoot;

// Colours hold blue in the high byte and red in the low one, the reverse of the usual RGB
// notation.
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kRed = 0x0000FF;
// Differs from the default colours, so a series that still has it was not touched.
constexpr std::uint32_t kUnset = 0x123456;

// A chart window whose indicators start in a known colour. Add the indicators before calling
// GetIndicatorSettings, which colours what is on the chart at that moment.
class IndicatorChart : public ChartLinesFixture {
public:
    // An indicator under `name` with companion series; every colour starts as kUnset.
    void indicator(const QString& name, std::initializer_list<const char*> companions = {}) {
        // Every indicator gets the same study number 1, whatever its name, so a correct colour can
        // only come from the name. A failed ASSERT leaves this helper, but the calling test goes
        // on.
        ASSERT_TRUE(chart().AddIndicatorSeries(1, name, 0, false));
        paint(name);
        for (const char* suffix : companions) {
            // The suffix brings its own leading space, as in " Top", and is joined to the name
            // exactly as given, trailing spaces included.
            chart().AddSeries(name + QLatin1String(suffix), ChartSeriesType::Line, 0);
            paint(name + QLatin1String(suffix));
        }
    }
    std::uint32_t colour(const QString& series) const { return window->StockChart.SeriesColor(series); }
    std::pair<std::uint32_t, std::uint32_t> upDown(const QString& series) const {
        return window->StockChart.seriesUpDownColors(series);
    }

private:
    void paint(const QString& series) {
        // The line colour and the up and down colours are kept apart, so both are painted; a test
        // can then tell which of them a study changed.
        chart().setSeriesColor(series, kUnset);
        chart().SeriesUpDownColors(series, kUnset, kUnset);
    }
};

TEST(IndicatorStudies, EveryKeyOnceAndStudiesFoundByExactName) {
    QSet<QString> keys;
    int slots = 0;
    for (const IndicatorStudy& study : indicatorStudies()) {
        // Compares addresses: the search must return this very entry, so a second study of the
        // same name would fail here.
        EXPECT_EQ(findIndicatorStudy(QString::fromLatin1(study.name)), &study);
        for (const IndicatorSlot& slot : study.slots) {
            // A slot without a key is not stored in the file, so it does not count.
            if (slot.key == nullptr) continue;
            ++slots;
            keys.insert(QString::fromLatin1(slot.key));
        }
    }
    // This comes to 9 + 38 = 47 keys. The set below must be just as large, because two slots with
    // one key would overwrite each other's colour in the file.
    EXPECT_EQ(slots, 3 * 3 + 19 * 2);  // three studies of three slots, the rest of two
    EXPECT_EQ(keys.size(), slots);
    EXPECT_EQ(findIndicatorStudy(u"macd"), nullptr);
    // The search itself does not trim; GetIndicatorSettings accepts names with trailing spaces
    // because it trims them before matching.
    EXPECT_EQ(findIndicatorStudy(u"MACD "), nullptr);
}

TEST(GetIndicatorSettings, NoFileGivesTheDefaultColours) {
    IndicatorChart f;
    f.indicator(QStringLiteral("Bollinger Bands"), {" Top", " Bottom"});
    f.indicator(QStringLiteral("High/Low Bands"), {" Top", " Bottom"});
    f.indicator(QStringLiteral("MACD"), {" Signal"});
    f.indicator(QStringLiteral("Stochastic Oscillator"), {" %D", " %K"});
    f.indicator(QStringLiteral("MACD Histogram"));
    f.indicator(QStringLiteral("Parabolic SAR"));
    f.indicator(QStringLiteral("Relative Strength Index"));
    GetIndicatorSettings(*f.window);

    struct LineCase {
        const char* series;
        std::uint32_t colour;
    };
    // Three-slot studies colour the middle line blue, the top green and the bottom red. Those with
    // two lines use blue and red.
    const LineCase lines[] = {
        {"Bollinger Bands", kBlue},
        {"Bollinger Bands Top", kGreen},
        {"Bollinger Bands Bottom", kRed},
        {"High/Low Bands", kBlue},
        {"High/Low Bands Top", kGreen},
        {"High/Low Bands Bottom", kRed},
        {"MACD", kBlue},
        {"MACD Signal", kRed},
        {"Stochastic Oscillator %D", kBlue},
        {"Stochastic Oscillator %K", kRed},
        {"Stochastic Oscillator", kUnset},  // the stochastic's own series takes no colour
    };
    for (const LineCase& c : lines) EXPECT_EQ(f.colour(QString::fromLatin1(c.series)), c.colour) << c.series;

    struct UpDownCase {
        const char* series;
        std::uint32_t up;
        std::uint32_t down;
    };
    // These studies take their colours as an up and down pair instead of a line colour.
    const UpDownCase upDowns[] = {
        {"MACD Histogram", kGreen, kRed},
        {"Parabolic SAR", kGreen, kRed},
        {"Relative Strength Index", kRed, kRed},
        {"Bollinger Bands", kUnset, kUnset},  // a line study keeps its up and down colours
    };
    for (const UpDownCase& c : upDowns) {
        EXPECT_EQ(f.upDown(QString::fromLatin1(c.series)), std::make_pair(c.up, c.down)) << c.series;
    }

    const ChartObjectListState& list = f.window->objectList;
    // Seven indicators were on the chart, yet the window's object list ends with one entry and
    // with its filter and count at 0.
    EXPECT_EQ(list.ChartObjectList.size(), 1u);
    EXPECT_EQ(list.ChartObjectFilter, 0);
    EXPECT_EQ(list.ChartObjectCount, 0);
}

TEST(GetIndicatorSettings, NamesAreTrimmedButMatchedWithCase) {
    IndicatorChart f;
    // The values 1, 2 and 3 are none of the defaults, so finding them on the chart shows that they
    // came from the file.
    IndicatorIni(f.temp.root()).write(*findIndicatorStudy(u"Bollinger Bands"), {{1, 2, 3}});
    f.indicator(QStringLiteral("Bollinger Bands  "), {" Top"});
    f.indicator(QStringLiteral("bollinger bands"), {" Top"});
    GetIndicatorSettings(*f.window);
    EXPECT_EQ(f.colour(QStringLiteral("Bollinger Bands  ")), 1u);
    EXPECT_EQ(f.colour(QStringLiteral("Bollinger Bands   Top")), 2u);  // the untrimmed name's companion
    EXPECT_EQ(f.colour(QStringLiteral("bollinger bands")), kUnset);
    EXPECT_EQ(f.colour(QStringLiteral("bollinger bands Top")), kUnset);
}

TEST(GetIndicatorSettings, LeavesTheChartsOwnEnumerationHandlerInPlace) {
    IndicatorChart f;
    int calls = 0;
    // The handler must stay silent while the settings are applied, yet the MACD still has to turn
    // blue. The explicit enumeration at the end then shows that the handler is still attached.
    f.chart().events().ObjectEnumerated = [&calls](const QString&, int, int) { ++calls; };
    f.indicator(QStringLiteral("MACD"));
    GetIndicatorSettings(*f.window);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(f.colour(QStringLiteral("MACD")), kBlue);
    f.chart().EnumerateObjects();
    EXPECT_GT(calls, 0);
}

TEST(IndicatorIni, WritesEveryStoredSlotOfTheStudyAndMakesTheFolder) {
    ChartLinesFixture f;
    // Without the folder the first write can only succeed by making it.
    QDir(f.temp.root().settingsDir()).removeRecursively();
    const IndicatorIni ini(f.temp.root());

    const IndicatorStudy& bands = *findIndicatorStudy(u"Bollinger Bands");
    ASSERT_TRUE(ini.write(bands, {{10, 20, 30}}));
    EXPECT_EQ(ini.read(bands), (IndicatorColours{10, 20, 30}));

    // A two-slot study stores no first colour.
    const IndicatorStudy& rsi = *findIndicatorStudy(u"Relative Strength Index");
    // The 99 is given for the slot that has no key, so it is dropped on writing and comes back as
    // no value; 40 and 50 make the round trip.
    ASSERT_TRUE(ini.write(rsi, {{99, 40, 50}}));
    EXPECT_EQ(ini.read(rsi), (IndicatorColours{std::nullopt, 40, 50}));
    // Reads the raw file as well, because the key text is what existing settings files are matched
    // by.
    const QByteArray file = TempRoot::readAll(ini.path());
    EXPECT_TRUE(file.contains("Relative Strength Index Positive=40"));
    EXPECT_FALSE(file.contains("=99"));

    const IndicatorStudy& macd = *findIndicatorStudy(u"MACD");
    // The file exists by now but holds nothing for this study, so its defaults come back: 16711680
    // is 0xFF0000, blue, and 255 is red.
    EXPECT_EQ(ini.read(macd), (IndicatorColours{std::nullopt, 16711680, 255}));
    EXPECT_EQ(QString::fromLatin1(macd.captions[1]), QStringLiteral("MACD"));
}

}  // namespace
}  // namespace zentor
