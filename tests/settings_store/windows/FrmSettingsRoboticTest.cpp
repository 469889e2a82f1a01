// The robot settings window driven offscreen: the widgets mirror the form both ways, the tabs and
// their keys, the digit filters, the per-broker layouts, Apply and the ways of closing.

#include "settings_store/windows/FrmSettingsRobotic.h"

#include "components/controls/colorpicker/ColorPicker.h"
#include "components/controls/colorpicker/frmColorPalette.h"

#include "base/ClsErrorLogs.h"
#include "platform/Clock.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/RobotSettingsForm.h"
#include "settings_store/SettingsStore.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimeEdit>
#include <memory>
#include <vector>

namespace zentor {
namespace {

// Holds the window together with the form and the robot settings behind it. An edit goes from a
// widget into form_, and Apply carries it on into robot_ and the files. In the other direction
// refresh() brings the widgets in line with a form that was changed from code, so a test can start
// from either end and look at the other.
class FrmSettingsRoboticTest : public ::testing::Test {
protected:
    // Each test calls this itself, so that it can first put files under the temporary root, as the
    // logo test does.
    void open() {
        window_ = std::make_unique<FrmSettingsRobotic>(
            FrmSettingsRoboticServices{settings_,
                                       form_,
                                       robot_,
                                       squaredOff_,
                                       tmp_.root(),
                                       [this](const QString& text, bool failure) {
                                           // Outcomes of Apply land here, with true for a failure.
                                           // Messages from the form's own rules go to messages_
                                           // instead.
                                           reports_.push_back({text, failure});
                                       },
                                       {},
                                       [this] { ++chartEditingEnded_; },
                                       palettes_},
            nullptr);
    }

    template <typename T>
    T* child(const char* name) {
        T* found = window_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit* box(const char* name) { return child<QLineEdit>(name); }
    QCheckBox* check(const char* name) { return child<QCheckBox>(name); }
    QComboBox* combo(const char* name) { return child<QComboBox>(name); }

    // A choice in a list as the trader makes it.
    void choose(const char* name, const QString& text) {
        QComboBox* c = combo(name);
        const int index = c->findText(text);
        // findText gives -1 for a text that is not in the list. The assertion leaves only this
        // helper, and the test itself goes on.
        ASSERT_GE(index, 0) << text.toStdString();
        c->setCurrentIndex(index);
        // Qt emits activated for a user's choice and not for setCurrentIndex, so the signal is
        // sent by hand once the index is in place.
        Q_EMIT c->activated(index);
    }
    // A disabled control ignores the mouse, and the panels of unselected tabs are disabled, so a
    // test has to select the box's tab first.
    void click(const char* name) { QTest::mouseClick(check(name), Qt::LeftButton); }

    // Returns the file as raw text, past the settings reader, so that a test sees the exact key
    // and value that were written.
    QString robotic() const {
        return QString::fromLatin1(
            test::TempRoot::readAll(tmp_.path(QStringLiteral("\\settings\\Robotic.ini"))));
    }

    test::TempRoot tmp_;
    ManualClock clock_;
    ClsErrorLogs logs_{tmp_.root().root()};
    SettingsStore settings_{tmp_.root(), clock_, logs_};
    RobotSettings robot_;
    SquaredOffFlags squaredOff_;
    std::vector<QString> messages_;
    RobotSettingsForm form_{robot_, {[this](const QString& text, bool) { messages_.push_back(text); }, {}}};
    std::vector<std::pair<QString, bool>> reports_;
    int chartEditingEnded_ = 0;
    // Empty stands for a colour dialog that was cancelled.
    std::optional<std::uint32_t> chosenColour_;
    // The custom colours the pickers share; the colour dialog answers chosenColour_.
    std::shared_ptr<PaletteCommon> palettes_ = [this] {
        auto common = std::make_shared<PaletteCommon>();
        // Reads chosenColour_ at the time of the call, so a test can change the answer between two
        // clicks on a picker.
        common->showColorDialog = [this] { return chosenColour_; };
        return common;
    }();
    // Declared last and so destroyed first, while the settings, the form and the palettes it was
    // built on still exist.
    std::unique_ptr<FrmSettingsRobotic> window_;
};

TEST_F(FrmSettingsRoboticTest, ANewWindowLoadsTheSettingsAndShowsTheFormInEveryControl) {
    open();
    EXPECT_TRUE(form_.loaded());
    // True means that no reload is due. A false value makes the next activation read the files
    // again.
    EXPECT_TRUE(form_.isReloadRoboticSettings);
    EXPECT_EQ(window_->windowTitle(), "Zentor Settings");

    auto* tabs = child<QTabBar>("tbsRobotic");
    const char* captions[6] = {"Broker API", "&Profit && Loss", "&Orders", "&Time", "&Colors", "&Tax"};
    const char* keys[6] = {"BrokerAPI", "PLSettings", "Orders", "Time", "Colors", "Tax"};
    ASSERT_EQ(tabs->count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tabs->tabText(i), captions[i]);
        // The key is kept in the tab's data, apart from the caption and the & of its mnemonic.
        EXPECT_EQ(tabs->tabData(i).toString(), keys[i]);
    }

