/*
 * Builds the entry dialog from two tables that tie a control's object name to a member of
 * TAVOEntryForm, then keeps controls and form in step. A list choice goes through chosen() into
 * the form, whose click handler applies its rules, and ShowForm() writes the whole form back;
 * typed text goes straight into the form. Add hands the form to TAVOAddPortfolio, shows the form
 * again and then the outcome's notice. Controls are found by object name, so the tables, the order
 * arrays and the comparisons in chosen() must use the same spelling.
 */
#include "tavo/windows/frmTAVOStrategy.h"

#include "tavo/TAVOIncrementTables.h"
#include "tavo/TAVOServices.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentor {

namespace {

struct StrategyListBinding {
    const char* name;
    const char* label;
    // A pointer to member names the list without naming a form, so the table can be constexpr and
    // is applied to form_ at run time.
    TAVOEntryList TAVOEntryForm::*list;
    bool upper;  // in the upper frame
};

// A new list also needs its name in the order array of the frame that `upper` selects; without it
// the combo is created but never laid out. If a choice must change other controls, chosen() needs
// a branch for it too.
constexpr StrategyListBinding kStrategyLists[] = {
    {"cboUnderlying", "Underlying", &TAVOEntryForm::cboUnderlying, true},
    {"cboMoneyness", "Moneyness", &TAVOEntryForm::cboMoneyness, true},
    {"cboStrikeProcessType", "Strike Process Type", &TAVOEntryForm::cboStrikeProcessType, false},
    {"cboPattern", "Pattern Type", &TAVOEntryForm::cboPattern, false},
    {"cboIncrementalTable", "Incremental Table", &TAVOEntryForm::cboIncrementalTable, false},
    {"cboStagePause", "Stage Pause", &TAVOEntryForm::cboStagePause, false},
    {"cboStagePauseType", "Type of Stage Pause", &TAVOEntryForm::cboStagePauseType, false},
    {"cboStagePLCalc", "P/L Calc (+/-)", &TAVOEntryForm::cboStagePLCalc, false},
    {"cboOrderType", "Order Type", &TAVOEntryForm::cboOrderType, false},
};

struct StrategyBoxBinding {
    const char* name;
    const char* label;  // null: a hidden box
    TAVOEntryBox TAVOEntryForm::*box;
    bool upper;
    // Null leaves the box without a tool tip.
    const char* toolTip;
};

// The rows without a label still get a widget and are still written by ShowForm(), so box() can
// read them although they never appear on the screen.
constexpr StrategyBoxBinding kStrategyBoxes[] = {
    {"txtStrike", "Strike", &TAVOEntryForm::txtStrike, true, nullptr},
    {"txtStrikeDifferent", nullptr, &TAVOEntryForm::txtStrikeDifferent, true, nullptr},
    {"txtStrikeTypeID", nullptr, &TAVOEntryForm::txtStrikeTypeID, false, nullptr},
    {"txtPatternID", nullptr, &TAVOEntryForm::txtPatternID, false, nullptr},
    {"txtIncrementalTableID", nullptr, &TAVOEntryForm::txtIncrementalTableID, false, nullptr},
    {"txtStageAdjustment", "Stage Adj.Interval", &TAVOEntryForm::txtStageAdjustment, false,
     "Stage adjusted interval? 25, 50, 100?"},
};

// The place of each visible control in its frame, top to bottom.
constexpr const char* kStrategyUpperOrder[] = {"cboUnderlying", "cboMoneyness", "txtStrike"};
// Each name is looked up among the labelled controls of both tables; a name that is not there
// yields an empty label and a null widget.
constexpr const char* kStrategyLowerOrder[] = {"cboStrikeProcessType", "cboPattern",     "cboIncrementalTable",
                                               "cboStagePause",        "cboStagePauseType", "cboStagePLCalc",
                                               "txtStageAdjustment",   "cboOrderType"};

QFont strategyControlFont(bool bold = false) {
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(11.25);
    f.setBold(bold);
    return f;
}

}  // namespace

