/*
 * Builds the small day profit-and-loss window and keeps its widgets in step with model_, a
 * DayPLSettings object. A toggled check box goes through toModel() into the model, and fromModel()
 * then rewrites the widgets, because one rule may change several of them; typed text goes into the
 * model alone. The flag syncing_ marks the time fromModel() is writing, so signals raised by that
 * writing are not taken for clicks. Values are loaded on the first show event, and
 * CmdApply_Click() is the one place here that asks the model to store them.
 */
#include "settings_store/windows/FrmSettingDayPL.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentor {

namespace {

// The window's design size, 4095 x 3840 twips, at 15 twips a pixel.
constexpr int kWidth = 4095 / 15;
// Both divisions come out even, so the window is fixed at 273 x 256 pixels.
constexpr int kHeight = 3840 / 15;

// Keys that are not characters typed into a box: the dialog handles them.
bool isDialogKey(int key) {
    // Return, Escape and Tab do carry a control character as their text, so without this list they
    // would be put to acceptsKey(), and a refusal would keep Return from reaching the default
    // button.
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Tab ||
           key == Qt::Key_Backtab;
}

}  // namespace

FrmSettingDayPL::FrmSettingDayPL(MdlSettings& settings, const Clock& clock, ClsErrorLogs& errorLogs,
                                 RobotSettings& robot, RobotSettingsForm* robotForm,
                                 std::function<void(const QString&)> warn, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      model_(settings, clock, errorLogs, robot, robotForm),
      warn_(std::move(warn)) {
    setObjectName(QStringLiteral("FrmSettingDayPL"));
    setWindowTitle(QStringLiteral("P/L Settings in Day!"));
    // Every route out goes through close(), which with this attribute also deletes the window. The
    // owner must not keep a plain pointer to it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    QFont font(QStringLiteral("Calibri"));
    font.setPointSizeF(9.75);
    setFont(font);
    setFixedSize(kWidth, kHeight);

    chkNetProfit_ = checkBox("chkNetProfit", "Net Profit / Day:", "Net Profit?");
    txtNetProfitAmount_ = textBox("txtNetProfitAmount", "Stop trading when Net target was reached.");
    chkNetRisk_ = checkBox("chkNetRisk", "Net Risk / Day:", "Net Risk?");
    txtNetRiskAmount_ = textBox("txtNetRiskAmount", "Stop trading when Net risk was reached.");
    ChkDaySLManagement_ = checkBox("ChkDaySLManagement", "Trailing SL based on Day P/L",
                                   "Managing day profit based on day risk.");
    txtNetRiskTrailAmount_ =
        textBox("txtNetRiskTrailAmount",
                "Stop trading when  Net target was reached. (-) Net Profit and (+) Net Risk");
    txtNetRiskTrailLevels_ = textBox("txtNetRiskTrailLevels", "No of trail levels.");
    ChkNetTaxCalc_ = checkBox("ChkNetTaxCalc", "'Profit / Loss' including Tax / Brokerage",
                              "Net 'Profit or Risk' amount deducted wirh TAX. Exp:(Net P/L=P/L-Tax)");
    CmdApply_ = new QPushButton(QStringLiteral("&Apply"), this);
    CmdApply_->setObjectName(QStringLiteral("CmdApply"));
    // Return pressed in a text box reaches QDialog, which clicks the default button, so it applies
    // the settings.
    CmdApply_->setDefault(true);
    auto* cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("CmdClose"));
    // Without this, the Close button would become the default button whenever it has the focus.
    cmdClose->setAutoDefault(false);

    auto* account = new QGroupBox(QStringLiteral("P/L in Day Based"), this);
    account->setObjectName(QStringLiteral("FraAccount_1"));
    auto* accountGrid = new QGridLayout(account);
    // Adding a widget to the grid makes the group box its parent in place of the dialog, which was
    // only the parent at creation.
    accountGrid->addWidget(chkNetProfit_, 0, 0);
    accountGrid->addWidget(txtNetProfitAmount_, 0, 1);
    accountGrid->addWidget(chkNetRisk_, 1, 0);
    accountGrid->addWidget(txtNetRiskAmount_, 1, 1);

    auto* money = new QGroupBox(this);
    money->setObjectName(QStringLiteral("FraMoneyManagement"));
    auto* moneyGrid = new QGridLayout(money);
    auto* trailLabel = new QLabel(QStringLiteral("Trail Net Risk(+/-):"), money);
    trailLabel->setObjectName(QStringLiteral("lblOrderSettings_0"));
    auto* levelLabel = new QLabel(QStringLiteral("Trail Level:"), money);
    levelLabel->setObjectName(QStringLiteral("lblOrderSettings_13"));
    moneyGrid->addWidget(ChkDaySLManagement_, 0, 0, 1, 2);
    moneyGrid->addWidget(trailLabel, 1, 0);
    moneyGrid->addWidget(txtNetRiskTrailAmount_, 1, 1);
    moneyGrid->addWidget(levelLabel, 2, 0);
    moneyGrid->addWidget(txtNetRiskTrailLevels_, 2, 1);
    moneyGrid->addWidget(ChkNetTaxCalc_, 3, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdApply_);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(account);
    layout->addWidget(money);
    layout->addLayout(buttons);

    // toggled fires for setChecked() from code as well as for clicks, which is why toModel() has
    // to look at syncing_.
    connect(chkNetProfit_, &QCheckBox::toggled, this,
            [this] { toModel(chkNetProfit_, model_.chkNetProfit); });
    connect(chkNetRisk_, &QCheckBox::toggled, this, [this] { toModel(chkNetRisk_, model_.chkNetRisk); });
    connect(ChkDaySLManagement_, &QCheckBox::toggled, this,
            [this] { toModel(ChkDaySLManagement_, model_.ChkDaySLManagement); });
    connect(ChkNetTaxCalc_, &QCheckBox::toggled, this,
            [this] { toModel(ChkNetTaxCalc_, model_.ChkNetTaxCalc); });
    const std::pair<QLineEdit*, DayPLTextBox*> boxes[] = {
        {txtNetProfitAmount_, &model_.txtNetProfitAmount},
        {txtNetRiskAmount_, &model_.txtNetRiskAmount},
        {txtNetRiskTrailAmount_, &model_.txtNetRiskTrailAmount},
        {txtNetRiskTrailLevels_, &model_.txtNetRiskTrailLevels},
    };
    for (const auto& [widget, box] : boxes) {
        // A structured binding is copied into the lambda by name here. The copied pointer leads to
        // a member of model_, which lives as long as the dialog that receives the signal.
        connect(widget, &QLineEdit::textEdited, this, [this, box = box](const QString& text) {
            if (!syncing_) model_.setText(*box, text);
        });
    }
    connect(CmdApply_, &QPushButton::clicked, this, &FrmSettingDayPL::CmdApply_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // Shows the state the model has after construction; the stored values come in with the first
    // show event.
    fromModel();
}

QCheckBox* FrmSettingDayPL::checkBox(const char* name, const char* caption, const char* toolTip) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), this);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(QString::fromLatin1(toolTip));
    return box;
}

