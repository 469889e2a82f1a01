/*
 * Builds the two-tab options dialog in code and moves values between its controls, the settings
 * file and the active chart. The table kKeyControls ties each stored key to a control name, build
 * registers the controls under those names, and valuesFromControls and valuesIntoControls walk the
 * table and convert by the control's class. So build has to run before anything is loaded. Apply
 * saves the file first, then runs the chart's settings routines, then writes the templates from
 * that chart. Study colours take a path of their own: they go to Indicator.ini as soon as one is
 * picked.
 */
#include "chart/forms/FrmSettingsChart.h"

#include "base/Trapped.h"
#include "chart/control/ChartFiles.h"
#include "chart/forms/ChartColourPicker.h"
#include "chart/window/ChartWindow.h"
#include "chart/window/IndicatorColours.h"
#include "settings_store/RobotSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace zentor {

namespace {

using K = ChartsIniKey;
namespace P = ChartPickerColours;

// The control of each key the dialog keeps. Two keys share a picker: the tool tip's two colours,
// and the hourly lines' colour under its two spellings (the later key decides when loading).
struct KeyControl {
    // The name must match the one given in build letter for letter, case included: "chkUsOpen"
    // starts with a small letter, "ChkEuropeOpen" with a capital.
    K key;
    const char* control;
};
// Row order matters for a shared picker. When saving, both keys get its one colour. When loading,
// HourlyLineColorSpaced = 255 followed by HourlyLineColor = 128 leaves cHourlyLine at 128; if the
// later key has no value, the 255 stays.
constexpr KeyControl kKeyControls[] = {
    {K::ChartBack, "cPickerChartBack"},
    {K::ChartGradStop, "cPickerChartGradStop"},
    {K::ChartText, "cPickerChartText"},
    {K::PriceUp, "cPickerPriceUp"},
    {K::PriceDown, "cPickerPriceDown"},
    {K::VolUp, "cPickerVolUp"},
    {K::VolDown, "cPickerVolDown"},
    {K::DownOutline, "cPickerDownOutline"},
    {K::UpOutline, "cPickerUpOutline"},
    {K::ToolTipBottom, "cPickerToolTip"},
    {K::ToolTipTop, "cPickerToolTip"},
    {K::LastPrice, "cPickerLastPrice"},
    {K::HighPrice, "cPickerHighPrice"},
    {K::LowPrice, "cPickerLowPrice"},
    {K::TrendLine, "cPickerTrendLine"},
    {K::ChartCandl2D, "cboCandl2D"},
    {K::ChartVerticalAxis, "CboVerticalAxis"},
    {K::RightDrawing, "cboRightDrawing"},
    {K::BarWidth, "cboBarWidth"},
    {K::VolWidth, "cboVolWidth"},
    {K::VolumePanel, "cboVolumePanel"},
    {K::CandleType, "cboCandleType"},
    {K::PriceFigure, "cboPriceFigure"},
    {K::CandleOutline, "cboCandleOutline"},
    {K::DisplayTitles, "cboDisplayTitles"},
    {K::PanelSeperators, "cboPanelSeperators"},
    {K::PanelBorders, "cboPanelBorders"},
    {K::ScrollRecord, "cboScrollRecord"},
    {K::VisibleRecord, "cboVisibleRecord"},
    {K::ZoomRecord, "cboZoomRecord"},
    {K::YScaleDecimals, "cboYScaleDecimals"},
    {K::LTPLine, "ChkLTPLine"},
    {K::LTPLineType, "cboLTPLineType"},
    {K::LTPLineColor, "cPickerLTP"},
    {K::OpenGridLine, "ChkOpenGridLine"},
    {K::OpenGridLineType, "cboOpenGridLineType"},
    {K::CloseGridLine, "ChkCloseGridLine"},
    {K::CloseGridLineType, "cboCloseGridLineType"},
    {K::HourlyLine, "ChkHourlyLine"},
    {K::HourlyLineColorSpaced, "cHourlyLine"},
    {K::HourlyLineType, "cboHourlyLineType"},
    {K::PrcGridLine, "ChkPrcGridLine"},
    {K::PrcGridLineType, "cboPrcGridLineType"},
    {K::NoOffOpenGridLine, "cboNoOffOpenGridLine"},
    {K::NoOffCloseGridLine, "cboNoOffCloseGridLine"},
    {K::HourlyLineOpt, "cboHourlyLineOpt"},
    {K::PrcGridLineOpt, "cboPrcGridLineOpt"},
    {K::PrcGridVal, "txtPrcGridVal"},
    {K::PrcGridUpTextColor, "cPrcGridUpText"},
    {K::PrcGridDownTextColor, "cPrcGridDownText"},
    {K::PrcGridLinePrice, "ChkPrcGridLineWithPrice"},
    {K::EuropeOpen, "ChkEuropeOpen"},
    {K::EuropeOpenTime, "DTPEuropeOpen"},
    {K::EuropeOpenColor, "cEuropeOpen"},
    {K::EuropeOpenType, "cboEuropeOpenType"},
    {K::UsOpen, "chkUsOpen"},
    {K::UsOpenTime, "DTPUsOpen"},
    {K::UsOpenColor, "cUsOpen"},
    {K::UsOpenType, "cboUsOpenType"},
    {K::EmbossOpenLine, "ChkEmbossOpenPulse"},
    {K::EmbossOpenColor, "cEmbossOpenPulse"},
    {K::EmbossOpenType, "cboEmbossOpenPulseType"},
    {K::OpenGridColor, "cOpenGridLine"},
    {K::CloseGridColor, "cCloseGridLine"},
    {K::HourlyLineColor, "cHourlyLine"},
    {K::PrcGridLineColor, "cPrcGridLine"},
    {K::OpenGrid1Color, "cOpenGridD1"},
    {K::OpenGrid2Color, "cOpenGridD2"},
    {K::OpenGrid3Color, "cOpenGridD3"},
    {K::OpenGrid4Color, "cOpenGridD4"},
    {K::OpenGrid5Color, "cOpenGridD5"},
    {K::CloseGrid1Color, "cCloseGridD1"},
    {K::CloseGrid2Color, "cCloseGridD2"},
    {K::CloseGrid3Color, "cCloseGridD3"},
    {K::CloseGrid4Color, "cCloseGridD4"},
    {K::CloseGrid5Color, "cCloseGridD5"},
};

// Both ends are included: steps(10, 100, 10) gives ten entries, "10" to "100", and steps(0, 4, 1)
// gives five. The step must be above zero, or v would never pass the end.
QStringList steps(int from, int to, int step) {
    QStringList out;
    for (int v = from; v <= to; v += step) out << QString::number(v);
    return out;
}

// The order is part of the stored meaning: setLtpLineValues hands on the position, so "Dash"
// travels as 1. New styles belong at the end.
const QStringList kLineStyles = {QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"),
                                 QStringLiteral("Dash-Dot"), QStringLiteral("Dash-Dot-Dot")};

// Writes 24-hour time with seconds, which the first format of parseTime reads back: half past one
// in the afternoon becomes "13:30:00".
QString timeText(const QTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }

// Tries the formats in turn and takes the first that fits the whole text: "13:30:00" matches at
// once, "1:30 PM" only at "h:mm AP". If none fits, the invalid QTime returned tells
// valuesIntoControls to leave the time edit alone.
QTime parseTime(const QString& text) {
    for (const char* format : {"H:mm:ss", "H:mm", "h:mm:ss AP", "h:mm AP", "h:mm:ss ap", "h:mm ap"}) {
        const QTime t = QTime::fromString(text.trimmed(), QLatin1String(format));
        if (t.isValid()) return t;
    }
    return {};
}

}  // namespace

