/*
 * Holds the dialog's controls in a map by name, beside a list of the order they were added in, and
 * passes value changes on to the rules registered for them. Readers look a control up through at
 * and writers through mut, so an unknown name throws instead of creating a control. The setters of
 * lists, check boxes, option buttons and texts store the new value before they run its rule,
 * because a rule may read the form or set further controls. Controls must be added before they are
 * used, while rules may be registered earlier.
 */
#include "strategies/parameters/StrategyParametersForm.h"

#include "platform/BasicError.h"

namespace zentor::params {

namespace {

BasicError invalidValue() { return BasicError(380, QStringLiteral("Invalid property value")); }

}  // namespace

// A name added again replaces its control but keeps its first place in the order. The returned
// reference stays valid while further controls are added, since std::map does not move its
// elements.
DialogControl& StrategyParametersForm::add(DialogControl control) {
    // Copied before the move below, which may leave control.name empty.
    const QString name = control.name;
    if (!controls_.contains(name)) order_.push_back(name);
    controls_[name] = std::move(control);
    return controls_[name];
}

// The name is not checked against the controls, and a second rule for the same name replaces the
// first.
void StrategyParametersForm::onClick(const QString& name, std::function<void()> rule) {
    clickRules_[name] = std::move(rule);
}

void StrategyParametersForm::onChange(const QString& name, std::function<void()> rule) {
    changeRules_[name] = std::move(rule);
}

bool StrategyParametersForm::has(const QString& name) const { return controls_.contains(name); }

const DialogControl& StrategyParametersForm::at(const QString& name) const {
    const auto it = controls_.find(name);
    if (it == controls_.end()) throw BasicError(424, QStringLiteral("Object required: ") + name);
    return it->second;
}

// Reuses the lookup and the error of at. Casting const away is allowed because mut itself runs on
// a non-const form.
DialogControl& StrategyParametersForm::mut(const QString& name) {
    return const_cast<DialogControl&>(static_cast<const StrategyParametersForm*>(this)->at(name));
}

// The pointers lead into controls_, so they show later changes and must not outlive the form.
std::vector<const DialogControl*> StrategyParametersForm::frameControls(const QString& frame) const {
    std::vector<const DialogControl*> out;
    for (const QString& name : order_) {
        const DialogControl& c = controls_.at(name);
        if (c.frame == frame) out.push_back(&c);
    }
    return out;
}

void StrategyParametersForm::run(const std::map<QString, std::function<void()>>& rules, const QString& name) {
    const auto it = rules.find(name);
    // A control without a rule is passed over, and so is an empty rule, since calling an empty
    // std::function throws.
    if (it != rules.end() && it->second) it->second();
}

int StrategyParametersForm::listIndex(const QString& control) const { return at(control).index; }

void StrategyParametersForm::setListIndex(const QString& control, int index) {
    DialogControl& c = mut(control);
    if (index < -1 || index >= c.entries.size()) throw invalidValue();
    // Setting the present position again ends here, which also stops a rule that sets its own list
    // to the same choice from recursing.
    if (c.index == index) return;
    c.index = index;
    // Clearing the choice with -1 is stored but runs no rule.
    if (index >= 0) run(clickRules_, control);
}

QString StrategyParametersForm::listText(const QString& control) const {
    const DialogControl& c = at(control);
    return c.index < 0 ? QString() : c.entries[c.index];
}

void StrategyParametersForm::setListText(const QString& control, const QString& text) {
    DialogControl& c = mut(control);
    if (text.isEmpty()) {
        c.index = -1;
        return;
    }
    // The first exact, case-sensitive match counts: with the entries A, B, B the text B gives
    // position 1.
    const auto i = c.entries.indexOf(text);
    if (i < 0) throw BasicError(383, QStringLiteral("'Text' property is read-only"));
    setListIndex(control, static_cast<int>(i));
}

int StrategyParametersForm::checkValue(const QString& control) const { return at(control).check; }

void StrategyParametersForm::setCheckValue(const QString& control, int value) {
    if (value < 0 || value > 2) throw invalidValue();
    DialogControl& c = mut(control);
    if (c.check == value) return;
    c.check = value;
    run(clickRules_, control);
}

bool StrategyParametersForm::optionValue(const QString& control) const { return at(control).chosen; }

void StrategyParametersForm::setOptionValue(const QString& control, bool chosen) {
    DialogControl& c = mut(control);
    if (c.chosen == chosen) return;
    c.chosen = chosen;
    if (!chosen) return;
    // The others are cleared before the rule runs, so it sees the new choice alone in its group.
    // They are written directly, so their own rules stay silent. Option buttons with an empty
    // group name count as one group.
    for (auto& [name, other] : controls_) {
        if (name != control && other.kind == ControlKind::Option && other.group == c.group) other.chosen = false;
    }
    run(clickRules_, control);
}

QString StrategyParametersForm::text(const QString& control) const { return at(control).text; }

void StrategyParametersForm::setText(const QString& control, const QString& text) {
    DialogControl& c = mut(control);
    if (c.text == text) return;
    c.text = text;
    run(changeRules_, control);
}

dt::OleDate StrategyParametersForm::time(const QString& control) const { return at(control).time; }

void StrategyParametersForm::setTime(const QString& control, dt::OleDate value) { mut(control).time = value; }

std::int32_t StrategyParametersForm::color(const QString& control) const { return at(control).colour; }

std::int32_t StrategyParametersForm::defaultColor(const QString& control) const {
    return at(control).defaultColour;
}

void StrategyParametersForm::setColor(const QString& control, std::int32_t value) { mut(control).colour = value; }

void StrategyParametersForm::setEnabled(const QString& control, bool enabled) { mut(control).enabled = enabled; }
void StrategyParametersForm::setVisible(const QString& control, bool visible) { mut(control).visible = visible; }
void StrategyParametersForm::setCaption(const QString& control, const QString& caption) {
    mut(control).caption = caption;
}
void StrategyParametersForm::setTooltip(const QString& control, const QString& tooltip) {
    mut(control).tooltip = tooltip;
}
void StrategyParametersForm::setLocked(const QString& control, bool locked) { mut(control).locked = locked; }
void StrategyParametersForm::setEntries(const QString& control, const QStringList& entries) {
    DialogControl& c = mut(control);
    c.entries = entries;
    // With the choice cleared, a later setListIndex to position 0 counts as a change and runs the
    // rule even if position 0 was chosen before.
    c.index = -1;
}
void StrategyParametersForm::setRemembered(const QString& control, const QString& text) {
    mut(control).remembered = text;
}

// A name that matches no frame hides every frame and is still recorded in visibleFrame_.
void StrategyParametersForm::setVisibleFrame(const QString& frame) {
    for (auto& [name, c] : controls_) {
        if (c.kind == ControlKind::Frame) c.visible = name == frame;
    }
    visibleFrame_ = frame;
}

void StrategyParametersForm::click(const QString& control) {
    // Called only for its exception: run would pass over an unknown name silently.
    at(control);
    run(clickRules_, control);
}

bool StrategyParametersForm::acceptsKey(const QString& control, QChar key) const {
    const DialogControl& c = at(control);
    if (c.kind != ControlKind::TextBox) return true;
    // Compares with the ASCII range, as QChar::isDigit would also take the digits of other
    // scripts.
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    const bool backspace = key == QChar(8);
    switch (c.filter) {
        case KeyFilter::Any:
            return true;
        case KeyFilter::Decimal:
            return digit || backspace || key == QLatin1Char('.');
        case KeyFilter::Digits:
            return digit || backspace;
    }
    return true;
}

}  // namespace zentor::params
