// The frames of the brick, indicator and scalping strategies: Renko Pro, the trend-indicator frame
// (Supertrend +, HalfTrend +, Donchian Channels, ZigZag, ADX +), the moving-average frame (SMA +,
// EMA), Scalping and DHL Reverse.

#include "chart/window/ChartWindow.h"
#include "platform/Basic.h"
#include "settings_store/MdlSettings.h"
#include "strategies/parameters/FrameLimits.h"
#include "strategies/parameters/FrameRules.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor::params::frames {

namespace {

// Reads the "Set Default" key of one strategy's section. Surrounding blanks and letter case do not
// matter, so " true " counts as set. A missing key falls back to "False", and other text, such as
// "1", counts as not set.
bool storedTrue(CustomStrategyDialog& d, const QString& section) {
    return readStrategyKey(d.services().settings, section, S("Set Default"), S("False")).trimmed().compare(
               S("True"), Qt::CaseInsensitive) == 0;
}

// ===================== Renko Pro =====================

void brickAtrRule(StrategyParametersForm& f) {
    const int v = f.checkValue(S("chkBrickATR"));
    // Without this exit a value of 2 would fail both tests below and disable both controls.
    // Instead they keep their present state.
    if (v == 2) return;
    f.setEnabled(S("TxtBoxSize"), v == 0);
    f.setEnabled(S("cboBrickATRType"), v == 1);
}

// Sets which Renko controls are open for the chosen brick type. It runs on a click in the type
// list and once more at the end of loadRenko, so a freshly loaded frame follows the same rules as
// an edited one.
void brickTypeRule(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    // Index 2 takes neither a typed size nor the ATR choice, so the whole group is closed and the
    // size is written as 0. applyRenko accepts that 0 because its lower bound for the size is 0.
    if (f.listIndex(S("cboBrickType")) == 2) {
        for (const char* c : {"TxtBoxSize", "txtBrickConfirmStopCount", "chkLiveBrickCreation", "chkBrickATR",
                              "cboBrickATRType"})
            f.setEnabled(S(c), false);
        f.setText(S("TxtBoxSize"), S("0"));
    } else {
        // The loop opens the ATR type list regardless of the ATR tick. The lines after it must
        // therefore come second, since they close the list again when the tick is off.
        for (const char* c : {"txtBrickConfirmStopCount", "chkLiveBrickCreation", "chkBrickATR", "cboBrickATRType"})
            f.setEnabled(S(c), true);
        // With the tick on, the size box is closed and the type list open; with it off, the
        // reverse. This is the same split as in brickAtrRule, but read through ticked().
        const bool atr = f.ticked(S("chkBrickATR"));
        f.setEnabled(S("TxtBoxSize"), !atr);
        f.setEnabled(S("cboBrickATRType"), atr);
    }
    // The brick type cannot change under a robot that trades the chart.
    if (const ChartWindow* chart = d.chart(); chart && chart->scrip.TradeManagerID > 0) {
        // The entry may be null even though the chart has a manager id. In that case the type list
        // stays open; only an entry with RobotTradeOn closes it.
        const TradeManagerEntry* entry = d.chartEntry();
        f.setEnabled(S("cboBrickType"), !(entry && entry->RobotTradeOn));
    }
}

}  // namespace

// Creates the controls with their starting values; loadRenko then fills them and applyRenko reads
// them back. The three functions share nothing but the control names, so a name changed here must
// change in the other two and in the rule functions above.
void buildRenko(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    FrameBuilder b(f, S("Frame_Renko"), S(""));
    b.row(0).label(S("lblRenkoName"), S("Strategy Name"));
    DialogControl& name = b.text(S("txtIndicatorName"), S("Renko Pro"));
    name.locked = true;
    name.enabled = false;
    b.row(1).label(S("lblBrickType"), S("Brick Type"));
    b.storedList(S("cboBrickType"), S("Normal / Advanced"));
    b.storedList(S("cboBrickATRType"), S("Normal /Average"));
    b.row(2).label(S("lblBoxSize"), S("Brick Size: (Custom)"));
    b.text(S("TxtBoxSize"), S("1.00"), KeyFilter::Decimal);
    b.label(S("lblBoxSizeOr"), S("(Or)"));
    b.check(S("chkBrickATR"), S("Automatic ATR"));
    b.row(3).label(S("lblBrickPeriod"), S("Brick Period(Mnt)"));
    // The period is for display only: it is locked and disabled here, loadRenko fills it from the
    // chart's interval, and applyRenko does not read it.
    DialogControl& period = b.text(S("txtBrickPeriod"), S("5"));
    period.locked = true;
    period.enabled = false;
    b.label(S("lblBrickPeriodOr"), S("(Or)"));
    b.check(S("chkLiveBrickCreation"), S("Live Tick by Tick"), S("Live Brick in Tick by Tick"));
    b.row(4).label(S("lblBrickConfirm"), S("Signal Start Brick"));
    b.text(S("txtBrickConfirmCount"), S("1"));
    b.row(5).label(S("lblBrickConfirmStop"), S("Signal Stop Brick"));
    b.text(S("txtBrickConfirmStopCount"), S("4"));
    b.row(6).label(S("lblRnkConfiguration"), S("Configuration Type"));
    b.option(S("optRnkSetDefault"), S("Set Default"), S("Rnk"), false);
    b.option(S("optRnkCustom"), S("Custom"), S("Rnk"), true);
    b.row(7).button(S("CmdApplyRenko"), S("&Apply"));
    b.button(S("cmdCancelRenko"), S("&Cancel"));
    // The handlers run long after this function returns. They capture references to the dialog and
    // its form, not to anything local, so those two objects must outlive the controls.
    f.onClick(S("cboBrickType"), [&d] { brickTypeRule(d); });
    f.onClick(S("chkBrickATR"), [&f] { brickAtrRule(f); });
}

