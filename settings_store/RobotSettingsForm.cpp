/*
 * Holds the contents of the robot settings form and the rules that tie its controls together. The
 * constructor gives the controls their design values and attaches a rule, a member function with
 * one int argument, to those that affect others. The setters store the new value first and then
 * run that rule, which may call further setters, so one change can cascade through several
 * controls. The cascades end because setText and setValue do nothing when the value is unchanged.
 * Rules that restore earlier choices take them from the stored settings, and messages and the
 * login state go through the hooks.
 */
#include "settings_store/RobotSettingsForm.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/RobotSettings.h"

#include <utility>

namespace zentor {

namespace {

// Red sits in the low byte, so rgb(5, 139, 26) is 0x001A8B05.
constexpr std::int32_t rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
// A system colour: the high bit set and the colour index in the low byte.
constexpr std::int32_t systemColour(int index) {
    // The high bit makes the result negative, which sets it apart from rgb() values: index 12
    // gives 0x8000000C, or -2147483636.
    return static_cast<std::int32_t>(0x80000000u | static_cast<std::uint32_t>(index));
}

// The group numbers are passed to managementClick and also pick the row of design levels in the
// constructor, so their order must match that table.
constexpr int kGroupOrder = 0;
constexpr int kGroupStock = 1;
constexpr int kGroupDay = 2;

// The market-data streams of the brokers that have one of their own, shown in the host and port
// boxes when "Broker API" is the data provider. Deployment values: nothing in the workstation
// connects to them.
struct BrokerStream {
    // Compared exactly with the chosen broker's name, so it must be spelled as in brokerNames().
    const char* broker;
    const char* host;
    const char* port;
};
constexpr BrokerStream kBrokerStreams[] = {
    {"FLATTRADE", "wss://marketdata.flattrade.example/ws", "443"},
    {"ZEBU", "wss://marketdata.zebu.example/ws", "443"},
    {"BNRATHI", "wss://marketdata.bnrathi.example/ws", "443"},
    {"NUVAMA", "wss://marketdata.nuvama.example/ws", "9443"},
};

QStringList latin1List(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items) list << QString::fromLatin1(item);
    return list;
}

BasicError invalidPropertyValue() { return BasicError(380, QStringLiteral("Invalid property value")); }
BasicError textIsReadOnly() { return BasicError(383, QStringLiteral("'Text' property is read-only")); }

}  // namespace

// The stored broker id counts from 1 in this order, 5PAISA being 1 and NUVAMA 12, so inserting or
// moving a name would change what a saved id means.
const QStringList& RobotSettingsForm::brokerNames() {
    static const QStringList names =
        latin1List({"5PAISA", "ALICEBLUE", "ANGELONE", "FLATTRADE", "GOODWILL", "IIFL", "MOTILALOSWAL",
                    "UPSTOX", "ZEBU", "ZERODHA", "BNRATHI", "NUVAMA"});
    return names;
}

// "Broker API" must stay first: brokerClick selects entry 0, and dataProviderClick treats index 0
// as the broker's own stream.
const QStringList& RobotSettingsForm::dataProviders() {
    static const QStringList providers = latin1List({"Broker API", "TrueData", "Global Datafeeds"});
    return providers;
}

