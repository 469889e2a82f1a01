/*
 * Builds the standard toolbar from StandardToolbarTable and passes a click on to the hook stored
 * for that button's action. Buttons start greyed, and setAction both stores a hook and enables or
 * greys the buttons that use it. A click is resolved from position to key to action, so buttons
 * sharing an action share one hook.
 */
#include "chart/forms/FrmToolbarStandard.h"

#include "chart/forms/ToolbarPictures.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

namespace zentor {

namespace {
// The short label of each button's picture, in the table's order (separators skipped).
constexpr const char* kLabels[] = {"New", "Opn", "Sav", "Prn", "", "Evt", "Sum", "Scn", "Stg", "Act",
                                   "",    "Cht", "Pnl", "",    "Web", "Flt", "Spn", "Grp"};
}  // namespace

FrmToolbarStandard::FrmToolbarStandard(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FrmToolbarStandard"));
    setWindowTitle(QStringLiteral("Standard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolbarStandard"));
    toolbar_->setIconSize(QSize(16, 16));
    layout->addWidget(toolbar_);
    // Element 0 is a null placeholder so that positions count from 1; code walking buttons_ has to
    // skip it.
    buttons_.push_back(nullptr);
    int position = 0;
    for (const StandardToolbarTable::Button& design : StandardToolbarTable::buttons()) {
        ++position;
        const QString key = QString::fromLatin1(design.key);
        if (key.isEmpty()) {
            // Separators take a position as well, which keeps buttons_ in step with the table.
            buttons_.push_back(toolbar_->addSeparator());
            continue;
        }
        // The button shows its picture alone; its text is what the toolbar's overflow menu lists
        // when the band is too narrow for it, so it is the tool tip the trader knows it by.
        const QString toolTip = QString::fromLatin1(design.toolTip);
        // The labels hold an empty entry for a separator, so position - 1 picks the right one:
        // position 6 is "Evt", after the gap at 5. A row added to the table needs a label at the
        // same place.
        auto* action = new QAction(ToolbarLabelPicture(QString::fromLatin1(kLabels[position - 1])), toolTip, toolbar_);
        action->setObjectName(key);
        action->setProperty("Key", key);
        action->setToolTip(toolTip);
        // A disabled action does not trigger, so no click arrives before a hook is set.
        action->setEnabled(false);
        const int at = position;
        connect(action, &QAction::triggered, this, [this, at] { ToolbarStandard_ButtonClick(at); });
        toolbar_->addAction(action);
        buttons_.push_back(action);
    }
}

QAction* FrmToolbarStandard::button(int position) const {
    if (position < 1 || position >= static_cast<int>(buttons_.size())) return nullptr;
    return buttons_[static_cast<std::size_t>(position)];
}

QAction* FrmToolbarStandard::buttonByKey(const QString& key) const {
    // The null element 0 and the separators are passed over; the first matching key wins.
    for (QAction* b : buttons_)
        if (b && !b->isSeparator() && b->property("Key").toString() == key) return b;
    return nullptr;
}

void FrmToolbarStandard::setAction(StandardAction action, std::function<void()> hook) {
    // Has to be read before the move on the next line, after which the state of hook is
    // unspecified.
    const bool live = static_cast<bool>(hook);
    actions_[static_cast<std::size_t>(action)] = std::move(hook);
    int position = 0;
    for (const StandardToolbarTable::Button& design : StandardToolbarTable::buttons()) {
        ++position;
        // Separator rows are excluded by their empty key, since they carry an action value too.
        // The loop does not stop at the first match, so other buttons with the same action follow.
        if (design.key[0] != '\0' && design.action == action) button(position)->setEnabled(live);
    }
}

bool FrmToolbarStandard::hasAction(StandardAction action) const {
    return static_cast<bool>(actions_[static_cast<std::size_t>(action)]);
}

void FrmToolbarStandard::ToolbarStandard_ButtonClick(int position) {
    QAction* b = button(position);
    if (b == nullptr) return;
    const std::optional<StandardAction> action = StandardToolbarTable::actionOf(b->property("Key").toString());
    if (!action) return;
    // Copied: the hook may replace itself (a window it opens sets the toolbar's hooks).
    const std::function<void()> hook = actions_[static_cast<std::size_t>(*action)];
    // An action without a hook does nothing, which also covers a direct call for a greyed button.
    if (hook) hook();
}

void FrmToolbarStandard::FDPane1_OnHidden() {
    if (setMenuChecked) setMenuChecked(false);
}

void FrmToolbarStandard::FDPane1_OnShown() {
    if (setMenuChecked) setMenuChecked(true);
}

}  // namespace zentor
