/*
 * Holds a chart's state: one list of record dates, series lined up with it by record number,
 * studies computed from those series, drawn objects, panels and the visible range. Records count
 * from 1; an empty value is a NaN inside and NoValue to callers. Values written one at a time pass
 * through writeAt, which keeps block extremes and marks price changes, and a study is computed
 * again when next read after such a change. Removing series moves a generation number that retires
 * remembered lookups. toJson and fromJson carry chosen parts of the state.
 */
#include "chart/control/ZentorChartX.h"

#include <QJsonArray>
#include <algorithm>
#include <utility>
#include <array>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace zentor {

namespace {

// Whether a file's view range is used for a chart of that many records: the one rule of the
// file's writer and its reader (see kViewMarginRecords).
bool chartViewRangeReadable(qint64 first, qint64 last, qint64 records) {
    // The view may reach past the records by a margin on either side. If the margin comes to 500
    // for 500 records, ranges within -499 to 1000 pass and one ending at 1001 does not. The 64-bit
    // arguments keep these sums from overflowing.
    const qint64 margin = std::max<qint64>(ZentorChartX::kViewMarginRecords, records);
    return first <= last && first >= 1 - margin && last <= records + margin;
}

// The values index kFieldSuffix and a series' bar array, so the order here and there must stay the
// same. Open to Close must also stay next to each other, because linkPriceSeries loops over them.
enum PriceField { NotPrice = 0, Open, High, Low, Close, Volume };

constexpr const char* kFieldSuffix[] = {"", ".open", ".high", ".low", ".close", ".volume"};

// The suffix alone decides that a series is a price series, in any case of letters. This has wide
// effects: such a series keeps block extremes, its writes make studies stale, and a live tick into
// it is treated as part of a bar.
PriceField priceFieldOf(const QString& name) {
    for (int f = Open; f <= Volume; ++f) {
        if (name.endsWith(QLatin1String(kFieldSuffix[f]), Qt::CaseInsensitive)) {
            return static_cast<PriceField>(f);
        }
    }
    return NotPrice;
}

bool isEmpty(double v) { return std::isnan(v); }

// Division rounding down, where C++ rounds towards zero: -300 / 900 gives 0 there and -1 here.
// Times before the session open need this to land in the step before it and not in the one after.
qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Dates are counted in days, and a time of day is seldom an exact binary fraction. Rounding to the
// nearest second keeps a bar dated 09:15 at 33300 seconds of its day, where cutting off could give
// 33299 and move it into the step before.
qint64 toSeconds(double date) { return std::llround(date * 86400.0); }
double fromSeconds(qint64 seconds) { return static_cast<double>(seconds) / 86400.0; }

// A record number worked out in 64 bits, brought back into the int range.
int clampedRecord(qint64 record) {
    return static_cast<int>(std::clamp<qint64>(record, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}


const QString kFormat = QStringLiteral("zentor-chart");
constexpr int kFormatVersion = 1;

}  // namespace

ZentorChartX::ZentorChartX() = default;
ZentorChartX::~ZentorChartX() = default;

// The data is marked as changed so that studies computed by the former engine are computed again
// by the new one when next read.
void ZentorChartX::setStudyEngine(ChartStudyEngine engine) {
    engine_ = std::move(engine);
    touchData();
}

// ---------------------------------------------------------------- records and dates

double ZentorChartX::GetJDate(const QString& /*series*/, int record) const {
    if (record < 1 || record > RecordCount()) return 0;
    // All series share one list of dates, so the series name plays no part in the answer.
    return dates_[static_cast<std::size_t>(record - 1)];
}

QString ZentorChartX::FromJulianDate(double date) { return dt::formatDateTime(date); }

double ZentorChartX::JDateFromParts(int year, int month, int day, int hour, int minute, int second) {
    return dt::fromParts(year, month, day, hour, minute, second).value_or(0.0);
}

// ---------------------------------------------------------------- series and panels

void ZentorChartX::ClearAll() {
    // Empties the content but leaves settings such as the symbol, the colours and the bar
    // interval. The generation moves on because the remembered lookups point at series that have
    // just been destroyed.
    dates_.clear();
    series_.clear();
    seriesIndex_.clear();
    ++seriesGeneration_;
    panels_.clear();
    studies_.clear();
    objectSlots_.clear();
    objectIndex_.clear();
    objectCounts_.clear();
    objectHoles_ = 0;
    viewSet_ = false;
    firstVisible_ = lastVisible_ = 0;
    touchData();
}

int ZentorChartX::AddChartPanel() {
    const int before = PanelCount();
    // The first panel is left out of this test, since its top says nothing about a chosen layout.
    // If no later panel has a top of its own, PanelTop shares the plot out evenly, and the new
    // panel can simply join in.
    const bool sized = std::any_of(panels_.begin() + std::min(before, 1), panels_.end(),
                                   [](const Panel& p) { return p.top >= 0; });
    const long long plot = PlotBottom();
    if (!sized || plot <= 0) {
        panels_.emplace_back();
        return PanelCount() - 1;
    }
    // The new panel's share: as one of all the panels, at most a quarter of the plot.
    const double keep = 1.0 - std::min(0.25, 1.0 / (before + 1));
    // Read before the panel is added, because PanelTop divides by the number of panels and would
    // already answer for the larger count.
    std::vector<int> tops;
    for (int k = 0; k < before; ++k) tops.push_back(PanelTop(k));
    panels_.emplace_back();
    // Existing tops shrink in proportion. With a plot of 400 and two panels at 0 and 300, keep is
    // 0.75: the second moves to 225 and the new one starts at 300, which leaves heights of 225, 75
    // and 100.
    for (int k = 1; k < before; ++k)
        panels_[static_cast<std::size_t>(k)].top = static_cast<int>(std::lround(tops[static_cast<std::size_t>(k)] * keep));
    panels_.back().top = static_cast<int>(std::lround(static_cast<double>(plot) * keep));
    return PanelCount() - 1;
}

// A panel counts as used when a series, a study or a living object stands on it. The remaining
// panels close up, so each stored panel number has to be rewritten in the same call; anything new
// that stores a panel number must be added both to the marking and to the moving.
void ZentorChartX::DropEmptyPanels() {
    std::vector<bool> used(panels_.size(), false);
    // The first panel is kept even when nothing stands on it, so a chart that has panels does not
    // lose them all.
    if (!used.empty()) used[0] = true;
    const auto mark = [&used](int panel) {
        if (panel >= 0 && panel < static_cast<int>(used.size())) used[static_cast<std::size_t>(panel)] = true;
    };
    for (const auto& s : series_) mark(s->panel);
    for (const auto& st : studies_) mark(st.def.panel);
    for (const ObjectSlot& slot : objectSlots_)
        if (slot.alive) mark(slot.object.panel);
    if (std::all_of(used.begin(), used.end(), [](bool u) { return u; })) return;
    std::vector<int> renumbered(panels_.size(), 0);
    std::vector<Panel> kept;
    for (std::size_t k = 0; k < panels_.size(); ++k) {
        // A panel's new number is the count of panels kept before it. If panel 1 of four is empty,
        // the numbers become 0, 1, 1 and 2; the entry for the dropped one is not looked up by
        // anything alive.
        renumbered[k] = static_cast<int>(kept.size());
        if (used[k]) kept.push_back(std::move(panels_[k]));
    }
    // The panels kept keep their tops: a dropped panel's room goes to the panel above it.
    panels_ = std::move(kept);
    const auto move = [&renumbered](int& panel) {
        if (panel >= 0 && panel < static_cast<int>(renumbered.size()))
            panel = renumbered[static_cast<std::size_t>(panel)];
    };
    for (auto& s : series_) move(s->panel);
    for (auto& st : studies_) move(st.def.panel);
    for (ObjectSlot& slot : objectSlots_) move(slot.object.panel);
    touchData();
}

// A negative top means that none was chosen, and the panel then gets an even share: with three
// panels and a plot of 300, panel 2 starts at 200. The product is taken in 64 bits so that it
// cannot overflow. An unknown panel gives 0.
int ZentorChartX::PanelTop(int panel) const {
    if (panel < 0 || panel >= PanelCount()) return 0;
    const int top = panels_[static_cast<std::size_t>(panel)].top;
    if (top >= 0) return top;
    return static_cast<int>(static_cast<long long>(PlotBottom()) * panel / PanelCount());
}

// The value is stored as given, without a check against the neighbouring panels or the plot. A
// negative one returns the panel to the even share of PanelTop.
void ZentorChartX::setPanelTop(int panel, int pixels) {
    if (panel >= 0 && panel < PanelCount()) panels_[static_cast<std::size_t>(panel)].top = pixels;
}

void ZentorChartX::Resize(int width, int height) {
    // A view that is not laid out yet (a chart opened behind another tab, or before its pane is
    // placed) reports a child's default size with no room for a plot. Panels laid out against such
    // a size would collapse, and scaling them back up from it would throw them off the plot, so the
    // chart keeps its last real size until the view has one.
    if (width < kValueScaleWidth + kMinimumPlotSize || height < kTimeAxisHeight + kMinimumPlotSize) return;
    const long long before = PlotBottom();
    Width = width;
    Height = height;
    const long long after = PlotBottom();
    if (before == after) return;
    // Chosen tops keep their place in proportion, rounded to the nearest pixel: 100 in a plot of
    // 400 becomes 150 in one of 600. A top of 0 stays at the edge, and negative ones follow the
    // new size by themselves in PanelTop.
    for (Panel& p : panels_) {
        if (p.top > 0)
            p.top = static_cast<int>(std::clamp<long long>((p.top * after + before / 2) / before, 0, after));
    }
}

// Panels have no height of their own: each ends where the next begins, and the last ends with the
// plot. Moving one top therefore resizes two panels.
int ZentorChartX::panelBottom(int panel) const {
    return panel + 1 < PanelCount() ? PanelTop(panel + 1) : PlotBottom();
}

// Names that differ just in case must give the same number, because the series index treats them
// as one name. Characters beyond ASCII go through Qt's case folding, so the folding here has to
// agree with a comparison that ignores case.
std::size_t ZentorChartX::NameHash::operator()(const QString& name) const noexcept {
    // FNV-1a over the case-folded characters (ASCII folded inline).
    std::size_t h = 14695981039346656037ULL;
    for (const QChar c : name) {
        char16_t u = c.unicode();
        if (u < 128) {
            if (u >= 'A' && u <= 'Z') u = static_cast<char16_t>(u + ('a' - 'A'));
        } else {
            u = c.toCaseFolded().unicode();
        }
        h = (h ^ u) * 1099511628211ULL;
    }
    return h;
}

int ZentorChartX::findSeries(const QString& name) const {
    const auto it = seriesIndex_.find(name);
    return it == seriesIndex_.end() ? -1 : it->second;
}

ZentorChartX::Series* ZentorChartX::seriesPtr(const QString& name) {
    return const_cast<Series*>(std::as_const(*this).seriesPtr(name));
}

const ZentorChartX::Series* ZentorChartX::seriesPtr(const QString& name) const {
    // An exact match of a name found before is the same series while none has gone (names are
    // unique without regard to case, and a series keeps its name).
    for (const RecentName& recent : recentNames_) {
        // The generation is compared before the pointer is handed out, as the series behind an
        // older entry may have been destroyed. A name written in another case misses here and is
        // found through the index below.
        if (recent.series != nullptr && recent.generation == seriesGeneration_ && recent.name == name)
            return recent.series;
    }
    const int i = findSeries(name);
    if (i < 0) return nullptr;
    Series* s = series_[static_cast<std::size_t>(i)].get();
    // Entries are overwritten in turn, so the oldest goes first. Failed lookups are not
    // remembered, which lets a series added later be found at once.
    recentNames_[recentNext_++ % recentNames_.size()] = RecentName{name, s, seriesGeneration_};
    return s;
}

void ZentorChartX::rebuildSeriesIndex() {
    seriesIndex_.clear();
    for (std::size_t i = 0; i < series_.size(); ++i) seriesIndex_[series_[i]->name] = static_cast<int>(i);
    // The generation must move before the price series are linked: linkPriceSeries looks names up
    // through seriesPtr, which would otherwise accept remembered pointers to series that are gone.
    ++seriesGeneration_;
    linkPriceSeries();
}

// Each price series learns its bar's siblings (the same prefix), so that a live tick moves the
// whole bar without looking names up.
void ZentorChartX::linkPriceSeries() {
    for (auto& s : series_) {
        std::fill(std::begin(s->bar), std::end(s->bar), nullptr);
        if (s->field == NotPrice || s->field == Volume) continue;
        // The prefix is the name without its suffix: "ABC.close" leaves "ABC", and the loop then
        // looks for "ABC.open" to "ABC.close". A sibling that does not exist stays null. The
        // series finds itself among them, so tickInto needs no special case for it.
        const QString prefix = s->name.left(s->name.size() - priceSuffixOf(s->name).size());
        for (int f = Open; f <= Close; ++f) s->bar[f] = seriesPtr(prefix + QLatin1String(kFieldSuffix[f]));
    }
}

// The handle carries the pointer together with the generation it was taken in. RemoveSeries and
// ClearAll move the generation on, while adding a series does not, so handles taken during a chart
// build outlast the series added after them.
ZentorChartX::SeriesHandle ZentorChartX::FindSeries(const QString& name) const {
    const int i = findSeries(name);
    return i < 0 ? SeriesHandle() : SeriesHandle(series_[static_cast<std::size_t>(i)].get(), seriesGeneration_);
}

// Refuses an empty name, a name already taken in any case of letters, and a panel that does not
// exist; at least one panel must therefore be added first. Each series is allocated on its own, so
// pointers to the others stay valid as the list grows.
bool ZentorChartX::AddSeries(const QString& name, int type, int panel) {
    if (name.isEmpty() || findSeries(name) >= 0 || panel < 0 || panel >= PanelCount()) return false;
    auto s = std::make_unique<Series>();
    s->name = name;
    s->type = type;
    s->panel = panel;
    s->field = priceFieldOf(name);
    const bool price = s->field != NotPrice;
    seriesIndex_[name] = static_cast<int>(series_.size());
    series_.push_back(std::move(s));
    // The existing series of the same prefix have to learn of the newcomer too, so all links are
    // made again and not just its own.
    if (price) linkPriceSeries();
    return true;
}

// Removing a study's key series takes the whole study with it, while removing one of its
// companions takes that line alone and leaves the study working. The index is rebuilt in both
// cases, because the positions behind the removed series have shifted.
bool ZentorChartX::RemoveSeries(const QString& name) {
    const int i = findSeries(name);
    if (i < 0) return false;
    const int study = series_[static_cast<std::size_t>(i)]->study;
    if (study >= 0 &&
        studies_[static_cast<std::size_t>(study)].outputs.front().compare(name, Qt::CaseInsensitive) == 0) {
        // The study's key: the study goes with all its series.
        std::erase_if(series_, [study](const auto& s) { return s->study == study; });
        studies_.erase(studies_.begin() + study);
        // A series refers to its study by position, so those behind the erased study move down by
        // one. Without this they would read their neighbour's parameters and results.
        for (auto& s : series_) {
            if (s->study > study) --s->study;
        }
    } else {
        series_.erase(series_.begin() + i);
    }
    rebuildSeriesIndex();
    return true;
}

int ZentorChartX::SeriesType(const QString& name) const {
    const Series* s = seriesPtr(name);
    return s ? s->type : 0;
}

void ZentorChartX::setSeriesType(const QString& name, int type) {
    if (Series* s = seriesPtr(name)) s->type = type;
}

int ZentorChartX::GetPanelBySeriesName(const QString& name) const {
    const Series* s = seriesPtr(name);
    return s ? s->panel : -1;
}

std::vector<QString> ZentorChartX::SeriesNames() const {
    std::vector<QString> names;
    names.reserve(series_.size());
    for (const auto& s : series_) names.push_back(s->name);
    return names;
}

std::uint32_t ZentorChartX::SeriesColor(const QString& name) const {
    const Series* s = seriesPtr(name);
    return s ? s->color : 0;
}
void ZentorChartX::setSeriesColor(const QString& name, std::uint32_t color) {
    if (Series* s = seriesPtr(name)) s->color = color;
}
void ZentorChartX::SeriesUpDownColors(const QString& name, std::uint32_t up, std::uint32_t down) {
    if (Series* s = seriesPtr(name)) {
        s->upColor = up;
        s->downColor = down;
        s->twoColours = true;
    }
}
bool ZentorChartX::seriesTwoColours(const QString& name) const {
    const Series* s = seriesPtr(name);
    return s && s->twoColours;
}
std::pair<std::uint32_t, std::uint32_t> ZentorChartX::seriesUpDownColors(const QString& name) const {
    const Series* s = seriesPtr(name);
    return s ? std::make_pair(s->upColor, s->downColor) : std::make_pair(0u, 0u);
}
int ZentorChartX::SeriesWeight(const QString& name) const {
    const Series* s = seriesPtr(name);
    return s ? s->weight : 0;
}
void ZentorChartX::setSeriesWeight(const QString& name, int width) {
    if (Series* s = seriesPtr(name)) s->weight = width;
}
bool ZentorChartX::SeriesVisible(const QString& name) const {
    const Series* s = seriesPtr(name);
    return s && s->visible;
}
void ZentorChartX::setSeriesVisible(const QString& name, bool visible) {
    if (Series* s = seriesPtr(name)) s->visible = visible;
}
bool ZentorChartX::SeriesFlag(const QString& name) const {
    const Series* s = seriesPtr(name);
    return s && s->flag;
}
void ZentorChartX::setSeriesFlag(const QString& name, bool on) {
    if (Series* s = seriesPtr(name)) s->flag = on;
}
bool ZentorChartX::SeriesSelectable(const QString& name) const {
    const Series* s = seriesPtr(name);
    return s && s->selectable;
}
void ZentorChartX::setSeriesSelectable(const QString& name, bool on) {
    if (Series* s = seriesPtr(name)) s->selectable = on;
}

// ---------------------------------------------------------------- values

void ZentorChartX::ReserveRecords(int records) {
    // Room is made ahead of a bulk load so that appending does not move the arrays again and
    // again. Study series are left out, since the engine fills them as a whole.
    if (records <= 0) return;
    const auto n = static_cast<std::size_t>(records);
    dates_.reserve(n);
    for (auto& s : series_)
        if (s->study < 0) s->values.reserve(n);
}

namespace {
// An empty record enters the block extremes as the value readers would see for it, because a NaN
// would make the comparisons meaningless.
double blockValue(double v) { return std::isnan(v) ? ZentorChartX::NoValue : v; }
}  // namespace

// Keeps the block extremes of a price series as value `index` is written.
void ZentorChartX::noteBlock(Series& s, std::size_t index, double value, bool overwrote) {
    constexpr auto kBlock = static_cast<std::size_t>(kBlockRecords);
    // Each block covers kBlockRecords values in a row. An appended value can only widen its
    // block's extremes, but an overwritten one may have been the extreme itself, and the block
    // must then be read again.
    const std::size_t block = index / kBlock;
    if (block >= s.blockMax.size() || (overwrote && (s.blockMax[block] > blockValue(value) ||
                                                      s.blockMin[block] < blockValue(value)))) {
        // A new block, or an extreme that may have been written over: the block is read again.
        if (block >= s.blockMax.size() && block != s.blockMax.size()) {
            // More than one block is missing, so adding a single one would leave the lists out of
            // step with the values.
            rebuildBlocks(s);
            return;
        }
        if (block == s.blockMax.size()) {
            s.blockMax.push_back(-std::numeric_limits<double>::infinity());
            s.blockMin.push_back(std::numeric_limits<double>::infinity());
        }
        double high = -std::numeric_limits<double>::infinity();
        double low = std::numeric_limits<double>::infinity();
        // The last block may be part full, so the scan stops at the end of the values.
        const std::size_t end = std::min(s.values.size(), (block + 1) * kBlock);
        for (std::size_t k = block * kBlock; k < end; ++k) {
            high = std::max(high, blockValue(s.values[k]));
            low = std::min(low, blockValue(s.values[k]));
        }
        s.blockMax[block] = high;
        s.blockMin[block] = low;
        return;
    }
    s.blockMax[block] = std::max(s.blockMax[block], blockValue(value));
    s.blockMin[block] = std::min(s.blockMin[block], blockValue(value));
}

// Used where values were changed other than through a plain append or overwrite, such as after a
// load or a removed record. A series without a price suffix ends up with no blocks at all.
void ZentorChartX::rebuildBlocks(Series& s) {
    s.blockMax.clear();
    s.blockMin.clear();
    if (s.field == NotPrice) return;
    for (std::size_t k = 0; k < s.values.size(); ++k) {
        const double v = blockValue(s.values[k]);
        if (k % kBlockRecords == 0) {
            s.blockMax.push_back(v);
            s.blockMin.push_back(v);
        } else {
            s.blockMax.back() = std::max(s.blockMax.back(), v);
            s.blockMin.back() = std::min(s.blockMin.back(), v);
        }
    }
}

std::span<const double> ZentorChartX::SeriesBlockMax(SeriesHandle series) const {
    const Series* s = live(series);
    return s && s->study < 0 ? std::span<const double>(s->blockMax) : std::span<const double>();
}

std::span<const double> ZentorChartX::SeriesBlockMin(SeriesHandle series) const {
    const Series* s = live(series);
    return s && s->study < 0 ? std::span<const double>(s->blockMin) : std::span<const double>();
}

// The one way a single value enters a series. The record must be 1 or more, which the callers see
// to; 0 would wrap to a huge index. It covers three cases: the next record, a record further on
// with a gap before it, and one already written.
void ZentorChartX::writeAt(Series& s, int record, double value) {
    const auto index = static_cast<std::size_t>(record - 1);
    bool overwrote = false;
    if (s.values.size() == index) {
        // The first allocation takes room for all known dates, which suits a build that adds the
        // dates first and then fills one series after another. Past that, capacity roughly
        // doubles, so appending stays cheap.
        if (s.values.size() == s.values.capacity()) s.values.reserve(std::max(dates_.size(), 2 * index + 1));
        s.values.push_back(value);
    } else if (s.values.size() < index) {
        // Records the series skipped hold nothing.
        if (s.field != NotPrice) {
            s.values.resize(index + 1, std::numeric_limits<double>::quiet_NaN());
            s.values[index] = value;
            // The gap may span several blocks, so they are all worked out again in place of one
            // step of noteBlock.
            rebuildBlocks(s);
            touchData();
            return;
        }
        s.values.resize(index + 1, std::numeric_limits<double>::quiet_NaN());
        s.values[index] = value;
    } else {
        s.values[index] = value;
        overwrote = true;
    }
    if (s.field != NotPrice) noteBlock(s, index, value, overwrote);
    // Studies read the price series; a strategy writing its own series leaves them current.
    if (s.study < 0 && s.field != NotPrice) touchData();
}

// The record must be 1 or more, which both GetValue forms check. A study is brought up to date
// first, and a record the series has not reached yet reads as empty, the same as a NaN.
double ZentorChartX::valueOf(const Series& s, int record) const {
    if (s.study >= 0) refreshStudyOf(s);
    const auto index = static_cast<std::size_t>(record - 1);
    if (index >= s.values.size() || isEmpty(s.values[index])) return NoValue;
    return s.values[index];
}

double ZentorChartX::GetValue(const QString& series, int record) const {
    // A record outside the chart gives 0, while an unknown series or an empty record gives
    // NoValue. Callers can thus meet two different answers for nothing there.
    if (record < 1 || record > RecordCount()) return 0;
    const Series* s = seriesPtr(series);
    return s ? valueOf(*s, record) : NoValue;
}

double ZentorChartX::GetValue(SeriesHandle series, int record) const {
    if (record < 1 || record > RecordCount()) return 0;
    const Series* s = live(series);
    return s ? valueOf(*s, record) : NoValue;
}

// The span points straight into the series, so a later write, removal or new computation can leave
// it dangling. It may be shorter than the record count when the series has not been filled to the
// end; index 0 is record 1.
std::span<const double> ZentorChartX::dataOf(const Series& s) const {
    if (s.study >= 0) refreshStudyOf(s);
    return std::span<const double>(s.values.data(), std::min(s.values.size(), dates_.size()));
}

std::span<const double> ZentorChartX::SeriesData(const QString& series) const {
    const Series* s = seriesPtr(series);
    return s ? dataOf(*s) : std::span<const double>();
}

std::span<const double> ZentorChartX::SeriesData(SeriesHandle series) const {
    const Series* s = live(series);
    return s ? dataOf(*s) : std::span<const double>();
}

// Among the records from `from` on: the first that carries the date, else the last dated before it
// (a number below `from` when there is none).
int ZentorChartX::findRecordForDate(double date, int from) const {
    const auto it = std::lower_bound(dates_.begin() + (from - 1), dates_.end(), date);
    // Positions count from 0 and records from 1, so the number of records before the match is also
    // the number of the last earlier record. With dates 10, 20 and 30, date 20 gives record 2 by
    // the match and date 25 gives 2 as the last one before it.
    const int position = static_cast<int>(it - dates_.begin());  // records before `it`
    if (it != dates_.end() && *it == date) return position + 1;
    return position;
}

// The next free record of this series decides the path. Beyond the last record the append adds a
// date that all series share; otherwise it fills a record another series has already made. This is
// how open, high, low and close, appended one after another with the same dates, end up on the
// same records.
void ZentorChartX::appendTo(Series& s, double date, double value) {
    const int next = static_cast<int>(s.values.size()) + 1;
    if (next > RecordCount() && s.field == NotPrice && !dates_.empty() && date <= dates_.back()) {
        // A strategy that runs again on the newest bar writes its point again: it replaces the
        // point of that date instead of adding a record no bar stands behind.
        editAt(s, date, value);
        return;
    }
    if (next > RecordCount()) {
        dates_.push_back(date);
        touchData();
        writeAt(s, RecordCount(), value);
        return;
    }
    // The common case of a build: the next record carries the date.
    if (dates_[static_cast<std::size_t>(next - 1)] == date) {
        writeAt(s, next, value);
        return;
    }
    int record = findRecordForDate(date, next);
    // Records already written are not touched by an append: a date older than the next free record
    // is moved up to that record.
    if (record < next) record = next;
    // Skipped records are left empty. With dates 10, 20 and 30 and one value so far, appending at
    // 30 writes record 3 and leaves record 2 without a value.
    writeAt(s, record, value);
}

void ZentorChartX::AppendValue(const QString& series, double date, double value) {
    if (Series* s = seriesPtr(series)) appendTo(*s, date, value);
}

void ZentorChartX::AppendValue(SeriesHandle series, double date, double value) {
    if (Series* s = live(series)) appendTo(*s, date, value);
}

bool ZentorChartX::editAt(Series& s, double date, double value) {
    if (dates_.empty()) return false;
    // The newest record carrying the date, else the one covering it.
    const auto it = std::upper_bound(dates_.begin(), dates_.end(), date);
    // The search stops after the last date not later than the one given, so among records with
    // equal dates the newest is taken. With dates 10, 20, 20 and 30, date 20 gives record 3. A
    // date before the first record gives 0 and is refused.
    const int record = static_cast<int>(it - dates_.begin());
    if (record < 1) return false;
    writeAt(s, record, value);
    return true;
}

bool ZentorChartX::EditValue(const QString& series, double date, double value) {
    Series* s = seriesPtr(series);
    return s && editAt(*s, date, value);
}

bool ZentorChartX::SetValueAtRecord(const QString& series, int record, double value) {
    return SetValueAtRecord(FindSeries(series), record, value);
}

bool ZentorChartX::SetValueAtRecord(SeriesHandle series, int record, double value) {
    Series* s = live(series);
    if (!s || record < 1 || record > RecordCount()) return false;
    writeAt(*s, record, value);
    return true;
}

// The new date may equal the one before it but not precede it, since the binary searches in
// findRecordForDate and editAt need the dates in ascending order.
bool ZentorChartX::RedateNewestRecord(double date) {
    if (dates_.empty() || (dates_.size() > 1 && date < dates_[dates_.size() - 2])) return false;
    dates_.back() = date;
    touchData();
    return true;
}

// Cuts the shared date list first and then each series that reaches past it. Series that had no
// value on the newest record are already short enough and are left alone.
bool ZentorChartX::DropNewestRecord() {
    if (dates_.empty()) return false;
    dates_.pop_back();
    for (const std::unique_ptr<Series>& s : series_) {
        if (s->values.size() <= dates_.size()) continue;
        s->values.resize(dates_.size());
        rebuildBlocks(*s);
    }
    touchData();
    return true;
}

QString ZentorChartX::priceSuffixOf(const QString& name) const {
    const PriceField f = priceFieldOf(name);
    return f == NotPrice ? QString() : QString::fromLatin1(kFieldSuffix[f]);
}

// Gives a number that is equal for dates of the same week or month and grows with time, or -1 for
// intervals shorter than a week. Months count as year times 12 plus month, so March 2024 is 24290
// and December is followed directly by January.
qint64 ZentorChartX::CalendarPeriodOf(double date, int intervalMinutes) {
    constexpr int kWeekMinutes = 10080;
    constexpr int kMonthMinutes = 43200;
    if (intervalMinutes < kWeekMinutes) return -1;
    const QDate day = dt::toQDateTime(date).date();
    if (intervalMinutes >= kMonthMinutes) return day.year() * 12LL + day.month() - 1;
    // The week is named by its Monday: a Thursday is day 4, so 3 days are taken off, and a Sunday
    // takes off 6 and reaches the same Monday.
    return day.toJulianDay() - (day.dayOfWeek() - 1);
}

void ZentorChartX::TickAppend(const QString& series, double date, double value) {
    if (Series* s = seriesPtr(series)) tickInto(*s, date, value);
}

void ZentorChartX::TickAppend(SeriesHandle series, double date, double value) {
    if (Series* s = live(series)) tickInto(*s, date, value);
}

// A live tick starts a new record only in a later step than the newest record's; an intraday
// record is dated at the start of its interval's step, a longer one at the start of the tick's
// minute. A bar covers one step of its interval, the steps counted from each day's session open (a
// daily bar: its day from the open).
qint64 ZentorChartX::stepStartOf(double date) const {
    // With the open at 09:15 (33300 seconds) and 15-minute bars, a tick at 09:47:20 is 1940
    // seconds after the open; two full steps of 900 put the bar at 09:45. A tick at 09:10 is 300
    // seconds early and falls in the step from 09:00. An interval of 0 or less counts as 5
    // minutes.
    const qint64 seconds = toSeconds(date);
    const qint64 step = 60LL * (barInterval_ > 0 ? barInterval_ : 5);
    const qint64 open = floorDiv(seconds, 86400) * 86400 + sessionOpenSeconds_;
    return open + floorDiv(seconds - open, step) * step;
}

// For bars of a day or more the record keeps the minute of its first tick, so 10:07:42 is dated
// 10:07. Shorter bars take the start of their step.
double ZentorChartX::TickBarDate(double date) const {
    if (CalendarPeriodOf(date, barInterval_) >= 0 || barInterval_ >= 1440)
        return fromSeconds(floorDiv(toSeconds(date), 60) * 60);
    return fromSeconds(stepStartOf(date));
}

// Weeks and months are compared by calendar period, because a fixed number of minutes cannot
// follow months of unequal length. The comparison is strict: a late tick from an earlier step
// opens nothing and goes into the newest bar.
bool ZentorChartX::TickOpensBarAfter(double date, double barDate) const {
    if (CalendarPeriodOf(date, barInterval_) >= 0)
        return CalendarPeriodOf(date, barInterval_) > CalendarPeriodOf(barDate, barInterval_);
    return stepStartOf(date) > stepStartOf(barDate);
}

void ZentorChartX::tickInto(Series& series, double date, double value) {
    Series* s = &series;
    if (dates_.empty() || TickOpensBarAfter(date, dates_.back())) {
        // An intraday bar is dated at the start of its step, as the chart build dates it, whatever
        // minute its first tick came in.
        dates_.push_back(TickBarDate(date));
        touchData();
    }
    // From here on the tick goes to the newest record, whether it was just opened or already
    // there. A series that has not reached that record yet reads as empty through the helper
    // below.
    const int record = RecordCount();
    const auto index = static_cast<std::size_t>(record - 1);
    auto current = [index](const Series& x) {
        return index < x.values.size() ? x.values[index] : std::numeric_limits<double>::quiet_NaN();
    };

    if (s->field == NotPrice) {
        writeAt(*s, record, value);
        return;
    }
    if (s->field == Volume) {
        const double v = current(*s);
        // Volume ticks are added up: 100 and then 50 within one bar leave 150.
        writeAt(*s, record, isEmpty(v) ? value : v + value);
        return;
    }
    // A price tick moves the whole bar of its prefix.
    auto sibling = [&](PriceField f) { return s->bar[f]; };
    // Whichever price series the tick was sent to, all four are updated. Ticks of 100, 103 and 98
    // leave open 100, high 103, low 98 and close 98. The open is written just once per bar, and a
    // sibling the chart lacks is passed over.
    if (Series* o = sibling(Open); o && isEmpty(current(*o))) writeAt(*o, record, value);
    if (Series* h = sibling(High)) {
        const double v = current(*h);
        if (isEmpty(v) || value > v) writeAt(*h, record, value);
    }
    if (Series* l = sibling(Low)) {
        const double v = current(*l);
        if (isEmpty(v) || value < v) writeAt(*l, record, value);
    }
    if (Series* c = sibling(Close)) writeAt(*c, record, value);
}

// The highest (or lowest) value of a series over records first..last; 0 when it holds none there.
double ZentorChartX::seriesExtreme(const QString& series, int first, int last, bool highest) const {
    const Series* s = seriesPtr(series);
    if (!s) return 0;
    // The values are read directly below, past valueOf, so the study has to be brought up to date
    // here.
    if (s->study >= 0) refreshStudyOf(*s);
    bool found = false;
    double result = 0;
    // Three limits apply: the range asked for, the records, and what the series holds. The visible
    // range may run past the records, so neither end can be used as an index unclipped.
    last = std::min({last, RecordCount(), static_cast<int>(s->values.size())});
    for (int r = std::max(first, 1); r <= last; ++r) {
        const double v = s->values[static_cast<std::size_t>(r - 1)];
        if (isEmpty(v)) continue;
        // The first value found is taken whatever it is, as comparing with the starting 0 would
        // give a wrong lowest for prices above zero.
        if (!found || (highest ? v > result : v < result)) result = v;
        found = true;
    }
    return result;
}

double ZentorChartX::GetVisibleMaxValue(const QString& series) const {
    return seriesExtreme(series, FirstVisibleRecord(), LastVisibleRecord(), true);
}
double ZentorChartX::GetVisibleMinValue(const QString& series) const {
    return seriesExtreme(series, FirstVisibleRecord(), LastVisibleRecord(), false);
}
double ZentorChartX::GetMaxValue(const QString& series) const {
    return seriesExtreme(series, 1, RecordCount(), true);
}
double ZentorChartX::GetMinValue(const QString& series) const {
    return seriesExtreme(series, 1, RecordCount(), false);
}

// ---------------------------------------------------------------- studies

bool ZentorChartX::AddIndicatorSeries(int type, const QString& key, int panel, bool /*userParameters*/) {
    // The key becomes the name of the study's first series, so it must be free among all series,
    // not just among studies.
    if (key.isEmpty() || findSeries(key) >= 0 || panel < 0 || panel >= PanelCount()) return false;
    StudyState st;
    st.def.type = type;
    st.def.key = key;
    st.def.panel = panel;
    if (engine_.fillDefaults) engine_.fillDefaults(st.def, Symbol);
    // The key stands first in the outputs, and RemoveSeries relies on that to tell it from a
    // companion line.
    st.outputs.push_back(key);
    const int index = static_cast<int>(studies_.size());
    studies_.push_back(std::move(st));
    AddSeries(key, ChartSeriesType::Line, panel);
    seriesPtr(key)->study = index;
    // Each study starts three shades further on, so neighbouring studies with up to three lines
    // begin on different colours before the list wraps round.
    int shade = index * 3;
    seriesPtr(key)->color = studyColour(shade++);
    if (engine_.outputSuffixes && engine_.computeInto) {
        // The series are made now and computed when first read, so parameters set right after
        // adding the study cost no computation of their own.
        StudyState& added = studies_.back();
        const std::vector<QString> suffixes = engine_.outputSuffixes(added.def);
        // Starts at 1 because the first output is the key series made above.
        for (std::size_t i = 1; i < suffixes.size(); ++i) {
            const QString name = key + suffixes[i];
            if (!AddSeries(name, ChartSeriesType::Line, panel)) continue;
            seriesPtr(name)->study = index;
            seriesPtr(name)->color = studyColour(shade++);
            added.outputs.push_back(name);
        }
        added.computedAt = 0;
        return true;
    }
    // This form of the engine names its lines only in its result, so the study is computed at once
    // to create them.
    refreshStudy(index);
    return true;
}

std::uint32_t ZentorChartX::studyColour(int shade) const {
    // Colours that read on a light and on a dark chart alike (Windows order: red in the low byte):
    // orange, blue, magenta, green, crimson, teal. One too near the chart's background is passed by.
    static constexpr std::array<std::uint32_t, 6> kShades{0x0080FF, 0xFF8020, 0xC000C0, 0x00A000, 0x3C14DC, 0x808000};
    // Starts at the wanted shade and goes round the list once. Shade 7 begins with the second
    // colour, since 7 modulo 6 is 1. If none of them stands apart from the background, the
    // background's inverse is used.
    for (std::size_t tried = 0; tried < kShades.size(); ++tried) {
        const std::uint32_t colour = kShades[(static_cast<std::size_t>(shade) + tried) % kShades.size()];
        if (ColoursStandApart(colour, appearance.backColor)) return colour;
    }
    return appearance.backColor ^ 0xFFFFFFu;
}

bool ColoursStandApart(std::uint32_t a, std::uint32_t b) {
    // Apart enough to tell a line from the ground it is drawn on: the largest of the three
    // channel differences, as the eye finds a thin line.
    int largest = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFFu), cb = static_cast<int>((b >> shift) & 0xFFu);
        largest = std::max(largest, std::abs(ca - cb));
    }
    // 0x00A000 on 0x206020 differs by 32, 64 and 32, so it does not pass; against white its
    // largest difference is 255, and it does.
    return largest >= 96;
}

