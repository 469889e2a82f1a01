/*
 * Builds a two-column grid of captions and values for one scrip and repaints the values once a
 * second. The constructor writes the captions, paints a first set of values and then starts the
 * timer. A load or a tick updates card_ from the quote store, and paintCard then copies it into
 * the grid model, so card_ has to be brought up to date before a paint.
 */
#include "monitors/windows/FrmMarketDepth.h"

#include "marketdata/QuoteStore.h"
#include "monitors/windows/MonitorPictures.h"
#include "platform/Basic.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridColor.h"

#include <QTimer>
#include <cmath>

namespace zentor {

FrmMarketDepth::FrmMarketDepth(FrmMarketDepthServices services, QWidget* parent)
    : QWidget(parent, Qt::Tool), s_(std::move(services)) {
    setObjectName(WindowName());
    setWindowTitle(QStringLiteral("Market Depth"));
    setFont(QFont(QStringLiteral("Calibri"), 10));
    // The widget is still hidden here, so Qt holds the resize event back until it is shown, and
    // resizeEvent does not run before grid_ exists.
    resize(5775 / grid::kTwipsPerPixel, 2760 / grid::kTwipsPerPixel * 2);
    grid_ = new grid::FlexGrid(this);
    grid_->setObjectName(QStringLiteral("FlxMarketDepth"));
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("timTimer"));
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &FrmMarketDepth::timTimer_Timer);
    Design_FlxMarketDepth();
    timTimer_Timer();
    timer_->start();
}

FrmMarketDepth::~FrmMarketDepth() = default;

void FrmMarketDepth::Design_FlxMarketDepth() {
    grid::FlexGridModel& m = grid_->gridModel();
    m.clear();
    m.setCols(2);
    m.setRows(MarketDepthCard::kRows);
    m.setFixedRows(1);
    m.setFixedCols(0);
    m.setRowHeight(0, 350);
    m.setColWidth(0, 1550);
    m.setColAlignment(0, grid::LeftCenter);
    m.setColWidth(1, 1500);
    m.setColAlignment(1, grid::RightCenter);
    m.setFixedAlignment(0, grid::LeftCenter);
    m.setMergeCells(true);
    for (int r = 0; r < MarketDepthCard::kRows; ++r) {
        const QString caption = MarketDepthCard::Caption(r);
        m.setText(r, 0, caption);
        if (r == 0) {
            m.setMergeRow(0, true);
            m.setFontBold(0, 0, true);
        }
        if (MarketDepthCard::IsSection(r)) {
            m.setMergeRow(r, true);
            m.setText(r, 1, caption);
            for (int c = 0; c < 2; ++c) {
                m.setFontBold(r, c, true);
                m.setBackColor(r, c, grid::kSysButtonFace);
            }
            m.setRowHeight(r, r == 23 ? 250 : 350);
        }
    }
}

// The range is tested before the cast because converting a double outside the 32-bit range is
// undefined. 2147483647.4 rounds to 2147483647 and passes; 2147483647.5 rounds to 2147483648 and
// returns, as NaN and infinity do, with the former card left in place.
void FrmMarketDepth::LoadMarketDepth(double symbolNumber) {
    if (!std::isfinite(symbolNumber)) return;
    const double rounded = basic::roundHalfEven(symbolNumber);
    if (rounded < -2147483648.0 || rounded > 2147483647.0) return;
    const auto symbol = static_cast<std::int32_t>(rounded);
    DepthHistory history;
    PriceHistoryStore* store = s_.history ? s_.history() : nullptr;
    // IsSymbol guards the index into Symbols(). For an unknown number, or without a store, the
    // card is loaded with a default DepthHistory.
    if (store && s_.quotes.IsSymbol(symbol)) {
        history = DepthHistoryOf(*store, symbol, s_.today ? s_.today() : 0,
                                 s_.quotes.Symbols()[static_cast<std::size_t>(symbol)].LastPrice);
    }
    card_.Load(s_.quotes, symbol, history, s_.broadcastConnected && s_.broadcastConnected());
    paintCard();
    if (!isVisible()) show();
    raise();
}

void FrmMarketDepth::timTimer_Timer() {
    card_.Refresh(s_.quotes, s_.broadcastConnected && s_.broadcastConnected());
    paintCard();
}

void FrmMarketDepth::paintCard() {
    grid::FlexGridModel& m = grid_->gridModel();
    for (int r = 1; r < MarketDepthCard::kRows; ++r) {
        // Section rows keep the caption that Design_FlxMarketDepth wrote into both of their cells.
        if (MarketDepthCard::IsSection(r)) continue;
        const MarketDepthCard::Cell& cell = card_.value(r);
        m.setText(r, 1, cell.text);
        if (cell.background) m.setBackColor(r, 1, *cell.background);
        if (cell.mark) {
            m.setForeColor(r, 1, cell.textColour);
            m.setPictureAlignment(r, 1, grid::RightCenter);
            switch (*cell.mark) {
            case DepthMark::High: m.setPicture(r, 1, MonitorPictures::High()); break;
            case DepthMark::Low: m.setPicture(r, 1, MonitorPictures::Low()); break;
            case DepthMark::Equal: m.setPicture(r, 1, MonitorPictures::Equal()); break;
            }
        }
    }
}

// Splits the frame's width, in twips, over the two columns with 400 to spare: a frame of 4000
// gives a half of 2000 and columns of 1700 and 1900. A half of 400 or less returns early, which
// keeps both widths well above zero.
void FrmMarketDepth::ResizeFlxMarketDepth() {
    const int half = static_cast<int>(std::lround(grid::pixelsToTwips(frameGeometry().width()) / 2.0));
    if (half <= 400) return;
    grid::FlexGridModel& m = grid_->gridModel();
    m.setRowHeight(0, 300);
    m.setColWidth(0, half - 300);
    m.setColWidth(1, half - 100);
}

void FrmMarketDepth::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    grid_->setGeometry(0, 0, width(), height());
    ResizeFlxMarketDepth();
}

}  // namespace zentor
