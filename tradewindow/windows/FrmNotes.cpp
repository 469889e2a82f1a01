/*
 * Puts the cell editor's rules on the screen: it builds six panels of controls once and then only
 * moves values between those controls and the form that the rules work on. A click on an OK
 * button, or a pick in the price type list, goes through run, which pulls the controls into the
 * form, applies one rule and pushes the form back. Form_Types makes the same round trip when a
 * cell is prepared. The panel number held in the form decides which panel shows, which button
 * Enter presses and where the focus goes.
 */
#include "tradewindow/windows/FrmNotes.h"

#include "platform/grid/FlexGridModel.h"
#include "platform/grid/GridColor.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace zentor {

namespace {

using views::CellEditorPanel;
namespace Sizes = views::CellEditorSizes;

int px(int twips) { return grid::twipsToPixels(twips); }

// Geometry inside a panel, in twips: one row of controls, vertically centred in the 600-twip panel.
constexpr int kTop = 120;
constexpr int kControlHeight = 360;
constexpr int kOkWidth = 700;
// The list takes what the gap and the OK button leave, so list, gap and button together add up to
// exactly Sizes::IncrementTypes. The pattern list is worked out the same way from its own total.
constexpr int kTypeListWidth = Sizes::IncrementTypes - Sizes::OkGap - kOkWidth;
constexpr int kPatternListWidth = Sizes::IncrementPatterns - Sizes::OkGap - kOkWidth;

void place(QWidget* w, int leftTwips, int widthTwips) {
    w->setGeometry(px(leftTwips), px(kTop), px(widthTwips), px(kControlHeight));
}

QLineEdit* valueBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAlignment(Qt::AlignCenter);
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    return box;
}

QComboBox* list(QWidget* parent, const char* name, const QStringList& items, const char* tip) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false);
    combo->addItems(items);
    combo->setToolTip(QString::fromLatin1(tip));
    return combo;
}

// An index outside the list selects nothing: 3 in a list of three items becomes -1. Signals are
// blocked so that showing the form does not look like a change to anything listening to the combo.
void setIndex(QComboBox* combo, int index) {
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// QLineEdit::setText moves the cursor to the end and drops the selection and the undo history even
// for an equal text, so an unchanged box is left alone.
void setText(QLineEdit* box, const QString& text) {
    if (box->text() != text) box->setText(text);
}

}  // namespace