int ZentorChartX::GetIndicatorCountByType(int type) const {
    return static_cast<int>(std::count_if(studies_.begin(), studies_.end(),
                                          [type](const auto& s) { return s.def.type == type; }));
}

namespace {
// Parameter numbers start at 1. A number past the end grows the list, and the parameters in
// between get default values. The returned reference is good until the list grows again.
ChartStudyParameter& parameterSlot(ChartStudy& study, int number) {
    if (static_cast<int>(study.parameters.size()) < number) {
        study.parameters.resize(static_cast<std::size_t>(number));
    }
    return study.parameters[static_cast<std::size_t>(number - 1)];
}
}  // namespace

void ZentorChartX::IndicatorParamText(const QString& key, int number, const QString& text) {
    // The name of any series of the study works here, not just its key, because each one carries
    // the study's position. Price series and a number below 1 are ignored.
    const Series* s = seriesPtr(key);
    if (!s || s->study < 0 || number < 1) return;
    auto& st = studies_[static_cast<std::size_t>(s->study)];
    auto& p = parameterSlot(st.def, number);
    p.text = text;
    p.isText = true;
    // Makes the next read compute the study again, so setting several parameters in a row costs
    // one computation.
    st.computedAt = 0;
}

void ZentorChartX::IndicatorParamValue(const QString& key, int number, double value) {
    const Series* s = seriesPtr(key);
    if (!s || s->study < 0 || number < 1) return;
    auto& st = studies_[static_cast<std::size_t>(s->study)];
    auto& p = parameterSlot(st.def, number);
    p.value = value;
    p.isText = false;
    st.computedAt = 0;
}

