// The frames of the option strategies: Option Spreads (with its "Pair Strategy" button, which opens
// the base strategy's frame in a second dialog) and Swing Reversal (with the option-leg pairing and
// the reset of the strategy's running state).

#include "chart/window/ChartWindow.h"
#include "platform/Basic.h"
#include "settings_store/MdlSettings.h"
#include "strategies/parameters/FrameLimits.h"
#include "strategies/parameters/FrameRules.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor::params::frames {

namespace {

// Drives two strategy dialogs through the same cycle: a build function creates the controls and
// hooks up their click rules, a load function fills them, and an apply function writes them back.
// Controls are reached by name through the form, so loading and applying need the build step to
// have run. Applying checks the input first, edits a copy of the chart's settings, passes the exit
// check and the save, and only then changes the chart. The swing half also keeps two trade manager
// entries linked to each other by id, and updates the partner's entry and chart along with its
// own.
QString box(int i) { return S("txtOptionsType(%1)").arg(i); }

// ===================== Option Spreads =====================

void adjustmentRule(StrategyParametersForm& f) {
    // The tick decides whether the adjustment controls can be used. Enabled and locked are
    // separate states, so both are set for boxes 3 and 4: ticked gives enabled and unlocked,
    // unticked gives disabled and locked.
    const bool on = f.ticked(S("chkOptStrategyAdjestment"));
    for (const char* c : {"cboOptStrategButterflyProAdjType", "cboOptStrategyPairStgyAct"}) f.setEnabled(S(c), on);
    for (int i : {3, 4}) {
        f.setEnabled(box(i), on);
        f.setLocked(box(i), !on);
    }
}

void adjustmentTypeRule(StrategyParametersForm& f) {
    // Acts only on entry 0, the single entry buildOptionSpreads puts in this list; with nothing
    // selected the form stays as it is. Box 4 is opened here without looking at the adjustment
    // tick, so layoutOptionSpreads calls adjustmentRule afterwards to close it again when the tick
    // is off.
    if (f.listIndex(S("cboOptStrategButterflyProAdjType")) == 0) {
        f.setEnabled(box(4), true);
        f.setLocked(box(4), false);
        f.setTooltip(box(4), S("Adjusted premium price in (%)"));
        f.setVisible(S("lblStrategyName(8)"), true);
        f.setCaption(S("lblStrategyName(8)"), S("Adjustment (%)"));
        f.setCaption(S("lblOptStrategyTgtSL"), S("Pair Strategies"));
        f.setVisible(S("cboOptStrategyPairStgyAct"), true);
        const bool on = f.ticked(S("chkOptStrategyAdjestment"));
        f.setEnabled(S("cboOptStrategyPairStgyAct"), on);
        f.setEnabled(S("cboOptStrategButterflyProAdjType"), on);
        f.setVisible(S("cmdSubStrategy"), true);
        // The pair button takes over as default button here, replacing the Apply button that
        // layoutOptionSpreads set just before calling this rule.
        f.defaultButton = S("cmdSubStrategy");
        f.setTooltip(S("cboOptStrategButterflyProAdjType"), S("Measuring Risk? Delta in strategy based"));
    }
}

void setVisible(StrategyParametersForm& f, std::initializer_list<const char*> names, bool visible) {
    for (const char* n : names) f.setVisible(S(n), visible);
}

// Rearranges the whole frame for the selected strategy type. It reads the hidden list
// cboOptStrategyType, so that list must already hold the new choice. Several controls share a row
// and only some are shown at a time, which is why each branch sets both what appears and what
// disappears. An index of -1 gets the general captions and matches none of the branches below.
void layoutOptionSpreads(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const int t = f.listIndex(S("cboOptStrategyType"));
    // Returns captions and boxes to the common state before the branch for the type adjusts them.
    // Type 1 is left out because its boxes hold typed prices, which the "Automatic" text would
    // overwrite.
    if (t != 1) {
        f.setCaption(S("lblStrategyName(4)"), S("Strick Price"));
        f.setCaption(S("lblStrategyName(5)"), S("Buy / Sell"));
        f.setCaption(S("lblOptStrategySLReversalPoint"), S("Initialize Time"));
        f.setCaption(S("lblOptStrategyQtyAdjustment"), S("Qtr Adjustment"));
        f.setVisible(S("lblOptStrategyQtyAdjustment"), true);
        f.setCaption(S("lblOptStrategyTgtSL"), S("Target & SL"));
        f.setCaption(S("lblStrategyName(8)"), S("Intelligent (AI)"));
        setVisible(f, {"chkOptStrategyAdjestment", "cboOptStrategButterflyProAdjType", "cboOptStrategySpreadType"},
                   false);
        for (int i = 0; i < 6; ++i) {
            f.setEnabled(box(i), false);
            f.setLocked(box(i), true);
            f.setText(box(i), S("Automatic"));
        }
    }
    // Types 0, 1 and 2 share this base layout with boxes 0 to 3 showing. Type 1 then changes it
    // further in the nested block, so that block has to come last.
    if (t >= 0 && t <= 2) {
        setVisible(f,
                   {"cboOptStrategyStrickPrcType", "cboOptStrategyOrdDirection", "cboOptStrategySLReversalType",
                    "txtOptStrategySLReversalPoint", "DTPOptStrategyEntryTime", "txtOptStrategyStrickPrcPremium",
                    "chkOptStrategyTrailSLReversalPoint"},
                   false);
        f.setVisible(S("lblOptStrategySLReversalPoint"), true);
        f.setCaption(S("lblOptStrategySLReversalPoint"), S("Initialize Time"));
        f.setCaption(S("lblOptStrategyQtyAdjustment"), S("Qty Adjustment"));
        for (int i = 0; i < 6; ++i) f.setVisible(box(i), i <= 3);
        setVisible(f, {"lblOptStrategyTgtSL", "lblStrategyName(8)", "cboOptStrategyPairStgyAct", "cmdSubStrategy",
                       "chkOptionsMirrorInvert"},
                   false);
        // The mirror tick is cleared along with hiding its box, because applyOptionSpreads stores
        // the tick whether or not it can be seen. Of the types handled here, only type 5 shows the
        // box and keeps its tick.
        f.setCheckValue(S("chkOptionsMirrorInvert"), 0);
        f.defaultButton = S("cmdOptApply");
        f.setVisible(S("PicOptionIsBand"), true);
        if (t == 1) {
            f.setCaption(S("lblStrategyName(4)"), S("Spread Type"));
            f.setCaption(S("lblStrategyName(5)"), S("Sell CE/PE"));
            f.setCaption(S("lblOptStrategySLReversalPoint"), S("Buy CE/PE"));
            f.setCaption(S("lblOptStrategyQtyAdjustment"), S("Adjustment (+/-)"));
            f.setCaption(S("lblOptStrategyTgtSL"), S("Adjustment (+/-)"));
            setVisible(f, {"cboOptStrategySpreadType", "lblOptStrategyTgtSL", "chkOptStrategyAdjestment",
                           "cboOptStrategButterflyProAdjType"},
                       true);
            f.setVisible(S("lblOptStrategyQtyAdjustment"), false);
            // Type 1 uses three boxes: 1 for the sell price, 2 for the buy price and 4 for the
            // adjustment. Boxes 0, 3 and 5 are hidden and disabled. These are the same three boxes
            // that loadOptionSpreads fills and applyOptionSpreads checks.
            for (int i = 0; i < 6; ++i) {
                const bool shown = i == 1 || i == 2 || i == 4;
                f.setVisible(box(i), shown);
                f.setEnabled(box(i), shown);
                f.setLocked(box(i), i == 5);
            }
            // The prices come from the chart each time type 1 is laid out, so values typed but not
            // applied are replaced when the user picks another type and returns. Without a chart
            // the boxes keep their text.
            if (const ChartWindow* chart = d.chart()) {
                const OptionSpreadParams& p = chart->optionSpreads;
                step([&] { f.setListIndex(S("cboOptStrategySpreadType"), p.aOptionButterflyProSpreadType); });
                step([&] { f.setCheckValue(S("chkOptStrategyAdjestment"), p.aOptionButterflyAdjestment); });
                f.setText(box(1), numberText(p.aOptionButterflyShortPrice));
                f.setText(box(2), numberText(p.aOptionButterflyLongPrice));
                f.setText(box(4), numberText(p.aOptionButterflyAdjestmentPrc));
            }
            step([&] { f.setListIndex(S("cboOptStrategButterflyProAdjType"), 0); });
            // The order matters. adjustmentTypeRule opens box 4 regardless of the tick, and
            // adjustmentRule then sets boxes 3 and 4 by the tick. With the adjustment unticked,
            // box 4 therefore ends up visible but disabled and locked; in the reverse order it
            // would stay editable.
            adjustmentTypeRule(f);
            adjustmentRule(f);
        }
    } else if (t == 3) {
        setVisible(f,
                   {"cboOptStrategyStrickPrcType", "cboOptStrategySLReversalType", "txtOptStrategySLReversalPoint",
                    "DTPOptStrategyEntryTime", "txtOptStrategyStrickPrcPremium", "chkOptStrategyTrailSLReversalPoint",
                    "cboOptStrategyPairStgyAct", "cmdSubStrategy", "chkOptionsMirrorInvert", "PicOptionIsBand"},
                   false);
        f.setVisible(S("cboOptStrategyOrdDirection"), true);
        // Type 3 has a fixed order direction: entry 0 is selected and the list disabled, so
        // applyOptionSpreads stores 0 for it. The list shares its row with box 1, which is the one
        // box hidden below.
        f.setListIndex(S("cboOptStrategyOrdDirection"), 0);
        f.setEnabled(S("cboOptStrategyOrdDirection"), false);
        for (int i = 0; i < 6; ++i) f.setVisible(box(i), i != 1);
        f.setCaption(S("lblOptStrategySLReversalPoint"), S("Initialize Time"));
        f.setVisible(S("lblOptStrategySLReversalPoint"), true);
        f.setCaption(S("lblOptStrategyQtyAdjustment"), S("Quantity"));
        setVisible(f, {"lblOptStrategyTgtSL", "lblStrategyName(8)"}, true);
        f.setCheckValue(S("chkOptionsMirrorInvert"), 0);
        f.defaultButton = S("cmdOptApply");
    } else if (t == 4 || t == 5) {
        setVisible(f,
                   {"cboOptStrategyStrickPrcType", "cboOptStrategyOrdDirection", "cboOptStrategySLReversalType",
                    "txtOptStrategyStrickPrcPremium", "lblOptStrategySLReversalPoint",
                    "chkOptStrategyTrailSLReversalPoint"},
                   true);
        // Type 3 disables this list, so it has to be enabled again when the user moves on to type
        // 4 or 5.
        f.setEnabled(S("cboOptStrategyOrdDirection"), true);
        f.setCaption(S("lblOptStrategySLReversalPoint"), S("U/D Band"));
        for (int i = 0; i < 6; ++i) f.setVisible(box(i), false);
        setVisible(f, {"lblOptStrategyQtyAdjustment", "lblOptStrategyTgtSL", "lblStrategyName(8)"}, false);
        // Only type 4 with band type 2 works from a time of day, so it shows the time control in
        // place of the number box. Type 4 with band type 0 or 1 shows the number box, as does type
        // 5 until its own block hides both.
        const bool candle = t == 4 && f.listIndex(S("cboOptStrategySLReversalType")) == 2;
        f.setVisible(S("txtOptStrategySLReversalPoint"), !candle);
        f.setVisible(S("DTPOptStrategyEntryTime"), candle);
        if (t == 5) {
            // Type 5 fixes the band type at entry 1 and hides its controls. The hiding comes after
            // the selection because bandTypeRule, the click rule of this list, shows the number
            // box for entry 1.
            f.setListIndex(S("cboOptStrategySLReversalType"), 1);
            f.setVisible(S("cboOptStrategyPairStgyAct"), true);
            f.setEnabled(S("cboOptStrategyPairStgyAct"), true);
            f.setVisible(S("chkOptionsMirrorInvert"), true);
            f.setCaption(S("lblOptStrategySLReversalPoint"), S("Pair Strategies"));
            setVisible(f, {"cboOptStrategySLReversalType", "chkOptStrategyTrailSLReversalPoint",
                           "txtOptStrategySLReversalPoint", "DTPOptStrategyEntryTime"},
                       false);
            f.setVisible(S("cmdSubStrategy"), true);
            f.defaultButton = S("cmdSubStrategy");
        } else {
            setVisible(f, {"cboOptStrategyPairStgyAct", "chkOptionsMirrorInvert", "cmdSubStrategy"}, false);
            f.setCheckValue(S("chkOptionsMirrorInvert"), 0);
            f.defaultButton = S("cmdOptApply");
        }
    }
}

// The premium box can be used only with strike type 3. On switching to it, a premium that reads as
// 0 gets a starting value: 300 with order direction 1, otherwise 200. A premium such as 150 is
// kept.
void strikeTypeRule(StrategyParametersForm& f) {
    if (f.listIndex(S("cboOptStrategyStrickPrcType")) == 3) {
        f.setEnabled(S("txtOptStrategyStrickPrcPremium"), true);
        if (basic::leadingNumber(f.text(S("txtOptStrategyStrickPrcPremium"))) == 0)
            f.setText(S("txtOptStrategyStrickPrcPremium"),
                      f.listIndex(S("cboOptStrategyOrdDirection")) == 1 ? S("300") : S("200"));
    } else {
        f.setEnabled(S("txtOptStrategyStrickPrcPremium"), false);
    }
}

// Band type 2 replaces the number box with the time control and rules out trailing, so the
// trailing tick is cleared and disabled. For other band types the tick is taken from the chart's
// stored settings, not from what was ticked before the switch; without a chart it stays as it is.
void bandTypeRule(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    if (f.listIndex(S("cboOptStrategySLReversalType")) == 2) {
        f.setVisible(S("DTPOptStrategyEntryTime"), true);
        f.setVisible(S("txtOptStrategySLReversalPoint"), false);
        f.setEnabled(S("chkOptStrategyTrailSLReversalPoint"), false);
        f.setCheckValue(S("chkOptStrategyTrailSLReversalPoint"), 0);
    } else {
        f.setVisible(S("DTPOptStrategyEntryTime"), false);
        f.setVisible(S("txtOptStrategySLReversalPoint"), true);
        f.setEnabled(S("chkOptStrategyTrailSLReversalPoint"), true);
        if (const ChartWindow* chart = d.chart())
            step([&] {
                f.setCheckValue(S("chkOptStrategyTrailSLReversalPoint"), chart->optionSpreads.aOptionTrailSLReversalPoint);
            });
    }
}

// Carries the choice from the visible pair list to the hidden cboOptStrategyPairStgy, which
// applyOptionSpreads and pairStrategy read. The match is by text, so the two lists need not have
// their entries in the same order. If the hidden list ends up with no text, the button keeps its
// old caption.
void pairListRule(StrategyParametersForm& f) {
    step([&] { f.setListText(S("cboOptStrategyPairStgy"), f.listText(S("cboOptStrategyPairStgyAct"))); });
    const QString pair = f.listText(S("cboOptStrategyPairStgy"));
    if (pair.isEmpty()) return;
    f.setCaption(S("cmdSubStrategy"), pair);
    f.setTooltip(S("cmdSubStrategy"), S("Click to Customize ") + pair);
    f.setTooltip(S("cboOptStrategyPairStgyAct"), S("Option Spreas <==> ") + pair);
}

}  // namespace

