/*
 * Builds the robot-trade toolbar and keeps its buttons, the status bar panels and the shared
 * trading state in step. A click arrives in ButtonClick with the button's key, and a menu choice
 * arrives in ButtonMenuClick with the menu's tag and the entry's key. The account button hands its
 * current tag to the apiTradingAccount service, so that tag decides what the next click asks for;
 * chooseAccount and SetBrokerButton change it. The trading type is read from the settings at start
 * and stored again at each choice. The constructor calls Form_Load last, because it paints buttons
 * that must already exist.
 */
#include "tradewindow/windows/FrmToolbarRoboticTrade.h"

#include "settings_store/RobotSettings.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerPorts.h"
#include "tradewindow/views/TradeCommandsRobotToolbar.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zentor {

namespace {
namespace Icons = RobotToolbar::Icons;
// These keys name the buttons and are compared in ButtonClick. The first two also serve as the
// tags of the menu entries, which is how ButtonMenuClick tells the two menus apart.
const QString kAccountType = QStringLiteral("AccountType");
const QString kTradingType = QStringLiteral("TradingType");
const QString kOrderManager = QStringLiteral("OrderManager");
const QString kSettings = QStringLiteral("Settings");
const QString kDisconnectedTip = QStringLiteral("Trading Server Disconnected...");

QIcon dot(const QColor& colour) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(colour);
    g.setPen(colour.darker(140));
    g.drawEllipse(2, 2, 12, 12);
    return QIcon(p);
}

QIcon barAndPie() {
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    const QColor bars[] = {QColor(40, 110, 200), QColor(60, 160, 80), QColor(220, 150, 30)};
    for (int i = 0; i < 3; ++i) {
        g.setBrush(bars[i]);
        // The bars are 8, 14 and 20 pixels high with their tops at 20, 14 and 8, so they all stand
        // on the line at 28.
        g.drawRect(2 + i * 6, 28 - (8 + i * 6), 5, 8 + i * 6);
    }
    g.setBrush(QColor(200, 60, 60));
    // QPainter counts angles in sixteenths of a degree, so 270 * 16 draws three quarters of a
    // circle.
    g.drawPie(19, 4, 12, 12, 0, 270 * 16);
    return QIcon(p);
}

QIcon gear() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(110, 110, 110), 3));
    g.translate(8, 8);
    // With the origin moved to the centre, eight strokes 45 degrees apart make a full turn and
    // leave the painter unrotated. The strokes start 4 pixels out, and the body of radius 5 drawn
    // afterwards covers their inner ends, so the teeth join it without a gap.
    for (int i = 0; i < 8; ++i) {
        g.drawLine(0, 4, 0, 7);
        g.rotate(45);
    }
    g.setBrush(QColor(150, 150, 150));
    g.setPen(QPen(QColor(110, 110, 110), 1));
    g.drawEllipse(QPoint(0, 0), 5, 5);
    g.setBrush(Qt::white);
    g.drawEllipse(QPoint(0, 0), 2, 2);
    return QIcon(p);
}
}  // namespace