int ZentorChartX::IndicatorParamCount(const QString& key) const {
    const Series* s = seriesPtr(key);
    if (!s || s->study < 0) return 0;
    return static_cast<int>(studies_[static_cast<std::size_t>(s->study)].def.parameters.size());
}

// The pointer leads into the list of studies, so adding or removing a study may leave it dangling.
const ChartStudy* ZentorChartX::study(const QString& key) const {
    const Series* s = seriesPtr(key);
    if (!s || s->study < 0) return nullptr;
    return &studies_[static_cast<std::size_t>(s->study)].def;
}

void ZentorChartX::refreshStudyOf(const Series& s) const {
    if (studies_[static_cast<std::size_t>(s.study)].computedAt != dataRevision_) refreshStudy(s.study);
}

// Studies are computed when first read after the data or their parameters changed, so a strategy
// that reads a study record by record pays for one computation only. The cached values are part of
// the model's state, hence the cast: reading stays a const operation for callers.
void ZentorChartX::refreshStudy(int studyIndex) const {
    auto* self = const_cast<ZentorChartX*>(this);
    auto& st = studies_[static_cast<std::size_t>(studyIndex)];
    // Marked as current before the engine runs. The engine reads the chart and may reach this
    // study's own series, which would otherwise start the same computation again without end.
    st.computedAt = dataRevision_;
    if (engine_.outputSuffixes && engine_.computeInto) {
        // Into the study's own series: a series of the study's that has gone (or was taken by
        // another of that name) gets its values in a scratch vector.
        constexpr std::size_t kMaxOutputs = 8;
        std::array<std::vector<double>*, kMaxOutputs> outputs{};
        // At most eight outputs are passed on; the engine gets them in the order of the study's
        // output names.
        const std::size_t count = std::min(st.outputs.size(), kMaxOutputs);
        for (std::size_t i = 0; i < count; ++i) {
            Series* out = self->seriesPtr(st.outputs[i]);
            // Outputs whose series is gone share one scratch vector, so they overwrite each other
            // and their contents are not used.
            outputs[i] = out && out->study == studyIndex ? &out->values : &studyScratch_;
        }
        engine_.computeInto(st.def, *this, std::span<std::vector<double>* const>(outputs.data(), count));
        return;
    }
    if (!engine_.compute) return;
    ChartStudyEngine::Outputs outputs = engine_.compute(st.def, *this);
    for (auto& [suffix, values] : outputs) {
        const QString name = st.def.key + suffix;
        Series* out = self->seriesPtr(name);
        if (!out) {
            self->AddSeries(name, ChartSeriesType::Line, st.def.panel);
            out = self->seriesPtr(name);
            if (!out) continue;
            out->study = studyIndex;
            out->color = studyColour(studyIndex * 3 + static_cast<int>(st.outputs.size()));
            // The first computation makes the missing series and records their names; later ones
            // find them by name. A series of that name belonging to something else is left
            // untouched by the check below.
            st.outputs.push_back(name);
        }
        if (out->study != studyIndex) continue;
        // Padded or cut to the record count, so that the values line up with the dates one to one.
        values.resize(static_cast<std::size_t>(RecordCount()), std::numeric_limits<double>::quiet_NaN());
        out->values = std::move(values);
    }
}

