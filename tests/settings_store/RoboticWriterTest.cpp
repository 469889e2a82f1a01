/*
 * Drives the reading and applying of the robotic settings against real files under a temporary
 * root, and checks what Apply leaves in the two INI files, the tax table, the settings in force,
 * the window boxes and the error log. A test usually reads first, which fills the form and the
 * settings, then changes boxes or fields, applies, and compares the results. Changes must come
 * after the read, because they stand for what a user does to a window that is already filled. The
 * helpers at the top turn an INI file into lines or a map, so that tests can check either the
 * exact order or single keys.
 */
#include "settings_store/RoboticWriter.h"

#include "base/ClsErrorLogs.h"
#include "platform/Basic.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/RobotSettingsForm.h"
#include "settings_store/RoboticReader.h"
#include "settings_store/SettingsStore.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace zentor;

namespace {

// An INI file's lines as "[section] key=value" (names in lower case, as they are matched), in the
// file's order.
std::vector<std::string> iniLines(const QString& path) {
    std::vector<std::string> out;
    QString section;
    const QString text = QString::fromUtf8(test::TempRoot::readAll(path));
    for (QString line : text.split(u'\n', Qt::SkipEmptyParts)) {
        // The text is split at the line feed alone, so trimming also takes off the carriage return
        // that a CRLF file leaves at the end. It strips outer blanks from values as well, so a
        // test that cares about such blanks has to look at the raw text.
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            // Drops the two brackets: "[Alert Colors]" has 14 characters, so 12 are taken from
            // position 1, giving "alert colors".
            section = line.mid(1, line.size() - 2).toLower();
            continue;
        }
        // The first equals sign separates key and value, so a value may itself contain one. Only
        // the section and the key are lowered; the value keeps its case.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        const QString entry =
            "[" + section + "] " + line.left(eq).trimmed().toLower() + "=" + line.mid(eq + 1).trimmed();
        out.push_back(entry.toStdString());
    }
    return out;
}

