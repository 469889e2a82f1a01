#pragma once

// The manual order bar ("Order Entry", FrmOrderEntry): one line of read-only boxes in which the
// trader confirms one order for a scrip with a trade-manager entry. Enter or "&Submit" hands it to
// the order pipeline, Escape drops it. In the modify mode it blocks its caller and only confirms a
// new target or stop-loss price. Its rules are tradewindow/views/ManualOrder.h; this is the window.
// One instance serves every caller: a new request refills and re-shows it.

#include "tradewindow/views/ManualOrder.h"

#include <QDialog>
#include <array>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zentor {

class OrderPort;
struct TradeManagerServices;

struct FrmOrderEntryServices {
    const TradeManagerServices& tm;
    OrderPort& orders;
    // Gives the keyboard focus back to the window of that name when the bar closes
    // ("FrmMarketWatch", "FrmTradeManager"); empty: nothing.
    std::function<void(const QString& windowName)> focusWindow;
    // An unexpected failure of a submit: a message box with the stop icon (text, title).
    std::function<void(const QString& text, const QString& title)> showError;
};

class FrmOrderEntry final : public QDialog {
    Q_OBJECT
public:
    // `owner`: the main window, over which the bar is centred.
    FrmOrderEntry(FrmOrderEntryServices services, QWidget* owner = nullptr);

    // FrmOrderEntry.RequestOrder. Modes 0 to 2 show the bar without blocking and return false at
    // once; mode 3 blocks until the bar closes and returns whether the trader pressed "&Modify".
    // A request that cannot be served shows nothing (the refusal is logged). A scrip number
    // outside the symbol store fails to the caller.
    bool RequestOrder(std::int32_t cScripCode, const QString& cOrderType, const QString& ParentForm,
                      std::int32_t oMode, const QString& oEditName, double oEditPrice);

    const ManualOrder& rules() const { return rules_; }
    QPushButton* CmdPlaceOrder() const { return submit_; }
    QFrame* frame() const { return frame_; }
    // The boxes in the order of the layout (txtExchange ... txtClientName).
    const std::array<QLineEdit*, 15>& boxes() const { return boxes_; }
    QLineEdit* box(const QString& name) const;

    // Submit (the button or Enter).
    void CmdPlaceOrder_Click();

protected:
    void done(int result) override;

private:
    void show(const OrderBarContent& content);
    void applyColour(std::int32_t colour);

    FrmOrderEntryServices services_;
    ManualOrder rules_;
    QFrame* frame_ = nullptr;
    QPushButton* submit_ = nullptr;
    std::array<QLabel*, 15> labels_{};
    std::array<QLineEdit*, 15> boxes_{};
};

}  // namespace zentor
