// The six panels of the robot settings window. Controls carry their design names; which key of
// "Robotic.ini" each one holds and what its rules do is the form's business.

#include "components/controls/colorpicker/ColorPicker.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/RobotSettingsForm.h"
#include "settings_store/windows/FrmSettingsRobotic.h"
#include "settings_store/windows/SettingsLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace zentor {

namespace {

using settings_layout::tw;

// Reads each byte as one Latin-1 character, while label() below decodes UTF-8. The two agree only
// for plain ASCII, which is what the literals in these panels hold. A caption or tool tip with an
// accented letter or a currency sign, saved as UTF-8, would come out garbled through this helper
// but right through label().
QString latin1(const char* text) { return QString::fromLatin1(text); }

// The title goes to QGroupBox as it stands, and there a single ampersand marks a shortcut letter
// and is not drawn. A title that should show one has to be passed with it doubled, as the "Profit
// && Loss Management" frame does.
QGroupBox* frame(const QString& title, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    return box;
}

// The tool tip is optional: with the default nullptr none is set. The label belongs to its parent
// widget, so callers may drop the returned pointer.
QLabel* label(const char* text, QWidget* parent, const char* toolTip = nullptr) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    if (toolTip) l->setToolTip(QString::fromUtf8(toolTip));
    return l;
}

}  // namespace

// --- Broker API ---

