/*
 * Feeds the latest bar into two data statuses, one owned by the window and one shared through the
 * quote store, and draws what they hold. The boxes come from the window's own status, the text and
 * the level lines from the shared one. The day step runs first for each bar, because the later
 * steps read the latest-bar members it leaves, not bar n directly. On a chart that is not of
 * one-minute bars the pass ends after the day handling, so the scrip id is not needed there.
 */
#include "strategies/variants/LevelStatusVariant.h"

#include "marketdata/MdlStockDataStatus.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/DateTime.h"
#include "strategies/variants/BandExitVariant.h"

#include <cmath>
#include <optional>
#include <vector>

namespace zentor {

namespace {

// Colours are written blue, green, red from the high byte down, so 0xFF is red and 0xFFFF, red
// plus green, is yellow.
constexpr std::uint32_t kLevelStatusGreen = 0xFF00;
constexpr std::uint32_t kLevelStatusRed = 0xFF;
constexpr std::uint32_t kLevelStatusYellow = 0xFFFF;
constexpr std::uint32_t kLevelStatusWhite = 0xFFFFFF;
const QString kLevelStatusText = QStringLiteral("StsStr");

// One status-point list of the scrip's data status: its label, the key suffix of its level lines
// and the colours of kinds 1 and 2.
struct LevelStatusList {
    // A pointer to member, so one loop can read the three lists from whichever status record it is
    // given.
    std::vector<DataStatusPoint> DataStatusRecord::*list;
    const char* label;
    const char* suffix;
    std::uint32_t kind1;
    std::uint32_t kind2;
};
const LevelStatusList kLevelStatusLists[] = {
    {&DataStatusRecord::StatusPoints1, "1m|", "1m", 0xFFFFFF, 0xFFFF},
    {&DataStatusRecord::StatusPoints5, "5m|", "5m", 0xFFFF00, 0xFF00FF},
    {&DataStatusRecord::StatusPoints15, "15m|", "15m", 0xFF00, 0xFF},
};

// The minute number yyyymmddhhmm00 of a bar time, and its date yyyymmdd.
double levelStatusMinuteKey(double time) { return MdlStockDataStatus::GetMinuteKey(time, 0, TimeframeStatus{}); }
// Dividing by a million drops the six digits hhmm00, and the floor removes the fraction they
// leave, so two keys of one day compare equal.
double levelStatusKeyDate(double key) { return std::floor(key / 1000000.0); }

class LevelStatusRun {
public:
    LevelStatusRun(VariantFrame& frame, BandLatestBar& bar, LevelStatusState& state)
        : f(frame), c(frame.c), b(bar), s(state) {}

    void run() {
        VariantSteps steps;
        // Before anything changes: the scrip of a one-minute chart must be one of the quote store.
        steps.setUp = [this] {
            // On other intervals scrip_ stays 0 and the tag is not checked; evaluate returns there
            // before anything uses the id.
            if (c.chart.BarInterval() == 1) scrip_ = scripOfTag();
        };
        steps.reset = [this] {
            PublishBandExit(f.signal);
            BandLatestBarReset(f, b);
            // The assignment wipes the whole state, so Built and the started View have to be set
            // after it.
            s = LevelStatusState{};
            s.Built = true;
            MdlStockDataStatus::InitDataStatus(s.View);
        };
        steps.evaluate = [this](int n, int) { evaluate(n); };
        steps.lastProcessed = &b.sBT_LastRecord;
        f.run(steps);
    }

private:
    // Throws a type mismatch for a tag that is not strictly a whole number, and a subscript error
    // for an id the quote store does not know.
    std::int32_t scripOfTag() const {
        const std::optional<std::int32_t> id = basic::strictWholeNumber(c.chart.Tag());
        if (!id) throw BasicError::typeMismatch();
        if (!c.window.services().quotes.IsSymbol(*id)) throw BasicError::subscriptOutOfRange();
        return *id;
    }

