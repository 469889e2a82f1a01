// The frames of the breakout family: Time Breakout, the H/L, PHL and G/R Breakout frame, Open Fire
// and ORG Candle.

#include "chart/window/ChartWindow.h"
#include "platform/Basic.h"
#include "settings_store/MdlSettings.h"
#include "settings_store/RobotSettings.h"
#include "strategies/parameters/FrameLimits.h"
#include "strategies/parameters/FrameRules.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor::params::frames {

namespace {

// Builds, fills and applies the parameter pages of the breakout strategies, one build, load and
// apply function for each frame. Build lays out the controls and hooks up the rules that enable,
// hide or prefill them; load fills them from the chart's live parameters or a stored section.
// Apply checks the input, edits a copy of the chart's parameters, asks whether exits may change,
// writes the settings and only then replaces the live values, so an early return leaves the
// chart's parameters as they were. ORG Candle works on the chart's ohol block; the other frames
// share its openFire block, and Open Fire also switches the robot's exit settings.
constexpr double kPriceMax = 1e9;

// ===================== Time Breakout =====================

const char* const kTbkHints[] = {
    "Up/Down Band Breakout",
    "Only Inside Band",
    "| Candle - High/Low Breakout",
    "| Candle - High/Low Pro",
    "| Candle - H/L Custom Band",
    "| Candle Open2Time - High/Low",
    "| Candle Body - Open/Close Pro Breakout",
    "| Candle Body -  Open/Close Breakout and Above Close",
    "| Candle Body -  Open/Close Breakout and Above Open & Close",
    "| Breakout Prv.close price to Above Close",
    "| Candle - H/L ORB is Open price Range Breakout",
    "| Candle - OHL is Open price to H/L wick Breakout",
};

// Sets which Time Breakout inputs can be used for the selected breakout type. The type falls into
// one of four cases: band-like (up to 1, and 4), the previous-close type 9, the open-range type
// 10, and the remaining candle types, which lock the U/D band inputs. Every case unticks the band
// price box.
void breakoutTypeRule(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const int type = f.listIndex(S("ComTbkBreakOutType"));
    // The test also catches -1, the index of a list with nothing selected, so an unselected type
    // leaves the U/D value open for input. Types 1 and 4 take this branch too but keep the base
    // price and break type lists locked; only type 0 opens those.
    if (type <= 1 || type == 4) {
        f.setEnabled(S("chkTbkMultipleOrderInSameTrend"), true);
        f.setEnabled(S("ComTbkEntryType"), true);
        f.setEnabled(S("txtTbkEntryPrice"), true);
        f.setCheckValue(S("chkTbkBandPrice"), 0);
        const bool band = type == 0;
        f.setEnabled(S("ComTbkBasePriceType"), band);
        f.setEnabled(S("ComTbkBandBreakType"), band);
        // The delay matters only while the breakout is judged on the running price, break type 0.
        // The same condition is repeated in the click handler of ComTbkBandBreakType, so the two
        // have to change together.
        f.setEnabled(S("DTPDelayTime"), band && f.listIndex(S("ComTbkBandBreakType")) == 0);
        return;
    }
    // The remaining types start from everything locked, and the branches below reopen what a
    // single type needs. A type without a branch, such as 2 or 5, keeps all five controls disabled
    // but still allows multiple orders in the same trend.
    for (const char* c : {"ComTbkEntryType", "txtTbkEntryPrice", "ComTbkBasePriceType", "ComTbkBandBreakType",
                          "DTPDelayTime"})
        f.setEnabled(S(c), false);
    f.setEnabled(S("chkTbkMultipleOrderInSameTrend"), true);
    f.setCheckValue(S("chkTbkBandPrice"), 0);
    // Type 9 works with fixed choices: break type 1, base price type 4 and no repeated orders in
    // the same trend. The lists were locked above, so these values are what applyTimeBreakout
    // reads back from the form.
    if (type == 9) {
        f.setListIndex(S("ComTbkBandBreakType"), 1);
        f.setListIndex(S("ComTbkBasePriceType"), 4);
        f.setCheckValue(S("chkTbkMultipleOrderInSameTrend"), 0);
        f.setEnabled(S("chkTbkMultipleOrderInSameTrend"), false);
    } else if (type == 10) {
        // Type 10 takes a U/D value like the band types, so the inputs locked a few lines earlier
        // are opened again. The base price list is made visible but stays disabled.
        f.setEnabled(S("ComTbkEntryType"), true);
        f.setEnabled(S("txtTbkEntryPrice"), true);
        f.setEnabled(S("ComTbkBandBreakType"), true);
        f.setEnabled(S("DTPDelayTime"), f.listIndex(S("ComTbkBandBreakType")) == 0);
        // Entry type 2 means a U/D value fixed at 0, as entryTypeRule sets it, so the box that was
        // just enabled is locked again for it.
        if (f.listIndex(S("ComTbkEntryType")) == 2) f.setEnabled(S("txtTbkEntryPrice"), false);
        for (const char* c : {"chkTbkBandPrice", "txtTbkLowPrice", "txtTbkHighPrice"}) f.setVisible(S(c), false);
        f.setCheckValue(S("chkTbkBandPrice"), 0);
        f.setEnabled(S("txtTbkLowPrice"), false);
        f.setEnabled(S("txtTbkHighPrice"), false);
        f.setVisible(S("ComTbkBasePriceType"), true);
    }
}

// Puts a starting U/D value in the box whenever the entry type changes, replacing what was there.
// Type 1 gets a fixed percentage, type 2 gets a locked 0, and anything else, including no
// selection, gets points worked out from the last close. The band breakout uses a share five times
// smaller than the other types.
void entryTypeRule(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const bool band = f.listIndex(S("ComTbkBreakOutType")) == 0;
    switch (f.listIndex(S("ComTbkEntryType"))) {
        case 1:
            f.setText(S("txtTbkEntryPrice"), band ? S("0.05") : S("0.25"));
            f.setEnabled(S("txtTbkEntryPrice"), true);
            break;
        case 2:
            f.setText(S("txtTbkEntryPrice"), S("0"));
            f.setEnabled(S("txtTbkEntryPrice"), false);
            break;
        default: {
            const double close = d.lastClose();
            // The points equal the same percentage of the last close, rounded to one decimal. With
            // a close of 2000 the band breakout gets 2000 / 100 * 0.05 = 1, and another type gets
            // 2000 / 100 * 0.25 = 5. Without a positive close there is nothing to scale, and 10 is
            // used.
            f.setText(S("txtTbkEntryPrice"),
                      close > 0 ? numberText(basic::roundHalfEven(close / 100 * (band ? 0.05 : 0.25), 1)) : S("10"));
            f.setEnabled(S("txtTbkEntryPrice"), true);
        }
    }
}

// The stored "Apply all charts" switch of a section, read as the strategy reads it: while it is on,
// every chart's run takes the section's values, so the page shows those and its box ticked.
bool storedForAllCharts(CustomStrategyDialog& d, const QString& section, const QString& key) {
    const QString stored = readStrategyKey(d.services().settings, section, key, S("0")).trimmed();
    // The two kinds of switch are read differently. AllCharts is on only when its leading number
    // is exactly 1, so a stored 2 or -1 counts as off. Other keys, such as Set Default, are on for
    // the word True in any case or for a number other than 0. A missing key reads as 0, which is
    // off for both.
    if (key == QLatin1String("AllCharts")) return basic::leadingNumber(stored) == 1;
    return stored.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || basic::leadingNumber(stored) != 0;
}

// An Apply for this chart alone after "Apply all charts": the stored switch goes off, or the next
// reload would run the section's values instead of the ones just applied.
bool storeForThisChartOnly(CustomStrategyDialog& d, const QString& section, const QString& key) {
    // When the switch is already off nothing is written and the call succeeds. False therefore
    // means that the write itself failed, and callers stop before they touch the chart.
    if (!storedForAllCharts(d, section, key)) return true;
    return d.store(S("Strategy.ini"), section, key, S("0"));
}

// The low and high prices stand in for a base price taken from a candle. While the box is ticked
// they are shown, the base price list is hidden and the candle time is locked; unticking reverses
// all four settings.
void bandPriceRule(StrategyParametersForm& f) {
    const bool ticked = f.ticked(S("chkTbkBandPrice"));
    f.setVisible(S("txtTbkLowPrice"), ticked);
    f.setVisible(S("txtTbkHighPrice"), ticked);
    f.setEnabled(S("DTPEntryTime"), !ticked);
    f.setVisible(S("ComTbkBasePriceType"), !ticked);
}

}  // namespace