// ---------------------------------------------------------------- objects

ChartObject* ZentorChartX::objectPtr(int kind, const QString& name) {
    // Objects are known by kind and name together, so one name can serve a line and a text at the
    // same time. The pointer leads into the slot list and may dangle once an object is added or
    // the list is compacted.
    const auto it = objectIndex_.find(ObjectKeyView{kind, name});
    return it == objectIndex_.end() ? nullptr : &objectSlots_[it->second].object;
}

const ChartObject* ZentorChartX::object(int kind, const QString& name) const {
    const auto it = objectIndex_.find(ObjectKeyView{kind, name});
    return it == objectIndex_.end() ? nullptr : &objectSlots_[it->second].object;
}

namespace {
void setPoints(ChartObject& o, int panel, double value1, int record1, double value2, int record2) {
    o.panel = panel;
    o.record1 = record1;
    o.value1 = value1;
    o.record2 = record2;
    o.value2 = value2;
}
}  // namespace

// A new object, or the existing one of that key made anew (it keeps its place in the order).
ChartObject& ZentorChartX::placeObject(int kind, const QString& name) {
    // Placing an object under a key in use starts it afresh, so colours, styles and texts set
    // earlier are lost. Its position in the slot list does not change, and neither does the count
    // for its kind.
    if (ChartObject* existing = objectPtr(kind, name)) {
        *existing = ChartObject{};
        existing->kind = kind;
        existing->name = name;
        existing->color = LineColor;
        return *existing;
    }
    // The index entry takes the position the new slot is about to get, so it must be made before
    // the slot is appended.
    objectIndex_.emplace(ObjectKey{kind, name}, objectSlots_.size());
    objectSlots_.push_back(ObjectSlot{});
    ++objectCounts_[kind];
    ChartObject& o = objectSlots_.back().object;
    o.kind = kind;
    o.name = name;
    o.color = LineColor;
    return o;
}

