/*
 * Builds a fixed-size modal dialog with five scan tabs and runs searches and saves from it. A
 * search loads the chosen group's scrips into list_, checks the typed values into settings_, adds
 * units, margins and times in runScan, and then fills the current tab's grid from the stored
 * result. A save goes the other way and takes the scrip names out of that grid. The handlers pick
 * their widgets by the current tab's index, so buildTab has to fill the widget arrays before the
 * constructor connects signals and sets the opening state.
 */
#include "stockfilter/windows/FrmStockFilter.h"

#include "marketdata/PriceHistoryStore.h"
#include "monitors/windows/MonitorPictures.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"
#include "stockfilter/ScripLists.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zentor {

using namespace stockfilter;

namespace {

// A twip is 1/1440 inch, so at 96 dots per inch one pixel is 1440 / 96 = 15 twips.
constexpr int kTwipsPerPixel = 15;
constexpr auto kPickerFormat = "dd/MM/yyyy hh:mm AP";

// Widgets of one family share an object name; the "index" property is what tells them apart.
void markIndex(QObject* object, const char* name, int index) {
    object->setObjectName(QString::fromLatin1(name));
    object->setProperty("index", index);
}

// The value boxes: "0", centred, bold dark-blue Tahoma 9.
QLineEdit* filterValueBox(QWidget* parent, const char* name, int index) {
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    // A negative index marks a box that stands alone: it gets its name but no "index" property.
    if (index >= 0) {
        markIndex(box, name, index);
    } else {
        box->setObjectName(QString::fromLatin1(name));
    }
    box->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Tahoma"), 9);
    font.setBold(true);
    box->setFont(font);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, QColor(0, 0, 128));
    box->setPalette(palette);
    return box;
}

// Changes a copy of the box's own palette, so the dark-blue text set by filterValueBox stays.
void filterBackground(QLineEdit* box, const QColor& colour) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    box->setPalette(palette);
}

QComboBox* filterUnitBox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Editable, so the text may be something other than the two items. NoInsert keeps typed text
    // out of the list, and code that reads currentText() has to cope with a unit that is neither
    // "%" nor "Rs".
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems({QStringLiteral("%"), QStringLiteral("Rs")});
    box->setEditText(QStringLiteral("%"));
    return box;
}

QLabel* filterLabel(QWidget* parent, const QString& caption, QWidget* buddy) {
    auto* label = new QLabel(caption, parent);
    // The buddy receives the focus when the caption's "&" key is pressed.
    if (buddy) label->setBuddy(buddy);
    return label;
}

// The design's date-time value of a picker.
dt::OleDate pickerValue(const QDateTimeEdit& picker) { return dt::fromQDateTime(picker.dateTime()); }

}  // namespace