// Fills the frame in layers: stored settings first, then the values of the open chart over them,
// then the stop count correction, and last the enable rules. Changing that order changes which
// source wins.
void loadRenko(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    GetCustomStrategy(d.services().settings, S("Renko Pro"), f);
    step([&] {
        // Only a stored "True" touches the options. Otherwise the choice already in the frame
        // stands.
        if (storedTrue(d, S("Renko Pro"))) f.setOptionValue(S("optRnkSetDefault"), true);
    });
    if (const ChartWindow* chart = d.chart()) {
        const RenkoParams& p = chart->renko;
        // A chart whose size is 0 or less shows 1 instead. For brick type 2 the closing call to
        // brickTypeRule replaces this with 0 again.
        f.setText(S("TxtBoxSize"), p.RenkoBoxSize > 0 ? numberText(p.RenkoBoxSize) : S("1"));
        f.setText(S("txtBrickPeriod"), numberText(double(chart->requests.ChartInterval)));
        step([&] { f.setListIndex(S("cboBrickATRType"), p.RenkoBrkATRType); });
        // The chart's flags may hold any non-zero number for true, for example the -1 written by
        // applyRenko, so they are reduced to 1 or 0 for the check box.
        f.setCheckValue(S("chkBrickATR"), p.RenkoBrkInATR ? 1 : 0);
        f.setCheckValue(S("chkLiveBrickCreation"), p.RenkoIsInLive ? 1 : 0);
        f.setText(S("txtBrickConfirmCount"), numberText(double(p.RenkoBrkConfirmCount)));
        f.setText(S("txtBrickConfirmStopCount"), numberText(double(p.RenkoBrkConfirmStopCount)));
        step([&] { f.setListIndex(S("cboBrickType"), p.RenkoBrkType); });
        f.setEnabled(S("TxtBoxSize"), !p.RenkoBrkInATR);
    }
    const QString start = f.text(S("txtBrickConfirmCount")), stop = f.text(S("txtBrickConfirmStopCount"));
    // The stop count has to lie above the start count. If it is smaller or the same text, it
    // becomes twice the start: start 5 with stop 3 gives 10, and start 1 with stop 1 gives 2.
    // Start 1 with stop 4 is left alone.
    if (basic::leadingNumber(stop) < basic::leadingNumber(start) || start == stop)
        f.setText(S("txtBrickConfirmStopCount"), numberText(basic::leadingNumber(start) * 2));
    // Must come after the type list and the ATR tick are set, because the rule reads both to
    // decide what is open.
    brickTypeRule(d);
}

// Works in four stages: read and check the fields, build a changed copy of the chart's parameters,
// pass the exit check and the settings writes, and only then change the chart. Each early return
// leaves chart->renko as it was.
void applyRenko(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    // An empty size gets its own message and is caught before the general number check.
    if (f.text(S("TxtBoxSize")).isEmpty()) {
        d.warn(S("Invalid renko box size."), S("Renko Box..."), S("TxtBoxSize"));
        return;
    }
    // number() gives an empty optional when the field is not acceptable. The function then stops
    // without a further message of its own.
    const auto box = d.number(S("TxtBoxSize"), S("Brick Size"), 0, kValueMax);
    if (!box) return;
    const auto start = d.number(S("txtBrickConfirmCount"), S("Signal Start Brick"), 0, kLongMax, true);
    if (!start) return;
    const auto stop = d.number(S("txtBrickConfirmStopCount"), S("Signal Stop Brick"), 0, kLongMax, true);
    if (!stop) return;
    ChartWindow* chart = d.chartForApply();
    if (!chart) return;
    // Starting from a copy keeps the value of any parameter that this frame does not edit.
    RenkoParams next = chart->renko;
    // A list with no selection may report -1; the lower limit of 0 turns that into the first
    // entry.
    next.RenkoBrkType = std::max(0, f.listIndex(S("cboBrickType")));
    next.RenkoBoxSize = *box;
    next.RenkoBrkInATR = f.ticked(S("chkBrickATR"));
    next.RenkoIsInLive = f.ticked(S("chkLiveBrickCreation")) ? -1 : 0;
    next.RenkoBrkConfirmCount = basic::toInt32(*start);
    next.RenkoBrkConfirmStopCount = basic::toInt32(*stop);
    next.RenkoBrkATRType = std::max(0, f.listIndex(S("cboBrickATRType")));
    // This is a reference into the chart, not a copy, so the comparison has to happen before
    // chart->renko is assigned. Afterwards old and new would be equal.
    const RenkoParams& now = chart->renko;
    // Collects the changes that matter for exits. The start count and the live flag are left out,
    // so changing only those passes false to exitsMayChange.
    const bool exits = next.RenkoBrkType != now.RenkoBrkType || next.RenkoBoxSize != now.RenkoBoxSize ||
                       next.RenkoBrkInATR != now.RenkoBrkInATR || next.RenkoBrkATRType != now.RenkoBrkATRType ||
                       next.RenkoBrkConfirmStopCount != now.RenkoBrkConfirmStopCount;
    if (!d.exitsMayChange(exits)) return;
    const bool common = f.optionValue(S("optRnkSetDefault"));
    // The flag is written for both choices. Writing "False" for Custom is what stops a later load
    // from selecting Set Default again.
    if (!d.store(S("Strategy.ini"), S("Renko Pro"), S("Set Default"), common ? S("True") : S("False"))) return;
    if (common && !d.save(S("Renko Pro"))) return;
    // Assigned only after each step that can refuse has succeeded.
    chart->renko = next;
    d.markApplied();
    if (common) d.inform(S("Saved successfully."), S("Strategy sttings..."));
    else d.inform(S("Configured successfully."), S("Strategy settings..."));
    d.close();
}

