// The strategy parameters dialog window offscreen: every frame's widgets under their design names,
// a screenshot of each frame beside the test program, the key filters, Apply through the widgets,
// and the second dialog of the Option Spreads frame's "Pair Strategy" button.

#include "strategies/windows/FrmCustomStrategy.h"

#include "chart/window/ChartWindow.h"
#include "settings_store/RobotSettings.h"
#include "tests/chart/window/ChartWindowFixture.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace zentor;
using namespace zentor::params;

namespace {

// The window fixture plus what the dialog needs from outside. The callbacks in services() capture
// this object, so a test declares the harness before the dialog and it is destroyed after it.
struct WindowHarness : test::ChartWindowFixture {
    RobotSettings robot;
    // Collects message texts in place of message boxes, which would wait for a user.
    std::vector<QString> messages;

    // The lookup by number finds no chart, so the fixture's window is the one chart within reach,
    // and the two-text callback returns true at once.
    StrategyParametersServices services() {
        return StrategyParametersServices{
            settings,
            tradeManager,
            robot,
            [this]() -> ChartWindow* { return window.get(); },
            [](std::int32_t) -> ChartWindow* { return nullptr; },
            [this](const QString& text, const QString&, MessageIcon) { messages.push_back(text); },
            [](const QString&, const QString&) { return true; },
            {},
            {}};
    }
};

QString screenshotFolder() {
    // The path has no closing slash; the caller adds it. An existing folder is left as it is, so
    // repeated runs write to the same place.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder;
}

}  // namespace

TEST(FrmCustomStrategy, EveryFrameShowsItsControlsByTheirDesignNames) {
    const std::vector<std::pair<const char*, std::vector<const char*>>> frames = {
        {"Time Breakout", {"ComTbkBreakOutTypeAct", "txtTbkEntryPrice", "DTPEntryTime", "optTbkSetDefault", "CmdApply"}},
        {"Renko Pro", {"cboBrickType", "TxtBoxSize", "chkBrickATR", "optRnkCustom", "CmdApplyRenko"}},
        {"H/L Breakout", {"txtHLtarget", "txtHLstoploss", "ChkHLApplyAllcharts", "lblNote", "cmdHLapply"}},
        {"Open Fire Strategy", {"ComOpenTypeAct", "txtEntryPrice", "cPickerUp", "ChkApplyAllcharts", "CmdApplyOpenFire"}},
        {"ORG Candle", {"cboORGEntryType", "DTPORGExitTime", "cboORGExitType", "ChkOGRApplyAll", "cmdORGApply"}},
        {"Supertrend +", {"txtSuperTrendPeriod", "txtSuperTrendMultiplier", "chkSuperTrendMA", "CmdApplySuperTrend"}},
        {"SMA +", {"txtSMAPeriod", "txtSMAPeriod2", "ChkApplyAllSMA", "CmdApplySMA"}},
        {"Scalping", {"cboSpScalpingType", "cboSpOrderDirections", "optSpSetDefault", "CmdApplyScalping"}},
        {"DHL Reverse", {"txtDHLRReverse", "txtDHLRSLIncreaseQtyPrc", "cboDHLROrderDirections", "cmdDHLRapply"}},
        {"Option Spreads", {"cboOptStrategyTypeAct", "txtOptionsType(0)", "PicOptionIsBand", "cmdOptApply"}},
        {"Swing Reversal", {"cboSwRStrategyType", "txtSwREntryPrice", "cboSwRIncrmntPattern", "cmdSwrReset", "cmdSwRApply"}},
    };
    const QString folder = screenshotFolder();
    for (const auto& [name, controls] : frames) {
        SCOPED_TRACE(name);
        // Harness and dialog are new for each row, so no visible frame or typed value carries over
        // to the next.
        WindowHarness h;
        FrmCustomStrategy dialog(h.services());
        ASSERT_TRUE(dialog.Load(QString::fromLatin1(name), true));
        dialog.show();
        // Lets the pending show and layout events run before visibility is read and the picture is
        // taken.
        QApplication::processEvents();
        // The object name differs from the strategy name passed to Load: "Option Spreads" shows
        // "Frame_OptionSpreads".
        const QString frame = dialog.logic().form().visibleFrame();
        auto* box = dialog.findChild<QGroupBox*>(frame);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        for (const char* control : controls) {
            QWidget* w = dialog.findChild<QWidget*>(QString::fromLatin1(control));
            ASSERT_NE(w, nullptr) << control;
            // findChild searches the whole dialog, so this check is what proves that the control
            // sits in the expected frame.
            EXPECT_TRUE(box->isAncestorOf(w)) << control;
        }
        // Only the frame of the name is shown.
        for (const FrameRow& row : FrameRows())
            EXPECT_EQ(dialog.findChild<QGroupBox*>(QString::fromLatin1(row.frame))->isVisible(),
                      frame == QLatin1String(row.frame));
        // save returns false when the file can't be written, so the test needs a writable folder
        // beside the program.
        EXPECT_TRUE(dialog.grab().save(folder + QLatin1Char('/') + frame + QStringLiteral(".png")));
        dialog.close();
    }
}