QWidget* FrmSettingsRobotic::buildBrokerApiTab() {
    // The tab is put together from three columns: the upright strip, the strip's frames with the
    // data stream group below them, and the four groups of order defaults. The account and data
    // stream groups are placed by hand with setGeometry and move; the rest is left to Qt layouts.
    // The builder appends to lblAPI_ and later reads it by index, so it is meant to run once per
    // window.
    RobotSettingsForm& f = f_;
    auto* panel = new QWidget;

    tbsApiConfig_ = new QTabBar(panel);
    tbsApiConfig_->setObjectName(QStringLiteral("tbsApiConfig"));
    tbsApiConfig_->setShape(QTabBar::RoundedWest);
    tbsApiConfig_->addTab(QStringLiteral("Api Setup"));
    tbsApiConfig_->setTabData(0, QStringLiteral("ApiSetup"));
    tbsApiConfig_->setTabToolTip(0, QStringLiteral("Api Setup"));
    tbsApiConfig_->addTab(QStringLiteral("Api Limits"));
    tbsApiConfig_->setTabData(1, QStringLiteral("APILimit"));
    tbsApiConfig_->setTabToolTip(1, QStringLiteral("API Usage Threshold"));
    // Connected only after both tabs are in. QTabBar makes the first tab added to an empty bar
    // current and emits currentChanged for it; with the connection made earlier,
    // SelectApiConfigTab would run while fraAPISettings_ is still empty.
    connect(tbsApiConfig_, &QTabBar::currentChanged, this, [this](int index) { SelectApiConfigTab(index); });

    // The two frames of the strip share one place.
    auto* place = new QWidget(panel);
    // The frames inside are placed by setGeometry, so this widget has no layout that could give it
    // a size, and the column would be free to squeeze it away. Fixing the size also resizes it at
    // once, which is why the frames below can read place->width() and place->height() before the
    // window has been shown.
    place->setFixedSize(tw(6500), tw(3300));

    // Account: rows at a fixed pitch, so that a broker's layout can move them.
    auto* account = new QGroupBox(QStringLiteral("Broker API Setup"), place);
    account->setObjectName(QStringLiteral("FraAPISettings_0"));
    // Both frames get the same rectangle at the origin of the shared place. The limits frame is
    // created later and so lies on top, and neither is hidden here; one of them has to be hidden
    // for the account rows to be seen.
    account->setGeometry(0, 0, place->width(), place->height());
    // Row i starts at kTop + i * kPitch, so the Password row, i = 2, lies two pitches below the
    // broker row. The pitch is converted once and then multiplied, which keeps the gaps equal
    // instead of letting each row round for itself. Labels run from kLabelX exactly up to kBoxX,
    // where the boxes begin.
    constexpr int kTop = tw(360);
    constexpr int kPitch = tw(555);
    constexpr int kLabelX = tw(120);
    constexpr int kBoxX = tw(1200);
    constexpr int kBoxW = tw(2500);
    constexpr int kRowH = tw(315);
    const char* captions[5] = {"Broker: ", "User ID: ", "Password: ", "Secret key:", "API Key: "};
    // The labels are appended in row order, so lblAPI_[i] is the label of row i and matches the
    // number in its object name. The data stream group continues the same vector with 5, 6 and 7;
    // a label inserted here would shift those and break the use of lblAPI_[7] further down.
    for (int i = 0; i < 5; ++i) {
        QLabel* l = label(captions[i], account);
        l->setObjectName(QStringLiteral("lblAPI_") + QString::number(i));
        l->setGeometry(kLabelX, kTop + i * kPitch, kBoxX - kLabelX, kRowH);
        lblAPI_.push_back(l);
    }
    QComboBox* brokers = bindList(f.ComAPIBrokerNameAct, "ComAPIBrokerNameAct", account,
                                  latin1("Which Broker to integrate. in Zentor Trading"));
    brokers->setGeometry(kBoxX, kTop, kBoxW, kRowH);
    // A second broker list, bound to its own control of the form, at the same spot as the first.
    // It is hidden explicitly, so showing the window does not bring it up with its parent, and it
    // is stacked under the other list, so that one stays in front even if this one is made
    // visible.
    QComboBox* hiddenBrokers =
        bindList(f.ComAPIBrokerName, "ComAPIBrokerName", account, latin1("Which Broker to integrate..."));
    hiddenBrokers->setGeometry(kBoxX, kTop, kBoxW, kRowH);
    hiddenBrokers->setVisible(false);
    hiddenBrokers->stackUnder(brokers);
    txtAPIUserID_ = bindText(f.txtAPIUserID, "txtAPIUserID", account, Digits::None,
                             latin1("Your trading account user id"));
    txtAPIPassword_ = bindText(f.txtAPIPassword, "txtAPIPassword", account, Digits::None,
                               latin1("Your trading account password"));
    txtAPISecretKey_ = bindText(f.txtAPISecretKey, "txtAPISecretKey", account);
    txtAPIKey_ = bindText(f.txtAPIKey, "txtAPIKey", account, Digits::None,
                          latin1("API key key is generated in broker wensite"));
    // The order has to follow the captions after "Broker: ": user ID, password, secret key, API
    // key. Row 0 belongs to the broker lists, hence i + 1 below: the secret key, i = 2, sits on
    // row 3 beside its label lblAPI_[3].
    QLineEdit* rows[4] = {txtAPIUserID_, txtAPIPassword_, txtAPISecretKey_, txtAPIKey_};
    for (int i = 0; i < 4; ++i) rows[i]->setGeometry(kBoxX, kTop + (i + 1) * kPitch, kBoxW, kRowH);
    // Credentials never show on screen.
    for (QLineEdit* secret : {txtAPIPassword_, txtAPISecretKey_, txtAPIKey_})
        secret->setEchoMode(QLineEdit::Password);
    // The logo starts to the right of the boxes: 1200 + 2500 + 150 = 3850 in design units, and
    // with a width of 2500 it ends at 6350, inside the 6500 of the place. Because the contents are
    // scaled, a picture of another size is stretched to this rectangle and does not change the
    // layout, but its proportions are not kept.
    imgBrokerogo_ = new QLabel(account);
    imgBrokerogo_->setObjectName(QStringLiteral("imgBrokerogo"));
    imgBrokerogo_->setFrameShape(QFrame::Box);
    imgBrokerogo_->setScaledContents(true);
    imgBrokerogo_->setGeometry(kBoxX + kBoxW + tw(150), tw(300), tw(2500), tw(1305));

    auto* limits = new QGroupBox(QStringLiteral("Broker Api Limits"), place);
    limits->setObjectName(QStringLiteral("FraAPISettings_1"));
    limits->setGeometry(0, 0, place->width(), place->height());
    auto* limitGrid = new QGridLayout(limits);
    // The index is the control's number in the form's arrays and in the design names; it is kept
    // apart from the display row because the two differ in the lower half of the table.
    struct LimitRow {
        int index;
        const char* caption;
        const char* toolTip;
    };
    // The table is in display order. Display row 3 holds index 4, so it binds chkAPILimite[4]
    // under the name "chkAPILimite_4", while index 3, the OTR limit, comes last. Rows can be
    // reordered freely as long as each keeps its index.
    static constexpr LimitRow kLimitRows[6] = {
        {0, "Max Orders / Second   :", "API orders allowed per second"},
        {1, "Max Orders / 1 Minute :", "API orders allowed per 1  minutes"},
        {2, "Max Orders / Day      :", "Maximum number of API orders allowed per day"},
        {4, "Max API / 5 Minutes   :", "Continuous API requests per 5 minutes"},
        {5, "Max API / Day         :", "Maximum number of API requests allowed per day"},
        {3, "Max OTR               :", "OTR (Order-to-Trade Ratio)"}};
    // This array and the next are looked up by the form index, not by the display row, so they
    // stay in numeric order whatever the order of kLimitRows.
    static constexpr const char* kLimitCheckNames[6] = {"chkAPILimite_0", "chkAPILimite_1", "chkAPILimite_2",
                                                        "chkAPILimite_3", "chkAPILimite_4", "chkAPILimite_5"};
    static constexpr const char* kLimitBoxNames[6] = {"txtAPILimite_0", "txtAPILimite_1", "txtAPILimite_2",
                                                      "txtAPILimite_3", "txtAPILimite_4", "txtAPILimite_5"};
    // Every limit is created and bound, including the ones hidden at the end of the loop, so the
    // window covers all six controls of the form. The visibility test uses the form index i, not
    // the row; a hidden pair takes no space in the grid, so the visible rows close up.
    for (int row = 0; row < 6; ++row) {
        const int i = kLimitRows[row].index;
        QCheckBox* c =
            bindCheck(f.chkAPILimite[i], kLimitCheckNames[i], latin1(kLimitRows[row].caption), limits);
        QLineEdit* e = bindText(f.txtAPILimite[i], kLimitBoxNames[i], limits, Digits::Whole,
                                latin1(kLimitRows[row].toolTip));
        e->setAlignment(Qt::AlignCenter);
        e->setFixedWidth(tw(1200));
        limitGrid->addWidget(c, row, 0);
        limitGrid->addWidget(e, row, 1);
        // Only the per-second and per-minute limits are offered.
        c->setVisible(i < 2);
        e->setVisible(i < 2);
    }
    // The row after the six limits takes the spare height; without it the grid would spread the
    // rows over the whole frame.
    limitGrid->setRowStretch(6, 1);
    // The positions match the tabs of the strip: 0 is "Api Setup", 1 is "Api Limits". A new tab
    // needs its frame at the same position here. The vector only points at the frames; their
    // parent widget owns them.
    fraAPISettings_ = {account, limits};

    // Placed by hand like the account frame, so it also needs a fixed size to keep its room in the
    // column.
    auto* data = new QGroupBox(QStringLiteral(" Data Stream Setup"), panel);
    data->setObjectName(QStringLiteral("FraAPIData"));
    data->setFixedSize(tw(6500), tw(1300));
    // Only the first entry names std::tuple; the others take their type from it. The numbers go on
    // from the five account labels, so the push_back at the end puts "Port:" at lblAPI_[7].
    // adjustSize gives each label the size of its text at once, and the placing of the port box
    // relies on that width.
    for (const auto& [i, text, y] :
         {std::tuple{5, "Data Provider:", 300}, {6, "Host:", 750}, {7, "Port:", 750}}) {
        QLabel* l = label(text, data);
        l->setObjectName(QStringLiteral("lblAPI_") + QString::number(i));
        l->move(kLabelX, tw(y));
        l->adjustSize();
        lblAPI_.push_back(l);
    }
    comAPIDataProvider_ = bindList(f.ComAPIDataProvider, "ComAPIDataProvider", data,
                                   latin1("Which Broker to integrate. in Zentor Trading"));
    comAPIDataProvider_->setGeometry(tw(1500), tw(270), tw(4800), kRowH);
    txtAPIDataHost_ = bindText(f.txtAPIDataHost, "txtAPIDataHost", data);
    txtAPIDataHost_->setGeometry(tw(1500), tw(720), tw(2745), kRowH);
    // The port gets a digit rule of its own, PortWhileBrokerApi, instead of the Whole used for the
    // limit boxes.
    txtAPIDataPort_ = bindText(f.txtAPIDataPort, "txtAPIDataPort", data, Digits::PortWhileBrokerApi);
    // The port label follows the host box and the port box follows the label, so this line must
    // come before the next one, which reads the label's new position. QRect::right() is the last
    // pixel inside the rectangle, hence the + 1. The host box ends at 1500 + 2745 = 4245 and the
    // gap is 100, so the label starts at about 4345 in design units; the box after it depends on
    // the width of the text in the current font.
    lblAPI_[7]->move(txtAPIDataHost_->geometry().right() + 1 + tw(100), tw(750));
    txtAPIDataPort_->setGeometry(lblAPI_[7]->geometry().right() + 1 + tw(100), tw(720), tw(945), kRowH);

    auto* defaults = new QVBoxLayout;
    // One entry describes one group of order defaults. It points at the form's lists, so the loop
    // below binds the form's own controls and not copies of them.
    struct Segment {
        const char* caption;
        FormList* product;
        const char* productName;
        FormList* order;
        const char* orderName;
    };
    const Segment segments[4] = {{"NSE - Order Default", &f.ComNSEProductType, "ComNSEProductType",
                                  &f.ComNSEOrderType, "ComNSEOrderType"},
                                 {"NFO - Order Default", &f.ComNFOProductType, "ComNFOProductType",
                                  &f.ComNFOOrderType, "ComNFOOrderType"},
                                 {"OPTIONS - Order Default", &f.ComOPTProductType, "ComOPTProductType",
                                  &f.ComOPTOrderType, "ComOPTOrderType"},
                                 {"MCX - Order Default", &f.ComMCXProductType, "ComMCXProductType",
                                  &f.ComMCXOrderType, "ComMCXOrderType"}};
    // Each pass adds one group with a product list and an order list. The name beside each list
    // pointer becomes the widget's object name, so the pointer and the name in an entry have to be
    // changed together.
    for (const Segment& s : segments) {
        QGroupBox* box = frame(latin1(s.caption), panel);
        auto* grid = new QGridLayout(box);
        grid->addWidget(label("Product Type:", box), 0, 0);
        grid->addWidget(bindList(*s.product, s.productName, box, latin1("Product type...")), 0, 1);
        grid->addWidget(label("Order Type:", box), 1, 0);
        grid->addWidget(bindList(*s.order, s.orderName, box, latin1("Order type...")), 1, 1);
        defaults->addWidget(box);
    }
    defaults->addStretch(1);

    // Like the defaults column, this one is created without a parent; adding it to the panel's
    // layout below hands it over. The stretch at its end keeps both fixed-size blocks at the top.
    auto* middle = new QVBoxLayout;
    middle->addWidget(place);
    middle->addWidget(data);
    middle->addStretch(1);
    auto* layout = new QHBoxLayout(panel);
    // The strip is aligned to the top, so it keeps its natural height instead of being stretched
    // over the whole panel.
    layout->addWidget(tbsApiConfig_, 0, Qt::AlignTop);
    layout->addLayout(middle);
    layout->addLayout(defaults);
    layout->addStretch(1);
    return panel;
}