// Lines joined, so that a failed comparison shows a line-by-line difference.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// Gives the same entries keyed by "[section] key", for lookups where the file's order does not
// matter. If a key occurs twice in the file, the later value replaces the earlier one.
std::map<std::string, std::string> iniMap(const QString& path) {
    std::map<std::string, std::string> out;
    for (const std::string& line : iniLines(path)) {
        // The search finds a separator because iniLines skips lines without one and puts one into
        // each entry it returns.
        const auto eq = line.find('=');
        out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

// Holds one store on a temporary root together with one settings object, its form and the
// square-off flags. GoogleTest builds a new fixture object for each test, so none of these members
// carry over from one test to the next.
class RoboticWriterTest : public ::testing::Test {
protected:
    QString settingsFile(const QString& name) const { return tmp_.path("\\settings\\" + name); }
    // Copies the sample INI files into the settings folder and must run before read(), which would
    // otherwise find no files there. It returns void because ASSERT_TRUE needs that, and a failed
    // assertion ends this helper, not the calling test.
    void useFixture() {
        for (const char* name : {"Robotic.ini", "Charts.ini"}) {
            QFile fixture(QStringLiteral(ZENTOR_SETTINGS_FIXTURES "/") + name);
            ASSERT_TRUE(fixture.open(QIODevice::ReadOnly)) << name;
            test::TempRoot::writeAll(settingsFile(name), fixture.readAll());
        }
    }
    QString errorLog() const {
        return QString::fromLatin1(test::TempRoot::readAll(tmp_.path("\\Logs\\Error.txt")));
    }
    void read() { GetSettingRobotic(settings_, form_, robot_); }
    // Runs Apply on the fixture's members. The callback only records the chart line type and
    // colour it receives, so a test can compare them with what went into Charts.ini.
    RoboticApplyResult apply() {
        return ApplyRoboticSettings(settings_, form_, robot_, squaredOff_,
                                    [this](std::int32_t type, std::int32_t color) {
                                        chartLine_ = {type, color};
                                    });
    }
    // Reads the file again on every call, so the answer reflects the latest Apply. The name must
    // be given in lower case with its section, as in "[trade setting] orderqty add". A key that is
    // absent gives an empty string, just as a key with an empty value does.
    std::string key(const char* sectionAndKey) { return iniMap(settingsFile("Robotic.ini"))[sectionAndKey]; }

    // Members are built in the order declared, and the order matters: the log and the store take
    // the temporary root, the store also takes the clock and the log, and the form takes the
    // settings object.
    test::TempRoot tmp_;
    ManualClock clock_;
    ClsErrorLogs logs_{tmp_.root().root()};
    SettingsStore settings_{tmp_.root(), clock_, logs_};
    RobotSettings robot_;
    RobotSettingsForm form_{robot_, {[](const QString&, bool) {}, {}}};
    SquaredOffFlags squaredOff_;
    // The starting pair differs from the values the tests expect, so a callback that never ran
    // shows up as -99.
    std::pair<std::int32_t, std::int32_t> chartLine_{-99, -99};
};

// Starts with no INI files, so reading yields the defaults and Apply has to create everything. The
// test then compares the full text, reads it back into new objects and expects equal settings.
TEST_F(RoboticWriterTest, ApplyAfterReadingWithoutAFileWritesEveryKeyAndReadsBackTheSameSettings) {
    read();
    const RoboticApplyResult result = apply();
    EXPECT_TRUE(result.ok()) << result.failureMessage().toStdString();
    EXPECT_EQ(result.failedSteps, 0);

    // The complete expected file in the order it is written. Adding, removing, renaming or moving
    // a key in the writer needs the same change here, and a different number of keys also changes
    // the total in the last test.
    const std::vector<std::string> golden = {
        "[integration] api broker name=",
        "[integration] api key=XXXXXXXXXXX",
        "[integration] api secret key=XXXXXXXXXXX",
        "[integration] api userid=XXXXXXXXXXX",
        "[integration] api password=XXXXXXXXXXX",
        "[integration] api data provider=",
        "[integration] api data host=XXXXXXXXXXX",
        "[integration] api data port=XXXXXXXXXXX",
        "[integration] api limite=True",
        "[integration] api limiteact sec=1",
        "[integration] api limite sec=10",
        "[integration] api limiteact 1min=1",
        "[integration] api limite 1min=60",
        "[integration] api limiteact day=0",
        "[integration] api limite day=2000",
        "[integration] api limiteact otr=0",
        "[integration] api limite otr=49",
        "[integration] api limiteact 5min=0",
        "[integration] api limite 5min=3000",
        "[integration] api limiteact api day=0",
        "[integration] api limite api day=86400",
        "[orders default] nse producttype=CNC",
        "[orders default] nse ordertype=MARKET",
        "[orders default] nfo producttype=NRML",
        "[orders default] nfo ordertype=MARKET",
        "[orders default] opt producttype=NRML",
        "[orders default] opt ordertype=MARKET",
        "[orders default] mcx producttype=NRML",
        "[orders default] mcx ordertype=MARKET",
        "[p/l settings] perorderprofit=0",
        "[p/l settings] perorderprofittype=(Rs)",
        "[p/l settings] perorderprofitamount=1200",
        "[p/l settings] perorderrisk=0",
        "[p/l settings] perorderrisktype=(Rs)",
        "[p/l settings] perorderriskamount=1200",
        "[p/l settings] stock profit=0",
        "[p/l settings] stock risk=0",
        "[p/l settings] stock profitamount=2500",
        "[p/l settings] stock riskamount=2500",
        "[p/l settings] net profit=0",
        "[p/l settings] net risk=0",
        "[p/l settings] net profitamount=5000",
        "[p/l settings] net riskamount=5000",
        "[trade setting] net tax=0",
        "[trade setting] dynamic target=1",
        "[trade setting] trial stoploss=1",
        "[trade setting] dynamic exit=1",
        "[trade setting] place order directions=0",
        "[trade setting] no of order managing=10",
        "[trade setting] no of order managing option=1",
        "[trade setting] api failed request counts=1",
        "[trade setting] order target rejected=0",
        "[trade setting] order stoploss rejected=0",
        "[trade setting] order no of target=1",
        "[trade setting] order no of stoploss=1",
        "[trade setting] order target/stoploss ratio=1",
        "[trade setting] order target/stoploss ratio %=25",
        "[trade setting] orderqty increase=0",
        "[trade setting] orderqty increase add=1",
        "[trade setting] orderqty add=1",
        "[trade setting] orderqty increase multiply=0",
        "[trade setting] orderqty multiply=2",
        "[trade setting] orderqty increase stagestart=0",
        "[trade setting] orderqty increase startno=1",
        "[trade setting] orderqty increase stagelimit=0",
        "[trade setting] orderqty increase maxstage=5",
        "[sl management setting] partial booking=1",
        "[sl management setting] partial booking lvl1=50",
        "[sl management setting] order-sl management=1",
        "[sl management setting] order-tgt lvl1=50",
        "[sl management setting] order-tgt lvl2=100",
        "[sl management setting] order-tgt infinite=50",
        "[sl management setting] order-sl lvl1=10",
        "[sl management setting] order-sl lvl2=50",
        "[sl management setting] order-sl infinite=50",
        "[sl management setting] stock-sl management=1",
        "[sl management setting] stock-tgt lvl1=1000",
        "[sl management setting] stock-tgt lvl2=2000",
        "[sl management setting] stock-tgt infinite=1000",
        "[sl management setting] stock-sl lvl1=100",
        "[sl management setting] stock-sl lvl2=1000",
        "[sl management setting] stock-sl infinite=1000",
        "[sl management setting] day-sl management=1",
        "[sl management setting] day-tgt lvl1=2000",
        "[sl management setting] day-tgt lvl2=4000",
        "[sl management setting] day-tgt infinite=2000",
        "[sl management setting] day-sl lvl1=200",
        "[sl management setting] day-sl lvl2=2000",
        "[sl management setting] day-sl infinite=2000",
        "[alert colors] target line type=1",
        "[alert colors] stoploss line type=1",
        "[alert colors] dynamic target line type=1",
        "[alert colors] trial stoploss line type=1",
        "[alert colors] target line=65280",
        "[alert colors] stoploss line=255",
        "[alert colors] dynamictarget line=32768",
        "[alert colors] trialstoploss line=176",
        "[alert colors] positive text=1739525",
        "[alert colors] negative text=255",
        "[alert colors] stoploss text=16711680",
        "[alert colors] others text=-2147483629",
        "[alert colors] startrobot=8454016",
        "[alert colors] stoprobot=12632319",
        "[alert colors] openrobot=16777215",
        "[alert colors] rejected=-2147483636",
        "[alert colors] warning=8454143",
        "[tgt/sl colors] individualsl=15264511",
        "[tgt/sl colors] individualtgt=12648384",
        "[tgt/sl colors] individualmodify=16777152",
        "[account details] nsecash schemes=1",
        "[account details] nsecash brokerage=0.01",
        "[account details] nsecash tax=0.015",
        "[account details] nsefuture schemes=1",
        "[account details] nsefuture brokerage=0.01",
        "[account details] nsefuture tax=0.012",
        "[account details] nseoptions schemes=2",
        "[account details] nseoptions brokerage=20",
        "[account details] nseoptions tax=0.1",
        "[account details] mcxcommoddity schemes=1",
        "[account details] mcxcommoddity brokerage=0.01",
        "[account details] mcxcommoddity tax=0.012",
        "[time setting] cstart time=1",
        "[time setting] cstop new=0",
        "[time setting] cstart 2time=0",
        "[time setting] cstop time=1",
        "[time setting] nsestart time=9:15:00 AM",
        "[time setting] nsestop new order=10:15:00 AM",
        "[time setting] nsestart 2time=1:30:00 PM",
        "[time setting] nsestop time=3:15:00 PM",
        "[time setting] mcxstart time=9:00:00 AM",
        "[time setting] mcxstop new order=11:00:00 PM",
        "[time setting] mcxstart 2time=6:00:00 PM",
        "[time setting] mcxstop time=11:00:00 PM",
    };
    EXPECT_EQ(joined(iniLines(settingsFile("Robotic.ini"))), joined(golden));
    EXPECT_EQ(iniLines(settingsFile("Charts.ini")),
              (std::vector<std::string>{"[chart properties] ltp line type=1",
                                        "[chart properties] ltp line color=16776960"}));
    // The chart has to receive the same type and colour that were just stored in Charts.ini.
    EXPECT_EQ(chartLine_, std::make_pair(1, 16776960));
    // Masks out the owner's bits and expects nothing to remain, so group and others can neither
    // read nor write the file that holds the API credentials.
    EXPECT_EQ(QFile::permissions(settingsFile("Robotic.ini")) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFileDevice::Permissions());
    // Fatal, because the tax table comparison further down reads this file back.
    ASSERT_TRUE(QFile::exists(settingsFile("taxcfg.dat")));

    // Apply is the one step that puts the dynamic target and trailing stop loss in force.
    EXPECT_TRUE(robot_.DynamicTargetOn);
    EXPECT_TRUE(robot_.TrailingStopLossOn);

    // A fresh reading of what was written gives the same settings; only the saved-limits mark,
    // which Apply leaves to the reader, and the two Apply-only switches differ.
    RobotSettings reread;
    RobotSettingsForm rereadForm{reread, {[](const QString&, bool) {}, {}}};
    const TaxTable taxBefore = settings_.taxTable();
    // The table belongs to the store and not to the settings object, so it would survive into the
    // second reading. Emptying it keeps the comparison below from passing on values left in
    // memory.
    settings_.taxTable() = TaxTable{};
    GetSettingRobotic(settings_, rereadForm, reread);
    EXPECT_TRUE(reread.ApiLimitsSaved);
    // Levelling the three known differences lets one comparison of whole objects cover the
    // remaining fields, including fields added later if the equality operator takes them in.
    reread.ApiLimitsSaved = robot_.ApiLimitsSaved;
    reread.DynamicTargetOn = robot_.DynamicTargetOn;
    reread.TrailingStopLossOn = robot_.TrailingStopLossOn;
    EXPECT_TRUE(reread == robot_);
    EXPECT_EQ(settings_.taxTable(), taxBefore);
}

TEST_F(RoboticWriterTest, AFullFileIsWrittenBackKeyForKey) {
    useFixture();
    read();
    // The snapshot has to be taken before the files are removed, since it is the source of the
    // expected values.
    const auto fixture = iniMap(settingsFile("Robotic.ini"));
    const auto fixtureCharts = iniMap(settingsFile("Charts.ini"));
    // With the files gone, Apply must write each key itself. Otherwise a key that the writer
    // forgot would still be there from the fixture and the test would pass.
    ASSERT_TRUE(QFile::remove(settingsFile("Robotic.ini")));
    ASSERT_TRUE(QFile::remove(settingsFile("Charts.ini")));
    const RoboticApplyResult result = apply();
    ASSERT_TRUE(result.ok()) << result.failureMessage().toStdString();

    // What the window itself changes on reading: the always-on API limit, the unsigned per-order
    // amount and the limit order type, which this version does not offer.
    const std::map<std::string, std::string> changed = {
        {"[integration] api limiteact sec", "1"},
        {"[orders default] mcx ordertype", "MARKET"},
        {"[p/l settings] perorderprofitamount", "1.5"},
    };
    // Turns a map into text for a readable difference. Both sides come out sorted by key, so this
    // test checks keys and values but not their order in the file.
    const auto lines = [](const std::map<std::string, std::string>& keys) {
        std::vector<std::string> out;
        for (const auto& [k, v] : keys) out.push_back(k + "=" + v);
        return joined(out);
    };
    std::map<std::string, std::string> expected;
    // Keys of the robotic properties section are left out of the expectation, so the written file
    // must not contain them. The others keep their fixture value unless the table above gives a
    // new one.
    for (const auto& [k, v] : fixture)
        if (!k.starts_with("[robotic properties]")) expected[k] = changed.contains(k) ? changed.at(k) : v;
    EXPECT_EQ(lines(iniMap(settingsFile("Robotic.ini"))), lines(expected));
    EXPECT_EQ(iniMap(settingsFile("Charts.ini")), fixtureCharts);
}

// A corrected entry must agree in three places: the text in the box, the key in the file and the
// number in the settings. Pointers to members let one table drive boxes and fields of the same
// types.
TEST_F(RoboticWriterTest, OrderBoxesAreCorrectedInTheWindowTheFileAndTheField) {
    read();
    // Two typed values per box, each with what the window shows after Apply.
    struct Case {
        FormTextBox RobotSettingsForm::*box;
        const char* key;
        std::int32_t RobotSettings::*field;
        const char* typed[2];
        const char* shown[2];
    };
    using F = RobotSettingsForm;
    using R = RobotSettings;
    // The corrections differ by box. For the ratio, 5 becomes 10 while 12 stays. The multiplier
    // turns both 1 and -3 into 2. The add, start and maximum boxes replace only the zero, by 1, 1
    // and 5, and let the negative entry through unchanged.
    const Case cases[] = {
        {&F::txtOrderTgtAndSLRatio,
         "[trade setting] order target/stoploss ratio %",
         &R::OrderTgtSLRatio,
         {"5", "12"},
         {"10", "12"}},
        {&F::txtOrderNoOfAdd, "[trade setting] orderqty add", &R::OrderQtyAdd, {"0", "-2"}, {"1", "-2"}},
        {&F::txtOrderNoOfMultiply,
         "[trade setting] orderqty multiply",
         &R::OrderQtyMultiply,
         {"1", "-3"},
         {"2", "2"}},
        {&F::txtOrderQtyIncreaseStartStage,
         "[trade setting] orderqty increase startno",
         &R::OrderQtyStartStage,
         {"0", "-1"},
         {"1", "-1"}},
        {&F::txtOrderQtyIncreaseMaxStage,
         "[trade setting] orderqty increase maxstage",
         &R::OrderQtyMaxStage,
         {"0", "-4"},
         {"5", "-4"}},
    };
    for (int round = 0; round < 2; ++round) {
        // All boxes of a round are filled before a single Apply, so the test also shows that
        // correcting one box does not disturb another.
        for (const Case& c : cases) form_.setText(form_.*c.box, QString::fromLatin1(c.typed[round]));
        ASSERT_TRUE(apply().ok());
        for (const Case& c : cases) {
            const std::string label = std::string(c.key) + " " + c.typed[round];
            EXPECT_EQ((form_.*c.box).text(), c.shown[round]) << label;
            EXPECT_EQ(key(c.key), c.shown[round]) << label;
            EXPECT_EQ(robot_.*c.field, QString::fromLatin1(c.shown[round]).toInt()) << label;
        }
    }
}

// The test only ticks boxes and never unticks one. The zeros it expects therefore depend on the
// other box of the pair being cleared when one is ticked. Adding is the default, so multiplying is
// ticked first to make a real change. Mode 1 is adding and mode 2 multiplying.
TEST_F(RoboticWriterTest, QuantityIncreaseModeFollowsTheTickedBox) {
    read();
    form_.setValue(form_.ChkOrderQtyIncreaseMultiply, 1);
    apply();
    EXPECT_EQ(robot_.OrderQtyIncreaseMode, 2);
    EXPECT_EQ(key("[trade setting] orderqty increase add"), "0");
    form_.setValue(form_.ChkOrderQtyIncreaseAdd, 1);
    apply();
    EXPECT_EQ(robot_.OrderQtyIncreaseMode, 1);
    EXPECT_EQ(key("[trade setting] orderqty increase multiply"), "0");
}

TEST_F(RoboticWriterTest, AnUnreadableBoxFailsOnlyItsFieldAndIsLoggedNotReported) {
    read();
    // A value unlike the default of 5000 shows that the field was left alone and not set back. It
    // is assigned after read(), which would overwrite it.
    robot_.NetRiskAmount = 4321;
    form_.setText(form_.txtNetRiskAmount, QString());
    const RoboticApplyResult result = apply();
    EXPECT_TRUE(result.ok());
    // The failed conversion counts as a failed step but leaves ok() true, whereas the refused and
    // failed writes in the last two tests make it false. The empty text still reaches the file;
    // only the number in force keeps its old value.
    EXPECT_EQ(result.failedSteps, 1);
    EXPECT_EQ(key("[p/l settings] net riskamount"), "");
    EXPECT_EQ(robot_.NetRiskAmount, 4321);
    const QStringList lines = errorLog().split("\r\n", Qt::SkipEmptyParts).filter("SetSettingRobotic");
    ASSERT_EQ(lines.size(), 1) << errorLog().toStdString();
    // Only the end of the entry is compared, so whatever the log puts in front of the module name
    // does not matter here.
    EXPECT_TRUE(
        lines[0].endsWith(": Module name: Settings->SetSettingRobotic()ErrNumber: 13 -> Type mismatch"))
        << lines[0].toStdString();
}

TEST_F(RoboticWriterTest, TheDayRiskInForceFollowsTheNetRiskOnlyBeforeADayLevelIsReached) {
    read();
    form_.setText(form_.txtNetRiskAmount, QStringLiteral("3000"));
    // At level 2 the day risk must stay at -500 even though the net risk becomes 3000. The second
    // Apply uses the same box text with level 0, so the level alone accounts for the change to
    // 3000.
    robot_.DayTrailLevel = 2;
    robot_.DayTrailRiskAmount = -500;
    apply();
    EXPECT_EQ(robot_.NetRiskAmount, 3000);
    EXPECT_EQ(robot_.DayTrailRiskAmount, -500);
    robot_.DayTrailLevel = 0;
    apply();
    EXPECT_EQ(robot_.DayTrailRiskAmount, 3000);
}

// Each case moves times away from the defaults of 3:15 PM and 11:00 PM. A new NSE stop time clears
// the first two flags and a new MCX stop time clears the third. A changed start time clears none,
// and neither does a moved stop time when the stop box is 0 or 2.
TEST_F(RoboticWriterTest, AMovedStopTimeReArmsTheSquareOffOfItsExchangesOnly) {
    struct Case {
        int stopTimeBox;
        const char* nseStop;
        const char* mcxStop;
        const char* nseStart;
        SquaredOffFlags expected;
    };
    const SquaredOffFlags all{true, true, true};
    const Case cases[] = {
        {1, "3:20:00 PM", "11:00:00 PM", "9:15:00 AM", {false, false, true}},
        {1, "3:15:00 PM", "11:20:00 PM", "9:15:00 AM", {true, true, false}},
        {1, "3:15:00 PM", "11:00:00 PM", "9:30:00 AM", all},
        {0, "3:20:00 PM", "11:20:00 PM", "9:15:00 AM", all},
        {2, "3:20:00 PM", "11:20:00 PM", "9:15:00 AM", all},
    };
    for (const Case& c : cases) {
        // Removing the file brings the defaults back for the next case. Without this, the stop
        // times stored by the previous case would become the starting point, and a time could
        // count as unchanged.
        QFile::remove(settingsFile("Robotic.ini"));
        RobotSettings robot;
        RobotSettingsForm form{robot, {[](const QString&, bool) {}, {}}};
        GetSettingRobotic(settings_, form, robot);
        // All flags start as set, because only then can clearing one be seen.
        SquaredOffFlags flags = all;
        form.setValue(form.ChkStopTime, c.stopTimeBox);
        form.setTimeText(form.DTP_NseStopTime, QString::fromLatin1(c.nseStop));
        form.setTimeText(form.DTP_McxStopTime, QString::fromLatin1(c.mcxStop));
        form.setTimeText(form.DTP_NseStartTime, QString::fromLatin1(c.nseStart));
        // Called directly and not through apply(), which is tied to the fixture's own form,
        // settings and flags.
        SetSettingRobotic(settings_, form, robot, flags);
        EXPECT_EQ(flags, c.expected) << c.stopTimeBox << " " << c.nseStop << " " << c.mcxStop << " "
                                     << c.nseStart;
        // The new stop time and the box value are taken over in every case, including those where
        // the flags stay as they were.
        EXPECT_EQ(dt::formatTime12(robot.NseStopTime), c.nseStop);
        EXPECT_EQ(robot.StopTimeOn, c.stopTimeBox);
    }
}

TEST_F(RoboticWriterTest, ASchemeListWithoutAChoiceBecomesNilWithTheSchemeRates) {
    read();
    // An index of -1 means that nothing is selected in the list. The default scheme is 2 with a
    // brokerage of 20, so the zeros expected below come from the change to Nil. The tax of 0.1
    // stays.
    form_.setListIndex(form_.cboNSEOptionsBrkrgSchemes, -1);
    // Marks a rate that Apply must not touch when it rewrites the row; it is set after the read so
    // that the read cannot replace it.
    settings_.taxTable()[3].Rate3 = 7.5;
    apply();
    EXPECT_EQ(form_.cboNSEOptionsBrkrgSchemes.text(), "Nil");
    EXPECT_EQ(key("[account details] nseoptions schemes"), "0");
    EXPECT_EQ(key("[account details] nseoptions brokerage"), "0");
    EXPECT_EQ(key("[account details] nseoptions tax"), "0.1");
    EXPECT_EQ(settings_.taxTable()[3].Scheme, TaxScheme::Nil);
    EXPECT_EQ(settings_.taxTable()[3].Brokerage, 0.0);
    EXPECT_EQ(settings_.taxTable()[3].TaxPercent, 0.1);
    EXPECT_EQ(settings_.taxTable()[3].Rate3, 7.5);

    // A rate that is not a number fails both the row and its key.
    form_.setText(form_.txtNSEOptionsTax, QStringLiteral("0.1x"));
    apply();
    // The whole text is refused although it begins with a number, and both the key and the row
    // keep the earlier 0.1. The failed-request count in the next test is more lenient: "2.5 tries"
    // is stored as 2.5.
    EXPECT_EQ(key("[account details] nseoptions tax"), "0.1");
    EXPECT_EQ(settings_.taxTable()[3].TaxPercent, 0.1);
}

TEST_F(RoboticWriterTest, TextsColoursAndCheckStatesTakeTheirStoredForms) {
    read();
    form_.setText(form_.txtAPIKey, QStringLiteral("  key 1  "));
    form_.setText(form_.txtAPISecretKey, QStringLiteral(" secret "));
    form_.setText(form_.txtAPIUserID, QStringLiteral("ab12"));
    form_.setColor(form_.CPickerOthers, -2147483630);
    form_.setValue(form_.chkStockNetProfit, 2);
    form_.setText(form_.txtAPIFailedRequestCnt, QStringLiteral("2.5 tries"));
    apply();
    // Uses the raw text because iniLines trims values and would hide the blanks this test is
    // about. Including the line end in the search makes blanks at the end of a value count too.
    const QString raw = QString::fromUtf8(test::TempRoot::readAll(settingsFile("Robotic.ini")));
    EXPECT_TRUE(raw.contains("API Key=key 1\r\n"));
    EXPECT_TRUE(raw.contains("API Secret Key= secret \r\n"));
    // The file and the settings in force can differ: the API key loses its outer blanks only in
    // the file, while the secret key keeps them in both. The user ID is put into upper case.
    EXPECT_EQ(robot_.ApiKey, "  key 1  ");
    EXPECT_EQ(robot_.ApiSecretKey, " secret ");
    EXPECT_EQ(robot_.ApiUserId, "AB12");
    EXPECT_EQ(key("[alert colors] others text"), "-2147483630");
    EXPECT_EQ(robot_.OthersTextColor, -2147483630);
    // The file keeps the check value 2 as it is, while the field in force only records that the
    // box is on.
    EXPECT_EQ(key("[p/l settings] stock profit"), "2");
    EXPECT_TRUE(robot_.StockProfitOn);
    EXPECT_EQ(key("[trade setting] api failed request counts"), "2.5");
    // The file takes the fraction, 2.5, but the field is a whole number and takes 2.
    EXPECT_EQ(robot_.ApiFailedRequestCount, 2);
}

TEST_F(RoboticWriterTest, ALineBreakIsRefusedAndReportedWithoutTheValue) {
    read();
    // Stores a valid password first, so that the refused write afterwards can be shown to leave
    // the earlier value in the file.
    apply();
    form_.setText(form_.txtAPIPassword, QStringLiteral("pw\n[INTEGRATION]\nAPI Broker Name=EVIL"));
    const RoboticApplyResult result = apply();
    ASSERT_FALSE(result.ok());
    ASSERT_EQ(result.storeFailures.size(), 1);
    EXPECT_TRUE(result.storeFailures[0].contains("\"API Password\""))
        << result.storeFailures[0].toStdString();
    EXPECT_FALSE(result.failureMessage().isEmpty());
    EXPECT_EQ(key("[integration] api password"), "XXXXXXXXXXX");
    // If the line breaks had reached the file, the text after them would read as a section and a
    // key of its own. iniMap lets the later duplicate win, so the broker name would then show the
    // injected value.
    EXPECT_EQ(key("[integration] api broker name"), "");
    // The log and the message may name the key that failed but must not repeat its value, which
    // can be a password.
    EXPECT_FALSE(errorLog().contains("EVIL"));
    EXPECT_FALSE(result.failureMessage().contains("EVIL"));
    EXPECT_TRUE(errorLog().contains("SetSettingRobotic()ErrNumber: 5 -> "));
}

TEST_F(RoboticWriterTest, KeysThatCannotBeStoredAreReportedInsteadOfSuccess) {
    read();
    form_.setText(form_.txtAPIPassword, QStringLiteral("secret-pw"));
    // Without the settings folder the writes have nowhere to go. It is removed after the read, so
    // only Apply meets the failure. The error log lies in a separate folder and can still be read.
    ASSERT_TRUE(QDir(tmp_.path("\\settings")).removeRecursively());
    const RoboticApplyResult result = apply();
    EXPECT_FALSE(result.ok());
    // Every key of both files and the tax table.
    EXPECT_EQ(result.storeFailures.size(), 133 + 2 + 1);
    // The tax table is stored after the INI keys, so its failure is the last in the list.
    EXPECT_TRUE(result.storeFailures.back().contains("taxcfg.dat"));
    // The message does not list all 136 failures: one is counted apart and the other 135 are
    // summed up as a number.
    EXPECT_TRUE(result.failureMessage().contains("135 more"));
    EXPECT_TRUE(
        errorLog().contains("SetSettingRobotic()ErrNumber: 75 -> Could not store [INTEGRATION] \"API Key\""));
    EXPECT_FALSE(errorLog().contains("secret-pw"));
    // The settings in force still follow the window.
    EXPECT_EQ(robot_.ApiPassword, "secret-pw");
}

}  // namespace
