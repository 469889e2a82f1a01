#pragma once

// The in-cell editor of the trade-manager grid ("Notes"): a small tool window over the clicked
// cell with six panels, of which the prepared key shows one. Every rule lives in
// views::CellEditor; this window copies the controls into the editor's form before a rule runs and
// shows the form again afterwards. One instance is reused for the program run; OK, Escape, Enter
// and losing activation hide it.

#include "tradewindow/views/CellEditor.h"

#include <QWidget>
#include <array>
#include <cstdint>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace zentor {

class FrmNotes final : public QWidget {
    Q_OBJECT
public:
    // `qtyInLots` is the program-wide quantities-in-lots switch; `grid` receives the OK's cell text.
    FrmNotes(const TradeManagerServices& services, const std::int16_t& qtyInLots, views::CellEditorGrid& grid,
             QWidget* parent = nullptr);
    ~FrmNotes() override;

    // The hidden labels, the tag and the rest of the editor's state.
    views::CellEditorForm& form() { return rules_.form(); }
    views::CellEditor& rules() { return rules_; }

    // Arranges the panel of `key` and loads the entry named by lblTmCode; neither moves nor shows.
    void Form_Types(const QString& key);

    // Controls by their design names.
    QFrame* picQty() const { return panels_[0]; }
    QFrame* picTGT_SL() const { return panels_[1]; }
    QFrame* picCommon() const { return panels_[2]; }
    QFrame* picSLMngnt() const { return panels_[3]; }
    QFrame* picYesOrNo() const { return panels_[4]; }
    QFrame* picIncrmnt() const { return panels_[5]; }
    QLineEdit* txtQty() const { return txtQty_; }
    QComboBox* comLotQty() const { return comLotQty_; }
    QComboBox* cboPriceType() const { return cboPriceType_; }
    QLineEdit* txtPrice() const { return txtPrice_; }
    QLineEdit* TxtCommonValue() const { return txtCommonValue_; }
    QComboBox* comOrderDirections() const { return comOrderDirections_; }
    QLineEdit* txtTgtPrice() const { return txtTgtPrice_; }
    QLineEdit* txtSLPrice() const { return txtSLPrice_; }
    QComboBox* comYesOrNo() const { return comYesOrNo_; }
    QComboBox* ComIncrmntTyp() const { return comIncrmntTyp_; }
    QComboBox* ComIncrmntPattern() const { return comIncrmntPattern_; }
    QPushButton* cmdQty() const { return okButtons_[0]; }
    QPushButton* cmdPrice() const { return okButtons_[1]; }
    QPushButton* cmdCommon() const { return okButtons_[2]; }
    QPushButton* cmdSLMngnt() const { return okButtons_[3]; }
    QPushButton* cmdYesOrNo() const { return okButtons_[4]; }
    QPushButton* cmdIncrmnt() const { return okButtons_[5]; }
    // The OK button of the shown panel (the default button); null when no panel is shown.
    QPushButton* defaultButton() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    // Controls into the form, and the form into the controls.
    void pullForm();
    void pushForm();
    // Runs a rule between a pull and a push; hides when the rule hid the editor.
    template <typename Rule>
    void run(Rule rule);
    void focusEntryControl();

    views::CellEditor rules_;
    std::array<QFrame*, 6> panels_{};
    std::array<QPushButton*, 6> okButtons_{};
    QLineEdit* txtQty_ = nullptr;
    QComboBox* comLotQty_ = nullptr;
    QComboBox* cboPriceType_ = nullptr;
    QLineEdit* txtPrice_ = nullptr;
    QLineEdit* txtCommonValue_ = nullptr;
    QComboBox* comOrderDirections_ = nullptr;
    QLineEdit* txtTgtPrice_ = nullptr;
    QLineEdit* txtSLPrice_ = nullptr;
    QComboBox* comYesOrNo_ = nullptr;
    QComboBox* comIncrmntTyp_ = nullptr;
    QComboBox* comIncrmntPattern_ = nullptr;
};

}  // namespace zentor