void ZentorChartX::AddLineObject(int panel, double value1, int record1, double value2, int record2,
                                 const QString& name) {
    setPoints(placeObject(ChartObjectKind::Line, name), panel, value1, record1, value2, record2);
}

void ZentorChartX::AddStaticText(int panel, const QString& text, const QString& name, std::uint32_t color,
                                 bool selectable, int x, int y) {
    ChartObject& o = placeObject(ChartObjectKind::StaticText, name);
    o.panel = panel;
    o.text = text;
    o.color = color;
    o.selectable = selectable;
    o.pixelX = x;
    o.pixelY = y;
}

void ZentorChartX::AddSymbolObject(int panel, double value, int record, const QString& pictureFile,
                                   const QString& name, const QString& text) {
    ChartObject& o = placeObject(ChartObjectKind::PictureMarker, name);
    o.panel = panel;
    // A marker has one point, stored in both ends so that code reading either of them finds it.
    o.record1 = o.record2 = record;
    o.value1 = o.value2 = value;
    o.picture = pictureFile;
    o.text = text;
}

void ZentorChartX::AddBuiltInSymbol(int panel, double value, int record, int symbolType, const QString& name,
                                    const QString& text) {
    // The symbol type itself serves as the object's kind, so counting and removing these markers
    // goes by that number.
    ChartObject& o = placeObject(symbolType, name);
    o.panel = panel;
    o.record1 = o.record2 = record;
    o.value1 = o.value2 = value;
    o.text = text;
}

void ZentorChartX::AddUserDefinedText(int panel, double value, int record, const QString& text,
                                      const QString& name) {
    ChartObject& o = placeObject(ChartObjectKind::Drawing, name);
    o.panel = panel;
    o.record1 = o.record2 = record;
    o.value1 = o.value2 = value;
    o.text = text;
}

// The figure is kept as two points and a type; its levels or rays are not stored. It shares its
// kind with user texts, which leave the study type at its default.
void ZentorChartX::AddLineStudy(int studyType, int panel, double value1, int record1, double value2,
                                int record2, const QString& name) {
    ChartObject& o = placeObject(ChartObjectKind::Drawing, name);
    setPoints(o, panel, value1, record1, value2, record2);
    o.studyType = studyType;
}

// Nothing is drawn yet: the name waits as the pending tool until the drawing is made or
// clearPendingUserTool drops it. A study type of -1 marks the plain line. A second call replaces
// the first.
void ZentorChartX::AddUserTrendLine(const QString& name) {
    pendingTool_ = name;
    pendingStudyType_ = -1;
}

void ZentorChartX::DrawLineStudy(int studyType, const QString& name) {
    pendingTool_ = name;
    pendingStudyType_ = studyType;
}

void ZentorChartX::clearPendingUserTool() {
    pendingTool_.clear();
    pendingStudyType_ = -1;
}

// The slot stays behind as a hole, because erasing it would shift the positions stored in the
// index for all later objects. Clearing the object releases its texts at once.
bool ZentorChartX::RemoveObject(int kind, const QString& name) {
    const auto it = objectIndex_.find(ObjectKeyView{kind, name});
    if (it == objectIndex_.end()) return false;
    objectSlots_[it->second].alive = false;
    objectSlots_[it->second].object = ChartObject{};
    objectIndex_.erase(it);
    --objectCounts_[kind];
    ++objectHoles_;
    // Holes are closed up when there are more than 64 and they fill over half the list: with 100
    // slots that happens at the 65th hole, with 200 at the 101st. Strategies that place and remove
    // many markers thus do not pay for a rebuild each time.
    if (objectHoles_ > 64 && objectHoles_ * 2 > objectSlots_.size()) compactObjects();
    return true;
}

// Keeps the remaining objects in their order but moves them, so the index is rebuilt and earlier
// object pointers no longer hold.
void ZentorChartX::compactObjects() {
    std::erase_if(objectSlots_, [](const ObjectSlot& s) { return !s.alive; });
    objectIndex_.clear();
    for (std::size_t i = 0; i < objectSlots_.size(); ++i) {
        const ChartObject& o = objectSlots_[i].object;
        objectIndex_.emplace(ObjectKey{o.kind, o.name}, i);
    }
    objectHoles_ = 0;
}

void ZentorChartX::ClearDrawings() {
    objectSlots_.clear();
    objectIndex_.clear();
    objectCounts_.clear();
    objectHoles_ = 0;
}

int ZentorChartX::GetObjectCount(int kind) const {
    // Series are reported as objects too and are counted from the list on each call. Other kinds
    // have a running count kept by placeObject, RemoveObject and ClearDrawings.
    if (kind == ChartObjectKind::IndicatorSeries || kind == ChartObjectKind::LineSeries) {
        return static_cast<int>(std::count_if(series_.begin(), series_.end(), [&](const auto& s) {
            return !isPriceSeries(*s) &&
                   (s->study >= 0 ? ChartObjectKind::IndicatorSeries : ChartObjectKind::LineSeries) == kind;
        }));
    }
    const auto it = objectCounts_.find(kind);
    return it == objectCounts_.end() ? 0 : it->second;
}