// The order is fixed: selectTab needs the tab bar and the panels, and LoadChartSettings needs the
// named controls, all of which build creates.
FrmSettingsChart::FrmSettingsChart(ChartOptionsServices services, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), services_(std::move(services)) {
    setObjectName(QStringLiteral("FrmSettingsChart"));
    setWindowTitle(QStringLiteral("Chart Options"));
    setFont(QFont(QStringLiteral("Tahoma")));
    build();
    // Creation: the selected tab's panel shows, and the file fills the controls.
    selectTab(0);
    LoadChartSettings();
}

// The three typed lookups give null when the name belongs to a control of another class.
// setLtpLineValues uses their results directly, so the names it asks for have to stay in step with
// build.
ChartColourPicker* FrmSettingsChart::picker(const QString& name) const {
    return qobject_cast<ChartColourPicker*>(control(name));
}
QComboBox* FrmSettingsChart::list(const QString& name) const { return qobject_cast<QComboBox*>(control(name)); }
QCheckBox* FrmSettingsChart::check(const QString& name) const { return qobject_cast<QCheckBox*>(control(name)); }

// Creates the controls of both tabs and the bottom row. The helpers colourPicker, combo and
// checkBox also enter what they make in controls_, which is how the rows of kKeyControls reach it.
// A control made without them, such as txtPrcGridVal or a time edit, has to be inserted by hand.
void FrmSettingsChart::build() {
    auto* root = new QVBoxLayout(this);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("tbsSettings"));
    tabs_->addTab(QStringLiteral("&Charts"));
    tabs_->setTabData(0, QStringLiteral("Chart"));
    tabs_->setTabToolTip(0, QStringLiteral("Chart Setting"));
    tabs_->addTab(QStringLiteral("&Grid"));
    tabs_->setTabData(1, QStringLiteral("Grid"));
    tabs_->setTabToolTip(1, QStringLiteral("Grid Settings"));
    root->addWidget(tabs_);
    // QTabBar draws the tabs but has no pages, so the panels are ordinary siblings below it that
    // selectTab shows and hides. Both share one object name and differ in the "index" property.
    for (int i = 0; i < 2; ++i) {
        panels_[static_cast<std::size_t>(i)] = new QWidget(this);
        panels_[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("picOptions"));
        panels_[static_cast<std::size_t>(i)]->setProperty("index", i);
        root->addWidget(panels_[static_cast<std::size_t>(i)]);
    }
    // Connected only after the tabs and panels are made. Adding the first tab to an empty bar
    // makes it current and emits currentChanged, which would reach selectTab before there are
    // panels to show.
    connect(tabs_, &QTabBar::currentChanged, this, &FrmSettingsChart::selectTab);

    // The colour given here is only the starting one; it stays when the file has no value for the
    // key.
    const auto colourPicker = [this](QWidget* parent, const char* name, std::int32_t colour) {
        auto* p = new ChartColourPicker(QLatin1String(name), colour, parent, services_.colourPalettes);
        controls_.insert(QLatin1String(name), p);
        return p;
    };
    const auto combo = [this](QWidget* parent, const char* name, const QStringList& items) {
        auto* box = new QComboBox(parent);
        box->setObjectName(QLatin1String(name));
        box->addItems(items);
        // Filling an empty box selects its first entry. Going back to -1 keeps a key without a
        // stored value visible as "nothing chosen" instead of passing off the first entry as the
        // setting.
        box->setCurrentIndex(-1);
        controls_.insert(QLatin1String(name), box);
        return box;
    };
    const auto checkBox = [this](QWidget* parent, const char* name, const char* caption) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
        box->setObjectName(QLatin1String(name));
        controls_.insert(QLatin1String(name), box);
        return box;
    };
    const auto label = [](QWidget* parent, const char* caption) {
        return new QLabel(QString::fromLatin1(caption), parent);
    };

    // Panel 0: colours and studies above, the chart control's display below.
    QWidget* p0 = panels_[0];
    auto* l0 = new QVBoxLayout(p0);
    auto* upper = new QGroupBox(p0);
    auto* ug = new QGridLayout(upper);
    // Each logical column takes two grid columns, the caption at column * 2 and the control next
    // to it, and the heading spans both. Column 2, for instance, lies in grid columns 4 and 5.
    const auto heading = [&](int column, const char* caption) {
        QLabel* h = label(upper, caption);
        QFont f = h->font();
        f.setUnderline(true);
        h->setFont(f);
        ug->addWidget(h, 0, column * 2, 1, 2);
    };
    const auto pickerRow = [&](int column, int row, const char* caption, const char* name, std::int32_t colour) {
        ug->addWidget(label(upper, caption), row, column * 2);
        ug->addWidget(colourPicker(upper, name, colour), row, column * 2 + 1);
    };
    heading(0, "Chart Color:");
    pickerRow(0, 1, "Background:", "cPickerChartBack", P::cPickerChartBack);
    pickerRow(0, 2, "Gradient Stop:", "cPickerChartGradStop", P::cPickerChartGradStop);
    pickerRow(0, 3, "Text:", "cPickerChartText", P::cPickerChartText);
    pickerRow(0, 4, "ToolTip:", "cPickerToolTip", P::cPickerToolTip);
    pickerRow(0, 5, "Trend Line:", "cPickerTrendLine", P::cPickerTrendLine);
    heading(1, "Chart Candle:");
    pickerRow(1, 1, "Positive:", "cPickerPriceUp", P::cPickerPriceUp);
    pickerRow(1, 2, "Negative:", "cPickerPriceDown", P::cPickerPriceDown);
    pickerRow(1, 3, "Up Outline:", "cPickerUpOutline", P::cPickerUpOutline);
    pickerRow(1, 4, "Down Outline:", "cPickerDownOutline", P::cPickerDownOutline);
    heading(2, "Price Event:");
    pickerRow(2, 1, "LTP Price:", "cPickerLastPrice", P::cPickerLastPrice);
    pickerRow(2, 2, "High:", "cPickerHighPrice", P::cPickerHighPrice);
    pickerRow(2, 3, "Low:", "cPickerLowPrice", P::cPickerLowPrice);
    pickerRow(2, 4, "Volume Up:", "cPickerVolUp", P::cPickerVolUp);
    pickerRow(2, 5, "Volume Down:", "cPickerVolDown", P::cPickerVolDown);
    heading(3, "Indicator Colors:");
    studies_ = new QListWidget(upper);
    studies_->setObjectName(QStringLiteral("ListIndicators"));
    for (const IndicatorStudy& s : indicatorStudies()) studies_->addItem(QLatin1String(s.name));
    studies_->setMaximumHeight(90);
    // The list starts at grid column 6, where logical column 3 begins, and spans three columns so
    // that the three study pickers fit below it.
    ug->addWidget(studies_, 1, 6, 2, 3);
    // Here n counts from 1, as the names do, while the arrays count from 0: Color3 is element 2
    // and sits in grid column 8.
    for (int n = 1; n <= 3; ++n) {
        auto* caption = new QLabel(QStringLiteral("Color%1").arg(n), upper);
        caption->setObjectName(QStringLiteral("lblIndColor%1").arg(n));
        // Deliberately not entered in controls_: these colours belong to the selected study and to
        // Indicator.ini, so saving and loading the keys of Charts.ini passes them by.
        auto* p = new ChartColourPicker(QStringLiteral("cPickerIndC%1").arg(n), 0, upper, services_.colourPalettes);
        studyCaptions_[static_cast<std::size_t>(n - 1)] = caption;
        studyPickers_[static_cast<std::size_t>(n - 1)] = p;
        ug->addWidget(caption, 3, 6 + n - 1);
        ug->addWidget(p, 4, 6 + n - 1);
        // Leads straight to a write of Indicator.ini; these colours do not wait for "&Apply".
        connect(p, &ChartColourPicker::Click, this, [this, n] { studyPicked(n); });
    }
    // message_ is created further down, which is in time because the list gets no current row
    // while build runs. Clearing it removes the result reported for the previous study.
    connect(studies_, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        LoadIndicatorColors(text);
        message_->clear();
    });
    l0->addWidget(upper);

    auto* lower = new QGroupBox(p0);
    auto* lg = new QGridLayout(lower);
    const auto comboRow = [&](int column, int row, const char* caption, const char* name, const QStringList& items) {
        lg->addWidget(label(lower, caption), row, column * 2);
        lg->addWidget(combo(lower, name, items), row, column * 2 + 1);
    };
    // "Hide" and "False" sit at position 0, "Show" and "True" at 1. Where a key stores the
    // position and not the entry's text, reordering a list would change what existing files mean.
    const QStringList hideShow = {QStringLiteral("Hide"), QStringLiteral("Show")};
    const QStringList falseTrue = {QStringLiteral("False"), QStringLiteral("True")};
    comboRow(0, 0, "Price Figure:", "cboPriceFigure", hideShow);
    comboRow(0, 1, "Candle 2D/3D:", "cboCandl2D", {QStringLiteral("2D Chart"), QStringLiteral("3D Chart")});
    comboRow(0, 2, "Scale Alignment:", "CboVerticalAxis", {QStringLiteral("Left"), QStringLiteral("Right")});
    comboRow(0, 3, "Candle Type:", "cboCandleType",
             {QStringLiteral("Volume"), QStringLiteral("Line"), QStringLiteral("Bar"), QStringLiteral("Candle")});
    comboRow(1, 0, "Bar Width:", "cboBarWidth", steps(1, 10, 1));
    comboRow(1, 1, "Volume Width:", "cboVolWidth", steps(1, 10, 1));
    comboRow(1, 2, "Volume Panel:", "cboVolumePanel", hideShow);
    comboRow(1, 3, "Candle Outline:", "cboCandleOutline", hideShow);
    comboRow(2, 0, "Scroll Candle:", "cboScrollRecord", steps(10, 100, 10));
    comboRow(2, 1, "Zoom Candle:", "cboZoomRecord", steps(10, 100, 10));
    comboRow(2, 2, "Visible Candle:", "cboVisibleRecord", steps(50, 500, 50));
    comboRow(2, 3, "Price Decimal:", "cboYScaleDecimals", steps(0, 4, 1));
    comboRow(3, 0, "Right Drawing:", "cboRightDrawing", steps(0, 100, 10));
    comboRow(3, 1, "DisplayTitles:", "cboDisplayTitles", falseTrue);
    comboRow(3, 2, "Panel Separate:", "cboPanelSeperators", falseTrue);
    comboRow(3, 3, "Panel Borders:", "cboPanelBorders", falseTrue);
    l0->addWidget(lower);

    // Panel 1: the lines drawn over the bars.
    QWidget* p1 = panels_[1];
    auto* g1 = new QGridLayout(p1);
    // Returns both the box, which becomes the parent of the group's controls, and its layout,
    // which lines them up from left to right in the order they are added.
    const auto group = [&](int row, int column, QWidget* title) {
        auto* box = new QGroupBox(p1);
        auto* layout = new QHBoxLayout(box);
        if (title) layout->addWidget(title);
        g1->addWidget(box, row, column);
        return std::pair<QGroupBox*, QHBoxLayout*>(box, layout);
    };
    {
        auto [box, layout] = group(0, 0, nullptr);
        layout->addWidget(checkBox(box, "ChkOpenGridLine", "Open Grid"));
        layout->addWidget(combo(box, "cboNoOffOpenGridLine", {QStringLiteral("ALL")}));
        layout->addWidget(combo(box, "cboOpenGridLineType", kLineStyles));
        layout->addWidget(colourPicker(box, "cOpenGridLine", P::cOpenGridLine));
        // Names count from 1 and the default colours from 0, so cOpenGridD1 starts with
        // P::cOpenGridD[0]. The temporary behind constData() lives to the end of the statement, by
        // which time colourPicker has copied the name.
        for (int d = 1; d <= 5; ++d)
            layout->addWidget(
                colourPicker(box, QStringLiteral("cOpenGridD%1").arg(d).toLatin1().constData(), P::cOpenGridD[d - 1]));
    }
    {
        auto [box, layout] = group(1, 0, nullptr);
        QStringList days;
        for (int d = 1; d <= 10; ++d) days << QStringLiteral("%1.").arg(d);
        layout->addWidget(checkBox(box, "ChkCloseGridLine", "Close Grid"));
        layout->addWidget(combo(box, "cboNoOffCloseGridLine", days));
        layout->addWidget(combo(box, "cboCloseGridLineType", kLineStyles));
        layout->addWidget(colourPicker(box, "cCloseGridLine", P::cCloseGridLine));
        for (int d = 1; d <= 5; ++d)
            layout->addWidget(colourPicker(box, QStringLiteral("cCloseGridD%1").arg(d).toLatin1().constData(),
                                           P::cCloseGridD[d - 1]));
    }
    {
        auto [box, layout] = group(2, 0, nullptr);
        QStringList hours;
        // "1Hr" is at position 0, so the position is one less than the number of hours.
        for (int h = 1; h <= 9; ++h) hours << QStringLiteral("%1Hr").arg(h);
        layout->addWidget(checkBox(box, "ChkHourlyLine", "Hourly Grid"));
        layout->addWidget(combo(box, "cboHourlyLineOpt", hours));
        layout->addWidget(combo(box, "cboHourlyLineType", kLineStyles));
        layout->addWidget(colourPicker(box, "cHourlyLine", P::cHourlyLine));
    }
    {
        auto [box, layout] = group(3, 0, nullptr);
        layout->addWidget(checkBox(box, "ChkPrcGridLine", "(%) Grid"));
        layout->addWidget(combo(box, "cboPrcGridLineType", kLineStyles));
        layout->addWidget(colourPicker(box, "cPrcGridLine", P::cPrcGridLine));
        layout->addWidget(combo(box, "cboPrcGridLineOpt", {QStringLiteral("(%)"), QStringLiteral("(Rs)")}));
        // The text "0.5" stands until the file or the presets supply another value.
        auto* value = new QLineEdit(QStringLiteral("0.5"), box);
        value->setObjectName(QStringLiteral("txtPrcGridVal"));
        value->setAlignment(Qt::AlignCenter);
        controls_.insert(QStringLiteral("txtPrcGridVal"), value);
        layout->addWidget(value);
        layout->addWidget(colourPicker(box, "cPrcGridUpText", P::cPrcGridUpText));
        layout->addWidget(colourPicker(box, "cPrcGridDownText", P::cPrcGridDownText));
        layout->addWidget(checkBox(box, "ChkPrcGridLineWithPrice", "Display with price"));
    }
    {
        auto [box, layout] = group(4, 0, nullptr);
        box->setTitle(QStringLiteral("Trade Zone - (Europe / US)"));
        // One trade zone is a switch, a time, a colour and a line style. Both zones go into the
        // same row, so the second call continues to the right of the first.
        const auto zone = [&](const char* chk, const char* caption, const char* time, const char* colour,
                              std::int32_t def, const char* style) {
            layout->addWidget(checkBox(box, chk, caption));
            auto* edit = new QTimeEdit(box);
            edit->setObjectName(QLatin1String(time));
            // Affects the display only: a time shown as 01:30 PM is still saved by timeText as
            // "13:30:00".
            edit->setDisplayFormat(QStringLiteral("hh:mm AP"));
            controls_.insert(QLatin1String(time), edit);
            layout->addWidget(edit);
            layout->addWidget(colourPicker(box, colour, def));
            layout->addWidget(combo(box, style, kLineStyles));
        };
        zone("ChkEuropeOpen", "Europe:", "DTPEuropeOpen", "cEuropeOpen", P::cEuropeOpen, "cboEuropeOpenType");
        zone("chkUsOpen", "US:", "DTPUsOpen", "cUsOpen", P::cUsOpen, "cboUsOpenType");
    }
    {
        auto [box, layout] = group(5, 0, nullptr);
        layout->addWidget(checkBox(box, "ChkLTPLine", "Price Line - (LTP)"));
        layout->addWidget(combo(box, "cboLTPLineType", kLineStyles));
        layout->addWidget(colourPicker(box, "cPickerLTP", P::cPickerLTP));
    }
    {
        auto [box, layout] = group(6, 0, nullptr);
        layout->addWidget(checkBox(box, "ChkEmbossOpenPulse", "Emboss Line - (Open Price)"));
        layout->addWidget(combo(box, "cboEmbossOpenPulseType", kLineStyles));
        layout->addWidget(colourPicker(box, "cEmbossOpenPulse", P::cEmbossOpenPulse));
    }

    // The bottom row.
    auto* bottom = new QHBoxLayout();
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("LblMessage"));
    QFont bold = message_->font();
    bold.setBold(true);
    message_->setFont(bold);
    message_->setStyleSheet(QStringLiteral("color: #404040;"));
    bottom->addWidget(message_, 1);
    const auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field
        // such as txtPrcGridVal would then press one of them.
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    connect(button("cmdChartDefault", "&Default"), &QPushButton::clicked, this,
            &FrmSettingsChart::cmdChartDefault_Click);
    connect(button("CmdChartApply", "&Apply"), &QPushButton::clicked, this, &FrmSettingsChart::CmdChartApply_Click);
    connect(button("CmdOk", "&Close"), &QPushButton::clicked, this, &FrmSettingsChart::CmdOk_Click);
    root->addLayout(bottom);
}