// The helpers below assign the fields directly instead of using the setters, so no rule runs while
// the controls are being set up. Enabled states that depend on check boxes are brought into line
// later by RunEnablingPass.
RobotSettingsForm::RobotSettingsForm(const RobotSettings& stored, RobotSettingsFormHooks hooks)
    : stored_(stored), hooks_(std::move(hooks)) {
    const auto list = [](FormList& l, QStringList entries, FormRule rule = nullptr, int arg = 0) {
        l.entries_ = std::move(entries);
        l.click_ = rule;
        l.arg_ = arg;
    };
    const auto box = [](FormTextBox& b, const char* text) { b.text_ = QString::fromLatin1(text); };
    const auto check = [](FormCheckBox& c, int value, FormRule rule, int arg = 0) {
        c.value_ = value;
        c.click_ = rule;
        c.arg_ = arg;
    };
    const auto colour = [](FormColourButton& b, std::int32_t design, std::int32_t fallback) {
        b.color_ = design;
        b.defaultColor_ = fallback;
    };
    const auto time = [](FormTimePicker& p, const char* text) {
        // The result is dereferenced unchecked, so the texts passed here must be ones parseTime
        // can read.
        p.value_ = *dt::parseTime(QString::fromLatin1(text));
    };

    // Broker API tab.
    list(ComAPIBrokerNameAct, {}, &RobotSettingsForm::brokerActClick);
    list(ComAPIBrokerName, brokerNames(), &RobotSettingsForm::brokerClick);
    list(ComAPIDataProvider, dataProviders(), &RobotSettingsForm::dataProviderClick);
    // Rows 0 and 1, per second and per minute, start ticked. The other four start clear, disabled
    // and read-only.
    for (int i = 0; i < 6; ++i) {
        check(chkAPILimite[i], i < 2 ? 1 : 0, &RobotSettingsForm::apiLimitClick, i);
        txtAPILimite[i].change_ = &RobotSettingsForm::apiLimitChange;
        txtAPILimite[i].arg_ = i;
        if (i >= 2) {
            chkAPILimite[i].enabled_ = false;
            txtAPILimite[i].enabled_ = false;
            txtAPILimite[i].readOnly_ = true;
        }
    }
    const QStringList limitMarket = latin1List({"LIMIT", "MARKET"});
    const QStringList nrmlMis = latin1List({"NRML", "MIS"});
    list(ComNSEProductType, latin1List({"MIS", "CNC"}));
    list(ComNFOProductType, nrmlMis);
    list(ComOPTProductType, nrmlMis);
    list(ComMCXProductType, nrmlMis);
    // The last argument is the position in orderTypeLists(), and orderTypeClick relies on "LIMIT"
    // being entry 0 and "MARKET" entry 1.
    list(ComNSEOrderType, limitMarket, &RobotSettingsForm::orderTypeClick, 0);
    list(ComNFOOrderType, limitMarket, &RobotSettingsForm::orderTypeClick, 1);
    list(ComOPTOrderType, limitMarket, &RobotSettingsForm::orderTypeClick, 2);
    list(ComMCXOrderType, limitMarket, &RobotSettingsForm::orderTypeClick, 3);

    // Profit & Loss tab.
    const QStringList amountTypes = latin1List({"(Rs)", "(%)"});
    // The argument tells orderPLClick which box was clicked: 0 profit, 1 risk.
    check(chkOrderProfit, 0, &RobotSettingsForm::orderPLClick, 0);
    check(chkOrderRisk, 0, &RobotSettingsForm::orderPLClick, 1);
    list(ComOrderProfitType, amountTypes, &RobotSettingsForm::orderProfitTypeClick);
    list(ComOrderRiskType, amountTypes, &RobotSettingsForm::orderRiskTypeClick);
    box(txtOrderProfitAmount, "1000");
    box(txtOrderRiskAmount, "1000");
    // Both boxes of the pair share a rule, because the stock management depends on the two ticks
    // together.
    check(chkStockNetProfit, 0, &RobotSettingsForm::stockPairClick);
    check(chkStockNetRisk, 0, &RobotSettingsForm::stockPairClick);
    box(txtStockNetProfitAmount, "2000");
    box(txtStockNetRiskAmount, "2000");
    check(chkNetProfit, 0, &RobotSettingsForm::dayPairClick);
    check(chkNetRisk, 0, &RobotSettingsForm::dayPairClick);
    box(txtNetProfitAmount, "5000");
    box(txtNetRiskAmount, "5000");
    check(ChkNetTaxCalc, 0, nullptr);
    check(ChkOrderSLManagement, 0, &RobotSettingsForm::managementClick, kGroupOrder);
    check(ChkStockSLManagement, 0, &RobotSettingsForm::managementClick, kGroupStock);
    check(ChkDaySLManagement, 0, &RobotSettingsForm::managementClick, kGroupDay);
    check(ChkPartialbooking, 0, &RobotSettingsForm::partialBookingClick);
    // Columns follow levelBoxes(): target level 1, level 2 and infinite, then the same three for
    // the stop-loss. In the order group, target level 2 is "90" and stop-loss level 1 is "10".
    const char* levels[3][6] = {{"50", "90", "50", "10", "50", "50"},
                                {"1000", "1800", "1000", "200", "1000", "1000"},
                                {"2000", "4000", "2000", "200", "2000", "2000"}};
    for (int g = 0; g < 3; ++g) {
        const auto boxes = levelBoxes(g);
        for (int i = 0; i < 6; ++i) box(*boxes[i], levels[g][i]);
    }
    box(txtPartialBookingLvl, "50");
    check(chkDynamicTarget, 1, nullptr);
    check(chkTrialStoploss, 1, nullptr);
    check(ChkDynamicExit, 1, nullptr);
    orderSLManagementCaption_ = QStringLiteral("Trailing SL based on Order Target");

    // Orders tab.
    list(comOrderDirections, latin1List({"BUY / SELL", "BUY", "SELL"}));
    check(ChkMaxOrOrderManagingOpt, 0, &RobotSettingsForm::managingLimitClick);
    box(txtMaxNoOfOrderManagingLimit, "5");
    box(txtAPIFailedRequestCnt, "1");
    check(ChkDynamicExitForUserPL, 1, nullptr);
    check(ChkOrderTargetRejected, 0, &RobotSettingsForm::rejectedClick, 0);
    check(ChkOrderStoplossRejected, 0, &RobotSettingsForm::rejectedClick, 1);
    box(txtOrderNoOfTargetCNT, "1");
    box(txtOrderNoOfStoplossCNT, "1");
    check(ChkOrderTgtAndSLRatio, 0, &RobotSettingsForm::ratioClick);
    box(txtOrderTgtAndSLRatio, "25");
    check(ChkOrderQtyIncrease, 0, &RobotSettingsForm::qtyIncreaseClick);
    check(ChkOrderQtyIncreaseAdd, 0, &RobotSettingsForm::qtyAddClick);
    check(ChkOrderQtyIncreaseMultiply, 0, &RobotSettingsForm::qtyMultiplyClick);
    check(ChkOrderQtyIncreaseStartStage, 0, &RobotSettingsForm::startStageClick);
    check(ChkOrderQtyIncreaseStageLimit, 0, &RobotSettingsForm::stageLimitClick);
    box(txtOrderNoOfAdd, "1");
    box(txtOrderNoOfMultiply, "2");
    box(txtOrderQtyIncreaseStartStage, "1");
    box(txtOrderQtyIncreaseMaxStage, "5");

    // Time tab.
    check(ChkStartTime, 1, &RobotSettingsForm::timeRowClick, 0);
    check(ChkStopNew, 0, &RobotSettingsForm::timeRowClick, 1);
    check(ChkStart2Time, 0, &RobotSettingsForm::timeRowClick, 2);
    check(ChkStopTime, 1, &RobotSettingsForm::timeRowClick, 3);
    time(DTP_NseStartTime, "9:15:00 AM");
    time(DTP_NseStopNewOrder, "10:15:00 AM");
    time(DTP_NseStart2Time, "1:30:00 PM");
    time(DTP_NseStopTime, "3:15:00 PM");
    time(DTP_McxStartTime, "9:00:00 AM");
    time(DTP_MCXStopNewOrder, "11:00:00 PM");
    time(DTP_McxStart2Time, "6:00:00 PM");
    time(DTP_McxStopTime, "11:00:00 PM");

    // Colors tab: the line-style samples are drawn strokes; their positions are the styles.
    const QStringList styles = {QString(11, QChar(0x2014)),
                                QStringLiteral("- - - - - - - - - -  - - - - - - "),
                                QString(28, QChar(0x00B7)), QString::fromUtf8("-·-·-·-·-·-·-·-·-·-·-·-·-·-"),
                                QString::fromUtf8("-··-··-··-··-··-··-··-··-··-")};
    for (FormList* l : {&cboLTPLineType, &cboTargetLineType, &cboStoplossLineType, &cboDynamicTargetLineType,
                        &cboTrialStoplossLineType})
        list(*l, styles);
    colour(cPickerLTP, rgb(0, 255, 255), rgb(0, 255, 255));
    colour(cPickerTarget, rgb(0, 255, 0), rgb(0, 255, 0));
    colour(cPickerStopLoss, rgb(255, 0, 0), rgb(255, 0, 0));
    colour(cPickerDynamicTarget, rgb(0, 128, 0), rgb(0, 128, 0));
    colour(cPickerTrialStoploss, rgb(176, 0, 0), rgb(176, 0, 0));
    colour(cPickerStartRobot, rgb(128, 255, 128), rgb(128, 255, 128));
    colour(cPickerStopRobot, rgb(255, 192, 192), rgb(255, 192, 192));
    colour(cPickerRejected, systemColour(12), systemColour(12));  // application workspace
    colour(cPickerWarning, rgb(255, 255, 128), rgb(255, 255, 128));
    colour(cPickerOpenRobot, rgb(255, 255, 255), rgb(255, 255, 255));
    colour(cPickerIndTarget, rgb(192, 255, 192), rgb(192, 255, 192));
    colour(cPickerIndStoploss, rgb(255, 234, 232), rgb(255, 234, 232));
    colour(cPickerIndModify, rgb(192, 255, 255), rgb(192, 255, 255));
    colour(cPickerPositive, rgb(5, 139, 26), rgb(5, 139, 26));
    colour(cPickerNegative, rgb(255, 0, 0), rgb(255, 0, 0));
    colour(cPickerSL, rgb(0, 0, 255), rgb(0, 0, 255));
    // Here the design colour and the fallback differ; the other buttons above use one colour for
    // both.
    colour(CPickerOthers, systemColour(18), systemColour(19));  // button text; inactive caption text

    // Tax tab.
    const QStringList schemes = latin1List({"Nil", "Turnover", "Lot", "Order"});
    // Brokerage and tax for rows 1 to 4. They stand until a scheme is selected, when schemeClick
    // puts in its own figures: the tax of row 3 starts at "0.2" and becomes "0.1".
    const char* rates[4][2] = {{"0.01", "0.015"}, {"0.01", "0.014"}, {"20", "0.2"}, {"0.01", "0.012"}};
    for (int row = 1; row <= 4; ++row) {
        const TaxRow r = taxRow(row);
        list(*r.schemes, schemes, &RobotSettingsForm::schemeClick, row);
        box(*r.brokerage, rates[row - 1][0]);
        box(*r.tax, rates[row - 1][1]);
    }

    FillBrokerList();
}

