#include "chart/forms/FrmChart.h"

#include "chart/forms/ChartStrategyMenu.h"

#include "base/Trapped.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/ChartPane.h"
#include "chart/view/ChartView.h"
#include "chart/window/ChartWindow.h"
#include "chart/window/TrendLineTool.h"
#include "platform/BasicError.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTimer>

namespace zentor {

QFont RobotMarkFont() {
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(18);
    font.setBold(false);
    return font;
}

namespace {

int pixels(int twips) { return qRound(twips / static_cast<double>(FrmChart::kTwipsPerPixel)); }

// Lays the chart out again when its pane comes to the front of the panes it shares a place with:
// a tab behind another is moved off the window, neither hidden nor resized, so only the pane's
// move tells. The room a second chart took from the first while it lay behind
// (ShrinkForSecondChart) comes back so, with no blank strip over the tab row.
class FrontWatch final : public QObject {
public:
    static constexpr const char* kName = "FrontWatch";
    FrontWatch(FrmChart& form, QDockWidget& pane) : QObject(&form), form_(form) {
        setObjectName(QLatin1String(kName));
        pane.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Show) form_.Form_Resize();
        return QObject::eventFilter(watched, event);
    }

private:
    FrmChart& form_;
};

// The pane `form` is docked in gets its FrontWatch, once.
void watchPane(FrmChart& form) {
    if (form.findChild<QObject*>(QLatin1String(FrontWatch::kName), Qt::FindDirectChildrenOnly)) return;
    for (QWidget* w = form.parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* pane = qobject_cast<QDockWidget*>(w)) {
            new FrontWatch(form, *pane);
            return;
        }
    }
}

// A Windows colour (red in the low byte).
QColor rgb(std::uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

constexpr std::uint32_t kDefaultLastPriceColour = 16776960;

// The price box in the chart's top left corner: the price in Tahoma 26, the change in Tahoma 14
// and, while the robot trades the chart's entry, the robot mark (kRobotMarkGlyph) in white.
class PriceBox final : public QWidget {
public:
    PriceBox(const ChartWindow& chart, QWidget* parent) : QWidget(parent), chart_(chart) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const PriceBoxContent& box = chart_.priceBox;
        int y = 0;
        const auto line = [&](QFont font, int points, std::uint32_t colour, const QString& text) {
            font.setPointSize(points);
            font.setBold(false);
            p.setFont(font);
            p.setPen(rgb(colour));
            const QFontMetrics metrics(font);
            p.drawText(0, y + metrics.ascent(), text);
            y += metrics.height();
        };
        line(QFont(QStringLiteral("Tahoma")), 26, box.colour1, box.text1);
        line(QFont(QStringLiteral("Tahoma")), 14, box.colour2, box.text2);
        if (box.robotMark) {
            line(RobotMarkFont(), 18, 0xFFFFFF, QString::fromUcs4(&kRobotMarkGlyph, 1));
        }
    }

private:
    const ChartWindow& chart_;
};

// The "Please wait" banner shown while the chart loads.
class LoadingBanner final : public QWidget {
public:
    explicit LoadingBanner(QWidget* parent) : QWidget(parent) {}
    QColor textColour;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        QFont font(QStringLiteral("Tahoma"));
        font.setPointSize(26);
        p.setFont(font);
        p.setPen(textColour);
        p.drawText(0, QFontMetrics(font).ascent(), QStringLiteral(" Please wait..."));
    }
};

void setBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace

