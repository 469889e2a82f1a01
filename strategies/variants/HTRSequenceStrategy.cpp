/*
 * Marks a long-only sequence of entries, exits and re-entries from the colours of four bars and a
 * break by the fifth. Each evaluation first settles the day's reference low, then tests BUY, EXIT
 * and RE-BUY in that order. The three tests are tied together by HTRSeqInTrade, and an EXIT leaves
 * the level and record that a RE-BUY needs. This state changes whether or not a mark could be
 * drawn.
 */
#include "strategies/variants/HTRSequenceStrategy.h"

#include "platform/Basic.h"
#include "strategies/framework/PriceRounding.h"
#include "strategies/swing/HTRState.h"
#include "strategies/variants/VariantFrame.h"

namespace zentor {

namespace {

// Built-in symbol type of the RE-BUY mark.
constexpr int kHtrSeqReBuySymbol = 1;

class HTRSequenceRun {
public:
    explicit HTRSequenceRun(VariantFrame& frame)
        : f(frame),
          c(frame.c),
          s(frame.c.state.Own<HTRSequenceState>(VariantSlots::HTRSequence)),
          htr(HtrStateOf(frame.c.state)) {}

    void run() {
        VariantSteps steps;
        steps.reset = [this] {
            s = HTRSequenceState{};
            // The reference low lives in the shared HTR members, so replacing the sequence's own
            // state does not clear it.
            htr.sHTR_RefLow = 0;
        };
        steps.evaluate = [this](int r, int) { evaluate(r); };
        f.run(steps);
    }

private:
    // Both tests are strict: a bar that closes at its open is neither rising nor falling and
    // breaks either pattern.
    bool rising(int r) const { return f.rawClose(r) > f.rawOpen(r); }
    bool falling(int r) const { return f.rawClose(r) < f.rawOpen(r); }
    QString dayText(int r) const { return f.dateText(r).left(10); }

    void evaluate(int i) {
        // Four bars before the evaluated one: a chart of fewer than five records gets no mark.
        if (i < 5) return;
        const double h = f.rawHigh(i);
        const double l = f.rawLow(i);
        const double cl = f.rawClose(i);

        // The day's reference: the chart's first low until the loop meets a change of date.
        if (htr.sHTR_RefLow == 0) htr.sHTR_RefLow = f.rawLow(1);
        // The day's first bar replaces the reference with its own low before the BUY test, so that
        // bar is already measured against the new day.
        if (dayText(i) != dayText(i - 1)) htr.sHTR_RefLow = l;

        if (!s.HTRSeqInTrade && htr.sHTR_RefLow < cl) {
            // At i = 10, bars 6 to 8 must fall, bar 9 must rise, and the high of bar 10 must
            // exceed the close of bar 9.
            if (falling(i - 4) && falling(i - 3) && falling(i - 2) && rising(i - 1) && h > f.rawClose(i - 1)) {
                mark(i, QStringLiteral("BUY "), QStringLiteral("USER"), MarkerPicture::BtBuy, l, cl);
                s.HTRSeqInTrade = true;
            }
        }
        if (s.HTRSeqInTrade) {
            // This needs bars i - 4 to i - 2 rising where the BUY needs them falling, so one bar
            // cannot both open and close a trade.
            if (rising(i - 4) && rising(i - 3) && rising(i - 2) && falling(i - 1) && l < f.rawLow(i - 1)) {
                mark(i, QStringLiteral("EXIT "), QStringLiteral("EXIT"), MarkerPicture::ExitBuy, l, cl);
                s.HTRSeqInTrade = false;
                // For an EXIT at bar 20 the level is the high of bar 19, and only bars 21 and 22
                // can re-enter. From bar 23 on the level may remain, but the record test rules it
                // out.
                s.HTRSeqReBuyLevel = f.rawHigh(i - 1);
                s.HTRSeqExitRecord = i;
            }
        }
        if (s.HTRSeqReBuyLevel > 0 && !s.HTRSeqInTrade &&
            (i == s.HTRSeqExitRecord + 1 || i == s.HTRSeqExitRecord + 2) && h > s.HTRSeqReBuyLevel) {
            reBuy(i, l, cl);
            s.HTRSeqInTrade = true;
            // Clearing the level uses it up; another RE-BUY needs a new EXIT first.
            s.HTRSeqReBuyLevel = 0;
        }
    }

    QString text(const QString& verb, double close) const {
        return verb + c.scrip().COMP + QStringLiteral(" @ ") + basic::numberToText(price::roundHalfEven2(close));
    }

    // A mark only draws: when it cannot be drawn the sequence goes on.
    void mark(int i, const QString& verb, const QString& prefix, MarkerPicture picture, double low, double close) {
        f.goOn([&] { f.markNumbered(prefix, low, i, picture, text(verb, close)); });
    }

    void reBuy(int i, double low, double close) {
        f.goOn([&] {
            // The count is only a starting guess, taken from picture markers, while the key is
            // looked up among symbols of this mark's type. With three markers the first try is
            // REBUY4, and the loop counts on until a key is free.
            std::int32_t number = c.chart.GetObjectCount(FrameObjects::kPictureMarker) + 1;
            QString key = QStringLiteral("REBUY") + QString::number(number);
            while (c.chart.HasObject(kHtrSeqReBuySymbol, key)) key = QStringLiteral("REBUY") + QString::number(++number);
            c.chart.AddBuiltInSymbol(0, low, i, kHtrSeqReBuySymbol, key, text(QStringLiteral("RE-BUY "), close));
            c.chart.ObjectSelectable(kHtrSeqReBuySymbol, key, false);
        });
    }

    VariantFrame& f;
    StrategyChart& c;
    HTRSequenceState& s;
    HtrState& htr;
};

VariantShape htrSequenceShape() {
    VariantShape shape;
    shape.logLabel = QStringLiteral("HTRSequenceStrategy");
    shape.minimumRecords = 0;
    // Matches the guard in evaluate: the pattern reaches back to i - 4, which is record 1 at i =
    // 5.
    shape.firstRecord = 5;
    shape.tradeSupportSwitches = false;
    shape.resetsSignal = false;
    shape.loopSupport = VariantSupport::Never;
    shape.afterSupport = VariantSupport::Never;
    shape.closing.priceLines = false;
    return shape;
}

}  // namespace

void HTRSequenceStrategy(StrategyChart& c, bool lastRecordOnly, bool) {
    // The sequence only draws: its run ends after the redraw, as a signal source's does, whatever
    // signal other code left on the chart.
    VariantFrame frame(c, lastRecordOnly, true, htrSequenceShape());
    HTRSequenceRun(frame).run();
}

}  // namespace zentor
