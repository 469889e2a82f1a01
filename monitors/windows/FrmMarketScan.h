#pragma once

// The intraday market scanner ("Market Scan"): the scan group (`Combo_GroupMaster` in
// `Frame_FilterComp`), the candle length (`CboCandle` in `Frame1`), the Start button `CmdStart`
// and the chart `StockChartX1` on which the scan of one scrip is drawn with its indicator marks.
// The rules are MarketScanner's; the history comes from the price-history store.
//
// While the button reads "Stop", the window scans every scrip of the chosen group once a minute
// (ScanGroupOnce), the chart showing the last one scanned; each new signal on a scrip's newest bar
// raises one popup and one line in the action watch.

#include "marketdata/QuoteStore.h"
#include "monitors/MarketScanner.h"

#include <QTime>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QComboBox;
class QGroupBox;
class QPushButton;
class QTimer;

namespace zentor {

class ChartView;
class PriceHistoryStore;
class QuoteStore;
class ZentorChartX;
namespace db {
class Database;
}

struct FrmMarketScanServices {
    db::Database& masterDb;
    QuoteStore& quotes;  // its ScanList is the group's scrips
    std::function<PriceHistoryStore*()> history;
    // MDIMain.mnuChangeServer.Click: the broadcast server re-connection.
    std::function<void()> changeServer;
    // FrmActionWatch.LogEvent.
    std::function<void(std::int32_t symbol, const QString& description)> actionWatch;
    // The main window's popup: back colour, title, message (white text, 3000 ms, opacity 200).
    std::function<void(std::uint32_t backColour, const QString& title, const QString& message)> popup;
    std::function<QTime()> serverTime;
    // A message box (text, title).
    std::function<void(const QString& text, const QString& title)> showError;
    std::function<void(bool checked)> setMenuCheck;
};

class FrmMarketScan : public QWidget {
    Q_OBJECT
public:
    static QString WindowName() { return QStringLiteral("FrmMarketScan"); }

    explicit FrmMarketScan(FrmMarketScanServices services, QWidget* parent = nullptr);
    ~FrmMarketScan() override;

    // One scrip's history from the store into the scanner; false when it has none.
    bool LoadData(std::int32_t scripId, const QString& scripName);
    // Rebuilds the chart from the loaded history and runs the evaluation; raises the alert of a
    // signal on the newest bar (to the action watch with scripId).
    void LoadChart(std::int32_t scripId, const QString& scripName);
    // Scans every scrip of the scan list once.
    void ScanGroupOnce();

    MarketScanner& scanner() { return scanner_; }
    ZentorChartX& chart() { return *chart_; }
    QComboBox& groups() { return *groups_; }
    QComboBox& candles() { return *candles_; }
    QPushButton& startButton() { return *start_; }
    QGroupBox& groupFrame() { return *groupFrame_; }
    bool scanning() const;

    void CmdStart_Click();
    void FDPane1_OnShown();
    void FDPane1_OnHidden();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LoadScanGroups();
    void Combo_GroupMaster_Click();
    void CboCandle_Click();

    FrmMarketScanServices s_;
    MarketScanner scanner_;
    std::unique_ptr<ZentorChartX> chart_;
    ChartView* view_ = nullptr;
    QGroupBox* groupFrame_ = nullptr;
    QComboBox* groups_ = nullptr;
    QGroupBox* candleFrame_ = nullptr;
    QComboBox* candles_ = nullptr;
    QPushButton* start_ = nullptr;
    QTimer* scanTimer_ = nullptr;
    std::vector<ScanListEntry> groupScrips_;
    std::map<std::int32_t, MarketScanner> states_;
    std::int32_t stateScrip_ = 0;
};

}  // namespace zentor
