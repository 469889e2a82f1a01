/*
 * Offers bar intervals and look-back periods as toolbar buttons and two drop-down lists, and turns
 * a choice into a request to the active chart. Static tables supply the buttons, the list items
 * and the numbers behind their keys, and a toolbar position is also the index into buttons_. A
 * choice first changes the Button records and the shared selection, showButton copies a record to
 * its control, and requestInterval or requestPeriod then reaches the chart. When the active chart
 * refuses, the toolbar's state is copied before the choice and put back afterwards.
 */
#include "chart/forms/FrmToolbarPeriod.h"

#include "base/EventLog.h"
#include "chart/forms/ChartFormsCommon.h"
#include "chart/forms/ToolbarPictures.h"
#include "chart/window/ChartInterval.h"
#include "chart/window/ChartSettings.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "settings_store/MdlINIReader.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace zentor {

namespace {

using chart_forms::kTwipsPerPixel;

// The short label each picture of ImageList1 shows (index 1 to 36).
constexpr const char* kPeriodImageLabels[FrmToolbarPeriod::kImageCount] = {
    "1",  "2",  "3",  "4", "5", "6", "7",  "8",  "9",  "10", "11", "12", "13", "14", "15", "30", "45", "1H",
    "2H", "3H", "4H", "D", "W", "M", "1D", "1W", "2W", "3W", "1M", "3M", "6M", "1Y", "2Y", "3Y", "5Y", "Mx",
};

struct ButtonDesign {
    const char* key;  // "" for the separator
    // Starting tag of a drop-down button, which later remembers its last choice; plain buttons
    // leave it empty.
    const char* tag;
    const char* toolTip;
    int image;
};
// A row's place here is its toolbar position, so inserting or moving a row would make
// kIntervalButton (10) and kPeriodButton (12) point at the wrong buttons.
constexpr ButtonDesign kButtons[] = {
    {"1M", "", "1 Minute", 1},
    {"2M", "", "2 Minutes", 2},
    {"3M", "", "3 Minutes", 3},
    {"4M", "", "4 Minutes", 4},
    {"5M", "", "5 Minutes", 5},
    {"10M", "", "10 Minutes", 10},
    {"15M", "", "15 Minutes", 15},
    {"30M", "", "30 Minutes", 16},
    {"45M", "", "45 Minutes", 17},
    {"1H", "1H", "1 Hour", 18},
    {"", "", "", 0},
    {"Week", "1W", "Chart Period...", 26},
};

// Items of the interval list: text, key, then what choosing it shows and sets.
struct IntervalChoice {
    const char* text;
    const char* key;
    int image;
    const char* toolTip;
    // Length of one bar: a week is 7 x 1440 = 10080 minutes, and a month counts as 30 days, 30 x
    // 1440 = 43200.
    std::int32_t minutes;
};
// Button 10 keeps the chosen key as its tag and a later click looks that tag up in kTagMinutes, so
// a row added here needs the same key and minutes there.
constexpr IntervalChoice kIntervalList[] = {
    {"6 Minutes", "6M", 6, "6 Minutes", 6},      {"7 Minutes", "7M", 7, "7 Minutes", 7},
    {"8 Minutes", "8M", 8, "8 Minutes", 8},      {"9 Minutes", "9M", 9, "9 Minutes", 9},
    {"10 Minutes", "10M", 10, "10 Minutes", 10}, {"1 Hour", "1H", 18, "1 Hour", 60},
    {"2 Hours", "2H", 19, "2 Hour", 120},        {"3 Hours", "3H", 20, "3 Hour", 180},
    {"4 Hours", "4H", 21, "4 Hour", 240},        {"Daily", "D", 22, "Daily Candle", 1440},
    {"Weekly", "W", 23, "Weekly Candle", 10080}, {"Monthly", "M", 24, "Monthly Candle", 43200},
};

// The key identifies the list item and appears in the log line, while the tag is stored on button
// 12 and becomes ChartPeriodName. They differ for "6M" ("6Months") and "MxYear" ("MxY").
struct PeriodChoice {
    const char* text;
    const char* key;
    const char* tag;
    int image;
    const char* toolTip;
    // A month counts as 30 days and a year as 365, so 3 years are 3 x 365 = 1095; the maximum is a
    // fixed 5000.
    std::int32_t days;
};
constexpr PeriodChoice kPeriodList[] = {
    {"1 Day", "1D", "1D", 25, "Chart period for 1 day...", 1},
    {"1 Week", "1W", "1W", 26, "Chart period for 1 week...", 7},
    {"2 Weeks", "2W", "2W", 27, "Chart period for 2 week...", 14},
    {"3 Weeks", "3W", "3W", 28, "Chart period for 3 week...", 21},
    {"1 Month", "1M", "1M", 29, "Chart period for 1 month...", 30},
    {"3 Months", "3M", "3M", 30, "Chart period for 3 month...", 90},
    {"6 Months", "6M", "6Months", 31, "Chart period for 6 month...", 180},
    {"1 Year", "1Y", "1Y", 32, "Chart period for 1 year...", 365},
    {"2 Years", "2Y", "2Y", 33, "Chart period for 2 years...", 730},
    {"3 Years", "3Y", "3Y", 34, "Chart period for 3 years...", 1095},
    {"5 Years", "5Y", "5Y", 35, "Chart period for 5 years...", 1825},
    {"Maximum Years", "MxYear", "MxY", 36, "Maximum available datas...", 5000},
};

// The interval of a plain button's key, and of button 10's tag.
struct KeyValue {
    const char* key;
    std::int32_t value;
};
// There is no entry for "1H": button 10 stands for whichever list interval was last chosen, so its
// minutes come from its tag through kTagMinutes.
constexpr KeyValue kButtonMinutes[] = {{"1M", 1},   {"2M", 2},   {"3M", 3},   {"4M", 4},  {"5M", 5},
                                       {"10M", 10}, {"15M", 15}, {"30M", 30}, {"45M", 45}};
constexpr KeyValue kTagMinutes[] = {{"6M", 6},   {"7M", 7},   {"8M", 8},    {"9M", 9},
                                    {"10M", 10}, {"1H", 60},  {"2H", 120},  {"3H", 180},
                                    {"4H", 240}, {"D", 1440}, {"W", 10080}, {"M", 43200}};
// The period of button 12's tag.
constexpr KeyValue kTagDays[] = {{"1D", 1},    {"1W", 7},    {"2W", 14},   {"3W", 21},  {"1M", 30},
                                 {"2M", 60},   {"3M", 90},   {"6M", 180},  {"1Y", 365}, {"2Y", 730},
                                 {"3Y", 1095}, {"5Y", 1825}, {"MxY", 5000}};

// Linear, case-sensitive search; the array reference lets the compiler deduce the table's length.
// The result points into the table itself, so with the static tables above it stays valid, and it
// is null when the key is absent.
template <std::size_t N>
const KeyValue* findKey(const KeyValue (&table)[N], const QString& key) {
    for (const KeyValue& kv : table) {
        if (key == QLatin1String(kv.key)) return &kv;
    }
    return nullptr;
}

// The request name: every capital "M" of a key becomes " Minutes".
QString requestName(const QString& key) {
    // Works on a copy because replace edits in place. "15M" becomes "15 Minutes", while a key
    // without a capital M, such as "2H", comes back unchanged.
    QString name = key;
    return name.replace(QLatin1Char('M'), QStringLiteral(" Minutes"));
}

// An exception abandons the rest of that one statement, so work that must happen regardless
// belongs outside it or in a call of its own. Exceptions not derived from std::exception still
// pass through.
template <typename F>
void trapped(F&& statement) {
    try {
        statement();
    } catch (const std::exception&) {
        // Every step of the toolbar goes on with the next one.
    }
}

}  // namespace