// ===================== Trend indicators =====================

namespace {

// One line of wording and behaviour for each strategy that shares the Supertrend frame. The
// members are filled by position in the table below, so their order here must match the order
// there.
struct TrendRow {
    // The strategy name as returned by strategyName(), used as the lookup key and not shown in the
    // frame.
    const char* name;
    // The text shown in the name box. applySuperTrend compares that box with literals to find out
    // which strategy is being edited, so a changed display text needs the same change there.
    const char* display;
    const char* firstLabel;
    const char* firstTip;
    const char* secondLabel;
    const char* secondTip;
    // Whether the second box can be edited. Only Supertrend + has it open; in the other rows the
    // box shows a value but stays closed.
    bool secondEnabled;
    // Whether the separate chart interval box is visible. It is hidden for ADX +, where the second
    // box shows the interval instead.
    bool intervalShown;
};

constexpr TrendRow kTrendRows[] = {
    {"Supertrend +", "Super Trend +", "Period:", "", "Multiplier:", "", true, true},
    {"HalfTrend +", "Half Trend +", "Amplitude", "Amplitude", "Channel Deviation", "Channel Deviation", false, true},
    {"Donchian Channels", "Donchian Channels", "Periods", "Channel Periods", "Multiplier", "Multiplier", false, true},
    {"ZigZag", "Zig Zag", "Periods", "ZigZag Periods", "Multiplier", "Multiplier", false, true},
    {"ADX +", "ADX +", "ADX Period", "ADX Periods", "Chart Period", "Chart Period", false, false},
};

// The match is exact and case-sensitive. An unknown name gives null, which callers must check; a
// found row points into the constant table and stays valid for the life of the program.
const TrendRow* trendRowOf(const QString& name) {
    for (const TrendRow& row : kTrendRows) {
        if (name == QLatin1String(row.name)) return &row;
    }
    return nullptr;
}

}  // namespace

// One frame serves five strategies. It is built with the Supertrend + wording, and loadSuperTrend
// relabels it for the other four, so the control names say Supertrend even when the values belong
// to, say, ZigZag.
void buildSuperTrend(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    FrameBuilder b(f, S("Frame_SuperTrend"), S("Super Trend +"));
    b.row(0).label(S("lblStrategyName(1)"), S("Strategy Name"));
    DialogControl& name = b.text(S("txtSuperTrend"), S("Super Trend +"));
    name.locked = true;
    name.enabled = false;
    b.row(1).label(S("lblPeriod(0)"), S("Period:"));
    b.text(S("txtSuperTrendPeriod"), S("21"));
    // Display only: the box is disabled and gets the chart's interval on load.
    b.text(S("txtCandlePeriod"), S("5")).enabled = false;
    b.row(2).label(S("lblMultiplier"), S("Multiplier:"));
    b.text(S("txtSuperTrendMultiplier"), S("3"));
    b.row(3).check(S("chkSuperTrendMA"), S("MA:"), S("Moving Average"));
    b.text(S("txtSuperTrendMAPeriod"), S("50"), KeyFilter::Any, S("Moving Average (MA)"));
    b.row(4).check(S("ChkApplyAllSupertrend"), S("Apply all charts"), S("Apply settings for all chart"));
    b.button(S("CmdApplySuperTrend"), S("&Apply"));
    b.button(S("cmdCancelSuperTrend"), S("&Cancel"));
    // Ticking the box opens the MA period and clearing it closes the period again. The period text
    // itself is not changed.
    f.onClick(S("chkSuperTrendMA"),
              [&f] { f.setEnabled(S("txtSuperTrendMAPeriod"), f.ticked(S("chkSuperTrendMA"))); });
}