FrmStockFilter::FrmStockFilter(FrmStockFilterServices services, QWidget* parent)
    : QDialog(parent), s_(std::move(services)) {
    setObjectName(WindowName());
    setWindowTitle(QStringLiteral("Stock Filter!"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 9));
    setModal(true);

    // The range, the period and the list.
    start_ = new QDateTimeEdit(this);
    start_->setObjectName(QStringLiteral("DTPStart"));
    start_->setDisplayFormat(QString::fromLatin1(kPickerFormat));
    start_->setToolTip(QStringLiteral("From Date"));
    end_ = new QDateTimeEdit(this);
    end_->setObjectName(QStringLiteral("DTPEnd"));
    end_->setDisplayFormat(QString::fromLatin1(kPickerFormat));
    end_->setToolTip(QStringLiteral("To Date"));
    period_ = new QComboBox(this);
    period_->setObjectName(QStringLiteral("ComDayFilter"));
    period_->setToolTip(QStringLiteral("Filter Period!"));
    for (const char* p : kPeriods) period_->addItem(QString::fromLatin1(p));
    // Adding the first item selects it; -1 undoes that until the opening code below chooses a
    // period, once the tabs exist.
    period_->setCurrentIndex(-1);
    groupFrame_ = new QGroupBox(QStringLiteral("Select Groups!"), this);
    groupFrame_->setObjectName(QStringLiteral("Frame_FilterComp"));
    groups_ = new QComboBox(groupFrame_);
    groups_->setObjectName(QStringLiteral("Combo_GroupMaster"));
    groups_->setToolTip(QStringLiteral("Filter List!"));
    auto* groupLayout = new QHBoxLayout(groupFrame_);
    groupLayout->addWidget(groups_);

    auto* top = new QGridLayout;
    top->addWidget(filterLabel(this, QStringLiteral("&Start Date:"), start_), 0, 0);
    top->addWidget(start_, 1, 0);
    top->addWidget(filterLabel(this, QStringLiteral("&End Date:"), end_), 0, 1);
    top->addWidget(end_, 1, 1);
    top->addWidget(filterLabel(this, QStringLiteral("Select Period:"), period_), 0, 2);
    top->addWidget(period_, 1, 2);
    top->addWidget(groupFrame_, 0, 3, 2, 1);

    // The five tabs.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab_FilterStock"));
    // Besides the pages this creates the unit and error boxes that the connections and the event
    // filter below use, so it must run first.
    for (int tab = 0; tab < kTabCount; ++tab) buildTab(tab);
    // Done before currentChanged is connected, so no handler runs yet; the opening code calls
    // SSTab_FilterStock_Click itself.
    tabs_->setCurrentIndex(kOpenHighLow);

    // The buttons and the group-name box.
    search_ = new QPushButton(QStringLiteral("&Search"), this);
    search_->setObjectName(QStringLiteral("cmdSearch"));
    search_->setToolTip(QStringLiteral("Your selected range of company only find!"));
    save_ = new QPushButton(QStringLiteral("&Save"), this);
    save_->setObjectName(QStringLiteral("cmdSaveScrip"));
    save_->setToolTip(QStringLiteral("Filter list of company to Save!"));
    refresh_ = new QPushButton(QStringLiteral("&Refresh"), this);
    refresh_->setObjectName(QStringLiteral("cmdRefresh"));
    refresh_->setToolTip(QStringLiteral("Refresh Defullt Setting!"));
    exit_ = new QPushButton(QStringLiteral("E&xit"), this);
    exit_->setObjectName(QStringLiteral("cmdExit"));
    exit_->setToolTip(QStringLiteral("Filter Stock Screen Exit!"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box
    // would then press one of them as well.
    for (QPushButton* b : {search_, save_, refresh_, exit_}) b->setAutoDefault(false);

    nameFrame_ = new QGroupBox(QStringLiteral("Group Name"), this);
    nameFrame_->setObjectName(QStringLiteral("Frame_Groupname"));
    newName_ = new QLineEdit(nameFrame_);
    newName_->setObjectName(QStringLiteral("txtNewGroupName"));
    newName_->setMaxLength(20);
    create_ = new QPushButton(QStringLiteral("&Create"), nameFrame_);
    create_->setObjectName(QStringLiteral("CmdCreate"));
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), nameFrame_);
    cancel_->setObjectName(QStringLiteral("CmdCancel"));
    for (QPushButton* b : {create_, cancel_}) b->setAutoDefault(false);
    auto* nameLayout = new QHBoxLayout(nameFrame_);
    nameLayout->addWidget(newName_);
    nameLayout->addWidget(create_);
    nameLayout->addWidget(cancel_);
    // Whether this frame is hidden also serves as state: cmdSaveScrip_Click takes the typed name
    // while it is shown and the tab's caption otherwise.
    nameFrame_->hide();

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(nameFrame_);
    bottom->addStretch();
    for (QPushButton* b : {search_, save_, refresh_, exit_}) bottom->addWidget(b);

    // The row pictures of the results, kept out of sight as in the design.
    imageHigh_ = new QLabel(this);
    imageHigh_->setObjectName(QStringLiteral("Image_High"));
    imageHigh_->setPixmap(MonitorPictures::High());
    imageLow_ = new QLabel(this);
    imageLow_->setObjectName(QStringLiteral("Image_Low"));
    imageLow_->setPixmap(MonitorPictures::Low());
    imageEmt_ = new QLabel(this);
    imageEmt_->setObjectName(QStringLiteral("Image_Emt"));
    imageEmt_->setPixmap(MonitorPictures::Equal());
    for (QLabel* image : {imageHigh_, imageLow_, imageEmt_}) image->hide();

    // The context menu of the fifth tab's grid.
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("mnuStockFilter"));
    // The menu entries call the same slots as the buttons, so both ways run the same checks.
    const auto item = [this](const char* name, const QString& caption, void (FrmStockFilter::*slot)()) {
        QAction* action = menu_->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
    };
    item("mnuSearch", QStringLiteral("&Search"), &FrmStockFilter::cmdSearch_Click);
    item("mnuSave", QStringLiteral("&Save"), &FrmStockFilter::cmdSaveScrip_Click);
    item("mnuRefresh", QStringLiteral("&Refresh"), &FrmStockFilter::cmdRefresh_Click);
    menu_->addSeparator();
    item("mnuExport", QStringLiteral("Export"), &FrmStockFilter::mnuExport_Click);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabs_, 1);
    layout->addLayout(bottom);
    // 11430 / 15 = 762 pixels wide and 7095 / 15 = 473 high.
    setFixedSize(11430 / kTwipsPerPixel, 7095 / kTwipsPerPixel);

    // QComboBox::activated fires on the user's choice and not on setCurrentIndex, so code that
    // sets an index must call the matching handler itself, as the opening code and ApplyPeriod do.
    connect(groups_, &QComboBox::activated, this, [this] { Combo_GroupMaster_Click(); });
    connect(period_, &QComboBox::activated, this, [this] { ComDayFilter_Click(); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { SSTab_FilterStock_Click(); });
    connect(changeUnit_, &QComboBox::activated, this, [this] { unitChosen(UnitBox::PriceChange); });
    connect(ohUnit_, &QComboBox::activated, this, [this] { unitChosen(UnitBox::OpenHigh); });
    connect(olUnit_, &QComboBox::activated, this, [this] { unitChosen(UnitBox::OpenLow); });
    connect(search_, &QPushButton::clicked, this, &FrmStockFilter::cmdSearch_Click);
    connect(save_, &QPushButton::clicked, this, &FrmStockFilter::cmdSaveScrip_Click);
    connect(refresh_, &QPushButton::clicked, this, &FrmStockFilter::cmdRefresh_Click);
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
    connect(create_, &QPushButton::clicked, this, &FrmStockFilter::CmdCreate_Click);
    connect(cancel_, &QPushButton::clicked, this, &FrmStockFilter::CmdCancel_Click);
    connect(newName_, &QLineEdit::returnPressed, this, &FrmStockFilter::txtNewGroupName_Enter);
    for (QLineEdit* box : {ohErr_, olErr_, values_[4], values_[5]}) {
        // Without tracking, a widget gets mouse-move events only while a button is held, and the
        // tips would not follow the pointer.
        box->setMouseTracking(true);
        box->installEventFilter(this);
    }

    // Opening: the lists, the first list counted, the first period, the tabs' start state. Every
    // tab can be chosen; the fifth is current, so the range starts as the opening's first minutes.
    LoadGroupList();
    if (groups_->count() > 0) {
        groups_->setCurrentIndex(0);
        Combo_GroupMaster_Click();
    }
    // Must come before ApplyPeriod, which works from the text of the chosen period.
    period_->setCurrentIndex(0);
    ApplyPeriod();
    SSTab_FilterStock_Click();
    SetGridLayout();
}