    void evaluate(int n) {
        BandExitDayStep(f, b, n);
        // From the second bar on, the day's first bar with a range (and a bar without one right
        // after it) restarts the window's status.
        if (n > 1 && b.sBT_DayFirstRecord == b.sBT_Record) {
            MdlStockDataStatus::InitDataStatus(s.View);
            // The drawn counts restart together with the view. A count left from the day before
            // could equal a new window's count and keep its box from being drawn.
            s.sLS_DrawnBarCount = {};
        }
        // A record of 0 means that no bar has been kept yet, so there is nothing to feed.
        if (c.chart.BarInterval() != 1 || b.sBT_Record == 0) return;

        const MdlStockDataStatus::DataStatusInput input{b.sBT_Open, b.sBT_Close, b.sBT_High,
                                                        b.sBT_Low,  b.sBT_Record, b.sBT_BarTime};
        MdlStockDataStatus::UpdateDataStatus(s.View, input);
        feedScrip(input);
        // A full run feeds the bars of all dates into both statuses but draws boxes for the last
        // record's date only. The date is taken anew on each pass, before the comparison that
        // needs it.
        if (!f.lastRecordOnly) b.SessionDate = f.dayOf(f.count());
        if (!f.lastRecordOnly && b.SessionDate != f.dayOf(n)) return;
        f.goOn([this] { drawFinishedBoxes(); });
        if (f.lastRecordOnly) f.goOn([this] { refreshStatus(); });
    }

    // The scrip's data status in the quote store: a bar it holds already (another window of the
    // scrip fed it) is not fed again, and a new date's first bar restarts it.
    void feedScrip(const MdlStockDataStatus::DataStatusInput& input) {
        // Both hooks are needed: restarting without feeding, or feeding without restarting, would
        // leave the shared status half kept.
        if (!c.services.initDataStatus || !c.services.updateDataStatus) return;
        const DataStatusRecord* shared = c.window.services().quotes.FindDataStatus(scrip_);
        const double key = levelStatusMinuteKey(input.BarTime);
        double held = 0;  // the newest minute the scrip's status holds
        if (shared != nullptr && shared->CurrentStatus.size() >= 4 && shared->FinishedStatus.size() >= 4) {
            const TimeframeStatus& minute = shared->CurrentStatus[1];
            // High and low index both 0 mean that the minute has taken no bar, so held stays 0 and
            // the next bar is accepted whatever its time.
            if (minute.HighIndex != 0 || minute.LowIndex != 0) held = minute.WindowEndKey;
        } else {
            c.services.initDataStatus(scrip_);
        }
        // The fourteen-digit keys sort by time. If the status holds minute 09:31, the bars of
        // 09:30 and 09:31 are passed over and 09:32 is fed.
        if (key <= held) return;
        // held is a copy, so it stays usable when the record behind it is restarted. With held at
        // 0 no second restart is made.
        if (held != 0 && levelStatusKeyDate(held) < levelStatusKeyDate(key)) c.services.initDataStatus(scrip_);
        DataStatusBar bar;
        bar.Open = input.Open;
        bar.Close = input.Close;
        bar.High = input.High;
        bar.Low = input.Low;
        bar.Record = input.BarIndex;
        bar.BarTime = input.BarTime;
        c.services.updateDataStatus(scrip_, bar);
    }

    void drawFinishedBoxes() {
        for (std::size_t i = 2; i <= 3; ++i) {
            const TimeframeStatus& w = s.View.FinishedStatus[i];
            // The finished count works as the window's identity: while it is unchanged the box is
            // on the chart already. It is stored before the drawing starts.
            if (s.sLS_DrawnBarCount[i] == w.Minutes) continue;
            s.sLS_DrawnBarCount[i] = w.Minutes;
            // The colour is set once and applies to the four lines drawn after it.
            c.chart.SetLineColor(w.Open < w.Close ? kLevelStatusGreen
                                                  : (w.Open > w.Close ? kLevelStatusRed : kLevelStatusYellow));
            const QString tail = QString::number(b.sBT_Record);
            const QString index = QString::number(i);
            const struct {
                char letter;
                double v1;
                int r1;
                double v2;
                int r2;
            } lines[] = {
                {'O', w.High, w.FirstIndex, w.Low, w.FirstIndex},
                {'C', w.High, w.LastIndex, w.Low, w.LastIndex},
                {'H', w.High, w.FirstIndex, w.High, w.LastIndex},
                {'L', w.Low, w.FirstIndex, w.Low, w.LastIndex},
            };
            for (const auto& l : lines) {
                const QString key = index + QLatin1Char(l.letter) + tail;
                c.chart.DrawLineObject(0, l.v1, l.r1, l.v2, l.r2, key);
                c.chart.ObjectSelectable(FrameObjects::kLine, key, false);
            }
        }
    }

    // The status points the scrip's data status holds (none before it was first started).
    const DataStatusRecord* scripStatus() const {
        const DataStatusRecord* r = c.window.services().quotes.FindDataStatus(scrip_);
        return r == nullptr || r->CurrentStatus.empty() ? nullptr : r;
    }