// Moves both ends but leaves the panel, colour and text alone, unlike adding the object again
// under the same name.
bool ZentorChartX::SetObjectPosition(int kind, const QString& name, int record1, double value1, int record2,
                                     double value2) {
    ChartObject* o = objectPtr(kind, name);
    if (!o) return false;
    o->record1 = record1;
    o->value1 = value1;
    o->record2 = record2;
    o->value2 = value2;
    return true;
}

void ZentorChartX::ObjectSelectable(int kind, const QString& name, bool selectable) {
    if (ChartObject* o = objectPtr(kind, name)) {
        o->selectable = selectable;
    } else if (Series* s = seriesPtr(name)) {
        // The chart window turns off selection of its price series through the same member.
        s->selectable = selectable;
    }
}

void ZentorChartX::ObjectLineStyle(int kind, const QString& name, int style) {
    // Held within the known styles, so that a number from a caller cannot select one that does not
    // exist.
    if (ChartObject* o = objectPtr(kind, name)) o->lineStyle = std::clamp(style, 0, kChartLineStyleCount - 1);
}

void ZentorChartX::ObjectAttributeA(int kind, const QString& name, int value) {
    if (ChartObject* o = objectPtr(kind, name)) o->attributeA = value;
}

void ZentorChartX::ObjectAttributeB(int kind, const QString& name, int value) {
    if (ChartObject* o = objectPtr(kind, name)) o->attributeB = value;
}

bool ZentorChartX::isPriceSeries(const Series& s) const { return s.study < 0 && s.field != NotPrice; }

// Reports series first, leaving out the price series, and then the objects in their slot order.
// The handler gets copies of the names, so it may remove what it is told about.
void ZentorChartX::EnumerateObjects() {
    struct Entry {
        QString name;
        int number;
        int kind;
    };
    // Collected first, so that a handler that changes the chart does not disturb the walk.
    std::vector<Entry> entries;
    for (const auto& s : series_) {
        if (isPriceSeries(*s)) continue;
        entries.push_back({s->name, s->panel,
                           s->study >= 0 ? ChartObjectKind::IndicatorSeries : ChartObjectKind::LineSeries});
    }
    for (const auto& slot : objectSlots_) {
        if (slot.alive) entries.push_back({slot.object.name, slot.object.panel, slot.object.kind});
    }
    if (!events_.ObjectEnumerated) return;
    for (const auto& e : entries) events_.ObjectEnumerated(e.name, e.number, e.kind);
}

std::vector<const ChartObject*> ZentorChartX::objects() const {
    std::vector<const ChartObject*> list;
    for (const auto& slot : objectSlots_) {
        if (slot.alive) list.push_back(&slot.object);
    }
    return list;
}

// ---------------------------------------------------------------- view

int ZentorChartX::FirstVisibleRecord() const { return viewSet_ ? firstVisible_ : 1; }
// While no view is set the last visible record follows the record count, so the view grows with
// the chart. Once set, the two ends stay where they were put.
int ZentorChartX::LastVisibleRecord() const { return viewSet_ ? lastVisible_ : RecordCount(); }

void ZentorChartX::setFirstVisibleRecord(int record) {
    // The other end is fixed before the flag is raised. Afterwards the getter would return the
    // stored number, which may be a leftover from before and not the end the user sees.
    lastVisible_ = LastVisibleRecord();
    firstVisible_ = record;
    viewSet_ = true;
}

void ZentorChartX::setLastVisibleRecord(int record) {
    firstVisible_ = FirstVisibleRecord();
    lastVisible_ = record;
    viewSet_ = true;
}

void ZentorChartX::setDisplayedRecordCount(int count) {
    // The last record stays and the first moves: with 200 as the last, a count of 50 makes 151 the
    // first. A count below 1 shows one record.
    setFirstVisibleRecord(clampedRecord(qint64{LastVisibleRecord()} - std::max(count, 1) + 1));
}

int ZentorChartX::DisplayedRecordCount() const {
    return clampedRecord(qint64{LastVisibleRecord()} - FirstVisibleRecord() + 1);
}

// The arithmetic of scrolling and zooming runs in 64 bits: the ends may lie anywhere in the int range.
void ZentorChartX::ScrollLeft(int records) {
    const qint64 first = FirstVisibleRecord();
    // The shift stops when the first record comes into view, and both ends move by the same amount
    // so that the width is kept. A view of 11 to 60 scrolled by 20 moves by 10, to 1 to 50. A
    // negative amount does nothing.
    const qint64 shift = std::clamp<qint64>(first - 1, 0, std::max(records, 0));
    firstVisible_ = clampedRecord(first - shift);
    lastVisible_ = clampedRecord(LastVisibleRecord() - shift);
    viewSet_ = true;
}

void ZentorChartX::ScrollRight(int records) {
    const qint64 last = LastVisibleRecord();
    // Limited by the records still hidden on the right. A view that already reaches past the last
    // record does not move.
    const qint64 shift = std::clamp<qint64>(RecordCount() - last, 0, std::max(records, 0));
    firstVisible_ = clampedRecord(FirstVisibleRecord() + shift);
    lastVisible_ = clampedRecord(last + shift);
    viewSet_ = true;
}

// Zooming keeps the last visible record and at least five records in view.
void ZentorChartX::ZoomIn(int records) {
    const qint64 last = LastVisibleRecord();
    const qint64 first = FirstVisibleRecord();
    // From 1 to 100, zooming in by 20 gives 21 to 100, and by 200 stops at 96 to 100. The outer
    // maximum keeps a view that is already narrower than five records from being widened.
    firstVisible_ = clampedRecord(std::max(first, std::min(first + std::max(records, 0), last - 4)));
    lastVisible_ = static_cast<int>(last);
    viewSet_ = true;
}

void ZentorChartX::ZoomOut(int records) {
    const qint64 first = FirstVisibleRecord();
    // Stops at record 1, but a view that already begins before it is left as it is and not pulled
    // in.
    firstVisible_ = clampedRecord(std::min(first, std::max<qint64>(first - std::max(records, 0), 1)));
    lastVisible_ = LastVisibleRecord();
    viewSet_ = true;
}

void ZentorChartX::ResetZoom() {
    firstVisible_ = 1;
    // The end is the record count at this moment, stored as a number, and a pending choice of a
    // zoom area is dropped.
    lastVisible_ = RecordCount();
    viewSet_ = true;
    zoomAreaPending_ = false;
}

void ZentorChartX::ZoomToRange(int first, int last) {
    // The ends may come in either order. They are not clipped to the records, so readers of the
    // view have to allow for records that do not exist.
    if (first > last) std::swap(first, last);
    firstVisible_ = first;
    lastVisible_ = last;
    viewSet_ = true;
    zoomAreaPending_ = false;
}

void ZentorChartX::AddValueScaleMark(const QString& series, double value) {
    const Series* s = seriesPtr(series);
    if (!s || s->panel >= PanelCount()) return;
    // The mark is kept with the panel the series stands on now, under the series' stored name, so
    // it stays with that panel even if the series goes.
    panels_[static_cast<std::size_t>(s->panel)].marks.emplace_back(value, s->name);
}

void ZentorChartX::ClearValueScaleMarks(int panel) {
    if (panel >= 0 && panel < PanelCount()) panels_[static_cast<std::size_t>(panel)].marks.clear();
}

std::vector<std::pair<double, QString>> ZentorChartX::valueScaleMarks(int panel) const {
    if (panel < 0 || panel >= PanelCount()) return {};
    return panels_[static_cast<std::size_t>(panel)].marks;
}

// Takes the limits in either order. ResetValueScale just lowers the flag, and the stored limits
// have no effect until the scale is fixed again.
void ZentorChartX::FixValueScale(int panel, double max, double min) {
    if (panel < 0 || panel >= PanelCount()) return;
    Panel& p = panels_[static_cast<std::size_t>(panel)];
    p.fixed = true;
    p.fixedMax = std::max(max, min);
    p.fixedMin = std::min(max, min);
}

void ZentorChartX::ResetValueScale(int panel) {
    if (panel >= 0 && panel < PanelCount()) panels_[static_cast<std::size_t>(panel)].fixed = false;
}

bool ZentorChartX::valueScaleFixed(int panel) const {
    return panel >= 0 && panel < PanelCount() && panels_[static_cast<std::size_t>(panel)].fixed;
}

// Without a fixed scale the range spans the visible records of all visible series on the panel, so
// it changes as the user scrolls. A panel with nothing to show gives 0 and 0, which GetYPixel
// answers with the panel's middle.
std::pair<double, double> ZentorChartX::panelValueRange(int panel) const {
    if (panel < 0 || panel >= PanelCount()) return {0, 0};
    const Panel& p = panels_[static_cast<std::size_t>(panel)];
    if (p.fixed) return {p.fixedMin, p.fixedMax};
    bool found = false;
    double lo = 0, hi = 0;
    for (const auto& s : series_) {
        if (s->panel != panel || !s->visible) continue;
        const QString& name = s->name;
        const double smax = GetVisibleMaxValue(name);
        double smin = GetVisibleMinValue(name);
        // Both being 0 is how seriesExtreme says that nothing lies in view, and counting it would
        // pull the scale of a price panel down to zero.
        if (smax == 0 && smin == 0) continue;
        // Volume bars stand on 0: a scale from the least visible volume would draw the bar that
        // holds it (the forming bar, early in its minute) with no height.
        if (s->type == ChartSeriesType::Volume) smin = std::min(smin, 0.0);
        lo = found ? std::min(lo, smin) : smin;
        hi = found ? std::max(hi, smax) : smax;
        found = true;
    }
    return {lo, hi};
}

int ZentorChartX::plotRight() const {
    // At least 1, so that a narrow window or a wide drawing space does not yield a plot that ends
    // at or left of zero.
    return std::max(Width - kValueScaleWidth - RightDrawingSpacePixels, 1);
}

int ZentorChartX::GetXPixel(int record) const {
    const int count = std::max(DisplayedRecordCount(), 1);
    const double width = static_cast<double>(plotRight() - plotLeft()) / count;
    // The half record puts the result in the middle of the record's slot. With 50 records over 500
    // pixels, each takes 10; record 103 in a view from 101 lies 25 pixels right of the plot's left
    // edge.
    return plotLeft() + static_cast<int>(std::lround((record - FirstVisibleRecord() + 0.5) * width));
}

