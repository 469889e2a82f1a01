/*
 * Builds a tool window from the static ChartToolbarTable and turns its clicks into calls on
 * rules_. A click handler passes the clicked action's stored Key to the rules, which update their
 * faces, and showFaces then copies those faces onto the chart type, scroll and Y-space buttons.
 * The window decides nothing itself about what a click means. Images and buttons are both numbered
 * from 1, and the constructor must fill both lists before Form_Load, because showFaces uses the
 * buttons without a null test.
 */
#include "chart/forms/FrmToolbarChart.h"

#include "chart/forms/ToolbarPictures.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zentor {

namespace {
// Order matters: entry i - 1 is the label of image i, so "<" is image 1 and "RV" is image 21.
// Inserting a label in the middle would shift the pictures of the buttons after it.
constexpr const char* kImageLabels[FrmToolbarChart::kImageCount] = {
    "<", "All", ">", "+", "-", "[]", "L", "B", "C", "", "", "R", "", "|>", "HA", "S", "S>", "XY", "CV", "HV", "RV",
};
}  // namespace

// rules_ is built from services_.rules, not from the parameter, which has been moved from by then.
// This relies on services_ being declared before rules_ in the class.
FrmToolbarChart::FrmToolbarChart(ChartToolbarWindowServices services, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)),
      rules_(services_.rules) {
    setObjectName(QStringLiteral("FrmToolbarChart"));
    setWindowTitle(QStringLiteral("Chart"));
    // One extra slot lets the image number index the vector directly; slot 0 keeps a null icon.
    images_.resize(kImageCount + 1);
    for (int i = 1; i <= kImageCount; ++i)
        images_[static_cast<std::size_t>(i)] = ToolbarLabelPicture(QString::fromLatin1(kImageLabels[i - 1]));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setIconSize(QSize(16, 16));
    layout->addWidget(toolbar_);

    buttons_.push_back(nullptr);
    int position = 0;
    for (const ChartToolbarTable::Button& design : ChartToolbarTable::buttons()) {
        ++position;
        const QString key = QString::fromLatin1(design.key);
        // A table row without a key is a separator. It still takes a position, so later buttons
        // keep their table numbers.
        if (key.isEmpty()) {
            buttons_.push_back(toolbar_->addSeparator());
            continue;
        }
        // The button shows its picture alone; its text is what the toolbar's overflow menu lists
        // when the band is too narrow for it, so it is the tool tip the trader knows it by.
        const QString toolTip = QString::fromLatin1(design.toolTip);
        auto* action = new QAction(ImageList1(design.image), toolTip, toolbar_);
        action->setObjectName(key);
        action->setProperty("Key", key);
        action->setToolTip(toolTip);
        action->setProperty("ToolTipText", toolTip);
        // The lambda needs its own copy, as position goes on counting while the loop runs.
        const int at = position;
        connect(action, &QAction::triggered, this, [this, at] { Toolbar1_ButtonClick(at); });
        toolbar_->addAction(action);
        buttons_.push_back(action);
    }
    // Button 1 is a drop-down: its face reloads the chart, its list chooses the chart type.
    chartTypeMenu_ = new QMenu(this);
    for (const ChartToolbarTable::ChartTypeFace& face : ChartToolbarTable::chartTypes()) {
        QAction* item = chartTypeMenu_->addAction(QString::fromLatin1(face.itemText));
        item->setProperty("Key", QString::fromLatin1(face.itemKey));
        item->setProperty("Tag", QStringLiteral("ChartType"));
        connect(item, &QAction::triggered, this, [this, item] { Toolbar1_ButtonMenuClick(item); });
    }
    QAction* chartType = button(ChartToolbarTable::kChartTypeButton);
    chartType->setMenu(chartTypeMenu_);
    // The tool button exists only once the action is on the toolbar. This mode splits it: the face
    // still triggers the action, and only the arrow opens the menu.
    if (auto* b = qobject_cast<QToolButton*>(toolbar_->widgetForAction(chartType)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    // showFaces sets the pressed state of these two, which shows only on checkable actions.
    for (int checkable : {ChartToolbarTable::kScrollButton, ChartToolbarTable::kYSpaceButton})
        button(checkable)->setCheckable(true);
    Form_Load();
}

QIcon FrmToolbarChart::ImageList1(int index) const {
    if (index < 1 || index > kImageCount) return {};
    return images_[static_cast<std::size_t>(index)];
}

QAction* FrmToolbarChart::button(int position) const {
    // The size includes the null element 0, so with 20 table rows it is 21 and position 20 is the
    // last valid one.
    if (position < 1 || position >= static_cast<int>(buttons_.size())) return nullptr;
    return buttons_[static_cast<std::size_t>(position)];
}

QAction* FrmToolbarChart::buttonMenuItem(const QString& key) const {
    for (QAction* item : chartTypeMenu_->actions())
        if (item->property("Key").toString() == key) return item;
    return nullptr;
}

void FrmToolbarChart::Form_Load() {
    rules_.Load();
    showFaces();
}

void FrmToolbarChart::Toolbar1_ButtonClick(int position) {
    QAction* b = button(position);
    if (b == nullptr) return;
    // A separator passes the null test but has no Key property, so the rules would receive an
    // empty string.
    rules_.ButtonClick(b->property("Key").toString());
    showFaces();
}

void FrmToolbarChart::Toolbar1_ButtonMenuClick(const QAction* item) {
    if (item == nullptr) return;
    rules_.ButtonMenuClick(item->property("Key").toString(), item->property("Tag").toString());
    showFaces();
}

void FrmToolbarChart::SetChartTypeButton(std::int32_t type) {
    rules_.SetChartTypeButton(type);
    showFaces();
}

void FrmToolbarChart::showFaces() {
    const ChartToolbarFaces& f = rules_.faces;
    QAction* chartType = button(ChartToolbarTable::kChartTypeButton);
    chartType->setIcon(ImageList1(f.chartTypeImage));
    // The text follows the tool tip so that the overflow menu names the current chart type.
    chartType->setText(f.chartTypeToolTip);
    chartType->setToolTip(f.chartTypeToolTip);
    chartType->setProperty("ToolTipText", f.chartTypeToolTip);
    chartType->setProperty("Tag", QString::number(f.chartType));
    QAction* scroll = button(ChartToolbarTable::kScrollButton);
    scroll->setIcon(ImageList1(f.scrollImage));
    scroll->setText(f.scrollToolTip);
    scroll->setToolTip(f.scrollToolTip);
    scroll->setProperty("ToolTipText", f.scrollToolTip);
    scroll->setProperty("Tag", f.scrollTag);
    // Qt has already flipped the check mark when a click arrives here, so this puts back the state
    // the rules hold. setChecked does not emit triggered, so the click handler is not entered
    // again.
    scroll->setChecked(f.scrollPressed);
    QAction* ySpace = button(ChartToolbarTable::kYSpaceButton);
    ySpace->setProperty("Tag", f.ySpaceTag);
    ySpace->setChecked(f.ySpacePressed);
}

void FrmToolbarChart::FDPane1_OnHidden() {
    // The callback may be unset, and calling an empty std::function throws.
    if (services_.setMenuChecked) services_.setMenuChecked(false);
}

void FrmToolbarChart::FDPane1_OnShown() {
    if (services_.setMenuChecked) services_.setMenuChecked(true);
}

}  // namespace zentor