// --- Profit & Loss ---

QWidget* FrmSettingsRobotic::buildProfitLossTab() {
    // The tab has a row of two radio buttons and below it two alternative panels, one for limits
    // typed by the trader and one for those handled by the system. Both panels are built and bound
    // whatever the current mode, and neither is hidden here. A click only tells the form which
    // mode was chosen; the refresh that ends edit() brings the widgets in line with it.
    RobotSettingsForm& f = f_;
    auto* panel = new QWidget;

    QGroupBox* options = frame(QStringLiteral("Profit && Loss Management"), panel);
    // Both buttons have the same parent, and Qt makes radio buttons with a common parent
    // exclusive, so no button group is needed. Moving one of them into another frame would let
    // both be checked at the same time.
    optCustomPL_ = new QRadioButton(QStringLiteral("Custom P/L  -  (User)"), options);
    optCustomPL_->setObjectName(QStringLiteral("OptCustomPL"));
    optCustomPL_->setToolTip(QStringLiteral("(All types of Target && Stoploss inputs given by user)"));
    optSystemPL_ = new QRadioButton(QStringLiteral("Dynamic P/L  -  (System)"), options);
    optSystemPL_->setObjectName(QStringLiteral("OptSystemPL"));
    optSystemPL_->setToolTip(QStringLiteral("(All types of Target && Stoploss taken by system)"));
    // The clicked signal comes from the trader's action and not from setChecked, so setting the
    // button from code does not run the form's rule again. edit() adds a second guard by returning
    // while pushing_ is set. If the form throws, edit() swallows the exception and still
    // refreshes, so the buttons do not keep a choice that was refused.
    connect(optCustomPL_, &QRadioButton::clicked, this,
            [this] { edit([&] { f_.ChoosePLView(PLModes::Custom); }); });
    connect(optSystemPL_, &QRadioButton::clicked, this,
            [this] { edit([&] { f_.ChoosePLView(PLModes::System); }); });
    auto* optionRow = new QHBoxLayout(options);
    optionRow->addWidget(optCustomPL_);
    optionRow->addWidget(optSystemPL_);
    optionRow->addStretch(1);

    // The user panel: limits on the left, the trailing stop-loss managements on the right.
    picUserPL_ = new QWidget(panel);
    picUserPL_->setObjectName(QStringLiteral("PicUserPL"));
    auto* left = new QVBoxLayout;

    // Each row has a check box, a list that switches between amount and %, and the value. The two
    // value boxes use the Decimal rule, unlike the stock and day amounts below, which use Whole.
    QGroupBox* order = frame(QStringLiteral("P/L In Order Based"), picUserPL_);
    auto* orderGrid = new QGridLayout(order);
    orderGrid->addWidget(bindCheck(f.chkOrderProfit, "chkOrderProfit", latin1("Profit / Order?"), order,
                                   latin1("Once profit level reached  in order will exit.")),
                         0, 0);
    orderGrid->addWidget(
        bindList(f.ComOrderProfitType, "ComOrderProfitType", order, latin1("Set profit in amount or %")), 0,
        1);
    txtOrderProfitAmount_ = bindText(f.txtOrderProfitAmount, "txtOrderProfitAmount", order, Digits::Decimal);
    orderGrid->addWidget(txtOrderProfitAmount_, 0, 2);
    orderGrid->addWidget(bindCheck(f.chkOrderRisk, "chkOrderRisk", latin1("Risk / Order?"), order,
                                   latin1("Once risk level reached in order will exit.")),
                         1, 0);
    orderGrid->addWidget(
        bindList(f.ComOrderRiskType, "ComOrderRiskType", order, latin1("Set risk in amount or %")), 1, 1);
    txtOrderRiskAmount_ = bindText(f.txtOrderRiskAmount, "txtOrderRiskAmount", order, Digits::Decimal);
    orderGrid->addWidget(txtOrderRiskAmount_, 1, 2);
    left->addWidget(order);

    // One entry describes a group with a profit row and a risk row. The stock and the day group
    // differ only in these texts and controls, so the loop below builds both.
    struct Pair {
        const char* frame;
        FormCheckBox* profit;
        const char* profitName;
        const char* profitCaption;
        const char* profitTip;
        FormTextBox* profitBox;
        const char* profitBoxName;
        FormCheckBox* risk;
        const char* riskName;
        const char* riskCaption;
        const char* riskTip;
        FormTextBox* riskBox;
        const char* riskBoxName;
    };
    const Pair pairs[2] = {
        {"P/L in Stock Based", &f.chkStockNetProfit, "chkStockNetProfit", "Net Profit / Stock?",
         "Stop trading once profit reached in stock.", &f.txtStockNetProfitAmount, "txtStockNetProfitAmount",
         &f.chkStockNetRisk, "chkStockNetRisk", "Net Risk / Stock?",
         "Stop trading once risk reached in stock.", &f.txtStockNetRiskAmount, "txtStockNetRiskAmount"},
        {"P/L in Day Based", &f.chkNetProfit, "chkNetProfit", "Net Profit / Day?",
         "Stop trading once net profit reached.", &f.txtNetProfitAmount, "txtNetProfitAmount", &f.chkNetRisk,
         "chkNetRisk", "Net Risk / Day?", "Stop trading once net risk reached.", &f.txtNetRiskAmount,
         "txtNetRiskAmount"}};
    for (const Pair& p : pairs) {
        QGroupBox* box = frame(latin1(p.frame), picUserPL_);
        auto* grid = new QGridLayout(box);
        // The tip of a row is given to both its check box and its amount box, so the two explain
        // themselves with the same text.
        grid->addWidget(bindCheck(*p.profit, p.profitName, latin1(p.profitCaption), box, latin1(p.profitTip)),
                        0, 0);
        grid->addWidget(bindText(*p.profitBox, p.profitBoxName, box, Digits::Whole, latin1(p.profitTip)), 0,
                        1);
        grid->addWidget(bindCheck(*p.risk, p.riskName, latin1(p.riskCaption), box, latin1(p.riskTip)), 1, 0);
        grid->addWidget(bindText(*p.riskBox, p.riskBoxName, box, Digits::Whole, latin1(p.riskTip)), 1, 1);
        left->addWidget(box);
    }
    left->addWidget(bindCheck(
        f.ChkNetTaxCalc, "ChkNetTaxCalc", latin1("'Profit / Loss' including Tax / Brokerage"), picUserPL_,
        latin1("Net 'Profit or Risk' amount deducted wirh TAX. Exp:(Net P/L=P/L-Tax)")));
    left->addStretch(1);

    // One level box with its caption. The tool tip is used twice, for the caption label and for
    // the box.
    struct Level {
        const char* caption;
        FormTextBox* box;
        const char* name;
        const char* toolTip;
    };
    // A frame titled by its check box, with two rows of three level boxes.
    const auto management = [&](QCheckBox* title, const Level(&levels)[6]) {
        // The group box stays untitled because the check box serves as its heading. The check box
        // was bound before this box existed, with picUserPL_ as its parent; adding it to the grid
        // moves it into the box. It spans all six columns, three pairs of label and value.
        auto* box = new QGroupBox(picUserPL_);
        auto* grid = new QGridLayout(box);
        grid->addWidget(title, 0, 0, 1, 6);
        // The first three levels go on row 1 and the last three on row 2, each as a label with its
        // box to the right. For i = 4 the row is 1 + 4 / 3 = 2, the label column is (4 % 3) * 2 =
        // 2 and the box column is 3. Entries i and i + 3 therefore stand under each other, so the
        // tables must list the three targets first and then the three stops in the same order.
        for (int i = 0; i < 6; ++i) {
            grid->addWidget(label(levels[i].caption, box, levels[i].toolTip), 1 + i / 3, (i % 3) * 2);
            grid->addWidget(
                bindText(*levels[i].box, levels[i].name, box, Digits::Whole, latin1(levels[i].toolTip)),
                1 + i / 3, (i % 3) * 2 + 1);
        }
        return box;
    };
    auto* right = new QVBoxLayout;
    // This caption is asked from the form when the tab is built, while the other two management
    // frames have fixed captions.
    chkOrderSLManagement_ =
        bindCheck(f.ChkOrderSLManagement, "ChkOrderSLManagement", f.orderSLManagementCaption(), picUserPL_,
                  latin1("Managing stop loss based on target."));
    // The parameter of management is a reference to an array of exactly six levels, so a table
    // with a missing or an extra entry does not compile.
    const Level orderLevels[6] = {
        {"Tgt 1(%)", &f.txtTargetTgtLvl1, "txtTargetTgtLvl1",
         "Once reached target in Target-1%, Stop lose move to SL1%."},
        {"Tgt 2(%)", &f.txtTargetTgtLvl2, "txtTargetTgtLvl2",
         "Once reached target in Target-2%, Stop lose move to SL2%..."},
        {"(+) Infinity(%)", &f.txtTargetTgtLvInfinite, "txtTargetTgtLvInfinite",
         "Once reached in infinity% (target-2%+Infinity%). SL Move to (SL2%+Infinity%)."},
        {"SL 1(%)", &f.txtTargetSLLvl1, "txtTargetSLLvl1", "1st SL%"},
        {"SL 2(%)", &f.txtTargetSLLvl2, "txtTargetSLLvl2", "2nd SL%"},
        {"(+) Infinity(%)", &f.txtTargetSLLvInfinite, "txtTargetSLLvInfinite", "SL% in Infinite..."}};
    right->addWidget(management(chkOrderSLManagement_, orderLevels));

    // Another untitled frame headed by its check box, but with a single value, so it is a plain
    // row instead of a management grid. It stands between the order and the stock management.
    auto* partial = new QGroupBox(picUserPL_);
    auto* partialRow = new QHBoxLayout(partial);
    partialRow->addWidget(bindCheck(f.ChkPartialbooking, "ChkPartialbooking", latin1("Partial booking?"),
                                    partial, latin1("Partial book on given target level.")));
    partialRow->addWidget(label("Tgt Lvl (%):", partial));
    partialRow->addWidget(bindText(f.txtPartialBookingLvl, "txtPartialBookingLvl", partial, Digits::Whole,
                                   latin1("Target level for partial book. (Booking level minimum of 10%)")));
    right->addWidget(partial);

    const Level stockLevels[6] = {
        {"Profit Lvl 1:", &f.txtStockTgtLvl1, "txtStockTgtLvl1",
         "Once reached in stock target level-1. Stock SL Move to risk level-1 amount."},
        {"Profit Lvl 2:", &f.txtStockTgtLvl2, "txtStockTgtLvl2",
         "Once reached in stock target level-2. Stock SL Move to risk level-2 amount."},
        {"(+) Infinity:", &f.txtStockTgtLvInfinite, "txtStockTgtLvInfinite",
         "Once reached in stock (Profit level-2+Infinity). Stock SL Move to risk (Level-2+Infinity) amount."},
        {"Risk Lvl 1:", &f.txtStockSLLvl1, "txtStockSLLvl1",
         "Stock risk amount level-1 (Note: Set Risk amount in minimum 1%)"},
        {"Risk Lvl 2:", &f.txtStockSLLvl2, "txtStockSLLvl2", "Stock risk amount in level-2"},
        {"(+) Infinity:", &f.txtStockSLLvInfinite, "txtStockSLLvInfinite",
         "Stock risk amount for Infinity level..."}};
    right->addWidget(management(
        bindCheck(f.ChkStockSLManagement, "ChkStockSLManagement", latin1("Trailing SL based on Stock P/L"),
                  picUserPL_, latin1("Managing stock profit based on stock risk.")),
        stockLevels));

    const Level dayLevels[6] = {
        {"Profit Lvl 1:", &f.txtDayTgtLvl1, "txtDayTgtLvl1",
         "Once reached in day target level-1. Day SL Move to risk level-1 amount."},
        {"Profit Lvl 2:", &f.txtDayTgtLvl2, "txtDayTgtLvl2",
         "Once reached in day target level-2. Day SL Move to risk level-2 amount."},
        {"(+) Infinity:", &f.txtDayTgtLvInfinite, "txtDayTgtLvInfinite",
         "Once reached in Day (Profit level-2+infinity). Day SL Move to risk (Level-2+Infinity) amount."},
        {"Risk Lvl 1:", &f.txtDaySLLvl1, "txtDaySLLvl1",
         "Day risk amount level-1 (Note: Set Risk amount in minimum 1%)"},
        {"Risk Lvl 2:", &f.txtDaySLLvl2, "txtDaySLLvl2", "Day net risk amount in level-2"},
        {"(+) Infinity:", &f.txtDaySLLvInfinite, "txtDaySLLvInfinite",
         "Day risk amount for Infinity level..."}};
    right->addWidget(management(
        bindCheck(f.ChkDaySLManagement, "ChkDaySLManagement", latin1("Trailing SL based on Day P/L"),
                  picUserPL_, latin1("Managing day profit based on day risk.")),
        dayLevels));
    right->addStretch(1);
    // Until here the left and right columns had no parent; adding them to this layout hands them
    // over. The margins are zero so that the panel's frames line up with the option frame above,
    // which lies directly in the outer layout.
    auto* user = new QHBoxLayout(picUserPL_);
    user->setContentsMargins(0, 0, 0, 0);
    user->addLayout(left);
    user->addLayout(right);

    // The system panel.
    picSystemPL_ = new QWidget(panel);
    picSystemPL_->setObjectName(QStringLiteral("PicSystemPL"));
    QGroupBox* system = frame(QStringLiteral("P/L Management"), picSystemPL_);
    auto* systemColumn = new QVBoxLayout(system);
    // The line break in these captions puts the explanation on a second line of the check box
    // itself, so the panel needs no separate labels.
    systemColumn->addWidget(bindCheck(
        f.chkDynamicTarget, "chkDynamicTarget",
        QStringLiteral(
            "Dynamic Target system\n(Shifting the target price dynamically based on stock action.)"),
        system));
    systemColumn->addWidget(bindCheck(
        f.chkTrialStoploss, "chkTrialStoploss",
        QStringLiteral(
            "Trailing Stop loss system\n(Shifting the stop loss price dynamically based on stock action.)"),
        system));
    systemColumn->addWidget(
        bindCheck(f.ChkDynamicExit, "ChkDynamicExit",
                  QStringLiteral("Dynamic Exit system\n(To get maximum profit Or Minimum loss in a "
                                 "stock signal.)"),
                  system, latin1("To get maximum profit Or Minimum loss in a signal.")));
    systemColumn->addStretch(1);
    auto* systemLayout = new QVBoxLayout(picSystemPL_);
    systemLayout->setContentsMargins(0, 0, 0, 0);
    systemLayout->addWidget(system);

    // Both panels have the same stretch, but a hidden widget takes no room in a layout, so with
    // one of them hidden the other gets all the height below the radio buttons.
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(options);
    layout->addWidget(picUserPL_, 1);
    layout->addWidget(picSystemPL_, 1);
    return panel;
}