    void refreshStatus() {
        // Keys start at index 1, so a size of 1 means no lines. The list is set back to its empty
        // first entry, which keeps that numbering for levelLine.
        if (s.sLS_LineKeys.size() > 1) {
            for (qsizetype k = 1; k < s.sLS_LineKeys.size(); ++k) c.chart.RemoveObject(FrameObjects::kLine, s.sLS_LineKeys[k]);
            s.sLS_LineKeys = QStringList{QString()};
        }
        c.chart.RemoveObject(FrameObjects::kStaticText, kLevelStatusText);
        QString text;
        const DataStatusRecord* status = scripStatus();
        for (const LevelStatusList& list : kLevelStatusLists) {
            if (status == nullptr) break;
            const std::vector<DataStatusPoint>& points = status->*list.list;
            // A list with one entry or none has no status point to show; the newest point is the
            // last one.
            if (points.size() <= 1) continue;
            const DataStatusPoint& e = points.back();
            if (list.list != &DataStatusRecord::StatusPoints1) text += QStringLiteral("\r\n");
            text += LevelStatusSegment(QLatin1String(list.label), e);
            // For a kind other than 1 or 2 the level lines take the line colour that was set last.
            if (e.Kind == 1) c.chart.SetLineColor(list.kind1);
            if (e.Kind == 2) c.chart.SetLineColor(list.kind2);
            // A flag of 1 leaves out the L1ps line, and an L2ce of 0 means there is no such level
            // to draw.
            if (e.Flag != 1) levelLine("L1ps", list.suffix, e.L1ps);
            levelLine("L1cs", list.suffix, e.L1cs);
            levelLine("L1ce", list.suffix, e.L1ce);
            if (e.L2ce != 0) levelLine("L2ce", list.suffix, e.L2ce);
        }
        const int at = b.sBT_DayFirstRecord;
        const double price = b.sBT_PrvDayClose;
        c.chart.AddStaticText(0, text, kLevelStatusText, kLevelStatusWhite, true, c.chart.GetXPixel(at),
                              c.chart.GetYPixel(price));
        // The text is created at a pixel position and then tied to the day's first record and the
        // previous day's close, the same point in chart terms.
        c.chart.SetObjectPosition(FrameObjects::kStaticText, kLevelStatusText, at, price, at, price);
    }

    // Draws a horizontal line from the day's first record to the newest one. L1ps with suffix 5m
    // gives the key L1ps5m, which is remembered so that the next refresh can remove the line.
    void levelLine(const char* label, const char* suffix, double level) {
        const QString key = QLatin1String(label) + QLatin1String(suffix);
        c.chart.DrawLineObject(0, level, b.sBT_DayFirstRecord, level, f.count(), key);
        s.sLS_LineKeys.append(key);
    }

    VariantFrame& f;
    StrategyChart& c;
    BandLatestBar& b;
    LevelStatusState& s;
    std::int32_t scrip_ = 0;
};

}  // namespace

// For label 1m|, kind 1, flag 0 and counts 3 and 2 the layout is 1m|1|0|
// L1ps|L1cs|L1ce(3)||Extra2(2)|L2ce|Extra1, with the values in place of the names.
QString LevelStatusSegment(const QString& label, const DataStatusPoint& e) {
    const auto n = [](double v) { return basic::numberToText(v); };
    const auto i = [](std::int32_t v) { return QString::number(v); };
    return label + i(e.Kind) + u'|' + i(e.Flag) + QStringLiteral("| ") + n(e.L1ps) + u'|' + n(e.L1cs) + u'|' +
           n(e.L1ce) + u'(' + i(e.Count1) + QStringLiteral(")||") + n(e.Extra2) + u'(' + i(e.Count2) +
           QStringLiteral(")|") + n(e.L2ce) + u'|' + n(e.Extra1);
}

void LevelStatusStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    LevelStatusState& s = c.state.Own<LevelStatusState>(VariantSlots::LevelStatus);
    BandLatestBar& b = BandLatestBarOf(c.state);
    // A newest-bar run on a window no full run has built yet builds it first.
    VariantFrame f(c, lastRecordOnly && s.Built, asSignalSource,
                   BandExitVariantShape(QStringLiteral("LevelStatusStrategyVariant")));
    LevelStatusRun(f, b, s).run();
}

}  // namespace zentor