// With CustomizeWindowHint only the listed title bar parts are asked for, here the title and the
// close button. The owner is the Qt parent and so deletes the dialog with itself.
frmTAVOStrategy::frmTAVOStrategy(frmTAVOStrategyServices services, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      s_(std::move(services)) {
    setObjectName(WindowName());
    setWindowTitle(QStringLiteral("TAVO - Options Spread"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    setModal(false);

    auto* upper = new QGroupBox(this);
    upper->setObjectName(QStringLiteral("Frame_TAVO1"));
    auto* lower = new QGroupBox(this);
    lower->setObjectName(QStringLiteral("Frame_TAVO2"));
    auto* upperForm = new QFormLayout(upper);
    auto* lowerForm = new QFormLayout(lower);

    // This field is fixed text with no binding to the form, so ShowForm() never touches it.
    auto* name = new QLineEdit(QStringLiteral("TAVO - Options Spread"), upper);
    name->setObjectName(QStringLiteral("txtDHLRStrategyName"));
    name->setEnabled(false);
    name->setReadOnly(true);
    name->setFont(strategyControlFont(true));
    name->setToolTip(QStringLiteral("Day H/L Reverse"));
    upperForm->addRow(QStringLiteral("Strategy Name"), name);

    // Collects the visible controls by name, so that they can be created in table order and laid
    // out in the order of the two arrays.
    QHash<QString, QPair<QString, QWidget*>> rows;
    for (const StrategyListBinding& b : kStrategyLists) {
        auto* combo = new QComboBox(b.upper ? upper : lower);
        combo->setObjectName(QString::fromLatin1(b.name));
        combo->setEditable(false);
        combo->setFont(strategyControlFont());
        const QString comboName = QString::fromLatin1(b.name);
        // The signal activated comes only from the user's choice, not from setCurrentIndex(), so
        // ShowForm() can set the index without calling chosen() again.
        connect(combo, &QComboBox::activated, this, [this, comboName](int index) { chosen(comboName, index); });
        rows.insert(comboName, {QString::fromLatin1(b.label), combo});
    }
    for (const StrategyBoxBinding& b : kStrategyBoxes) {
        auto* edit = new QLineEdit(b.upper ? upper : lower);
        const QString boxName = QString::fromLatin1(b.name);
        edit->setObjectName(boxName);
        edit->setFont(strategyControlFont(true));
        edit->setAlignment(Qt::AlignCenter);
        if (b.toolTip) edit->setToolTip(QString::fromLatin1(b.toolTip));
        TAVOEntryBox TAVOEntryForm::*member = b.box;
        // The signal textEdited is likewise silent for setText(), so only typing changes the form
        // here. The text is stored as typed, without a call of ShowForm().
        connect(edit, &QLineEdit::textEdited, this, [this, member](const QString& text) { (form_.*member).text = text; });
        if (b.label) {
            rows.insert(boxName, {QString::fromLatin1(b.label), edit});
            edit->installEventFilter(this);
        } else {
            // Hidden explicitly, because a child left alone would appear together with the dialog;
            // the box is not put into a layout either.
            edit->setVisible(false);
        }
    }
    for (const char* n : kStrategyUpperOrder) {
        const auto row = rows.value(QString::fromLatin1(n));
        upperForm->addRow(row.first, row.second);
    }
    for (const char* n : kStrategyLowerOrder) {
        const auto row = rows.value(QString::fromLatin1(n));
        lowerForm->addRow(row.first, row.second);
    }

    auto* add = new QPushButton(QStringLiteral("&Add"), this);
    add->setObjectName(QStringLiteral("cmdTAVOAdd"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdTAVOCancel"));
    connect(add, &QPushButton::clicked, this, &frmTAVOStrategy::cmdTAVOAdd_Click);
    connect(cancel, &QPushButton::clicked, this, &frmTAVOStrategy::cmdTAVOCancel_Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(upper);
    layout->addWidget(lower);
    layout->addLayout(buttons);
    resize(5190 / 15, 7215 / 15);

    // The tables must be there to be listed.
    if (!s_.tavo.tavo.TAVOIncrementTablesLoaded)
        MdlTAVOPortfolioManager::TAVOSynchronizedIncmntTables(s_.tavo, s_.fetch,
                                                              s_.serverBaseUrl ? s_.serverBaseUrl() : QString(),
                                                              false, {});
    // The first fill must come after the controls exist, since ShowForm() uses what combo() and
    // box() return without a null check.
    ShowForm();
}

frmTAVOStrategy::~frmTAVOStrategy() = default;

// The search is recursive, so it reaches the controls inside the two frames; an unknown name gives
// null.
QComboBox* frmTAVOStrategy::combo(const QString& name) const { return findChild<QComboBox*>(name); }
QLineEdit* frmTAVOStrategy::box(const QString& name) const { return findChild<QLineEdit*>(name); }

void frmTAVOStrategy::ShowForm() {
    for (const StrategyListBinding& b : kStrategyLists) {
        QComboBox* c = combo(QString::fromLatin1(b.name));
        const TAVOEntryList& list = form_.*(b.list);
        QStringList shown;
        for (int i = 0; i < c->count(); ++i) shown << c->itemText(i);
        // The entries are rebuilt only when they differ from the form's, so a choice that leaves a
        // list alone does not empty and refill it.
        if (shown != list.items) {
            c->clear();
            c->addItems(list.items);
        }
        // Set after the entries, because clear() drops the selection and adding to an empty combo
        // selects entry 0; an index of -1 shows no choice.
        c->setCurrentIndex(list.index);
        c->setEnabled(list.enabled);
        c->setToolTip(list.toolTip);
    }
    for (const StrategyBoxBinding& b : kStrategyBoxes) {
        QLineEdit* e = box(QString::fromLatin1(b.name));
        const TAVOEntryBox& value = form_.*(b.box);
        // An unconditional setText() would move the cursor to the end even when nothing changed.
        if (e->text() != value.text) e->setText(value.text);
        e->setEnabled(value.enabled);
    }
}

// Stores the index before the form's handler runs, so the handler works on the new choice. The
// pause type, the P/L calculation and the order type have no handler and only store it.
void frmTAVOStrategy::chosen(const QString& name, int index) {
    for (const StrategyListBinding& b : kStrategyLists)
        if (name == QLatin1String(b.name)) (form_.*(b.list)).index = index;
    const TAVOState& tables = s_.tavo.tavo;
    if (name == QLatin1String("cboUnderlying")) form_.cboUnderlying_Click();
    else if (name == QLatin1String("cboMoneyness")) form_.cboMoneyness_Click();
    else if (name == QLatin1String("cboStrikeProcessType")) form_.cboStrikeProcessType_Click();
    else if (name == QLatin1String("cboPattern")) form_.cboPattern_Click(tables);
    else if (name == QLatin1String("cboIncrementalTable")) form_.cboIncrementalTable_Click(tables);
    else if (name == QLatin1String("cboStagePause")) form_.cboStagePause_Click();
    // A handler may change other lists and boxes, so the whole form is shown again, not just the
    // control that was used.
    ShowForm();
}

void frmTAVOStrategy::showNotice(const TAVOEntryNotice& notice) {
    // The box has a single button, so the returned button number carries no information and is
    // dropped.
    if (s_.msgCstm) s_.msgCstm(notice.text, notice.title, notice.icon, {notice.button});
    if (notice.focus.isEmpty()) return;
    if (QWidget* w = findChild<QWidget*>(notice.focus)) w->setFocus();
}

void frmTAVOStrategy::cmdTAVOAdd_Click() {
    const TAVOEntryOutcome outcome = TAVOAddPortfolio(s_.tavo, form_);
    // Shown before the notice, so the controls already hold the form's state when the message
    // appears.
    ShowForm();  // the checks may have set the stage-pause type
    showNotice(outcome.notice);
}

void frmTAVOStrategy::cmdTAVOCancel_Click() {
    if (s_.focusMainWindow) s_.focusMainWindow();
    hide();
}

// Installed on the visible text boxes only. Returning true swallows the key press, so the box
// never receives it.
bool frmTAVOStrategy::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys without text, such as the arrows, pass, and so do control codes below 32 such as
        // tab (9). "a" (97) reaches NumberKeyPasses and is swallowed.
        const QString text = key->text();
        // Keys that type a character pass only when they are digits, "." or backspace.
        if (!text.isEmpty() && text.at(0).unicode() >= 32 && !TAVOEntryForm::NumberKeyPasses(text.at(0).unicode()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace zentor