// Shows and enables one panel and does the opposite to the other. It is called both by the tab
// bar's signal and directly, so it also brings the bar into line.
void FrmSettingsChart::selectTab(int index) {
    for (int i = 0; i < static_cast<int>(panels_.size()); ++i) {
        QWidget* panel = panels_[static_cast<std::size_t>(i)];
        panel->setVisible(i == index);
        panel->setEnabled(i == index);
    }
    // Moving the bar emits currentChanged and so calls this method once more; that second pass
    // finds the bar already at the index and goes no further.
    if (tabs_->currentIndex() != index) tabs_->setCurrentIndex(index);
}

// Collects one value for each row of the table, chosen by the class of the control. Keys that have
// no row keep the default value of ChartValues.
ChartValues FrmSettingsChart::valuesFromControls() const {
    ChartValues values;
    for (const KeyControl& kc : kKeyControls) {
        QWidget* w = control(QLatin1String(kc.control));
        ChartValue& v = values[static_cast<std::size_t>(kc.key)];
        const ChartValueForm form = chartsIniEntry(kc.key).form;
        if (auto* p = qobject_cast<ChartColourPicker*>(w)) {
            v = p->Color();
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            // Switches are stored as 1 or 0; valuesIntoControls takes every non-zero number as
            // checked.
            v = std::int32_t{c->isChecked() ? 1 : 0};
        } else if (auto* box = qobject_cast<QComboBox*>(w)) {
            // The key's form decides what a list stores. With "3" chosen in cboBarWidth, EntryText
            // gives the text "3", while the other form gives the position, 2.
            if (form == ChartValueForm::EntryText) {
                // A list showing no entry writes an empty value, which readers take as missing.
                if (box->currentIndex() >= 0) v = box->currentText();
            } else {
                // A list with nothing chosen stores -1 here, which valuesIntoControls accepts and
                // turns back into an empty choice.
                v = std::int32_t{box->currentIndex()};
            }
        } else if (auto* t = qobject_cast<QTimeEdit*>(w)) {
            v = timeText(t->time());
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            v = e->text();
        }
    }
    return values;
}