// Creates the controls and the rules that tie them together; loadOptionSpreads fills them
// afterwards. Controls for different strategy types are placed on the same row, mostly starting
// hidden, and layoutOptionSpreads picks which of them show.
void buildOptionSpreads(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    FrameBuilder b(f, S("Frame_OptionSpreads"), S("Option Spreads"));
    b.row(0).label(S("lblStrategyName(3)"), S("Strategy Name"));
    b.text(S("txtOptionSpreads"), S("Option Spreads")).locked = true;
    b.row(1).label(S("lblStrategyType(11)"), S("Strategy Type"));
    b.list(S("cboOptStrategyTypeAct"), {});
    // This hidden list holds the strategy type that the layout, loading and applying work with.
    // The user picks from cboOptStrategyTypeAct, whose click handler copies the choice here. The
    // two pair lists further down are split in the same way.
    b.storedList(S("cboOptStrategyType")).visible = false;
    b.row(2).label(S("lblStrategyName(4)"), S("Strick Price"));
    b.text(box(0), S(""));
    b.storedList(S("cboOptStrategyStrickPrcType"), S("Strick Price Type? ITM/ATM/OTM/CUSTOM")).visible = false;
    b.text(S("txtOptStrategyStrickPrcPremium"), S("300"), KeyFilter::Decimal, S("Strick Premium amount?")).visible =
        false;
    b.storedList(S("cboOptStrategySpreadType"), S("Butterfly Spread Type?")).visible = false;
    b.row(3).label(S("lblStrategyName(5)"), S("Buy / Sell"));
    b.text(box(1), S(""));
    b.storedList(S("cboOptStrategyOrdDirection"), S("Order Direction? BUY/SELL")).visible = false;
    b.picture(S("PicOptionIsBand"));
    b.row(4).label(S("lblOptStrategySLReversalPoint"), S("U/D band")).visible = false;
    b.text(box(2), S(""));
    b.storedList(S("cboOptStrategySLReversalType"), S("U/D band (% or point)"));
    b.text(S("txtOptStrategySLReversalPoint"), S("15"), KeyFilter::Decimal, S("U/D band (% or Point)")).visible = false;
    b.time(S("DTPOptStrategyEntryTime"), S("hh:mm tt"), S("Strategy base time"));
    b.storedList(S("cboOptStrategyPairStgy"), S("Option Spreas <==> Pair Strategies")).visible = false;
    b.list(S("cboOptStrategyPairStgyAct"), {}, S("Option Spreas <==> Pair Strategies"));
    b.row(5).label(S("lblOptStrategyQtyAdjustment"), S("Quantity"));
    b.text(box(3), S(""));
    b.check(S("chkOptStrategyAdjestment"), S("Adjustment?"), S("Option premium adjestment?"));
    b.list(S("cboOptStrategButterflyProAdjType"), {S("Pair Strategies")}, S("Measuring Risk?")).visible = false;
    b.check(S("chkOptionsMirrorInvert"), S("Mirror/Invert Trading in CALL<=> PUT?"),
            S("The Trading will be Invert into CALL<=> PUT!"));
    b.row(6).label(S("lblOptStrategyTgtSL"), S("Target & SL"));
    b.text(box(4), S(""));
    b.row(7).label(S("lblStrategyName(8)"), S("Intelligent (AI)"));
    b.text(box(5), S(""), KeyFilter::Decimal, S("Human intelligence processes is enabled!"));
    b.row(8).check(S("chkOptStrategyTrailSLReversalPoint"), S("Trailing U/D band in infinity?"), S("Trailing U/D band?"));
    b.row(9).button(S("cmdSubStrategy"), S("Pair Strategy"), S("Option Spreas <==> Pair Strategy")).visible = false;
    b.button(S("cmdOptApply"), S("&Apply"));
    b.button(S("cmdOptCancel"), S("&Cancel"));
    // The form hands out its controls as const, hence the cast to set their starting state. All
    // six boxes start disabled and locked; the layout and adjustment rules open those that a
    // strategy type lets the user edit.
    for (int i = 0; i < 6; ++i) {
        DialogControl& c = const_cast<DialogControl&>(f.at(box(i)));
        c.enabled = false;
        c.locked = true;
        c.filter = KeyFilter::Decimal;
    }

    // The hidden list must be updated before the layout runs, because layoutOptionSpreads reads
    // the type from there. The handlers hold references to the dialog and its form, so both must
    // outlive them.
    f.onClick(S("cboOptStrategyTypeAct"), [&d, &f] {
        step([&] { f.setListText(S("cboOptStrategyType"), f.listText(S("cboOptStrategyTypeAct"))); });
        layoutOptionSpreads(d);
    });
    f.onClick(S("cboOptStrategyStrickPrcType"), [&f] { strikeTypeRule(f); });
    f.onClick(S("cboOptStrategySLReversalType"), [&d] { bandTypeRule(d); });
    f.onClick(S("cboOptStrategyPairStgyAct"), [&f] { pairListRule(f); });
    f.onClick(S("chkOptStrategyAdjestment"), [&f] { adjustmentRule(f); });
    f.onClick(S("cboOptStrategButterflyProAdjType"), [&f] { adjustmentTypeRule(f); });
}