// Rows count from 1, and another number throws. The pointers lead to the form's own controls, so
// changes through them are changes to the form.
RobotSettingsForm::TaxRow RobotSettingsForm::taxRow(int row) {
    switch (row) {
        case 1:
            return {&cboNSECashBrkrgSchemes, &txtNSECashBrkrg, &txtNSECashTax};
        case 2:
            return {&cboNSEFutureBrkrgSchemes, &txtNSEFutureBrkrg, &txtNSEFutureTax};
        case 3:
            return {&cboNSEOptionsBrkrgSchemes, &txtNSEOptionsBrkrg, &txtNSEOptionsTax};
        case 4:
            return {&cboMCXCommoddityBrkrgSchemes, &txtMCXCommoddityBrkrg, &txtMCXCommoddityTax};
        default:
            throw BasicError::subscriptOutOfRange();
    }
}

// The order of the six boxes is fixed, since the constructor fills them by position. A group other
// than order or stock gives the day boxes.
std::array<FormTextBox*, 6> RobotSettingsForm::levelBoxes(int group) {
    switch (group) {
        case kGroupOrder:
            return {&txtTargetTgtLvl1, &txtTargetTgtLvl2, &txtTargetTgtLvInfinite,
                    &txtTargetSLLvl1,  &txtTargetSLLvl2,  &txtTargetSLLvInfinite};
        case kGroupStock:
            return {&txtStockTgtLvl1, &txtStockTgtLvl2, &txtStockTgtLvInfinite,
                    &txtStockSLLvl1,  &txtStockSLLvl2,  &txtStockSLLvInfinite};
        default:
            return {&txtDayTgtLvl1, &txtDayTgtLvl2, &txtDayTgtLvInfinite,
                    &txtDaySLLvl1,  &txtDaySLLvl2,  &txtDaySLLvInfinite};
    }
}