// The way back from valuesFromControls. Values that are missing, outside a list or unreadable as a
// time leave their control as it was, so the result depends on what the controls showed before.
// Nothing is written to the file.
void FrmSettingsChart::valuesIntoControls(const ChartValues& values) {
    for (const KeyControl& kc : kKeyControls) {
        const ChartValue& v = values[static_cast<std::size_t>(kc.key)];
        if (std::holds_alternative<std::monostate>(v)) continue;  // the control stays as it is
        QWidget* w = control(QLatin1String(kc.control));
        const ChartValueForm form = chartsIniEntry(kc.key).form;
        // A value may arrive as a number or as text whatever its control, so these two helpers
        // accept both. Missing values were skipped above, which makes the std::get calls valid.
        // Text that is not a number counts as 0.
        const auto number = [&v]() -> std::int32_t {
            if (const auto* n = std::get_if<std::int32_t>(&v)) return *n;
            return std::get<QString>(v).toInt();
        };
        const auto text = [&v]() -> QString {
            if (const auto* s = std::get_if<QString>(&v)) return *s;
            return QString::number(std::get<std::int32_t>(v));
        };
        if (auto* p = qobject_cast<ChartColourPicker*>(w)) {
            p->setColor(number());
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            c->setChecked(number() != 0);
        } else if (auto* box = qobject_cast<QComboBox*>(w)) {
            if (form == ChartValueForm::EntryText) {
                // Going through a number first evens out the spelling: "020" becomes 20 and finds
                // the entry "20". A 25 in a list of tens finds nothing, and the list keeps its
                // choice.
                const int at = box->findText(QString::number(number()));
                if (at >= 0) box->setCurrentIndex(at);
            } else {
                const int at = number();
                // -1 clears the list; another value outside it leaves the list as it is.
                if (at >= -1 && at < box->count()) box->setCurrentIndex(at);
            }
        } else if (auto* t = qobject_cast<QTimeEdit*>(w)) {
            const QTime time = parseTime(text());
            // parseTime gives an invalid time for text it cannot read; the edit then keeps the
            // time it shows.
            if (time.isValid()) t->setTime(time);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(text());
        }
    }
}