void loadSuperTrend(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const QString name = d.strategyName();
    const TrendRow* row = trendRowOf(name);
    GetCustomStrategy(d.services().settings, name, f);
    f.setEnabled(S("txtSuperTrendMAPeriod"), true);
    // Supertrend + needs no relabelling because the frame was built with its wording. An unknown
    // name has no row and keeps that wording too.
    if (row && name != QLatin1String("Supertrend +")) {
        f.setCaption(S("Frame_SuperTrend"), S(row->display));
        f.setText(S("txtSuperTrend"), S(row->display));
        f.setCaption(S("lblPeriod(0)"), S(row->firstLabel));
        f.setTooltip(S("txtSuperTrendPeriod"), S(row->firstTip));
        f.setCaption(S("lblMultiplier"), S(row->secondLabel));
        f.setTooltip(S("txtSuperTrendMultiplier"), S(row->secondTip));
    }
    if (row) {
        f.setEnabled(S("txtSuperTrendMultiplier"), row->secondEnabled);
        f.setVisible(S("txtCandlePeriod"), row->intervalShown);
    }
    if (const ChartWindow* chart = d.chart()) {
        const IndicatorParams& p = chart->indicators;
        // Shows a positive whole number as it is and anything else as the fallback: 14 gives "14",
        // while 0 gives the fallback, such as "7".
        const auto whole = [](std::int32_t v, const char* fallback) {
            return v > 0 ? numberText(double(v)) : S(fallback);
        };
        // The same idea for fractions, with a choice of test. When positive is true, 0 and
        // negative values fall back; when false, only 0 does, so a stored -0.5 is shown as it is.
        const auto real = [](double v, const char* fallback, bool positive) {
            return (positive ? v > 0 : v != 0) ? numberText(v) : S(fallback);
        };
        if (name == QLatin1String("Supertrend +")) {
            f.setText(S("txtSuperTrendPeriod"), whole(p.SuperTrendPeriod, "21"));
            f.setText(S("txtSuperTrendMultiplier"), real(p.SuperTrendMultiplier, "3", true));
        } else if (name == QLatin1String("HalfTrend +")) {
            f.setText(S("txtSuperTrendPeriod"), whole(p.HalfTrendAmplitude, "7"));
            f.setText(S("txtSuperTrendMultiplier"), whole(p.HalfTrendDeviation, "7"));
        } else if (name == QLatin1String("Donchian Channels")) {
            f.setText(S("txtSuperTrendPeriod"), whole(p.DnchnCnlPeriod, "7"));
            f.setText(S("txtSuperTrendMultiplier"), real(p.DnchnCnlDeviation, "0.5", false));
        } else if (name == QLatin1String("ZigZag")) {
            f.setText(S("txtSuperTrendPeriod"), whole(p.ZigZagPeriod, "7"));
            f.setText(S("txtSuperTrendMultiplier"), real(p.ZigZagDeviation, "0.5", false));
        } else if (p.adxPeriod > 0) {
            f.setText(S("txtSuperTrendPeriod"), numberText(double(p.adxPeriod)));
        }
        f.setText(S("txtCandlePeriod"), numberText(double(chart->requests.ChartInterval)));
    }
    // Has to follow the line that writes the interval box, since it copies that text into the
    // second box. For ADX + the interval box itself is hidden.
    if (name == QLatin1String("ADX +")) f.setText(S("txtSuperTrendMultiplier"), f.text(S("txtCandlePeriod")));
    step([&] {
        // The key is compared as a number and only exactly 1 ticks the box. A missing key reads as
        // "0" and leaves it clear.
        const double all = basic::leadingNumber(readStrategyKey(d.services().settings, name, S("AllCharts"), S("0")));
        f.setCheckValue(S("ChkApplyAllSupertrend"), all == 1 ? 1 : 0);
    });
}