// Fills the frame from two sources in turn. The stored strategy is read first and the chart's
// current settings go on top, so where both give a value the chart's wins. Without a chart neither
// is read, and only the visible lists get their entries and selection.
void loadOptionSpreads(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const ChartWindow* chart = d.chart();
    // The name is built from the chart's ScripID in the same way as in applyOptionSpreads, so
    // loading finds what applying saved. A change to the naming must be made in both places.
    if (chart) GetCustomStrategy(d.services().settings, OptionSpreadsChartStrategyName(chart->scrip.ScripID), f);
    if (chart) {
        const OptionSpreadParams& p = chart->optionSpreads;
        step([&] { f.setListIndex(S("cboOptStrategyType"), p.aOptionSpreadsType); });
        step([&] { f.setListIndex(S("cboOptStrategyStrickPrcType"), p.aOptionStrickPrcType); });
        f.setText(S("txtOptStrategyStrickPrcPremium"), numberText(double(p.aOptionStrickPrcPremium)));
        step([&] { f.setListIndex(S("cboOptStrategyOrdDirection"), p.aOptionOrderDirection); });
        step([&] { f.setListIndex(S("cboOptStrategySLReversalType"), p.aOptionSLReversalType); });
        f.setText(S("txtOptStrategySLReversalPoint"), numberText(p.aOptionSLReversalPoint));
        step([&] { f.setCheckValue(S("chkOptStrategyTrailSLReversalPoint"), p.aOptionTrailSLReversalPoint); });
        step([&] { f.setListIndex(S("cboOptStrategyPairStgy"), p.aOptionSpreadsSubStgy); });
        step([&] { f.setCheckValue(S("chkOptionsMirrorInvert"), p.aOptionMirrorInvert); });
        step([&] { f.setCheckValue(S("chkOptStrategyAdjestment"), p.aOptionButterflyAdjestment); });
        step([&] { f.setListIndex(S("cboOptStrategButterflyProAdjType"), 0); });
        step([&] { f.setListIndex(S("cboOptStrategySpreadType"), p.aOptionButterflyProSpreadType); });
        // Boxes 1, 2 and 4 hold prices for type 1 only. For the other types the layout fills them
        // with "Automatic", so the stored prices are not shown there.
        if (f.listIndex(S("cboOptStrategyType")) == 1) {
            f.setText(box(1), numberText(p.aOptionButterflyShortPrice));
            f.setText(box(2), numberText(p.aOptionButterflyLongPrice));
            f.setText(box(4), numberText(p.aOptionButterflyAdjestmentPrc));
        }
    }
    // The visible type list takes its entries from the hidden one, so an index means the same in
    // both. With nothing selected in the hidden list (-1), the visible list falls back to entry 0.
    f.setEntries(S("cboOptStrategyTypeAct"), f.at(S("cboOptStrategyType")).entries);
    const int type = f.listIndex(S("cboOptStrategyType"));
    f.setListIndex(S("cboOptStrategyTypeAct"), type >= 0 ? type : 0);
    f.setEntries(S("cboOptStrategyPairStgyAct"),
                 {S("Dynamic Trading"), S("Zivazera Zaz"), S("Renko Pro"), S("Time Breakout"), S("Super Trend +"),
                  S("ZigZag Trading"), S("ADX +"), S("ORG"), S("HTR +"), S("PHL Breakout")});
    // Selected by text, because this list has its own fixed entries and an index from the stored
    // list could point to a different strategy here.
    step([&] { f.setListText(S("cboOptStrategyPairStgyAct"), f.listText(S("cboOptStrategyPairStgy"))); });
}

