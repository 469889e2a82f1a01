// The chart options dialog against the active chart (the file written, the chart re-coloured and
// asked to rebuild, the templates saved, a failed write said as such) and the grid-line dialog's
// Custom flow through the chart's rebuild.

#include "chart/forms/ChartColourPicker.h"
#include "chart/forms/FrmGridNotes.h"
#include "chart/forms/FrmSettingsChart.h"
#include "chart/window/ChartSettings.h"
#include "chart/window/IndicatorColours.h"
#include "settings_store/MdlINIReader.h"
#include "settings_store/RobotSettings.h"
#include "tests/chart/window/ChartWindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace zentor::test {
namespace {

// Gives each test a fresh temporary root, a chart with known bars and the stub services that a
// dialog is built from. No Charts.ini exists until a test or the dialog writes one. The callbacks
// reach these members through this, so a dialog must not outlive the fixture; those on a test's
// stack go first.
class ChartOptionsTest : public ::testing::Test {
protected:
    // Adds thirty one-minute bars from 09:16 to 09:45 with equal open, high, low and close, rising
    // from 101 to 130. The series names start with the same X as COMP and Symbol; the apply test
    // later reads the close series' colour under that name.
    ChartOptionsTest() {
        f.window->scrip.COMP = QStringLiteral("X");
        ZentorChartX& c = f.window->StockChart;
        c.Symbol = QStringLiteral("X");
        const int panel = c.AddChartPanel();
        for (const char* s : {"X.open", "X.high", "X.low", "X.close"})
            c.AddSeries(QLatin1String(s), ChartSeriesType::Line, panel);
        for (int i = 1; i <= 30; ++i) {
            const double date = ZentorChartX::JDateFromParts(2023, 12, 15, 9, 15 + i, 0);
            for (const char* s : {"X.open", "X.high", "X.low", "X.close"})
                c.AppendValue(QLatin1String(s), date, 100 + i);
        }
    }
    // Builds the services anew for each dialog, with callbacks that count or record what the
    // dialog asks. With withChart false the activeChart callback stays empty, which is the case of
    // no open chart.
    ChartOptionsServices services(bool withChart = true) {
        ChartOptionsServices s;
        s.root = f.temp.root();
        if (withChart) s.activeChart = [this] { return f.window.get(); };
        s.robotSettings = &robot;
        s.ltpLineSwitchChanged = [this] { ++ltpSwitchReads; };
        // The title goes before the prompt in the recorded line. The answer is read when the
        // question is asked, so a test can change answerDefault between two clicks on one dialog.
        s.askDefault = [this](const QString& prompt, const QString& title) {
            asked << title + QLatin1Char(' ') + prompt;
            return answerDefault;
        };
        return s;
    }
    // Reads the file itself, past the dialog's controls. The fallback text tells a key that was
    // never written from one written with an empty value: the first gives (missing), the second an
    // empty string.
    QString ini(const char* section, const char* key) {
        return MdlINIReader::ReadIniString(QLatin1String(section), QLatin1String(key),
                                           f.temp.path(QStringLiteral("\\settings\\Charts.ini")), QStringLiteral("(missing)"));
    }

