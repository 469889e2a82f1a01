/*
 * Runs the modal window that offers a program version with its release notes. The constructor
 * builds the controls, fills them from UpdateCheck and switches the menu's update check off; the
 * destructor switches it on again. ShowModal is the driver: it runs the dialog, and once a click
 * handler has ended that run it looks at upgradeRequested_ to decide whether to call the upgrade
 * hook. shell_.AppHalted is set by the Update click and cleared again if the upgrade does not
 * start.
 */
#include "account/windows/FrmAutoUpdate.h"

#include "account/AccountPrompts.h"
#include "base/EventLog.h"
#include "base/ShellState.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zentor {

FrmAutoUpdate::FrmAutoUpdate(UpdateCheck& check, AccountPrompts& prompts, EventLog& eventLog,
                             ShellState& shell, AutoUpdateHooks hooks, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      check_(check),
      prompts_(prompts),
      eventLog_(eventLog),
      shell_(shell),
      hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("FrmAutoUpdate"));
    setWindowTitle(QStringLiteral("Installation or Upgrade"));
    setFont(QFont(QStringLiteral("Calibri"), 10));

    lblTitileMessage_ = new QLabel(this);
    lblTitileMessage_->setObjectName(QStringLiteral("lblTitileMessage"));
    lblTitileMessage_->setFont(QFont(QStringLiteral("Calibri"), 12, QFont::Bold));
    lblDetailsMessage_ = new QLabel(this);
    lblDetailsMessage_->setObjectName(QStringLiteral("lblDetailsMessage"));
    lblDetailsMessage_->setWordWrap(true);
    label4_ = new QLabel(QStringLiteral("Would you like to download it now?"), this);
    label4_->setObjectName(QStringLiteral("Label4"));
    auto* label5 = new QLabel(QStringLiteral("Release Notes:"), this);
    label5->setObjectName(QStringLiteral("Label5"));
    QFont bold = label5->font();
    bold.setBold(true);
    label5->setFont(bold);
    txtUpdateDetails_ = new QPlainTextEdit(this);
    txtUpdateDetails_->setObjectName(QStringLiteral("txtUpdateDetails"));
    txtUpdateDetails_->setReadOnly(true);
    txtUpdateDetails_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("imgProductIcon"));

    auto* skip = new QPushButton(QStringLiteral("&Skip This Version"), this);
    skip->setObjectName(QStringLiteral("CmdRemindMeLater_0"));
    skip->setToolTip(QStringLiteral("Skip update. (Note: Please finish this update as soon as possible)"));
    auto* later = new QPushButton(QStringLiteral("&Remind Me Later"), this);
    later->setObjectName(QStringLiteral("CmdRemindMeLater_1"));
    later->setToolTip(QStringLiteral("Update later. (Note: Please finish this update as soon as possible)"));
    cmdUpdate_ = new QPushButton(QStringLiteral("&Update"), this);
    cmdUpdate_->setObjectName(QStringLiteral("CmdUpdate"));
    cmdUpdate_->setToolTip(QStringLiteral("It is strongly recommended that you apply this update."));
    cmdUpdate_->setDefault(true);
    connect(skip, &QPushButton::clicked, this, [this] { CmdRemindMeLater_Click(0); });
    connect(later, &QPushButton::clicked, this, [this] { CmdRemindMeLater_Click(1); });
    connect(cmdUpdate_, &QPushButton::clicked, this, [this] { CmdUpdate_Click(); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(lblTitileMessage_, 0, 1);
    grid->addWidget(lblDetailsMessage_, 1, 1);
    grid->addWidget(label4_, 2, 1);
    grid->addWidget(label5, 3, 1);
    grid->addWidget(txtUpdateDetails_, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(skip);
    buttons->addStretch();
    buttons->addWidget(later);
    buttons->addWidget(cmdUpdate_);
    grid->addLayout(buttons, 5, 1);

    // Load: the texts, the release notes once per window, and no second check while it is open.
    Fill();
    QString notes = txtUpdateDetails_->toPlainText();
    // The notes go in holding the box's current text, and the box is rewritten only on a true
    // result, so a false one leaves it as it was.
    if (check_.GetWhatIsNew(notes)) txtUpdateDetails_->setPlainText(notes);
    // A hook may be left empty, and calling an empty std::function throws, so it is tested first.
    if (hooks_.setCheckForUpdatesEnabled) hooks_.setCheckForUpdatesEnabled(false);
}

FrmAutoUpdate::~FrmAutoUpdate() {
    // The menu item stays disabled as long as this object exists, not just while it is visible:
    // hiding the window for an upgrade does not bring it back.
    if (hooks_.setCheckForUpdatesEnabled) hooks_.setCheckForUpdatesEnabled(true);
}

// Uses a single Texts() result, so title, details, button and caption describe the same state. It
// replaces the window title and button text given in the constructor, needs the labels and the
// button to exist, and leaves the release notes alone.
void FrmAutoUpdate::Fill() {
    const UpdateWindowTexts t = check_.Texts();
    lblTitileMessage_->setText(t.title);
    lblDetailsMessage_->setText(t.details);
    cmdUpdate_->setText(t.updateButton);
    // The question follows an offer only: without one the title already says no update is there.
    label4_->setVisible(t.offered);
    setWindowTitle(t.caption);
}

void FrmAutoUpdate::ShowModal() {
    for (;;) {
        // Cleared before each run, since a flag left from a failed upgrade would make a plain
        // close look like another Update click.
        upgradeRequested_ = false;
        exec();
        // exec() returns after hide() as well as after reject(), and its result is not used; the
        // flag alone tells an Update click from a close.
        if (!upgradeRequested_) return;
        // The window is hidden while the installer is fetched; RunUpgrade ends the process when
        // the installer starts.
        const bool started = hooks_.runUpgrade && hooks_.runUpgrade();
        // An empty runUpgrade hook counts as not started, so the window comes back. On success
        // AppHalted stays true and the button stays disabled.
        if (started) return;
        // These two lines undo what CmdUpdate_Click set, so the next pass shows a window that can
        // be used again.
        cmdUpdate_->setEnabled(true);
        shell_.AppHalted = false;
    }
}

// Does not start the upgrade itself: hide() ends the exec() loop, and ShowModal calls the hook
// after this handler has returned.
void FrmAutoUpdate::CmdUpdate_Click() {
    shell_.AppHalted = true;
    eventLog_.LogEvent(check_.UpdateLogLine(), 0);
    cmdUpdate_->setEnabled(false);
    upgradeRequested_ = true;
    hide();
}

// The index chooses the question: 0 asks about skipping, any other value about quitting. After the
// answer both take the same path.
void FrmAutoUpdate::CmdRemindMeLater_Click(int index) {
    const bool skip = index == 0;
    const int button = skip
                           ? prompts_.MsgCstm(QStringLiteral("Are you sure want to Skip this version?"),
                                              QStringLiteral("version!"),
                                              {QStringLiteral("Skip"), QStringLiteral("Continue")}, 1)
                           : prompts_.MsgCstm(QStringLiteral("Are you sure want to quit without installing?"),
                                              QStringLiteral("Quit Installing!"),
                                              {QStringLiteral("Quit"), QStringLiteral("Continue")}, 1);
    // Only answer 1 goes on; any other leaves the window open and unchanged.
    if (button != 1) return;
    reject();
    // The modal window is hidden by reject() first, because while visible it would block input to
    // the login window opened here.
    if (!shell_.IsLoggedIn && hooks_.showLogin) hooks_.showLogin();
}

}  // namespace zentor