FrmToolbarPeriod::FrmToolbarPeriod(PeriodToolbarServices services, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("FrmToolbarPeriod"));
    setWindowTitle(QStringLiteral("Chart Period"));
    QFont calibri(QStringLiteral("Calibri"));
    calibri.setPointSizeF(9.75);
    setFont(calibri);
    setFixedSize(10350 / kTwipsPerPixel, 2145 / kTwipsPerPixel);
    // The controls must exist before Form_Load, which reaches for button 12 and would throw
    // out_of_range on an empty buttons_.
    buildControls();
    Form_Load();
}

// Saving reads the selection through the reference in services_, so the ChartPeriodSelection must
// outlive this window.
FrmToolbarPeriod::~FrmToolbarPeriod() {
    if (!unloaded_) Form_QueryUnload();
}

// These three return references into the shared selection, so assigning to the call result changes
// the program's values directly.
std::int32_t& FrmToolbarPeriod::ChartInterval() { return services_.period.ChartInterval; }
std::int32_t& FrmToolbarPeriod::ChartPeriod() { return services_.period.ChartPeriod; }
QString& FrmToolbarPeriod::ChartPeriodName() { return services_.period.ChartPeriodName; }

QIcon FrmToolbarPeriod::ImageList1(int index) const {
    // Element 0 of images_ is only a filler, so index 0 is answered here with a null icon like an
    // index out of range.
    if (index < 1 || index > kImageCount) return {};
    return images_[static_cast<std::size_t>(index)];
}