// The values go through the same stages as in applyRenko, but which fields are checked and stored
// depends on the strategy. Only the fields of the edited strategy change in the copy.
void applySuperTrend(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const QString display = f.text(S("txtSuperTrend"));
    const QString title = display + S("...");
    // The strategy is recognised by the locked name box, which loadSuperTrend filled from the
    // display column. A text that matches none of these four is handled as Supertrend +.
    const bool half = display == QLatin1String("Half Trend +"), donchian = display == QLatin1String("Donchian Channels"),
               zigzag = display == QLatin1String("Zig Zag"), adx = display == QLatin1String("ADX +");
    const bool super = !half && !donchian && !zigzag && !adx;
    if (f.text(S("txtSuperTrendPeriod")).isEmpty()) {
        const char* text = half       ? "Invalid Amplitude."
                           : donchian ? "Invalid Channel Period."
                           : zigzag   ? "Invalid ZigZag Period."
                           : adx      ? "Invalid ADX Period."
                                      : "Invalid Period.";
        d.warn(S(text), title, S("txtSuperTrendPeriod"));
        return;
    }
    // The first value is a period (an amplitude for Half Trend +): a bar count of at least one. A 0
    // would be taken without a word and leave the strategy on its stored default.
    const QString firstField = f.at(S("lblPeriod(0)")).caption;
    const auto first = d.number(S("txtSuperTrendPeriod"), firstField, 1, kLongMax);
    if (!first) return;
    double second = 0;
    // ADX + skips this check because its second box only repeats the chart interval. Its second
    // value stays 0 and is not stored.
    if (!adx) {
        // The lower bound is negative on purpose, so that 0 and negative input get past number()
        // and reach the warning below, which names the value in this strategy's terms. Half Trend
        // + has its own upper bound because its deviation is stored as a whole number.
        const auto value = d.number(S("txtSuperTrendMultiplier"), f.at(S("lblMultiplier")).caption,
                                    -kValueMax, half ? kLongMax : kValueMax);
        if (!value) return;
        second = *value;
        if (second <= 0) {
            d.warn(half ? S("Invalid Channel Deviation.") : S("Invalid Multiplier."), title,
                   S("txtSuperTrendMultiplier"));
            return;
        }
    }
    double maPeriod = 0;
    if (super) {
        // A period of 0 is in range here, as it does no harm while the MA is off. Only the
        // combination of a ticked MA box and 0 is refused just below.
        const auto value = d.number(S("txtSuperTrendMAPeriod"), S("MA Period"), 0, kLongMax);
        if (!value) return;
        maPeriod = *value;
        if (f.ticked(S("chkSuperTrendMA")) && maPeriod == 0) {
            d.warn(S("Invalid MA Period"), title, S("txtSuperTrendMAPeriod"));
            return;
        }
    }
    ChartWindow* chart = d.chartForApply();
    if (!chart) return;
    IndicatorParams next = chart->indicators;
    const std::int32_t whole = basic::toInt32(*first);
    if (half) {
        next.HalfTrendAmplitude = whole;
        next.HalfTrendDeviation = basic::toInt32(second);
    } else if (donchian) {
        next.DnchnCnlPeriod = whole;
        next.DnchnCnlDeviation = second;
    } else if (zigzag) {
        next.ZigZagPeriod = whole;
        next.ZigZagDeviation = second;
    } else if (adx) {
        next.adxPeriod = whole;
    } else {
        next.SuperTrendPeriod = whole;
        next.SuperTrendMultiplier = second;
        next.SuperTrendMA = f.ticked(S("chkSuperTrendMA")) ? -1 : 0;
        next.SuperTrendMAPeriod = basic::toInt32(maPeriod);
    }
    const IndicatorParams& now = chart->indicators;
    // Comparing the fields of all the strategies is enough without asking which one is edited: the
    // others were copied unchanged and so cannot differ.
    const bool exits = next.HalfTrendAmplitude != now.HalfTrendAmplitude ||
                       next.HalfTrendDeviation != now.HalfTrendDeviation || next.DnchnCnlPeriod != now.DnchnCnlPeriod ||
                       next.DnchnCnlDeviation != now.DnchnCnlDeviation || next.ZigZagPeriod != now.ZigZagPeriod ||
                       next.ZigZagDeviation != now.ZigZagDeviation || next.adxPeriod != now.adxPeriod ||
                       next.SuperTrendPeriod != now.SuperTrendPeriod ||
                       next.SuperTrendMultiplier != now.SuperTrendMultiplier || next.SuperTrendMA != now.SuperTrendMA ||
                       next.SuperTrendMAPeriod != now.SuperTrendMAPeriod;
    if (!d.exitsMayChange(exits)) return;
    const bool allCharts = f.ticked(S("ChkApplyAllSupertrend"));
    // Both writes come before the chart is changed. If either fails, the function ends with the
    // chart's indicators untouched and the dialog still open.
    if (allCharts) {
        if (!d.save(d.strategyName())) return;
        if (!d.store(S("Strategy.ini"), d.strategyName(), S("AllCharts"), S("1"))) return;
    }
    chart->indicators = next;
    d.markApplied();
    if (allCharts) {
        const char* text = half       ? "Amplitude & Channel Deviation save successfully."
                           : donchian ? "Channels period save successfully."
                           : zigzag   ? "ZigZag period save successfully."
                           : adx      ? "ADX period save successfully."
                                      : "Period & Muliplier save successfully.";
        d.inform(S(text), title);
    }
    d.close();
}

// ===================== Moving averages =====================