FrmToolbarRoboticTrade::FrmToolbarRoboticTrade(FrmToolbarRoboticTradeServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("FrmToolbarRoboticTrade"));
    setWindowTitle(QStringLiteral("Robot Trade"));
    images_ = {barAndPie(), gear(), dot(QColor(220, 30, 30)), dot(QColor(240, 200, 0)),
               dot(QColor(30, 180, 60))};
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolbarRobotTrade"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(toolbar_);
    layout->addStretch();

    // The click handler captures a copy of the key and not the tag. The tag changes while the
    // program runs, so ButtonClick reads it at the moment of the click.
    const auto makeButton = [this](Button& b, const QString& key, int icon, const QString& tag,
                                   const QString& tip) {
        b.widget = new QToolButton(toolbar_);
        b.widget->setObjectName(key);
        b.key = key;
        b.tag = tag;
        b.widget->setToolTip(tip);
        setIcon(b, icon);
        connect(b.widget, &QToolButton::clicked, this, [this, key] { ButtonClick(key); });
    };
    makeButton(buttons_[0], kAccountType, Icons::Red, QStringLiteral("connect"), kDisconnectedTip);
    makeButton(buttons_[1], kTradingType, Icons::Yellow, QString(), QStringLiteral("Trading Type"));
    makeButton(buttons_[2], kOrderManager, Icons::OrderManager, QString(), QStringLiteral("Order Manager"));
    makeButton(buttons_[3], kSettings, Icons::Settings, QString(), QStringLiteral("Zentor Trade Settings"));
    toolbar_->addWidget(buttons_[0].widget);
    toolbar_->addWidget(buttons_[1].widget);
    toolbar_->addSeparator();
    toolbar_->addWidget(buttons_[2].widget);
    toolbar_->addWidget(buttons_[3].widget);

    // The handler passes on the tag and key fixed here, so an entry can be given another text
    // later without changing what it does. The action is returned so that the caller can adjust
    // it, as with the disabled entry below.
    const auto entry = [this](QMenu* menu, const QString& text, const QString& key, const QString& tag) {
        QAction* a = menu->addAction(text);
        a->setObjectName(key);
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, key, tag] { ButtonMenuClick(tag, key); });
        return a;
    };
    accountMenu_ = new QMenu(this);
    entry(accountMenu_, QStringLiteral("Trading account"), QStringLiteral("Robotic"), kAccountType);
    // The backtest mode exists but cannot be chosen.
    entry(accountMenu_, QStringLiteral("Backtests"), QStringLiteral("Backtests"), kAccountType)
        ->setEnabled(false);
    typeMenu_ = new QMenu(this);
    // The entries are added in type order because menuEntry finds a trading type by its position
    // in this menu.
    for (std::int32_t type = 1; type <= 3; ++type) {
        const auto look = RobotToolbar::LookOf(type);
        entry(typeMenu_, look->menuText, look->key, kTradingType);
    }
    for (Button* b : {&buttons_[0], &buttons_[1]}) {
        b->widget->setMenu(b == &buttons_[0] ? accountMenu_ : typeMenu_);
        // In this mode the arrow opens the menu while the button's face still sends its own click.
        b->widget->setPopupMode(QToolButton::MenuButtonPopup);
    }
    Form_Load();
}

// Buttons are numbered from 1 and the separator takes number 3, so the order manager is 4 and the
// settings button 5.
QToolButton* FrmToolbarRoboticTrade::button(int index) const {
    switch (index) {
        case 1:
            return buttons_[0].widget;
        case 2:
            return buttons_[1].widget;
        case 4:
            return buttons_[2].widget;
        case 5:
            return buttons_[3].widget;
        default:
            return nullptr;
    }
}

QString FrmToolbarRoboticTrade::buttonTag(int index) const {
    // This is the same numbering turned into an array position: 2 becomes 1, and 4 becomes 2
    // because the separator has no entry in the array.
    const int i = index <= 2 ? index - 1 : index - 2;
    return buttons_.at(static_cast<std::size_t>(i)).tag;
}

int FrmToolbarRoboticTrade::buttonIcon(int index) const {
    const int i = index <= 2 ? index - 1 : index - 2;
    return buttons_.at(static_cast<std::size_t>(i)).icon;
}

// Entries count from 1. An unknown button key or a position outside the menu gives null, which a
// caller has to check unless it knows the entry exists.
QAction* FrmToolbarRoboticTrade::menuEntry(const QString& buttonKey, int entry) const {
    const QMenu* menu = buttonKey == kAccountType   ? accountMenu_
                        : buttonKey == kTradingType ? typeMenu_
                                                    : nullptr;
    if (!menu || entry < 1 || entry > menu->actions().size()) return nullptr;
    return menu->actions().at(entry - 1);
}

FrmToolbarRoboticTrade::Button* FrmToolbarRoboticTrade::find(const QString& key) {
    for (Button& b : buttons_)
        if (b.key == key) return &b;
    return nullptr;
}

// The number is kept beside the picture because a QIcon cannot be asked which image it came from;
// buttonIcon reads it back.
void FrmToolbarRoboticTrade::setIcon(Button& b, int icon) {
    b.icon = icon;
    b.widget->setIcon(ImageList1(icon));
}

void FrmToolbarRoboticTrade::panelTip(std::int32_t panel, const QString& tip) {
    services_.statusBar.SetPanelToolTip(panel, tip);
}

// The trading type comes back from the settings, but the state is set to paper whatever the last
// run ended with, so going live takes a new connect.
void FrmToolbarRoboticTrade::Form_Load() {
    services_.state.TradingType = RobotToolbar::LoadTradingType(services_.roboticIni);
    services_.state.TradingState = TradingStates::Paper;
    showTradingType(services_.state.TradingType);
    showPaperAccount();
}

