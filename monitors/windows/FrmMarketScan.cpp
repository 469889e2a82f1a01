/*
 * Scans the scrips of a chosen group in turn, drawing each one's bars and signals on a single
 * chart and passing new alerts to the callbacks. The Start button runs one pass at once and a
 * timer repeats it each minute. In a pass, LoadData fills scanner_ with a scrip's bars and
 * LoadChart, which relies on those bars, swaps in that scrip's saved state, rebuilds the chart and
 * asks for an alert. The chart and scanner_ are shared by all scrips, while states_ keeps what
 * must survive between passes.
 */
#include "monitors/windows/FrmMarketScan.h"

#include "chart/control/ZentorChartX.h"
#include "chart/view/ChartView.h"
#include "marketdata/QuoteStore.h"
#include "platform/db/Database.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <cmath>

namespace zentor {

namespace {

// Splits a stamp written as yyyymmddhhmmss by integer division and remainder: 20240115093000 gives
// 2024, 1, 15, 9, 30 and 0. A double holds fourteen digits exactly, so the cast loses nothing.
double julianOf(double stamp) {
    const auto t = static_cast<std::int64_t>(stamp);
    return ZentorChartX::JDateFromParts(static_cast<int>(t / 10000000000LL), static_cast<int>(t / 100000000 % 100),
                                        static_cast<int>(t / 1000000 % 100), static_cast<int>(t / 10000 % 100),
                                        static_cast<int>(t / 100 % 100), static_cast<int>(t % 100));
}

void setButtonColour(QPushButton& b, const char* colour) {
    b.setStyleSheet(QStringLiteral("background-color: %1").arg(QLatin1String(colour)));
}

}  // namespace

FrmMarketScan::FrmMarketScan(FrmMarketScanServices services, QWidget* parent)
    : QWidget(parent), s_(std::move(services)), chart_(std::make_unique<ZentorChartX>()) {
    setObjectName(WindowName());
    setWindowTitle(QStringLiteral("Market Scan"));

    groupFrame_ = new QGroupBox(QStringLiteral("Scan Groups!"), this);
    groupFrame_->setObjectName(QStringLiteral("Frame_FilterComp"));
    groups_ = new QComboBox(groupFrame_);
    groups_->setObjectName(QStringLiteral("Combo_GroupMaster"));
    groups_->setToolTip(QStringLiteral("Filter List!"));
    candleFrame_ = new QGroupBox(QStringLiteral("ScanPeriod"), this);
    candleFrame_->setObjectName(QStringLiteral("Frame1"));
    candles_ = new QComboBox(candleFrame_);
    candles_->setObjectName(QStringLiteral("CboCandle"));
    candles_->setToolTip(QStringLiteral("Chart Candle"));
    for (const char* c : kScanCandles) candles_->addItem(QString::fromLatin1(c));
    // Qt makes the first item added to an empty list current; -1 undoes that, so no candle counts
    // as chosen until the user picks one, and LoadChart passes -1 to the scanner until then.
    candles_->setCurrentIndex(-1);
    start_ = new QPushButton(QStringLiteral("Start"), this);
    start_->setObjectName(QStringLiteral("CmdStart"));
    start_->setDefault(true);

    chart_->setBarInterval(3);
    view_ = new ChartView(*chart_, this);
    view_->setObjectName(QStringLiteral("StockChartX1"));

    scanTimer_ = new QTimer(this);
    scanTimer_->setInterval(60 * 1000);
    connect(scanTimer_, &QTimer::timeout, this, &FrmMarketScan::ScanGroupOnce);

    // The activated signal comes from a user's choice and not from setCurrentIndex, which is why
    // the constructor calls Combo_GroupMaster_Click itself after selecting the first group.
    connect(groups_, &QComboBox::activated, this, [this] { Combo_GroupMaster_Click(); });
    connect(candles_, &QComboBox::activated, this, [this] { CboCandle_Click(); });
    connect(start_, &QPushButton::clicked, this, &FrmMarketScan::CmdStart_Click);

    LoadScanGroups();
    if (groups_->count() > 0) {
        groups_->setCurrentIndex(0);
        Combo_GroupMaster_Click();
    }
    resize(700, 450);
}

FrmMarketScan::~FrmMarketScan() = default;

void FrmMarketScan::LoadScanGroups() {
    groups_->clear();
    groups_->addItems(ScanGroups(s_.masterDb));
}

// Once a failed query has been reported, the title, groupScrips_ and the shared scan list all stay
// as they were. Otherwise groupScrips_ takes the rows even when there are none, so an empty group
// stops the old one from being scanned.
void FrmMarketScan::Combo_GroupMaster_Click() {
    bool ok = false;
    std::vector<ScanListEntry> rows = ScanGroupScrips(s_.masterDb, groups_->currentText(), &ok);
    if (!ok && s_.showError) {
        s_.showError(s_.masterDb.lastError(), QStringLiteral("Error Number 3000"));
        return;
    }
    groupFrame_->setTitle(QStringLiteral("Select Groups! (%1)").arg(rows.size()));
    // A group without scrips scans nothing; the scan list itself is left as it was.
    groupScrips_ = rows;
    if (rows.empty()) return;
    std::vector<ScanListEntry>& list = s_.quotes.ScanList();
    list.assign(1, ScanListEntry{});  // 1-based: element 0 stays empty
    list.insert(list.end(), rows.begin(), rows.end());
}

void FrmMarketScan::CboCandle_Click() {
    if (const std::optional<int> minutes = ScanCandleMinutes(candles_->currentText())) chart_->setBarInterval(*minutes);
}

// The button's caption is the scanning state itself; there is no separate flag. A changed caption
// has to be changed here and in CmdStart_Click as well.
bool FrmMarketScan::scanning() const { return start_->text().toUpper() == QLatin1String("STOP"); }

void FrmMarketScan::CmdStart_Click() {
    if (start_->text().toUpper() == QLatin1String("START")) {
        start_->setText(QStringLiteral("Stop"));
        setButtonColour(*start_, "#FF0000");
        if (s_.changeServer) s_.changeServer();
        scanTimer_->start();
        // The timer's first tick comes a full minute after the start, so the first pass is run
        // directly.
        ScanGroupOnce();
    } else if (scanning()) {
        start_->setText(QStringLiteral("Start"));
        setButtonColour(*start_, "#00FF00");
        scanTimer_->stop();
    }
}

bool FrmMarketScan::LoadData(std::int32_t scripId, const QString& scripName) {
    PriceHistoryStore* history = s_.history ? s_.history() : nullptr;
    if (!history) {
        // Empties the bars so that the scanner does not go on holding those of the scrip loaded
        // before.
        scanner_.SetBars({});
        return false;
    }
    return scanner_.LoadData(*history, scripId, scripName);
}

void FrmMarketScan::LoadChart(std::int32_t scripId, const QString& scripName) {
    // Each scrip keeps its own position state and last alert, so the scrips of a group scanned in
    // turn neither share a state nor silence each other's alerts.
    if (scripId != stateScrip_) {
        // LoadData has already put the new scrip's bars into scanner_, while its state is still
        // the former scrip's. Going from scrip 5 to 7, the state is filed under 5 without bars,
        // the one filed under 7 (or a fresh scanner) receives the loaded bars, and that becomes
        // scanner_.
        states_[stateScrip_] = scanner_;
        states_[stateScrip_].SetBars({});
        const auto found = states_.find(scripId);
        MarketScanner next = found != states_.end() ? found->second : MarketScanner{};
        next.SetBars(scanner_.Bars());
        scanner_ = std::move(next);
        stateScrip_ = scripId;
    }
    ZentorChartX& c = *chart_;
    c.ClearAll();
    c.Symbol = scripName;
    scanner_.ScanScrip = scripName;
    const int price = c.AddChartPanel();
    for (const char* suffix : {".open", ".high", ".low", ".close"})
        c.AddSeries(scripName + QString::fromLatin1(suffix), ChartSeriesType::Bar, price);
    c.setSeriesColor(scripName + QStringLiteral(".close"), 0xFF00);
    const int volume = c.AddChartPanel();
    const QString vol = scripName + QStringLiteral(".volume");
    c.AddSeries(vol, ChartSeriesType::Volume, volume);
    c.setSeriesColor(vol, 0xFF0000);
    c.setSeriesWeight(vol, 3);
    // The volume panel starts at four fifths of the chart's height, for example at 360 of 450.
    c.setPanelTop(volume, static_cast<int>(c.Height * 0.8));
    for (const ScanBar& b : scanner_.Bars()) {
        // One date serves all five series, so the values of a bar share the same position in time.
        const double jd = julianOf(b.Date);
        c.AppendValue(scripName + QStringLiteral(".open"), jd, b.Open);
        c.AppendValue(scripName + QStringLiteral(".high"), jd, b.High);
        c.AppendValue(scripName + QStringLiteral(".low"), jd, b.Low);
        c.AppendValue(scripName + QStringLiteral(".close"), jd, b.Close);
        c.AppendValue(vol, jd, b.Volume);
    }
    c.setSeriesType(scripName + QStringLiteral(".close"), ChartSeriesType::Candle);
    c.SeriesUpDownColors(scripName + QStringLiteral(".close"), 0xFF00, 0xFF);
    c.setBarInterval(1);
    c.setDisplayedRecordCount(c.RecordCount());

    for (const ScanMark& m : scanner_.ScanSignals(false, candles_->currentIndex())) {
        // Kinds not listed in the switch keep this exit symbol.
        int kind = ChartObjectKind::ExitSymbol;
        switch (m.kind) {
        case ScanMarkKind::Buy: kind = ChartObjectKind::BuySymbol; break;
        case ScanMarkKind::Sell: kind = ChartObjectKind::SellSymbol; break;
        case ScanMarkKind::BookedLong: kind = ChartObjectKind::ExitSymbolA; break;
        case ScanMarkKind::BookedShort: kind = ChartObjectKind::ExitSymbolB; break;
        default: break;
        }
        c.AddBuiltInSymbol(price, m.price, m.record, kind, m.key, m.text);
    }
    c.Update();
    view_->update();

    const QString time = s_.serverTime ? s_.serverTime().toString(QStringLiteral("hh:mm:ss")) : QString();
    // The alert is asked for after ScanSignals has evaluated the bars. An empty result means there
    // is nothing to report; otherwise the log gets the scrip's number and the popup its name.
    if (const std::optional<ScanAlert> alert = scanner_.RaiseScanAlert(time)) {
        if (s_.actionWatch) s_.actionWatch(scripId, alert->logDescription);
        if (s_.popup) s_.popup(alert->popupColour, scripName, alert->popupMessage);
    }
}

void FrmMarketScan::ScanGroupOnce() {
    // The chosen group's scrips only: the scan list holds the whole master until a group with
    // scrips is chosen, far more than a minute's scan.
    const std::vector<ScanListEntry> list = groupScrips_;
    for (const ScanListEntry& e : list) {
        if (LoadData(e.Id, e.ScripName)) LoadChart(e.Id, e.ScripName);
    }
}

void FrmMarketScan::FDPane1_OnShown() {
    if (s_.setMenuCheck) s_.setMenuCheck(true);
}

void FrmMarketScan::FDPane1_OnHidden() {
    if (s_.setMenuCheck) s_.setMenuCheck(false);
}

void FrmMarketScan::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    groupFrame_->setGeometry(4, 2, 220, 50);
    groups_->setGeometry(8, 20, 204, 24);
    candleFrame_->setGeometry(230, 2, 130, 50);
    candles_->setGeometry(8, 20, 114, 24);
    start_->setGeometry(370, 18, 80, 30);
    const int top = 58;
    // The height is held at zero or more: a window 50 high would otherwise give 50 - 58 - 2 = -10.
    view_->setGeometry(2, top, width() - 4, std::max(0, height() - top - 2));
    chart_->Resize(view_->width(), view_->height());
}

}  // namespace zentor