// --- Orders ---

QWidget* FrmSettingsRobotic::buildOrdersTab() {
    // The left half holds the settings for placing and retrying orders, the right half those for
    // stopping and for raising the quantity. The right side is made of rows of the same shape, a
    // check box with a number, and the local helper rows builds them.
    RobotSettingsForm& f = f_;
    auto* panel = new QWidget;

    QGroupBox* initials = frame(QStringLiteral("Order Initials"), panel);
    auto* initialsColumn = new QVBoxLayout(initials);
    const char* directionTip =
        "At the Signal to market price gap hit 1% or higer order not placed, Follow next trend...";
    auto* directions = new QHBoxLayout;
    QLabel* directionLabel =
        label("Which trend can be taken by system in both, bullish and bearish markets, respectively.",
              initials, directionTip);
    // Without wrapping, the long sentence would force its full width on the left half and so on
    // the whole tab.
    directionLabel->setWordWrap(true);
    directions->addWidget(directionLabel, 1);
    directions->addWidget(
        bindList(f.comOrderDirections, "comOrderDirections", initials, latin1(directionTip)));
    initialsColumn->addLayout(directions);

    auto* managing = new QGroupBox(initials);
    auto* managingGrid = new QGridLayout(managing);
    managingGrid->addWidget(bindCheck(f.ChkMaxOrOrderManagingOpt, "ChkMaxOrOrderManagingOpt",
                                      latin1("Order managing limit at a time?"), managing,
                                      latin1("Robotic order managing limits at a time.")),
                            0, 0, 1, 2);
    managingGrid->addWidget(bindText(f.txtMaxNoOfOrderManagingLimit, "txtMaxNoOfOrderManagingLimit", managing,
                                     Digits::Whole, latin1("No of open orders managing at a time?")),
                            1, 0);
    managingGrid->addWidget(
        label("No of orders/stock managing at a time?", managing, "No of stocks/orders managing at a time?"),
        1, 1);
    initialsColumn->addWidget(managing);

    const char* retryTip =
        "No of retry failed API request to when order cannot be executed- System Error/Busy/failure.";
    auto* retry = new QHBoxLayout;
    QLineEdit* retries = bindText(f.txtAPIFailedRequestCnt, "txtAPIFailedRequestCnt", initials, Digits::Whole,
                                  latin1(retryTip));
    // One character is the limit, so no count above 9 can be typed. QLineEdit cuts text set from
    // code in the same way: a value of "12" would show as "1".
    retries->setMaxLength(1);
    retry->addWidget(retries);
    retry->addWidget(label("No of retry order request to API - Error/Busy/failure...", initials, retryTip),
                     1);
    initialsColumn->addLayout(retry);
    // Bound to ChkDynamicExitForUserPL, a different control from the ChkDynamicExit on the system
    // panel of the Profit & Loss tab, though the captions begin alike. The two are separate
    // settings of the form.
    initialsColumn->addWidget(
        bindCheck(f.ChkDynamicExitForUserPL, "ChkDynamicExitForUserPL",
                  QStringLiteral("Dynamic Exit system\n(To get dynamic exit in a based on strategy signal.)"),
                  initials, latin1("To get dynamic exit in a based on strategy signal.")));
    initialsColumn->addStretch(1);

    // A check box with its number box. A checkTip of nullptr means that the check box gets no tool
    // tip.
    struct Row {
        FormCheckBox* check;
        const char* checkName;
        const char* caption;
        const char* checkTip;
        FormTextBox* box;
        const char* boxName;
        Digits digits;
        const char* boxTip;
    };
    // Fills consecutive grid rows from first on, one for each entry. The start row is a parameter
    // so that one grid can be filled in several calls with explanatory labels in between; the
    // helper does not report where it stopped, so the caller has to count the rows.
    const auto rows = [&](QGroupBox* box, QGridLayout* grid, int first, std::initializer_list<Row> list) {
        int r = first;
        for (const Row& row : list) {
            grid->addWidget(bindCheck(*row.check, row.checkName, latin1(row.caption), box,
                                      row.checkTip ? latin1(row.checkTip) : QString()),
                            r, 0);
            QLineEdit* e = bindText(*row.box, row.boxName, box, row.digits, latin1(row.boxTip));
            e->setAlignment(Qt::AlignCenter);
            e->setFixedWidth(tw(900));
            grid->addWidget(e, r, 1);
            ++r;
        }
    };
    QGroupBox* exits = frame(QStringLiteral("Order Exits"), panel);
    auto* exitGrid = new QGridLayout(exits);
    const char* countTip = "How many times to increase?";
    // Fills rows 0 to 2. The two hit counts use the Decimal rule and the percentage uses Whole.
    rows(exits, exitGrid, 0,
         {{&f.ChkOrderTargetRejected, "ChkOrderTargetRejected", "Stop trading,  No of target will reached",
           "Stop trading, Stop trading, Once target reached. Only one trade per stock.",
           &f.txtOrderNoOfTargetCNT, "txtOrderNoOfTargetCNT", Digits::Decimal, countTip},
          {&f.ChkOrderStoplossRejected, "ChkOrderStoplossRejected",
           "Stop trading, No of stop loss will reached",
           "Stop trading, Stop trading, Once stop loss reached.. only one trade per stock.",
           &f.txtOrderNoOfStoplossCNT, "txtOrderNoOfStoplossCNT", Digits::Decimal, countTip},
          {&f.ChkOrderTgtAndSLRatio, "ChkOrderTgtAndSLRatio",
           "Minimum % to consider a Target / SL hit count. (%)",
           "At least ratio of Target / Stop loss reached.", &f.txtOrderTgtAndSLRatio, "txtOrderTgtAndSLRatio",
           Digits::Whole, countTip}});

    // The rows of this grid are numbered by hand: 0 the heading check box, 1 the add row, 2 its
    // example, 3 the multiply row, 4 its example, 5 and 6 the two stage rows. QGridLayout does not
    // complain when two widgets share a cell, it draws them over each other, so a row inserted
    // here means renumbering all that follow.
    auto* increase = new QGroupBox(panel);
    auto* increaseGrid = new QGridLayout(increase);
    increaseGrid->addWidget(
        bindCheck(
            f.ChkOrderQtyIncrease, "ChkOrderQtyIncrease",
            latin1("Automatically increase the quantity by ..."), increase,
            latin1("Once stop loss reached. The system automatically increases the quantity in next order.")),
        0, 0, 1, 2);
    const char* exampleTip =
        "How many times to increase in next order?. Automatically reset at when target was reached.";
    rows(increase, increaseGrid, 1,
         {{&f.ChkOrderQtyIncreaseAdd, "ChkOrderQtyIncreaseAdd", "No of times to Add ( + ) :", nullptr,
           &f.txtOrderNoOfAdd, "txtOrderNoOfAdd", Digits::Whole, "How many times to add. - Next order."}});
    // The example is fixed text and does not follow the number typed above it. It spans both
    // columns, so its length does not widen the check box column alone.
    increaseGrid->addWidget(
        label("(Ex: For 2 times, 1,2,4,6,8,10... upto stage count)", increase, exampleTip), 2, 0, 1, 2);
    rows(increase, increaseGrid, 3,
         {{&f.ChkOrderQtyIncreaseMultiply, "ChkOrderQtyIncreaseMultiply",
           "No of times to Multiply ( x ) :", nullptr, &f.txtOrderNoOfMultiply, "txtOrderNoOfMultiply",
           Digits::Whole, "How many times to multiply. - Next order."}});
    increaseGrid->addWidget(
        label("(Ex: For 3 times, 3,9,27,81,243... upto stage count) ", increase, exampleTip), 4, 0, 1, 2);
    // Two entries in one call, so they land on rows 5 and 6.
    rows(
        increase, increaseGrid, 5,
        {{&f.ChkOrderQtyIncreaseStartStage, "ChkOrderQtyIncreaseStartStage", "Start increment from SL hit:",
          "Do you want to start increase from stage?", &f.txtOrderQtyIncreaseStartStage,
          "txtOrderQtyIncreaseStartStage", Digits::Whole, "To start increase from the stage?"},
         {&f.ChkOrderQtyIncreaseStageLimit, "ChkOrderQtyIncreaseStageLimit",
          "No.of stages to stop increament :",
          "Do you want to enable maximum number of increase stage limit.", &f.txtOrderQtyIncreaseMaxStage,
          "txtOrderQtyIncreaseMaxStage", Digits::Whole, "It's for maximum number of increase stage limit."}});

    auto* right = new QVBoxLayout;
    right->addWidget(exits);
    right->addWidget(increase);
    right->addStretch(1);
    auto* layout = new QHBoxLayout(panel);
    // Both halves have stretch 1 and share the spare width equally.
    layout->addWidget(initials, 1);
    layout->addLayout(right, 1);
    return panel;
}

