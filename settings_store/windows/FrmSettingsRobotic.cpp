/*
 * Presents the robot's settings on six tabs as a view over the form object f_, which holds the
 * values and enabled states. The bind functions each create a widget, write the user's changes
 * into the form through edit(), and record the pair in a table; refresh() walks these tables and
 * pushes the form back into the widgets. Loading fills the form from the settings and Apply stores
 * the form, so the widgets themselves are not a source of data. The window is hidden rather than
 * destroyed on closing, and f_.isReloadRoboticSettings decides whether the next activation loads
 * again.
 */
#include "settings_store/windows/FrmSettingsRobotic.h"

#include "components/controls/colorpicker/ColorPicker.h"
#include "settings_store/windows/SettingsLayout.h"

#include "platform/BasicError.h"
#include "platform/DataRoot.h"
#include "platform/DateTime.h"
#include "settings_store/MdlSettings.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/RobotSettingsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

namespace zentor {

namespace {

using settings_layout::tw;

// One tab as shown in the bar. The key is stored as the tab's data and so does not depend on the
// caption.
struct TabSpec {
    const char* caption;
    const char* key;
    const char* toolTip;
};
// The order must match the list of panels built in the constructor, because SelectTab() uses one
// index for both. In a caption a single & marks the shortcut letter and && prints one &, so the
// second tab reads "Profit & Loss" with P as its letter.
constexpr TabSpec kTabs[] = {{"Broker API", "BrokerAPI", "Broker API Management"},
                             {"&Profit && Loss", "PLSettings", "P/L Management"},
                             {"&Orders", "Orders", "Order Management"},
                             {"&Time", "Time", "Order Timing Management"},
                             {"&Colors", "Colors", "Colors Management"},
                             {"&Tax", "Tax", "Tax Management"}};

// Takes only the time of day from the value; the date part is dropped.
QTime toQTime(dt::OleDate value) { return QTime(0, 0).addSecs(dt::secondsOfDay(value)); }
// Gives the time as a fraction of a day with no date part: 09:15 is 33300 seconds, and 33300 /
// 86400.0 is about 0.3854. The divisor must stay a floating-point number, as whole-number division
// would give 0 for every time.
dt::OleDate fromQTime(const QTime& time) { return QTime(0, 0).secsTo(time) / 86400.0; }

// A line break in a box would end up as a line of its own in an INI file: the boxes never take one.
QString withoutLineBreaks(QString text) {
    // Works on its own copy of the text: "a\r\nb" comes back as "ab".
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

// A control of the window: its design name and tooltip.
template <typename Widget>
Widget* control(QWidget* parent, const char* name, const QString& toolTip) {
    // The parent owns the widget. This suits widget types that can be built from a parent alone;
    // bindColour() creates its own widget because a ColorPicker is also given the palettes.
    auto* w = new Widget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setToolTip(toolTip);
    return w;
}

}  // namespace

// Builds the widgets first, then selects the first tabs, and last fills the widgets from the form.
// That order matters, as SelectTab() needs the panels and refresh() writes to the widgets
// directly.
FrmSettingsRobotic::FrmSettingsRobotic(FrmSettingsRoboticServices services, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      s_(std::move(services)),
      f_(s_.form) {
    setObjectName(QStringLiteral("FrmSettingsRobotic"));
    setWindowTitle(QStringLiteral("Zentor Settings"));
    setModal(false);

    tbsRobotic_ = new QTabBar(this);
    tbsRobotic_->setObjectName(QStringLiteral("tbsRobotic"));
    tbsRobotic_->setExpanding(false);
    for (const TabSpec& tab : kTabs) {
        const int i = tbsRobotic_->addTab(QString::fromLatin1(tab.caption));
        tbsRobotic_->setTabData(i, QString::fromLatin1(tab.key));
        tbsRobotic_->setTabToolTip(i, QString::fromLatin1(tab.toolTip));
    }
    panels_ = new QStackedWidget(this);
    // A braced list is evaluated from left to right, so the panels are built in the order of the
    // tabs.
    for (QWidget* panel : {buildBrokerApiTab(), buildProfitLossTab(), buildOrdersTab(), buildTimeTab(),
                           buildColorsTab(), buildTaxTab()}) {
        // The number is the count before the panel is added, so the names run from picRobotSub_0
        // to picRobotSub_5.
        panel->setObjectName(QStringLiteral("picRobotSub_") + QString::number(picRobotSub_.size()));
        picRobotSub_.push_back(panel);
        panels_->addWidget(panel);
    }
    // Connected only after the panels exist: adding the first tab already makes it current and
    // emits this signal.
    connect(tbsRobotic_, &QTabBar::currentChanged, this, [this](int index) { SelectTab(index); });

    lblMessageRobotic_ = new QLabel(this);
    lblMessageRobotic_->setObjectName(QStringLiteral("lblMessageRobotic"));
    QFont bold = lblMessageRobotic_->font();
    bold.setBold(true);
    lblMessageRobotic_->setFont(bold);
    lblMessageRobotic_->setStyleSheet(QStringLiteral("color: #404040"));
    cmdRoboticApply_ = new QPushButton(QStringLiteral("&Apply"), this);
    cmdRoboticApply_->setObjectName(QStringLiteral("CmdRoboticApply"));
    // With this off for both buttons, Return in a text box presses neither of them, so nothing is
    // applied by accident.
    cmdRoboticApply_->setAutoDefault(false);
    cmdOk_ = new QPushButton(QStringLiteral("&Close"), this);
    cmdOk_->setObjectName(QStringLiteral("CmdOk"));
    cmdOk_->setAutoDefault(false);
    connect(cmdRoboticApply_, &QPushButton::clicked, this, [this] { CmdRoboticApply_Click(); });
    connect(cmdOk_, &QPushButton::clicked, this, [this] { CmdOk_Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblMessageRobotic_, 1);
    buttons->addWidget(cmdRoboticApply_);
    buttons->addWidget(cmdOk_);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(tbsRobotic_);
    layout->addWidget(panels_, 1);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumSize(tw(12240), tw(6180));

    // Key preview: the window sees every key before the control that has the focus.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    // The first tab is current already, so this does not change the tab but sets which panels are
    // enabled.
    SelectTab(0);
    SelectApiConfigTab(0);
    // A form that is loaded already is only displayed, which keeps values in it that have not been
    // applied yet.
    if (!f_.loaded())
        Form_Load();
    else
        refresh();
    tbsRobotic_->setFocus();
}

FrmSettingsRobotic::~FrmSettingsRobotic() = default;

// --- Bindings: widget edits into the form, the form back into the widgets ---

QLineEdit* FrmSettingsRobotic::bindText(FormTextBox& box, const char* name, QWidget* parent, Digits digits,
                                        const QString& toolTip) {
    // textEdited comes only from the user's editing, not from setText(), so refresh() does not
    // feed back through it. The lambda keeps a reference to the form's box, which must therefore
    // outlive the widget's connection.
    auto* e = control<QLineEdit>(parent, name, toolTip);
    connect(e, &QLineEdit::textEdited, this,
            [this, &box](const QString& text) { edit([&] { f_.setText(box, withoutLineBreaks(text)); }); });
    // Records which keys the box takes; filterDigits() looks the widget up here on each key press.
    // The port box is kept apart because its limit depends on the data provider chosen at that
    // moment.
    switch (digits) {
        case Digits::Whole:
            wholeBoxes_.insert(e);
            break;
        case Digits::Decimal:
            decimalBoxes_.insert(e);
            break;
        case Digits::PortWhileBrokerApi:
            portBox_ = e;
            break;
        case Digits::None:
            break;
    }
    // Being in this table is what makes refresh() update the widget.
    texts_.push_back({&box, e});
    return e;
}

// The new value is worked out from the form's value and not from the widget, because Qt steps a
// three-state box through its own cycle on a click. The form's values are 0 for clear, 1 for
// ticked and 2 for greyed: 0 and 2 become 1, and 1 becomes 0.
QCheckBox* FrmSettingsRobotic::bindCheck(FormCheckBox& box, const char* name, const QString& caption,
                                         QWidget* parent, const QString& toolTip) {
    auto* c = control<QCheckBox>(parent, name, toolTip);
    c->setText(caption);
    // A click ticks a clear or greyed box and clears a ticked one; greyed comes only from code.
    connect(c, &QCheckBox::clicked, this,
            [this, &box] { edit([&] { f_.setValue(box, box.value() == 1 ? 0 : 1); }); });
    checks_.push_back({&box, c});
    return c;
}

// Entries are copied into the combo box here, while refresh() sets only the index and the enabled
// state. The activated signal comes from the user's choice alone, not from setCurrentIndex().
QComboBox* FrmSettingsRobotic::bindList(FormList& list, const char* name, QWidget* parent,
                                        const QString& toolTip) {
    auto* c = control<QComboBox>(parent, name, toolTip);
    c->addItems(list.entries());
    connect(c, &QComboBox::activated, this,
            [this, &list](int index) { edit([&] { f_.setListIndex(list, index); }); });
    lists_.push_back({&list, c});
    return c;
}

ColorPicker* FrmSettingsRobotic::bindColour(FormColourButton& button, const char* name, QWidget* parent,
                                            const QString& toolTip) {
    auto* p = new ColorPicker(parent, s_.palettes);
    p->setObjectName(QString::fromLatin1(name));
    p->setToolTip(toolTip);
    p->setFixedSize(tw(1200), tw(315));
    p->placeAsSettingsPicker();
    // The form holds colours as signed 32-bit numbers and the picker as unsigned ones. The cast
    // keeps the bits: -2147483633 becomes 2147483663, and the cast back restores it.
    p->setDefaultColor(static_cast<std::uint32_t>(button.defaultColor()));
    // Click comes after the palette has closed: the colour shown is the one chosen (or the one
    // there was, when the palette was cancelled).
    connect(p, &ColorPicker::Click, this, [this, &button, p] {
        const auto chosen = static_cast<std::int32_t>(p->Color());
        // A cancelled palette leaves the colour as it was, and then no edit is made.
        if (chosen != button.color()) edit([&] { f_.setColor(button, chosen); });
    });
    colours_.push_back({&button, p});
    return p;
}

QTimeEdit* FrmSettingsRobotic::bindTime(FormTimePicker& picker, const char* name, QWidget* parent,
                                        const QString& toolTip) {
    auto* t = control<QTimeEdit>(parent, name, toolTip);
    t->setDisplayFormat(QStringLiteral("hh:mm AP"));
    // timeChanged also fires when code sets the time, so refresh() blocks the widget's signals
    // while it does so.
    connect(t, &QTimeEdit::timeChanged, this,
            [this, &picker](const QTime& time) { edit([&] { f_.setTime(picker, fromQTime(time)); }); });
    times_.push_back({&picker, t});
    return t;
}

// Copies the whole form into the widgets. The flag pushing_ turns a call made during the copying
// into a no-op, and the signal blockers keep the widgets' new values from being written to the
// form as edits.
void FrmSettingsRobotic::refresh() {
    if (pushing_) return;
    pushing_ = true;
    for (const TextBinding& b : texts_) {
        const QSignalBlocker block(b.edit);
        if (b.edit->text() != b.box->text()) {
            // setText() moves the cursor to the end, so its place is put back, limited to the new
            // length: a cursor at 5 goes to 3 when the text becomes "120".
            const int cursor = b.edit->cursorPosition();
            b.edit->setText(b.box->text());
            b.edit->setCursorPosition(std::min<int>(cursor, b.box->text().size()));
        }
        b.edit->setEnabled(b.box->enabled());
        b.edit->setReadOnly(b.box->readOnly());
    }
    for (const CheckBinding& b : checks_) {
        const QSignalBlocker block(b.check);
        // Three states are allowed only while the form's value is 2, so a click on an ordinary box
        // cannot show the greyed state.
        b.check->setTristate(b.box->value() == 2);
        b.check->setCheckState(b.box->value() == 0   ? Qt::Unchecked
                               : b.box->value() == 1 ? Qt::Checked
                                                     : Qt::PartiallyChecked);
        b.check->setEnabled(b.box->enabled());
    }
    for (const ListBinding& b : lists_) {
        const QSignalBlocker block(b.combo);
        b.combo->setCurrentIndex(b.list->listIndex());
        b.combo->setEnabled(b.list->enabled());
    }
    for (const ColourBinding& b : colours_) {
        // No signal blocker here; a colour that is already shown is simply not set again.
        if (b.widget->Color() != static_cast<std::uint32_t>(b.button->color()))
            b.widget->setColor(static_cast<std::uint32_t>(b.button->color()));
    }
    for (const TimeBinding& b : times_) {
        const QSignalBlocker block(b.edit);
        b.edit->setTime(toQTime(b.picker->value()));
        b.edit->setEnabled(b.picker->enabled());
    }

    chkOrderSLManagement_->setText(f_.orderSLManagementCaption());
    // Words the tooltip by the chosen type. With index 1 and "risk" it reads "Per order your risk
    // in %"; any index other than 0 or 1, including -1 for no choice, gives the fixed text.
    const auto amountTip = [](const FormList& type, const char* what, const char* design) -> QString {
        switch (type.listIndex()) {
            case 0:
                return QStringLiteral("Per order your ") + QLatin1String(what) + QStringLiteral(" in amount");
            case 1:
                return QStringLiteral("Per order your ") + QLatin1String(what) + QStringLiteral(" in %");
            default:
                return QString::fromLatin1(design);
        }
    };
    txtOrderProfitAmount_->setToolTip(
        amountTip(f_.ComOrderProfitType, "profit", "Exit position, Once profit level reached."));
    txtOrderRiskAmount_->setToolTip(
        amountTip(f_.ComOrderRiskType, "risk", "Exit position, Once risk level reached."));
    {
        // The two option buttons and the two panels follow the form's view. The system panel shows
        // for System alone, and the user panel shows for every other view.
        const QSignalBlocker a(optCustomPL_);
        const QSignalBlocker b(optSystemPL_);
        const bool system = f_.plView() == PLModes::System;
        optCustomPL_->setChecked(!system && f_.plView() == PLModes::Custom);
        optSystemPL_->setChecked(system);
        picUserPL_->setVisible(!system);
        picSystemPL_->setVisible(system);
    }
    pushAccountLayout();
    pushDataStreamLayout();
    pushLogo();
    // Has to be reached on every path: if a new early return above skipped it, all later calls of
    // refresh() would do nothing.
    pushing_ = false;
}

// --- Tabs ---

void FrmSettingsRobotic::SelectTab(int index) {
    // A tab bar without a current tab reports -1, which is ignored like any other index out of
    // range.
    if (index < 0 || index >= tbsRobotic_->count()) return;
    if (tbsRobotic_->currentIndex() != index) {
        tbsRobotic_->setCurrentIndex(index);  // comes back here through currentChanged
        return;
    }
    // The tab rule: the selected tab's panel is shown and enabled, every other one hidden and disabled.
    for (std::size_t i = 0; i < picRobotSub_.size(); ++i)
        picRobotSub_[i]->setEnabled(static_cast<int>(i) == index);
    panels_->setCurrentIndex(index);
}

int FrmSettingsRobotic::selectedTab() const { return tbsRobotic_->currentIndex(); }

// Works like SelectTab() for the inner tab bar of the Broker API tab, but shows and hides the
// frames one by one where the outer panels are switched by a stacked widget.
void FrmSettingsRobotic::SelectApiConfigTab(int index) {
    if (index < 0 || index >= tbsApiConfig_->count()) return;
    if (tbsApiConfig_->currentIndex() != index) {
        tbsApiConfig_->setCurrentIndex(index);
        return;
    }
    for (std::size_t i = 0; i < fraAPISettings_.size(); ++i) {
        const bool selected = static_cast<int>(i) == index;
        fraAPISettings_[i]->setVisible(selected);
        fraAPISettings_[i]->setEnabled(selected);
    }
}

// --- Load, activation, Apply, Close ---

void FrmSettingsRobotic::Form_Load() {
    // The broker list is filled before the values are loaded into the form. LoadRoboticForm() is
    // given the form and not the widgets, so refresh() has to come last to make the values
    // visible.
    f_.FillBrokerList();
    SelectTab(tbsRobotic_->currentIndex());
    SelectApiConfigTab(tbsApiConfig_->currentIndex());
    LoadRoboticForm(s_.settings, f_, s_.robot, s_.chartLine);
    refresh();
}

// Runs on each activation but loads only while the flag is false. Despite its name, true means
// that the form is up to date; so switching to another window and back keeps edits that are not
// applied.
void FrmSettingsRobotic::Form_Activate() {
    if (!f_.isReloadRoboticSettings) {
        Form_Load();
        f_.isReloadRoboticSettings = true;
        // This pass works on the form after Form_Load() has already refreshed the widgets, hence
        // the second refresh().
        f_.RunEnablingPass(false);
        refresh();
    }
    tbsRobotic_->setVisible(true);
}

// Activating the window leads through changeEvent() to Form_Activate(), which loads the settings
// if that is due. Without selectBrokerTab the tab chosen last stays selected.
void FrmSettingsRobotic::ShowSettings(bool selectBrokerTab) {
    show();
    raise();
    activateWindow();
    if (selectBrokerTab) SelectTab(0);
}

// Stores the form and reports the outcome in the window and, where a report function is given,
// through that as well.
void FrmSettingsRobotic::CmdRoboticApply_Click() {
    RoboticApplyResult result;
    try {
        result = ApplyRoboticSettings(s_.settings, f_, s_.robot, s_.squaredOff, s_.chartLine);
    } catch (const std::exception& e) {
        // After an exception the result is still the empty one from above, so the exception's text
        // is the only failure listed in it.
        result.storeFailures << QString::fromUtf8(e.what());
    }
    refresh();  // the writer corrects some boxes of its own window
    const QString text = result.ok() ? QStringLiteral("Update successfully") : result.failureMessage();
    lblMessageRobotic_->setText(text);
    // The second argument is true when something failed.
    if (s_.report) s_.report(text, !result.ok());
}

// Only hides: the reload flag stays as it is, so edits not applied are still there at the next
// opening, unlike after closing from the title bar.
void FrmSettingsRobotic::CmdOk_Click() { hide(); }

// Used for Escape and the title bar. Chart editing is ended first, if a function for that was
// given.
void FrmSettingsRobotic::hideWindow() {
    if (s_.endChartEditing) s_.endChartEditing();
    hide();
}

// QDialog calls this to cancel; the base version is not called, so the dialog finishes no result
// and is just hidden.
void FrmSettingsRobotic::reject() { hideWindow(); }

void FrmSettingsRobotic::closeEvent(QCloseEvent* event) {
    // Closing from the title bar ends this copy of the settings: the next opening starts again from
    // the settings files, so edits not applied are lost.
    hideWindow();
    // Makes the next activation load again through Form_Activate().
    f_.isReloadRoboticSettings = false;
    // The window is hidden by now; ignoring the event stops Qt from closing it as well, so the
    // same object can be shown again.
    event->ignore();
}

// The event arrives both on gaining and on losing activation; only gaining it leads to
// Form_Activate().
void FrmSettingsRobotic::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

// --- Keys ---

bool FrmSettingsRobotic::filterDigits(QObject* watched, QKeyEvent* key) {
    // Returns true when the key is to be discarded. Boxes without a digit rule let everything
    // through, and the port box has a rule only while the first data provider is chosen. In a
    // whole-number box "5" passes while "x", "-" and "." are dropped; a decimal box also takes
    // ".".
    bool decimal = false;
    if (decimalBoxes_.contains(watched))
        decimal = true;
    else if (!wholeBoxes_.contains(watched) &&
             !(watched == portBox_ && f_.ComAPIDataProvider.listIndex() == 0))
        return false;
    // Tested before the modifiers and the text, since Backspace has a control character as its
    // text and would be dropped as a non-digit.
    if (key->key() == Qt::Key_Backspace) return false;
    // Shortcuts (copy, paste, undo ...) are keys like any other: not a digit, so discarded.
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return true;
    const QString text = key->text();
    if (text.isEmpty() || key->key() == Qt::Key_Delete) return false;  // moving keys type nothing
    const QChar c = text.at(0);
    // Compares with 0 to 9 directly, because QChar::isDigit() would also let in the digits of
    // other scripts.
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && text.size() == 1) return false;
    if (decimal && text == QLatin1String(".")) return false;
    return true;
}

// Sees keys meant for any child that existed when the constructor installed the filter. Returning
// true keeps the key from the control that has the focus.
bool FrmSettingsRobotic::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        if (ctrl && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            if (event->type() == QEvent::ShortcutOverride) {
                // Accepting the override tells Qt to send the key as an ordinary key press instead
                // of using it as a shortcut. The tab is changed on that key press, so one stroke
                // moves one tab.
                event->accept();
                return true;
            }
            keyPressEvent(key);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            // Must come before filterDigits(): Escape carries a control character, and a number
            // box would discard it.
            if (key->key() == Qt::Key_Escape) {
                hideWindow();
                return true;
            }
            if (filterDigits(watched, key)) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Changes tabs on Ctrl+Tab and hides on Escape. It gets keys from eventFilter() and also those
// sent to the window itself.
void FrmSettingsRobotic::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int count = tbsRobotic_->count();
    if (ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        // Going back is done by adding count - 1, so the sum cannot be negative. With six tabs,
        // back from 0 gives (0 + 5) % 6 = 5, and forward from 5 gives (5 + 1) % 6 = 0.
        const int step = shift || event->key() == Qt::Key_Backtab ? count - 1 : 1;
        SelectTab((tbsRobotic_->currentIndex() + step) % count);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        hideWindow();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- The per-broker layouts of the Broker API tab ---

void FrmSettingsRobotic::pushAccountLayout() {
    // Rows are counted from 0 and placed by a fixed pitch: row 3 is at 360 + 3 * 555 = 2025 design
    // units from the top of the parent. A label and its box get the same height, and their
    // horizontal places are kept.
    constexpr int kTop = tw(360);
    constexpr int kPitch = tw(555);
    const auto placeRow = [&](int labelIndex, QWidget* box, int row) {
        lblAPI_[labelIndex]->move(lblAPI_[labelIndex]->x(), kTop + row * kPitch);
        box->move(box->x(), kTop + row * kPitch);
    };
    // Done before the layout is chosen, so the label follows its box in the Design layout too.
    lblAPI_[2]->setEnabled(f_.txtAPIPassword.enabled());
    switch (f_.accountLayout()) {
        case RobotSettingsForm::AccountLayout::Design:
            return;
        case RobotSettingsForm::AccountLayout::SecretKeyForPassword:
            lblAPI_[3]->setText(QStringLiteral("Secret key:"));
            txtAPISecretKey_->setToolTip(QStringLiteral("Secret key is generated in broker wensite"));
            placeRow(3, txtAPISecretKey_, 2);
            placeRow(4, txtAPIKey_, 3);
            // Row 2 may already hold other controls, so the moved pair is lifted above them.
            lblAPI_[3]->raise();
            txtAPISecretKey_->raise();
            break;
        case RobotSettingsForm::AccountLayout::DobPan:
            lblAPI_[3]->setText(QStringLiteral("DOB/PAN:"));
            txtAPISecretKey_->setToolTip(QStringLiteral("DOB / PAN / OTP / TOTP"));
            placeRow(3, txtAPISecretKey_, 3);
            placeRow(4, txtAPIKey_, 4);
            break;
    }
    // Reached by the two rearranged layouts only; the picture keeps its horizontal place and
    // width.
    imgBrokerogo_->setGeometry(imgBrokerogo_->x(), tw(200), imgBrokerogo_->width(), tw(1200));
}

// Labels and sizes the two connection fields for the chosen data provider. Each label is set and
// resized first, because the places of the port label and port box are worked out from the widths
// to their left.
void FrmSettingsRobotic::pushDataStreamLayout() {
    QLabel* hostLabel = lblAPI_[6];
    QLabel* portLabel = lblAPI_[7];
    QLineEdit* host = txtAPIDataHost_;
    QLineEdit* port = txtAPIDataPort_;
    const QString owner = f_.dataStreamOwner();
    const int listWidth = comAPIDataProvider_->width();
    const int y = host->y();
    const auto sized = [](QLabel* label, const char* text) {
        label->setText(QString::fromLatin1(text));
        label->adjustSize();
    };
    switch (f_.dataStreamLayout()) {
        case 0:
            sized(hostLabel, "Host:");
            sized(portLabel, "Port:");
            host->resize(tw(2745 + 200), host->height());
            // QRect::right() is the last pixel inside, not the first one after: a box at 100 with
            // width 50 gives 149. The + 1 gives the true edge.
            portLabel->move(host->geometry().right() + 1 + tw(100), portLabel->y());
            port->setGeometry(portLabel->geometry().right() + 1 + tw(100), y, tw(945), port->height());
            port->setVisible(true);
            portLabel->setVisible(true);
            port->setAlignment(Qt::AlignCenter);
            comAPIDataProvider_->setToolTip(
                owner + QStringLiteral(" broker should be used to connect and stream API data"));
            host->setToolTip(QStringLiteral(" Establish a connection to the endpoint."));
            port->setToolTip(QStringLiteral("' Establish a connection to the port number."));
            break;
        case 1: {
            sized(hostLabel, "UserID:");
            sized(portLabel, "Passwd:");
            // Shares the list's width between both boxes and the label in the middle. The gaps of
            // 100 and 50 equal what is taken off the boxes, 50 and 100, so the row is as wide as
            // the list apart from rounding. A list of 300 and a label of 50 pixels give a half of
            // 150 - 25 = 125.
            const int half = listWidth / 2 - portLabel->width() / 2;
            host->resize(half - tw(50), host->height());
            portLabel->move(host->geometry().right() + 1 + tw(100), portLabel->y());
            port->setGeometry(portLabel->geometry().right() + 1 + tw(50), y, half - tw(100), port->height());
            port->setVisible(true);
            portLabel->setVisible(true);
            port->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            comAPIDataProvider_->setToolTip(owner +
                                            QStringLiteral(" should be used to connect and stream API data"));
            host->setToolTip(owner +
                             QStringLiteral(" UserID required to establish a connection to the server."));
            port->setToolTip(owner +
                             QStringLiteral(" Password required to establish a connection to the server."));
            break;
        }
        case 2:
            sized(hostLabel, "ApiKey:");
            host->resize(listWidth, host->height());
            // This layout has a single field; the other two layouts show the port box and its
            // label again.
            port->setVisible(false);
            portLabel->setVisible(false);
            comAPIDataProvider_->setToolTip(owner +
                                            QStringLiteral(" should be used to connect and stream API data"));
            host->setToolTip(owner + QStringLiteral(" API key required to establish a connection"));
            break;
        default:
            break;
    }
}

// Loads the broker's picture only when the broker changes, as refresh() calls this every time.
void FrmSettingsRobotic::pushLogo() {
    const QString broker = f_.logoBroker();
    if (broker.isEmpty() || broker == logoShownFor_) return;
    // Remembered before the file is looked for, so a missing picture is not searched for again on
    // each refresh.
    logoShownFor_ = broker;
    // A missing picture leaves the one already shown.
    const QString file = s_.root.path(QStringLiteral("\\image\\broker\\") + broker + QStringLiteral(".jpg"));
    if (!QFileInfo(file).isFile()) return;
    const QPixmap logo(file);
    // A file that cannot be read as a picture gives a null pixmap, and the picture shown before
    // stays.
    if (!logo.isNull()) imgBrokerogo_->setPixmap(logo);
}

}  // namespace zentor
