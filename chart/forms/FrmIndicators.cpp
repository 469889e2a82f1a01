/*
 * Builds the picker window in code and answers its events: rows come from the catalogue into two
 * grids, a row change shows that study's description, and a button hands the current row to
 * IndicatorPicker. Index 0 means the upper grid and 1 the lower one in each method that takes an
 * index. The caption of lblEdit_ is itself the editing state, and the hidden panelType_ line
 * carries the type of the last described study over to the save. The active chart is asked for
 * anew by each handler that needs it and may be null.
 */
#include "chart/forms/FrmIndicators.h"

#include "chart/forms/ToolbarPictures.h"
#include "chart/window/ChartWindow.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentor {

namespace {

// The captions double as the state test: ReadOnlyUnlessEditing and lblEdit_Click compare the
// label's text with kEditCaption, so the wording may change only through these constants.
constexpr const char* kEditCaption = "&Edit";
constexpr const char* kSaveCaption = "&Save";

// The grids take Enter as "show the description" and hand it on otherwise.
class EnterFilter final : public QObject {
public:
    // The parent passed in is the filtered grid, so the filter is destroyed along with it.
    EnterFilter(FrmIndicators& owner, int index, QObject* parent) : QObject(parent), owner_(owner), index_(index) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Key_Return is the main Enter key and Key_Enter the one on the keypad. Returning true
            // stops the press here, so the grid does not act on it as well.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                owner_.ShowDescription(index_);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    FrmIndicators& owner_;
    int index_;
};

// The description box discards typing while the label reads "&Edit".
class ReadOnlyUnlessEditing final : public QObject {
public:
    // Reads the caption at each key press, so there is no separate flag to keep in step with the
    // label.
    ReadOnlyUnlessEditing(QLabel& label, QObject* parent) : QObject(parent), label_(label) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && label_.text() == QLatin1String(kEditCaption)) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Keys that carry text, such as letters, are swallowed; arrows and the Page keys carry
            // none and pass, so a long description can still be scrolled.
            if (!key->text().isEmpty()) return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel& label_;
};

}  // namespace

// The member services_ is declared before catalog_ and therefore filled first, so masterDB is read
// from the member and not from the parameter that has just been moved from.
FrmIndicators::FrmIndicators(IndicatorPickerServices services, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)),
      catalog_(services_.masterDB) {
    setObjectName(QStringLiteral("FrmIndicators"));
    setWindowTitle(QStringLiteral("Indicators"));
    auto* layout = new QGridLayout(this);
    const char* frames[2] = {"&Available Upper Indicator!", "&Available Lower Indicator!"};
    for (int i = 0; i < 2; ++i) {
        auto* frame = new QGroupBox(QString::fromLatin1(frames[i]), this);
        auto* inner = new QVBoxLayout(frame);
        auto* grid = new grid::FlexGrid(frame);
        grid->setObjectName(QStringLiteral("FlxIndicator"));
        // Both grids share one object name, as do both add buttons; the "index" property tells
        // them apart.
        grid->setProperty("index", i);
        grid->gridModel().setCols(2);
        grid->gridModel().setFixedRows(0);
        grid->gridModel().setFixedCols(0);
        grid->gridModel().setColWidth(0, 450);
        grid->gridModel().setColWidth(1, 3135);
        // Hidden column 0 keeps the IndicatorID as text for CmdAddIndicator_Click to read back;
        // column 1 shows the name, which is also the key for Describe and SaveDescription.
        grid->gridModel().setColHidden(0, true);
        grid->installEventFilter(new EnterFilter(*this, i, grid));
        // The handler drops the signal's indexes, because ShowDescription asks the grid for its
        // current row itself.
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, i](const QModelIndex&, const QModelIndex&) { ShowDescription(i); });
        auto* add = new QPushButton(QStringLiteral("&Add Indicator"), frame);
        add->setObjectName(QStringLiteral("CmdAddIndicator"));
        add->setProperty("index", i);
        connect(add, &QPushButton::clicked, this, [this, i] { CmdAddIndicator_Click(i); });
        inner->addWidget(grid);
        inner->addWidget(add);
        grids_[static_cast<std::size_t>(i)] = grid;
        addButtons_[static_cast<std::size_t>(i)] = add;
        layout->addWidget(frame, 0, i);
    }
    auto* descriptionFrame = new QGroupBox(QStringLiteral("&Description!"), this);
    auto* inner = new QVBoxLayout(descriptionFrame);
    lblEdit_ = new QLabel(QString::fromLatin1(kEditCaption), descriptionFrame);
    lblEdit_->setObjectName(QStringLiteral("lblEdit"));
    lblEdit_->setForegroundRole(QPalette::Link);
    lblEdit_->setCursor(Qt::PointingHandCursor);
    // QLabel has no click signal; the window's own eventFilter turns a mouse release on the label
    // into lblEdit_Click.
    lblEdit_->installEventFilter(this);
    description_ = new QPlainTextEdit(QString::fromLatin1(kIntroduction), descriptionFrame);
    description_->setObjectName(QStringLiteral("txtDescription"));
    description_->installEventFilter(new ReadOnlyUnlessEditing(*lblEdit_, description_));
    // The ampersand of "&Edit" / "&Save" marks the access key to the description instead of
    // being drawn.
    lblEdit_->setBuddy(description_);
    // Kept out of the layout and hidden, the line is pure storage. It starts empty, which
    // lblEdit_Click takes as "no study chosen yet".
    panelType_ = new QLineEdit(descriptionFrame);
    panelType_->setObjectName(QStringLiteral("txtPanelType"));
    panelType_->hide();
    inner->addWidget(lblEdit_, 0, Qt::AlignRight);
    inner->addWidget(description_);
    layout->addWidget(descriptionFrame, 1, 0, 1, 2);
    ok_ = new QPushButton(QStringLiteral("&Ok"), this);
    ok_->setObjectName(QStringLiteral("CmdOk"));
    connect(ok_, &QPushButton::clicked, this, &FrmIndicators::CmdOk_Click);
    layout->addWidget(ok_, 2, 1, Qt::AlignRight);
    // Has to come last: filling the grids can move their current row, and ShowDescription then
    // writes to description_ and panelType_.
    Form_Load();
}