// The widgets have the dialog as their direct or indirect parent, so Qt deletes them with it.
FrmStockFilter::~FrmStockFilter() = default;

// Makes one page: the inputs on the left, the grid on the right. The first four tabs use the value
// box of their own number, the fifth uses boxes 4 and 5. Caption slots run differently: 0, 1, 3
// and 4 for the first four tabs, 5 and 6 for the fifth.
void FrmStockFilter::buildTab(int tab) {
    auto* page = new QWidget(tabs_);
    auto* inputs = new QGroupBox(page);
    auto* form = new QGridLayout(inputs);
    const auto value = [&](int index) {
        values_[static_cast<std::size_t>(index)] = filterValueBox(inputs, "TxtValue", index);
        return values_[static_cast<std::size_t>(index)];
    };
    const auto label = [&](int index, const char* caption, QWidget* buddy) {
        QLabel* l = filterLabel(inputs, QString::fromLatin1(caption), buddy);
        markIndex(l, "Label3", index);
        labels_[static_cast<std::size_t>(index)] = l;
        return l;
    };
    int row = 0;
    switch (tab) {
    // value(0) runs as an argument of label(), so values_[0] is already set when the next
    // statement places it.
    case kIncrease: form->addWidget(label(0, "&No. of Decrease:", value(0)), row++, 0, 1, 2); form->addWidget(values_[0], row++, 0, 1, 2); break;
    case kDecrease: form->addWidget(label(1, "&No. of Increase:", value(1)), row++, 0, 1, 2); form->addWidget(values_[1], row++, 0, 1, 2); break;
    case kPriceBase:
        form->addWidget(label(3, "Price Range (Rs.)", value(2)), row++, 0, 1, 2);
        price2_ = filterValueBox(inputs, "TxtPrice2", -1);
        // `row` is not advanced here, so the second price box lands beside this one; its own row++
        // then moves on.
        form->addWidget(values_[2], row, 0);
        form->addWidget(price2_, row++, 1);
        break;
    case kPriceChanges:
        form->addWidget(label(4, "Enter Rate (%)", value(3)), row++, 0, 1, 2);
        changeUnit_ = filterUnitBox(inputs, "Combo_Pricechnage");
        form->addWidget(values_[3], row, 0);
        form->addWidget(changeUnit_, row++, 1);
        break;
    default: {
        // The open-high row, then the open-low row: rate, unit and error box.
        const auto openRow = [&](int index, const char* caption, const QColor& colour, const char* unitName,
                                 const char* errorName, const char* errorTip, QComboBox*& unit, QLineEdit*& error) {
            // The caption slot is one above the value index, 5 for box 4 and 6 for box 5, which is
            // what unitChosen expects.
            form->addWidget(label(index + 1, caption, value(index)), row++, 0, 1, 3);
            QLineEdit* rate = values_[static_cast<std::size_t>(index)];
            filterBackground(rate, colour);
            rate->setToolTip(QStringLiteral("Changes"));
            unit = filterUnitBox(inputs, unitName);
            error = filterValueBox(inputs, errorName, -1);
            error->setToolTip(QString::fromLatin1(errorTip));
            form->addWidget(rate, row, 0);
            form->addWidget(unit, row, 1);
            form->addWidget(error, row++, 2);
        };
        // The last two arguments are references to members, so the call itself sets ohUnit_ and
        // ohErr_.
        openRow(4, "Enter Rate OH (%)", QColor(192, 255, 192), "Combo_OH_Pricechnage", "TxtOHErr", "OH Error value",
                ohUnit_, ohErr_);
        openRow(5, "Enter Rate OL (%)", QColor(255, 192, 192), "Combo_OL_Pricechnage", "TxtOLErr", "OL Error value",
                olUnit_, olErr_);
        break;
    }
    }
    TabControls& c = tabControls_[static_cast<std::size_t>(tab)];
    c.stocks = filterValueBox(inputs, "TxtStocks", tab);
    c.stocks->setReadOnly(true);
    c.stocks->setToolTip(QStringLiteral("Total No of Filted company!"));
    form->addWidget(filterLabel(inputs, QStringLiteral("&No. of Stocks"), c.stocks), row++, 0, 1, 3);
    form->addWidget(c.stocks, row++, 0, 1, 3);
    c.progress = new QProgressBar(inputs);
    markIndex(c.progress, "ProgressBar", tab);
    c.progress->setTextVisible(false);
    c.progress->setValue(0);
    c.percent = new QLabel(QStringLiteral("0%"), inputs);
    markIndex(c.percent, "Label_Totalprocess", tab);
    form->addWidget(c.progress, row, 0, 1, 2);
    form->addWidget(c.percent, row++, 2);
    // Gives the spare height to the empty row after the last one, which keeps the inputs together
    // at the top.
    form->setRowStretch(row, 1);

    c.grid = new grid::FlexGrid(page);
    markIndex(c.grid, "FlxCompanies", tab);
    if (tab == kOpenHighLow) {
        c.grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position arrives in viewport coordinates, as for any Qt scroll area, so it is mapped
        // through the viewport. The grid is captured by value because `c` is a local reference.
        connect(c.grid, &QWidget::customContextMenuRequested, this,
                [this, grid = c.grid](const QPoint& at) { menu_->popup(grid->viewport()->mapToGlobal(at)); });
    }
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->addWidget(inputs);
    pageLayout->addWidget(c.grid, 1);
    // Pages are added in loop order, so a page's index is its tab number; currentTab() and the
    // arrays indexed by it depend on that.
    tabs_->addTab(page, QString::fromLatin1(kTabCaptions[static_cast<std::size_t>(tab)]));
}

