/*
 * Shows the drawing tools as a toolbar and runs the one clicked on the active chart, with a
 * context of pen colour, times and callbacks gathered at that moment. The pen colour has its own
 * box in the bar: picking a colour updates the toolbar, "Charts.ini", the active chart and the
 * palette callback in turn. Calls to outside services are mostly trapped, so a failing one leaves
 * a default and the remaining steps still run.
 */
#include "chart/forms/FrmToolbarStudies.h"

#include "base/EventLog.h"
#include "base/Trapped.h"
#include "chart/window/ChartSettings.h"
#include "chart/window/ChartWindow.h"
#include "chart/window/DrawingTools.h"
#include "marketdata/MdlServerClock.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

namespace zentor {

namespace {

// Red sits in the lowest byte, then green, then blue: 0xFF8040 gives red 64, green 128 and blue
// 255. The top byte is ignored.
QColor fromColour(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// The inverse of fromColour for opaque colours; alpha is dropped and the top byte is zero.
std::uint32_t toColour(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

// The buttons' pictures, drawn rather than shipped: each shows the figure its tool draws.
QIcon toolPicture(const QString& key) {
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it is cleared first. A key that matches no branch
    // below therefore ends as an empty, transparent picture.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(20, 40, 120), 1.2));
    const auto is = [&key](const char* k) { return key == QLatin1String(k); };
    if (is("Arrow")) {
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygonF({QPointF(4, 1), QPointF(4, 13), QPointF(7, 10), QPointF(10, 15), QPointF(12, 14),
                                 QPointF(9, 9), QPointF(13, 9)}));
    } else if (is("Crosshairs")) {
        p.drawLine(8, 1, 8, 15);
        p.drawLine(1, 8, 15, 8);
    } else if (is("Pen")) {
        p.drawLine(2, 14, 14, 2);
    } else if (is("Vertical_Line")) {
        p.drawLine(8, 1, 8, 15);
    } else if (is("Horizontal_Line")) {
        p.drawLine(1, 8, 15, 8);
    } else if (is("Text")) {
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(13);
        p.setFont(f);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("T"));
    } else if (is("Ellipse")) {
        p.drawEllipse(QRectF(1.5, 4, 13, 8));
    } else if (is("Rectangle")) {
        p.drawRect(QRectF(2, 4, 12, 8));
    } else if (is("Solid_Rectangle")) {
        p.setBrush(QColor(20, 40, 120));
        p.drawRect(QRectF(2, 4, 12, 8));
    } else if (is("Triangle")) {
        p.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(14, 14), QPointF(2, 14)}));
    } else if (is("Gann_Fan") || is("Speed_Lines") || is("Fibonacci_Fan")) {
        const int rays = is("Gann_Fan") ? 5 : is("Speed_Lines") ? 3 : 4;
        // The rays start at the lower left and end on the right edge, spread over 12 pixels: 3
        // rays end at y = 1, 5 and 9. The literal 12.0 keeps the division from being cut to whole
        // pixels.
        for (int i = 0; i < rays; ++i) p.drawLine(QPointF(1, 15), QPointF(15, 1 + i * 12.0 / rays));
    } else if (is("Fibonacci_Arcs")) {
        // Qt counts arc angles in sixteenths of a degree, hence the factor 16. Starting at 90
        // degrees and spanning 90 draws the upper left quarter of circles around (14, 14).
        for (int r : {4, 8, 12}) p.drawArc(QRectF(14 - r, 14 - r, 2 * r, 2 * r), 90 * 16, 90 * 16);
    } else if (is("Fibonacci_Retracements")) {
        for (int y : {2, 6, 9, 14}) p.drawLine(1, y, 15, y);
    } else if (is("Fibonacci_TimeZones")) {
        for (int x : {1, 3, 5, 8, 13}) p.drawLine(x, 1, x, 15);
    } else if (is("Tirone_Levels")) {
        for (int y : {4, 8, 12}) p.drawLine(1, y, 15, y);
    } else if (is("Pivot_Strategies")) {
        for (int y : {2, 5, 8, 11, 14}) p.drawLine(3, y, 15, y);
    } else if (is("Regression_Channel") || is("Error_channel")) {
        // Three parallel lines four pixels apart; the middle one runs from (1, 11) to (15, 5).
        for (int d : {-4, 0, 4}) p.drawLine(1, 11 + d, 15, 5 + d);
    } else if (is("Indicators")) {
        QPainterPath wave;
        wave.moveTo(1, 11);
        wave.cubicTo(5, 1, 9, 15, 15, 4);
        p.drawPath(wave);
    }
    return QIcon(pixmap);
}

}  // namespace

FrmToolbarStudies::FrmToolbarStudies(StudiesToolbarServices services, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("FrmToolbarStudies"));
    setWindowTitle(QStringLiteral("Studies"));
    // The system window-background colour until a chart or the trader gives the pen its colour.
    penColour_ = toColour(palette().color(QPalette::Window));
    // Comes before Form_Load, whose setPenColour can paint the colour box only once it exists.
    buildControls();
    Form_Load();
}