bool FrmIndicators::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) Form_Activate();
    return QWidget::event(e);
}

bool FrmIndicators::eventFilter(QObject* watched, QEvent* e) {
    if (watched == lblEdit_ && e->type() == QEvent::MouseButtonRelease) {
        lblEdit_Click();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

// An absent result means the query failed: the grid is emptied and the catalogue's error shown. An
// empty list is no error and simply gives a grid of zero rows.
void FrmIndicators::fillGrid(int index, const QString& indicatorType) {
    grid::FlexGridModel& model = FlxIndicator(index)->gridModel();
    const std::optional<std::vector<IndicatorRow>> rows = catalog_.List(indicatorType);
    if (!rows) {
        model.setRows(0);
        if (services_.criticalMessage) services_.criticalMessage(catalog_.lastError(), QStringLiteral("Indicators"));
        return;
    }
    // There are no fixed rows, so model row r is rows[r] without an offset.
    model.setRows(static_cast<int>(rows->size()));
    const QPixmap icon = ToolbarLabelPicture(QStringLiteral("~"), QColor(0, 128, 0)).pixmap(16, 16);
    for (int r = 0; r < static_cast<int>(rows->size()); ++r) {
        const IndicatorRow& row = (*rows)[static_cast<std::size_t>(r)];
        model.setText(r, 0, QString::number(row.IndicatorID));
        model.setText(r, 1, row.Indicator);
        model.setPicture(r, 1, icon);
    }
}

void FrmIndicators::Form_Load() {
    fillGrid(0, QString::fromLatin1(IndicatorPicker::kUpper));
    fillGrid(1, QString::fromLatin1(IndicatorPicker::kLower));
}

void FrmIndicators::Form_Activate() {
    if (ChartWindow* chart = services_.activeChart ? services_.activeChart() : nullptr)
        chart->editing.UserEditing = true;
}

void FrmIndicators::ShowDescription(int index) {
    grid::FlexGrid* grid = FlxIndicator(index);
    const int row = grid->row();
    // Covers an empty grid and one without a current row; the box then keeps its text.
    if (row < 0 || row >= grid->gridModel().rowCount()) return;
    const QString name = grid->gridModel().text(row, 1);
    const std::optional<IndicatorCatalog::Description> found = catalog_.Describe(name);
    if (!found) {
        if (services_.criticalMessage) services_.criticalMessage(catalog_.lastError(), QStringLiteral("Indicators"));
        return;
    }
    if (!found->found) {
        description_->clear();
        return;
    }
    description_->setPlainText(found->text);
    panelType_->setText(found->indicatorType);
}

// Works in two clicks. The first changes the caption to "&Save", which lets typing through, and
// disables both grids so that the trader cannot move off the study being edited. The second saves
// the text and returns to "&Edit".
void FrmIndicators::lblEdit_Click() {
    const QString panelType = panelType_->text();
    if (panelType.isEmpty()) {
        if (services_.criticalMessage)
            services_.criticalMessage(QStringLiteral("The indicators not selected, unable to edit!"),
                                      QStringLiteral("Unable to Edit!"));
        return;
    }
    if (lblEdit_->text() == QLatin1String(kEditCaption)) {
        lblEdit_->setText(QString::fromLatin1(kSaveCaption));
        for (grid::FlexGrid* g : grids_) g->setEnabled(false);
        return;
    }
    // Each grid has a current row of its own, so the remembered type decides which one names the
    // study. With the lower type and row 2 current there, the name comes from row 2, column 1 of
    // grid 1.
    grid::FlexGrid* grid = FlxIndicator(panelType == QLatin1String(IndicatorPicker::kLower) ? 1 : 0);
    const int row = grid->row();
    const QString name = row >= 0 && row < grid->gridModel().rowCount() ? grid->gridModel().text(row, 1) : QString();
    const IndicatorCatalog::SaveResult result =
        catalog_.SaveDescription(name, panelType, description_->toPlainText());
    // Reset before the result is examined, so a save that fails ends the editing state too; the
    // typed text stays in the box.
    lblEdit_->setText(QString::fromLatin1(kEditCaption));
    for (grid::FlexGrid* g : grids_) g->setEnabled(true);
    switch (result) {
        case IndicatorCatalog::SaveResult::Saved:
            if (services_.informationMessage)
                services_.informationMessage(name + QStringLiteral(" Description to Update Successful!"),
                                             QStringLiteral("Update!"));
            break;
        case IndicatorCatalog::SaveResult::NotFound:
            if (services_.criticalMessage)
                services_.criticalMessage(QStringLiteral("The indicator \"") + name +
                                              QStringLiteral("\" was not found; its description was not saved."),
                                          QStringLiteral("Unable to Save!"));
            break;
        case IndicatorCatalog::SaveResult::Failed:
            if (services_.criticalMessage)
                services_.criticalMessage(QStringLiteral("The description was not saved: ") + catalog_.lastError(),
                                          QStringLiteral("Unable to Save!"));
            break;
    }
}

void FrmIndicators::CmdAddIndicator_Click(int index) {
    grid::FlexGrid* grid = FlxIndicator(index);
    const int row = grid->row();
    if (row < 0 || row >= grid->gridModel().rowCount()) return;
    const std::int32_t type = grid->gridModel().text(row, 0).toInt();
    const QString name = grid->gridModel().text(row, 1);
    ChartWindow* chart = services_.activeChart ? services_.activeChart() : nullptr;
    // A null chart is passed on as it is. Refused shows as information and Failed as an error;
    // another outcome brings no message here.
    const IndicatorPicker::AddOutcome outcome =
        IndicatorPicker::AddIndicator(chart, services_.tradeManager, type, name, index == 1);
    using Kind = IndicatorPicker::AddOutcome::Kind;
    if (outcome.kind == Kind::Refused && services_.informationMessage)
        services_.informationMessage(outcome.error, QStringLiteral("Indicators"));
    if (outcome.kind == Kind::Failed && services_.criticalMessage)
        services_.criticalMessage(outcome.error, QStringLiteral("Error:"));
}

// Shared by both ways of leaving the window. A template that could not be written goes to the
// event log only and does not keep the window open.
void FrmIndicators::closeSteps() {
    ChartWindow* chart = services_.activeChart ? services_.activeChart() : nullptr;
    const IndicatorPicker::CloseOutcome outcome = IndicatorPicker::Close(chart, services_.tradeManager, services_.root);
    if (!outcome.error.isEmpty() && services_.logEvent)
        services_.logEvent(QStringLiteral("Indicators: the chart's templates were not saved: ") + outcome.error);
}

void FrmIndicators::CmdOk_Click() {
    closeSteps();
    // Hiding sends no close event, so the close steps run once on this path, and the window keeps
    // its grids and description for the next showing.
    hide();
}

void FrmIndicators::closeEvent(QCloseEvent* event) {
    closeSteps();
    // Qt tests this attribute after the close event has been accepted, so setting it here is early
    // enough; "&Ok" never sets it, which is why that path keeps the window alive.
    setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
}

}  // namespace zentor