// Paper orders fill without a broker: the account button and the trading-server panel say so
// rather than showing a dead connection while the orders complete.
void FrmToolbarRoboticTrade::showPaperAccount() {
    const QString tip = TradingServerPanel::PaperTip(services_.settings.ApiBrokerName);
    Button& account = buttons_[0];
    setIcon(account, TradingServerPanel::PaperIcon);
    account.widget->setToolTip(tip);
    services_.statusBar.SetPanelState(TradingServerPanel::PaperState, RobotToolbar::ServerPanel, QString());
    panelTip(RobotToolbar::ServerPanel, tip);
}

bool FrmToolbarRoboticTrade::accountConnected() const {
    const TradeManagerState& state = services_.state;
    // Any one of the three flags is enough, so an account that is only partly connected or partly
    // shut down still counts as connected, and chooseAccount sends it through the disconnect
    // first.
    return state.BrokerConnected || state.TradeServiceOn || state.BrokerAccountActive == 1;
}

// A trading type outside 1 to 3 shows nothing: the button and the panels keep their look.
void FrmToolbarRoboticTrade::showTradingType(std::int32_t type) {
    const auto look = RobotToolbar::LookOf(type);
    if (!look) return;
    Button& b = buttons_[1];
    setIcon(b, look->icon);
    b.widget->setToolTip(look->buttonTip);
    services_.statusBar.SetPanelState(look->panelState, RobotToolbar::RobotPanel, look->panelText);
    services_.statusBar.SetPanelText(RobotToolbar::MessagePanel, look->panelText);
    panelTip(RobotToolbar::RobotPanel, look->panelText);
}