int ZentorChartX::GetYPixel(double value) const { return GetYPixel(0, value); }

int ZentorChartX::GetYPixel(int panel, double value) const {
    const auto [lo, hi] = panelValueRange(panel);
    const int top = PanelTop(panel);
    const int bottom = panelBottom(panel);
    // A flat or empty range would divide by zero, so any value is put in the middle of the panel.
    if (hi <= lo) return (top + bottom) / 2;
    // Pixels grow downwards while values grow upwards, so the distance is measured from the
    // highest value: with 100 to 200 over 400 pixels, 175 lies 100 pixels below the top.
    return top + static_cast<int>(std::lround((hi - value) / (hi - lo) * (bottom - top)));
}

// The reverse of GetYPixel for the first panel. Pixels outside the panel are not clipped and give
// values beyond the range.
double ZentorChartX::GetValueByPixel(int y) const {
    const auto [lo, hi] = panelValueRange(0);
    const int top = PanelTop(0);
    const int bottom = panelBottom(0);
    if (bottom <= top) return lo;
    return hi - (static_cast<double>(y - top) / (bottom - top)) * (hi - lo);
}

// The revision is raised before the handler runs, so a handler that compares it already sees the
// new number. Other methods here change the chart without calling this, which lets a caller make
// many changes and announce them once.
void ZentorChartX::Update() {
    ++revision_;
    if (events_.Updated) events_.Updated();
}

// ---------------------------------------------------------------- JSON

namespace {

// JSON has no NaN, so an empty value is written as null and numberOf turns it back into NaN.
QJsonValue number(double v) { return std::isnan(v) ? QJsonValue() : QJsonValue(v); }
double numberOf(const QJsonValue& v) {
    return v.isDouble() ? v.toDouble() : std::numeric_limits<double>::quiet_NaN();
}
qint64 colorOf(std::uint32_t c) { return static_cast<qint64>(c); }
std::uint32_t toColor(const QJsonValue& v, std::uint32_t fallback) {
    return v.isDouble() ? static_cast<std::uint32_t>(v.toInteger()) : fallback;
}

// The appearance's fields by their names in the file.
struct ColorField {
    const char* name;
    std::uint32_t ChartAppearance::*member;
};
// One table serves both writing and reading, so a new colour needs a single row here. The names
// are part of the file format: after a rename, older files would fall back to the default colour.
constexpr ColorField kColorFields[] = {
    {"backColor", &ChartAppearance::backColor},
    {"upColor", &ChartAppearance::upColor},
    {"downColor", &ChartAppearance::downColor},
    {"upOutlineColor", &ChartAppearance::upOutlineColor},
    {"downOutlineColor", &ChartAppearance::downOutlineColor},
    {"gradientTop", &ChartAppearance::gradientTop},
    {"gradientBottom", &ChartAppearance::gradientBottom},
    {"tooltipTop", &ChartAppearance::tooltipTop},
    {"tooltipBottom", &ChartAppearance::tooltipBottom},
    {"textColor1", &ChartAppearance::textColor1},
    {"textColor2", &ChartAppearance::textColor2},
};
struct SwitchField {
    const char* name;
    bool ChartAppearance::*member;
};
constexpr SwitchField kSwitchFields[] = {
    {"panelSeparators", &ChartAppearance::panelSeparators},
    {"panelBorders", &ChartAppearance::panelBorders},
    {"titles", &ChartAppearance::titles},
    {"threeD", &ChartAppearance::threeD},
    {"grid1", &ChartAppearance::grid1},
    {"grid2", &ChartAppearance::grid2},
};

QJsonObject appearanceToJson(const ChartAppearance& a) {
    QJsonObject j{{"priceScaleAlignment", a.priceScaleAlignment},
                  {"priceScaleDecimals", a.priceScaleDecimals}};
    for (const auto& f : kColorFields) j[QLatin1String(f.name)] = colorOf(a.*f.member);
    for (const auto& f : kSwitchFields) j[QLatin1String(f.name)] = a.*f.member;
    return j;
}

ChartAppearance appearanceFromJson(const QJsonObject& j) {
    // Starts from the default appearance and not from the chart's own, so an entry missing from
    // the file takes the default.
    ChartAppearance a;
    for (const auto& f : kColorFields) a.*f.member = toColor(j[QLatin1String(f.name)], a.*f.member);
    for (const auto& f : kSwitchFields) a.*f.member = j[QLatin1String(f.name)].toBool(a.*f.member);
    a.priceScaleAlignment = j["priceScaleAlignment"].toInt(a.priceScaleAlignment);
    a.priceScaleDecimals = j["priceScaleDecimals"].toInt(a.priceScaleDecimals);
    return a;
}

QJsonObject objectToJson(const ChartObject& o) {
    return QJsonObject{{"kind", o.kind},
                       {"name", o.name},
                       {"panel", o.panel},
                       {"record1", o.record1},
                       {"value1", o.value1},
                       {"record2", o.record2},
                       {"value2", o.value2},
                       {"color", colorOf(o.color)},
                       {"selectable", o.selectable},
                       {"lineStyle", o.lineStyle},
                       {"attributeA", o.attributeA},
                       {"attributeB", o.attributeB},
                       {"text", o.text},
                       {"picture", o.picture},
                       {"pixelX", o.pixelX},
                       {"pixelY", o.pixelY},
                       {"studyType", o.studyType}};
}

// Missing entries get plain values, with two exceptions: an object is selectable unless the file
// says otherwise, and a missing study type becomes -1, since 0 is a real study. The line style is
// held to the known range, as in ObjectLineStyle.
ChartObject objectFromJson(const QJsonObject& j) {
    ChartObject o;
    o.kind = j["kind"].toInt();
    o.name = j["name"].toString();
    o.panel = j["panel"].toInt();
    o.record1 = j["record1"].toInt();
    o.value1 = j["value1"].toDouble();
    o.record2 = j["record2"].toInt();
    o.value2 = j["value2"].toDouble();
    o.color = toColor(j["color"], 0);
    o.selectable = j["selectable"].toBool(true);
    o.lineStyle = std::clamp(j["lineStyle"].toInt(), 0, kChartLineStyleCount - 1);
    o.attributeA = j["attributeA"].toInt();
    o.attributeB = j["attributeB"].toInt();
    o.text = j["text"].toString();
    o.picture = j["picture"].toString();
    o.pixelX = j["pixelX"].toInt();
    o.pixelY = j["pixelY"].toInt();
    o.studyType = j["studyType"].toInt(-1);
    return o;
}

}  // namespace

// Names that begin with the chart's symbol are stored without it, so that a template made on one
// scrip applies to another: "NIFTY-EQ.close" is kept as "$.close".
namespace {
QString relativeName(const QString& name, const QString& symbol) {
    // The dot is part of the match, so a symbol "ABC" does not claim the name "ABCD.close". The
    // dot stays in the result, which lets absoluteName simply put the new symbol in place of the
    // sign.
    if (!symbol.isEmpty() && name.startsWith(symbol + u'.', Qt::CaseInsensitive)) {
        return u'$' + name.mid(symbol.size());
    }
    if (!symbol.isEmpty() && name.compare(symbol, Qt::CaseInsensitive) == 0) return QStringLiteral("$");
    return name;
}
QString absoluteName(const QString& name, const QString& symbol) {
    return name.startsWith(u'$') ? symbol + name.mid(1) : name;
}
}  // namespace

// Format and version are written whatever parts are asked for, so toJson(0) still identifies the
// format. The parts are independent blocks, and fromJson skips those that are not in the file.
QJsonObject ZentorChartX::toJson(unsigned parts) const {
    QJsonObject root{{"format", kFormat}, {"version", kFormatVersion}};
    if (parts & Layout) {
        QJsonArray panels;
        for (const Panel& p : panels_) {
            panels.append(
                QJsonObject{{"top", p.top}, {"fixed", p.fixed}, {"max", p.fixedMax}, {"min", p.fixedMin}});
        }
        QJsonArray series;
        // Study series are listed too, marked as such, so that their place in the order and their
        // colours survive. The reader does not create them from this list but through their study.
        for (const auto& s : series_) {
            series.append(QJsonObject{{"name", relativeName(s->name, Symbol)},
                                      {"type", s->type},
                                      {"panel", s->panel},
                                      {"study", s->study >= 0},
                                      {"color", colorOf(s->color)},
                                      {"upColor", colorOf(s->upColor)},
                                      {"downColor", colorOf(s->downColor)},
                                      {"twoColours", s->twoColours},
                                      {"weight", s->weight},
                                      {"visible", s->visible},
                                      {"flag", s->flag},
                                      {"selectable", s->selectable}});
        }
        QJsonArray studies;
        for (const auto& st : studies_) {
            QJsonArray params;
            for (const auto& p : st.def.parameters) {
                // A text parameter may name a series, so it gets the same treatment as series
                // names: a study on the close of one symbol then reads the close of whichever
                // chart it is loaded on.
                params.append(p.isText ? QJsonObject{{"text", relativeName(p.text, Symbol)}}
                                       : QJsonObject{{"value", p.value}});
            }
            studies.append(QJsonObject{
                {"type", st.def.type}, {"key", st.def.key}, {"panel", st.def.panel}, {"parameters", params}});
        }
        QJsonArray ints, bools;
        for (int v : IntegerSettings) ints.append(v);
        for (bool v : BooleanSettings) bools.append(v);
        root["layout"] = QJsonObject{{"barInterval", barInterval_},
                                     {"sessionOpenSeconds", sessionOpenSeconds_},
                                     {"priceStyle", PriceStyle},
                                     {"lineColor", colorOf(LineColor)},
                                     {"rightDrawingSpace", RightDrawingSpacePixels},
                                     {"crossHairs", CrossHairs},
                                     {"appearance", appearanceToJson(appearance)},
                                     {"integerSettings", ints},
                                     {"booleanSettings", bools},
                                     {"dateSetting", DateSetting},
                                     {"panels", panels},
                                     {"series", series},
                                     {"studies", studies}};
    }
    if (parts & Objects) {
        QJsonArray list;
        for (const ChartObject* o : objects()) list.append(objectToJson(*o));
        root["objects"] = list;
    }
    if (parts & Data) {
        QJsonArray dates;
        for (double d : dates_) dates.append(d);
        QJsonArray values;
        for (const auto& s : series_) {
            if (s->study >= 0) continue;  // computed again from the data
            QJsonArray v;
            for (double x : s->values) v.append(number(x));
            values.append(QJsonObject{{"name", relativeName(s->name, Symbol)}, {"values", v}});
        }
        // A range the reader would not use (a chart without records scrolled) is saved as none.
        const bool viewKept = viewSet_ && chartViewRangeReadable(firstVisible_, lastVisible_, RecordCount());
        QJsonObject view{{"set", viewKept}, {"first", viewKept ? firstVisible_ : 0},
                         {"last", viewKept ? lastVisible_ : 0}};
        root["data"] = QJsonObject{
            {"symbol", Symbol}, {"tag", Tag}, {"dates", dates}, {"values", values}, {"view", view}};
    }
    return root;
}