// --- Time ---

QWidget* FrmSettingsRobotic::buildTimeTab() {
    // The tab is a single grid: check box, NSE time, MCX time and explanation, with the column
    // headings on row 0. Column 0 and column 3 have no heading.
    RobotSettingsForm& f = f_;
    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    grid->addWidget(label("Nse Timing", panel), 0, 1);
    grid->addWidget(label("Mcx Timing", panel), 0, 2);
    // One check box goes with two time pickers, so a rule is switched on or off for both markets
    // together while each market keeps its own time.
    struct Row {
        FormCheckBox* check;
        const char* checkName;
        FormTimePicker* nse;
        const char* nseName;
        FormTimePicker* mcx;
        const char* mcxName;
        const char* text;
    };
    const Row rows[4] = {
        {&f.ChkStartTime, "ChkStartTime", &f.DTP_NseStartTime, "DTP_NseStartTime", &f.DTP_McxStartTime,
         "DTP_McxStartTime", "Start trading at above time interval"},
        {&f.ChkStopNew, "ChkStopNew", &f.DTP_NseStopNewOrder, "DTP_NseStopNewOrder", &f.DTP_MCXStopNewOrder,
         "DTP_MCXStopNewOrder", "Don't place new order at above time interval"},
        {&f.ChkStart2Time, "ChkStart2Time", &f.DTP_NseStart2Time, "DTP_NseStart2Time", &f.DTP_McxStart2Time,
         "DTP_McxStart2Time", "Start 2nd section trading at above time interval"},
        {&f.ChkStopTime, "ChkStopTime", &f.DTP_NseStopTime, "DTP_NseStopTime", &f.DTP_McxStopTime,
         "DTP_McxStopTime", "Close all the position at end of the time interval"}};
    // The entries go on row i + 1 because row 0 holds the headings; "Close all the position at end
    // of the time interval", i = 3, is on row 4. The check box has an empty caption, since the
    // text stands in the last column, and the same text is the tool tip of both pickers.
    for (int i = 0; i < 4; ++i) {
        const Row& r = rows[i];
        grid->addWidget(bindCheck(*r.check, r.checkName, QString(), panel), i + 1, 0);
        grid->addWidget(bindTime(*r.nse, r.nseName, panel, latin1(r.text)), i + 1, 1);
        grid->addWidget(bindTime(*r.mcx, r.mcxName, panel, latin1(r.text)), i + 1, 2);
        grid->addWidget(label(r.text, panel), i + 1, 3);
    }
    // Row 5 is the first one after the four entries and takes the spare height. A fifth entry
    // would need the array size, the loop bound and this number changed together.
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(3, 1);
    return panel;
}