// Creates the controls and registers their rules but loads no values. The visible breakout type
// list starts empty and gets its entries in loadTimeBreakout, after the stored list has been
// filled.
void buildTimeBreakout(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    FrameBuilder b(f, S("Frame_Strategy"), S(""));
    b.row(0).label(S("lblTbkName"), S("Strategy Name:"));
    DialogControl& name = b.text(S("txtTimeBreakout"), S("Time Breakout"), KeyFilter::Any, S("Strategy Name"));
    name.locked = true;
    b.row(1).label(S("lblTbkBreakOutType"), S("Breakout Type:"));
    b.list(S("ComTbkBreakOutTypeAct"), {}, S("Strategy breakout types"));
    // This hidden list is the one that the rules, the load and the apply work with. The visible
    // ComTbkBreakOutTypeAct only passes its choice on by text through the click handler below, so
    // both lists need identical entry texts.
    b.storedList(S("ComTbkBreakOutType")).visible = false;
    b.row(2).label(S("lblTbkBase"), S("Base Price / Time:"));
    b.text(S("txtTbkOpenPrice"), S("0"), KeyFilter::Any, S("Straegy base price")).enabled = false;
    b.time(S("DTPEntryTime"), S("hh:mm tt"), S("Focus/Initiated candle time!"));
    b.check(S("chkTbkBandPrice"), S("Band Price"), S("Band Price Low/High")).visible = false;
    b.text(S("txtTbkLowPrice"), S("0"), KeyFilter::Decimal).visible = false;
    b.text(S("txtTbkHighPrice"), S("0"), KeyFilter::Decimal).visible = false;
    b.row(3).label(S("lblTbkBasePriceType"), S("Base Price Type:"));
    b.storedList(S("ComTbkBasePriceType"),
                 S("Price type based on Day open or Open, High, Low, Close and Average price in time based"));
    b.row(4).label(S("lblTbkBand"), S("U/D Band (+/-):"));
    b.text(S("txtTbkOldEntryPrice"), S("0"), KeyFilter::Any, S("Strategy U/D used value in (+/-)")).enabled = false;
    b.storedList(S("ComTbkEntryType"), S("Set U/D value in Point or % (0.25)"));
    b.text(S("txtTbkEntryPrice"), S("0"), KeyFilter::Decimal, S("U/D value in (+/-)"));
    b.row(5).label(S("lblTbkBreakType"), S("U/D Break Type:"));
    b.storedList(S("ComTbkBandBreakType"), S("Breakout based on on going price or candle completion based"));
    b.time(S("DTPDelayTime"), S("mm:ss"),
           S("on going! where is the received signal in time delay 15/30 seconds "));
    b.row(6).check(S("chkTbkMultipleOrderInSameTrend"), S("Multiple orders on same trend"),
                   S("Multiple orders on same trend (Buy>>Exit>>Buy..>)."));
    b.row(7).label(S("lblTbkConfiguration"), S("Configuration Type"));
    b.option(S("optTbkSetDefault"), S("Set Default"), S("Tbk"), false).tooltip = S("Set as default in all charts");
    // Custom is the starting choice of the pair. loadTimeBreakout moves it to Set Default only
    // when the settings say that the common section is in use.
    b.option(S("optTbkCustom"), S("Custom"), S("Tbk"), true).tooltip = S("Set only selected charts");
    b.row(8).button(S("CmdApply"), S("&Apply")).enabled = false;
    b.button(S("CmdCancel"), S("&Cancel"));

    f.onClick(S("ComTbkBreakOutTypeAct"),
              [&f] { f.setListText(S("ComTbkBreakOutType"), f.listText(S("ComTbkBreakOutTypeAct"))); });
    f.onClick(S("ComTbkBreakOutType"), [&d] { breakoutTypeRule(d); });
    f.onClick(S("ComTbkEntryType"), [&d] { entryTypeRule(d); });
    f.onClick(S("ComTbkBandBreakType"),
              [&f] { f.setEnabled(S("DTPDelayTime"), f.listIndex(S("ComTbkBandBreakType")) == 0); });
    f.onClick(S("chkTbkBandPrice"), [&f] { bandPriceRule(f); });
    // Apply starts disabled and follows this box: it can be used as soon as the U/D value changes
    // to a text that isn't empty, and is locked again when the box is cleared.
    f.onChange(S("txtTbkEntryPrice"),
               [&f] { f.setEnabled(S("CmdApply"), !f.text(S("txtTbkEntryPrice")).isEmpty()); });
}

