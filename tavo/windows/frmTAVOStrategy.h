#pragma once

// The portfolio entry dialog ("TAVO - Options Spread"): the trader chooses the underlying, the
// moneyness and strike offset, the strike process type, the pattern and its increment table, the
// stage-pause rules, the stage interval and the order side; "&Add" appends the portfolio (not
// started) when the choices pass the checks, and the dialog stays open for the next one. "&Cancel"
// hides it, keeping the choices.
//
// Every control mirrors a member of the headless TAVOEntryForm (tavo/TAVOPortfolioEntry.h), which
// holds the rules; the dialog only moves the trader's choices into it and shows its state.

#include "tavo/TAVOPortfolioEntry.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zentor {

class BlockingFetch;
struct TAVOServices;

// The custom message box (prompt, title, icon 0-4, button captions): the number of the button
// pressed, from 1; 0 when closed another way.
using TAVOMsgCstm = std::function<int(const QString& prompt, const QString& title, int icon, const QStringList& buttons)>;

struct frmTAVOStrategyServices {
    const TAVOServices& tavo;
    BlockingFetch& fetch;  // the increment tables' download when none has succeeded yet
    std::function<QString()> serverBaseUrl;
    TAVOMsgCstm msgCstm;
    std::function<void()> focusMainWindow;
};

class frmTAVOStrategy final : public QDialog {
    Q_OBJECT
public:
    static QString WindowName() { return QStringLiteral("frmTAVOStrategy"); }

    // The dialog's load: the increment tables are synchronised first when none are loaded.
    frmTAVOStrategy(frmTAVOStrategyServices services, QWidget* owner);
    ~frmTAVOStrategy() override;

    TAVOEntryForm& form() { return form_; }
    // Shows the form's state in the controls.
    void ShowForm();

    void cmdTAVOAdd_Click();
    void cmdTAVOCancel_Click();

    QComboBox* combo(const QString& name) const;
    QLineEdit* box(const QString& name) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chosen(const QString& name, int index);
    void showNotice(const TAVOEntryNotice& notice);

    frmTAVOStrategyServices s_;
    TAVOEntryForm form_;
};

}  // namespace zentor