// build has to run before pushForm, which writes to the controls without a null check. The push
// then gives the controls the form's starting values, so the first pull does not overwrite these
// with blanks.
FrmNotes::FrmNotes(const TradeManagerServices& services, const std::int16_t& qtyInLots,
                   views::CellEditorGrid& grid, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      rules_(services, qtyInLots, grid) {
    setObjectName(QStringLiteral("FrmNotes"));
    setWindowTitle(QStringLiteral("Notes"));
    build();
    pushForm();
}

FrmNotes::~FrmNotes() = default;

void FrmNotes::build() {
    static constexpr const char* kPanelNames[] = {"picQty",     "picTGT_SL",  "picCommon",
                                                  "picSLMngnt", "picYesOrNo", "picIncrmnt"};
    static constexpr const char* kOkNames[] = {"cmdQty",     "cmdPrice",   "cmdCommon",
                                               "cmdSLMngnt", "cmdYesOrNo", "cmdIncrmnt"};
    // The panels and buttons come first because picQty(), cmdQty() and the other accessors used
    // below read these arrays. The position is the panel's enum value minus one, an order that
    // defaultButton and pushForm also count on.
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        panels_[i] = new QFrame(this);
        panels_[i]->setObjectName(QString::fromLatin1(kPanelNames[i]));
        panels_[i]->hide();
        okButtons_[i] = new QPushButton(QStringLiteral("&OK"), panels_[i]);
        okButtons_[i]->setObjectName(QString::fromLatin1(kOkNames[i]));
    }

    // Quantity: the box for equity, the lot list for derivatives, in the same place.
    txtQty_ = valueBox(picQty(), "txtQty");
    // The list starts empty; pushForm fills it from the form's lot items.
    comLotQty_ = list(picQty(), "comLotQty", {}, "Select lot size...");
    place(txtQty_, 60, 1900);
    place(comLotQty_, 60, 1900);
    place(cmdQty(), 2000, 920);

    cboPriceType_ = list(picTGT_SL(), "cboPriceType", views::CellEditor::PriceTypeItems(), "Select Type...");
    txtPrice_ = valueBox(picTGT_SL(), "txtPrice");
    place(cboPriceType_, 60, 1300);
    place(txtPrice_, 1400, 1200);
    place(cmdPrice(), 2680, 840);

    txtCommonValue_ = valueBox(picCommon(), "TxtCommonValue");
    comOrderDirections_ =
        list(picCommon(), "comOrderDirections", views::CellEditor::DirectionItems(), "Directions");
    // The box and the direction list share one spot, and pushForm shows one of them according to
    // directionsShown.
    place(txtCommonValue_, 60, 1300);
    place(comOrderDirections_, 60, 1300);
    place(cmdCommon(), 1440, 800);

    txtTgtPrice_ = valueBox(picSLMngnt(), "txtTgtPrice");
    txtSLPrice_ = valueBox(picSLMngnt(), "txtSLPrice");
    place(txtTgtPrice_, 60, 1100);
    place(txtSLPrice_, 1220, 1100);
    place(cmdSLMngnt(), 2400, 880);

    comYesOrNo_ = list(picYesOrNo(), "comYesOrNo", views::CellEditor::YesOrNoItems(), "Yes / No");
    place(comYesOrNo_, 60, 1100);
    place(cmdYesOrNo(), 1240, 720);

    comIncrmntTyp_ =
        list(picIncrmnt(), "ComIncrmntTyp", views::CellEditor::IncrementTypeItems(), "Type of Increment?");
    comIncrmntPattern_ =
        list(picIncrmnt(), "ComIncrmntPattern", views::CellEditor::PatternItems(), "Increment Pattern?");
    // The OK button gets no place here, since its position depends on which of the two lists is
    // shown; pushForm sets it on each push.
    place(comIncrmntTyp_, 0, kTypeListWidth);
    place(comIncrmntPattern_, 0, kPatternListWidth);

    // A paste goes through the same rule as typing: digits and points only.
    static const QRegularExpression valueText(QStringLiteral("[0-9.]*"));
    // The event filter stops unwanted characters as they are typed, and the validator covers text
    // that arrives in other ways. The pattern also matches an empty text and several points, so
    // neither of them decides whether the text is a number.
    for (QLineEdit* box : {txtPrice_, txtCommonValue_, txtTgtPrice_, txtSLPrice_}) {
        box->installEventFilter(this);
        box->setValidator(new QRegularExpressionValidator(valueText, box));
    }

    connect(cmdQty(), &QPushButton::clicked, this, [this] { run([this] { rules_.cmdQty_Click(); }); });
    connect(cmdPrice(), &QPushButton::clicked, this, [this] { run([this] { rules_.cmdPrice_Click(); }); });
    connect(cmdCommon(), &QPushButton::clicked, this, [this] { run([this] { rules_.cmdCommon_Click(); }); });
    connect(cmdSLMngnt(), &QPushButton::clicked, this,
            [this] { run([this] { rules_.cmdSLMngnt_Click(); }); });
    connect(cmdYesOrNo(), &QPushButton::clicked, this,
            [this] { run([this] { rules_.cmdYesOrNo_Click(); }); });
    connect(cmdIncrmnt(), &QPushButton::clicked, this,
            [this] { run([this] { rules_.cmdIncrmnt_Click(); }); });
    // The kind list's Click: the trader picked an item (code changes raise nothing here).
    connect(cboPriceType_, &QComboBox::activated, this,
            [this](int) { run([this] { rules_.cboPriceType_Click(); }); });
}