int FrmStockFilter::currentTab() const { return tabs_->currentIndex(); }

void FrmStockFilter::showError(int number, const QString& description) {
    // The message callback is optional, and without it the failure is dropped. Number 11 gives the
    // title "Error Number 11".
    if (s_.message) s_.message(StockFilterIcon::Critical, description, QStringLiteral("Error Number %1").arg(number));
}

void FrmStockFilter::LoadGroupList() {
    groups_->clear();
    const std::optional<QStringList> names = LoadGroupNames(s_.masterDb);
    // A failed read and a master without groups both leave the box empty, so the constructor skips
    // the count; only the failure brings a message.
    if (!names) {
        if (s_.message)
            s_.message(StockFilterIcon::Information, s_.masterDb.lastError(), QString::number(kErrDatabase));
        return;
    }
    if (names->isEmpty()) {
        SetGridLayout();
        return;
    }
    groups_->addItems(*names);
}

void FrmStockFilter::Combo_GroupMaster_Click() {
    const std::optional<int> count = CountListRows(s_.masterDb, groups_->currentText());
    // On failure the title keeps the count of the group chosen before.
    if (!count) {
        showError(kErrDatabase, s_.masterDb.lastError());
        return;
    }
    groupFrame_->setTitle(QStringLiteral("Select Groups! (%1)").arg(*count));
}