// Paper and live share one path, since the tag already says whether to connect or disconnect; the
// 1 is the account button's own number. The trading type button has no branch here, so clicking
// its face changes nothing and the choice is made in its menu.
void FrmToolbarRoboticTrade::ButtonClick(const QString& key) {
    if (key == kAccountType) {
        const std::int32_t tradingState = services_.state.TradingState;
        if (tradingState == TradingStates::Paper || tradingState == TradingStates::Live) {
            if (services_.apiTradingAccount) services_.apiTradingAccount(buttons_[0].tag, 1);
        } else if (tradingState == TradingStates::Backtest) {
            const QString text = QStringLiteral("Backtest is not supported.");
            // A notice service takes the place of the message box when one is set; otherwise the
            // box holds this call until it is closed.
            if (services_.notice) {
                services_.notice(text);
            } else {
                QMessageBox box(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
                box.exec();
            }
        }
    } else if (key == kOrderManager) {
        if (services_.showOrderManager) services_.showOrderManager();
    } else if (key == kSettings) {
        if (services_.showSettings) services_.showSettings();
    }
}

void FrmToolbarRoboticTrade::ButtonMenuClick(const QString& tag, const QString& key) {
    if (tag == kAccountType && key == QLatin1String("Robotic")) {
        chooseAccount(false);
    } else if (tag == kAccountType && key == QLatin1String("Backtests")) {
        // A key that TypeOfKey does not know gives 0 and is dropped here. chooseTradingType relies
        // on this, because it uses the look without checking that there is one.
        chooseAccount(true);
    } else if (tag == kTradingType && RobotToolbar::TypeOfKey(key) != 0) {
        chooseTradingType(key);
    }
}

void FrmToolbarRoboticTrade::chooseTradingType(const QString& key) {
    const std::int32_t type = RobotToolbar::TypeOfKey(key);
    const auto look = RobotToolbar::LookOf(type);
    Button& b = buttons_[1];
    setIcon(b, look->icon);
    // Stored at once; a failed write keeps the new type for the session.
    RobotToolbar::StoreTradingType(type, services_.roboticIni);
    services_.state.TradingType = type;
    const std::int32_t tradingState = services_.state.TradingState;
    // In backtest the panels and the tip use the backtest wording. showTradingType does not make
    // this distinction, as Form_Load sets the paper state before calling it.
    const bool paperOrBroker = tradingState == TradingStates::Paper || tradingState == TradingStates::Live;
    const QString text = paperOrBroker ? look->panelText : look->backtestText;
    b.widget->setToolTip(paperOrBroker ? look->buttonTip : look->backtestText);
    services_.statusBar.SetPanelState(look->panelState, RobotToolbar::RobotPanel, text);
    services_.statusBar.SetPanelText(RobotToolbar::MessagePanel, text);
    panelTip(RobotToolbar::RobotPanel, text);
}

void FrmToolbarRoboticTrade::setTradingTypeTipFromMenu() {
    // The type number doubles as the entry's position, so type 2 takes the text of the second
    // entry. A type outside the menu leaves the tip as it was.
    if (QAction* a = menuEntry(kTradingType, services_.state.TradingType))
        buttons_[1].widget->setToolTip(a->text());
}

void FrmToolbarRoboticTrade::chooseAccount(bool backtest) {
    // Leaving live trading is the disconnect, with its question and all its steps (the positions
    // the broker holds stay unmanaged until the next connect); refused, nothing changes.
    if (accountConnected()) {
        if (services_.apiTradingAccount) services_.apiTradingAccount(QStringLiteral("disconnect"), 1);
        // The service returns nothing, so the flags are read a second time to learn whether the
        // disconnect went through. This needs the disconnect to finish before the call returns.
        // With no service set the flags stay up, and the switch is refused as well.
        if (accountConnected()) return;
    }
    Button& account = buttons_[0];
    // The entries are renamed in place and keep their keys, so ButtonMenuClick handles them the
    // same way in both modes. Backtest offers types 1 and 2 only; the third is hidden but stays in
    // the menu, which keeps the positions used by menuEntry unchanged.
    for (std::int32_t type = 1; type <= 3; ++type) {
        const auto look = RobotToolbar::LookOf(type);
        QAction* a = menuEntry(kTradingType, type);
        a->setText(backtest ? (type == 3 ? QStringLiteral("...") : look->backtestText) : look->menuText);
        a->setVisible(!backtest || type != 3);
    }
    // This copies the text of the current type's entry, so it has to follow the loop that renames
    // the entries.
    setTradingTypeTipFromMenu();
    if (backtest) {
        setIcon(account, Icons::Yellow);
        account.widget->setToolTip(QStringLiteral("Backtesting"));
        // This tag is neither "connect" nor "disconnect"; while the state is backtest, ButtonClick
        // shows its notice and does not send the tag on.
        account.tag = QStringLiteral("Click to Backtest");
        services_.state.TradingState = TradingStates::Backtest;
        services_.statusBar.SetPanelState(3, RobotToolbar::ServerPanel, QString());
        services_.statusBar.SetPanelText(RobotToolbar::MessagePanel, QStringLiteral("Backtesting..."));
        panelTip(RobotToolbar::ServerPanel, QStringLiteral("Click to Backtest"));
        return;
    }
    // The tag goes back to "connect" together with the paper state, so the next click on the
    // account button asks for a connection again. Choosing the trading account while already on
    // paper runs the same steps and ends in the same state.
    account.tag = QStringLiteral("connect");
    services_.state.TradingState = TradingStates::Paper;
    const QString broker = services_.settings.ApiBrokerName;
    services_.statusBar.SetPanelText(RobotToolbar::MessagePanel, broker + QStringLiteral(" Disconnected..."));
    showPaperAccount();
}

// Changes only the button: the trading state and the status bar are left to the caller. Tag and
// icon are set in one call so that the picture and the next click's request agree.
void FrmToolbarRoboticTrade::SetBrokerButton(const QString& tag, std::int32_t icon, const QString& toolTip,
                                             bool dropDown) {
    Button& account = buttons_[0];
    account.tag = tag;
    setIcon(account, icon);
    account.widget->setToolTip(toolTip);
    // Without the drop-down the trader cannot switch accounts from this button. QToolButton does
    // not own its menu, so taking it off does not delete it, and a later call can put the same
    // menu back.
    account.widget->setMenu(dropDown ? accountMenu_ : nullptr);
    account.widget->setPopupMode(dropDown ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
}

// Together with the hidden handler below, this keeps the menu's check mark in line with whether
// the pane is on the screen.
void FrmToolbarRoboticTrade::FDPane1_OnShown() {
    if (services_.setMenuChecked) services_.setMenuChecked(true);
}

void FrmToolbarRoboticTrade::FDPane1_OnHidden() {
    if (services_.setMenuChecked) services_.setMenuChecked(false);
}

}  // namespace zentor