    ChartWindowFixture f;
    RobotSettings robot;
    int ltpSwitchReads = 0;
    QStringList asked;
    bool answerDefault = false;
};

TEST_F(ChartOptionsTest, WithoutAFileTheDialogShowsItsOwnFallbacks) {
    FrmSettingsChart dialog(services());
    // Index -1 means that no entry is chosen: these four lists have no fallback of their own,
    // while the volume width below falls back to 2.
    for (const char* name : {"cboBarWidth", "cboScrollRecord", "cboVisibleRecord", "cboZoomRecord"})
        EXPECT_EQ(dialog.list(QLatin1String(name))->currentIndex(), -1) << name;
    EXPECT_EQ(dialog.list(QStringLiteral("cboVolWidth"))->currentText(), QStringLiteral("2"));
    EXPECT_TRUE(dialog.check(QStringLiteral("ChkOpenGridLine"))->isChecked());
    EXPECT_EQ(dialog.picker(QStringLiteral("cPickerChartText"))->Color(), 8454143);
    EXPECT_EQ(dialog.control(QStringLiteral("txtPrcGridVal"))->property("text").toString(), QStringLiteral("1"));
    // Loading sets the last-price line values.
    EXPECT_EQ(robot.LTPLineType, 1);
    EXPECT_EQ(robot.LTPLineColor, 16777088);
    EXPECT_EQ(ltpSwitchReads, 1);
}

TEST_F(ChartOptionsTest, ApplyWritesTheFileRebuildsTheActiveChartAndSavesBothTemplates) {
    FrmSettingsChart dialog(services());
    dialog.picker(QStringLiteral("cPickerChartBack"))->setColor(255);
    dialog.picker(QStringLiteral("cPickerLastPrice"))->setColor(65280);
    dialog.list(QStringLiteral("cboScrollRecord"))->setCurrentIndex(1);  // "20"
    dialog.list(QStringLiteral("cboLTPLineType"))->setCurrentIndex(3);
    f.window->requests.ReqChartReLoading = false;

    dialog.CmdChartApply_Click();
    EXPECT_EQ(ini("CHART COLOR", "ChartBack"), QStringLiteral("255"));
    EXPECT_EQ(ini("CHART PROPERTIES", "ScrollRecord"), QStringLiteral("20"));
    // An unchosen list is written as an empty value, not skipped; a skipped key would read as
    // (missing).
    EXPECT_EQ(ini("CHART PROPERTIES", "BarWidth"), QString());  // a list showing no entry
    EXPECT_EQ(ini("CHART PROPERTIES", "LTP Line Type"), QStringLiteral("3"));
    EXPECT_EQ(f.window->StockChart.appearance.backColor, 255u);
    // The last-price colour is a series colour and lands on the close series, while the background
    // goes to the chart's appearance.
    EXPECT_EQ(f.window->StockChart.SeriesColor(QStringLiteral("X.close")), 65280u);
    EXPECT_TRUE(f.window->requests.ReqChartReLoading);
    EXPECT_TRUE(QFile::exists(f.temp.path(QStringLiteral("\\Template\\Template.zvt"))));
    EXPECT_TRUE(QFile::exists(f.temp.path(QStringLiteral("\\Template\\TemplateEod.zvt"))));
    EXPECT_EQ(dialog.LblMessage()->text(), QStringLiteral("Update successfully"));
    EXPECT_EQ(robot.LTPLineType, 3);

    // The chart windows read what was written.
    EXPECT_EQ(ChartsIni(f.temp.root()).readInt(ChartsIniKey::ScrollRecord), 20);
}

TEST_F(ChartOptionsTest, AFailedWriteIsReportedAndNeverAsSuccess) {
    // The settings file's place is taken by a folder: no key can be written.
    QDir().mkpath(f.temp.path(QStringLiteral("\\settings\\Charts.ini")));
    FrmSettingsChart dialog(services());
    dialog.CmdChartApply_Click();
    EXPECT_TRUE(dialog.LblMessage()->text().startsWith(QLatin1String("Update failed")))
        << dialog.LblMessage()->text().toStdString();
    EXPECT_TRUE(dialog.LblMessage()->text().contains(QLatin1String("Charts.ini")));
}

// Writing the file does not depend on a chart: the recolouring and the rebuild have no target
// here, and the apply still counts as a success.
TEST_F(ChartOptionsTest, ApplyWithNoChartStillWritesTheFile) {
    FrmSettingsChart dialog(services(false));
    dialog.picker(QStringLiteral("cPickerChartBack"))->setColor(12);
    dialog.CmdChartApply_Click();
    EXPECT_EQ(ini("CHART COLOR", "ChartBack"), QStringLiteral("12"));
    EXPECT_EQ(dialog.LblMessage()->text(), QStringLiteral("Update successfully"));
}

// Clicks twice on the same dialog, refused first and then accepted. Index 6 shows the entry 7; the
// refusal leaves it, and the accepted click sets 3, which differs from the 2 that a load without a
// file shows. The defaults go into the controls alone, so the file still does not exist at the
// end.
TEST_F(ChartOptionsTest, DefaultAsksFirstAndLeavesTheFileAlone) {
    FrmSettingsChart dialog(services());
    dialog.list(QStringLiteral("cboVolWidth"))->setCurrentIndex(6);
    dialog.picker(QStringLiteral("cPrcGridLine"))->setColor(77);
    dialog.cmdChartDefault_Click();  // Cancel
    EXPECT_EQ(asked, QStringList{QStringLiteral("Default! Do you want to change Default Settings?")});
    EXPECT_EQ(dialog.list(QStringLiteral("cboVolWidth"))->currentText(), QStringLiteral("7"));
    answerDefault = true;
    dialog.cmdChartDefault_Click();
    EXPECT_EQ(dialog.list(QStringLiteral("cboVolWidth"))->currentText(), QStringLiteral("3"));
    EXPECT_EQ(dialog.picker(QStringLiteral("cPrcGridLine"))->Color(), 77);  // left as it is
    EXPECT_FALSE(QFile::exists(f.temp.path(QStringLiteral("\\settings\\Charts.ini"))));
}

// The pickers count from 1 and the stored colours from 0, so picker 3 is read back as stored[2].
// Slot 1 was not touched and reads back as the 16711680 that the dialog showed.
TEST_F(ChartOptionsTest, StudyColoursLoadWithTheirCaptionsAndSaveEverySlot) {
    FrmSettingsChart dialog(services());
    dialog.ListIndicators()->setCurrentRow(0);  // "Bollinger Bands"
    EXPECT_EQ(dialog.lblIndColor(2)->text(), QStringLiteral("Top Bands"));
    EXPECT_EQ(dialog.cPickerIndC(1)->Color(), 16711680);
    EXPECT_EQ(dialog.cPickerIndC(2)->Color(), 65280);
    EXPECT_EQ(dialog.cPickerIndC(3)->Color(), 255);
    dialog.cPickerIndC(3)->setColor(4242);
    Q_EMIT dialog.cPickerIndC(3)->Click();
    EXPECT_EQ(dialog.LblMessage()->text(), QStringLiteral("Bottom Bands color update successfully"));
    const IndicatorIni file(f.temp.root());
    const IndicatorColours stored = file.read(*findIndicatorStudy(u"Bollinger Bands"));
    EXPECT_EQ(stored[0], 16711680);
    EXPECT_EQ(stored[2], 4242);

    const QString rsi = QStringLiteral("Relative Strength Index");
    dialog.ListIndicators()->setCurrentItem(dialog.ListIndicators()->findItems(rsi, Qt::MatchExactly).first());
    EXPECT_EQ(dialog.lblIndColor(1)->text(), QStringLiteral("RSI"));
    // This slot has no colour of its own, so the picker shows the palette's button colour. The
    // expected value is taken at run time because it differs between styles.
    EXPECT_EQ(dialog.cPickerIndC(1)->Color(),
              ChartColourPicker::fromQColor(QApplication::palette().color(QPalette::Button)));
    EXPECT_EQ(dialog.cPickerIndC(2)->Color(), 255);
}

TEST_F(ChartOptionsTest, KeysMoveBetweenTabsAndCloseKeepsTheEdits) {
    FrmSettingsChart dialog(services());
    dialog.ShowOnChartsTab();
    EXPECT_EQ(dialog.tbsSettings()->currentIndex(), 0);
    QTest::keyClick(&dialog, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(dialog.tbsSettings()->currentIndex(), 1);
    EXPECT_TRUE(dialog.picOptions(1)->isVisible());
    EXPECT_FALSE(dialog.picOptions(0)->isVisible());
    QTest::keyClick(&dialog, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(dialog.tbsSettings()->currentIndex(), 0);  // the first after the last
    // Qt reports Shift+Tab as Key_Backtab, hence this key. Going back from the first tab wraps
    // round to the last, index 1 of the two.
    QTest::keyClick(&dialog, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialog.tbsSettings()->currentIndex(), 1);

    // A screenshot beside the test (not kept in the sources).
    dialog.ShowOnChartsTab();
    dialog.adjustSize();
    dialog.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/chart-options-dialog.png"));

    // Set by hand so that Escape has something to end: closing the dialog also ends editing on the
    // active chart.
    f.window->editing.UserEditing = true;
    dialog.picker(QStringLiteral("cPickerChartBack"))->setColor(99);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(f.window->editing.UserEditing);
    // The same object is shown again. Closing hides it without reloading, so the 99 that was never
    // applied is still in the picker.
    dialog.ShowOnChartsTab();
    EXPECT_EQ(dialog.picker(QStringLiteral("cPickerChartBack"))->Color(), 99);
    dialog.hide();
}

// ---- Grid-line properties

TEST_F(ChartOptionsTest, GridNotesCustomFlowOverridesTheFileUntilCustomIsCleared) {
    // The file has no minute-grid keys, so the minute controls below show their fallbacks: off,
    // 30Min and colour 0. The option values are list positions: 3 for the hourly grid is the entry
    // 4Hr.
    f.writeChartsIni("[CHART PROPERTIES]\nPrcGrid Line=1\nPrcGrid LineOpt=0\nPrcGrid Val=2\nHourly Line=0\n"
                     "Hourly LineOpt=3\nEmboss Open Line=1\nEmboss Open Color=4210752\n");
    ChartWindow& chart = *f.window;
    GetChartSettings(chart);  // a chart just opened: its grid notes are the file's

    auto* dialog = new FrmGridNotes(chart, nullptr);
    EXPECT_FALSE(dialog->ChkCustom()->isChecked());
    EXPECT_TRUE(dialog->ChkPrcGridLine()->isChecked());
    EXPECT_EQ(dialog->txtPrcGridVal()->text(), QStringLiteral("2"));
    EXPECT_EQ(dialog->cboHourlyLineOpt()->currentText(), QStringLiteral("4Hr"));
    EXPECT_FALSE(dialog->ChkmintLine()->isChecked());
    EXPECT_EQ(dialog->cboMintLineOpt()->currentText(), QStringLiteral("30Min"));
    EXPECT_EQ(dialog->cMintLineColor()->Color(), 0);
    EXPECT_EQ(dialog->cEmbossOpenPulse()->Color(), 4210752);

    // Cancel writes nothing and asks for no rebuild.
    chart.requests.ReqChartReLoading = false;
    dialog->ChkCustom()->setChecked(true);
    dialog->cmdCancel_Click();
    EXPECT_FALSE(chart.look.dbGridNoteCustom);
    EXPECT_FALSE(chart.requests.ReqChartReLoading);

    dialog = new FrmGridNotes(chart, nullptr);
    dialog->ChkCustom()->setChecked(true);
    dialog->cboPrcGridLineOpt()->setCurrentIndex(1);  // "(Rs)"
    dialog->txtPrcGridVal()->setText(QStringLiteral("5"));
    dialog->ChkmintLine()->setChecked(true);
    dialog->cboHourlyLineOpt()->setCurrentIndex(-1);
    dialog->cmdOK_Click();
    EXPECT_TRUE(chart.requests.ReqChartReLoading);
    EXPECT_EQ(chart.look.dbGridNotecboHourlyLineOpt, -1);  // nothing chosen

    // The test plays the rebuild that the request flag asks for. With Custom on, the grid values
    // come from the chart's notes, so 5 wins over the 2 still in the file.
    GetChartSettings(chart);  // the rebuild
    EXPECT_EQ(chart.grid.PrcGridLineOpt, 1);
    EXPECT_DOUBLE_EQ(chart.grid.PrcGridVal, 5);
    dialog = new FrmGridNotes(chart, nullptr);
    EXPECT_TRUE(dialog->ChkCustom()->isChecked());
    EXPECT_EQ(dialog->cboPrcGridLineOpt()->currentText(), QStringLiteral("(Rs)"));
    EXPECT_EQ(dialog->txtPrcGridVal()->text(), QStringLiteral("5"));

    // Custom cleared: the rebuild brings the file back, all but the minute grid.
    dialog->ChkCustom()->setChecked(false);
    // Typed with Custom off, so the 9 does not survive: the rebuild reads 2 from the file again.
    dialog->txtPrcGridVal()->setText(QStringLiteral("9"));
    dialog->cmdOK_Click();
    GetChartSettings(chart);
    EXPECT_DOUBLE_EQ(chart.grid.PrcGridVal, 2);
    dialog = new FrmGridNotes(chart, nullptr);
    EXPECT_EQ(dialog->txtPrcGridVal()->text(), QStringLiteral("2"));
    EXPECT_EQ(dialog->cboPrcGridLineOpt()->currentText(), QStringLiteral("(%)"));
    EXPECT_TRUE(dialog->ChkmintLine()->isChecked());

    // Escape closes without writing.
    chart.requests.ReqChartReLoading = false;
    dialog->show();
    dialog->txtPrcGridVal()->setText(QStringLiteral("7"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(chart.requests.ReqChartReLoading);
    EXPECT_EQ(chart.look.dbGridNotetxtPrcGridVal, QStringLiteral("2"));
    // The dialogs were made with new and the test does not delete them. This runs the deferred
    // deletions still pending, which would otherwise wait for an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace zentor::test