QLineEdit* FrmSettingDayPL::textBox(const char* name, const char* toolTip) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(QString::fromLatin1(toolTip));
    box->setAlignment(Qt::AlignCenter);
    // Sends the box's key presses through eventFilter() before the box itself sees them, which is
    // where refused characters are dropped.
    box->installEventFilter(this);
    return box;
}

// Hands a click to the model and then refreshes the widgets, including the clicked one. If the
// model settles on another value than the one clicked, the box goes back to the model's value.
void FrmSettingDayPL::toModel(QCheckBox* widget, DayPLCheckBox& box) {
    if (syncing_) return;
    model_.setChecked(box, widget->isChecked());
    fromModel();
}

void FrmSettingDayPL::fromModel() {
    syncing_ = true;
    const auto check = [](QCheckBox* widget, const DayPLCheckBox& box) {
        widget->setChecked(box.checked());
        widget->setEnabled(box.enabled());
    };
    const auto text = [](QLineEdit* widget, const DayPLTextBox& box) {
        // Setting a text moves the cursor to the end, so an unchanged text is left alone.
        if (widget->text() != box.text()) widget->setText(box.text());
        widget->setEnabled(box.enabled());
    };
    check(chkNetProfit_, model_.chkNetProfit);
    text(txtNetProfitAmount_, model_.txtNetProfitAmount);
    check(chkNetRisk_, model_.chkNetRisk);
    text(txtNetRiskAmount_, model_.txtNetRiskAmount);
    check(ChkDaySLManagement_, model_.ChkDaySLManagement);
    text(txtNetRiskTrailAmount_, model_.txtNetRiskTrailAmount);
    text(txtNetRiskTrailLevels_, model_.txtNetRiskTrailLevels);
    check(ChkNetTaxCalc_, model_.ChkNetTaxCalc);
    syncing_ = false;
}

