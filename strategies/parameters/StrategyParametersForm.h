#pragma once

// The controls of the strategy parameters dialog without the dialog: every frame's text boxes,
// lists, check boxes, option buttons, time pickers, colour pickers, labels and buttons by their
// design names, with the state the widgets show (text, choice, enabled, visible, caption, tooltip).
// The frames' rules work on this form and the Qt dialog only mirrors it, so every rule runs the
// same way in the program and in the headless tests.
//
// It is also the face that the strategy parameter files (settings_store/StrategyParameterFiles)
// fill and read: one key table per frame serves the files and the dialog. Setting a value from code
// runs the control's click rule as a trader's choice would, when the value changes:
// - a list runs its rule when its choice changes (position or text);
// - a check box when its state changes; an option button when it becomes chosen (it clears the
//   other buttons of its group);
// - a text box runs its change rule when its text changes.
// Values the real controls refuse are refused here too: a list position outside -1 to count - 1 or
// a check state outside 0 to 2 throws BasicError 380, a list text that is no entry 383.

#include "platform/DateTime.h"
#include "settings_store/StrategyParameterFiles.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace zentor::params {

enum class ControlKind { Frame, Label, TextBox, List, CheckBox, Option, Time, Colour, Button, Picture };

// Keys a text box lets through: any key, the decimal keys (digits, "." and backspace) or the digits.
enum class KeyFilter { Any, Decimal, Digits };

struct DialogControl {
    QString name;  // design name; a member of a control array carries "(n)": "txtOptionsType(1)"
    ControlKind kind = ControlKind::Label;
    QString frame;  // the frame that holds it; empty for a frame
    int row = 0;    // the row of the frame it stands on (the widgets lay the rows out top down)
    QString caption;
    QString text;
    QStringList entries;
    int index = -1;  // a list's choice (-1 none)
    int check = 0;   // a check box's state: 0 clear, 1 ticked, 2 greyed
    bool chosen = false;
    QString group;  // the option buttons that exclude each other
    dt::OleDate time = 0;
    QString timeFormat;  // "hh:mm tt", "mm:ss"
    std::int32_t colour = 0;
    std::int32_t defaultColour = 0;
    bool enabled = true;
    bool visible = true;
    bool locked = false;  // a read-only text box
    QString tooltip;
    KeyFilter filter = KeyFilter::Any;
    QString remembered;  // a text box's remembered text (the Open Fire entry boxes)
};

class StrategyParametersForm final : public StrategyParameterControls {
public:
    StrategyParametersForm() = default;
    StrategyParametersForm(const StrategyParametersForm&) = delete;
    StrategyParametersForm& operator=(const StrategyParametersForm&) = delete;

    // ---- Building (the frames add their controls once)
    DialogControl& add(DialogControl control);
    void onClick(const QString& name, std::function<void()> rule);
    void onChange(const QString& name, std::function<void()> rule);

    // ---- The controls
    bool has(const QString& name) const;
    const DialogControl& at(const QString& name) const;
    // In the order they were added.
    const std::vector<QString>& names() const { return order_; }
    // The controls of one frame, in order.
    std::vector<const DialogControl*> frameControls(const QString& frame) const;

    // ---- StrategyParameterControls: values set from code run the rules
    int listIndex(const QString& control) const override;
    void setListIndex(const QString& control, int index) override;
    QString listText(const QString& control) const override;
    void setListText(const QString& control, const QString& text) override;
    int checkValue(const QString& control) const override;
    void setCheckValue(const QString& control, int value) override;
    bool optionValue(const QString& control) const override;
    void setOptionValue(const QString& control, bool chosen) override;
    QString text(const QString& control) const override;
    void setText(const QString& control, const QString& text) override;
    dt::OleDate time(const QString& control) const override;
    void setTime(const QString& control, dt::OleDate value) override;
    std::int32_t color(const QString& control) const override;
    std::int32_t defaultColor(const QString& control) const override;
    void setColor(const QString& control, std::int32_t value) override;

    // ---- State that runs no rule
    bool ticked(const QString& control) const { return checkValue(control) == 1; }
    void setEnabled(const QString& control, bool enabled);
    void setVisible(const QString& control, bool visible);
    void setCaption(const QString& control, const QString& caption);
    void setTooltip(const QString& control, const QString& tooltip);
    void setLocked(const QString& control, bool locked);
    void setEntries(const QString& control, const QStringList& entries);  // clears the choice
    void setRemembered(const QString& control, const QString& text);
    void setVisibleFrame(const QString& frame);  // shows one frame, hides the others
    const QString& visibleFrame() const { return visibleFrame_; }

    // Runs a control's click rule on its current value.
    void click(const QString& control);
    // Whether a key typed into a text box is kept (its filter); other controls keep every key.
    bool acceptsKey(const QString& control, QChar key) const;

    // Where the rules last asked the input focus to go, and the button Enter presses.
    QString focusRequest;
    QString defaultButton;

private:
    DialogControl& mut(const QString& name);
    void run(const std::map<QString, std::function<void()>>& rules, const QString& name);

    std::map<QString, DialogControl> controls_;
    std::vector<QString> order_;
    std::map<QString, std::function<void()>> clickRules_;
    std::map<QString, std::function<void()>> changeRules_;
    QString visibleFrame_;
};

}  // namespace zentor::params