template <typename Rule>
void FrmNotes::run(Rule rule) {
    // The rule must see what the trader has just entered, so the pull comes first. The form's
    // visible flag is set from the real window before the rule, and if it is false afterwards the
    // rule asked to close. The push happens even then, so that the controls hold the rule's
    // results when the next pull reads them.
    pullForm();
    rules_.form().visible = isVisible();
    rule();
    const bool stayOpen = rules_.form().visible;
    pushForm();
    if (!stayOpen) hide();
}

// The pull overwrites only the form fields that have a control. Labels and the tag set through
// form() beforehand survive it, while a box text or list index set there is replaced by what the
// control shows.
void FrmNotes::Form_Types(const QString& key) {
    pullForm();
    rules_.Form_Types(key);
    pushForm();
}

QPushButton* FrmNotes::defaultButton() const {
    const int p = static_cast<int>(rules_.form().panel);
    // Values 1 to 6 map to positions 0 to 5; the check keeps any other value from indexing outside
    // the array.
    return p >= 1 && p <= 6 ? okButtons_[static_cast<std::size_t>(p - 1)] : nullptr;
}

// Texts are copied as typed, without parsing, and a list with no selection hands over -1.
void FrmNotes::pullForm() {
    views::CellEditorForm& f = rules_.form();
    f.txtQty = txtQty_->text();
    f.lotIndex = comLotQty_->currentIndex();
    f.priceType = cboPriceType_->currentIndex();
    f.txtPrice = txtPrice_->text();
    f.txtCommonValue = txtCommonValue_->text();
    f.directionIndex = comOrderDirections_->currentIndex();
    f.txtTgtPrice = txtTgtPrice_->text();
    f.txtSLPrice = txtSLPrice_->text();
    f.yesNoIndex = comYesOrNo_->currentIndex();
    f.incrementTypeIndex = comIncrmntTyp_->currentIndex();
    f.patternIndex = comIncrmntPattern_->currentIndex();
}

void FrmNotes::pushForm() {
    const views::CellEditorForm& f = rules_.form();
    setWindowTitle(f.caption);
    // Panel value 3 gives 2, which is picCommon. Value 0 gives -1, so the loop hides all the
    // panels and the window keeps its size.
    const int shown = static_cast<int>(f.panel) - 1;
    for (int i = 0; i < static_cast<int>(panels_.size()); ++i) {
        QFrame* panel = panels_[static_cast<std::size_t>(i)];
        panel->setVisible(i == shown);
        // Only a QDialog routes Enter to its default button, and this is a plain QWidget, so
        // keyPressEvent looks up the same button and clicks it.
        okButtons_[static_cast<std::size_t>(i)]->setDefault(i == shown);
    }
    if (shown >= 0) {
        panels_[static_cast<std::size_t>(shown)]->setGeometry(0, 0, px(f.panelWidth), px(Sizes::PanelHeight));
        setFixedSize(px(f.windowWidth), px(Sizes::PanelHeight));
    }

    txtQty_->setVisible(f.qtyBoxShown);
    comLotQty_->setVisible(!f.qtyBoxShown);
    setText(txtQty_, f.txtQty);
    {
        const QSignalBlocker block(comLotQty_);
        QStringList current;
        for (int i = 0; i < comLotQty_->count(); ++i) current << comLotQty_->itemText(i);
        // The list is rebuilt only when its items differ. Filling an empty combo selects its first
        // row, so the index has to be set after this block.
        if (current != f.lotItems) {
            comLotQty_->clear();
            comLotQty_->addItems(f.lotItems);
        }
    }
    setIndex(comLotQty_, f.lotIndex);

    setIndex(cboPriceType_, f.priceType);
    setText(txtPrice_, f.txtPrice);
    txtPrice_->setToolTip(f.txtPriceTip);
    // Only the base colour of a copied palette changes, so the box keeps its other colours.
    QPalette palette = txtPrice_->palette();
    palette.setColor(QPalette::Base, grid::toQColor(static_cast<grid::Colour>(f.txtPriceBack)));
    txtPrice_->setPalette(palette);

    setText(txtCommonValue_, f.txtCommonValue);
    comOrderDirections_->setVisible(f.directionsShown);
    txtCommonValue_->setVisible(!f.directionsShown);
    setIndex(comOrderDirections_, f.directionIndex);

    setText(txtTgtPrice_, f.txtTgtPrice);
    setText(txtSLPrice_, f.txtSLPrice);
    txtTgtPrice_->setToolTip(f.txtTgtPriceTip);
    txtSLPrice_->setToolTip(f.txtSLPriceTip);

    setIndex(comYesOrNo_, f.yesNoIndex);

    comIncrmntPattern_->setVisible(f.patternListShown);
    comIncrmntTyp_->setVisible(!f.patternListShown);
    setIndex(comIncrmntTyp_, f.incrementTypeIndex);
    setIndex(comIncrmntPattern_, f.patternIndex);
    // The OK button follows the list that is shown. With the pattern list it starts at
    // kPatternListWidth plus the gap and ends exactly at Sizes::IncrementPatterns.
    const int listWidth = f.patternListShown ? kPatternListWidth : kTypeListWidth;
    place(cmdIncrmnt(), listWidth + Sizes::OkGap, kOkWidth);
}