FrmChart::FrmChart(ChartDesk& desk, const ChartWindowServices& services, QWidget* parent)
    : QWidget(parent), desk_(&desk), chart_(std::make_unique<ChartWindow>(services)), menu_(this) {
    setObjectName(QStringLiteral("FrmChart"));
    setWindowTitle(chart_->Caption);
    resize(kDesignWidth, kDesignHeight);
    QFont font(QStringLiteral("Calibri"));
    font.setPointSizeF(9.75);
    setFont(font);

    fraChart_ = new QFrame(this);
    fraChart_->setObjectName(QStringLiteral("FraChart"));
    setBackground(fraChart_, Qt::black);
    view_ = new ChartView(chart_->StockChart, fraChart_);
    view_->setObjectName(QStringLiteral("StockChart"));

    priceBox_ = new PriceBox(*chart_, this);
    priceBox_->setObjectName(QStringLiteral("picPriceBox"));
    setBackground(priceBox_, Qt::black);
    priceBox_->resize(pixels(2295), pixels(1035));
    priceBox_->move(pixels(100), pixels(100));
    priceBox_->setVisible(false);

    loadingBanner_ = new LoadingBanner(this);
    loadingBanner_->setObjectName(QStringLiteral("picLoadingProcess"));
    setBackground(loadingBanner_, Qt::black);
    loadingBanner_->resize(pixels(3390), pixels(690));
    loadingBanner_->hide();

    for (QLineEdit** box : {&txApidata_, &txtText_}) {
        *box = new QLineEdit(this);
        (*box)->hide();
    }
    txApidata_->setObjectName(QStringLiteral("txApidata"));
    txtText_->setObjectName(QStringLiteral("txtText"));

    // The chart cycle: loading, requests and live ticks are the desk's chartTimerCycle.
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("timTimer"));
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (desk_ && desk_->chartTimerCycle && !unloaded_) desk_->chartTimerCycle(*this);
    });

    chart_->hooks = desk.windowHooks;
    chart_->hooks.CaptionChanged = [this] { refreshCaption(); };
    chart_->hooks.PriceBoxChanged = [this] {
        // The box takes the chart's background, which the chart settings may have changed.
        applyBackColour();
        priceBox_->setVisible(chart_->look.PriceFigure);
        priceBox_->resize(priceBox_->width(),
                          pixels(chart_->priceBox.height > 0 ? chart_->priceBox.height : 1035));
        priceBox_->update();
    };
    chart_->hooks.LoadingBannerChanged = [this] {
        auto* banner = static_cast<LoadingBanner*>(loadingBanner_);
        std::uint32_t colour = kDefaultLastPriceColour;
        RunTrapped([&] {
            if (desk_ && desk_->shell().lastPriceColour) colour = desk_->shell().lastPriceColour();
        });
        banner->textColour = rgb(colour);
        setBackground(banner, rgb(chart_->StockChart.appearance.backColor));
        banner->setVisible(chart_->LoadingBannerVisible);
        if (chart_->LoadingBannerVisible) banner->raise();
        banner->update();
    };

    connect(qApp, &QApplication::focusChanged, this, &FrmChart::focusMoved);
    menu_.action(QStringLiteral("mnuFullScreen"))->setProperty("Tag", QString());
    connect(menu_.action(QStringLiteral("mnuFullScreen")), &QAction::triggered, this,
            [this] { mnuFullScreen_Click(); });

    commands_ = std::make_unique<ChartMenuCommands>(*this, desk_);
    Form_Load();
    commands_->connectItems();
    if (desk_)
        ConnectStrategyMenu(
            menu_, *chart_,
            StrategyMenuServices{desk_->shell().openStrategyParameters, desk_->shell().informationMessage});
    Form_Resize();
    timer_->start();
}

std::shared_ptr<PaletteCommon> FrmChart::colourPalettesOf(QWidget* window) {
    auto* form = qobject_cast<FrmChart*>(window);
    return form && form->desk_ ? form->desk_->shell().colourPalettes : nullptr;
}

FrmChart::~FrmChart() {
    // Focus moves while the widget goes; this window no longer hears of it.
    disconnect(qApp, nullptr, this, nullptr);
    // Without its desk the program is shutting down: the windows the unload would tell are gone.
    if (desk_) {
        RunTrapped([this] { Form_Unload(); });
        desk_->formGone(this);
    }
}

void FrmChart::Form_Load() {
    try {
        // A newly loaded chart is the active chart.
        if (desk_) desk_->MakeActive(this);
        // The value-scale marks are shown.
        chart_->StockChart.BooleanSettings[0] = true;
        AttachMenuIcons();
        applyBackColour();
        chart_->FormLoad();
    } catch (const BasicError& e) {
        if (e.description() == QLatin1String("Object already loaded")) return;
        if (desk_ && desk_->shell().criticalMessage)
            RunTrapped([&] { desk_->shell().criticalMessage(e.description(), QString::number(e.number())); });
    } catch (const std::exception& e) {
        if (desk_ && desk_->shell().criticalMessage)
            RunTrapped([&] {
                desk_->shell().criticalMessage(QString::fromLocal8Bit(e.what()), QStringLiteral("5"));
            });
    }
}