const FrmToolbarPeriod::Button& FrmToolbarPeriod::button(int position) const {
    // at() throws std::out_of_range past the end, and a negative position turns into a huge index
    // and throws too. Position 0 is not caught: it yields the unused first element.
    return buttons_.at(static_cast<std::size_t>(position));
}

FrmToolbarPeriod::Button& FrmToolbarPeriod::at(int position) {
    return buttons_.at(static_cast<std::size_t>(position));
}

// Returns the first item whose "Key" property matches. A plain button or the separator has no menu
// and gives null, but a position beyond the toolbar throws in button().
QAction* FrmToolbarPeriod::buttonMenuItem(int position, const QString& key) const {
    const QMenu* menu = button(position).menu;
    if (menu == nullptr) return nullptr;
    for (QAction* a : menu->actions()) {
        if (a->property("Key").toString() == key) return a;
    }
    return nullptr;
}

void FrmToolbarPeriod::buildControls() {
    // One extra element lets the 1-based picture numbers of the tables index images_ directly,
    // while the labels are 0-based: picture 18 takes label 17, "1H".
    images_.resize(kImageCount + 1);
    for (int i = 1; i <= kImageCount; ++i)
        images_[static_cast<std::size_t>(i)] =
            ToolbarLabelPicture(QString::fromLatin1(kPeriodImageLabels[i - 1]), QColor(0, 128, 0));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setFixedHeight(360 / kTwipsPerPixel);
    toolbar_->setIconSize(QSize(16, 16));
    layout->addWidget(toolbar_);
    layout->addStretch();

    // A dummy element 0 makes each later push_back land at the index equal to its toolbar
    // position.
    buttons_.resize(1);
    int position = 0;
    for (const ButtonDesign& d : kButtons) {
        ++position;
        Button b;
        b.Key = QString::fromLatin1(d.key);
        b.Tag = QString::fromLatin1(d.tag);
        b.ToolTipText = QString::fromLatin1(d.toolTip);
        b.Image = d.image;
        // The separator still gets a record, without a control, so that the period button after it
        // stays at position 12.
        if (b.Key.isEmpty()) {
            toolbar_->addSeparator();
            buttons_.push_back(b);
            continue;
        }
        auto* control = new QToolButton(toolbar_);
        control->setObjectName(QStringLiteral("Toolbar1_") + b.Key);
        control->setCheckable(true);
        control->setAutoRaise(true);
        b.control = control;
        if (position == kIntervalButton || position == kPeriodButton) {
            auto* menu = new QMenu(control);
            const QString tag =
                position == kIntervalButton ? QStringLiteral("Interval") : QStringLiteral("Period");
            // Captures by reference are fine here because the helper is used only within this pass
            // of the loop. The inner connection outlives it and therefore copies this and item.
            const auto addItem = [&](const char* text, const char* key) {
                QAction* item = menu->addAction(QString::fromLatin1(text));
                item->setProperty("Key", QString::fromLatin1(key));
                // The list's name travels with the item because one handler serves both lists and
                // their keys overlap.
                item->setProperty("Tag", tag);
                connect(item, &QAction::triggered, this, [this, item] { Toolbar1_ButtonMenuClick(item); });
            };
            if (position == kIntervalButton) {
                for (const IntervalChoice& c : kIntervalList) addItem(c.text, c.key);
            } else {
                for (const PeriodChoice& c : kPeriodList) addItem(c.text, c.key);
            }
            control->setMenu(menu);
            // Splits the button: its main part emits clicked and repeats the last choice, and its
            // arrow opens the list.
            control->setPopupMode(QToolButton::MenuButtonPopup);
            b.menu = menu;
        }
        toolbar_->addWidget(control);
        // The position is captured by value, since the loop variable moves on before a click can
        // arrive.
        connect(control, &QToolButton::clicked, this, [this, position] { Toolbar1_ButtonClick(position); });
        buttons_.push_back(b);
        // Must follow the push_back, as showButton reads the record from buttons_ by position.
        showButton(position);
    }
}