TEST(FrmCustomStrategy, TypingGoesThroughTheKeyFilterAndApplyWritesTheChart) {
    WindowHarness h;
    // Values that differ from those typed later, so the checks can tell whether Apply has written
    // to the chart.
    h.window->indicators.smaPeriod = 20;
    h.window->indicators.smaPeriod2 = 50;
    FrmCustomStrategy dialog(h.services());
    ASSERT_TRUE(dialog.Load(QStringLiteral("SMA +"), true));
    dialog.show();
    auto* period = dialog.findChild<QLineEdit*>("txtSMAPeriod");
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->text(), "20");
    period->setFocus();
    // Selects the 20 so that typing replaces it; otherwise the new digits would be added to the
    // old ones.
    period->selectAll();
    QTest::keyClicks(period, "3x5-");  // the letter and the sign are dropped
    EXPECT_EQ(period->text(), "35");
    // The logic reads its own form, so that copy has to follow the widget.
    EXPECT_EQ(dialog.logic().form().text("txtSMAPeriod"), "35");
    // The second period box takes any key; a text that is no number is refused by name.
    auto* second = dialog.findChild<QLineEdit*>("txtSMAPeriod2");
    second->selectAll();
    QTest::keyClicks(second, "ab");
    dialog.findChild<QPushButton*>("CmdApplySMA")->click();
    ASSERT_EQ(h.messages.size(), 1u);
    EXPECT_TRUE(h.messages[0].startsWith("Period -2"));
    // The first box already holds a valid 35, yet the chart keeps 20: one refused field stops the
    // whole Apply, and the dialog stays open for a correction.
    EXPECT_EQ(h.window->indicators.smaPeriod, 20);
    EXPECT_TRUE(dialog.isVisible());
    second->selectAll();
    QTest::keyClicks(second, "100");
    QTest::keyClick(second, Qt::Key_Return);  // Enter presses the frame's Apply
    EXPECT_EQ(h.window->indicators.smaPeriod, 35);
    EXPECT_EQ(h.window->indicators.smaPeriod2, 100);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(FrmCustomStrategy, ThePairStrategyButtonOpensASecondDialog) {
    WindowHarness h;
    h.window->optionSpreads.aOptionSpreadsType = 5;
    h.window->optionSpreads.aOptionSpreadsSubStgy = 9;  // ADX +
    // Declared before the dialog so that it is destroyed after it. A parent that went first would
    // delete a child that lives on the stack.
    QWidget owner;
    FrmCustomStrategy dialog(h.services(), &owner);
    ASSERT_TRUE(dialog.Load(QStringLiteral("Option Spreads"), true));
    dialog.show();
    auto* button = dialog.findChild<QPushButton*>("cmdSubStrategy");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    // Filled by the callback below. It stays empty if no second dialog opens, so the title check
    // after the click covers that too.
    QString secondFrame;
    dialog.secondDialogOpening = [&](FrmCustomStrategy& second) {
        EXPECT_NE(&second, &dialog);
        secondFrame = second.findChild<QGroupBox*>("Frame_SuperTrend")->title();
        // The click on cmdSubStrategy returns only once the second dialog has closed, so its
        // Cancel must be queued beforehand. The zero timer fires in the event loop that runs while
        // that dialog is open, and is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, &second, [&second] { second.findChild<QPushButton*>("cmdCancelSuperTrend")->click(); });
    };
    button->click();
    EXPECT_EQ(secondFrame, "ADX +");
    EXPECT_TRUE(dialog.isVisible());  // the first dialog resumes
    EXPECT_EQ(dialog.logic().form().visibleFrame(), "Frame_OptionSpreads");
}
