#pragma once

// A chart window with its live half: the program-wide live services (with recording ports), a
// strategy menu that keeps its check marks and a chart built from a few candles.

#include "chart/window/ChartTimer.h"
#include "settings_store/RobotSettings.h"
#include "tests/chart/window/ChartWindowFixture.h"

#include <QSet>
#include <QStringList>
#include <utility>
#include <vector>

namespace zentor::test {

class RecordingStrategyMenu final : public StrategyMenuItems {
public:
    bool IsAvailable(const QString& item) const override { return !disabled.contains(item); }
    bool IsChecked(const QString& item) const override { return checked.contains(item); }
    void SetChecked(const QString& item, bool on) override {
        if (on) {
            checked.insert(item);
        } else {
            checked.remove(item);
        }
    }
    QSet<QString> disabled;
    QSet<QString> checked;
};

class ChartLiveFixture : public ChartWindowFixture {
public:
    ChartLiveFixture() {
        services.robotSettings = &robot;
        services.actionWatch = [this](std::int32_t n, const QString& text) {
            actionWatch.emplace_back(n, text);
        };
        services.popup = [this](const SignalPopup& p) { popups.push_back(p); };
        services.setPanelText = [this](std::int32_t panel, const QString& text) {
            if (panel == 1) panel1 << text;
        };
        live.hooks.menu = &menu;
        live.hooks.isActiveChart = [this] { return active; };
        window->look.ChartType = ChartTypes::Normal;
    }

    // Symbol 1 "ACME" with normal one-minute candles from 10:00 (prices 100, 101, ...), loaded
    // into a chart of `interval` minutes as the timer's load would do.
    void buildChart(int candles, std::int32_t chartType = ChartTypes::Normal, std::int32_t interval = 1) {
        symbol(1, QStringLiteral("ACME"));
        for (int i = 0; i < candles; ++i) {
            const double p = 100 + i;
            candle(1, 20231215100000.0 + i * 100, p, p + 2, p - 2, p + 1, 10);
        }
        period.ChartInterval = interval;
        period.ChartPeriod = 1;
        window->look.ChartType = chartType;
        window->look.VolumePanel = true;
        window->requests.ChartReqInterval = interval;
        window->requests.ChartPrvInterval = interval;
        window->StockChart.Tag = QStringLiteral("1");
        window->LoadData(1);
        window->LoadChart(QStringLiteral("ACME"));
        window->Tag = QStringLiteral("1");
    }

    // A tick of symbol 1.
    void quote(double price, double tradeTime, std::int32_t qty = 1) {
        SymbolRecord& s = *quotes.SymbolAt(1);
        s.LastPrice = price;
        s.LastTradeTime = tradeTime;
        s.LastTradeQty = qty;
    }

    double value(const char* suffix, int record) const {
        return window->StockChart.GetValue(window->PriceSeriesName(suffix), record);
    }

    RobotSettings robot;
    ChartLiveServices services;
    ChartLiveWindow live{*window, services};
    RecordingStrategyMenu menu;
    bool active = true;
    std::vector<std::pair<std::int32_t, QString>> actionWatch;
    std::vector<SignalPopup> popups;
    QStringList panel1;
};

}  // namespace zentor::test