// The result speaks only for the settings file. The last-price line's style and colour are passed
// on whether or not the write succeeded.
bool FrmSettingsChart::SaveChartSettings() {
    const ChartsIni ini(services_.root);
    const bool written = ini.saveDialogKeys(valuesFromControls());
    setLtpLineValues(true);
    return written;
}

// Runs when the dialog is created. The last-price line goes out here as well, but with saving
// false, so the copy to the trading settings depends on the login.
void FrmSettingsChart::LoadChartSettings() {
    const ChartsIni ini(services_.root);
    valuesIntoControls(ini.load(ChartsIniReader::Dialog));
    setLtpLineValues(false);
}

// Changes the controls only: neither the file nor a chart sees the presets until "&Apply".
void FrmSettingsChart::SetDefaultChartSettings() { valuesIntoControls(ChartsIni::presets()); }

// Sends the style and colour of the last-price line to whoever shares them: first robotSettings,
// then the switch callback, then the trading settings. Each of these may be absent. The values are
// read from the controls, so they must have been loaded before this call.
void FrmSettingsChart::setLtpLineValues(bool saving) {
    const QComboBox* style = list(QStringLiteral("cboLTPLineType"));
    const ChartColourPicker* colour = picker(QStringLiteral("cPickerLTP"));
    if (services_.robotSettings) {
        services_.robotSettings->LTPLineType = style->currentIndex();
        services_.robotSettings->LTPLineColor = colour->Color();
    }
    RunTrapped([&] {
        if (services_.ltpLineSwitchChanged) services_.ltpLineSwitchChanged();
    });
    // Saving always copies; loading copies only when isLoggedIn exists and answers true. If that
    // question fails, copy keeps its false and nothing is copied.
    bool copy = saving;
    if (!saving) RunTrapped([&] { copy = services_.isLoggedIn && services_.isLoggedIn(); });
    if (copy && services_.copyLtpToTradingSettings)
        RunTrapped([&] { services_.copyLtpToTradingSettings(style->currentIndex(), colour->Color()); });
}