// The control follows the button's state: its picture, tool tip, and the pressed look for a
// pressed or highlighted button (the highlight is also a property a style sheet can pick up).
void FrmToolbarPeriod::showButton(int position) {
    const Button& b = button(position);
    if (b.control == nullptr) return;
    b.control->setIcon(ImageList1(b.Image));
    b.control->setToolTip(b.ToolTipText);
    // Qt toggles a checkable button before it emits clicked, so a lit button would go dark when
    // clicked again; this sets it back to the record. setChecked does not emit clicked, so the
    // click handler is not entered again.
    b.control->setChecked(b.Value || b.MixedState);
    b.control->setProperty("MixedState", b.MixedState);
}

void FrmToolbarPeriod::LoadPeriodToolbarSettings() {
    const ChartsIni ini(services_.root);
    ChartInterval() = ini.readInt(ChartsIniKey::ToolBarChartIntravel);
    ChartPeriod() = ini.readInt(ChartsIniKey::ToolBarChartPeriod);
    // A name stored empty reads as empty here (the general read would give the default).
    ChartPeriodName() = MdlINIReader::ReadIniString(ChartsIniSections::kToolbarPeriod,
                                                    QStringLiteral("ToolBarChartPeriodName"), ini.path(),
                                                    QStringLiteral("1Week"));
    ChartPeriodImg = ini.readInt(ChartsIniKey::ToolBarChartPeriodImg);
    // Zero counts as not set, and the fallbacks belong together: 5 minute bars, and 7 days with
    // picture 26, the one labelled "1W".
    if (ChartInterval() == 0) ChartInterval() = 5;
    if (ChartPeriod() == 0) ChartPeriod() = 7;
    if (ChartPeriodName().isEmpty()) ChartPeriodName() = QStringLiteral("1week");
    if (ChartPeriodImg == 0) ChartPeriodImg = 26;
}

// Mirrors the load key for key, so a value added to one needs its counterpart in the other.
void FrmToolbarPeriod::SavePeriodToolbarSettings() {
    const ChartsIni ini(services_.root);
    ini.write(ChartsIniKey::ToolBarChartIntravel, ChartInterval());
    ini.write(ChartsIniKey::ToolBarChartPeriod, ChartPeriod());
    ini.write(ChartsIniKey::ToolBarChartPeriodName, ChartPeriodName());
    ini.write(ChartsIniKey::ToolBarChartPeriodImg, ChartPeriodImg);
}

void FrmToolbarPeriod::Form_Load() {
    // If reading fails partway, loading goes on with whatever values the selection and
    // ChartPeriodImg hold by then.
    trapped([&] { LoadPeriodToolbarSettings(); });
    Button& period = at(kPeriodButton);
    // The name doubles as the tag of button 12, so a click on it repeats the period of the last
    // run. No interval button is lit at this point.
    period.Tag = ChartPeriodName();
    // A stored picture that is not in the list leaves the design picture.
    if (ChartPeriodImg >= 1 && ChartPeriodImg <= kImageCount) period.Image = ChartPeriodImg;
    period.ToolTipText = QStringLiteral("Chart period for ") + ChartPeriodName() + QStringLiteral("...");
    showButton(kPeriodButton);
}

void FrmToolbarPeriod::Form_QueryUnload() {
    // Set before saving, so the destructor does not save a second time even if this attempt fails.
    unloaded_ = true;
    trapped([&] { SavePeriodToolbarSettings(); });
}

// Tags, pictures and tool tips stay, so the drop-down buttons still remember their last choice
// after being unlit.
void FrmToolbarPeriod::Change_MixedState() {
    for (int i = 1; i <= ButtonCount(); ++i) {
        Button& b = at(i);
        b.Value = false;
        b.MixedState = false;
        showButton(i);
    }
}

