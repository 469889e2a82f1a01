/*
 * Turns a strategy name into a working parameter dialog by table lookups: the name picks a frame,
 * and the frame picks its build, load and apply procedures. The constructor builds every frame
 * hidden into one shared form. Form_Types then reveals one and loads it, and clickButton closes
 * the dialog or hands control to that frame's apply procedure. Those procedures call back into the
 * helpers at the end, which check numbers, ask the trader, store settings and report failures. The
 * form, including its focus request, is the state they all share.
 */
#include "strategies/parameters/CustomStrategyDialog.h"

#include "chart/window/ChartWindow.h"
#include "platform/Basic.h"
#include "settings_store/MdlINIReader.h"
#include "settings_store/MdlSettings.h"
#include "settings_store/RoboticWriter.h"
#include "strategies/parameters/FrameRules.h"
#include "trademanager/TradeManagerEntry.h"

#include <cmath>
#include <limits>

namespace zentor::params {

namespace {

// Several names may share a frame: "ZigZag" and "ADX +" both show Frame_SuperTrend. A frame named
// here needs a row in kFrames for its buttons and one in kProcedures, because Form_Types uses the
// procedures row without a null test.
constexpr StrategyNameRow kNames[] = {
    {"Time Breakout", "Frame_Strategy"},       {"Supertrend +", "Frame_SuperTrend"},
    {"Renko Pro", "Frame_Renko"},              {"H/L Breakout", "Frame_HLBreakout"},
    {"PHL Breakout", "Frame_HLBreakout"},      {"G/R Breakout", "Frame_HLBreakout"},
    {"Open Fire Strategy", "Frame_Custom"},    {"Scalping", "Frame_Scalping"},
    {"DHL Reverse", "Frame_DHLReverse"},       {"ORG Candle", "Frame_ORGCandle"},
    {"Option Spreads", "Frame_OptionSpreads"}, {"Swing Reversal", "Frame_SwR"},
    {"SMA +", "Frame_SMA"},                    {"EMA", "Frame_SMA"},
    {"HalfTrend +", "Frame_SuperTrend"},       {"Donchian Channels", "Frame_SuperTrend"},
    {"ZigZag", "Frame_SuperTrend"},            {"ADX +", "Frame_SuperTrend"},
};

// Button names are matched exactly, and their letter case varies from row to row ("CmdCancel",
// "cmdHLCancel"). A button name has to stay unique across the rows, since clickButton acts on the
// first row that matches.
constexpr FrameRow kFrames[] = {
    {"Frame_Strategy", "", "CmdApply", "CmdCancel"},
    {"Frame_Renko", "", "CmdApplyRenko", "cmdCancelRenko"},
    {"Frame_HLBreakout", "Breakout Strategy", "cmdHLapply", "cmdHLCancel"},
    {"Frame_Custom", "Open Fire Strategy", "CmdApplyOpenFire", "cmdCancelUser"},
    {"Frame_ORGCandle", "", "cmdORGApply", "cmdORGCancel"},
    {"Frame_SuperTrend", "Super Trend +", "CmdApplySuperTrend", "cmdCancelSuperTrend"},
    {"Frame_SMA", "SMA +", "CmdApplySMA", "cmdCancelSMA"},
    {"Frame_Scalping", "Scalping Strategy", "CmdApplyScalping", "CmdCancelScalping"},
    {"Frame_DHLReverse", "", "cmdDHLRapply", "cmdDHLRCancel"},
    {"Frame_OptionSpreads", "Option Spreads", "cmdOptApply", "cmdOptCancel"},
    {"Frame_SwR", "", "cmdSwRApply", "cmdSwRCancel"},
};

// The three stages of a frame's life: build runs once per dialog, from the constructor; load runs
// each time Form_Types shows the frame; apply runs when the frame's enabled Apply button is
// pressed.
struct FrameProcedures {
    const char* frame;
    void (*build)(CustomStrategyDialog&);
    void (*load)(CustomStrategyDialog&);
    void (*apply)(CustomStrategyDialog&);
};

// The row order is also the order in which buildFrames adds the frames' controls to the form.
constexpr FrameProcedures kProcedures[] = {
    {"Frame_Strategy", frames::buildTimeBreakout, frames::loadTimeBreakout, frames::applyTimeBreakout},
    {"Frame_Renko", frames::buildRenko, frames::loadRenko, frames::applyRenko},
    {"Frame_HLBreakout", frames::buildBreakout, frames::loadBreakout, frames::applyBreakout},
    {"Frame_Custom", frames::buildOpenFire, frames::loadOpenFire, frames::applyOpenFire},
    {"Frame_ORGCandle", frames::buildOrgCandle, frames::loadOrgCandle, frames::applyOrgCandle},
    {"Frame_SuperTrend", frames::buildSuperTrend, frames::loadSuperTrend, frames::applySuperTrend},
    {"Frame_SMA", frames::buildMovingAverage, frames::loadMovingAverage, frames::applyMovingAverage},
    {"Frame_Scalping", frames::buildScalping, frames::loadScalping, frames::applyScalping},
    {"Frame_DHLReverse", frames::buildDhlReverse, frames::loadDhlReverse, frames::applyDhlReverse},
    {"Frame_OptionSpreads", frames::buildOptionSpreads, frames::loadOptionSpreads, frames::applyOptionSpreads},
    {"Frame_SwR", frames::buildSwingReversal, frames::loadSwingReversal, frames::applySwingReversal},
};

// The result points into the constant table, so it stays valid for the whole run and nobody has to
// free it. An unknown frame gives null.
const FrameProcedures* proceduresOf(const QString& frame) {
    for (const FrameProcedures& p : kProcedures) {
        if (frame == QLatin1String(p.frame)) return &p;
    }
    return nullptr;
}

// Title of the message boxes raised by the helpers below; the dialog's own caption comes from
// Caption() and has no dots.
const QString kTitle = QStringLiteral("Custom Strategy...");

}  // namespace

// Both functions return views of the constant tables, so callers may keep the spans but cannot
// change the rows.
std::span<const StrategyNameRow> StrategyNameRows() { return kNames; }
std::span<const FrameRow> FrameRows() { return kFrames; }

QString FrameForStrategy(const QString& strategyName) {
    for (const StrategyNameRow& row : kNames) {
        if (strategyName == QLatin1String(row.name)) return QString::fromLatin1(row.frame);
    }
    return {};
}

// Pair strategies are spelt differently from the dialog's names, so this step has to come before
// FrameForStrategy: "Super Trend +" becomes "Supertrend +", which then leads to Frame_SuperTrend.
// The second column must match a name in kNames letter for letter, or the lookup that follows
// finds no frame.
QString PairStrategyDialogName(const QString& pairStrategy) {
    static const std::pair<const char*, const char*> kPairs[] = {
        {"Zivazera Zaz", "Scalping"},       {"Renko Pro", "Renko Pro"},
        {"Time Breakout", "Time Breakout"}, {"Super Trend +", "Supertrend +"},
        {"Half Trend +", "HalfTrend +"},    {"Donchian Channels", "Donchian Channels"},
        {"ZigZag Trading", "ZigZag"},       {"ADX +", "ADX +"},
        {"ORG", "ORG Candle"},              {"PHL Breakout", "PHL Breakout"},
    };
    for (const auto& [pair, name] : kPairs) {
        if (pairStrategy == QLatin1String(pair)) return QString::fromLatin1(name);
    }
    return {};
}

QString numberText(double value) { return basic::numberToText(value); }

void settingsForAllCharts(StrategyParametersForm& form, const QString& box) {
    form.setCheckValue(box, 1);
    form.setEnabled(box, false);
    form.setTooltip(box, QStringLiteral("This strategy reads its settings for all charts at every reload"));
}

QString readStrategyKey(const MdlSettings& settings, const QString& section, const QString& key,
                        const QString& fallback) {
    return MdlINIReader::ReadIniString(section, key, settings.settingsFile(QStringLiteral("Strategy.ini")), fallback);
}

// ---- FrameBuilder

FrameBuilder::FrameBuilder(StrategyParametersForm& form, const QString& frame, const QString& caption)
    : form_(form), frame_(frame) {
    DialogControl c;
    c.name = frame;
    c.kind = ControlKind::Frame;
    c.caption = caption;
    // All frames live in one form, so each starts hidden until Form_Types chooses the one to show.
    c.visible = false;
    // The frame's own control goes straight to the form: the builder's add() would mark it as
    // lying inside itself.
    form_.add(std::move(c));
}

// Stamps the control with the current frame and row. The row changes only through row(), so
// controls added between two such calls share a row; before the first call it is 0.
DialogControl& FrameBuilder::add(DialogControl c) {
    c.frame = frame_;
    c.row = row_;
    return form_.add(std::move(c));
}

namespace {

DialogControl control(const QString& name, ControlKind kind, const QString& caption = {},
                      const QString& tooltip = {}) {
    DialogControl c;
    c.name = name;
    c.kind = kind;
    c.caption = caption;
    c.tooltip = tooltip;
    return c;
}

}  // namespace

DialogControl& FrameBuilder::label(const QString& name, const QString& caption) {
    return add(control(name, ControlKind::Label, caption));
}

DialogControl& FrameBuilder::text(const QString& name, const QString& text, KeyFilter filter,
                                  const QString& tooltip) {
    DialogControl c = control(name, ControlKind::TextBox, {}, tooltip);
    c.text = text;
    c.filter = filter;
    return add(std::move(c));
}

DialogControl& FrameBuilder::storedList(const QString& name, const QString& tooltip) {
    // The entries come from the shared control table, so that a stored list position means the
    // same entry here as in the parameter files. A name absent from that table gives an empty
    // list, and if a name occurred twice the later entries would win.
    QStringList entries;
    for (const StrategyControl& c : StrategyParameterDialogControls()) {
        if (c.name == name) entries = c.entries;
    }
    return list(name, entries, tooltip);
}

DialogControl& FrameBuilder::list(const QString& name, const QStringList& entries, const QString& tooltip) {
    DialogControl c = control(name, ControlKind::List, {}, tooltip);
    c.entries = entries;
    return add(std::move(c));
}

DialogControl& FrameBuilder::check(const QString& name, const QString& caption, const QString& tooltip) {
    return add(control(name, ControlKind::CheckBox, caption, tooltip));
}

DialogControl& FrameBuilder::option(const QString& name, const QString& caption, const QString& group,
                                    bool chosen) {
    DialogControl c = control(name, ControlKind::Option, caption);
    c.group = group;
    c.chosen = chosen;
    return add(std::move(c));
}

DialogControl& FrameBuilder::time(const QString& name, const QString& format, const QString& tooltip) {
    DialogControl c = control(name, ControlKind::Time, {}, tooltip);
    c.timeFormat = format;
    return add(std::move(c));
}

DialogControl& FrameBuilder::colour(const QString& name, std::int32_t defaultColour, const QString& tooltip) {
    DialogControl c = control(name, ControlKind::Colour, {}, tooltip);
    // The control starts at its default; keeping the default in a field of its own leaves it known
    // after the current colour changes.
    c.colour = defaultColour;
    c.defaultColour = defaultColour;
    return add(std::move(c));
}

DialogControl& FrameBuilder::button(const QString& name, const QString& caption, const QString& tooltip) {
    return add(control(name, ControlKind::Button, caption, tooltip));
}

DialogControl& FrameBuilder::picture(const QString& name) {
    DialogControl c = control(name, ControlKind::Picture);
    c.visible = false;
    return add(std::move(c));
}

// ---- The dialog

CustomStrategyDialog::CustomStrategyDialog(StrategyParametersServices services)
    : services_(std::move(services)) {
    // The services and the form are already constructed here, so the build procedures may use both
    // through the dialog.
    buildFrames();
}

// Every frame is built, not just the one to be shown. activate(), for instance, addresses the Time
// Breakout controls whichever frame is visible.
void CustomStrategyDialog::buildFrames() {
    for (const FrameProcedures& p : kProcedures) p.build(*this);
}

bool CustomStrategyDialog::Form_Types(const QString& strategyName, bool popup) {
    strategyName_ = strategyName;
    popup_ = popup;
    const QString frame = FrameForStrategy(strategyName);
    // For an unknown name the visible frame and default button stay as they were, but the new name
    // and popup flag have already been recorded.
    if (frame.isEmpty()) return false;
    form_.setVisibleFrame(frame);
    for (const FrameRow& row : kFrames) {
        // Enter follows the shown frame: for "ZigZag" the frame is Frame_SuperTrend and the
        // default button becomes CmdApplySuperTrend.
        if (frame == QLatin1String(row.frame)) form_.defaultButton = QString::fromLatin1(row.apply);
    }
    // An exception that escapes the loader ends the loading but not the opening: the controls it
    // had not reached keep their values and the frame is still shown.
    step([&] { proceduresOf(frame)->load(*this); });
    // Has to follow the load, because it judges the entry price text that the loader may just have
    // filled in.
    activate();
    return true;
}

void CustomStrategyDialog::clickButton(const QString& button) {
    // Drops the request of an earlier refused value, so that a focus request present after this
    // click was made by this click.
    form_.focusRequest.clear();
    for (const FrameRow& row : kFrames) {
        if (button == QLatin1String(row.cancel)) {
            close();
            return;
        }
        if (button == QLatin1String(row.apply)) {
            // Enter arrives here as well through pressEnter, so the disabled state has to be
            // tested here and not only by the window.
            if (!form_.at(button).enabled) return;
            // The apply procedure decides the outcome: this method neither closes the dialog nor
            // marks it applied, so a refused Apply leaves it open.
            proceduresOf(QString::fromLatin1(row.frame))->apply(*this);
            return;
        }
    }
    // Reached only by buttons that are no frame's Apply or Cancel; a name that matches neither
    // test does nothing.
    if (button == QLatin1String("cmdSubStrategy")) frames::pairStrategy(*this);
    if (button == QLatin1String("cmdSwrReset")) frames::resetSwingReversal(*this);
}

void CustomStrategyDialog::pressEnter() {
    if (!form_.defaultButton.isEmpty()) clickButton(form_.defaultButton);
}

void CustomStrategyDialog::activate() {
    // Tests only for emptiness, not for a valid number; a single space would count as filled.
    form_.setEnabled(QStringLiteral("CmdApply"), !form_.text(QStringLiteral("txtTbkEntryPrice")).isEmpty());
}

void CustomStrategyDialog::deactivate() {
    if (popup_) close();
}

// The window is asked for at each call and never stored, since the active chart can change while
// the dialog is open.
ChartWindow* CustomStrategyDialog::chart() const {
    return services_.activeChart ? services_.activeChart() : nullptr;
}

TradeManagerEntry* CustomStrategyDialog::chartEntry() const {
    ChartWindow* window = chart();
    // The id is checked before at() is called, so a chart without a valid trade-manager id yields
    // null. The pointer returned below refers to the live entry, not a copy: writing through it
    // changes the trade manager.
    if (!window || !services_.tradeManager.isEntryId(window->scrip.TradeManagerID)) return nullptr;
    return &services_.tradeManager.at(window->scrip.TradeManagerID);
}

double CustomStrategyDialog::lastClose() const {
    const ChartWindow* window = chart();
    if (!window) return 0;
    // Records count from 1, so the record count is also the index of the newest bar: with 375
    // records, record 375 is read.
    const double close = window->StockChart.GetValue(window->PriceSeriesName(".close"),
                                                     window->StockChart.RecordCount());
    // A missing value can come back as NaN or infinity; callers get 0 instead, the same answer as
    // without a chart.
    return std::isfinite(close) ? close : 0;
}

ChartWindow* CustomStrategyDialog::chartForApply() {
    ChartWindow* window = chart();
    if (!window) {
        warn(QStringLiteral("No chart window is active: open the chart whose strategy these parameters are for."),
             kTitle);
    }
    return window;
}

// The checks run from general to specific, and the first failure is the only one reported. With
// bounds 1 to 50 and whole set, "2.5" passes as a number and as in range, then is refused as not
// whole.
std::optional<double> CustomStrategyDialog::number(const QString& box, const QString& field, double min,
                                                   double max, bool whole) {
    const QString text = form_.text(box).trimmed();
    const auto value = basic::strictNumber(text);
    // A field is named by its label's caption, and some captions end in a colon of their own
    // ("Period:"): the messages name the field without it.
    const QString name = field.endsWith(u':') ? field.chopped(1) : field;
    if (!value) {
        warn(name + QStringLiteral(": \"") + text + QStringLiteral("\" is not a number."), kTitle, box);
        return std::nullopt;
    }
    // Both bounds are allowed values: with 1 to 50, 50 passes and 51 is refused.
    if (*value < min || *value > max) {
        warn(name + QStringLiteral(" must be from ") + numberText(min) + QStringLiteral(" to ") +
                 numberText(max) + QStringLiteral("."),
             kTitle, box);
        return std::nullopt;
    }
    // A value is whole when rounding leaves it unchanged: 3 stays 3, while 2.5 rounds to 2 and is
    // refused.
    if (whole && basic::roundHalfEven(*value) != *value) {
        warn(name + QStringLiteral(" must be a whole number."), kTitle, box);
        return std::nullopt;
    }
    return value;
}

bool CustomStrategyDialog::exitsMayChange(bool exitsChange) {
    if (!exitsChange) return true;
    const TradeManagerEntry* entry = chartEntry();
    // The trader is asked only while the robot is on and a position shows in either field. A short
    // position of -50 counts, as does PositionOpen with a net quantity of 0.
    if (!entry || !entry->RobotTradeOn || (entry->NetQty == 0 && !entry->PositionOpen)) return true;
    const QString text = QStringLiteral("The robot holds an open position in ") + chart()->scrip.COMP +
                         QStringLiteral(". These parameters change how that position exits.\n\nApply them now?");
    return services_.confirm && services_.confirm(text, kTitle);
}

// The failure message promises that nothing reached the chart, so an apply procedure must call
// this, and store(), before it writes any chart member, and stop on false.
bool CustomStrategyDialog::save(const QString& sectionName) {
    const StrategySaveResult result = SetCustomStrategy(services_.settings, sectionName, form_);
    if (result.ok()) return true;
    warn(QStringLiteral("The settings could not be saved (") + result.failure->description() +
             QStringLiteral("). Nothing was applied to the chart."),
         kTitle);
    return false;
}

// Writes a single key and, unlike save(), logs the failure itself. Keys stored by earlier calls
// are not undone when a later one fails.
bool CustomStrategyDialog::store(const QString& fileName, const QString& section, const QString& key,
                                 const QString& value) {
    const auto failure = StoreSettingValue(services_.settings.settingsFile(fileName), section, key, value);
    if (!failure) return true;
    services_.settings.LogFailure(QStringLiteral("SetCustomStrategy"), failure->number(), failure->description());
    warn(QStringLiteral("The settings could not be saved (") + failure->description() +
             QStringLiteral("). Nothing was applied to the chart."),
         kTitle);
    return false;
}

void CustomStrategyDialog::warn(const QString& text, const QString& title, const QString& focus) {
    if (services_.message) services_.message(text, title, MessageIcon::Warning);
    // Set after the message has been issued, and even when no message callback is installed.
    // Without a box name an earlier request is left as it is.
    if (!focus.isEmpty()) form_.focusRequest = focus;
}

void CustomStrategyDialog::inform(const QString& text, const QString& title) {
    if (services_.message) services_.message(text, title, MessageIcon::Information);
}

}  // namespace zentor::params