// Checks the input before touching anything: a value that fails its check ends the function with
// the chart and the saved settings unchanged. The new values are then collected in a copy, which
// replaces the chart's settings only after the exit check and the save have both succeeded.
void applyOptionSpreads(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const auto premium = d.number(S("txtOptStrategyStrickPrcPremium"), S("Strick Price premium"), 0, kLongMax);
    if (!premium) return;
    const auto band = d.number(S("txtOptStrategySLReversalPoint"), S("U/D band"), 0, kValueMax);
    if (!band) return;
    const int type = f.listIndex(S("cboOptStrategyType"));
    double shortPrice = 0, longPrice = 0, adjustment = 0;
    // The three prices are checked only for type 1. In the other types these boxes can hold the
    // text "Automatic", which is no price and must not block applying.
    if (type == 1) {
        const auto s = d.number(box(1), S("Sell CE/PE"), 0, kValueMax);
        if (!s) return;
        const auto l = d.number(box(2), S("Buy CE/PE"), 0, kValueMax);
        if (!l) return;
        const auto a = d.number(box(4), S("Adjustment (%)"), 0, kValueMax);
        if (!a) return;
        shortPrice = *s, longPrice = *l, adjustment = *a;
    }
    ChartWindow* chart = d.chartForApply();
    if (!chart) return;
    // Starting from a copy keeps the members this frame does not set, such as the three type 1
    // prices when another type is applied.
    OptionSpreadParams next = chart->optionSpreads;
    // A list with nothing selected gives -1; the lower bound of 0 stores the first entry instead.
    // The other list indexes below are treated in the same way.
    next.aOptionSpreadsType = std::max(0, type);
    next.aOptionStrickPrcType = std::max(0, f.listIndex(S("cboOptStrategyStrickPrcType")));
    next.aOptionStrickPrcPremium = basic::toInt32(*premium);
    next.aOptionOrderDirection = std::max(0, f.listIndex(S("cboOptStrategyOrdDirection")));
    next.aOptionSLReversalType = std::max(0, f.listIndex(S("cboOptStrategySLReversalType")));
    next.aOptionSLReversalPoint = *band;
    next.aOptionTrailSLReversalPoint = f.checkValue(S("chkOptStrategyTrailSLReversalPoint"));
    next.aOptionSpreadsSubStgy = std::max(0, f.listIndex(S("cboOptStrategyPairStgy")));
    next.aOptionMirrorInvert = f.checkValue(S("chkOptionsMirrorInvert"));
    next.aOptionButterflyAdjestment = f.checkValue(S("chkOptStrategyAdjestment"));
    next.aOptionButterflyProAdjType = std::max(0, f.listIndex(S("cboOptStrategButterflyProAdjType")));
    next.aOptionButterflyProSpreadType = std::max(0, f.listIndex(S("cboOptStrategySpreadType")));
    if (type == 1) {
        next.aOptionButterflyShortPrice = shortPrice;
        next.aOptionButterflyLongPrice = longPrice;
        next.aOptionButterflyAdjestmentPrc = adjustment;
    }
    const OptionSpreadParams& now = chart->optionSpreads;
    // Only the band type, band value, trailing flag and strategy type count as a change to the
    // exits. Moving the band from 15 to 20 sets this flag; changing just the premium from 200 to
    // 300 does not. A new member that affects exits has to be added to this comparison.
    const bool exits = next.aOptionSLReversalType != now.aOptionSLReversalType ||
                       next.aOptionSLReversalPoint != now.aOptionSLReversalPoint ||
                       next.aOptionTrailSLReversalPoint != now.aOptionTrailSLReversalPoint ||
                       next.aOptionSpreadsType != now.aOptionSpreadsType;
    // Both checks must come before the assignment to the chart: a refused exit change or a failed
    // save then leaves the chart running on its old settings and the dialog open.
    if (!d.exitsMayChange(exits)) return;
    if (!d.save(OptionSpreadsChartStrategyName(chart->scrip.ScripID))) return;
    chart->optionSpreads = next;
    d.markApplied();
    d.close();
}

// Opens the dialog of the base strategy named in the hidden pair list. Nothing happens if no
// dialog name belongs to that text or if the service for a second dialog is not set.
void pairStrategy(CustomStrategyDialog& d) {
    const QString name = PairStrategyDialogName(d.form().listText(S("cboOptStrategyPairStgy")));
    if (!name.isEmpty() && d.services().openSecondDialog) d.services().openSecondDialog(name);
}

// ===================== Swing Reversal =====================