void FrmToolbarPeriod::ShowChartInterval(std::int32_t minutes) {
    int lit = 0;
    // Plain buttons win over the list: 10 minutes is offered by both and lights button 6, not
    // button 10. 120 minutes has no plain button and falls through to the list.
    for (int position = 1; position <= ButtonCount() && lit == 0; ++position) {
        const KeyValue* value = findKey(kButtonMinutes, at(position).Key);
        if (value != nullptr && value->value == minutes) lit = position;
    }
    const IntervalChoice* item = nullptr;
    for (const IntervalChoice& c : kIntervalList) {
        if (lit == 0 && item == nullptr && c.minutes == minutes) item = &c;
    }
    // Leaving before Change_MixedState keeps the present button lit when the interval is unknown
    // here.
    if (lit == 0 && item == nullptr) return;
    Change_MixedState();
    ChartInterval() = minutes;
    if (item != nullptr) {
        lit = kIntervalButton;
        Button& b = at(kIntervalButton);
        b.Image = item->image;
        b.ToolTipText = QString::fromLatin1(item->toolTip);
        // The tag is what a later click on button 10 repeats: after 120 minutes it is "2H", which
        // kTagMinutes turns back into 120.
        b.Tag = QString::fromLatin1(item->key);
    }
    Button& b = at(lit);
    b.Value = true;
    b.MixedState = true;
    showButton(lit);
}

// The copied records carry plain pointers to the controls and menus, not the widgets themselves.
// They stay valid because the controls are built once and live as long as the toolbar.
FrmToolbarPeriod::Faces FrmToolbarPeriod::faces() {
    return {buttons_, ChartInterval(), ChartPeriod(), ChartPeriodName(), ChartPeriodImg};
}

void FrmToolbarPeriod::restore(const Faces& kept) {
    // Puts back the toolbar and the selection only; a request already passed to the chart is not
    // withdrawn.
    buttons_ = kept.buttons;
    ChartInterval() = kept.interval;
    ChartPeriod() = kept.period;
    ChartPeriodName() = kept.periodName;
    ChartPeriodImg = kept.periodImg;
    for (int position = 1; position <= ButtonCount(); ++position) showButton(position);
    // What was lit before may not be what the chart holds (a choice the chart refused in its own
    // timer, a period lit beside the interval): the chart's interval is lit, and nothing else.
    const ChartWindow* active = services_.activeChart ? services_.activeChart() : nullptr;
    // Runs last, because it overrides the restored interval and lit button. With no chart, or an
    // interval of 0 or less, the restored state stands.
    if (active != nullptr && active->requests.ChartPrvInterval > 0) ShowChartInterval(active->requests.ChartPrvInterval);
}

// Without a chart, or without the callback, nothing refuses and the choice is kept.
bool FrmToolbarPeriod::activeChartRefuses() const {
    const ChartWindow* active = services_.activeChart ? services_.activeChart() : nullptr;
    return active != nullptr && RobotHoldsChart(*active);
}

void FrmToolbarPeriod::Toolbar1_ButtonClick(int position) {
    // Filters what clickButton cannot handle: at() throws beyond the last button, and the
    // separator has an empty key and no control.
    if (position < 1 || position > ButtonCount()) return;
    if (at(position).Key.isEmpty()) return;
    // The request still goes to the chart, whose cycle refuses it and says so.
    if (activeChartRefuses()) {
        // The copy has to be taken before clickButton, which overwrites the records and the
        // selection.
        const Faces kept = faces();
        clickButton(position);
        restore(kept);
        return;
    }
    clickButton(position);
}

void FrmToolbarPeriod::clickButton(int position) {
    // The reference stays valid across Change_MixedState, which edits the records but never
    // resizes buttons_.
    Button& clicked = at(position);

    if (clicked.Key == QLatin1String("Week")) {
        // Value is false, yet the button still looks pressed because showButton also counts
        // MixedState. The other buttons are left alone, so the interval stays lit beside the
        // period.
        clicked.Value = false;
        clicked.MixedState = true;
        showButton(position);
        // The tag "2W" gives 14 days. A tag without an entry, such as "6Months", leaves
        // ChartPeriod as it stands.
        if (const KeyValue* days = findKey(kTagDays, clicked.Tag)) ChartPeriod() = days->value;
        requestPeriod(clicked.Tag);
        return;
    }

    Change_MixedState();
    clicked.Value = true;
    clicked.MixedState = true;
    if (const KeyValue* minutes = findKey(kButtonMinutes, clicked.Key)) ChartInterval() = minutes->value;
    if (clicked.Key == QLatin1String("1H")) {
        // The drop-down button repeats the interval last chosen from its list.
        clicked.Value = false;
        // With "4H" last chosen the tag gives 240 minutes, although the button's key is still
        // "1H"; the design tag "1H" gives 60 before any choice.
        if (const KeyValue* minutes = findKey(kTagMinutes, clicked.Tag)) ChartInterval() = minutes->value;
    }
    showButton(position);
    requestInterval(clicked.Key);
}