// A name that matches no study, the empty one included, leaves captions and pickers untouched.
// Otherwise the captions come from the study and the colours from Indicator.ini.
void FrmSettingsChart::LoadIndicatorColors(const QString& name) {
    const IndicatorStudy* study = findIndicatorStudy(name);
    if (!study) return;
    const IndicatorIni ini(services_.root);
    for (int n = 1; n <= 3; ++n) studyCaptions_[static_cast<std::size_t>(n - 1)]->setText(QLatin1String(study->captions[static_cast<std::size_t>(n - 1)]));
    studyPickers_[0]->show();
    const IndicatorColours colours = ini.read(*study);
    // A two-colour study has no colour of its own: its first picker shows the button face.
    studyPickers_[0]->setColor(colours[0] ? *colours[0]
                                          : ChartColourPicker::fromQColor(QApplication::palette().color(QPalette::Button)));
    for (int n = 2; n <= 3; ++n) {
        if (colours[static_cast<std::size_t>(n - 1)])
            studyPickers_[static_cast<std::size_t>(n - 1)]->setColor(*colours[static_cast<std::size_t>(n - 1)]);
    }
}

// Writes the colours of the whole study, not just the one picked. The first slot is filled only
// for a three-colour study; for a two-colour one the first picker shows merely the button face,
// and leaving the slot empty keeps that colour out of the file.
bool FrmSettingsChart::SaveIndicatorColor(const QString& name) {
    const IndicatorStudy* study = findIndicatorStudy(name);
    if (!study) return true;
    IndicatorColours colours;
    if (study->threeSlots()) colours[0] = studyPickers_[0]->Color();
    colours[1] = studyPickers_[1]->Color();
    colours[2] = studyPickers_[2]->Color();
    return IndicatorIni(services_.root).write(*study, colours);
}