// Selecting the whole text lets the first typed digit replace the old value. The quantity and
// common panels test the same flags as pushForm, so the focus does not go to a hidden box; panels
// without a case leave the focus where it is.
void FrmNotes::focusEntryControl() {
    auto focusBox = [](QLineEdit* box) {
        box->setFocus();
        box->selectAll();
    };
    switch (rules_.form().panel) {
        case CellEditorPanel::Quantity:
            if (rules_.form().qtyBoxShown)
                focusBox(txtQty_);
            else
                comLotQty_->setFocus();
            break;
        case CellEditorPanel::TargetStopLoss:
            focusBox(txtPrice_);
            break;
        case CellEditorPanel::Common:
            if (!rules_.form().directionsShown) focusBox(txtCommonValue_);
            break;
        case CellEditorPanel::SLManagement:
            focusBox(txtTgtPrice_);
            break;
        default:
            break;
    }
}

// Keys arrive here when the focused control has not used them up. Enter clicks the OK button,
// which runs its rule before click returns, and then hides the window whatever the rule decided. A
// mouse click on OK differs: it keeps the window open while the rule leaves the form visible.
void FrmNotes::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        rules_.Escape();
        hide();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter applies the shown panel (its OK is the default button); the window then hides.
        if (QPushButton* ok = defaultButton(); ok != nullptr) ok->click();
        rules_.Hide();
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Gaining activation moves the focus to the entry control of the current panel. Losing it closes
// the editor only while the window is still visible, so one that is already hidden does not run
// the Hide rule again.
void FrmNotes::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
        focusEntryControl();
    } else if (isVisible()) {
        // Clicking anywhere outside closes the editor without applying.
        rules_.Hide();
        hide();
    }
}

bool FrmNotes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Of the typed characters only digits and "." reach the value boxes. The editing keys a
        // text box takes pass: those without text (arrows, Home), control characters (Backspace,
        // Delete) and the shortcuts held with Ctrl, Alt or Meta (select all, copy, paste, undo).
        const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Returning true swallows the key: "a" stops here, while "7" and Ctrl+V go on to the box.
        // Enter and Escape carry control characters, which are not printable, so they pass as well
        // and can still reach keyPressEvent.
        if (text.size() == 1 && text.front().isPrint() && !shortcut &&
            !views::CellEditor::AcceptsValueChar(text.front()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zentor
