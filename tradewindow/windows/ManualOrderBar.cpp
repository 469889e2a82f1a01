/*
 * Shows one order at a time in a small read-only bar and lets the user submit or drop it. A
 * request first goes through the rules object, which accepts or refuses it and supplies the texts,
 * caption and colour that are painted into the widgets. Submitting and cancelling go back to the
 * same rules object, so the widgets only display the order and never feed it. Modifying an order
 * blocks the caller until the bar closes, while other modes leave the bar open and return at once.
 */
#include "tradewindow/windows/ManualOrderBar.h"

#include "platform/BasicError.h"
#include "platform/grid/GridColor.h"
#include "tradewindow/views/TradeCommands.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentor {

namespace {
// The name becomes the box's object name, which is the key that box() searches by.
struct BoxDesign {
    const char* label;
    const char* name;
};
// The order here fixes both the place on the bar and the text shown: show() fills the boxes by
// index, so its texts array must be reordered together with this table.
constexpr BoxDesign kBoxes[15] = {
    {"Exchg-Seg:", "txtExchange"},
    {"Inst Name:", "txtInstName"},
    {"Symbol:", "txtSymbol"},
    {"ExpiryDate:", "txtExpiryDate"},
    {"Opt.Type:", "txtOptionType"},
    {"Strike Price:", "txtStrikePrice"},
    {"Pro/Cli:", "txtProCli"},
    {"Validity:", "txtValidity"},
    {"Order No:", "txtOrderNo"},
    {"Qty:", "txtQty"},
    {"Price:", "txtPrice"},
    {"Order Type:", "txtOrderType"},
    {"Prod Type:", "txtProdType"},
    {"Client Id:", "txtClientId"},
    {"Client Name:", "txtClientName"},
};
constexpr int kFirstRowBoxes = 9;
// Sizes are given in twips and divided down to pixels: 12720 / 15 = 848 wide and 1605 / 15 = 107
// high.
constexpr int kTwipsPerPixel = 15;
constexpr std::int32_t kDesignColour = 255;  // red until a mode colour applies
}  // namespace

// The rules object is built from the services_ member because the parameter has already been moved
// from, so services_ must be declared before rules_ in the class.
FrmOrderEntry::FrmOrderEntry(FrmOrderEntryServices services, QWidget* owner)
    : QDialog(owner,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      services_(std::move(services)),
      rules_(services_.tm, services_.orders) {
    setObjectName(QStringLiteral("FrmOrderEntry"));
    setWindowTitle(QStringLiteral("Order Entry"));
    setFont(QFont(QStringLiteral("Calibri"), 10));
    setFixedSize(12720 / kTwipsPerPixel, 1605 / kTwipsPerPixel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    frame_ = new QFrame(this);
    frame_->setObjectName(QStringLiteral("Frame1"));
    frame_->setAutoFillBackground(true);
    outer->addWidget(frame_);
    auto* grid = new QGridLayout(frame_);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(0);
    for (int i = 0; i < 15; ++i) {
        // Labels take grid rows 0 and 2, with each box in the row below its label. Index 8 lands
        // in row 0, column 8; index 9 starts the second line at row 2, column 0.
        const int row = i < kFirstRowBoxes ? 0 : 2;
        const int col = i < kFirstRowBoxes ? i : i - kFirstRowBoxes;
        labels_[static_cast<std::size_t>(i)] = new QLabel(QString::fromLatin1(kBoxes[i].label), frame_);
        labels_[static_cast<std::size_t>(i)]->setAutoFillBackground(true);
        auto* box = new QLineEdit(frame_);
        box->setObjectName(QString::fromLatin1(kBoxes[i].name));
        box->setReadOnly(true);
        boxes_[static_cast<std::size_t>(i)] = box;
        grid->addWidget(labels_[static_cast<std::size_t>(i)], row, col);
        grid->addWidget(box, row + 1, col);
    }
    submit_ = new QPushButton(QStringLiteral("&Submit"), frame_);
    submit_->setObjectName(QStringLiteral("CmdPlaceOrder"));
    submit_->setDefault(true);
    submit_->setAutoDefault(true);
    // The second line of boxes ends at column 5, so the button can span columns 7 and 8 beside
    // them.
    grid->addWidget(submit_, 3, kFirstRowBoxes - 2, 1, 2);
    connect(submit_, &QPushButton::clicked, this, &FrmOrderEntry::CmdPlaceOrder_Click);
    applyColour(kDesignColour);
}

// Returns null when no box has that name; the match is case-sensitive.
QLineEdit* FrmOrderEntry::box(const QString& name) const {
    for (QLineEdit* b : boxes_)
        if (b->objectName() == name) return b;
    return nullptr;
}

// Only the palette's Window role changes, which shows on the frame and labels because they fill
// their own background. The boxes keep their colours.
void FrmOrderEntry::applyColour(std::int32_t colour) {
    const QColor c = grid::toQColor(static_cast<grid::Colour>(colour));
    const auto paint = [&](QWidget* w) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, c);
        w->setPalette(p);
    };
    paint(frame_);
    for (QLabel* l : labels_) paint(l);
}