// Same keep and restore steps as for a button click, since a list choice also changes pictures,
// tags and the selection.
void FrmToolbarPeriod::Toolbar1_ButtonMenuClick(const QAction* item) {
    if (item == nullptr) return;
    if (activeChartRefuses()) {
        const Faces kept = faces();
        chooseMenuItem(item);
        restore(kept);
        return;
    }
    chooseMenuItem(item);
}

void FrmToolbarPeriod::chooseMenuItem(const QAction* item) {
    const QString tag = item->property("Tag").toString();
    const QString key = item->property("Key").toString();

    if (tag == QLatin1String("Interval")) {
        // An interval choice unlights the whole toolbar first, the period button included; the
        // period branch below skips this so the interval stays lit.
        Change_MixedState();
        Button& b = at(kIntervalButton);
        b.Value = true;
        b.MixedState = true;
        for (const IntervalChoice& c : kIntervalList) {
            // Keys are unique within the list, so at most one row is applied: "2H" sets picture 19
            // and 120 minutes.
            if (key != QLatin1String(c.key)) continue;
            b.Image = c.image;
            b.ToolTipText = QString::fromLatin1(c.toolTip);
            b.Tag = QString::fromLatin1(c.key);
            ChartInterval() = c.minutes;
        }
        showButton(kIntervalButton);
        requestInterval(key);
    } else if (tag == QLatin1String("Period")) {
        Button& b = at(kPeriodButton);
        b.Value = true;
        b.MixedState = true;
        for (const PeriodChoice& c : kPeriodList) {
            if (key != QLatin1String(c.key)) continue;
            b.Tag = QString::fromLatin1(c.tag);
            b.Image = c.image;
            b.ToolTipText = QString::fromLatin1(c.toolTip);
            ChartPeriod() = c.days;
        }
        showButton(kPeriodButton);
        // Comes after the record is updated, because requestPeriod takes the period's name and
        // picture from button 12 rather than from its argument.
        requestPeriod(key);
    }
}

void FrmToolbarPeriod::requestInterval(const QString& key) {
    trapped([&] {
        // The lookup sits inside the trap too, so a failing callback drops the request but not the
        // choice already shown. With no active chart a null pointer is passed on.
        ChartWindow* active = services_.activeChart ? services_.activeChart() : nullptr;
        MdlChart::RequestChartInterval(active, ChartInterval(), requestName(key));
    });
}

// `shown` is the text of the log line: the button's tag, or the key of the list item.
void FrmToolbarPeriod::requestPeriod(const QString& shown) {
    ChartWindow* active = nullptr;
    // Trapped apart from the logging: a failed lookup leaves active null, and the name and picture
    // below are still recorded.
    trapped([&] { active = services_.activeChart ? services_.activeChart() : nullptr; });
    if (active != nullptr) {
        // A failure to log must not keep the chart from being refreshed, so the trap ends before
        // the flag is raised.
        trapped([&] {
            services_.eventLog.LogEvent(QStringLiteral("Request to load ") + active->StockChart.Symbol +
                                            QLatin1Char(' ') + shown + QStringLiteral(" chart data..."),
                                        0);
        });
    }
    const Button& b = button(kPeriodButton);
    ChartPeriodName() = b.Tag;
    ChartPeriodImg = b.Image;
    // Raised last, when the selection already holds the new period and name. The flag carries no
    // values of its own.
    if (active != nullptr) active->requests.ReqChartRefresh = true;
}

void FrmToolbarPeriod::FDPane1_OnHidden() {
    // The callback is optional, and calling an empty std::function would throw.
    if (services_.setMenuChecked) services_.setMenuChecked(false);
}

void FrmToolbarPeriod::FDPane1_OnShown() {
    if (services_.setMenuChecked) services_.setMenuChecked(true);
}

}  // namespace zentor