    // Design values and the enabling pass of the load, as the form holds them.
    EXPECT_EQ(box("txtNSEOptionsTax")->text(), form_.txtNSEOptionsTax.text());
    EXPECT_EQ(box("txtAPILimite_0")->text(), "10");
    EXPECT_TRUE(check("chkAPILimite_0")->isChecked());
    EXPECT_FALSE(box("txtAPILimite_3")->isVisible() && box("txtAPILimite_3")->isEnabled());
    EXPECT_EQ(check("ChkStartTime")->isChecked(), form_.ChkStartTime.ticked());
    // (Panels of other tabs are disabled as a whole: the control's own state is what counts.)
    EXPECT_EQ(child<QTimeEdit>("DTP_NseStartTime")->isEnabledTo(child<QWidget>("picRobotSub_3")),
              form_.DTP_NseStartTime.enabled());
    EXPECT_EQ(child<QTimeEdit>("DTP_NseStopTime")->time(), QTime(15, 15));
    EXPECT_EQ(combo("comOrderDirections")->currentText(), form_.comOrderDirections.text());
    EXPECT_EQ(static_cast<std::int32_t>(child<ColorPicker>("cPickerLTP")->Color()), form_.cPickerLTP.color());
    EXPECT_TRUE(child<QRadioButton>("OptCustomPL")->isChecked());