void buildMovingAverage(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    FrameBuilder b(f, S("Frame_SMA"), S("SMA +"));
    b.row(0).label(S("lblStrategyName(6)"), S("Strategy Name"));
    DialogControl& name = b.text(S("txtSMA"), S("SMA +"));
    name.locked = true;
    name.enabled = false;
    b.row(1).label(S("lblPeriod(1)"), S("Period -1"));
    b.text(S("txtSMAPeriod"), S("50"), KeyFilter::Decimal, S("Moving average (MA)-1"));
    b.text(S("txtSMACandlePeriod"), S("5"), KeyFilter::Any, S("Chart Time Interval")).enabled = false;
    b.row(2).label(S("lblPeriod(2)"), S("Period -2"));
    b.text(S("txtSMAPeriod2"), S("200"), KeyFilter::Any, S("Moving average (MA)-2"));
    b.row(3).check(S("ChkApplyAllSMA"), S("Apply all charts"), S("Apply settings for all chart"));
    b.button(S("CmdApplySMA"), S("&Apply"));
    b.button(S("cmdCancelSMA"), S("&Cancel"));
}

void loadMovingAverage(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const QString name = d.strategyName();
    const bool ema = name == QLatin1String("EMA");
    GetCustomStrategy(d.services().settings, name, f);
    f.setCaption(S("Frame_SMA"), name);
    f.setText(S("txtSMA"), name);
    if (const ChartWindow* chart = d.chart()) {
        const IndicatorParams& p = chart->indicators;
        // Both strategies keep their own pair of periods in the chart's indicator parameters, and
        // the name alone decides which pair is shown.
        const std::int32_t first = ema ? p.emaPeriod : p.smaPeriod;
        const std::int32_t second = ema ? p.emaPeriod2 : p.smaPeriod2;
        f.setText(S("txtSMAPeriod"), first > 0 ? numberText(double(first)) : S("50"));
        f.setText(S("txtSMAPeriod2"), first > 0 ? numberText(double(second)) : S("200"));
    } else {
        f.setText(S("txtSMAPeriod"), S("50"));
        f.setText(S("txtSMAPeriod2"), S("200"));
    }
    // Runs after the chart values are written so that it overrides them. EMA uses one period here,
    // and the hidden box still needs a number, because applyMovingAverage reads it whether it is
    // visible or not.
    if (ema) {
        f.setVisible(S("lblPeriod(2)"), false);
        f.setText(S("txtSMAPeriod2"), S("0"));
        f.setVisible(S("txtSMAPeriod2"), false);
    }
    if (const ChartWindow* chart = d.chart())
        f.setText(S("txtSMACandlePeriod"), numberText(double(chart->requests.ChartInterval)));
}

void applyMovingAverage(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const QString display = f.text(S("txtSMA"));
    const QString title = display + S("...");
    if (f.text(S("txtSMAPeriod")).isEmpty()) {
        d.warn(S("Invalid ") + display + S(" Period."), title, S("txtSMAPeriod"));
        return;
    }
    const auto first = d.number(S("txtSMAPeriod"), S("Period -1"), 0, kLongMax);
    if (!first) return;
    // The lower bound of 0 must stay: for EMA the hidden box holds "0", and a bound of 1 would
    // refuse each EMA apply over a field the user cannot see.
    const auto second = d.number(S("txtSMAPeriod2"), S("Period -2"), 0, kLongMax);
    if (!second) return;
    ChartWindow* chart = d.chartForApply();
    if (!chart) return;
    IndicatorParams next = chart->indicators;
    // Only the pair of the edited strategy is replaced. For EMA the second period is stored as 0,
    // taken from the hidden box.
    if (d.strategyName() == QLatin1String("SMA +")) {
        next.smaPeriod = basic::toInt32(*first);
        next.smaPeriod2 = basic::toInt32(*second);
    } else {
        next.emaPeriod = basic::toInt32(*first);
        next.emaPeriod2 = basic::toInt32(*second);
    }
    const IndicatorParams& now = chart->indicators;
    // A change in either pair counts as a change to exits. The pair that was not edited is equal
    // on both sides and adds nothing.
    if (!d.exitsMayChange(next.smaPeriod != now.smaPeriod || next.smaPeriod2 != now.smaPeriod2 ||
                          next.emaPeriod != now.emaPeriod || next.emaPeriod2 != now.emaPeriod2))
        return;
    const bool allCharts = f.ticked(S("ChkApplyAllSMA"));
    if (allCharts) {
        if (!d.save(d.strategyName())) return;
        if (!d.store(S("Strategy.ini"), d.strategyName(), S("AllCharts"), S("1"))) return;
    }
    chart->indicators = next;
    d.markApplied();
    if (allCharts) d.inform(display + S(" Period save successfully."), title);
    d.close();
}

// ===================== Scalping =====================

void buildScalping(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    FrameBuilder b(f, S("Frame_Scalping"), S("Scalping Strategy"));
    b.row(0).label(S("lblScalpingName"), S("Strategy Name:"));
    b.text(S("txtScalping"), S("Scalping")).locked = true;
    b.row(1).label(S("lblSpScalpingType"), S("Stock Type:"));
    b.storedList(S("cboSpScalpingType"));
    b.row(2).label(S("lblSpOrderDirections"), S("Trend Type:"));
    b.storedList(S("cboSpOrderDirections"),
                 S("At the Signal to market price gap hit 1% or higer order not placed, Follow next trend..."));
    b.row(3).label(S("lblSpConfiguration"), S("Configuration Type"));
    b.option(S("optSpSetDefault"), S("Set Default"), S("Sp"), false);
    b.option(S("optSpCustom"), S("Custom"), S("Sp"), true);
    b.row(4).button(S("CmdApplyScalping"), S("&Apply"));
    b.button(S("CmdCancelScalping"), S("&Cancel"));
}