namespace {

// Gives null for an id the table does not accept, so callers can pass a stored or typed partner id
// and test the result. The pointer leads into the shared table: writing through it changes the
// entry itself.
TradeManagerEntry* entryAt(CustomStrategyDialog& d, std::int32_t id) {
    TradeManagerState& table = d.services().tradeManager;
    return table.isEntryId(id) ? &table.at(id) : nullptr;
}

void swingOptionSpreadRule(StrategyParametersForm& f) {
    const bool on = f.ticked(S("chkSwROptionSpread"));
    for (const char* c : {"cboSwRStrickPriceMode", "cboSwRPairTradingSymbol", "txtSwRPairScripId", "txtSwROrderMngrID"})
        f.setEnabled(S(c), on);
}

// Types 1 and 2 are the paired types and fix the order direction to the same number, so type 2
// selects direction 2. The other types hide the pairing controls and return to direction 0. Both
// branches also set the pairing tick to match.
void swingStrategyTypeRule(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const int type = f.listIndex(S("cboSwRStrategyType"));
    if (type == 1 || type == 2) {
        f.setVisible(S("FraSwROptionSpread"), true);
        f.setCheckValue(S("chkSwROptionSpread"), 1);
        f.setListIndex(S("cboSwROrderDirections"), type == 1 ? 1 : 2);
        // The tick is set a second time because swingDirectionsRule, the click rule of the
        // direction list, sets it from the chart's stored value. With a stored value of 0 that
        // rule would clear the tick just after a paired type was chosen.
        f.setCheckValue(S("chkSwROptionSpread"), 1);
    } else {
        f.setVisible(S("FraSwROptionSpread"), false);
        f.setCheckValue(S("chkSwROptionSpread"), 0);
        f.setListIndex(S("cboSwROrderDirections"), 0);
        f.setCheckValue(S("chkSwROptionSpread"), 0);
    }
    // The pairing controls are separate rows and not children of the FraSwROptionSpread label, so
    // each has to be shown or hidden by name. The label's own state, set above, serves as the
    // model.
    for (const char* c : {"chkSwROptionSpread", "lblSwRStrickPriceMode", "cboSwRStrickPriceMode", "lblSwRTradingSymbol",
                          "cboSwRPairTradingSymbol", "lblSwRPairIds", "txtSwRPairScripId", "txtSwROrderMngrID"})
        f.setVisible(S(c), f.at(S("FraSwROptionSpread")).visible);
}

// Pairing is possible only with direction 1 or 2. In those the tick goes back to what the chart
// has stored, or to off without a chart; any other direction clears and disables it.
void swingDirectionsRule(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const int directions = f.listIndex(S("cboSwROrderDirections"));
    const bool oneSide = directions == 1 || directions == 2;
    if (oneSide) {
        const ChartWindow* chart = d.chart();
        f.setCheckValue(S("chkSwROptionSpread"), chart && chart->swingReversal.sSwR_OptionSpread != 0 ? 1 : 0);
    } else {
        f.setCheckValue(S("chkSwROptionSpread"), 0);
    }
    for (const char* c : {"chkSwROptionSpread", "cboSwRStrickPriceMode", "cboSwRPairTradingSymbol", "txtSwRPairScripId",
                          "txtSwROrderMngrID"})
        f.setEnabled(S(c), oneSide);
}

void swingPatternRule(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const bool pattern = f.listIndex(S("cboSwRIncrmntPattern")) > 0;
    for (const char* c : {"txtSwRIncrmntStartStageNo", "txtSwRIncrmntMaxStageNo", "txtSwRIncrmntBasedExitStageNo",
                          "chkSwRIncrmntBasedExit"})
        f.setEnabled(S(c), pattern);
    // Choosing a pattern brings back the exit tick if the chart has it stored, and otherwise
    // leaves the tick as it is. Having no pattern clears it, since writeSwingMembers stores the
    // tick even while the box is disabled.
    if (pattern) {
        const ChartWindow* chart = d.chart();
        if (chart && chart->swingReversal.sSwR_IncrmntBasedExit != 0) f.setCheckValue(S("chkSwRIncrmntBasedExit"), 1);
    } else {
        f.setCheckValue(S("chkSwRIncrmntBasedExit"), 0);
    }
}

// For strike mode 1, rebuilds the list of contracts that can be paired with this chart's entry.
// The id boxes return to "-" first, because they belong to a symbol picked from the old list.
// Without a chart or an entry the list becomes empty.
void swingStrikeModeRule(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    if (f.listIndex(S("cboSwRStrickPriceMode")) != 1) return;
    f.setCaption(S("lblSwRTradingSymbol"), S("Trading Symbol?"));
    QStringList symbols;
    f.setText(S("txtSwRPairScripId"), S("-"));
    f.setText(S("txtSwROrderMngrID"), S("-"));
    const ChartWindow* chart = d.chart();
    const TradeManagerEntry* e = d.chartEntry();
    if (chart && e) {
        const TradeManagerState& table = d.services().tradeManager;
        for (std::int32_t id = 1; id <= table.upperBound(); ++id) {
            const TradeManagerEntry& c = table.at(id);
            const bool paired = c.PairOn;
            // Both ids must match for an entry to count as paired with this chart. If the chart's
            // entry is 4, an entry linked back to 4 with the right ScripID is offered again, and
            // so is an unpaired one, but an entry linked to 2 is left out.
            const bool pairedWithE = c.PairScripID == e->ScripID && c.PairTradeManagerID == chart->scrip.TradeManagerID;
            // A partner shares the name, exchange and chart strategy, and both sides must be
            // OPTIDX with different option types. That last condition also keeps the chart's own
            // entry out of the list.
            if (c.ScripName == e->ScripName && c.Exchange == e->Exchange && c.OptionType != e->OptionType &&
                c.InstName == QLatin1String("OPTIDX") && e->InstName == QLatin1String("OPTIDX") &&
                c.ChartStrategyID == e->ChartStrategyID && (!paired || pairedWithE))
                symbols << c.TradingSymbol;
        }
    }
    f.setEntries(S("cboSwRPairTradingSymbol"), symbols);
}

// Turns the picked symbol into the two ids that applySwingReversal later reads back from the text
// boxes. The first entry in use with that symbol wins, and its position in the table is the order
// manager id. If none is found, the boxes keep their text.
void swingPairSymbolRule(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const QString symbol = f.listText(S("cboSwRPairTradingSymbol"));
    if (symbol.isEmpty()) return;
    const TradeManagerState& table = d.services().tradeManager;
    for (std::int32_t id = 1; id <= table.upperBound(); ++id) {
        const TradeManagerEntry& c = table.at(id);
        if (c.InUse && c.TradingSymbol == symbol) {
            f.setText(S("txtSwRPairScripId"), numberText(double(c.ScripID)));
            f.setText(S("txtSwROrderMngrID"), numberText(double(id)));
            return;
        }
    }
}

// The chart members the frame applies, from the controls (already checked).
struct SwingValues {
    // entryPrice is not used by writeSwingMembers; applySwingReversal sets it on its own, since
    // the partner chart does not receive it.
    double entryPrice, entryVal, slVal;
    std::int32_t startNo, maxNo, exitStageNo;
};

// Used for both this chart and the partner chart, so whatever is added here reaches both. Members
// that must differ between the two, such as the entry price, are set by the caller.
void writeSwingMembers(SwingReversalParams& p, const StrategyParametersForm& f, const SwingValues& v) {
    p.sSwR_EntryType = std::max(0, f.listIndex(S("cboSwREntryType")));
    p.sSwR_EntryVal = v.entryVal;
    p.sSwR_StrategyType = std::max(0, f.listIndex(S("cboSwRStrategyType")));
    p.sSwR_SLReversalType = std::max(0, f.listIndex(S("cboSwRSLReversalType")));
    p.sSwR_SLReversalVal = v.slVal;
    p.sSwR_OrderDirections = std::max(0, f.listIndex(S("cboSwROrderDirections")));
    p.sSwR_IncrmntPattern = std::max(0, f.listIndex(S("cboSwRIncrmntPattern")));
    p.sSwR_IncrmntStartNo = v.startNo;
    p.sSwR_IncrmntMaxNo = v.maxNo;
    // A ticked exit is stored as -1, so it has to be tested against 0, as the rules and the load
    // function do. The pairing flag two lines below is stored as 1 and is compared with 1 when
    // applying and resetting.
    p.sSwR_IncrmntBasedExit = f.ticked(S("chkSwRIncrmntBasedExit")) ? -1 : 0;
    p.sSwR_IncrmntBasedExitStageNo = v.exitStageNo;
    p.sSwR_OptionSpread = f.ticked(S("chkSwROptionSpread")) ? 1 : 0;
    p.sSwR_StrickPriceMode = std::max(0, f.listIndex(S("cboSwRStrickPriceMode")));
    // Depends on the mode and pairing flag written just above, so it must stay after them. The
    // symbol is kept only with mode 1 and pairing on; in every other case the text is "-".
    p.sSwR_StrickPriceType = p.sSwR_StrickPriceMode == 1 && p.sSwR_OptionSpread == 1
                                 ? f.listText(S("cboSwRPairTradingSymbol"))
                                 : S("-");
}

// Clears what the strategy has built up while running: signal, trend, entry, high and low. The
// settings stay, including the pairing flag, which resetSwingReversal still reads after this call.
// The one value from the frame that is lost is the initial entry price, which goes back to 0.
void clearRunningState(ChartWindow& chart) {
    chart.signal.StockTrend.clear();
    chart.signal.CurrentSignal.clear();
    chart.signal.CurrentSignalRecord = 0;
    SwingReversalParams& p = chart.swingReversal;
    p.sSwR_SignalType.clear();
    p.sSwR_SignalRecord = 0;
    p.sSwR_ChngOfTrend = 0;
    p.sSwR_InitiateEntryPrice = 0;
    p.sSwR_EntryPrice = 0;
    p.sSwR_EntryCandle = 0;
    p.sSwR_HighPrice = 0;
    p.sSwR_LowPrice = 0;
    p.sSwR_BrkProcess = 0;
}

// Clears counters, stops and the increment stage but leaves the link to the partner alone.
// resetSwingReversal depends on this, as it looks up the partner through PairTradeManagerID after
// clearing the entry.
void clearEntryState(TradeManagerEntry& e) {
    e.TrendText.clear();
    e.PairNextSide.clear();
    e.PairHold = false;
    e.StopLossStopCount = 0;
    e.TargetStopCount = 0;
    e.OrderCounter = 0;
    e.IncrementStage = 0;
    e.StopCode = 0;
    e.TradingStopped = false;
}

}  // namespace