bool ZentorChartX::fromJson(const QJsonObject& json, unsigned parts) {
    // Both refusals come before the first change, so a false result leaves the chart as it was.
    if (json["format"].toString() != kFormat || json["version"].toInt() > kFormatVersion) return false;
    const bool withData = (parts & Data) && json.contains("data");

    // The order of the parts matters. The data block clears the chart and sets the symbol, which
    // the layout needs to complete its names; the layout then creates the series, and just after
    // that can the values be put into them.
    if (withData) {
        const QJsonObject data = json["data"].toObject();
        ClearAll();
        Symbol = data["symbol"].toString();
        Tag = data["tag"].toString();
        for (const auto& d : data["dates"].toArray()) dates_.push_back(d.toDouble());
        const QJsonObject view = data["view"].toObject();
        viewSet_ = view["set"].toBool();
        firstVisible_ = view["first"].toInt();
        lastVisible_ = view["last"].toInt();
        // The file's view is checked against its records: a range that runs backwards or reaches
        // far beyond them (a damaged or hand-edited file) is dropped for the whole range.
        if (viewSet_ && !chartViewRangeReadable(firstVisible_, lastVisible_, RecordCount())) viewSet_ = false;
    }

    if ((parts & Layout) && json.contains("layout")) {
        const QJsonObject layout = json["layout"].toObject();
        // The bar grid (interval and session open) is the one the records were built on: it comes
        // with them from a whole chart file. A layout alone (the general template, a named
        // template) was saved on another chart, maybe of another interval or exchange, and brings
        // its looks, studies and panels, never the grid this chart's bars and live ticks follow.
        if (withData) {
            barInterval_ = layout["barInterval"].toInt(barInterval_);
            sessionOpenSeconds_ = layout["sessionOpenSeconds"].toInt(sessionOpenSeconds_);
        }
        PriceStyle = layout["priceStyle"].toInt(PriceStyle);
        LineColor = toColor(layout["lineColor"], LineColor);
        RightDrawingSpacePixels = layout["rightDrawingSpace"].toInt(RightDrawingSpacePixels);
        CrossHairs = layout["crossHairs"].toBool(CrossHairs);
        appearance = appearanceFromJson(layout["appearance"].toObject());
        const QJsonArray ints = layout["integerSettings"].toArray();
        // A shorter list in the file leaves the remaining settings as they are, and surplus
        // entries are ignored.
        for (int i = 0; i < 3 && i < ints.size(); ++i) IntegerSettings[i] = ints[i].toInt();
        const QJsonArray bools = layout["booleanSettings"].toArray();
        for (int i = 0; i < 2 && i < bools.size(); ++i) BooleanSettings[i] = bools[i].toBool();
        DateSetting = layout["dateSetting"].toDouble(DateSetting);

        const QJsonArray panels = layout["panels"].toArray();
        const int filePanels = static_cast<int>(std::min<qsizetype>(panels.size(), 64));
        while (PanelCount() < filePanels) AddChartPanel();
        // Adding panels may have given them tops of their own, so the file's values are written
        // after all panels exist. Panels the chart has beyond those in the file are kept. A
        // missing top becomes -1, the even share.
        for (int i = 0; i < filePanels; ++i) {
            const QJsonObject p = panels[i].toObject();
            Panel& panel = panels_[static_cast<std::size_t>(i)];
            panel.top = p["top"].toInt(-1);
            panel.fixed = p["fixed"].toBool();
            panel.fixedMax = p["max"].toDouble();
            panel.fixedMin = p["min"].toDouble();
        }

        // The template's studies replace the chart's; series come back in the template's order, a
        // study where its key stands, its companions with it.
        std::vector<QString> oldStudies;
        // The keys are copied first, because RemoveSeries erases from the very list that is being
        // walked.
        for (const auto& st : studies_) oldStudies.push_back(st.def.key);
        for (const auto& key : oldStudies) RemoveSeries(key);
        std::unordered_map<QString, QJsonObject> studyByKey;
        for (const auto& value : layout["studies"].toArray()) {
            const QJsonObject st = value.toObject();
            // Keyed in lower case to match series names regardless of case. If a file lists a key
            // twice, the later entry is the one found.
            studyByKey[st["key"].toString().toLower()] = st;
        }
        // A panel number read from a file is trusted only within a sane number of panels, so a
        // damaged file cannot make the chart add panels without end.
        constexpr int kMaxFilePanels = 64;
        // A number outside 0 to 63 puts the series on the first panel, so it is still shown.
        // Missing panels up to a valid number are added.
        const auto filePanel = [this](const QJsonValue& v) {
            int panel = v.toInt();
            if (panel < 0 || panel >= kMaxFilePanels) panel = 0;
            while (panel >= PanelCount()) AddChartPanel();
            return panel;
        };
        auto addStudy = [this, &filePanel](const QJsonObject& st) {
            const int panel = filePanel(st["panel"]);
            if (!AddIndicatorSeries(st["type"].toInt(), st["key"].toString(), panel, false)) return;
            auto& def = studies_.back().def;
            // The file's parameters replace the defaults that AddIndicatorSeries filled in, as a
            // whole list and not one by one. The study is then marked as not computed, because its
            // values may rest on the defaults.
            def.parameters.clear();
            for (const auto& pv : st["parameters"].toArray()) {
                const QJsonObject p = pv.toObject();
                ChartStudyParameter param;
                param.isText = p.contains("text");
                param.text = absoluteName(p["text"].toString(), Symbol);
                param.value = p["value"].toDouble();
                def.parameters.push_back(param);
            }
            studies_.back().computedAt = 0;
        };

        for (const auto& value : layout["series"].toArray()) {
            const QJsonObject j = value.toObject();
            const QString name = absoluteName(j["name"].toString(), Symbol);
            // Taking the study out of the map marks it as placed. Its key series now exists, so
            // the lines below apply the saved colours to it, and its companions are found by name
            // when their own entries come up.
            if (const auto st = studyByKey.find(name.toLower()); st != studyByKey.end()) {
                addStudy(st->second);
                studyByKey.erase(st);
            }
            Series* s = seriesPtr(name);
            // Three conditions apply before a series is created here: it is not there yet, it
            // belongs to no study, and it is either not a price series or comes with a whole chart
            // file. A template thus adds no empty price series to a chart that lacks them.
            if (!s && !j["study"].toBool() && (withData || priceFieldOf(name) == NotPrice)) {
                const int panel = filePanel(j["panel"]);
                AddSeries(name, j["type"].toInt(ChartSeriesType::Line), panel);
                s = seriesPtr(name);
            }
            if (!s) continue;  // a price series this chart does not have
            s->type = j["type"].toInt(s->type);
            s->color = toColor(j["color"], s->color);
            s->upColor = toColor(j["upColor"], s->upColor);
            s->downColor = toColor(j["downColor"], s->downColor);
            s->twoColours = j["twoColours"].toBool(s->twoColours);
            s->weight = j["weight"].toInt(s->weight);
            s->visible = j["visible"].toBool(s->visible);
            s->flag = j["flag"].toBool(s->flag);
            s->selectable = j["selectable"].toBool(s->selectable);
        }
        // Studies whose key was not in the series list are added last. The walk follows the file's
        // list and not the map, which has no fixed order.
        for (const auto& value : layout["studies"].toArray()) {
            const QJsonObject st = value.toObject();
            if (studyByKey.count(st["key"].toString().toLower())) addStudy(st);
        }
    }

    if (withData) {
        for (const auto& value : json["data"].toObject()["values"].toArray()) {
            const QJsonObject j = value.toObject();
            const QString name = absoluteName(j["name"].toString(), Symbol);
            if (!seriesPtr(name)) {
                // A file whose layout was empty or not asked for may leave the chart without
                // panels, and AddSeries would then refuse each series.
                if (PanelCount() == 0) AddChartPanel();
                AddSeries(name, ChartSeriesType::Line, 0);
            }
            Series* s = seriesPtr(name);
            if (!s) continue;
            const QJsonArray v = j["values"].toArray();
            s->values.clear();
            // Values beyond the number of dates are dropped, so no series is longer than the list
            // of records.
            const auto n = std::min<qsizetype>(v.size(), RecordCount());
            s->values.reserve(static_cast<std::size_t>(n));
            for (qsizetype i = 0; i < n; ++i) s->values.push_back(numberOf(v[i]));
            // The values were put in directly, past writeAt, so the block extremes have to be
            // worked out here.
            rebuildBlocks(*s);
        }
        // Studies added with the layout may have been computed while the series were still empty;
        // this makes them stale, and the next read uses the loaded values.
        touchData();
    }

    if ((parts & Objects) && json.contains("objects")) {
        // The file's drawings replace the chart's own and are not merged with them.
        ClearDrawings();
        for (const auto& value : json["objects"].toArray()) {
            const ChartObject loaded = objectFromJson(value.toObject());
            if (loaded.name.isEmpty() && loaded.kind == 0) continue;
            // Going through placeObject keeps the index and the counts right. The assignment then
            // overwrites all fields, the default line colour included, and two entries with the
            // same kind and name leave just the later one.
            placeObject(loaded.kind, loaded.name) = loaded;
        }
    }
    return true;
}

}  // namespace zentor