// Here n is the picker's number, 1 to 3. It serves only to name the colour in the message, since
// SaveIndicatorColor reads the pickers itself.
void FrmSettingsChart::studyPicked(int n) {
    const QString study = studies_->currentItem() ? studies_->currentItem()->text() : QString();
    const bool saved = SaveIndicatorColor(study);
    const QString caption = studyCaptions_[static_cast<std::size_t>(n - 1)]->text();
    message_->setText(caption + (saved ? QStringLiteral(" color update successfully")
                                       : QStringLiteral(" color could not be saved to Indicator.ini")));
}

void FrmSettingsChart::ShowOnChartsTab() {
    // The dialog is hidden, not closed, by "OK": the last apply's result is not this opening's.
    if (!isVisible()) message_->clear();
    // The visibility test above has to come before this call, as afterwards the dialog always
    // counts as visible. Raising and activating also bring forward one that is already open behind
    // other windows. The file is not read again, so edits left in a hidden dialog are still there.
    show();
    raise();
    activateWindow();
    selectTab(0);
}

void FrmSettingsChart::CmdChartApply_Click() {
    QStringList failures;
    // Starts as false so that a save which breaks off before returning is reported like one that
    // returns false.
    bool settingsSaved = false;
    RunTrapped([&] { settingsSaved = SaveChartSettings(); });
    if (!settingsSaved) failures << QStringLiteral("Charts.ini");
    ChartWindow* chart = nullptr;
    RunTrapped([&] { chart = services_.activeChart ? services_.activeChart() : nullptr; });
    if (chart) {
        // A hook set on the chart replaces the general routine; the two never both run. The
        // indicator settings below follow the same rule.
        RunTrapped([&] {
            if (chart->hooks.GetChartSettings) chart->hooks.GetChartSettings(*chart);
            else GetChartSettings(*chart);
        });
        RunTrapped([&] {
            if (chart->hooks.GetIndicatorSettings) chart->hooks.GetIndicatorSettings(*chart);
            else GetIndicatorSettings(*chart);
        });
    }
    const QString templates = services_.root.templateDir();
    // mkpath also succeeds when the folder already exists. The result is tested inside the loop,
    // so that a folder that cannot be made reports both templates as not written.
    const bool folder = QDir().mkpath(templates);
    if (chart) {
        for (const char* file : {"Template.zvt", "TemplateEod.zvt"}) {
            bool saved = false;
            RunTrapped([&] {
                if (!folder) return;
                ChartFiles::SaveGeneralTemplate(chart->StockChart, templates + QLatin1Char('/') + QLatin1String(file));
                // Reached only when SaveGeneralTemplate has returned normally; if it breaks off,
                // the flag stays false and the file is listed as failed.
                saved = true;
            });
            if (!saved) failures << QLatin1String(file);
        }
        // Only a request: the flag is raised for the chart to act on, and it is raised even when
        // one of the files could not be written.
        chart->requests.ReqChartReLoading = true;
    }
    // Nothing reports success on failure: the trader learns which file was not written.
    message_->setText(failures.isEmpty() ? QStringLiteral("Update successfully")
                                         : QStringLiteral("Update failed: could not write ") +
                                               failures.join(QStringLiteral(", ")));
}