void buildSwingReversal(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    FrameBuilder b(f, S("Frame_SwR"), S(""));
    b.row(0).label(S("lblSwRStratgey(0)"), S("Strategy Name"));
    DialogControl& name = b.text(S("txtSwRlStrategyName"), S("Swing Reversal (SwR)"));
    name.locked = true;
    name.enabled = false;
    b.row(1).label(S("lblSwRStratgey(9)"), S("Strategy Type"));
    b.storedList(S("cboSwRStrategyType"), S("Strategy Type?"));
    b.row(2).label(S("lblSwRStratgey(7)"), S("Entry Price"));
    b.text(S("txtSwREntryPrice"), S("0"), KeyFilter::Decimal, S("Entry Price!"));
    b.row(3).label(S("lblSwRStratgey(1)"), S("Blncing (Point or %)?"));
    b.storedList(S("cboSwREntryType"), S("Set entry Point or % (0.25)"));
    b.text(S("txtSwREntryPoint"), S("5"), KeyFilter::Decimal, S("Entry Value!"));
    b.row(4).label(S("lblSwRStratgey(2)"), S("SL Reversal (Point or %)?"));
    b.storedList(S("cboSwRSLReversalType"), S("SL Reversal Point or % (0.25)"));
    b.text(S("txtSwRSLReversalPoint"), S("10"), KeyFilter::Decimal, S("SL Reversal value!"));
    b.row(5).label(S("lblSwRStratgey(4)"), S("Order Direction?"));
    b.storedList(S("cboSwROrderDirections"), S("Order Direction? BUY/SELL"));
    b.row(6).label(S("lblSwRStratgey(6)"), S("SL to Incrmnt Pattern?"));
    b.storedList(S("cboSwRIncrmntPattern"), S("Increment Pattern?"));
    b.row(7).label(S("lblSwRStratgey(8)"), S("Incrmnt Start & End?"));
    b.text(S("txtSwRIncrmntStartStageNo"), S("1"), KeyFilter::Any, S("Increment Start from SL hits?"));
    b.text(S("txtSwRIncrmntMaxStageNo"), S("10"), KeyFilter::Any, S("Increment Maximum SL hits?"));
    b.row(8).check(S("chkSwRIncrmntBasedExit"), S("Incrmnt based Exit?"), S("Once Increment stage is reached!"));
    b.text(S("txtSwRIncrmntBasedExitStageNo"), S("15"), KeyFilter::Any,
           S("Stop trading, Once Increment stage is reached!"));
    // The pairing rows start hidden, because they are shown only for strategy types above 0.
    // swingStrategyTypeRule and the end of loadSwingReversal switch them on.
    DialogControl& pairing = b.row(9).label(S("FraSwROptionSpread"), S("Option pairing"));
    pairing.visible = false;
    b.row(10).check(S("chkSwROptionSpread"), S("Option Paring?")).visible = false;
    b.row(11).label(S("lblSwRStrickPriceMode"), S("Get Strick Price?")).visible = false;
    b.storedList(S("cboSwRStrickPriceMode")).visible = false;
    b.row(12).label(S("lblSwRTradingSymbol"), S("Trading Symbol?")).visible = false;
    b.list(S("cboSwRPairTradingSymbol"), {}).visible = false;
    b.row(13).label(S("lblSwRPairIds"), S("Scrip ID/Ord.Mngr ID")).visible = false;
    for (const char* c : {"txtSwRPairScripId", "txtSwROrderMngrID"}) {
        DialogControl& id = b.text(S(c), S("-"));
        // The ids are filled in from the picked symbol and not typed. The lock matters because
        // swingOptionSpreadRule and swingDirectionsRule can enable these boxes without unlocking
        // them.
        id.enabled = false;
        id.locked = true;
        id.visible = false;
    }
    b.row(14).button(S("cmdSwrReset"), S("&Reset"));
    b.button(S("cmdSwRApply"), S("&Apply"));
    b.button(S("cmdSwRCancel"), S("&Cancel"));

    f.onClick(S("cboSwRStrategyType"), [&d] { swingStrategyTypeRule(d); });
    f.onClick(S("cboSwROrderDirections"), [&d] { swingDirectionsRule(d); });
    f.onClick(S("cboSwRIncrmntPattern"), [&d] { swingPatternRule(d); });
    // The stage number has a meaning only while the exit is ticked, so its box follows the tick.
    f.onClick(S("chkSwRIncrmntBasedExit"), [&f] {
        f.setEnabled(S("txtSwRIncrmntBasedExitStageNo"), f.ticked(S("chkSwRIncrmntBasedExit")));
    });
    f.onClick(S("chkSwROptionSpread"), [&f] { swingOptionSpreadRule(f); });
    f.onClick(S("cboSwRStrickPriceMode"), [&d] { swingStrikeModeRule(d); });
    f.onClick(S("cboSwRPairTradingSymbol"), [&d] { swingPairSymbolRule(d); });
}

