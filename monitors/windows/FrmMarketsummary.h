#pragma once

#include <QWidget>
#include <functional>

namespace zentor {

// The market summary pane ("Market summary"): a pane with no behaviour of its own beyond its
// docking events.
class FrmMarketsummary : public QWidget {
    Q_OBJECT
public:
    static QString WindowName() { return QStringLiteral("FrmMarketsummary"); }
    explicit FrmMarketsummary(QWidget* parent = nullptr);
    std::function<void(bool checked)> setMenuCheck;
    void FDPane1_OnShown();
    void FDPane1_OnHidden();
};

}  // namespace zentor