// The four order types come first, so that a segment number from 0 to 3 indexes its own list; the
// product types follow in the same segment order.
std::array<FormList*, 8> RobotSettingsForm::orderTypeLists() {
    return {&ComNSEOrderType,   &ComNFOOrderType,   &ComOPTOrderType,   &ComMCXOrderType,
            &ComNSEProductType, &ComNFOProductType, &ComOPTProductType, &ComMCXProductType};
}

// --- Setters ---

void RobotSettingsForm::setText(FormTextBox& box, const QString& text) {
    // Unchanged text runs no rule, which is what stops a rule that corrects its own box from
    // calling itself for ever.
    if (box.text_ == text) return;
    box.text_ = text;
    if (box.change_) (this->*box.change_)(box.arg_);
}

// Accepts 0 clear, 1 ticked and 2 greyed. Returning on an unchanged value ends the mutual calls
// between the add and multiply boxes, but it also means that dependents are not refreshed; click()
// does that.
void RobotSettingsForm::setValue(FormCheckBox& box, int value) {
    if (value < 0 || value > 2) throw invalidPropertyValue();
    if (box.value_ == value) return;
    box.value_ = value;
    if (box.click_) (this->*box.click_)(box.arg_);
}

// Runs the rule for the present value without changing it first, so that dependent controls can be
// brought into line.
void RobotSettingsForm::click(FormCheckBox& box) {
    if (box.click_) (this->*box.click_)(box.arg_);
}

// Empty text clears the selection and runs no rule. Other text must match an entry, ignoring case;
// otherwise this throws and the selection stays as it was.
void RobotSettingsForm::setListText(FormList& list, const QString& text) {
    if (text.isEmpty()) {
        list.listIndex_ = -1;
        return;
    }
    for (int i = 0; i < list.entries_.size(); ++i) {
        if (basic::equalsNoCase(list.entries_[i], text)) {
            setListIndex(list, i);
            return;
        }
    }
    throw textIsReadOnly();
}

// Unlike setValue, this runs the rule even if the index is unchanged, so selecting the same entry
// again refills the boxes that depend on it. Index -1 clears the selection without running a rule.
void RobotSettingsForm::setListIndex(FormList& list, int index) {
    if (index < -1 || index >= list.entries_.size()) throw invalidPropertyValue();
    list.listIndex_ = index;
    if (index >= 0 && list.click_) (this->*list.click_)(list.arg_);
}

void RobotSettingsForm::setColor(FormColourButton& button, std::int32_t color) { button.color_ = color; }

void RobotSettingsForm::setTime(FormTimePicker& picker, dt::OleDate value) {
    // Any date part is dropped, so only the time of day is kept.
    picker.value_ = dt::timePart(value);
}