// Stored settings are loaded first, so the two list positions held by an open chart replace them.
void loadScalping(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    GetCustomStrategy(d.services().settings, S("Scalping"), f);
    if (const ChartWindow* chart = d.chart()) {
        step([&] { f.setListIndex(S("cboSpScalpingType"), chart->scalping.ScalpingType); });
        step([&] { f.setListIndex(S("cboSpOrderDirections"), chart->scalping.ScalpingOrderDirections); });
    }
    step([&] {
        if (storedTrue(d, S("Scalping"))) f.setOptionValue(S("optSpSetDefault"), true);
    });
}

// The frame has only lists and options, so there is no number to check and the chart is fetched at
// once. The rest follows applyRenko: exit check, settings, then chart.
void applyScalping(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    ChartWindow* chart = d.chartForApply();
    if (!chart) return;
    ScalpingParams next = chart->scalping;
    // No selection becomes the first entry instead of a negative index.
    next.ScalpingType = std::max(0, f.listIndex(S("cboSpScalpingType")));
    next.ScalpingOrderDirections = std::max(0, f.listIndex(S("cboSpOrderDirections")));
    if (!d.exitsMayChange(next.ScalpingOrderDirections != chart->scalping.ScalpingOrderDirections ||
                          next.ScalpingType != chart->scalping.ScalpingType))
        return;
    const bool common = f.optionValue(S("optSpSetDefault"));
    // Written for either choice, since loadScalping reads it back to preselect Set Default. The
    // full settings are saved only when that option is chosen.
    if (!d.store(S("Strategy.ini"), S("Scalping"), S("Set Default"), common ? S("True") : S("False"))) return;
    if (common && !d.save(S("Scalping"))) return;
    chart->scalping = next;
    d.markApplied();
    d.inform(common ? S("Saved successfully.") : S("Configured successfully."), S("Strategy settings..."));
    d.close();
}

// ===================== DHL Reverse =====================

void buildDhlReverse(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    FrameBuilder b(f, S("Frame_DHLReverse"), S(""));
    b.row(0).label(S("lblDHLRName"), S("Strategy Name"));
    b.text(S("txtDHLRStrategyName"), S("DHL Reverse"), KeyFilter::Any, S("Day H/L Reverse")).locked = true;
    b.row(1).label(S("lblDHLRReverse"), S("H/L Reverse (%)"));
    b.text(S("txtDHLRReverse"), S("1"), KeyFilter::Decimal);
    b.row(2).label(S("lblDHLRThreshold"), S("Order Threshold (%)"));
    b.text(S("txtDHLRThreshold"), S("0.1"), KeyFilter::Decimal,
           S("Order initiation stoped in once reached in threshold %"));
    b.row(3).label(S("lblDHLRTarget"), S("Target (%)"));
    b.text(S("txtDHLRTarget"), S("1.25"), KeyFilter::Decimal, S("Order initiation target %"));
    b.row(4).label(S("lblDHLRSLIncreaseQtyPrc"), S("Auto Increment Qty (%)"));
    b.text(S("txtDHLRSLIncreaseQtyPrc"), S("25"), KeyFilter::Digits,
           S("SL is hits then automatically increase the quantity(%) in next orders"));
    b.row(5).label(S("lblDHLRStopTrading"), S("Stop Trading (Price)"));
    b.text(S("txtDHLRStopTrading"), S("0"), KeyFilter::Decimal,
           S("Stop trading based on LTP price is reached in custom input price"));
    b.row(6).label(S("lblDHLROrderDirections"), S("Trend Type (Buy/Sell):"));
    b.storedList(S("cboDHLROrderDirections"), S("It is an order to buy or sell or both"));
    b.row(7).check(S("chkDHLRApplyAll"), S("Apply all charts"), S("Apply settings for all chart"));
    b.button(S("cmdDHLRapply"), S("&Apply"));
    b.button(S("cmdDHLRCancel"), S("&Cancel"));
}