// --- Colors ---

QWidget* FrmSettingsRobotic::buildColorsTab() {
    RobotSettingsForm& f = f_;
    auto* panel = new QWidget;
    // The line style list is optional. Its two members default to nullptr, so the groups that only
    // choose colours can leave them out of their entries.
    struct Picker {
        const char* caption;
        FormColourButton* button;
        const char* name;
        const char* toolTip;
        FormList* style = nullptr;
        const char* styleName = nullptr;
    };
    // Builds one titled group with a row for each entry. The pickers are bound inside this call,
    // so the initializer lists passed to it need to live no longer than the call itself.
    const auto column = [&](const char* title, std::initializer_list<Picker> pickers) {
        QGroupBox* box = frame(latin1(title), panel);
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (const Picker& p : pickers) {
            grid->addWidget(label(p.caption, box), row, 0);
            grid->addWidget(bindColour(*p.button, p.name, box, p.toolTip ? latin1(p.toolTip) : QString()),
                            row, 1);
            // Only entries with a style list get a third widget, and the font is set on that list
            // alone, so the rest of the tab keeps the window's font. The size is fractional, which
            // is why it goes through setPointSizeF; setPointSize takes whole points only.
            if (p.style) {
                QComboBox* styles = bindList(*p.style, p.styleName, box);
                QFont font(QStringLiteral("Arial Unicode MS"));
                font.setPointSizeF(9.75);
                font.setBold(true);
                styles->setFont(font);
                grid->addWidget(styles, row, 2);
            }
            ++row;
        }
        // After the loop, row equals the number of entries, so the stretch falls on the first
        // empty row, which is row 5 for the five chart lines. This keeps groups of different
        // length aligned at the top.
        grid->setRowStretch(row, 1);
        return box;
    };
    auto* layout = new QHBoxLayout(panel);
    // The one group whose entries carry a line style: each pairs a colour with the list that picks
    // how its line is drawn.
    layout->addWidget(column(
        "On Chart Lines",
        {{"Market Price:", &f.cPickerLTP, "cPickerLTP", "The color indicating in last trade price...",
          &f.cboLTPLineType, "cboLTPLineType"},
         {"Target Price:", &f.cPickerTarget, "cPickerTarget", "The color indicating in order target price...",
          &f.cboTargetLineType, "cboTargetLineType"},
         {"Stop Loss:", &f.cPickerStopLoss, "cPickerStopLoss",
          "The color indicating in order stop loss price...", &f.cboStoplossLineType, "cboStoplossLineType"},
         {"Dynamic Target:", &f.cPickerDynamicTarget, "cPickerDynamicTarget",
          "The color indicating in dynamic target line...", &f.cboDynamicTargetLineType,
          "cboDynamicTargetLineType"},
         {"Trial Stop Loss:", &f.cPickerTrialStoploss, "cPickerTrialStoploss",
          "The color indicating in trailing stop loss line...", &f.cboTrialStoplossLineType,
          "cboTrialStoplossLineType"}}));
    layout->addWidget(column(
        "Status of Robotic order",
        {{"Start:", &f.cPickerStartRobot, "cPickerStartRobot", "Robotic was started with Safe..."},
         {"Stop:", &f.cPickerStopRobot, "cPickerStopRobot", "Robotic stoped trading not safe..."},
         {"Rejected:", &f.cPickerRejected, "cPickerRejected", "Rejected in robotic trading..."},
         {"Warning:", &f.cPickerWarning, "cPickerWarning",
          "Warning for risk trading, open position for wrong trend..."},
         {"Open:", &f.cPickerOpenRobot, "cPickerOpenRobot", "No Open postion and not start robotic..."}}));
    layout->addWidget(column("Individual TGT/SL", {{"Target:", &f.cPickerIndTarget, "cPickerIndTarget",
                                                    "The color indicating in individual target price..."},
                                                   {"Stop Loss:", &f.cPickerIndStoploss, "cPickerIndStoploss",
                                                    "The color indicating in individual stop loss..."},
                                                   {"Custom Value:", &f.cPickerIndModify, "cPickerIndModify",
                                                    "The color indicating in individual stop loss..."}}));
    // These entries pass nullptr as the tool tip, which column turns into an empty string, so the
    // colour buttons get none.
    layout->addWidget(
        column("Alert text colors - Logs", {{"Buy:", &f.cPickerPositive, "cPickerPositive", nullptr},
                                            {"Sell:", &f.cPickerNegative, "cPickerNegative", nullptr},
                                            {"Stop Loss:", &f.cPickerSL, "cPickerSL", nullptr},
                                            {"Others:", &f.CPickerOthers, "CPickerOthers", nullptr}}));
    return panel;
}