void RobotSettingsForm::setTimeText(FormTimePicker& picker, const QString& text) {
    const auto value = dt::parseTime(text.trimmed());
    // Thrown before the picker is touched, so its old time remains.
    if (!value) throw BasicError::typeMismatch();
    setTime(picker, *value);
}

void RobotSettingsForm::message(const QString& text, bool warning) const {
    if (hooks_.message) hooks_.message(text, warning);
}

// --- Window procedures ---

void RobotSettingsForm::FillBrokerList() {
    if (ComAPIBrokerNameAct.entries_.isEmpty()) ComAPIBrokerNameAct.entries_ = brokerNames();
}

void RobotSettingsForm::SetApiLimitDefaults(RobotSettings& settings) {
    static constexpr const char* kMaxima[6] = {"10", "60", "2000", "49", "3000", "86400"};
    // An empty tag means the maxima have not been set yet, so such a call applies the defaults
    // even if limits were saved. Later calls do so only while none are saved.
    if (txtAPILimite[0].tag_.isEmpty() || !settings.ApiLimitsSaved) {
        settings.ApiLimitPerSecond = 10;
        settings.ApiLimitPerMinute = 60;
        for (int i = 0; i < 6; ++i) setText(txtAPILimite[i], QString::fromLatin1(kMaxima[i]));
    }
    // The tags are the ceilings that apiLimitChange enforces. They are set after the texts because
    // an empty tag switches the check off while the boxes are first filled.
    for (int i = 0; i < 6; ++i) txtAPILimite[i].tag_ = QString::fromLatin1(kMaxima[i]);
}

// Runs the rules with the present ticks so that enabled states match them. Order matters: the
// general quantity-increase rule enables or disables its whole group before the narrower rules
// adjust single boxes. Values can change too, since several rules restore or clear other check
// boxes.
void RobotSettingsForm::RunEnablingPass(bool withAddAndMultiply) {
    for (FormCheckBox* box : {&ChkStartTime, &ChkStopNew, &ChkStart2Time, &ChkStopTime, &chkOrderProfit,
                              &chkOrderRisk, &chkStockNetProfit, &chkStockNetRisk, &chkNetProfit, &chkNetRisk,
                              &ChkOrderStoplossRejected, &ChkOrderTargetRejected, &ChkOrderQtyIncrease})
        click(*box);
    // These two rules keep exactly one of the pair ticked. If both are clear, the first click
    // ticks multiply. Without this step both count boxes keep the state that the quantity-increase
    // rule gave them.
    if (withAddAndMultiply) {
        click(ChkOrderQtyIncreaseAdd);
        click(ChkOrderQtyIncreaseMultiply);
    }
    // The management boxes are clicked even though the profit and risk rules have just set them,
    // because setValue skips the rule of an unchanged box and the level boxes could be left out of
    // step.
    for (FormCheckBox* box :
         {&ChkOrderQtyIncreaseStartStage, &ChkOrderQtyIncreaseStageLimit, &ChkOrderSLManagement,
          &ChkPartialbooking, &ChkStockSLManagement, &ChkDaySLManagement, &ChkMaxOrOrderManagingOpt})
        click(*box);
}

void RobotSettingsForm::ChoosePLView(std::int32_t plMode) {
    // Another mode number leaves the view as it is.
    if (plMode == PLModes::Custom || plMode == PLModes::System) plView_ = plMode;
}

// --- Broker API rules ---

void RobotSettingsForm::brokerActClick(int) { setListText(ComAPIBrokerName, ComAPIBrokerNameAct.text()); }

void RobotSettingsForm::brokerClick(int) {
    const QString name = ComAPIBrokerName.text();
    // Account details are shown only when the selected broker is the stored one; for another
    // broker the four boxes are emptied, so one broker's login does not appear under another's
    // name.
    const bool isStored = name == stored_.ApiBrokerName;
    setText(txtAPIUserID, isStored ? stored_.ApiUserId.toUpper() : QString());
    setText(txtAPIPassword, isStored ? stored_.ApiPassword : QString());
    setText(txtAPISecretKey, isStored ? stored_.ApiSecretKey : QString());
    setText(txtAPIKey, isStored ? stored_.ApiKey : QString());
    if (name == QLatin1String("FLATTRADE") || name == QLatin1String("NUVAMA")) {
        // These brokers log in with a secret key in place of the password.
        txtAPIPassword.enabled_ = false;
        // Clears the stored password that may have been filled in just above.
        setText(txtAPIPassword, QString());
        accountLayout_ = AccountLayout::SecretKeyForPassword;
    } else if (name == QLatin1String("ZEBU") || name == QLatin1String("BNRATHI")) {
        txtAPIPassword.enabled_ = true;
        accountLayout_ = AccountLayout::DobPan;
    }
    // Runs dataProviderClick even if entry 0 is already selected, which refreshes the host and
    // port for the new broker.
    setListText(ComAPIDataProvider, dataProviders()[0]);
    logoBroker_ = name;
}