void FrmStockFilter::ComDayFilter_Click() { ApplyPeriod(); }

void FrmStockFilter::ApplyPeriod() {
    // The server's time is preferred, and this computer's clock stands in when no such callback is
    // given.
    const dt::OleDate server = s_.serverClock ? s_.serverClock() : dt::fromQDateTime(QDateTime::currentDateTime());
    const PeriodRange range =
        stockfilter::ApplyPeriod(server, period_->currentText(), currentTab() == kOpenHighLow, pickerValue(*start_));
    end_->setDateTime(dt::toQDateTime(range.To));
    // When the rules give no start of their own, the one in the picker is left as the user set it.
    if (range.FromSet) start_->setDateTime(dt::toQDateTime(range.From));
    if (range.AboveOneHour) {
        if (s_.message)
            s_.message(StockFilterIcon::Exclamation, QStringLiteral("Please select below 1 hour"),
                       QString::fromLatin1(kTabCaptions[kOpenHighLow]));
        // Falls back to the one-hour period and works the range out again, since changing the
        // index by code does not trigger the combo box's handler.
        period_->setCurrentIndex(kOneHourPeriod);
        ApplyPeriod();
    }
}

void FrmStockFilter::SSTab_FilterStock_Click() {
    const int tab = currentTab();
    // QTabWidget reports -1 when it has no current page, which would be a bad index into the
    // arrays.
    if (tab < 0) return;
    ProgressBar(tab).setValue(0);
    SetGridLayout();
    TxtStocks(tab).setText(QStringLiteral("0"));
    // The fifth tab has two rates and two error boxes to reset, so it is handled apart; on the
    // others the tab number is also the value box's index.
    if (tab == kOpenHighLow) {
        for (QLineEdit* box : {values_[4], values_[5], ohErr_, olErr_}) box->setText(QStringLiteral("0"));
        values_[4]->setEnabled(true);
        values_[5]->setEnabled(true);
        return;
    }
    TxtValue(tab).setEnabled(true);
    TxtValue(tab).setText(QStringLiteral("0"));
    if (tab == kPriceBase) price2_->setText(QStringLiteral("0"));
}

void FrmStockFilter::unitChosen(UnitBox box) {
    QComboBox* unit = box == UnitBox::PriceChange ? changeUnit_ : box == UnitBox::OpenHigh ? ohUnit_ : olUnit_;
    // Slots 4, 5 and 6 hold the captions of the price-change, open-high and open-low rates, as
    // buildTab numbered them.
    QLabel* label = labels_[box == UnitBox::PriceChange ? 4 : box == UnitBox::OpenHigh ? 5 : 6];
    // A text for which the rules have no caption leaves the label unchanged.
    if (const std::optional<QString> caption = RateLabelFor(box, unit->currentText())) label->setText(*caption);
}

void FrmStockFilter::cmdRefresh_Click() {
    // Works the range out afresh from the period now chosen, so the end follows the clock. The
    // grid is emptied further down, and the name frame is hidden, so the next save goes by the
    // tab's caption again.
    ApplyPeriod();
    const int tab = currentTab();
    TxtValue(tab == kOpenHighLow ? 4 : tab).setText(QStringLiteral("0"));
    TxtStocks(tab).setText(QStringLiteral("0"));
    price2_->setText(QStringLiteral("0"));
    Combo_GroupMaster_Click();
    SetGridLayout();
    nameFrame_->hide();
}

void FrmStockFilter::SetGridLayout() {
    const int tab = currentTab();
    if (tab < 0) return;
    grid::FlexGridModel& g = FlxCompanies(tab).gridModel();
    // Earlier results go first, and the row count returns to kGridRows, since ShowScanResult sizes
    // the grid to its hits.
    g.clear();
    const QStringList headers = GridHeaders(tab);
    const std::vector<int> widths = GridWidths(tab);
    g.setRows(kGridRows);
    g.setCols(static_cast<int>(headers.size()));
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setRowHeight(0, kHeaderHeight);
    for (int c = 0; c < headers.size(); ++c) {
        g.setText(0, c, headers.at(c));
        // Widths are read by the header's position, so GridWidths must give at least as many
        // entries as GridHeaders for the same tab.
        g.setColWidth(c, widths[static_cast<std::size_t>(c)]);
        g.setFixedAlignment(c, grid::CenterCenter);
        // The first column is centred, the second, from which saveUnderName reads the scrip names,
        // is left-aligned, and the figures after them are right-aligned.
        g.setColAlignment(c, c == 0 ? grid::CenterCenter : c == 1 ? grid::LeftCenter : grid::RightCenter);
    }
}