void FrmChart::AttachMenuIcons() {
    if (!desk_) return;
    menu_.AttachMenuIcons(desk_->shell().menuPicture);
}

void FrmChart::applyBackColour() {
    const QColor back = rgb(chart_->StockChart.appearance.backColor);
    setBackground(priceBox_, back);
    setBackground(fraChart_, back);
}

void FrmChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void FrmChart::Form_Resize() {
    // Docked after its first show, the window finds its pane here.
    watchPane(*this);
    const int w = width();
    const int h = height();
    // The frame reaches 75 twips above the window so that its border stays out of sight.
    RunTrapped([&] { fraChart_->setGeometry(0, -pixels(75), w, h + pixels(75)); });
    RunTrapped([&] {
        view_->setGeometry(pixels(25), pixels(100), std::max(w - pixels(75), 0), std::max(h - pixels(75), 0));
    });
    RunTrapped(
        [&] { loadingBanner_->move((w - loadingBanner_->width()) / 2, (h - loadingBanner_->height()) / 2); });
}

void FrmChart::DrawTrendLines(std::int32_t pScripID, std::int16_t IndxTyp) {
    TrendLineToolHooks hooks;
    if (desk_ && desk_->shell().inputBox) {
        QPointer<ChartDesk> desk = desk_;
        hooks.askRecord = [desk]() -> std::optional<QString> {
            if (!desk) return std::nullopt;
            return desk->shell().inputBox(QStringLiteral("Rec:"), QString(), QString());
        };
    }
    if (desk_ && desk_->shell().runDynamicAnalysis) {
        QPointer<ChartDesk> desk = desk_;
        hooks.runAnalysis = [this, desk](std::int32_t record) {
            if (desk) desk->shell().runDynamicAnalysis(*this, record);
        };
    }
    zentor::DrawTrendLines(*chart_, hooks, pScripID, IndxTyp);
    if (view_) view_->update();
}

void FrmChart::ShrinkForSecondChart() {
    RunTrapped([&] { view_->resize(view_->width(), std::max(height() - pixels(460), 0)); });
    RunTrapped([&] { fraChart_->resize(fraChart_->width(), std::max(height() - pixels(320), 0)); });
}

std::uint64_t FrmChart::hWnd() const {
    if (handle_ == 0 && desk_ && desk_->shell().handleOf) {
        RunTrapped([&] { handle_ = desk_->shell().handleOf(const_cast<FrmChart*>(this)); });
    }
    return handle_;
}

ChartPane* FrmChart::FDPane1() {
    attachPane();
    return pane_;
}

void FrmChart::attachPane() {
    if (pane_ || !desk_ || !desk_->shell().paneOf) return;
    RunTrapped([&] { pane_ = desk_->shell().paneOf(this); });
    if (!pane_) return;
    hWnd();
    connect(pane_, &ChartPane::OnHidden, this, &FrmChart::FDPane1_OnHidden);
    connect(pane_, &ChartPane::OnShown, this, &FrmChart::FDPane1_OnShown);
    RunTrapped([&] { pane_->Caption(chart_->Caption); });
}

void FrmChart::showEvent(QShowEvent* event) {
    // The first show is the pane's: from here on its events reach the window.
    attachPane();
    QWidget::showEvent(event);
    watchPane(*this);
}

void FrmChart::refreshCaption() {
    setWindowTitle(chart_->Caption);
    if (pane_) RunTrapped([&] { pane_->Caption(chart_->Caption); });
}

void FrmChart::focusMoved(QWidget* old, QWidget* now) {
    const auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
    const bool was = inside(old);
    const bool is = inside(now);
    if (!was && is) Form_Activate();
    if (was && !is) Form_Deactivate();
}

void FrmChart::Form_Activate() {
    RunTrapped([&] {
        if (desk_) desk_->ShownChartHwnd = hWnd();
    });
    // The Esc key ends whatever the focused control was in the middle of.
    RunTrapped([&] {
        QWidget* target = QApplication::focusWidget();
        if (!target || !(target == this || isAncestorOf(target))) target = view_;
        QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    });
}