void RobotSettingsForm::dataProviderClick(int) {
    // Stored host and port come back only with the stored provider. For the broker's own stream
    // they are then replaced below if the broker has a table entry; otherwise the text set here
    // stays.
    const bool isStored = ComAPIDataProvider.text() == stored_.ApiDataProvider;
    setText(txtAPIDataHost, isStored ? stored_.ApiDataHost : QString());
    setText(txtAPIDataPort, isStored ? stored_.ApiDataPort : QString());
    const bool brokerStream = ComAPIDataProvider.listIndex_ == 0;
    dataStreamLayout_ = ComAPIDataProvider.listIndex_;
    dataStreamOwner_ = brokerStream ? ComAPIBrokerNameAct.text() : ComAPIDataProvider.text();
    // Read-only is a mark on the box that setText does not check, so the lines below can still
    // fill it.
    txtAPIDataHost.readOnly_ = brokerStream;
    txtAPIDataPort.readOnly_ = brokerStream;
    if (!brokerStream) return;
    for (const BrokerStream& s : kBrokerStreams) {
        if (ComAPIBrokerNameAct.text() == QLatin1String(s.broker)) {
            setText(txtAPIDataHost, QString::fromLatin1(s.host));
            setText(txtAPIDataPort, QString::fromLatin1(s.port));
        }
    }
}

void RobotSettingsForm::apiLimitClick(int index) {
    // The per-second and per-minute limits are always in force.
    if (index < 2) setValue(chkAPILimite[index], 1);
    txtAPILimite[index].enabled_ = chkAPILimite[index].ticked();
}

void RobotSettingsForm::apiLimitChange(int index) {
    // Without a login hook the user counts as not logged in, and the ceiling is not enforced.
    if (!hooks_.isLoggedIn || !hooks_.isLoggedIn()) return;
    FormTextBox& box = txtAPILimite[index];
    // Compares the numbers at the start of both texts. With a tag of "60", typing "75" gives the
    // message and puts "60" back; the nested call then sees 60 <= 60 and returns.
    if (box.tag_.isEmpty() || basic::leadingNumber(box.text_) <= basic::leadingNumber(box.tag_)) return;
    message(
        QStringLiteral("Request denied. API order requests are limited to ") + box.tag_ + QStringLiteral("."),
        true);
    setText(box, box.tag_);
}

void RobotSettingsForm::orderTypeClick(int segment) {
    FormList& list = *orderTypeLists()[segment];
    // Entry 0 is "LIMIT". Choosing it shows the message and moves to "MARKET", whose own rule call
    // returns here at once.
    if (list.listIndex_ != 0) return;
    message(list.text() + QStringLiteral(" order not supported on this version"), false);
    setListIndex(list, 1);
}

// --- Profit & Loss rules ---

void RobotSettingsForm::orderSLManagementFromStored() {
    // Enabled before the value is set, because managementClick opens the level boxes only for a
    // box that is both ticked and enabled.
    ChkOrderSLManagement.enabled_ = true;
    setValue(ChkOrderSLManagement, stored_.OrderSLManagementOn ? 1 : 0);
}

void RobotSettingsForm::partialBookingFromOrderBoxes() {
    if (chkOrderProfit.ticked() || chkOrderRisk.ticked()) {
        ChkPartialbooking.enabled_ = true;
        setValue(ChkPartialbooking, stored_.PartialBookingOn ? 1 : 0);
        // Set directly as well, since an unchanged tick would not run partialBookingClick.
        txtPartialBookingLvl.enabled_ = stored_.PartialBookingOn;
    } else {
        ChkPartialbooking.enabled_ = false;
        setValue(ChkPartialbooking, 0);
        txtPartialBookingLvl.enabled_ = false;
    }
}

// One rule for both order boxes: `fromRisk` tells which box was clicked. Unchecking profit leaves
// the order stop-loss management alone.
void RobotSettingsForm::orderPLClick(int fromRisk) {
    const bool profit = chkOrderProfit.ticked();
    const bool risk = chkOrderRisk.ticked();
    ComOrderProfitType.enabled_ = txtOrderProfitAmount.enabled_ = profit;
    ComOrderRiskType.enabled_ = txtOrderRiskAmount.enabled_ = risk;
    // Skipped only when the profit box has just been cleared. Otherwise the management follows the
    // risk box: with risk ticked it returns to its stored state, and with risk clear it is
    // disabled and cleared.
    if (fromRisk || profit) {
        if (risk) {
            orderSLManagementFromStored();
        } else {
            ChkOrderSLManagement.enabled_ = false;
            setValue(ChkOrderSLManagement, 0);
        }
    }
    // The risk wording applies only when risk is ticked alone; with both or neither ticked the
    // caption names the target.
    orderSLManagementCaption_ = !profit && risk ? QStringLiteral("Trailing SL based on Order Risk")
                                                : QStringLiteral("Trailing SL based on Order Target");
    partialBookingFromOrderBoxes();
}