// Fills the page from the first source that applies: the chart's live parameters once they are
// loaded, then the common Time Breakout section, then the section of this chart's own scrip. With
// no chart and no common section the controls keep the values they were built with.
void loadTimeBreakout(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    ChartWindow* chart = d.chart();
    const bool tmLoaded = chart && chart->openFire.sOpenFire_TmLoaded != 0;
    step([&] {
        // This has to come before the choice of source below, because the state of this option
        // decides between the common section and the chart's own one.
        if (TimeBreakoutUsesCommonSection(d.services().settings)) f.setOptionValue(S("optTbkSetDefault"), true);
    });
    if (tmLoaded) {
        const OpenFireParams& p = chart->openFire;
        step([&] { f.setListIndex(S("ComTbkBreakOutType"), p.sOpenFire_BreakOutType); });
        step([&] { f.setListIndex(S("ComTbkEntryType"), p.sOpenFire_EntryType); });
        step([&] { f.setText(S("txtTbkOpenPrice"), numberText(p.sOpenFire_OpenPrice)); });
        // entryTypeRule overwrites the U/D box with a default, so the live value is put in only
        // after the entry type has been selected. The disabled box beside it shows the same
        // number, as a reference while the user edits.
        step([&] {
            f.setText(S("txtTbkEntryPrice"), numberText(p.sOpenFire_EntryVal));
            f.setText(S("txtTbkOldEntryPrice"), numberText(p.sOpenFire_EntryVal));
        });
        step([&] { f.setTime(S("DTPEntryTime"), p.sOpenFire_EntryTime); });
        step([&] { f.setTime(S("DTPDelayTime"), p.sOpenFire_DelayTime); });
        step([&] { f.setListIndex(S("ComTbkBasePriceType"), p.sOpenFire_BasePriceType); });
        step([&] { f.setListIndex(S("ComTbkBandBreakType"), p.sOpenFire_BandBreakType); });
        // The live flag is stored as -1 when on, as applyTimeBreakout writes it, so it is tested
        // for being nonzero rather than for being 1, the value the check box uses.
        step([&] { f.setCheckValue(S("chkTbkMultipleOrderInSameTrend"), p.sOpenFire_MultipleExOnSameTrend ? 1 : 0); });
    } else if (f.optionValue(S("optTbkSetDefault"))) {
        GetCustomStrategy(d.services().settings, S("Time Breakout"), f);
    } else if (chart) {
        GetCustomStrategy(d.services().settings, TimeBreakoutChartStrategyName(chart->scrip.ScripID), f);
    }
    // The visible list of breakout types, with the hint of the loaded type.
    step([&] {
        // The entries are copied only now, since the hidden list may have been filled by the load
        // above. With no type selected there, the visible list is left without a selection as
        // well.
        f.setEntries(S("ComTbkBreakOutTypeAct"), f.at(S("ComTbkBreakOutType")).entries);
        const int type = f.listIndex(S("ComTbkBreakOutType"));
        if (type >= 0) f.setListIndex(S("ComTbkBreakOutTypeAct"), type);
        // Types 0 and 1 show the last hint followed by their own, so type 1 gives the OHL text, a
        // bar and \"Only Inside Band\". A type above 1 shows just its own hint, and with no
        // selection the last hint stands alone.
        QString hint = S(kTbkHints[11]);
        if (type == 0 || type == 1) hint += S(" | ") + S(kTbkHints[type]);
        else if (type > 1) hint = S(kTbkHints[type]);
        f.setTooltip(S("ComTbkBreakOutTypeAct"), hint);
    });
}

// Checks the page, stores it under the common or the chart's own section and then makes it live.
// The order matters: each check and the question about exits come before the first write, and the
// chart is changed only after both writes have succeeded.
void applyTimeBreakout(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const int type = f.listIndex(S("ComTbkBreakOutType"));
    // The U/D value is read strictly while it can be typed; a band of candle breakouts ignores it.
    double v = 0;
    if (f.at(S("txtTbkEntryPrice")).enabled) {
        const auto value = d.number(S("txtTbkEntryPrice"), S("U/D Band (+/-)"), 0, kPriceMax);
        if (!value) return;
        v = *value;
    } else {
        v = basic::leadingNumber(f.text(S("txtTbkEntryPrice")));
    }
    // A value above 0 passes with any selected type. A 0 passes only with entry type 2, whose box
    // is locked at 0, or with types 2 and 3, which need no U/D value. So type 0 with entry type 1
    // and a value of 0 is refused, while type 2 with the same input goes through.
    const bool accepted = (v > 0 && type >= 0) || (v == 0 && f.listIndex(S("ComTbkEntryType")) == 2) ||
                          type == 2 || type == 3;
    if (!accepted) {
        // The box is named in the warning only while it is enabled; a locked box could not be
        // corrected by the user, so an empty name is passed instead.
        d.warn(S("Invalid U/D Band."), S("Up/Down Band..."),
               f.at(S("txtTbkEntryPrice")).enabled ? S("txtTbkEntryPrice") : QString());
        return;
    }
    // Both band prices are read whether or not the band box is ticked, and are limited to kLongMax
    // because they are turned into 32-bit integers further down.
    const auto low = d.number(S("txtTbkLowPrice"), S("Band Low Price"), 0, kLongMax);
    if (!low) return;
    const auto high = d.number(S("txtTbkHighPrice"), S("Band High Price"), 0, kLongMax);
    if (!high) return;
    ChartWindow* chart = d.chartForApply();
    if (!chart) return;

    // Lists without a selection get a definite value before anything is read from them, so no -1
    // index reaches the parameters or the stored section: entry type 1, base price type 4 and
    // break type 0.
    if (f.listIndex(S("ComTbkEntryType")) < 0) f.setListIndex(S("ComTbkEntryType"), 1);
    if (f.listIndex(S("ComTbkBasePriceType")) < 0) f.setListIndex(S("ComTbkBasePriceType"), 4);
    if (f.listIndex(S("ComTbkBandBreakType")) < 0) f.setListIndex(S("ComTbkBandBreakType"), 0);

    // Edits go into a copy, so fields this page doesn't show keep their live values and a refusal
    // or failed write below needs no undo.
    OpenFireParams next = chart->openFire;
    next.sOpenFire_BreakOutType = f.listIndex(S("ComTbkBreakOutType"));
    next.sOpenFire_EntryType = f.listIndex(S("ComTbkEntryType"));
    // The number is taken from the box again rather than from v, so that it agrees with the text
    // the form holds after the list defaults above were filled in.
    next.sOpenFire_EntryVal = basic::leadingNumber(f.text(S("txtTbkEntryPrice")));
    next.sOpenFire_EntryTime = f.time(S("DTPEntryTime"));
    next.sOpenFire_DelayTime = f.time(S("DTPDelayTime"));
    next.sOpenFire_BasePriceType = f.listIndex(S("ComTbkBasePriceType"));
    next.sOpenFire_BandBreakType = f.listIndex(S("ComTbkBandBreakType"));
    next.sOpenFire_MultipleExOnSameTrend = f.ticked(S("chkTbkMultipleOrderInSameTrend")) ? -1 : 0;
    next.sOpenFire_BandLowPrice = basic::toInt32(*low);
    next.sOpenFire_BandHighPrice = basic::toInt32(*high);
    next.sOpenFire_BandPrice = f.checkValue(S("chkTbkBandPrice")) == 1 ? 1 : 0;
    const OpenFireParams& now = chart->openFire;
    // Only a change in what decides the breakout level or its direction counts as a change of
    // exits. New times, band prices or the multiple order flag alone pass false to the question
    // below.
    const bool exits = next.sOpenFire_BreakOutType != now.sOpenFire_BreakOutType ||
                       next.sOpenFire_EntryType != now.sOpenFire_EntryType ||
                       next.sOpenFire_EntryVal != now.sOpenFire_EntryVal ||
                       next.sOpenFire_BandBreakType != now.sOpenFire_BandBreakType ||
                       next.sOpenFire_BasePriceType != now.sOpenFire_BasePriceType;
    if (!d.exitsMayChange(exits)) return;

    // One choice drives both writes: the flag that says whether the common section is used, and
    // the name of the section that receives the form. They have to agree, because loadTimeBreakout
    // asks for the common section first and then reads the matching one.
    const bool common = f.optionValue(S("optTbkSetDefault"));
    if (!d.store(S("Strategy.ini"), S("Time Breakout"), S("Set Default"), common ? S("True") : S("False"))) return;
    if (!d.save(common ? S("Time Breakout") : TimeBreakoutChartStrategyName(chart->scrip.ScripID))) return;
    chart->openFire = next;
    f.setEnabled(S("CmdApply"), false);
    d.markApplied();
    if (common) d.inform(S("saved successfully."), S("Strategy sttings..."));
    else d.inform(S("Configured successfully."), S("Strategy settings..."));
    d.close();
}