void FrmChart::Form_Deactivate() {
    if (!chart_->Deactivate() || !desk_) return;
    if (desk_->shell().changeMixedState) desk_->shell().changeMixedState();
    // The focus went elsewhere, but the toolbar still acts on the active chart: a highlight left by
    // a click is cleared, and the interval that chart holds is lit, never nothing.
    const FrmChart* active = desk_->ActiveChartForm();
    const std::int32_t interval = active ? active->chartWindow().requests.ChartPrvInterval : 0;
    if (interval > 0 && desk_->shell().showChartInterval) desk_->shell().showChartInterval(interval);
}

void FrmChart::FDPane1_OnShown() {
    if (!desk_) return;
    if (desk_->shell().setChartMenuChecked) desk_->shell().setChartMenuChecked(true);
    desk_->ShownChartHwnd = hWnd();
}

void FrmChart::setFullScreenChecked(bool checked) {
    QAction* item = menu_.action(QStringLiteral("mnuFullScreen"));
    item->setCheckable(checked);
    item->setChecked(checked);
}

void FrmChart::FDPane1_OnHidden() {
    if (desk_ && desk_->shell().setChartMenuChecked) desk_->shell().setChartMenuChecked(false);
    QAction* item = menu_.action(QStringLiteral("mnuFullScreen"));
    const bool marked = item->property("Tag").toString() == QLatin1String("Click");
    if (!marked && item->isChecked()) {
        // A later hide of the unpinned pane leaves full screen: pinned and shown again.
        setFullScreenChecked(false);
        if (ChartPane* pane = FDPane1()) {
            pane->PinState(ChartPane::Pinned);
            pane->PaneVisible(true);
        }
        item->setText(QStringLiteral("&Full Screen"));
    } else if (marked) {
        // The hide that the switch to full screen itself brings only consumes the mark.
        item->setProperty("Tag", QString());
    }
}

void FrmChart::mnuFullScreen_Click() {
    QAction* item = menu_.action(QStringLiteral("mnuFullScreen"));
    ChartPane* pane = FDPane1();
    if (item->text() == QLatin1String("&Full Screen")) {
        setFullScreenChecked(true);
        item->setProperty("Tag", QStringLiteral("Click"));
        if (pane) {
            pane->PinState(ChartPane::UnPinned);
            pane->PaneVisible(true);
        }
        item->setText(QStringLiteral("&Normal Screen"));
        keepTheKeys();
    } else if (item->text() == QLatin1String("&Normal Screen")) {
        if (pane) pane->PinState(ChartPane::Pinned);
        item->setText(QStringLiteral("&Full Screen"));
        setFullScreenChecked(false);
        keepTheKeys();
    }
}

void FrmChart::keepTheKeys() {
    // The pane changed windows under the chart (the floating full-screen one, or the main window
    // again), and the keys do not follow a widget into another window: the chart's window is made
    // the active one and the chart takes the keys there, so the trader's next Esc or Ctrl+F needs
    // no click.
    if (!view_ || !isVisible()) return;
    view_->activateWindow();
    view_->setFocus(Qt::OtherFocusReason);
}

bool FrmChart::InFullScreen() const {
    const QAction* item = menu_.action(QStringLiteral("mnuFullScreen"));
    return item && item->text() == QLatin1String("&Normal Screen");
}

void FrmChart::FillTemplateMenus() { commands_->FillTemplateMenus(); }
bool FrmChart::SaveScripDrawings() { return commands_->SaveScripDrawings(); }
void FrmChart::mnuDelete_Click() { commands_->mnuDelete_Click(); }
void FrmChart::mnuCloseChart_Click() { commands_->mnuCloseChart_Click(); }

void FrmChart::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    timer_->stop();
    // A window that never showed a scrip has neither a renamed Window-menu entry nor an entry of
    // its own in the trade manager.
    if (chart_->ShowedScrip() && desk_ && desk_->shell().updateChartListMenu) {
        const QString handle = QString::number(hWnd());
        RunTrapped([&] { desk_->shell().updateChartListMenu(handle, chart_->Caption, 1); });
    }
    chart_->Unload();
}

}  // namespace zentor