// Fills and places the bar without making it visible. It hides the base class's show(), hence the
// qualified QDialog::show() in RequestOrder.
void FrmOrderEntry::show(const OrderBarContent& content) {
    // Each request starts from the designed look; the mode's caption and colour replace it.
    setWindowTitle(content.caption);
    submit_->setText(content.buttonCaption);
    applyColour(content.colour);
    const QString texts[15] = {content.exchange,   content.instName,    content.symbol,    content.expiry,
                               content.optionType, content.strikePrice, content.proCli,    content.validity,
                               content.orderNo,    content.qty,         content.price,     content.orderType,
                               content.prodType,   content.clientId,    content.clientName};
    for (int i = 0; i < 15; ++i) boxes_[static_cast<std::size_t>(i)]->setText(texts[i]);
    if (parentWidget()) {
        const QRect owner = parentWidget()->frameGeometry();
        // With an owner centred at (960, 540), the 848 by 107 bar has its own centre at (423, 53)
        // and moves to (537, 487).
        move(owner.center() - rect().center());
    }
}

// True means a modification was confirmed. False covers a refused request, a dropped modification
// and every non-modal order, even though that bar is now open.
bool FrmOrderEntry::RequestOrder(std::int32_t cScripCode, const QString& cOrderType,
                                 const QString& ParentForm, std::int32_t oMode, const QString& oEditName,
                                 double oEditPrice) {
    if (!rules_.Request(cScripCode, cOrderType, ParentForm, oMode, oEditName, oEditPrice)) return false;
    show(rules_.Content());
    if (oMode == OrderBarModes::ModifyOrder) {
        setWindowModality(Qt::ApplicationModal);
        exec();
        return rules_.OrderConfirmed;
    }
    setWindowModality(Qt::NonModal);
    QDialog::show();
    raise();
    // The keys go to the bar at once: Enter submits and Esc drops the order without a click first,
    // whichever window the trader pressed F1 or F2 in.
    activateWindow();
    submit_->setFocus();
    return false;
}

void FrmOrderEntry::CmdPlaceOrder_Click() {
    try {
        // The bar stays open with its contents when Submit returns false or throws a BasicError.
        if (rules_.Submit()) accept();
    } catch (const BasicError& e) {
        if (services_.showError) services_.showError(e.description(), QString::number(e.number()));
    }
}

// Every way of closing: the bar hides and gives the focus back to the window that opened it; a
// chart gets none.
void FrmOrderEntry::done(int result) {
    // Anything but acceptance cancels the request first, so a modal caller reads OrderConfirmed
    // only after the rules have been told.
    if (result != QDialog::Accepted) rules_.Cancel();
    QDialog::done(result);
    const QString tag = rules_.Tag;
    if (services_.focusWindow &&
        (tag == QLatin1String("FrmMarketWatch") || tag == QLatin1String("FrmTradeManager"))) {
        services_.focusWindow(tag);
    }
}

}  // namespace zentor