// ===================== H/L, PHL and G/R Breakout =====================

void buildBreakout(CustomStrategyDialog& d) {
    // One frame serves several strategies, told apart by the dialog's strategy name. The captions
    // and values set here suit those with a target and a stop loss in percent; loadBreakout
    // changes them for PHL Breakout.
    StrategyParametersForm& f = d.form();
    FrameBuilder b(f, S("Frame_HLBreakout"), S("Breakout Strategy"));
    b.row(0).label(S("lblHLStrategyName"), S("Strategy Name"));
    DialogControl& name = b.text(S("txtHLStrategyName"), S("H/L Breakout"));
    name.locked = true;
    name.enabled = false;
    b.row(1).label(S("Label5(0)"), S("Target (%)"));
    b.text(S("txtHLtarget"), S("50"), KeyFilter::Decimal);
    b.row(2).label(S("Label6(0)"), S("Stop loss (%)"));
    b.text(S("txtHLstoploss"), S("50"), KeyFilter::Decimal);
    b.row(3).check(S("ChkHLApplyAllcharts"), S("Apply all charts"), S("Apply settings for all chart"));
    b.row(4).label(S("lblNote"),
                   S("Strategy Possibilities: Only 2 Trades in a stock          Order combinations: 1 Buy & 1 Sell"));
    b.row(5).button(S("cmdHLapply"), S("&Apply"));
    b.button(S("cmdHLCancel"), S("&Cancel"));
}

void loadBreakout(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const QString name = d.strategyName();
    const bool phl = name == QLatin1String("PHL Breakout");
    f.setText(S("txtHLStrategyName"), name);
    f.setVisible(S("lblNote"), name == QLatin1String("H/L Breakout"));
    // PHL Breakout uses the two boxes for an entry distance in points and a number of trades. The
    // second box and its label are hidden, yet the box is still filled and read, so the live
    // number of trades survives an Apply.
    if (phl) {
        f.setCaption(S("Label5(0)"), S("Entry (Point)?"));
        f.setCaption(S("Label6(0)"), S("No of Trade?"));
        f.setVisible(S("txtHLstoploss"), false);
        f.setVisible(S("Label6(0)"), false);
    }
    step([&] {
        const ChartWindow* chart = d.chart();
        if (!chart) return;
        const OpenFireParams& p = chart->openFire;
        if (phl) {
            f.setText(S("txtHLtarget"), numberText(double(p.sOpenFire_ThresholdPoint)));
            f.setText(S("txtHLstoploss"), numberText(double(p.sOpenFire_NoOfTrade)));
        } else {
            f.setText(S("txtHLtarget"), numberText(p.sOpenFire_TgtVal));
            f.setText(S("txtHLstoploss"), numberText(p.sOpenFire_SLVal));
        }
    });
    // When the section's values hold for all charts they replace the chart's own numbers filled in
    // above, so the page shows what the strategy will really run with. A missing stop loss reads
    // as 25 here, while the box itself is built with 50.
    if (!phl && storedForAllCharts(d, name, S("AllCharts"))) {
        // As the strategy reads them: the leading number of each text.
        const auto stored = [&](const QString& key, const QString& fallback) {
            return numberText(basic::leadingNumber(readStrategyKey(d.services().settings, name, key, fallback)));
        };
        f.setText(S("txtHLtarget"), stored(S("Target"), S("50")));
        f.setText(S("txtHLstoploss"), stored(S("StopLoss"), S("25")));
        f.setCheckValue(S("ChkHLApplyAllcharts"), 1);
    }
    // A last fallback for boxes that are still empty. A stored or live 0 is a text and not empty,
    // so it stays as it is.
    if (f.text(S("txtHLtarget")).isEmpty()) f.setText(S("txtHLtarget"), phl ? S("10") : S("50"));
    if (f.text(S("txtHLstoploss")).isEmpty()) f.setText(S("txtHLstoploss"), phl ? S("5") : S("50"));
    if (phl) settingsForAllCharts(f, S("ChkHLApplyAllcharts"));
}