void FrmStockFilter::setProgress(int tab, int value, const QString& label) {
    ProgressBar(tab).setValue(value);
    Label_Totalprocess(tab).setText(label);
    // The scan runs on the window's own thread, so an ordinary update would wait until it is over;
    // repaint() draws the new percentage at once.
    Label_Totalprocess(tab).repaint();
}

void FrmStockFilter::setSearchButtonsEnabled(bool on) {
    for (QPushButton* b : {search_, cancel_, refresh_, save_}) b->setEnabled(on);
}

void FrmStockFilter::cmdSearch_Click() {
    const int tab = currentTab();
    // The buttons are enabled again at the end of the function. Each branch falls through to that
    // point, and an early return added in between would leave them disabled.
    setSearchButtonsEnabled(false);
    listTotal_ = 0;
    const QString listName = groups_->currentText();
    const std::optional<QStringList> list = ListScripNames(s_.masterDb, listName);
    if (!list) {
        showError(kErrDatabase, s_.masterDb.lastError());
    } else if (list->isEmpty()) {
        if (s_.message)
            s_.message(StockFilterIcon::Exclamation, listName + QStringLiteral(" Group list empty"),
                       QStringLiteral("Unable To Search"));
    } else {
        list_ = *list;
        // One more than the scrips, the same total RunScan passes to its progress callback, so the
        // bar and the percentage text share one scale.
        listTotal_ = static_cast<int>(list_.size()) + 1;
        ProgressBar(tab).setMaximum(listTotal_);
        SearchTexts texts;
        for (int i = 0; i < 6; ++i) texts.value[static_cast<std::size_t>(i)] = values_[static_cast<std::size_t>(i)]->text();
        texts.price2 = price2_->text();
        texts.changeUnit = changeUnit_->currentText();
        texts.ohUnit = ohUnit_->currentText();
        texts.olUnit = olUnit_->currentText();
        const SearchCheck check = CheckSearch(tab, texts);
        if (!check.ok) {
            if (s_.message) s_.message(StockFilterIcon::Exclamation, check.message, QStringLiteral("Unable To Search"));
            // The check names the box at fault either by kPrice2Box or by an index into values_;
            // that box is emptied and given the focus for a new entry.
            QLineEdit* box = check.failingBox == kPrice2Box ? price2_ : values_[static_cast<std::size_t>(check.failingBox)];
            box->clear();
            box->setFocus();
            // A rejected entry clears the threshold of an earlier search, so settings_ does not
            // keep a value the boxes no longer show.
            settings_.scanValue = 0;
            if (tab == kOpenHighLow) settings_.scanValueOL = 0;
        } else {
            settings_.scanValue = check.scanValue;
            settings_.scanValueOL = check.scanValueOL;
            settings_.priceTo = check.priceTo;
            // Kept in a member because ShowScanResult needs it later to choose the notice for an
            // empty result.
            scanType_ = QString::fromLatin1(kScanTypes[static_cast<std::size_t>(tab)]);
            runScan();
        }
    }
    setSearchButtonsEnabled(true);
    repaint();
}