// --- Tax ---

QWidget* FrmSettingsRobotic::buildTaxTab() {
    RobotSettingsForm& f = f_;
    auto* panel = new QWidget;
    // One entry for each market segment: the scheme list, the brokerage and the tax. The brokerage
    // caption is part of the entry because the options segment shows "Brokerage" without the
    // percent sign that the other three have.
    struct Segment {
        const char* frame;
        FormList* schemes;
        const char* schemesName;
        const char* brokerageCaption;
        FormTextBox* brokerage;
        const char* brokerageName;
        FormTextBox* tax;
        const char* taxName;
    };
    const Segment segments[4] = {
        {"NSE Equity Tax", &f.cboNSECashBrkrgSchemes, "cboNSECashBrkrgSchemes", "Brokerage %",
         &f.txtNSECashBrkrg, "txtNSECashBrkrg", &f.txtNSECashTax, "txtNSECashTax"},
        {"NSE Future Tax", &f.cboNSEFutureBrkrgSchemes, "cboNSEFutureBrkrgSchemes", "Brokerage %",
         &f.txtNSEFutureBrkrg, "txtNSEFutureBrkrg", &f.txtNSEFutureTax, "txtNSEFutureTax"},
        {"NSE Options Tax", &f.cboNSEOptionsBrkrgSchemes, "cboNSEOptionsBrkrgSchemes", "Brokerage",
         &f.txtNSEOptionsBrkrg, "txtNSEOptionsBrkrg", &f.txtNSEOptionsTax, "txtNSEOptionsTax"},
        {"MCX Commoddity Tax", &f.cboMCXCommoddityBrkrgSchemes, "cboMCXCommoddityBrkrgSchemes", "Brokerage %",
         &f.txtMCXCommoddityBrkrg, "txtMCXCommoddityBrkrg", &f.txtMCXCommoddityTax, "txtMCXCommoddityTax"}};
    auto* grid = new QGridLayout(panel);
    // Places the groups two by two: i / 2 is the row and i % 2 the column, so the options group, i
    // = 2, starts the second row at column 0. Within a group the captions are in column 0 and the
    // bound controls in column 1.
    for (int i = 0; i < 4; ++i) {
        const Segment& s = segments[i];
        QGroupBox* box = frame(latin1(s.frame), panel);
        auto* rows = new QGridLayout(box);
        rows->addWidget(label("Schemes", box), 0, 0);
        rows->addWidget(bindList(*s.schemes, s.schemesName, box), 0, 1);
        rows->addWidget(label(s.brokerageCaption, box), 1, 0);
        // Brokerage and tax both use the Decimal rule, since such rates are often fractions of a
        // percent.
        rows->addWidget(
            bindText(*s.brokerage, s.brokerageName, box, Digits::Decimal, latin1("Brokerage...?")), 1, 1);
        rows->addWidget(label("Tax %", box), 2, 0);
        rows->addWidget(bindText(*s.tax, s.taxName, box, Digits::Decimal, latin1("Total Tax % in per crore")),
                        2, 1);
        grid->addWidget(box, i / 2, i % 2);
    }
    // The four groups fill rows 0 and 1, so row 2 takes the spare height. With more than four
    // groups it would be a row in use, and the stretch would have to move down.
    grid->setRowStretch(2, 1);
    return panel;
}

}  // namespace zentor