void RobotSettingsForm::orderProfitTypeClick(int) {
    // Changing the type replaces the amount already typed, since a rupee figure makes no sense as
    // a percentage: "1000" for rupees, "1" for percent.
    setText(txtOrderProfitAmount,
            ComOrderProfitType.listIndex_ == 0 ? QStringLiteral("1000") : QStringLiteral("1"));
}

void RobotSettingsForm::orderRiskTypeClick(int) {
    setText(txtOrderRiskAmount,
            ComOrderRiskType.listIndex_ == 0 ? QStringLiteral("1000") : QStringLiteral("1"));
}

void RobotSettingsForm::stockPairClick(int) {
    txtStockNetProfitAmount.enabled_ = chkStockNetProfit.ticked();
    txtStockNetRiskAmount.enabled_ = chkStockNetRisk.ticked();
    // Stock management is offered for a risk limit on its own. Ticking profit as well disables and
    // clears it; clearing profit again brings back the stored choice.
    const bool manage = chkStockNetRisk.ticked() && !chkStockNetProfit.ticked();
    ChkStockSLManagement.enabled_ = manage;
    setValue(ChkStockSLManagement, manage && stored_.StockSLManagementOn ? 1 : 0);
}

void RobotSettingsForm::dayPairClick(int) {
    txtNetProfitAmount.enabled_ = chkNetProfit.ticked();
    txtNetRiskAmount.enabled_ = chkNetRisk.ticked();
    const bool manage = chkNetRisk.ticked() && !chkNetProfit.ticked();
    // Enabled first, as in the stock rule, so that the management rule run by setValue can open
    // the day level boxes.
    ChkDaySLManagement.enabled_ = manage;
    setValue(ChkDaySLManagement, manage && stored_.DaySLManagementOn ? 1 : 0);
}

void RobotSettingsForm::managementClick(int group) {
    const FormCheckBox& box = group == kGroupOrder   ? ChkOrderSLManagement
                              : group == kGroupStock ? ChkStockSLManagement
                                                     : ChkDaySLManagement;
    // A clear box locks its six level boxes, and a ticked, enabled one opens them. A greyed box,
    // or a ticked one that is disabled, leaves them unchanged.
    if (box.value_ == 0) {
        for (FormTextBox* b : levelBoxes(group)) b->enabled_ = false;
    } else if (box.value_ == 1 && box.enabled_) {
        for (FormTextBox* b : levelBoxes(group)) b->enabled_ = true;
    }
}

void RobotSettingsForm::partialBookingClick(int) {
    if (ChkPartialbooking.value_ == 0)
        txtPartialBookingLvl.enabled_ = false;
    else if (ChkPartialbooking.value_ == 1 && ChkPartialbooking.enabled_)
        txtPartialBookingLvl.enabled_ = true;
}

// --- Orders rules ---

void RobotSettingsForm::managingLimitClick(int) {
    txtMaxNoOfOrderManagingLimit.enabled_ = ChkMaxOrOrderManagingOpt.ticked();
}

// A check box that enables its count box: ticked, a count of `raiseFrom` becomes `raiseTo`; clear,
// the box shows `whenClear` and is disabled.
void RobotSettingsForm::countBoxRule(const FormCheckBox& box, FormTextBox& count, const char* raiseFrom,
                                     const char* raiseTo, const char* whenClear) {
    if (box.ticked()) {
        count.enabled_ = true;
        // Replaces only this one text and keeps any other count. A rejected count of "0" becomes
        // "1", while "3" stays "3".
        if (count.text_ == QLatin1String(raiseFrom)) setText(count, QString::fromLatin1(raiseTo));
    } else {
        setText(count, QString::fromLatin1(whenClear));
        count.enabled_ = false;
    }
}

void RobotSettingsForm::rejectedClick(int which) {
    if (which == 0)
        countBoxRule(ChkOrderTargetRejected, txtOrderNoOfTargetCNT, "0", "1", "0");
    else
        countBoxRule(ChkOrderStoplossRejected, txtOrderNoOfStoplossCNT, "0", "1", "0");
}

void RobotSettingsForm::ratioClick(int) {
    // Ticking turns "10" into "25" and keeps other ratios; clearing shows "1".
    countBoxRule(ChkOrderTgtAndSLRatio, txtOrderTgtAndSLRatio, "10", "25", "1");
}