// Reads the two boxes with the meaning that belongs to the strategy name shown on the page. PHL
// values end up as 32-bit integers and are limited to kLongMax; target and stop loss stay floating
// point and use the wider kPriceMax.
void applyBreakout(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const QString name = f.text(S("txtHLStrategyName"));
    const QString title = name + S("...");
    const bool phl = name == QLatin1String("PHL Breakout");
    const auto t = d.number(S("txtHLtarget"), phl ? S("Entry (Point)") : S("Target (%)"), 0,
                            phl ? kLongMax : kPriceMax);
    if (!t) return;
    const auto s = d.number(S("txtHLstoploss"), phl ? S("No of Trade") : S("Stop loss (%)"), 0,
                            phl ? kLongMax : kPriceMax);
    if (!s) return;
    // PHL needs an entry distance above 0 but accepts 0 trades. The other strategies need both
    // numbers above 0, since 0 lies within the range that the reads above allow.
    if (phl && *t <= 0) {
        d.warn(S("Invalid entry point."), title, S("txtHLtarget"));
        return;
    }
    if (!phl && (*t <= 0 || *s <= 0)) {
        d.warn(S("Invalid target & Stop loss."), title,
               *t < 10 ? S("txtHLtarget") : (*s < 10 ? S("txtHLstoploss") : QString()));
        return;
    }
    ChartWindow* chart = d.chartForApply();
    if (!chart) return;
    OpenFireParams next = chart->openFire;
    // Only the pair that belongs to this strategy is changed. The other pair keeps its live values
    // and so can't trigger the question about exits below.
    if (phl) {
        next.sOpenFire_ThresholdPoint = basic::toInt32(*t);
        next.sOpenFire_NoOfTrade = basic::toInt32(*s);
    } else {
        next.sOpenFire_TgtVal = *t;
        next.sOpenFire_SLVal = *s;
    }
    next.sOpenFire_EditPrice = -1;
    const OpenFireParams& now = chart->openFire;
    // The number of trades is left out of the comparison, so changing it alone doesn't count as a
    // change of exits.
    const bool exits = next.sOpenFire_TgtVal != now.sOpenFire_TgtVal || next.sOpenFire_SLVal != now.sOpenFire_SLVal ||
                       next.sOpenFire_ThresholdPoint != now.sOpenFire_ThresholdPoint;
    if (!d.exitsMayChange(exits)) return;
    const bool allCharts = f.ticked(S("ChkHLApplyAllcharts"));
    // Exactly one of these paths runs: ticked saves the whole form under the strategy's section,
    // unticked makes sure an earlier switch for all charts is off. Either failure returns before
    // the chart is changed.
    if (allCharts && !d.save(d.strategyName())) return;
    if (!allCharts && !storeForThisChartOnly(d, d.strategyName(), S("AllCharts"))) return;
    chart->openFire = next;
    d.markApplied();
    if (allCharts) {
        d.inform(phl ? S("Entry point save successfully.") : S("Target & Stoploss save successfully."), title);
    }
    d.close();
}

// ===================== Open Fire =====================

namespace {

// Only used to put together the tooltip of the visible type list. The order follows the open type:
// 1 and 2 are the candle types and 3 and 4 the ones with an editable price, as
// openFireOpenTypeRule treats them.
const char* const kOpenTypeParts[] = {"Market Open Price", "1st Candle H/L", "1st Candle H/L and follow SL",
                                      "Next Tick Price", "Custom Price"};

// Gives a percentage of the close as points with two decimals, or the fallback text when the close
// isn't above the given limit. A close of 1500 with a share of 0.25 gives 3.75; a close of 0 with
// a limit of 0 gives the fallback.
QString pointsOf(double close, double share, const char* fallback, double above) {
    return close > above ? numberText(basic::roundHalfEven(close / 100 * share, 2)) : S(fallback);
}

void openFireApplyAllRule(StrategyParametersForm& f) {
    // Settings can go to all charts only when target and stop loss are both of type 1, a
    // percentage. Any other type is prefilled in points from the last close of this one chart,
    // which wouldn't fit a chart at another price level.
    f.setEnabled(S("ChkApplyAllcharts"), f.listIndex(S("ComTgtType")) == 1 && f.listIndex(S("ComSlType")) == 1);
}

void openFireEntryRule(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const QString text = f.listIndex(S("ComEntryType")) == 1 ? S("0.25") : pointsOf(d.lastClose(), 0.25, "10", 0);
    f.setText(S("txtEntryPrice"), text);
    // The default is also kept as the remembered text, because open types 1 and 2 set the box to
    // 0. Going back to type 0 then restores it: 0.25 becomes 0 for type 1 and 0.25 again for type
    // 0.
    f.setRemembered(S("txtEntryPrice"), text);
}

void openFireTargetRule(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    // The limit of 1 means that a close of 1 or less gives the fixed target of 1 point, where a
    // plain percentage would be a cent or less. A close of 250 gives 2.5.
    f.setText(S("txtTgtPrice"), f.listIndex(S("ComTgtType")) == 1 ? S("1") : pointsOf(d.lastClose(), 1, "1", 1));
    openFireApplyAllRule(f);
}

void openFireStopLossRule(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    f.setText(S("txtSLPrice"), f.listIndex(S("ComSlType")) == 1 ? S("0.25") : pointsOf(d.lastClose(), 0.25, "0.25", 0));
    openFireApplyAllRule(f);
}

// Adapts the open price and entry inputs to the selected type, in three groups: a price set by
// hand (3 and 4), first candle levels (1 and 2), and the market open price, which also covers a
// list with nothing selected.
void openFireOpenTypeRule(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const int type = f.listIndex(S("comOpenType"));
    if (type == 3 || type == 4) {
        const double close = d.lastClose();
        // The last close is a starting point for the price. Without a positive close the box keeps
        // its text. This price belongs to one chart, which is why applying to all charts is
        // unticked and locked below.
        if (close > 0) f.setText(S("txtOpenPrice"), numberText(close));
        f.setEnabled(S("txtOpenPrice"), true);
        f.setCheckValue(S("ChkApplyAllcharts"), 0);
        f.setEnabled(S("ChkApplyAllcharts"), false);
        f.setEnabled(S("ComEntryType"), true);
        f.setEnabled(S("txtEntryPrice"), true);
    } else if (type == 1 || type == 2) {
        f.setText(S("txtOpenPrice"), S("0"));
        f.setEnabled(S("txtOpenPrice"), false);
        f.setEnabled(S("ChkApplyAllcharts"), true);
        f.setEnabled(S("ComEntryType"), false);
        f.setEnabled(S("txtEntryPrice"), false);
        // The candle's high and low serve as the levels here, so no entry distance applies.
        // Writing 0 rather than just locking the box matters, because applyOpenFire reads the text
        // whether or not the box is enabled.
        f.setText(S("txtEntryPrice"), S("0"));
        f.setText(S("txtOldEntryPrice"), S("0"));
    } else {
        f.setText(S("txtOpenPrice"), S("0"));
        f.setEnabled(S("txtOpenPrice"), false);
        f.setEnabled(S("ChkApplyAllcharts"), true);
        f.setEnabled(S("ComEntryType"), true);
        f.setEnabled(S("txtEntryPrice"), true);
        // Undoes the zeros that types 1 and 2 leave behind. The entry text was remembered by
        // openFireEntryRule, the old value by loadOpenFire.
        f.setText(S("txtEntryPrice"), f.at(S("txtEntryPrice")).remembered);
        f.setText(S("txtOldEntryPrice"), f.at(S("txtOldEntryPrice")).remembered);
    }
}

}  // namespace