// Loads the chart's values first and then, in some cases, the stored strategy over them, which is
// the opposite order to loadOptionSpreads. The control states and the pairing boxes are settled
// last, once the values from both sources are in.
void loadSwingReversal(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    const ChartWindow* chart = d.chart();
    if (chart) {
        const SwingReversalParams& p = chart->swingReversal;
        f.setText(S("txtSwREntryPrice"), numberText(p.sSwR_InitiateEntryPrice));
        step([&] { f.setListIndex(S("cboSwREntryType"), p.sSwR_EntryType); });
        f.setText(S("txtSwREntryPoint"), numberText(p.sSwR_EntryVal));
        step([&] { f.setListIndex(S("cboSwRStrategyType"), p.sSwR_StrategyType); });
        step([&] { f.setListIndex(S("cboSwRSLReversalType"), p.sSwR_SLReversalType); });
        f.setText(S("txtSwRSLReversalPoint"), numberText(p.sSwR_SLReversalVal));
        step([&] { f.setListIndex(S("cboSwROrderDirections"), p.sSwR_OrderDirections); });
        step([&] { f.setListIndex(S("cboSwRIncrmntPattern"), p.sSwR_IncrmntPattern); });
        f.setCheckValue(S("chkSwRIncrmntBasedExit"), p.sSwR_IncrmntBasedExit != 0 ? 1 : 0);
        f.setText(S("txtSwRIncrmntBasedExitStageNo"), numberText(double(p.sSwR_IncrmntBasedExitStageNo)));
        // Set after the order direction, because the direction's rule also writes this tick and
        // could otherwise undo the loaded value.
        step([&] { f.setCheckValue(S("chkSwROptionSpread"), p.sSwR_OptionSpread); });
        step([&] { f.setListIndex(S("cboSwRStrickPriceMode"), p.sSwR_StrickPriceMode); });
        // The start and maximum stage come from the trade manager entry and not from the chart's
        // own members. Without an entry the boxes keep what they held before.
        if (const TradeManagerEntry* e = d.chartEntry()) {
            f.setText(S("txtSwRIncrmntStartStageNo"), numberText(double(e->IncrementStartNo)));
            f.setText(S("txtSwRIncrmntMaxStageNo"), numberText(double(e->IncrementMaxStage)));
        }
        if (f.listIndex(S("cboSwRStrickPriceMode")) == 1)
            step([&] { f.setListText(S("cboSwRPairTradingSymbol"), p.sSwR_StrickPriceType); });
    }
    // The stored strategy is read when there is no chart or the chart's sSwR_TmLoaded is still 0.
    // It comes after the chart's values, so here the stored ones replace them.
    if (!chart || chart->swingReversal.sSwR_TmLoaded == 0)
        GetCustomStrategy(d.services().settings, S("Swing Reversal"), f);
    // The click rules set which controls are enabled from the state of the ticks, so they are
    // brought in only after both sources have been loaded.
    f.click(S("chkSwROptionSpread"));
    f.click(S("chkSwRIncrmntBasedExit"));
    f.click(S("chkSwROptionSpread"));
    const TradeManagerEntry* e = d.chartEntry();
    // The entry's own link decides which partner is shown, whatever the rules above left in the
    // boxes. An unpaired entry, or none at all, shows "-" in both.
    if (e && e->PairOn) {
        f.setText(S("txtSwRPairScripId"), numberText(double(e->PairScripID)));
        f.setText(S("txtSwROrderMngrID"), numberText(double(e->PairTradeManagerID)));
        if (const TradeManagerEntry* p = entryAt(d, e->PairTradeManagerID))
            step([&] { f.setListText(S("cboSwRPairTradingSymbol"), p->TradingSymbol); });
    } else {
        f.setText(S("txtSwRPairScripId"), S("-"));
        f.setText(S("txtSwROrderMngrID"), S("-"));
    }
    // The pairing box follows the strategy type even when the type came unchanged from the file.
    const bool pairType = f.listIndex(S("cboSwRStrategyType")) > 0;
    for (const char* c : {"FraSwROptionSpread", "chkSwROptionSpread", "lblSwRStrickPriceMode", "cboSwRStrickPriceMode",
                          "lblSwRTradingSymbol", "cboSwRPairTradingSymbol", "lblSwRPairIds", "txtSwRPairScripId",
                          "txtSwROrderMngrID"})
        f.setVisible(S(c), pairType);
}