// Here the chart comes first and the stored settings are only a fallback, the opposite order to
// the other load functions.
void loadDhlReverse(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    f.setText(S("txtDHLRStrategyName"), S("DHL Reverse"));
    if (const ChartWindow* chart = d.chart()) {
        const DhlReverseParams& p = chart->dhlReverse;
        f.setText(S("txtDHLRReverse"), numberText(p.DHLRReverse));
        f.setText(S("txtDHLRThreshold"), numberText(p.DHLRThreshold));
        f.setText(S("txtDHLRTarget"), numberText(p.DHLRTarget));
        f.setText(S("txtDHLRStopTrading"), numberText(p.DHLRStopTrading));
        f.setText(S("txtDHLRSLIncreaseQtyPrc"), numberText(p.DHLRSLIncreaseQtyPrc));
    }
    step([&] {
        // The order direction is shown from the trade-manager entry rather than from the chart's
        // own parameters. Without an entry the list keeps its present position.
        if (const TradeManagerEntry* entry = d.chartEntry())
            f.setListIndex(S("cboDHLROrderDirections"), entry->OrderDirections);
    });
    // A reverse of 0 marks a chart that has not been set up through this frame, because
    // applyDhlReverse refuses 0. Only then are the stored settings loaded over the chart's values;
    // a chart with 1.5 keeps its own.
    if (basic::leadingNumber(f.text(S("txtDHLRReverse"))) == 0)
        GetCustomStrategy(d.services().settings, S("DHL Reverse"), f);
    step([&] {
        const double all =
            basic::leadingNumber(readStrategyKey(d.services().settings, S("DHL Reverse"), S("AllCharts"), S("0")));
        f.setCheckValue(S("chkDHLRApplyAll"), all == 1 ? 1 : 0);
    });
    settingsForAllCharts(f, S("chkDHLRApplyAll"));
}

void applyDhlReverse(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const QString title = S("...") + f.text(S("txtDHLRStrategyName"));
    const auto reverse = d.number(S("txtDHLRReverse"), S("H/L Reverse (%)"), 0, kValueMax);
    if (!reverse) return;
    const auto qty = d.number(S("txtDHLRSLIncreaseQtyPrc"), S("Auto Increment Qty (%)"), 0, kLongMax, true);
    if (!qty) return;
    // number() allows 0 for both fields, but neither may be 0. The field named in the warning is
    // the reverse when that is 0, otherwise the quantity: reverse 1 with quantity 0 points to the
    // quantity, and two zeros point to the reverse.
    if (*reverse <= 0 || *qty <= 0) {
        d.warn(S("Invalid Reverse(%) & SL to Increase Qtr(%)."), title,
               *reverse == 0 ? S("txtDHLRReverse") : S("txtDHLRSLIncreaseQtyPrc"));
        return;
    }
    // Unlike the two values above, the threshold, target and stop price may each be 0.
    const auto threshold = d.number(S("txtDHLRThreshold"), S("Order Threshold (%)"), 0, kValueMax);
    if (!threshold) return;
    const auto target = d.number(S("txtDHLRTarget"), S("Target (%)"), 0, kValueMax);
    if (!target) return;
    const auto stopTrading = d.number(S("txtDHLRStopTrading"), S("Stop Trading (Price)"), 0, kValueMax);
    if (!stopTrading) return;
    ChartWindow* chart = d.chartForApply();
    if (!chart) return;
    DhlReverseParams next = chart->dhlReverse;
    // The target and edit prices live in a second structure, so it is copied as well. Both copies
    // are written back together, and a refused change leaves both originals intact.
    OpenFireParams nextOpenFire = chart->openFire;
    next.DHLRReverse = *reverse;
    next.DHLRThreshold = *threshold;
    // The comparison must come before the assignment. Changing the target from 1.25 to 1.5 resets
    // the target price to 0, while applying 1.25 again keeps the price already there.
    if (*target != next.DHLRTarget) {
        next.DHLRTarget = *target;
        nextOpenFire.sOpenFire_TgtPrice = 0;
    }
    next.DHLRStopTrading = *stopTrading;
    next.DHLRSLIncreaseQtyPrc = *qty;
    next.DHLRSLOrderDirections = std::max(0, f.listIndex(S("cboDHLROrderDirections")));
    // Set on each successful apply, whether or not a value in the frame has changed.
    nextOpenFire.sOpenFire_EditPrice = -1;
    const DhlReverseParams& now = chart->dhlReverse;
    // Target, reverse and stop price count as changes to exits. Threshold, quantity increase and
    // order direction do not, so they can be changed without passing true to the check.
    if (!d.exitsMayChange(next.DHLRTarget != now.DHLRTarget || next.DHLRReverse != now.DHLRReverse ||
                          next.DHLRStopTrading != now.DHLRStopTrading))
        return;
    const bool allCharts = f.ticked(S("chkDHLRApplyAll"));
    if (allCharts && !d.save(S("DHL Reverse"))) return;
    chart->dhlReverse = next;
    chart->openFire = nextOpenFire;
    // A chart without a trade-manager entry keeps its values in the chart alone.
    if (TradeManagerEntry* entry = d.chartEntry()) {
        // The direction and the quantity increase are held both in the chart and in the entry, so
        // both must be updated together. loadDhlReverse reads the direction back from the entry.
        entry->OrderDirections = next.DHLRSLOrderDirections;
        // The entry keeps the percentage as a 32-bit whole number, while the chart's copy takes
        // the value as number() returned it.
        entry->SLIncreaseQtyPercent = basic::toInt32(next.DHLRSLIncreaseQtyPrc);
    }
    d.markApplied();
    if (allCharts) d.inform(S("Configured successfully."), title);
    d.close();
}

}  // namespace zentor::params::frames