void buildOpenFire(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    FrameBuilder b(f, S("Frame_Custom"), S("Open Fire Strategy"));
    b.row(0).label(S("lblOpenType"), S("Strategy Type:"));
    b.list(S("ComOpenTypeAct"), {});
    // As on the Time Breakout page, the hidden list holds the real selection and the visible one
    // forwards its text to it. loadOpenFire copies the entries across so that the texts match.
    b.storedList(S("comOpenType")).visible = false;
    b.row(1).label(S("lblOpenPrice"), S("Open Price:"));
    b.text(S("txtOldOpenPrice"), S("0"), KeyFilter::Any, S("Straegy open price")).enabled = false;
    b.text(S("txtOpenPrice"), S(""), KeyFilter::Any, S("Open price"));
    b.row(2).label(S("lblEntry"), S("Entry (+/-):"));
    b.text(S("txtOldEntryPrice"), S("0"), KeyFilter::Any, S("Straegy entry value in (+/-)")).enabled = false;
    b.storedList(S("ComEntryType"), S("Set entry price in Point or % (0.25)"));
    b.text(S("txtEntryPrice"), S("10"), KeyFilter::Any, S("Order entry price"));
    b.row(3).label(S("lblTarget"), S("Target:"));
    b.text(S("txtOldTgtPrice"), S("0"), KeyFilter::Any, S("Straegy target value")).enabled = false;
    b.storedList(S("ComTgtType"), S("Set target price Point or % (1)"));
    b.text(S("txtTgtPrice"), S("50"), KeyFilter::Any, S("Order target price"));
    b.row(4).label(S("lblStopLoss"), S("Stop Loss:"));
    b.text(S("txtOldSLPrice"), S("0"), KeyFilter::Any, S("Straegy stoploss value")).enabled = false;
    b.storedList(S("ComSlType"), S("Set stoploss in Point or % (0.5)"));
    b.text(S("txtSLPrice"), S("25"), KeyFilter::Any, S("Order stoploss price"));
    b.row(5).label(S("lblColours"), S("Color (Up/Down):"));
    b.colour(S("cPickerUp"), 49152, S("Entry up line color"));
    b.colour(S("cPickerDown"), 255, S("Entry down line color"));
    b.colour(S("cPickerOpenLine"), 65535, S("Open Line color"));
    b.row(6).check(S("ChkApplyAllcharts"), S("Apply all charts"), S("Apply settings for all chart"));
    b.button(S("CmdApplyOpenFire"), S("&Apply"), S("Apply strategy"));
    b.button(S("cmdCancelUser"), S("&Cancel"), S("Cancel strategy"));

    f.onClick(S("ComOpenTypeAct"), [&f] { f.setListText(S("comOpenType"), f.listText(S("ComOpenTypeAct"))); });
    f.onClick(S("comOpenType"), [&d] { openFireOpenTypeRule(d); });
    f.onClick(S("ComEntryType"), [&d] { openFireEntryRule(d); });
    f.onClick(S("ComTgtType"), [&d] { openFireTargetRule(d); });
    f.onClick(S("ComSlType"), [&d] { openFireStopLossRule(d); });
}

// Loads the stored section first and then lays the chart's live types over it. The live values go
// into the disabled \"old\" boxes for comparison with what the user enters.
void loadOpenFire(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    GetCustomStrategy(d.services().settings, S("Open Fire Strategy"), f);
    const ChartWindow* chart = d.chart();
    // Without a chart or a positive last close there are no usable live values, so the reference
    // boxes and the open price are set to 0 and the remaining controls keep what the stored
    // section gave them.
    if (chart && d.lastClose() > 0) {
        const OpenFireParams& p = chart->openFire;
        step([&] { f.setListIndex(S("ComEntryType"), p.sOpenFire_EntryType); });
        step([&] { f.setListIndex(S("ComTgtType"), p.sOpenFire_TgtType); });
        step([&] { f.setListIndex(S("ComSlType"), p.sOpenFire_SLType); });
        f.setText(S("txtOldOpenPrice"), numberText(p.sOpenFire_OpenPrice));
        f.setText(S("txtOldEntryPrice"), numberText(p.sOpenFire_EntryVal));
        f.setRemembered(S("txtOldEntryPrice"), numberText(p.sOpenFire_EntryVal));
        f.setText(S("txtOldSLPrice"), numberText(p.sOpenFire_SLVal));
        f.setText(S("txtOldTgtPrice"), numberText(p.sOpenFire_TgtVal));
    } else {
        for (const char* c : {"txtOpenPrice", "txtOldOpenPrice", "txtOldEntryPrice", "txtOldTgtPrice", "txtOldSLPrice"})
            f.setText(S(c), S("0"));
    }
    const QStringList names = f.at(S("comOpenType")).entries;
    f.setEntries(S("ComOpenTypeAct"), names);
    QString tooltip = S("| ") + S(kOpenTypeParts[0]);
    for (int i = 1; i < 5; ++i) tooltip += S(" | ") + S(kOpenTypeParts[i]);
    f.setTooltip(S("ComOpenTypeAct"), tooltip);
    // The rule is called directly and last, because it may rewrite the open price and entry boxes
    // filled above. Running it earlier would let the load put back values that the selected type
    // doesn't use.
    step([&] {
        const int type = f.listIndex(S("comOpenType"));
        if (type >= 0) f.setListIndex(S("ComOpenTypeAct"), type);
        openFireOpenTypeRule(d);
    });
}