// Asks first, through askDefault when that service is set and through a message box of its own
// otherwise. A yes resets the controls only, so the trader can still look at the presets before
// applying them.
void FrmSettingsChart::cmdChartDefault_Click() {
    const QString prompt = QStringLiteral("Do you want to change Default Settings?");
    const QString title = QStringLiteral("Default!");
    bool reset = false;
    if (services_.askDefault) {
        reset = services_.askDefault(prompt, title);
    } else {
        QMessageBox box(QMessageBox::Question, title, prompt, QMessageBox::NoButton, this);
        QPushButton* yes = box.addButton(QStringLiteral("Default"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        // Makes Enter accept the reset. Leaving the box by Escape does not count as a click on
        // this button, so reset stays false.
        box.setDefaultButton(yes);
        box.exec();
        reset = box.clickedButton() == yes;
    }
    if (reset) SetDefaultChartSettings();
}

// Sets the flag on the chart that is active at the moment of the call and does nothing when there
// is none. Activation sets it, and both ways of leaving the dialog clear it.
void FrmSettingsChart::setChartEditing(bool editing) {
    RunTrapped([&] {
        if (ChartWindow* chart = services_.activeChart ? services_.activeChart() : nullptr)
            chart->editing.UserEditing = editing;
    });
}

// Saves nothing. The dialog is only hidden, so values changed but not applied are still in the
// controls at the next showing.
void FrmSettingsChart::CmdOk_Click() {
    setChartEditing(false);
    hide();
}

bool FrmSettingsChart::event(QEvent* event) {
    // Tied to activation and not to showing: if the trader picks another chart while the dialog is
    // open and then returns, the flag is set on that chart too.
    if (event->type() == QEvent::WindowActivate) setChartEditing(true);
    return QDialog::event(event);
}

void FrmSettingsChart::keyPressEvent(QKeyEvent* key) {
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    if (ctrl && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
        // Shift+Tab usually arrives as Key_Backtab, but Tab with the Shift modifier is accepted as
        // well.
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        const int count = tabs_->count();
        // Wraps at both ends. Adding count - 1 steps back without going negative: with two tabs,
        // back from 0 gives (0 + 1) % 2 = 1.
        selectTab((tabs_->currentIndex() + (back ? count - 1 : 1)) % count);
        return;
    }
    if (key->key() == Qt::Key_Escape) {
        // Handled here because QDialog's own Escape would reject the dialog without clearing the
        // chart's editing flag.
        CmdOk_Click();
        return;
    }
    QDialog::keyPressEvent(key);
}

void FrmSettingsChart::closeEvent(QCloseEvent* event) {
    // The close box ends the dialog: edits never applied go with it, and the next use loads the
    // file afresh.
    setChartEditing(false);
    event->accept();
    // A plain delete would destroy the dialog while it is still handling this event; deleteLater
    // waits until control is back in the event loop.
    deleteLater();
}

}  // namespace zentor
