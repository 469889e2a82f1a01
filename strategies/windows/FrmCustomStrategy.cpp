/*
 * Shows a headless parameters dialog as widgets and keeps the two in step. The constructor builds
 * a widget for the controls of all frames once, stored by control name; loading a strategy then
 * decides in the form what is visible. An edit goes into the form, and afterEdit pushes the form's
 * state back, moves the focus if asked and closes the window once the logic says it is closed. The
 * flag refreshing_ keeps widget changes made by that push from being taken for edits. Keys and
 * window activation are passed to the logic too, which decides what they do.
 */
#include "strategies/windows/FrmCustomStrategy.h"

#include "components/controls/colorpicker/ColorPicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cmath>

namespace zentor {

namespace {

using params::ControlKind;
using params::DialogControl;

// Turns the day fraction into milliseconds: 0.5 gives 43200000, which is noon. A fraction that
// rounds up to the full 86400000 wraps to midnight, because QTime has no valid time for that
// count.
QTime toQTime(dt::OleDate value) {
    const double fraction = dt::timePart(value);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(std::lround(fraction * 86400000.0)) % 86400000);
}

// The reverse way, with no date part: 09:30 is 34200000 ms and gives about 0.3958.
dt::OleDate fromQTime(const QTime& time) { return time.msecsSinceStartOfDay() / 86400000.0; }

// Qt does not know "tt" as the AM/PM mark; "AP" takes its place and also switches "hh" to the
// 12-hour clock. Other formats pass unchanged.
QString displayFormat(const QString& format) {
    if (format == QLatin1String("hh:mm tt")) return QStringLiteral("hh:mm AP");
    return format;
}

// An ampersand marks a button's access key; a label shows it as it is.
QString labelText(const QString& caption) {
    QString text = caption;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

FrmCustomStrategy::FrmCustomStrategy(params::StrategyParametersServices services, QWidget* owner,
                                     std::shared_ptr<PaletteCommon> palettes)
    : QDialog(owner), services_(std::move(services)), palettes_(std::move(palettes)) {
    setObjectName(QStringLiteral("FrmCustomStrategy"));
    setWindowTitle(params::CustomStrategyDialog::Caption());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Calibri"));
    font.setPointSizeF(9.75);
    setFont(font);
    // The hook goes into a copy, so services_ stays without it. A second dialog is created from
    // services_ and installs a hook of its own instead of calling back into this window.
    params::StrategyParametersServices mine = services_;
    mine.openSecondDialog = [this](const QString& name) { openSecondDialog(name); };
    logic_ = std::make_unique<params::CustomStrategyDialog>(std::move(mine));
    // Must come after logic_ is set, since the widgets are made from its form.
    build();
}

FrmCustomStrategy::~FrmCustomStrategy() = default;

void FrmCustomStrategy::build() {
    auto* outer = new QVBoxLayout(this);
    // Ties the window to the layout's size hint, so it shrinks or grows as refresh hides and shows
    // frames.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    const params::StrategyParametersForm& form = logic_->form();
    for (const params::FrameRow& row : params::FrameRows()) {
        const QString frameName = QString::fromLatin1(row.frame);
        auto* box = new QGroupBox(form.at(frameName).caption, this);
        box->setObjectName(frameName);
        auto* grid = new QGridLayout(box);
        // The next free column of each grid row, starting at 0: three controls of one row land in
        // columns 0, 1 and 2 in the order the form lists them.
        std::map<int, int> columns;
        for (const DialogControl* c : form.frameControls(frameName)) {
            QWidget* widget = nullptr;
            // A copy of the name, which the handlers below capture by value and use as the key
            // into the form long after this loop has ended.
            const QString name = c->name;
            switch (c->kind) {
                case ControlKind::Label:
                    widget = new QLabel(labelText(c->caption), box);
                    break;
                case ControlKind::TextBox: {
                    auto* edit = new QLineEdit(box);
                    // The filter asks the form about typed characters by the widget's object name,
                    // which is set further down for all kinds.
                    edit->installEventFilter(this);
                    connect(edit, &QLineEdit::textEdited, this, [this, name](const QString& text) {
                        if (refreshing_) return;
                        logic_->form().setText(name, text);
                        afterEdit();
                    });
                    widget = edit;
                    break;
                }
                case ControlKind::List: {
                    auto* list = new QComboBox(box);
                    connect(list, &QComboBox::activated, this, [this, name](int index) {
                        if (refreshing_) return;
                        logic_->form().setListIndex(name, index);
                        afterEdit();
                    });
                    widget = list;
                    break;
                }
                case ControlKind::CheckBox: {
                    auto* check = new QCheckBox(c->caption, box);
                    connect(check, &QCheckBox::clicked, this, [this, name](bool ticked) {
                        if (refreshing_) return;
                        // A click stores 1 or 0; the grey state 2 can come from the form alone.
                        logic_->form().setCheckValue(name, ticked ? 1 : 0);
                        afterEdit();
                    });
                    widget = check;
                    break;
                }
                case ControlKind::Option: {
                    auto* option = new QRadioButton(c->caption, box);
                    // Qt would otherwise group all radio buttons of the box and refuse to uncheck
                    // the chosen one. The form decides which options exclude each other, and
                    // refresh shows the outcome, also when a click has just unchecked the chosen
                    // button.
                    option->setAutoExclusive(false);
                    connect(option, &QRadioButton::clicked, this, [this, name] {
                        if (refreshing_) return;
                        logic_->form().setOptionValue(name, true);
                        afterEdit();
                    });
                    widget = option;
                    break;
                }
                case ControlKind::Time: {
                    auto* time = new QTimeEdit(box);
                    time->setDisplayFormat(displayFormat(c->timeFormat));
                    // This signal also comes when refresh sets the time, so the guard is essential
                    // here: without it the value rounded to milliseconds would be written back
                    // into the form. No afterEdit follows, so the other widgets keep their state
                    // until the next refresh.
                    connect(time, &QTimeEdit::timeChanged, this, [this, name](const QTime& value) {
                        if (refreshing_) return;
                        logic_->form().setTime(name, fromQTime(value));
                    });
                    widget = time;
                    break;
                }
                case ControlKind::Colour: {
                    // The palette has closed when Click comes; a cancelled one leaves the colour.
                    auto* picker = new ColorPicker(box, palettes_);
                    picker->setFixedSize(56, ColorPicker::kNewHeight);
                    picker->setDefaultColor(static_cast<std::uint32_t>(c->defaultColour));
                    connect(picker, &ColorPicker::Click, this, [this, name, picker] {
                        if (refreshing_) return;
                        const auto chosen = static_cast<std::int32_t>(picker->Color());
                        // Choosing the colour already set is no edit and leaves the form alone.
                        if (chosen == logic_->form().color(name)) return;
                        logic_->form().setColor(name, chosen);
                        afterEdit();
                    });
                    widget = picker;
                    break;
                }
                case ControlKind::Button: {
                    auto* button = new QPushButton(c->caption, box);
                    // Buttons in a QDialog are auto-default unless told otherwise and could become
                    // the default by taking the focus; here the form's defaultButton alone settles
                    // it.
                    button->setAutoDefault(false);
                    connect(button, &QPushButton::clicked, this, [this, name] {
                        // The click may close the dialog in the logic; afterEdit then ends the
                        // window.
                        logic_->clickButton(name);
                        afterEdit();
                    });
                    widget = button;
                    break;
                }
                case ControlKind::Picture: {
                    auto* picture = new QLabel(box);
                    picture->setFixedSize(89, 57);  // 1335 x 855 twips
                    picture->setAutoFillBackground(true);
                    widget = picture;
                    break;
                }
                case ControlKind::Frame:
                    break;
            }
            // A frame among a frame's controls gets no widget here, as the group boxes come from
            // the outer loop.
            if (!widget) continue;
            widget->setObjectName(name);
            // Control array elements carry their index in the name: for "opt(3)" the bracket is at
            // 3 and the size is 6, so one character from position 4 is taken, giving 3.
            const int index = name.indexOf(QLatin1Char('('));
            if (index > 0) widget->setProperty("index", name.mid(index + 1, name.size() - index - 2).toInt());
            grid->addWidget(widget, c->row, columns[c->row]++);
            // refresh casts these pointers by the control's kind without checking, so a kind must
            // keep the same widget class here and there.
            widgets_[name] = widget;
        }
        outer->addWidget(box);
        widgets_[frameName] = box;
    }
}

// An unknown name returns before any widget is touched. The size is adjusted before the move
// because centring uses the window's own rectangle, which depends on the frames now visible.
bool FrmCustomStrategy::Load(const QString& strategyName, bool popup) {
    if (!logic_->Form_Types(strategyName, popup)) return false;
    refresh();
    if (parentWidget()) {
        adjustSize();
        move(parentWidget()->geometry().center() - rect().center());
    }
    return true;
}

// True means that the dialog was shown, not that the trader applied anything; after a modal run
// the dialog's result code tells that.
bool FrmCustomStrategy::Form_Types(const QString& strategyName, bool popup) {
    if (!Load(strategyName, popup)) return false;
    if (popup) {
        show();
        raise();
        activateWindow();
    } else {
        setModal(true);
        exec();
    }
    return true;
}

void FrmCustomStrategy::refresh() {
    // Set for the whole push and cleared at the end, so a return added in between would leave the
    // handlers deaf to edits.
    refreshing_ = true;
    const params::StrategyParametersForm& form = logic_->form();
    for (const auto& [name, widget] : widgets_) {
        const DialogControl& c = form.at(name);
        widget->setVisible(c.visible);
        widget->setEnabled(c.enabled);
        widget->setToolTip(c.tooltip);
        switch (c.kind) {
            case ControlKind::Frame:
                static_cast<QGroupBox*>(widget)->setTitle(c.caption);
                break;
            case ControlKind::Label:
                static_cast<QLabel*>(widget)->setText(labelText(c.caption));
                break;
            case ControlKind::TextBox: {
                auto* edit = static_cast<QLineEdit*>(widget);
                // Setting an unchanged text would still move the cursor to the end and drop the
                // undo history, which would disturb typing since a refresh follows each keystroke.
                if (edit->text() != c.text) edit->setText(c.text);
                edit->setReadOnly(c.locked);
                break;
            }
            case ControlKind::List: {
                auto* list = static_cast<QComboBox*>(widget);
                QStringList shown;
                for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
                // The list is filled again just when its entries differ. The index is set
                // afterwards in either case, because clearing loses it; -1 shows no choice.
                if (shown != c.entries) {
                    list->clear();
                    list->addItems(c.entries);
                }
                list->setCurrentIndex(c.index);
                break;
            }
            case ControlKind::CheckBox: {
                auto* check = static_cast<QCheckBox*>(widget);
                check->setText(c.caption);
                // Three states are allowed only while the form holds the grey value, so that the
                // trader's clicks switch between ticked and unticked.
                check->setTristate(c.check == 2);
                check->setCheckState(c.check == 1 ? Qt::Checked : c.check == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
                break;
            }
            case ControlKind::Option:
                static_cast<QRadioButton*>(widget)->setChecked(c.chosen);
                break;
            case ControlKind::Time:
                static_cast<QTimeEdit*>(widget)->setTime(toQTime(c.time));
                break;
            case ControlKind::Colour: {
                auto* picker = static_cast<ColorPicker*>(widget);
                // Skips the call when the picker already shows the form's colour.
                if (picker->Color() != static_cast<std::uint32_t>(c.colour))
                    picker->setColor(static_cast<std::uint32_t>(c.colour));
                break;
            }
            case ControlKind::Button: {
                auto* button = static_cast<QPushButton*>(widget);
                button->setText(c.caption);
                button->setDefault(name == form.defaultButton);
                break;
            }
            case ControlKind::Picture:
                break;
        }
    }
    refreshing_ = false;
}

void FrmCustomStrategy::afterEdit() {
    // The refresh comes first, so that the control asked to take the focus is already visible and
    // enabled as the form wants it.
    refresh();
    params::StrategyParametersForm& form = logic_->form();
    if (!form.focusRequest.isEmpty()) {
        if (const auto it = widgets_.find(form.focusRequest); it != widgets_.end()) it->second->setFocus();
        // A request is used once; left standing, it would pull the focus back after the next edit.
        form.focusRequest.clear();
    }
    // Closing comes last, and the result is Accepted only if the logic has applied the values.
    if (logic_->closed()) done(logic_->applied() ? QDialog::Accepted : QDialog::Rejected);
}

// Escape and Enter do not reach QDialog, which would reject the dialog or click the default button
// by itself. The logic handles them, and afterEdit closes the window if that was the outcome.
void FrmCustomStrategy::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        logic_->escape();
        afterEdit();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        logic_->pressEnter();
        afterEdit();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool FrmCustomStrategy::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys without a printable character, such as arrows, Backspace and control combinations,
        // go through untouched; the form is asked about the rest.
        const bool editing = key->key() == Qt::Key_Backspace || text.isEmpty() || !text.at(0).isPrint();
        // Returning true swallows the key, so a refused character does not reach the text box.
        if (!editing && !logic_->form().acceptsKey(watched->objectName(), text.at(0))) return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool FrmCustomStrategy::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        logic_->activate();
        // Activation may change the form, so its state is shown again.
        refresh();
    } else if (event->type() == QEvent::WindowDeactivate && logic_->popup() && isVisible() &&
               !FrmOptSpreedCustomize) {
        // The second dialog of "Pair Strategy" takes the focus from a popup without closing it.
        logic_->deactivate();
        afterEdit();
    }
    return QDialog::event(event);
}

void FrmCustomStrategy::openSecondDialog(const QString& strategyName) {
    // The second dialog belongs to the main window where there is one, otherwise to this one, and
    // shares the palettes.
    auto* second = new FrmCustomStrategy(services_, parentWidget() ? parentWidget() : this, palettes_);
    second->setAttribute(Qt::WA_DeleteOnClose, true);
    // Set before the second dialog is shown, because event checks it when this popup loses the
    // activation. As a QPointer it turns null by itself once that dialog is deleted, and the popup
    // then closes on deactivation again.
    FrmOptSpreedCustomize = second;
    if (!second->Load(strategyName, false)) {
        // Without a frame for the name nothing is shown, so the delete on close would not come and
        // the dialog is deleted here.
        second->deleteLater();
        return;
    }
    if (secondDialogOpening) secondDialogOpening(*second);
    if (second) second->exec();
}

}  // namespace zentor