void applyOpenFire(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    // An empty entry, target or stop loss ends the Apply without a message. An empty open price is
    // allowed and counts as 0.
    if (f.text(S("txtEntryPrice")).isEmpty() || f.text(S("txtTgtPrice")).isEmpty() ||
        f.text(S("txtSLPrice")).isEmpty())
        return;
    double open = 0;
    if (!f.text(S("txtOpenPrice")).isEmpty()) {
        const auto v = d.number(S("txtOpenPrice"), S("Open Price"), 0, kPriceMax);
        if (!v) return;
        open = *v;
    }
    const auto entry = d.number(S("txtEntryPrice"), S("Entry (+/-)"), 0, kPriceMax);
    if (!entry) return;
    const auto target = d.number(S("txtTgtPrice"), S("Target"), 0, kPriceMax);
    if (!target) return;
    const auto stopLoss = d.number(S("txtSLPrice"), S("Stop Loss"), 0, kPriceMax);
    if (!stopLoss) return;
    ChartWindow* chart = d.chartForApply();
    if (!chart) return;

    OpenFireParams next = chart->openFire;
    // A list with nothing selected gives -1, which std::max turns into type 0; the same holds for
    // the three types below.
    next.sOpenFire_OpenType = std::max(0, f.listIndex(S("comOpenType")));
    next.sOpenFire_EntryType = std::max(0, f.listIndex(S("ComEntryType")));
    next.sOpenFire_TgtType = std::max(0, f.listIndex(S("ComTgtType")));
    next.sOpenFire_SLType = std::max(0, f.listIndex(S("ComSlType")));
    next.sOpenFire_OpenPrice = open;
    next.sOpenFire_EntryVal = *entry;
    next.sOpenFire_SLVal = *stopLoss;
    next.sOpenFire_TgtVal = *target;
    next.sOpenFire_BandUpColor = f.color(S("cPickerUp"));
    next.sOpenFire_BandDownColor = f.color(S("cPickerDown"));

    // Open Fire trades with its own target and stop loss per order: the robot's dynamic exits go
    // off and the per-order profit and risk exits on, for every position the robot holds.
    RobotSettings& robot = d.services().robotSettings;
    const OpenFireParams& now = chart->openFire;
    // True when any of the robot's settings differs from the state written further down. If the
    // robot is already in that state, only a changed target or stop loss, in type or value, counts
    // as a change of exits; a new entry value or open price doesn't.
    const bool robotChanges = robot.DynamicTargetOn || robot.TrailingStopLossOn || robot.DynamicExitOn ||
                              !robot.OrderProfitOn || !robot.OrderRiskOn || robot.OrderProfitType != 1 ||
                              robot.OrderRiskType != 1;
    const bool exits = robotChanges || next.sOpenFire_TgtType != now.sOpenFire_TgtType ||
                       next.sOpenFire_SLType != now.sOpenFire_SLType || next.sOpenFire_TgtVal != now.sOpenFire_TgtVal ||
                       next.sOpenFire_SLVal != now.sOpenFire_SLVal;
    if (!d.exitsMayChange(exits)) return;

    const std::pair<const char*, const char*> robotKeys[] = {{"TRADE SETTING", "Dynamic Target"},
                                                             {"TRADE SETTING", "Trial Stoploss"},
                                                             {"TRADE SETTING", "Dynamic Exit"},
                                                             {"P/L SETTINGS", "PerOrderProfit"},
                                                             {"P/L SETTINGS", "PerOrderRisk"}};
    // The counter ties each value to the order of the table: the first three keys, the dynamic
    // exits, are stored as 0 and the last two, the per-order exits, as 1. A key inserted in the
    // table shifts this boundary, so the 3 has to move with it.
    int k = 0;
    for (const auto& [section, key] : robotKeys) {
        if (!d.store(S("Robotic.ini"), S(section), S(key), k++ < 3 ? S("0") : S("1"))) return;
    }
    if (!d.save(S("Open Fire Strategy"))) return;
    // The settings in memory follow only after every key and the form have been written, so a
    // failed write leaves the running robot as it was.
    robot.DynamicTargetOn = false;
    robot.TrailingStopLossOn = false;
    robot.DynamicExitOn = false;
    robot.OrderProfitOn = true;
    robot.OrderRiskOn = true;
    robot.OrderProfitType = 1;
    robot.OrderRiskType = 1;
    // The callback is optional. It runs once all the fields above are set, so a listener sees the
    // complete new state and not a mix of old and new exits.
    if (d.services().robotSettingsChanged) d.services().robotSettingsChanged();
    chart->openFire = next;
    d.markApplied();
    d.inform(S("Strategy apply successfully."), S("Custom Strategy..."));
    d.close();
}

// ===================== ORG Candle =====================

void buildOrgCandle(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    FrameBuilder b(f, S("Frame_ORGCandle"), S(""));
    b.row(0).label(S("lblORGName"), S("Strategy Name"));
    DialogControl& name = b.text(S("txtORGStrategyName"), S("ORG Candle"));
    name.locked = true;
    name.enabled = false;
    b.row(1).label(S("lblORGEntry"), S("Entry (Point or %)"));
    b.storedList(S("cboORGEntryType"), S("Entry price in Point or % (0.25)"));
    b.text(S("txtORGEntryPoint"), S("10"), KeyFilter::Decimal, S("Entry Buffer Price?"));
    b.row(2).label(S("lblORGThreshold"), S("Entry Max Threshold:"));
    b.storedList(S("cboORGEntryThresholdType"), S("Entry max threshold price in Point or % (0.25)"));
    b.text(S("txtORGEntryThresholdPoint"), S("20"), KeyFilter::Decimal,
           S("In this candle, trading should be avoided if the maximum threshold value is reached."));
    b.row(3).label(S("lblORGEntryTime"), S("Entry Threshold Time:"));
    b.time(S("DTPORGEntryTime"), S("mm:ss"), S("The time to enter a trade after the candle opens"));
    b.row(4).label(S("lblORGExitTime"), S("Exit Threshold Time:"));
    b.time(S("DTPORGExitTime"), S("mm:ss"), S("The time to exit the trade before the candlestick closes"));
    b.row(5).label(S("lblORGNoOfTrade"), S("No of Trade?"));
    b.text(S("txtORGNoOfTrade"), S("5"), KeyFilter::Decimal, S("The number of trades (buy/sell) in each candle."));
    b.row(6).label(S("lblORGExitType"), S("Exit Type: On Exit?"));
    b.storedList(S("cboORGExitType"), S("Exit before candle closed / Exit in trend reversal"));
    b.row(7).check(S("ChkOGRApplyAll"), S("Apply all charts"), S("Apply settings for all chart!"));
    b.button(S("cmdORGApply"), S("&Apply"), S("Click to apply!"));
    b.button(S("cmdORGCancel"), S("&Cancel"), S("Click to Cancel!"));
    // The exit time counts only for exit type 0, leaving before the candle closes. For any other
    // choice, or none, the picker is locked but keeps its value.
    f.onClick(S("cboORGExitType"),
              [&f] { f.setEnabled(S("DTPORGExitTime"), f.listIndex(S("cboORGExitType")) == 0); });
}