// show() runs showEvent(), so the values are loaded before the window is moved. With a frame of
// 280 x 290 and a point of (1000, 800), the top left corner goes to (720, 510).
void FrmSettingDayPL::showAt(const QPoint& globalPoint) {
    show();
    // Placed once shown, when the frame around the window is known; a window's position is that of
    // its frame.
    move(globalPoint - QPoint(frameGeometry().width(), frameGeometry().height()));
    raise();
    // The window closes on losing activation, so it has to become active first for a click
    // elsewhere to dismiss it.
    activateWindow();
}

void FrmSettingDayPL::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window lives for one opening only, so its activation loads it once.
    if (!activated_) {
        // Show events also arrive when a minimized window is restored; the flag keeps such an
        // event from loading again over edits in progress.
        activated_ = true;
        model_.Form_Activate();
        fromModel();
    }
}

void FrmSettingDayPL::CmdApply_Click() {
    // The result is a local copy and is taken before close(). Deletion after close() waits for the
    // event loop, so warn_ can still be called below.
    const RoboticApplyResult result = model_.SetSettingDetails();
    close();
    if (!result.ok() && warn_) warn_(result.failureMessage());
}

// Covers Escape while a check box or button has the focus; the text boxes have it caught in
// eventFilter().
void FrmSettingDayPL::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool FrmSettingDayPL::event(QEvent* event) {
    // Clicking elsewhere closes the window without storing anything.
    if (event->type() == QEvent::WindowDeactivate && isVisible()) {
        // The base class handles the event while the window is still open. The isVisible() test
        // above leaves out a deactivation that comes from the window being hidden already.
        const bool handled = QDialog::event(event);
        close();
        return handled;
    }
    return QDialog::event(event);
}

bool FrmSettingDayPL::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        // Finds the model box behind the watched widget, since each box decides for itself which
        // characters it takes. Returning true below swallows the key, so the widget's text stays
        // as it was and no textEdited signal follows.
        const DayPLTextBox* box = watched == txtNetProfitAmount_      ? &model_.txtNetProfitAmount
                                  : watched == txtNetRiskAmount_      ? &model_.txtNetRiskAmount
                                  : watched == txtNetRiskTrailAmount_ ? &model_.txtNetRiskTrailAmount
                                  : watched == txtNetRiskTrailLevels_ ? &model_.txtNetRiskTrailLevels
                                                                      : nullptr;
        // A refused character is dropped; keys without a character (arrows, Delete) pass.
        if (box && !isDialogKey(key->key()) && !key->text().isEmpty() &&
            !box->acceptsKey(key->text().front()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace zentor