void FrmStockFilter::runScan() {
    const int tab = currentTab();
    PriceHistoryStore* history = s_.history ? s_.history() : nullptr;
    // Checked before the cursor is changed: override cursors stack, so a return after the push
    // would leave the busy cursor on.
    if (history == nullptr) {
        showError(kErrNoHistory, QStringLiteral("The price history is not open."));
        return;
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The thresholds are already in settings_ from cmdSearch_Click; the texts and times are added
    // here, just before the scan reads them.
    settings_.scanType = scanType_;
    settings_.changeUnit = changeUnit_->currentText();
    settings_.ohUnit = ohUnit_->currentText();
    settings_.olUnit = olUnit_->currentText();
    settings_.ohError = ohErr_->text();
    settings_.olError = olErr_->text();
    settings_.start = pickerValue(*start_);
    settings_.end = pickerValue(*end_);
    ScanProgress report;
    // The tab is captured by value, so the reports of one scan go to the bar of the tab it was
    // started on.
    report.progress = [this, tab](int done, int total) { setProgress(tab, done, PercentText(done, total)); };
    report.failure = [this](const ScanFailure& failure) { showError(failure.number, failure.description); };
    RunScan(s_.masterDb, *history, list_, settings_, report);
    // RunScan works on a view of list_, so the list may be emptied only after it returns.
    list_.clear();
    setProgress(tab, 0, QStringLiteral("0%"));
    ShowScanResult();
    QApplication::restoreOverrideCursor();
}

void FrmStockFilter::ShowScanResult() {
    const int tab = currentTab();
    std::optional<std::vector<ScanRow>> rows = ReadScanResult(s_.masterDb);
    if (!rows) showError(kErrDatabase, s_.masterDb.lastError());
    // A failed read shows its error and then takes the same path as no hits, so an older result
    // does not stay in the grid.
    if (!rows || rows->empty()) {
        const Notice notice = EmptyResultNotice(scanType_);
        if (s_.message) s_.message(StockFilterIcon::Exclamation, notice.text, notice.title);
        SetGridLayout();
        TxtStocks(tab).setText(QStringLiteral("0"));
        return;
    }
    grid::FlexGridModel& g = FlxCompanies(tab).gridModel();
    const int n = static_cast<int>(rows->size());
    // One row more than the hits, for the header in row 0. With fewer hits than last time, the
    // surplus rows go.
    g.setRows(n + 1);
    TxtStocks(tab).setText(QString::number(n));
    for (int r = 1; r <= n; ++r) {
        // Grid rows count from 1 and the result from 0, hence r - 1; r is also passed on to build
        // the cells.
        const ResultLine line = ResultCells(tab, r, (*rows)[static_cast<std::size_t>(r - 1)]);
        // The row is still filled in afterwards, and the message comes once for each such row.
        if (line.openChangeUndefined) showError(kErrDivisionByZero, QStringLiteral("Division by zero"));
        for (int c = 0; c < line.cells.size(); ++c) {
            g.setText(r, c, line.cells.at(c));
            // Cells may still carry the tint of an earlier search, so the colour is put back to 0
            // before the new mark is applied.
            g.setBackColor(r, c, 0);
        }
        g.setPictureAlignment(r, 3, grid::LeftCenter);
        QPixmap picture;
        std::uint32_t back = 0;
        switch (line.mark) {
        case RowMark::High: picture = imageHigh_->pixmap(); back = kLightGreen; break;
        case RowMark::Low: picture = imageLow_->pixmap(); back = kLightRed; break;
        case RowMark::Equal: picture = imageEmt_->pixmap(); break;
        case RowMark::None: break;
        }
        // Set for unmarked rows too: the null pixmap replaces a picture left by an earlier search.
        g.setPicture(r, 3, picture);
        // Only the high and low marks tint the whole row; an equal mark gets its picture alone.
        if (back != 0)
            for (int c = 0; c < g.cols(); ++c) g.setBackColor(r, c, back);
    }
}

bool FrmStockFilter::saveUnderName(const QString& name) {
    const int tab = currentTab();
    const grid::FlexGridModel& g = FlxCompanies(tab).gridModel();
    QStringList scrips;
    // Names come from the second column below the header, so the saved list is what the grid
    // shows, in the same order.
    for (int k = 1; k < g.rows(); ++k) scrips << g.text(k, 1);
    // A QProgressBar whose minimum and maximum are both 0 turns into a busy indicator, so the
    // maximum is kept at 1 or more.
    ProgressBar(tab).setMaximum(std::max(1, static_cast<int>(scrips.size())));
    const SaveOutcome outcome = SaveScripList(s_.masterDb, name, scrips, [this, tab](int k, int m) {
        setProgress(tab, k, PercentText(k, m));
    });
    if (outcome.saved) {
        if (s_.message)
            s_.message(StockFilterIcon::Exclamation,
                       QString::number(outcome.written) + QStringLiteral(" Stock saved successfully!"),
                       QStringLiteral("Scrip List Saved!"));
    } else {
        // The error text comes with the outcome, not from the database's last error as elsewhere
        // in the window.
        showError(kErrDatabase, outcome.error);
    }
    setProgress(tab, 0, QStringLiteral("0%"));
    return outcome.saved;
}

void FrmStockFilter::cmdSaveScrip_Click() {
    const int tab = currentTab();
    const grid::FlexGridModel& g = FlxCompanies(tab).gridModel();
    // SetGridLayout gives an empty grid kGridRows rows without text, so the row count alone does
    // not show whether there are hits; a blank first cell does.
    if (g.rows() < 2 || g.cols() < 1 || g.text(1, 0).isEmpty()) {
        if (s_.message) s_.message(StockFilterIcon::Critical, QStringLiteral("No Stocks to save!"), QStringLiteral("Unable To Save!"));
        setProgress(tab, 0, QStringLiteral("0%"));
        return;
    }
    // isHidden() tells whether the frame itself was hidden, whereas isVisible() would also be
    // false whenever the dialog is not on screen.
    const bool typed = !nameFrame_->isHidden();
    const QString name = ListNameOf(typed ? newName_->text() : tabs_->tabText(tab));
    if (name.isEmpty()) {
        if (s_.message) s_.message(StockFilterIcon::Exclamation, QStringLiteral("The Group Name is empty"), QStringLiteral("Create Group"));
        newName_->setFocus();
        return;
    }
    const std::optional<bool> exists = GroupExists(s_.masterDb, name);
    // Three answers are possible: the check failed, the name is free, or it is taken. Only the
    // last one asks about overwriting.
    if (!exists) {
        showError(kErrDatabase, s_.masterDb.lastError());
        return;
    }
    if (*exists) {
        // Without the question callback the answer counts as no, and the existing list is kept.
        const bool overwrite =
            s_.askYesNo && s_.askYesNo(QStringLiteral("Are you sure to Overwrite into ") + name + QStringLiteral(" ?"),
                                       QStringLiteral("Group Overwrite"));
        if (!overwrite) {
            // Showing the frame switches the next save to the typed name, so the user can choose
            // another one.
            nameFrame_->show();
            newName_->setFocus();
            return;
        }
    }
    // A typed name leaves the box once its list is saved; a failed save keeps it for another try.
    if (saveUnderName(name) && typed) {
        nameFrame_->hide();
        newName_->clear();
    }
}

// Works as a pair with CmdCreate_Click: an empty name is handled there with a message, any other
// name here with the question. Each passes on only the case the other settles, so the calls do not
// go round in circles.
void FrmStockFilter::txtNewGroupName_Enter() {
    if (ListNameOf(newName_->text()).isEmpty()) {
        CmdCreate_Click();
        return;
    }
    if (s_.askYesNo &&
        s_.askYesNo(QStringLiteral("Are you sure to create group ") + newName_->text() + u'?', QStringLiteral("Create Group")))
        cmdSaveScrip_Click();
}

void FrmStockFilter::CmdCreate_Click() {
    if (ListNameOf(newName_->text()).isEmpty()) {
        if (s_.message) s_.message(StockFilterIcon::Exclamation, QStringLiteral("The Group Name is empty"), QStringLiteral("Create Group"));
        newName_->setFocus();
        return;
    }
    txtNewGroupName_Enter();
}

// With the frame hidden, the next save takes its name from the tab's caption again.
void FrmStockFilter::CmdCancel_Click() {
    nameFrame_->hide();
    newName_->clear();
}

void FrmStockFilter::mnuExport_Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString path = s_.exportPath ? s_.exportPath(s_.programFolder, kExportFilter) : QString();
    // An empty path, from the callback or for want of one, skips the export; the cursor is
    // restored either way.
    if (!path.isEmpty() && s_.saveGridAsHtml) s_.saveGridAsHtml(FlxCompanies(currentTab()).gridModel(), path);
    QApplication::restoreOverrideCursor();
}