// Starts from the chart's live values, fills in times that are missing, and then lets the stored
// section replace them when it holds for all charts or when the entry value is 0. The tick box is
// set at the very end, so it shows the stored switch whatever the section load did to it.
void loadOrgCandle(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    if (const ChartWindow* chart = d.chart()) {
        const OhOlParams& p = chart->ohol;
        step([&] { f.setListIndex(S("cboORGEntryType"), p.sOHOL_EntryType); });
        f.setText(S("txtORGEntryPoint"), numberText(p.sOHOL_EntryVal));
        f.setText(S("txtORGNoOfTrade"), numberText(double(p.sOHOL_NoOfTrade)));
        step([&] { f.setListIndex(S("cboORGEntryThresholdType"), p.sOHOL_EntryThresholdType); });
        f.setText(S("txtORGEntryThresholdPoint"), numberText(p.sOHOL_EntryThresholdVal));
        f.setTime(S("DTPORGEntryTime"), p.sOHOL_EntryTime);
        f.setTime(S("DTPORGExitTime"), p.sOHOL_ExitTime);
        step([&] { f.setListIndex(S("cboORGExitType"), p.sOHOL_ExitType); });
        const std::int32_t interval = chart->requests.ChartInterval;
        // A time of zero counts as not set and gets a default that suits the candle length: 10
        // seconds for an interval of 1, one minute for 15, and 30 seconds for the others. Only the
        // time part is compared, so a date in the value doesn't hide a missing time.
        const QString fallback = interval == 1 ? S("00:00:10") : interval == 15 ? S("00:01:00") : S("00:00:30");
        for (const char* picker : {"DTPORGEntryTime", "DTPORGExitTime"}) {
            if (dt::timePart(f.time(S(picker))) == 0) f.setTime(S(picker), *dt::parseTime(fallback));
        }
    }
    const bool forAllCharts = storedForAllCharts(d, S("ORG Candle"), S("Set Default"));
    // An entry value of 0 is taken as a chart that hasn't been configured yet, since
    // applyOrgCandle never stores 0. Such a chart gets the section's values, but they are cleaned
    // up below only when they apply to all charts.
    if (forAllCharts || basic::leadingNumber(f.text(S("txtORGEntryPoint"))) == 0)
        GetCustomStrategy(d.services().settings, S("ORG Candle"), f);
    if (forAllCharts) {
        // The stored texts as every chart's run reads them: leading numbers, the trades whole.
        for (const char* box : {"txtORGEntryPoint", "txtORGEntryThresholdPoint"})
            f.setText(S(box), numberText(basic::leadingNumber(f.text(S(box)))));
        // Halves are rounded to the even neighbour, so a stored 2.5 shows as 2 trades and 3.5 as
        // 4.
        f.setText(S("txtORGNoOfTrade"),
                  numberText(basic::roundHalfEven(basic::leadingNumber(f.text(S("txtORGNoOfTrade"))))));
    }
    // The last resort when neither the chart nor the section gave an entry value, so the page
    // doesn't open with a number that its own Apply would refuse.
    if (basic::leadingNumber(f.text(S("txtORGEntryPoint"))) == 0) f.setText(S("txtORGEntryPoint"), S("5"));
    f.setCheckValue(S("ChkOGRApplyAll"), forAllCharts ? 1 : 0);
}

void applyOrgCandle(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const QString title = f.text(S("txtORGStrategyName")) + S("...");
    const auto entry = d.number(S("txtORGEntryPoint"), S("Entry (Point or %)"), 0, kPriceMax);
    if (!entry) return;
    // The read above allows 0, but loadOrgCandle treats 0 as not configured, so it is refused
    // here. A threshold or a number of trades of 0 is accepted.
    if (*entry <= 0) {
        d.warn(S("Invalid Entry & Exit value."), title, S("txtORGEntryPoint"));
        return;
    }
    const auto threshold = d.number(S("txtORGEntryThresholdPoint"), S("Entry Max Threshold"), 0, kPriceMax);
    if (!threshold) return;
    const auto trades = d.number(S("txtORGNoOfTrade"), S("No of Trade"), 0, kLongMax);
    if (!trades) return;
    ChartWindow* chart = d.chartForApply();
    if (!chart) return;
    OhOlParams next = chart->ohol;
    next.sOHOL_EntryType = std::max(0, f.listIndex(S("cboORGEntryType")));
    next.sOHOL_EntryVal = *entry;
    next.sOHOL_NoOfTrade = basic::toInt32(*trades);
    next.sOHOL_EntryThresholdType = std::max(0, f.listIndex(S("cboORGEntryThresholdType")));
    next.sOHOL_EntryThresholdVal = *threshold;
    // Only the time of day is kept, so a date carried by the picker's value doesn't end up in the
    // parameters.
    next.sOHOL_EntryTime = dt::timePart(f.time(S("DTPORGEntryTime")));
    next.sOHOL_ExitTime = dt::timePart(f.time(S("DTPORGExitTime")));
    next.sOHOL_ExitType = std::max(0, f.listIndex(S("cboORGExitType")));
    const OhOlParams& now = chart->ohol;
    // Only the exit time and exit type affect positions that are already open. Entry values,
    // thresholds and the number of trades can change without the question being raised.
    if (!d.exitsMayChange(next.sOHOL_ExitTime != now.sOHOL_ExitTime || next.sOHOL_ExitType != now.sOHOL_ExitType))
        return;
    const bool allCharts = f.ticked(S("ChkOGRApplyAll"));
    // Ticked stores the form in the section, unticked switches off an earlier setting for all
    // charts. Without the second step the next load would show the section's values again instead
    // of the ones applied to this chart.
    if (allCharts && !d.save(S("ORG Candle"))) return;
    if (!allCharts && !storeForThisChartOnly(d, S("ORG Candle"), S("Set Default"))) return;
    chart->ohol = next;
    d.markApplied();
    if (allCharts) d.inform(S("Entry & Exit save successfully."), title);
    d.close();
}

}  // namespace zentor::params::frames
