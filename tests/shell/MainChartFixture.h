#pragma once

// The main window (1200 x 800, shown) with one chart window opened from its "&Chart" item and
// bound to "NIFTY": the four price series in the price panel (of the type asked for), filled by the test with `addBar`,
// and the window's handlers joined to the chart cycle by `join`. For the tests that act on a chart
// through the real main window.

#include "chart/forms/ChartCycle.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/view/ChartView.h"
#include "chart/window/ChartWindow.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "tests/shell/ProgramFixture.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <memory>

namespace zentor::test {

struct MainChartFixture : ProgramFixture {
    std::unique_ptr<MDIMain> main;
    FrmChart* form = nullptr;

    explicit MainChartFixture(int priceType = ChartSeriesType::Candle) {
        main = std::make_unique<MDIMain>(*program);
        main->resize(1200, 800);
        main->show();
        main->menu().action("mnuChart")->trigger();
        form = main->chartDesk().ActiveChartForm();
        if (!form) return;
        form->chartWindow().scrip.COMP = QStringLiteral("NIFTY");
        ZentorChartX& c = chart();
        c.Symbol = QStringLiteral("NIFTY");
        const int panel = c.PanelCount() > 0 ? 0 : c.AddChartPanel();
        for (const char* s : {"NIFTY.open", "NIFTY.high", "NIFTY.low", "NIFTY.close"})
            c.AddSeries(QLatin1String(s), priceType, panel);
    }
    ZentorChartX& chart() const { return form->chartWindow().StockChart; }
    ChartView* view() const { return form->StockChart(); }
    // The bar of minute `minute` after 09:15 on the fixture's day.
    void addBar(int minute, double open, double high, double low, double close) {
        const double date = ZentorChartX::JDateFromParts(2026, 12, 14, 9, 15, 0) + minute / 1440.0;
        ZentorChartX& c = chart();
        c.AppendValue(QStringLiteral("NIFTY.open"), date, open);
        c.AppendValue(QStringLiteral("NIFTY.high"), date, high);
        c.AppendValue(QStringLiteral("NIFTY.low"), date, low);
        c.AppendValue(QStringLiteral("NIFTY.close"), date, close);
    }
    // The trader's drag with the left button over the chart, from one pixel to another.
    void drag(QPoint from, QPoint to) {
        const auto send = [this](QEvent::Type type, QPoint p, Qt::MouseButtons held) {
            QMouseEvent e(type, QPointF(p), QPointF(view()->mapToGlobal(p)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(view(), &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    // The window's handlers join it on its first cycle; here at once.
    void join() {
        main->chartCycle().liveOf(form);
        QCoreApplication::processEvents();
    }
};

}  // namespace zentor::test