void FrmStockFilter::TxtOHErr_MouseMove() {
    // Works from the unit and text as they are now. When the rules give no tip, the previous one
    // stays.
    if (const std::optional<QString> tip = ErrorTooltip(UnitBox::OpenHigh, ohUnit_->currentText(), ohErr_->text()))
        ohErr_->setToolTip(*tip);
}

void FrmStockFilter::TxtOLErr_MouseMove() {
    if (const std::optional<QString> tip = ErrorTooltip(UnitBox::OpenLow, olUnit_->currentText(), olErr_->text()))
        olErr_->setToolTip(*tip);
}

void FrmStockFilter::TxtValue_MouseMove(int index) {
    // Boxes 4 and 5 belong to the fifth tab, so on any other tab there is nothing to update.
    if (currentTab() != kOpenHighLow) return;
    if (index == 4) values_[4]->setToolTip(RateTooltip(UnitBox::OpenHigh, values_[4]->text(), ohUnit_->currentText()));
    if (index == 5) values_[5]->setToolTip(RateTooltip(UnitBox::OpenLow, values_[5]->text(), olUnit_->currentText()));
}

bool FrmStockFilter::eventFilter(QObject* watched, QEvent* event) {
    // QEvent::ToolTip is caught here before the box handles it, so the tip about to appear already
    // has the current values.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter || event->type() == QEvent::ToolTip) {
        if (watched == ohErr_) TxtOHErr_MouseMove();
        if (watched == olErr_) TxtOLErr_MouseMove();
        if (watched == values_[4]) TxtValue_MouseMove(4);
        if (watched == values_[5]) TxtValue_MouseMove(5);
    }
    // The event is only observed: the base class's answer is returned, so the boxes go on handling
    // the mouse themselves.
    return QDialog::eventFilter(watched, event);
}

}  // namespace zentor