void FrmToolbarStudies::buildControls() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolbarStudies"));
    toolbar_->setIconSize(QSize(16, 16));
    layout->addWidget(toolbar_);

    int group = 1;
    for (const DrawingToolButton& b : kStudiesToolbarButtons) {
        // A change of group number draws the separator, so rows of one group must stand together
        // in the table. Starting at 1 avoids a separator ahead of a first group numbered 1.
        if (b.group != group) {
            toolbar_->addSeparator();
            group = b.group;
        }
        const QString key = QString::fromLatin1(b.key);
        if (key == QLatin1String("Color")) {
            // The pen colour box covers the colour button.
            penBox_ = new QToolButton(toolbar_);
            penBox_->setObjectName(QStringLiteral("picPenColor"));
            penBox_->setToolTip(QString::fromLatin1(b.tooltip));
            penBox_->setFixedSize(18, 18);
            penBox_->setAutoRaise(false);
            // The toolbar wraps the box in an action, and the key goes on that action so that
            // button("Color") finds it like the others. Clicks come from the box itself and go to
            // the colour dialog, not to ToolbarStudies_ButtonClick.
            QAction* holder = toolbar_->addWidget(penBox_);
            holder->setObjectName(key);
            holder->setProperty("Key", key);
            connect(penBox_, &QToolButton::clicked, this, [this] { picPenColor_Click(); });
            continue;
        }
        QAction* a = toolbar_->addAction(toolPicture(key), QString::fromLatin1(b.tooltip));
        a->setObjectName(key);
        a->setProperty("Key", key);
        a->setToolTip(QString::fromLatin1(b.tooltip));
        connect(a, &QAction::triggered, this, [this, key] { ToolbarStudies_ButtonClick(key); });
    }
    // The indicator picker is a window of its own; without it the button is greyed, never inert.
    if (QAction* picker = button(QStringLiteral("Indicators"))) picker->setEnabled(bool(services_.openIndicatorPicker));
    // Docked in a band of toolbars, it keeps room for every button.
    setFixedHeight(toolbar_->sizeHint().height());
    setMinimumWidth(toolbar_->sizeHint().width());
}

QAction* FrmToolbarStudies::button(const QString& key) const {
    for (QAction* a : toolbar_->actions()) {
        // Separators have no "Key" property and read as an empty string, so they do not match a
        // real key.
        if (a->property("Key").toString() == key) return a;
    }
    return nullptr;
}

// Changes only the toolbar's own colour and its box; saving it and passing it to the chart are
// left to picPenColor_Click.
void FrmToolbarStudies::setPenColour(std::uint32_t colour) {
    penColour_ = colour;
    if (penBox_) {
        penBox_->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border: 1px solid gray; }")
                                   .arg(fromColour(colour).name()));
    }
}

void FrmToolbarStudies::Form_Load() {
    // Paints the starting colour first, which remains if nobody is logged in or the stored colour
    // cannot be read.
    setPenColour(penColour_);
    bool loggedIn = false;
    // A missing or failing login check counts as not logged in.
    RunTrapped([&] { loggedIn = services_.isLoggedIn && services_.isLoggedIn(); });
    if (!loggedIn) return;
    RunTrapped([&] {
        setPenColour(static_cast<std::uint32_t>(ChartsIni(services_.root).readInt(ChartsIniKey::TrendLine)));
    });
}

DrawingToolContext FrmToolbarStudies::ToolContext(const StudiesToolbarServices& services,
                                                  std::optional<std::uint32_t> penColour) {
    DrawingToolContext context;
    context.penColour = penColour;
    // The two clocks are trapped separately, so if one fails the other time is still filled in and
    // the failed field keeps its default.
    RunTrapped([&] { context.localTime = services.clock.now().time(); });
    RunTrapped([&] { context.serverTimeKey = dt::formatTime(services.serverClock.ServerClock()); });
    context.openIndicatorPicker = services.openIndicatorPicker;
    context.focusChart = services.focusChart;
    return context;
}

void FrmToolbarStudies::ToolbarStudies_ButtonClick(const QString& key) {
    ChartWindow* active = services_.activeChart ? services_.activeChart() : nullptr;
    // The context is rebuilt for each click, because its times and pen colour would otherwise be
    // stale. The active chart may be null here and is passed on as such.
    RunStudiesButton(active, key, ToolContext(services_, penColour_));
}

// A cancelled dialog, the colour in use or the chart's background changes nothing. A colour that
// cannot be kept in "Charts.ini" is still used, and the trader is told it will not last.
void FrmToolbarStudies::picPenColor_Click() {
    if (!services_.chooseColour) return;
    std::optional<std::uint32_t> chosen;
    // A dialog that throws leaves chosen empty and is treated like a cancelled one.
    RunTrapped([&] { chosen = services_.chooseColour(penColour_); });
    if (!chosen) return;
    ChartWindow* active = services_.activeChart ? services_.activeChart() : nullptr;
    // Stays empty without an active chart, so there is then no background colour to compare with.
    std::optional<std::uint32_t> back;
    if (active) back = active->StockChart.appearance.backColor;
    if (!AcceptPenColour(*chosen, penColour_, back)) return;
    setPenColour(*chosen);
    // Remains false if the write throws as well as when it reports failure, so both cases lead to
    // the message below.
    bool stored = false;
    RunTrapped([&] {
        stored = ChartsIni(services_.root).write(ChartsIniKey::TrendLine, static_cast<std::int32_t>(*chosen));
    });
    if (!stored) {
        RunTrapped([&] {
            services_.eventLog.LogEvent(
                QStringLiteral("The pen colour could not be saved in Charts.ini; it holds until the program ends."),
                services_.othersTextColour);
        });
    }
    // Only the chart active now takes the colour; other windows are not touched here.
    if (active) active->StockChart.LineColor = *chosen;
    RunTrapped([&] {
        if (services_.setPaletteColour) services_.setPaletteColour(*chosen);
    });
}

void FrmToolbarStudies::FDPane1_OnHidden() {
    if (services_.setMenuChecked) services_.setMenuChecked(false);
}

void FrmToolbarStudies::FDPane1_OnShown() {
    if (services_.setMenuChecked) services_.setMenuChecked(true);
}

}  // namespace zentor