    // Secrets never show on screen.
    for (const char* name : {"txtAPIPassword", "txtAPISecretKey", "txtAPIKey"})
        EXPECT_EQ(box(name)->echoMode(), QLineEdit::Password) << name;
}

TEST_F(FrmSettingsRoboticTest, CtrlTabWalksTheTabsAndWrapsFromAnyControl) {
    open();
    window_->show();
    auto* tabs = child<QTabBar>("tbsRobotic");
    QLineEdit* start = box("txtAPIUserID");

    struct Step {
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int to;
    };
    // The indexes run from 0 to 5, so a step forward from 5 wraps to 0 and a step back from 0
    // wraps to 5. Qt reports Shift+Tab as Key_Backtab, which is why the backward steps use that
    // key. Alt held along with Ctrl still steps forward, from 2 to 3.
    const Step steps[] = {{0, Qt::Key_Tab, Qt::ControlModifier, 1},
                          {5, Qt::Key_Tab, Qt::ControlModifier, 0},
                          {0, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 5},
                          {3, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
                          {2, Qt::Key_Tab, Qt::ControlModifier | Qt::AltModifier, 3}};
    for (const Step& s : steps) {
        window_->SelectTab(s.from);
        // On tab 0 the key goes to an edit box, where a plain Tab would move the focus. From the
        // other tabs it goes to the tab bar.
        QTest::keyClick(s.from == 0 ? static_cast<QWidget*>(start) : tabs, s.key, s.modifiers);
        EXPECT_EQ(tabs->currentIndex(), s.to) << "from " << s.from;
        // Just the selected tab's panel may be enabled. The controls of the other five then take
        // neither focus nor keys.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(child<QWidget>(("picRobotSub_" + std::to_string(i)).c_str())->isEnabled(), i == s.to);
    }
}

TEST_F(FrmSettingsRoboticTest, NumberBoxesTakeOnlyTheirKeys) {
    open();
    window_->show();
    // A disabled box takes no keys, so the ticks that belong to the two profit amounts are set
    // before anything is typed.
    form_.setValue(form_.chkStockNetProfit, 1);
    form_.setValue(form_.chkOrderProfit, 1);
    window_->refresh();
    struct Case {
        int tab;
        int apiTab;
        const char* box;
        const char* typed;
        const char* kept;
    };
    // The filters differ from box to box: 1a.5 becomes 15 in the stock profit amount, but the
    // order profit amount keeps the point and gives 1.5. They work key by key and do not read a
    // number, so 0,0-2 5 becomes 0025 with its leading zeros.
    const Case cases[] = {{1, 0, "txtStockNetProfitAmount", "1a.5", "15"},
                          {1, 0, "txtOrderProfitAmount", "1a.5", "1.5"},
                          {5, 0, "txtNSECashTax", "0,0-2 5", "0025"},
                          {0, 1, "txtAPILimite_1", "-3x", "3"},
                          {0, 0, "txtAPIUserID", "ab1.", "ab1."}};  // credentials take any key
    for (const Case& c : cases) {
        // The outer tab comes first, because a box in a disabled panel would take no keys. The
        // inner tab matters for the cases on tab 0, where the broker boxes are.
        window_->SelectTab(c.tab);
        child<QTabBar>("tbsApiConfig")->setCurrentIndex(c.apiTab);
        QLineEdit* e = box(c.box);
        e->clear();
        QTest::keyClicks(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e->text(), c.kept) << c.box;
    }
    // The typed text is in the form, and Backspace still works.
    window_->SelectTab(1);
    QLineEdit* amount = box("txtStockNetProfitAmount");
    // The first case left 15 here, so Backspace leaves 1.
    QTest::keyClick(amount, Qt::Key_Backspace);
    EXPECT_EQ(form_.txtStockNetProfitAmount.text(), "1");
    // Shortcuts are keys like any other: paste and cut do nothing.
    amount->selectAll();
    // All the text is selected, so a cut that worked would empty the box and a paste could replace
    // the 1.
    QTest::keyClick(amount, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(amount, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(amount->text(), "1");

    // The port takes digits only while the broker streams the data.
    window_->SelectTab(0);
    choose("ComAPIDataProvider", "TrueData");
    QLineEdit* port = box("txtAPIDataPort");
    // With this provider the box serves as a password field, so pw-1 is kept whole and not cut
    // down to 1.
    QTest::keyClicks(port, "pw-1");
    EXPECT_EQ(form_.txtAPIDataPort.text(), "pw-1");
}

TEST_F(FrmSettingsRoboticTest, EachBrokerGetsItsLayoutAndTheOthersKeepTheLastOne) {
    open();
    // Set on robot_ behind the open window. When this broker is chosen further down, its stored
    // user id zx12 comes back in capitals, as ZX12.
    robot_.ApiBrokerName = "ZERODHA";
    robot_.ApiUserId = "zx12";
    robot_.ApiPassword = "pw";
    QLineEdit* password = box("txtAPIPassword");
    QLineEdit* secret = box("txtAPISecretKey");
    QLineEdit* apiKey = box("txtAPIKey");
    QLabel* secretLabel = child<QLabel>("lblAPI_3");
    // The rows are measured before the first choice of a broker moves them. The later checks count
    // in steps of pitch from the password row, so they hold for whatever row height the layout
    // has.
    const int passwordRow = password->y();
    const int pitch = password->y() - box("txtAPIUserID")->y();

    choose("ComAPIBrokerNameAct", "FLATTRADE");
    EXPECT_EQ(form_.ComAPIBrokerName.text(), "FLATTRADE");
    EXPECT_FALSE(password->isEnabled());
    EXPECT_FALSE(child<QLabel>("lblAPI_2")->isEnabled());
    EXPECT_EQ(password->text(), "");
    EXPECT_EQ(secretLabel->text(), "Secret key:");
    EXPECT_EQ(secret->y(), passwordRow);  // in front of the password row
    EXPECT_EQ(apiKey->y(), passwordRow + pitch);
    EXPECT_EQ(secret->toolTip(), "Secret key is generated in broker wensite");
    // The data side follows the broker. The provider switches to Broker API, the address and port
    // are filled in, and the address is locked against typing.
    EXPECT_EQ(combo("ComAPIDataProvider")->currentText(), "Broker API");
    EXPECT_TRUE(box("txtAPIDataHost")->isReadOnly());
    EXPECT_TRUE(box("txtAPIDataHost")->text().startsWith("wss://"));
    EXPECT_EQ(box("txtAPIDataPort")->text(), "443");
    EXPECT_EQ(combo("ComAPIDataProvider")->toolTip(),
              "FLATTRADE broker should be used to connect and stream API data");

    // A layout has to undo what the one before it changed. Here the password opens again, the
    // secret box gets a new label, and the secret and the key each move down by one row.
    choose("ComAPIBrokerNameAct", "ZEBU");
    EXPECT_TRUE(password->isEnabled());
    EXPECT_EQ(secretLabel->text(), "DOB/PAN:");
    EXPECT_EQ(secret->y(), passwordRow + pitch);
    EXPECT_EQ(apiKey->y(), passwordRow + 2 * pitch);
    EXPECT_EQ(secret->toolTip(), "DOB / PAN / OTP / TOTP");

    choose("ComAPIBrokerNameAct", "NUVAMA");
    EXPECT_EQ(box("txtAPIDataPort")->text(), "9443");
    choose("ComAPIBrokerNameAct", "ZERODHA");  // no layout of its own: Nuvama's stays
    EXPECT_EQ(secret->y(), passwordRow);
    EXPECT_FALSE(password->isEnabled());
    EXPECT_EQ(box("txtAPIUserID")->text(), "ZX12");  // the stored broker's credentials come back
    // The address is empty, so the data side is not kept along with the layout.
    EXPECT_EQ(box("txtAPIDataHost")->text(), "");

    choose("ComAPIDataProvider", "TrueData");
    QLineEdit* host = box("txtAPIDataHost");
    QLineEdit* port = box("txtAPIDataPort");
    // With an outside provider the same two boxes change their meaning: the address box takes the
    // user id and the port box the password. Both must be unlocked again after the broker layouts.
    EXPECT_EQ(child<QLabel>("lblAPI_6")->text(), "UserID:");
    EXPECT_EQ(child<QLabel>("lblAPI_7")->text(), "Passwd:");
    EXPECT_FALSE(host->isReadOnly());
    EXPECT_FALSE(port->isReadOnly());
    // isVisibleTo asks whether the box would show if the window did, so the check does not need
    // the window on screen.
    EXPECT_TRUE(port->isVisibleTo(window_.get()));
    EXPECT_GT(port->x(), host->geometry().right());
    EXPECT_EQ(host->toolTip(), "TrueData UserID required to establish a connection to the server.");

    choose("ComAPIDataProvider", "Global Datafeeds");
    EXPECT_EQ(child<QLabel>("lblAPI_6")->text(), "ApiKey:");
    // This provider asks for a key alone. The port box and its label are hidden, and the address
    // box takes the full width of the provider list.
    EXPECT_EQ(host->width(), combo("ComAPIDataProvider")->width());
    EXPECT_FALSE(port->isVisibleTo(window_.get()));
    EXPECT_FALSE(child<QLabel>("lblAPI_7")->isVisibleTo(window_.get()));
}

TEST_F(FrmSettingsRoboticTest, ALogoIsShownWhenItsPictureExists) {
    // The width of 20 is the picture's mark: finding it on the label shows that this file was
    // loaded, and without scaling.
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(QDir().mkpath(tmp_.path("\\image\\broker")));
    // The file is named after the broker as the list spells it, and it is in place before the
    // broker is chosen.
    ASSERT_TRUE(picture.save(tmp_.path("\\image\\broker\\UPSTOX.jpg"), "JPG"));
    open();
    auto* logo = child<QLabel>("imgBrokerogo");
    choose("ComAPIBrokerNameAct", "UPSTOX");
    ASSERT_FALSE(logo->pixmap().isNull());
    EXPECT_EQ(logo->pixmap().width(), 20);
    choose("ComAPIBrokerNameAct", "IIFL");  // no picture: the last one stays
    EXPECT_EQ(logo->pixmap().width(), 20);
}

TEST_F(FrmSettingsRoboticTest, ClicksAndChoicesRunTheFormsRules) {
    open();
    window_->SelectTab(2);
    click("ChkOrderQtyIncrease");
    EXPECT_TRUE(form_.ChkOrderQtyIncrease.ticked());
    EXPECT_TRUE(check("ChkOrderQtyIncreaseMultiply")->isEnabled());
    // Multiply and Add exclude each other. Ticking Multiply clears Add and greys its count box.
    // Unticking Multiply turns Add back on and opens the box again, so the quantity increase is
    // not left without a method.
    click("ChkOrderQtyIncreaseMultiply");
    EXPECT_TRUE(check("ChkOrderQtyIncreaseMultiply")->isChecked());
    EXPECT_FALSE(check("ChkOrderQtyIncreaseAdd")->isChecked());
    EXPECT_FALSE(box("txtOrderNoOfAdd")->isEnabled());
    click("ChkOrderQtyIncreaseMultiply");
    EXPECT_TRUE(check("ChkOrderQtyIncreaseAdd")->isChecked());
    EXPECT_TRUE(box("txtOrderNoOfAdd")->isEnabled());

    // Two clicks bring the tick back to where it was, but each of them runs the rule. After the
    // second the count is 0 and its box is greyed.
    click("ChkOrderStoplossRejected");
    click("ChkOrderStoplossRejected");
    EXPECT_EQ(box("txtOrderNoOfStoplossCNT")->text(), "0");
    EXPECT_FALSE(box("txtOrderNoOfStoplossCNT")->isEnabled());

    // Profit & Loss: the management box follows the order boxes and its caption with it.
    window_->SelectTab(1);
    robot_.OrderSLManagementOn = true;
    click("chkOrderRisk");
    EXPECT_EQ(check("ChkOrderSLManagement")->text(), "Trailing SL based on Order Risk");
    EXPECT_TRUE(check("ChkOrderSLManagement")->isChecked());
    click("chkOrderProfit");
    EXPECT_EQ(check("ChkOrderSLManagement")->text(), "Trailing SL based on Order Target");
    // A change of unit sets the amount to 1, and the tooltip has to name the new unit.
    choose("ComOrderProfitType", "(%)");
    EXPECT_EQ(box("txtOrderProfitAmount")->text(), "1");
    EXPECT_EQ(box("txtOrderProfitAmount")->toolTip(), "Per order your profit in %");

    child<QRadioButton>("OptSystemPL")->click();
    EXPECT_TRUE(child<QWidget>("PicSystemPL")->isVisibleTo(window_.get()));
    EXPECT_FALSE(child<QWidget>("PicUserPL")->isVisibleTo(window_.get()));
    child<QRadioButton>("OptCustomPL")->click();
    EXPECT_TRUE(child<QWidget>("PicUserPL")->isVisibleTo(window_.get()));

    // Tax: "Lot" is refused on NSE Equity.
    window_->SelectTab(5);
    // The refusal gives one message, and the form sets the scheme to Turnover with a rate of 0.01.
    // The list must then show the form's answer and not the trader's pick.
    choose("cboNSECashBrkrgSchemes", "Lot");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Lot schemes not supported on this segment.");
    EXPECT_EQ(combo("cboNSECashBrkrgSchemes")->currentText(), "Turnover");
    EXPECT_EQ(box("txtNSECashBrkrg")->text(), "0.01");

    // Time rows and greyed boxes from code.
    window_->SelectTab(3);
    // One tick opens the stop-new-order times of both exchanges.
    click("ChkStopNew");
    EXPECT_TRUE(child<QTimeEdit>("DTP_NseStopNewOrder")->isEnabled());
    EXPECT_TRUE(child<QTimeEdit>("DTP_MCXStopNewOrder")->isEnabled());
    window_->SelectTab(1);
    // The value 2 is the greyed state of a check box. It is put in from code here, and refresh()
    // has to show it as partially checked and not as a plain tick.
    form_.setValue(form_.ChkNetTaxCalc, 2);
    window_->refresh();
    EXPECT_EQ(check("ChkNetTaxCalc")->checkState(), Qt::PartiallyChecked);
    click("ChkNetTaxCalc");  // a click on a greyed box ticks it
    EXPECT_EQ(form_.ChkNetTaxCalc.value(), 1);

    // Times and colours go into the form too.
    child<QTimeEdit>("DTP_McxStopTime")->setTime(QTime(23, 30));
    EXPECT_EQ(dt::formatTime12(form_.DTP_McxStopTime.value()), "11:30:00 PM");
    window_->SelectTab(4);
    // "More Colors..." of the picker's palette: the colour dialog's answer.
    ColorPicker* sl = child<ColorPicker>("cPickerSL");
    // Plays the mouse on the palette the picker has opened. The move comes first because the press
    // carries no position of its own: it acts on the cell the pointer was last moved to, here 3
    // pixels inside the button's corner.
    sl->runPalette = [](frmColorPalette& palette) {
        const PaletteCells::Bounds& b = palette.cells().cell(PaletteCells::kMoreColorsButton).bounds;
        palette.PointerMove(b.left + 3, b.top + 3);
        palette.PointerPress(Qt::LeftButton);
        palette.PointerRelease(Qt::LeftButton, b.left + 3, b.top + 3);
    };
    // The three bytes all differ, so a swap of two of them on the way to the form would show.
    chosenColour_ = 0x030201;
    QTest::mouseClick(sl, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(form_.cPickerSL.color(), 0x030201);
    chosenColour_.reset();
    QTest::mouseClick(sl, Qt::LeftButton, {}, QPoint(5, 5));  // the dialog cancelled
    EXPECT_EQ(form_.cPickerSL.color(), 0x030201);
}

TEST_F(FrmSettingsRoboticTest, ABoxNeverTakesALineBreak) {
    open();
    QLineEdit* key = box("txtAPIKey");
    key->setText("ab\ncd");
    // setText does not emit textEdited, so the signal is sent by hand. The break is taken out
    // between the box and the form, and the box is rewritten to match. form_.setText alone keeps a
    // break, which is how the Apply test gets a value that cannot be stored.
    Q_EMIT key->textEdited(key->text());
    EXPECT_EQ(form_.txtAPIKey.text(), "abcd");
    EXPECT_EQ(key->text(), "abcd");
}

TEST_F(FrmSettingsRoboticTest, ApplyWritesTheFilesAndReportsTheOutcome) {
    open();
    window_->ShowSettings();
    window_->SelectTab(1);
    QLineEdit* risk = box("txtNetRiskAmount");
    // Opens the box for typing straight through the form, without touching the tick that goes with
    // it.
    form_.setEnabled(form_.txtNetRiskAmount, true);
    window_->refresh();
    risk->clear();
    QTest::keyClicks(risk, "7500");
    child<QPushButton>("CmdRoboticApply")->click();
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], std::make_pair(QStringLiteral("Update successfully"), false));
    EXPECT_EQ(child<QLabel>("lblMessageRobotic")->text(), "Update successfully");
    // The day P/L window stores its net risk under this same key, so the spelling with its one
    // space has to stay the same in both.
    EXPECT_TRUE(robotic().contains("Net RiskAmount=7500"));
    EXPECT_EQ(robot_.NetRiskAmount, 7500);
    EXPECT_TRUE(QFileInfo::exists(tmp_.path("\\settings\\taxcfg.dat")));
    EXPECT_TRUE(window_->isVisible());  // the window stays open

    // A second Apply writes again and reports again.
    child<QPushButton>("CmdRoboticApply")->click();
    EXPECT_EQ(reports_.size(), 2u);

    // A value that cannot be stored is reported as a failure, never as success.
    form_.setText(form_.txtAPIKey, "one\ntwo");
    child<QPushButton>("CmdRoboticApply")->click();
    ASSERT_EQ(reports_.size(), 3u);
    EXPECT_TRUE(reports_[2].second);
    EXPECT_NE(reports_[2].first, "Update successfully");
    EXPECT_EQ(child<QLabel>("lblMessageRobotic")->text(), reports_[2].first);
    // The message is shown in the window and handed to the report callback, so it must not quote
    // the API key that failed.
    EXPECT_FALSE(reports_[2].first.contains("one"));
}

TEST_F(FrmSettingsRoboticTest, CloseKeepsEditsWhileTheTitleBarAndADayPLChangeReloadTheFiles) {
    open();
    window_->ShowSettings();
    window_->SelectTab(1);
    form_.setEnabled(form_.txtNetProfitAmount, true);
    window_->refresh();
    QLineEdit* profit = box("txtNetProfitAmount");
    profit->clear();
    QTest::keyClicks(profit, "1234");

    child<QPushButton>("CmdOk")->click();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(chartEditingEnded_, 0);
    window_->ShowSettings();
    // Activation is the point where a due reload happens, so it is called by hand. CmdOk asks for
    // none, and the typed 1234 stays.
    window_->Form_Activate();
    EXPECT_EQ(profit->text(), "1234");

    // Escape hides and ends the chart window's editing.
    QTest::keyClick(profit, Qt::Key_Escape);
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(chartEditingEnded_, 1);

    // The title bar drops the edits: the next activation reads the files again.
    window_->ShowSettings();
    window_->close();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(chartEditingEnded_, 2);
    window_->ShowSettings();
    window_->Form_Activate();
    // The 1234 was never applied, so the files know nothing of it and the reload shows 5000.
    EXPECT_EQ(profit->text(), "5000");

    // The day P/L window changed the file and asked for a reload.
    test::TempRoot::writeAll(tmp_.path("\\settings\\Robotic.ini"),
                             "[P/L SETTINGS]\r\nNet Profit=1\r\nNet ProfitAmount=9000\r\n");
    // Apply in the day P/L window leaves this flag false. The activation reads the files and sets
    // it true again, so one request gives one reload.
    form_.isReloadRoboticSettings = false;
    window_->Form_Activate();
    EXPECT_TRUE(form_.isReloadRoboticSettings);
    EXPECT_EQ(profit->text(), "9000");
    EXPECT_TRUE(check("chkNetProfit")->isChecked());
    EXPECT_TRUE(profit->isEnabled());

    // The broker tab is selected by the "Configure" road.
    window_->SelectTab(4);
    window_->ShowSettings(true);
    EXPECT_EQ(window_->selectedTab(), 0);
}

}  // namespace
}  // namespace zentor