// Applies the frame to the chart, to its trade manager entry and, with pairing on, to the
// partner's entry and chart. Input checks, the exit question and the save come first, so a failure
// there changes none of them. After that point the function runs through without a way back.
void applySwingReversal(CustomStrategyDialog& d) {
    StrategyParametersForm& f = d.form();
    SwingValues v{};
    {
        const auto price = d.number(S("txtSwREntryPrice"), S("Entry Price"), 0, kValueMax);
        if (!price) return;
        const auto entry = d.number(S("txtSwREntryPoint"), S("Blncing (Point or %)"), 0, kValueMax);
        if (!entry) return;
        const auto sl = d.number(S("txtSwRSLReversalPoint"), S("SL Reversal (Point or %)"), 0, kValueMax);
        if (!sl) return;
        const auto start = d.number(S("txtSwRIncrmntStartStageNo"), S("Incrmnt Start"), 0, kLongMax, true);
        if (!start) return;
        const auto max = d.number(S("txtSwRIncrmntMaxStageNo"), S("Incrmnt End"), 0, kLongMax, true);
        if (!max) return;
        const auto exitStage =
            d.number(S("txtSwRIncrmntBasedExitStageNo"), S("Incrmnt based Exit stage"), 0, kLongMax, true);
        if (!exitStage) return;
        // The values are assigned by position and must follow the member order of SwingValues.
        // Three neighbouring members share a type in each half, so a swapped pair would compile
        // without complaint.
        v = {*price, *entry, *sl, basic::toInt32(*start), basic::toInt32(*max), basic::toInt32(*exitStage)};
    }
    ChartWindow* chart = d.chartForApply();
    if (!chart) return;
    SwingReversalParams next = chart->swingReversal;
    next.sSwR_InitiateEntryPrice = v.entryPrice;
    writeSwingMembers(next, f, v);
    const SwingReversalParams& now = chart->swingReversal;
    // Changes that affect how a position is closed: the reversal type and value, the exit tick and
    // its stage, and pairing. Moving the reversal value from 10 to 12 counts; a new entry price
    // does not.
    const bool exits = next.sSwR_SLReversalType != now.sSwR_SLReversalType ||
                       next.sSwR_SLReversalVal != now.sSwR_SLReversalVal ||
                       next.sSwR_IncrmntBasedExit != now.sSwR_IncrmntBasedExit ||
                       next.sSwR_IncrmntBasedExitStageNo != now.sSwR_IncrmntBasedExitStageNo ||
                       next.sSwR_OptionSpread != now.sSwR_OptionSpread;
    if (!d.exitsMayChange(exits)) return;
    if (!d.save(S("Swing Reversal"))) return;

    // With pairing on, the typed price also becomes the running entry price. Without pairing,
    // sSwR_EntryPrice keeps the value copied from the chart.
    if (next.sSwR_OptionSpread == 1) next.sSwR_EntryPrice = v.entryPrice;
    chart->swingReversal = next;
    d.markApplied();
    // A chart without a trade manager entry still gets its new settings; there is just no entry or
    // partner to bring into line.
    TradeManagerEntry* e = d.chartEntry();
    if (!e) {
        d.close();
        return;
    }
    const std::int32_t eId = chart->scrip.TradeManagerID;
    // The entry holds its own copy of the direction and increment settings, so it has to be
    // updated together with the chart. Incrementing is on for any pattern above 0.
    e->OrderDirections = next.sSwR_OrderDirections;
    e->IncrementOn = next.sSwR_IncrmntPattern > 0;
    e->IncrementType = 3;
    e->IncrementPattern = next.sSwR_IncrmntPattern;
    e->IncrementStartNo = next.sSwR_IncrmntStartNo;
    e->IncrementMaxStage = next.sSwR_IncrmntMaxNo;
    e->IncrementStopOn = next.sSwR_IncrmntBasedExit != 0;
    e->IncrementStopStage = next.sSwR_IncrmntBasedExitStageNo;
    if (next.sSwR_OptionSpread == 1) {
        const std::int32_t partnerId = basic::toInt32(basic::leadingNumber(f.text(S("txtSwROrderMngrID"))));
        const std::int32_t partnerScrip = basic::toInt32(basic::leadingNumber(f.text(S("txtSwRPairScripId"))));
        // When the partner changes, the old one is released first, while its id is still in the
        // entry. If entry 4 was paired with 9 and now takes 7, entry 9 loses its link here, and
        // then 4 and 7 are pointed at each other. Left alone, 9 would go on pointing at 4.
        if (partnerId != e->PairTradeManagerID) {
            if (TradeManagerEntry* old = entryAt(d, e->PairTradeManagerID)) {
                old->PairScripID = 0;
                old->PairTradeManagerID = 0;
                old->PairOn = false;
            }
        }
        e->PairScripID = partnerScrip;
        e->PairTradeManagerID = partnerId;
        // The entry becomes the active side only when it has no open position. With one open, the
        // active id and the next side stay, so the running sequence is not restarted in the middle
        // of a trade.
        if (!e->PositionOpen) {
            e->PairActiveID = eId;
            e->PairNextSide.clear();
        }
        e->PairMode = 1;
        e->PairArmed = false;
        TradeManagerEntry* p = entryAt(d, partnerId);
        // The partner is linked back only if it has a ScripID, exists in the table and is not this
        // same entry. The last test matters because a typed or stored id could lead back here and
        // pair the entry with itself.
        if (partnerScrip != 0 && p && p != e) {
            e->PairOn = true;
            p->PairScripID = e->ScripID;
            p->PairTradeManagerID = eId;
            p->PairOn = true;
            p->PairActiveID = 0;
            p->PairMode = 1;
            // The partner takes over the direction and all increment settings, so both legs follow
            // the same rules. A new increment member set on the entry above has to be copied here
            // too.
            p->OrderDirections = e->OrderDirections;
            p->IncrementOn = e->IncrementOn;
            p->IncrementType = e->IncrementType;
            p->IncrementPattern = e->IncrementPattern;
            p->IncrementStartNo = e->IncrementStartNo;
            p->IncrementMaxStage = e->IncrementMaxStage;
            p->IncrementStopOn = e->IncrementStopOn;
            p->IncrementStopStage = e->IncrementStopStage;
            if (d.services().chartByHandle) {
                // The partner's entry may have no chart, or its handle may lead to this same
                // chart; in both cases the chart settings are left alone.
                if (ChartWindow* partner = d.services().chartByHandle(p->ChartHwnd); partner && partner != chart) {
                    SwingReversalParams& q = partner->swingReversal;
                    const QString type = q.sSwR_StrickPriceMode == 1 && q.sSwR_OptionSpread == 1
                                             ? f.listText(S("cboSwRPairTradingSymbol"))
                                             : S("-");
                    // A real copy is needed, because writeSwingMembers overwrites q while the test
                    // below asks for the mode and pairing flag from before that write.
                    const SwingReversalParams kept = q;
                    writeSwingMembers(q, f, v);
                    // The price typed in this frame stays with this chart; the partner's initial
                    // entry price is set to 0.
                    q.sSwR_InitiateEntryPrice = 0;
                    q.sSwR_StrickPriceType = kept.sSwR_StrickPriceMode == 1 && kept.sSwR_OptionSpread == 1 ? type : S("-");
                }
            }
        }
    } else {
        // Pairing is off, so the link is removed on both sides. The partner has to be found before
        // the entry's own ids are zeroed below, as they are the way to it.
        if (TradeManagerEntry* p = entryAt(d, e->PairTradeManagerID); p && p != e) {
            p->PairScripID = 0;
            p->PairTradeManagerID = 0;
            p->PairOn = false;
            p->PairActiveID = 0;
            p->PairMode = 0;
            p->PairArmed = false;
            p->PairNextSide.clear();
            if (d.services().chartByHandle) {
                // The partner chart's pairing flag has to go as well, since its frame loads the
                // pairing tick from it and resetSwingReversal tests it.
                if (ChartWindow* partner = d.services().chartByHandle(p->ChartHwnd); partner && partner != chart)
                    partner->swingReversal.sSwR_OptionSpread = 0;
            }
        }
        e->PairScripID = 0;
        e->PairTradeManagerID = 0;
        e->PairOn = false;
    }
    d.close();
}

// Puts the running state back to its start without changing the strategy's settings or the
// pairing, except for the initial entry price. It goes ahead only on a clear yes: if no confirm
// service is set, nothing is reset.
void resetSwingReversal(CustomStrategyDialog& d) {
    const auto& confirm = d.services().confirm;
    if (!confirm || !confirm(S("Are you sure to Reset?"), S("Reset!"))) return;
    ChartWindow* chart = d.chartForApply();
    if (!chart) return;
    clearRunningState(*chart);
    // The day's kept hits are written again with the stop and stage cleared: a start again the same
    // day would otherwise stop the robot again and size its next entry on the stage reset here.
    DayHits& kept = d.services().tradeManager.DayHitsOfContracts;
    if (TradeManagerEntry* e = d.chartEntry()) {
        clearEntryState(*e);
        // Must follow clearEntryState, so that the kept record is renewed from the cleared entry
        // and not from the old counts.
        kept.Renew(*e);
        // With pairing on, both legs are reset together; clearing one alone would leave the
        // partner on its old stage and stop. The partner chart is cleared only if it exists and is
        // a different chart from this one.
        if (chart->swingReversal.sSwR_OptionSpread == 1) {
            if (TradeManagerEntry* p = entryAt(d, e->PairTradeManagerID); p && p != e) {
                clearEntryState(*p);
                kept.Renew(*p);
                if (d.services().chartByHandle) {
                    if (ChartWindow* partner = d.services().chartByHandle(p->ChartHwnd); partner && partner != chart)
                        clearRunningState(*partner);
                }
            }
        }
    }
    d.markApplied();
    d.close();
}

}  // namespace zentor::params::frames