void RobotSettingsForm::qtyIncreaseClick(int) {
    // Changes enabled states only, never ticks or counts. Both count boxes open together here; the
    // add and multiply rules then narrow that to the one in use.
    const bool on = ChkOrderQtyIncrease.ticked();
    for (FormCheckBox* b : {&ChkOrderQtyIncreaseAdd, &ChkOrderQtyIncreaseMultiply,
                            &ChkOrderQtyIncreaseStartStage, &ChkOrderQtyIncreaseStageLimit})
        b->enabled_ = on;
    for (FormTextBox* b : {&txtOrderNoOfAdd, &txtOrderNoOfMultiply, &txtOrderQtyIncreaseStartStage,
                           &txtOrderQtyIncreaseMaxStage})
        b->enabled_ = on;
}

void RobotSettingsForm::qtyAddClick(int) {
    const bool add = ChkOrderQtyIncreaseAdd.ticked();
    txtOrderNoOfAdd.enabled_ = add;
    txtOrderNoOfMultiply.enabled_ = !add;
    // The two boxes exclude each other, and clearing one ticks the other. Ticking add clears
    // multiply, whose rule sets add to 1; that is already its value, so the chain ends there.
    setValue(ChkOrderQtyIncreaseMultiply, add ? 0 : 1);
}

void RobotSettingsForm::qtyMultiplyClick(int) {
    const bool multiply = ChkOrderQtyIncreaseMultiply.ticked();
    setValue(ChkOrderQtyIncreaseAdd, multiply ? 0 : 1);
    txtOrderNoOfAdd.enabled_ = !multiply;
    txtOrderNoOfMultiply.enabled_ = multiply;
}

void RobotSettingsForm::startStageClick(int) {
    if (ChkOrderQtyIncreaseStartStage.ticked()) {
        txtOrderQtyIncreaseStartStage.enabled_ = true;
        ChkOrderQtyIncreaseStageLimit.enabled_ = true;
        // Opened whether or not the stage limit is ticked; when stageLimitClick next runs, the box
        // follows that tick instead.
        txtOrderQtyIncreaseMaxStage.enabled_ = true;
    } else {
        txtOrderQtyIncreaseStartStage.enabled_ = false;
        // The stage limit depends on the start stage, so it is cleared along with it rather than
        // left ticked behind a disabled box.
        setValue(ChkOrderQtyIncreaseStageLimit, 0);
        ChkOrderQtyIncreaseStageLimit.enabled_ = false;
        txtOrderQtyIncreaseMaxStage.enabled_ = false;
    }
}

void RobotSettingsForm::stageLimitClick(int) {
    txtOrderQtyIncreaseMaxStage.enabled_ = ChkOrderQtyIncreaseStageLimit.ticked();
}

// --- Time and tax rules ---

void RobotSettingsForm::timeRowClick(int row) {
    // Both tables are indexed by the row number given in the constructor. One check box governs
    // the NSE and the MCX picker of its row together.
    static constexpr FormCheckBox RobotSettingsForm::*kBoxes[4] = {
        &RobotSettingsForm::ChkStartTime, &RobotSettingsForm::ChkStopNew, &RobotSettingsForm::ChkStart2Time,
        &RobotSettingsForm::ChkStopTime};
    static constexpr FormTimePicker RobotSettingsForm::*kPickers[4][2] = {
        {&RobotSettingsForm::DTP_NseStartTime, &RobotSettingsForm::DTP_McxStartTime},
        {&RobotSettingsForm::DTP_NseStopNewOrder, &RobotSettingsForm::DTP_MCXStopNewOrder},
        {&RobotSettingsForm::DTP_NseStart2Time, &RobotSettingsForm::DTP_McxStart2Time},
        {&RobotSettingsForm::DTP_NseStopTime, &RobotSettingsForm::DTP_McxStopTime}};
    const bool on = (this->*kBoxes[row]).ticked();
    for (auto picker : kPickers[row]) (this->*picker).enabled_ = on;
}

void RobotSettingsForm::schemeClick(int row) {
    static constexpr const char* kTax[4] = {"0.015", "0.012", "0.1", "0.012"};
    const TaxRow r = taxRow(row);
    const int scheme = r.schemes->listIndex_;
    // Row 1 does not take the "Lot" scheme. Selecting "Turnover" instead runs this rule again, and
    // that nested call fills the boxes, so the outer one must return without using its old scheme.
    if (row == 1 && scheme == 2) {
        message(r.schemes->text() + QStringLiteral(" schemes not supported on this segment."), false);
        setListIndex(*r.schemes, 1);
        return;
    }
    static constexpr const char* kBrokerage[4] = {"0", "0.01", "20", "20"};
    // The scheme is a valid index because setListIndex runs rules only for a selected entry. On
    // row 3, "Lot" gives brokerage "20" and tax "0.1".
    setText(*r.brokerage, QString::fromLatin1(kBrokerage[scheme]));
    // "Nil" fixes the brokerage at "0" and locks its box, while the tax stays open for editing.
    r.brokerage->enabled_ = scheme != 0;
    setText(*r.tax, QString::fromLatin1(kTax[row - 1]));
    r.tax->enabled_ = true;
}

}  // namespace zentor
