/*
 * Runs the group manager window, where the user creates, renames and deletes groups, adds scrips
 * picked from a chain of lists or pasted from the clipboard, and hands a group to the market
 * watch. What the store returns is written into two grids as text, and a click or key in the group
 * grid reads a row back into curGroupID_, curGroupName_ and curGroupIsLocked_, on which the
 * commands work. After a successful change the grid concerned is loaded or blanked again, and
 * refusals and failures go through message(). GroupManager at the end keeps one window, builds it
 * on demand and shows it again on later calls.
 */
#include "marketwatch/windows/FrmGroups.h"

#include "base/MdlCommFunction.h"
#include "marketwatch/WatchListStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentor {

namespace {

using grid::Alignment;

constexpr int kHeaderRowHeight = 400;
constexpr int kEmptyScripRows = 15;    // the header and 14 blank rows
constexpr int kMaxPasteLine = 3000;    // lines 0 to 3000 are read
constexpr int kSkippedEmptyLines = 5;  // empty lines up to this number are passed over
// Entry of the option type and strike lists while the instrument is not OPTIONS. lookUpScrip turns
// it into option type "-" and strike 0, so it never reaches a query as text.
const QString kNoChoice = QStringLiteral("XX");

struct ScripColumn {
    const char* header;
    int width;
    int align;
};

// The position in this table is the column number. Design_FlxScrip loops over exactly eight
// entries, LoadGroupScrips writes its values by the same numbers, and CmdClear_Click and the paste
// read the symbol number from column 1, so a moved or added entry needs changes there too.
constexpr ScripColumn kScripColumns[] = {
    {"No", 800, Alignment::CenterCenter},
    {"Symbol ID", 1000, Alignment::LeftCenter},
    {"Inst.Name", 1200, Alignment::LeftCenter},
    {"Exchange", 1000, Alignment::LeftCenter},
    {"Symbol", 2200, Alignment::LeftCenter},
    {"Option Type", 1200, Alignment::CenterCenter},
    {"Strike Price", 1500, Alignment::CenterCenter},
    {"Expiry Date", 1500, Alignment::CenterCenter},
};

// Lines of a pasted text: the text trimmed of blanks and split at CR LF, as the shared line reader
// does, but a line feed alone also ends a line (texts copied from Linux programs end lines so).
QString withCrLfLineEnds(QString text) {
    // CR LF is reduced to a single line feed first; replacing line feeds straight away would turn
    // CR LF into CR CR LF. So "A", CR LF, "B", LF, "C" becomes A, B and C with CR LF between each
    // pair.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

}  // namespace

// The controls are built first, then connected, and the data is loaded last. Loading the lists
// runs the click handlers, which use the combo boxes, the store and cmdAdd_, so these must exist
// by then.
FrmGroups::FrmGroups(const FrmGroupsServices& services, QWidget* owner) : QDialog(owner), s_(services) {
    setObjectName(QStringLiteral("FrmGroups"));
    setWindowTitle(QStringLiteral("Group manager"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setFont(QFont(QStringLiteral("Calibri"), 10));
    setFixedSize(grid::twipsToPixels(14790), grid::twipsToPixels(6180));

    // The scrip key's lists across the top.
    auto* keyFrame = new QGroupBox(this);
    auto* keyLayout = new QGridLayout(keyFrame);
    const auto list = [&](const char* name, const char* label, int column) {
        auto* l = new QLabel(QString::fromLatin1(label), keyFrame);
        auto* c = new QComboBox(keyFrame);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(false);
        keyLayout->addWidget(l, 0, column);
        keyLayout->addWidget(c, 1, column);
        return c;
    };
    cboExchange_ = list("cboExchange", "Exchg-Seg:", 0);
    cboInstName_ = list("cboInstName", "Inst.Name:", 1);
    cboSymbol_ = list("cboSymbol", "Symbol:", 2);
    cboExpiryDate_ = list("cboExpiryDate", "ExpiryDate:", 3);
    cboOptionType_ = list("cboOptionType", "Opt.Type:", 4);
    cboStrikePrice_ = list("cboStrikePrice", "Strike Price", 5);
    // Both lists start with the one entry "XX" and disabled; FillSymbols enables them when the
    // instrument is OPTIONS.
    for (QComboBox* c : {cboOptionType_, cboStrikePrice_}) {
        c->addItem(kNoChoice);
        c->setEnabled(false);
    }
    cmdAdd_ = new QPushButton(QStringLiteral("&Add Scrip >>"), keyFrame);
    cmdAdd_->setObjectName(QStringLiteral("CmdAdd"));
    keyLayout->addWidget(cmdAdd_, 1, 6);

    // The group name.
    auto* nameFrame = new QGroupBox(QStringLiteral("Group Name"), this);
    auto* nameLayout = new QHBoxLayout(nameFrame);
    txtGroupName_ = new QLineEdit(nameFrame);
    txtGroupName_->setObjectName(QStringLiteral("TxtGroupName"));
    QFont bold = txtGroupName_->font();
    bold.setBold(true);
    txtGroupName_->setFont(bold);
    txtGroupName_->installEventFilter(this);
    cmdCreatGroup_ = new QPushButton(QStringLiteral("&Add"), nameFrame);
    cmdCreatGroup_->setObjectName(QStringLiteral("CmdCreatGroup"));
    nameLayout->addWidget(txtGroupName_, 1);
    nameLayout->addWidget(cmdCreatGroup_);

    flxGroup_ = new grid::FlexGrid(this);
    flxGroup_->setObjectName(QStringLiteral("FlxGroup"));
    flxGroup_->installEventFilter(this);
    flxScrip_ = new grid::FlexGrid(this);
    flxScrip_->setObjectName(QStringLiteral("FlxScrip"));
    flxScrip_->installEventFilter(this);

    // Holds the pasted text and is never shown or put in a layout. CmdClipboard_Click passes the
    // clipboard through it before reading the lines.
    txtMultCompany_ = new QPlainTextEdit(this);
    txtMultCompany_->setObjectName(QStringLiteral("txt_MultCompany"));
    txtMultCompany_->hide();

    const auto button = [&](const char* name, const char* caption, const char* tip = nullptr) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        if (tip) b->setToolTip(QString::fromLatin1(tip));
        return b;
    };
    cmdEdit_ = button("CmdEdit", "&Rename");
    cmdDelete_ = button("CmdDelete", "&Delete");
    cmdClipboard_ = button("CmdClipboard", "&Paste >");
    cmdExport_ = button("cmdExportoMarketWatch", "&Export >> M.W", "Expor to Market Watch");
    cmdAppend_ = button("cmdAppendtoMarketWatch", "&Append >> MW", "Append to Market Watch");
    cmdClear_ = button("CmdClear", "&Delete");
    cmdClearAll_ = button("CmdClearALL", "&Clear All");
    cmdClose_ = button("CmdClose", "&Close");

    auto* left = new QVBoxLayout;
    left->addWidget(nameFrame);
    left->addWidget(flxGroup_, 1);
    auto* grids = new QHBoxLayout;
    grids->addLayout(left, 1);
    grids->addWidget(flxScrip_, 3);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b :
         {cmdEdit_, cmdDelete_, cmdClipboard_, cmdExport_, cmdAppend_, cmdClear_, cmdClearAll_, cmdClose_})
        buttons->addWidget(b);
    auto* root = new QVBoxLayout(this);
    root->addWidget(keyFrame);
    root->addLayout(grids, 1);
    root->addLayout(buttons);

    // In a dialog an auto-default button becomes the default as soon as it has the focus. With
    // that switched off, makeDefault alone decides which button the Enter key presses.
    for (QPushButton* b : {cmdAdd_, cmdCreatGroup_, cmdEdit_, cmdDelete_, cmdClipboard_, cmdExport_,
                           cmdAppend_, cmdClear_, cmdClearAll_, cmdClose_})
        b->setAutoDefault(false);

    connect(cmdCreatGroup_, &QPushButton::clicked, this, &FrmGroups::CmdCreatGroup_Click);
    connect(cmdEdit_, &QPushButton::clicked, this, &FrmGroups::CmdEdit_Click);
    connect(cmdDelete_, &QPushButton::clicked, this, &FrmGroups::CmdDelete_Click);
    connect(cmdClear_, &QPushButton::clicked, this, &FrmGroups::CmdClear_Click);
    connect(cmdClearAll_, &QPushButton::clicked, this, &FrmGroups::CmdClearALL_Click);
    connect(cmdClose_, &QPushButton::clicked, this, &FrmGroups::CmdClose_Click);
    connect(cmdExport_, &QPushButton::clicked, this, &FrmGroups::cmdExportoMarketWatch_Click);
    connect(cmdAppend_, &QPushButton::clicked, this, &FrmGroups::cmdAppendtoMarketWatch_Click);
    connect(cmdAdd_, &QPushButton::clicked, this, &FrmGroups::CmdAdd_Click);
    connect(cmdClipboard_, &QPushButton::clicked, this, &FrmGroups::CmdClipboard_Click);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex or
    // addItems. Filling a list by code therefore starts no handler, and selectFirst calls the
    // handler itself where the lists below must follow.
    connect(cboExchange_, &QComboBox::activated, this, &FrmGroups::cboExchange_Click);
    connect(cboInstName_, &QComboBox::activated, this, &FrmGroups::cboInstName_Click);
    connect(cboSymbol_, &QComboBox::activated, this, &FrmGroups::cboSymbol_Click);
    connect(cboOptionType_, &QComboBox::activated, this, &FrmGroups::cboOptionType_Click);
    connect(flxGroup_, &grid::FlexGrid::cellClicked, this, [this](int, int) { FlxGroup_Click(); });
    connect(flxScrip_, &grid::FlexGrid::cellClicked, this, [this](int row, int) {
        // The header row takes no wheel hook. The earlier hook is released before the new one is
        // set, so that the wheel follows one grid at a time; both callbacks are optional.
        if (row >= 1 && s_.wheelHook) {
            if (s_.wheelUnHook) s_.wheelUnHook();
            s_.wheelHook(this, flxScrip_);
        }
    });

    // The window's load.
    Design_FlxGroup();
    Design_FlxScrip();
    LoadGroupMasters();
    groupAction_.clear();
    // Choosing the first exchange fills all the lists below it, one handler calling the next.
    FillExchanges();
    cmdExport_->setEnabled(false);
    cmdAppend_->setEnabled(false);
    makeDefault(cmdAdd_);
}

FrmGroups::~FrmGroups() = default;

// Finds a list by its object name, such as "cboExchange"; the result is null when no combo box in
// the window has that name.
QComboBox* FrmGroups::combo(const char* name) const {
    return findChild<QComboBox*>(QString::fromLatin1(name));
}
QPushButton* FrmGroups::button(const char* name) const {
    return findChild<QPushButton*>(QString::fromLatin1(name));
}

// Clears the default mark on every button of the window before setting it, so that two buttons
// never hold it together.
void FrmGroups::makeDefault(QPushButton* b) {
    for (QPushButton* other : findChildren<QPushButton*>()) other->setDefault(false);
    b->setDefault(true);
}

// Without a messageBox callback the text is dropped and the caller goes on as if it had been
// shown.
void FrmGroups::message(const QString& text, const QString& title, int icon) {
    if (s_.messageBox) s_.messageBox(text, title, icon);
}

// Call this directly after the store reported Failed: lastError() holds the text of the last
// failed change only.
void FrmGroups::databaseError(const QString& title, int icon) { message(s_.store.lastError(), title, icon); }

// The word in what completes the sentence: for a current group ABC and "rename" the text reads
// "ABC - This Group is read-only, Unable to rename." The name comes from curGroupName_, so that
// must still be the refused group.
void FrmGroups::readOnly(const QString& what) {
    message(
        curGroupName_ + QStringLiteral(" - This Group is read-only, Unable to ") + what + QStringLiteral("."),
        QString(), MsgIcons::None);
}

// Handlers of this window can run inside this call, so the current group and the chosen list
// entries may differ after it. The paste loop calls it between lookups and is written with that in
// mind.
void FrmGroups::doEvents() {
    if (s_.doEvents) {
        s_.doEvents();
    } else {
        QCoreApplication::processEvents();
    }
}

// ---------------------------------------------------------------------------------------------
// Grids

void FrmGroups::Design_FlxGroup() {
    grid::FlexGridModel& m = flxGroup_->gridModel();
    m.clear();
    m.setCols(3);
    m.setRows(1);
    m.setFixedRows(1);
    m.setFixedCols(0);
    m.setRowHeight(0, kHeaderRowHeight);
    // The first two columns have width 0: they carry the lock flag and the group id out of sight,
    // and chooseGroupRow and takeGroupRow read them back from there.
    const std::pair<const char*, int> columns[] = {{"Groups Access", 0}, {"ID", 0}, {"Groups Name", 3500}};
    for (int c = 0; c < 3; ++c) {
        m.setText(0, c, QString::fromLatin1(columns[c].first));
        m.setColWidth(c, columns[c].second);
        m.setColAlignment(c, Alignment::LeftCenter);
        m.setFixedAlignment(c, Alignment::CenterCenter);
    }
    stretchLastColumn(*flxGroup_);
}

// Gives the grid its blank layout of a header and 14 empty rows. This is also what an empty group
// shows, so code that reads a row must expect empty text in it.
void FrmGroups::Design_FlxScrip() {
    grid::FlexGridModel& m = flxScrip_->gridModel();
    m.clear();
    m.setCols(8);
    m.setRows(kEmptyScripRows);
    m.setFixedRows(1);
    m.setFixedCols(0);
    m.setRowHeight(0, kHeaderRowHeight);
    for (int c = 0; c < 8; ++c) {
        m.setText(0, c, QString::fromLatin1(kScripColumns[c].header));
        m.setColWidth(c, kScripColumns[c].width);
        m.setColAlignment(c, kScripColumns[c].align);
        m.setFixedAlignment(c, Alignment::CenterCenter);
    }
}

// Rebuilds the list from the database with one row more than there are groups, for the header:
// three groups give four rows, the groups in rows 1 to 3. The current group members are left as
// they are, so a caller that wants them to match the grid chooses a row afterwards, as renameGroup
// does.
void FrmGroups::LoadGroupMasters() {
    const std::vector<GroupListRow> groups = s_.store.ListGroups();
    Design_FlxGroup();
    grid::FlexGridModel& m = flxGroup_->gridModel();
    m.setRows(static_cast<int>(groups.size()) + 1);
    int r = 1;
    for (const GroupListRow& g : groups) {
        // chooseGroupRow compares with exactly "True"; any other text counts as unlocked.
        m.setText(r, 0, g.IsLocked ? QStringLiteral("True") : QStringLiteral("False"));
        m.setText(r, 1, QString::number(g.GroupID));
        m.setText(r, 2, g.GroupName);
        ++r;
    }
}

// The blank layout is set before the rows are counted, so a group without scrips, or a failed
// query, which the store also reports as an empty list, leaves no rows of the former group behind.
void FrmGroups::LoadGroupScrips(const QString& groupName) {
    const std::vector<GroupScripRow> scrips = s_.store.GroupScrips(groupName, GroupRowOrder::AsStored);
    Design_FlxScrip();
    if (scrips.empty()) return;
    grid::FlexGridModel& m = flxScrip_->gridModel();
    m.setRows(static_cast<int>(scrips.size()) + 1);
    int r = 1;
    for (const GroupScripRow& s : scrips) {
        m.setText(r, 0, QString::number(r));
        m.setText(r, 1, QString::number(s.Id));
        m.setText(r, 2, s.IndustryName);
        m.setText(r, 3, s.Exchange);
        m.setText(r, 4, s.ScripName);
        m.setText(r, 5, s.OptionType);
        m.setText(r, 6, s.StrikePrice);
        m.setText(r, 7, s.Expiry);
        ++r;
    }
}

// ---------------------------------------------------------------------------------------------
// Choosing a group

void FrmGroups::chooseGroupRow(int row) {
    // Takes all three values of the current group from one row. There is no range check here;
    // callers pass a row from 1 to the last.
    const grid::FlexGridModel& m = flxGroup_->gridModel();
    curGroupIsLocked_ = m.text(row, 0) == QLatin1String("True");
    curGroupID_ = static_cast<std::int32_t>(basic::roundHalfEven(basic::leadingNumber(m.text(row, 1))));
    curGroupName_ = m.text(row, 2);
}

// Reads the id and name from the grid's current row, leaving the lock flag alone. When no group
// row is current only the name is cleared and the id keeps its old value, so callers test the
// name, not the id, to learn whether there is a group.
void FrmGroups::takeGroupRow(bool upperCase) {
    const int row = flxGroup_->row();
    const grid::FlexGridModel& m = flxGroup_->gridModel();
    if (row < 1 || row >= m.rows()) {
        curGroupName_.clear();
        return;
    }
    curGroupID_ = static_cast<std::int32_t>(basic::roundHalfEven(basic::leadingNumber(m.text(row, 1))));
    curGroupName_ = upperCase ? m.text(row, 2).toUpper() : m.text(row, 2);
}

// Locks or frees the four buttons that rename, delete or remove. It also brings back a Rename or
// Delete button that its own click had disabled, once an unlocked group is chosen.
void FrmGroups::setGroupButtons() {
    for (QPushButton* b : {cmdEdit_, cmdDelete_, cmdClear_, cmdClearAll_}) b->setEnabled(!curGroupIsLocked_);
}

void FrmGroups::FlxGroup_Click() {
    const int row = flxGroup_->row();
    if (row < 1 || row >= flxGroup_->gridModel().rows()) return;
    if (s_.wheelUnHook) s_.wheelUnHook();
    if (s_.wheelHook) s_.wheelHook(this, flxGroup_);
    chooseGroupRow(row);
    if (curGroupName_.isEmpty()) return;
    setGroupButtons();
    LoadGroupScrips(curGroupName_);
}

// The event filter calls this before the grid has moved, so the row the key will reach is worked
// out here. With row 3 current and 5 the last, Down takes row 4 and Up row 2; Up in row 1 and Down
// in the last row take nothing, since the grid has no further group to go to.
bool FrmGroups::onGroupKey(int key) {
    const int row = flxGroup_->row();
    const int last = flxGroup_->gridModel().rows() - 1;
    int taken = -1;
    if (key == Qt::Key_Up && row >= 2) taken = row - 1;
    if (key == Qt::Key_Down && row >= 1 && row < last) taken = row + 1;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && row >= 1 && row <= last) taken = row;
    if (taken >= 1) {
        chooseGroupRow(taken);
        LoadGroupScrips(curGroupName_);
    }
    setGroupButtons();
    return false;  // the grid moves as usual
}

// ---------------------------------------------------------------------------------------------
// Creating, renaming and deleting groups

void FrmGroups::CmdCreatGroup_Click() {
    // The caption of the button is the state of the rename: CmdEdit_Click sets "&Update" and a
    // finished rename puts "&Add" back. A changed caption must be changed in all three places.
    groupAction_ =
        cmdCreatGroup_->text() == QLatin1String("&Update") ? QStringLiteral("Edit") : QStringLiteral("Add");
    ApplyGroupAction();
}

// Any other action text, the empty one after a finished action included, does nothing.
void FrmGroups::ApplyGroupAction() {
    if (groupAction_ == QLatin1String("Add")) {
        createGroup();
    } else if (groupAction_ == QLatin1String("Edit")) {
        renameGroup();
    } else if (groupAction_ == QLatin1String("Delete")) {
        deleteGroup();
    }
}

// The name is upper-cased before it is checked, so the checks, the stored name and the messages
// all use the same text. A name of 20 characters passes and one of 21 is refused.
void FrmGroups::createGroup() {
    const QString name = txtGroupName_->text().toUpper();
    const auto refuse = [&](const QString& text, const QString& title, int icon) {
        message(text, title, icon);
        txtGroupName_->setFocus();
    };
    if (name.isEmpty())
        return refuse(QStringLiteral("Enter group name is empty."), QStringLiteral("Create Groups!"),
                      MsgIcons::Warning);
    if (name.size() > WatchListStore::kMaxGroupNameLength)
        return refuse(QStringLiteral("The group name is maximum 20 characters only."),
                      QStringLiteral("Create Groups!"), MsgIcons::Information);
    const QString exists = QStringLiteral("The '") + name + QStringLiteral("' Group already exist!");
    if (s_.store.GroupExists(name))
        return refuse(exists, QStringLiteral("Create Group!"), MsgIcons::Information);
    std::int32_t id = 0;
    // CreateGroup can still answer Exists after the check above, and the user then gets the same
    // message. The id is filled in for Done, the one outcome that goes on below.
    switch (s_.store.CreateGroup(name, &id)) {
        case GroupChange::Done:
            break;
        case GroupChange::Exists:
            return refuse(exists, QStringLiteral("Create Group!"), MsgIcons::Information);
        case GroupChange::Failed:
            return databaseError(QString::number(WatchListStore::kErrDatabase), MsgIcons::Information);
        case GroupChange::Locked:
        case GroupChange::Ignored:
            return;
    }
    curGroupID_ = id;
    curGroupName_ = name;
    curGroupIsLocked_ = false;
    groupAction_.clear();
    txtGroupName_->clear();
    LoadGroupMasters();
    message(QStringLiteral("The '") + name + QStringLiteral("' Group Create successfully!"),
            QStringLiteral("Create Group!"), MsgIcons::Information);
    cmdCreatGroup_->setEnabled(true);
}

// Only prepares the rename: it copies the selected group's name into the box and turns the Add
// button into Update. The change itself is made when that button is clicked and
// CmdCreatGroup_Click sees the new caption.
void FrmGroups::CmdEdit_Click() {
    groupAction_ = QStringLiteral("Edit");
    takeGroupRow(true);
    // Set before the test, so that with no group selected the box is emptied and the button keeps
    // its present caption.
    txtGroupName_->setText(curGroupName_);
    if (curGroupName_.isEmpty()) return;
    cmdCreatGroup_->setText(QStringLiteral("&Update"));
    makeDefault(cmdCreatGroup_);
    txtGroupName_->setFocus();
    cmdEdit_->setEnabled(false);
}

// Every refusal returns before the caption is reset, so the button stays at Update and the next
// click tries the rename again. curGroupName_ must still hold the old name here, because the store
// finds the group by it.
void FrmGroups::renameGroup() {
    const QString typed = txtGroupName_->text();
    const QString title = QStringLiteral("Update Groups!");
    if (typed.isEmpty()) {
        message(QStringLiteral("Update group name is empty."), title, MsgIcons::Warning);
        txtGroupName_->setFocus();
        return;
    }
    if (typed.size() > WatchListStore::kMaxGroupNameLength) {
        message(QStringLiteral("Your Enter GroupName Maximum 20 characters only."), title, MsgIcons::Warning);
        txtGroupName_->setFocus();
        return;
    }
    const QString newName = typed.toUpper();
    switch (s_.store.RenameGroup(curGroupName_, newName)) {
        case GroupChange::Done:
            break;
        case GroupChange::Exists:
            // Names stay unique: the scrip list and the group delete find a group by its name.
            message(QStringLiteral("The '") + newName + QStringLiteral("' Group already exist!"), title,
                    MsgIcons::Information);
            txtGroupName_->setFocus();
            return;
        case GroupChange::Locked:
            return readOnly(QStringLiteral("rename"));
        case GroupChange::Failed:
            return databaseError(QString::number(WatchListStore::kErrDatabase), MsgIcons::Information);
        case GroupChange::Ignored:
            return;
    }
    const QString oldName = curGroupName_;
    groupAction_.clear();
    txtGroupName_->clear();
    message(
        oldName + QStringLiteral("' to '") + newName + QStringLiteral("' Group name modified successfully!"),
        title, MsgIcons::Information);
    // The row is noted before the reload rebuilds the grid, then limited to the rows there are:
    // row 5 in a grid of 4 rows becomes row 3. The position is kept, not the group, and
    // FlxGroup_Click then makes the group in that row current. The test for more than one row
    // keeps the limits of clamp in order when no group is left.
    const int row = flxGroup_->row();
    LoadGroupMasters();
    const int rows = flxGroup_->gridModel().rows();
    if (rows > 1) flxGroup_->setCurrentCell(std::clamp(row, 1, rows - 1), 2);
    FlxGroup_Click();
    cmdEdit_->setEnabled(true);
    cmdCreatGroup_->setText(QStringLiteral("&Add"));
}

void FrmGroups::CmdDelete_Click() {
    groupAction_ = QStringLiteral("Delete");
    // Disabled before the work starts, so that a second click cannot begin another delete while a
    // message is open.
    cmdDelete_->setEnabled(false);
    ApplyGroupAction();
}

void FrmGroups::deleteGroup() {
    takeGroupRow(true);
    if (curGroupName_.isEmpty()) return;  // the button stays disabled until a group is chosen
    const QString name = curGroupName_;
    // The name decides which group goes; the id is passed along as the store's fallback.
    switch (s_.store.DeleteGroup(name, curGroupID_)) {
        case GroupChange::Done:
            break;
        case GroupChange::Locked:
            groupAction_.clear();
            cmdDelete_->setEnabled(true);
            return readOnly(QStringLiteral("delete"));
        case GroupChange::Failed:
            groupAction_.clear();
            cmdDelete_->setEnabled(true);
            return databaseError(QString::number(WatchListStore::kErrDatabase), MsgIcons::Information);
        case GroupChange::Exists:
        case GroupChange::Ignored:
            cmdDelete_->setEnabled(true);
            return;
    }
    message(QStringLiteral("The '") + name + QStringLiteral("' Group Delete successfull!"),
            QStringLiteral("Delete Group!"), MsgIcons::Warning);
    groupAction_.clear();
    LoadGroupMasters();
    // The deleted group's scrips may still be on show, so the scrip grid goes back to its blank
    // layout.
    Design_FlxScrip();
    cmdDelete_->setEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Removing scrips

void FrmGroups::CmdClear_Click() {
    // Serves both the button and the Delete key in the scrip grid. The row gives the symbol
    // number, while the group is the current one.
    const int row = flxScrip_->row();
    const grid::FlexGridModel& m = flxScrip_->gridModel();
    if (row < 1 || row >= m.rows()) return;
    // A blank row of the empty layout holds no number: nothing to remove.
    const std::optional<double> id = basic::strictNumber(m.text(row, 1));
    if (!id) return;
    RemoveScripFromGroup(curGroupID_, static_cast<std::int32_t>(basic::roundHalfEven(*id)));
}

// Tells the caller whether the grid has to be refreshed, and reports what went wrong on the way.
// True comes only from Done; Exists and Ignored changed nothing and stay without a message.
bool FrmGroups::memberChanged(GroupChange change, const QString& refused) {
    switch (change) {
        case GroupChange::Done:
            return true;
        case GroupChange::Locked:
            readOnly(refused);
            return false;
        case GroupChange::Failed:
            databaseError(QStringLiteral("Error Number %1").arg(WatchListStore::kErrDatabase),
                          MsgIcons::Error);
            return false;
        case GroupChange::Exists:
        case GroupChange::Ignored:
            break;
    }
    return false;
}

void FrmGroups::RemoveScripFromGroup(std::int32_t groupId, std::int32_t scripId) {
    // The lock is tested before the ids, so a locked group always gives its message. The store
    // tests it once more against the database, where the group may have been locked since it was
    // chosen here.
    if (curGroupIsLocked_) return readOnly(QStringLiteral("remove"));
    if (groupId < 0 || scripId <= 0) return;
    if (memberChanged(s_.store.RemoveScripFromGroup(groupId, scripId, curGroupIsLocked_),
                      QStringLiteral("remove")))
        LoadGroupScrips(curGroupName_);
}

// Without a current group (id 0) there is nothing to clear.
void FrmGroups::CmdClearALL_Click() {
    // After Done the group has no members, so the blank layout is set without asking the database
    // again.
    if (memberChanged(s_.store.ClearGroup(curGroupID_), QStringLiteral("clear"))) Design_FlxScrip();
}

// ---------------------------------------------------------------------------------------------
// Market watch, closing and activation

void FrmGroups::sendToMarketWatch(bool append) {
    if (curGroupName_.isEmpty()) {
        message(QStringLiteral("Group name not selected"), QString(), MsgIcons::Warning);
        return;
    }
    // The receiver gets the id, the name and the choice between adding to its rows (append) and
    // export. It is called while the window still exists, before the closing below.
    if (s_.raiseGroupMasters) s_.raiseGroupMasters(curGroupID_, curGroupName_, append);
    if (Tag == FrmMarketWatch::WindowName()) {
        if (s_.wheelUnHook) s_.wheelUnHook();
        hide();
        // This runs inside the click of one of the window's own buttons, so the window must not be
        // destroyed at once. deleteLater leaves that to the event loop, after the click has
        // returned.
        deleteLater();
    }
}

// The window is only hidden: its lists, selection and current group are still there when it is
// shown again.
void FrmGroups::CmdClose_Click() {
    if (s_.wheelUnHook) s_.wheelUnHook();
    hide();
}

// Export and Append are open only when Tag names the market watch as the caller. Tag can change
// between two showings, so this is worked out again each time the window is shown or becomes
// active.
void FrmGroups::Form_Activate() {
    const bool fromMarketWatch = Tag == FrmMarketWatch::WindowName();
    cmdExport_->setEnabled(fromMarketWatch);
    cmdAppend_->setEnabled(fromMarketWatch);
}

void FrmGroups::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The first stretch happens in the constructor, before the layout has given the grid its size,
    // so it is repeated here.
    stretchLastColumn(*flxGroup_);
    Form_Activate();
}

void FrmGroups::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The same event also arrives when the window loses activation; the second test leaves that
    // case out.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

// Watches the group name box and the two grids. Entering the name box selects its text and makes
// Enter press Add or Update, whichever the button says at that time.
bool FrmGroups::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtGroupName_ && event->type() == QEvent::FocusIn) {
        txtGroupName_->selectAll();
        makeDefault(cmdCreatGroup_);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The result is false, so the grid still receives the key and moves its own selection.
        if (watched == flxGroup_) return onGroupKey(key);
        if (watched == flxScrip_ && key == Qt::Key_Delete) {
            CmdClear_Click();
            // The key is used up here and does not reach the grid.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The cascade of lists

void FrmGroups::selectFirst(QComboBox* list, void (FrmGroups::*click)()) {
    // An empty list has no first entry, so nothing is selected and the handler is not run. The
    // handler may be null for lists on which no other list depends.
    if (list->count() == 0) return;
    list->setCurrentIndex(0);
    if (click) (this->*click)();
}

// Starts the chain: the exchange fills the instruments, the instrument fills the symbols, and the
// symbol fills the expiry dates and, for OPTIONS, the option types and their strike prices. Each
// level selects its first entry and runs the next.
void FrmGroups::FillExchanges() {
    cboExchange_->clear();
    cboExchange_->addItems({QStringLiteral("NSE"), QStringLiteral("NFO"), QStringLiteral("MCX")});
    selectFirst(cboExchange_, &FrmGroups::cboExchange_Click);
}

void FrmGroups::cboExchange_Click() { FillInstNames(); }

void FrmGroups::FillInstNames() {
    cboInstName_->clear();
    const QString exchange = cboExchange_->currentText();
    if (exchange.isEmpty()) return;
    cboInstName_->addItems(s_.store.InstrumentNames(exchange));
    selectFirst(cboInstName_, &FrmGroups::cboInstName_Click);
}

void FrmGroups::cboInstName_Click() { FillSymbols(); }

void FrmGroups::FillSymbols() {
    const bool options = cboInstName_->currentText() == QLatin1String("OPTIONS");
    cboOptionType_->setEnabled(options);
    cboStrikePrice_->setEnabled(options);
    if (!options) {
        // Put at the top, so that selectFirst below picks it whatever the lists held before.
        cboOptionType_->insertItem(0, kNoChoice);
        cboStrikePrice_->insertItem(0, kNoChoice);
    }
    cboSymbol_->clear();
    cboExpiryDate_->clear();
    cboSymbol_->addItems(s_.store.SymbolNames(cboExchange_->currentText(), cboInstName_->currentText()));
    selectFirst(cboSymbol_, &FrmGroups::cboSymbol_Click);
    selectFirst(cboExpiryDate_, nullptr);
    selectFirst(cboOptionType_, &FrmGroups::cboOptionType_Click);
    selectFirst(cboStrikePrice_, nullptr);
}

void FrmGroups::cboSymbol_Click() {
    // The expiry date comes first because the strike price query takes the chosen expiry and
    // option type as conditions.
    FillExpiryDates();
    if (cboInstName_->currentText() == QLatin1String("OPTIONS")) {
        // FillExpiryDates has just filled the strikes for the option type left over from the
        // earlier symbol. Both lists are emptied because the fill methods only append, and
        // selecting the first new option type then loads the strikes that belong to it.
        cboOptionType_->clear();
        cboStrikePrice_->clear();
        FillOptionTypes();
        selectFirst(cboOptionType_, &FrmGroups::cboOptionType_Click);
        selectFirst(cboStrikePrice_, nullptr);
    } else if (cboOptionType_->currentText() != kNoChoice) {
        cboOptionType_->clear();
        cboStrikePrice_->clear();
        cboOptionType_->addItem(kNoChoice);
        cboStrikePrice_->addItem(kNoChoice);
    }
    makeDefault(cmdAdd_);
}

void FrmGroups::FillExpiryDates() {
    cboExpiryDate_->clear();
    cboExpiryDate_->addItems(s_.store.ExpiryDates(cboSymbol_->currentText(), cboExchange_->currentText(),
                                                  cboInstName_->currentText()));
    selectFirst(cboExpiryDate_, nullptr);
    selectFirst(cboOptionType_, &FrmGroups::cboOptionType_Click);
    selectFirst(cboStrikePrice_, nullptr);
}

void FrmGroups::FillOptionTypes() {
    cboOptionType_->addItems(s_.store.OptionTypes(cboSymbol_->currentText(), cboExchange_->currentText(),
                                                  cboInstName_->currentText()));
}

void FrmGroups::cboOptionType_Click() {
    // For other instruments there are no strikes to ask for, and the "XX" in the strike list
    // stays.
    if (cboInstName_->currentText() == QLatin1String("OPTIONS")) {
        cboStrikePrice_->clear();
        FillStrikePrices();
        selectFirst(cboStrikePrice_, nullptr);
    }
    makeDefault(cmdAdd_);
}

void FrmGroups::FillStrikePrices() {
    cboStrikePrice_->addItems(s_.store.StrikePrices(
        cboSymbol_->currentText(), cboExchange_->currentText(), cboInstName_->currentText(),
        cboExpiryDate_->currentText(), cboOptionType_->currentText()));
}

// ---------------------------------------------------------------------------------------------
// Adding and pasting scrips

std::int32_t FrmGroups::lookUpScrip(const QString& symbol, const QString& exchange, const QString& instrument,
                                    const QString& expiry, const QString& optionTypeText,
                                    const QString& strikeText) {
    // Gives the symbol number of a contract, or 0 when there is none. With "XX" in both lists it
    // asks for option type "-" and strike 0, and if that finds nothing for a symbol that is not
    // empty, once more with an empty option type. A real option such as CE with strike "19500" is
    // asked for once, with 19500.
    const bool noOption = optionTypeText == kNoChoice;
    std::int32_t strike = 0;
    if (strikeText != kNoChoice) {
        const std::optional<double> value = basic::strictNumber(strikeText);
        // A strike text that is no number, an empty one included, ends the lookup with an
        // exception instead of searching for strike 0. Both callers catch it and show its text.
        if (!value) throw BasicError::typeMismatch();
        strike = basic::toInt32(*value);
    }
    const QString optionType = noOption ? QStringLiteral("-") : optionTypeText;
    std::int32_t id = s_.store.GetStockIdFull(exchange, instrument, symbol, expiry, optionType, strike);
    // The symbol master keeps "no option type" either as "-" or as an empty text.
    if (id == 0 && noOption && !symbol.isEmpty())
        id = s_.store.GetStockIdFull(exchange, instrument, symbol, expiry, QString(), strike);
    return id;
}

void FrmGroups::CmdAdd_Click() {
    try {
        const QString symbol = cboSymbol_->currentText();
        // The lookup comes before the tests of the group, so a strike that is not a number is
        // reported even when no group is selected.
        const std::int32_t scrip = lookUpScrip(symbol, cboExchange_->currentText(),
                                               cboInstName_->currentText(), cboExpiryDate_->currentText(),
                                               cboOptionType_->currentText(), cboStrikePrice_->currentText());
        takeGroupRow(false);
        // No symbol, no group or an unknown contract each end the command without a message.
        if (symbol.isEmpty() || curGroupName_.isEmpty() || curGroupID_ < 0 || scrip == 0) return;
        // A scrip already in the group is passed over without a word.
        if (memberChanged(s_.store.AddScripToGroup(curGroupID_, scrip), QString()))
            LoadGroupScrips(curGroupName_);
    } catch (const BasicError& e) {
        message(e.description(), QStringLiteral("Error Number %1").arg(e.number()), MsgIcons::Error);
    }
}

void FrmGroups::CmdClipboard_Click() {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The override cursors form a stack, and each one set needs one restore. The destructor gives
    // it on every way out, the early returns and exceptions included.
    struct CursorBack {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } cursorBack;
    try {
        txtMultCompany_->clear();
        takeGroupRow(false);
        // The list choices are read once, before the loop. doEvents lets the user change the lists
        // during a long paste, and the remaining lines are still looked up with the values of the
        // start.
        const QString exchange = cboExchange_->currentText();
        const QString instrument = cboInstName_->currentText();
        const QString expiry = cboExpiryDate_->currentText();
        const QString optionType = cboOptionType_->currentText();
        const QString strike = cboStrikePrice_->currentText();
        const QString unableToAdd = QStringLiteral("Unable to add...");
        if (curGroupName_.isEmpty()) {
            message(QStringLiteral("Please select a group!"), unableToAdd, MsgIcons::Error);
            return;
        }
        if (exchange.isEmpty()) {
            message(QStringLiteral("Please select a exchange!"), unableToAdd, MsgIcons::Error);
            cboExchange_->setFocus();
            return;
        }
        // A clipboardText callback, when there is one, replaces the system clipboard as the
        // source.
        txtMultCompany_->setPlainText(s_.clipboardText ? s_.clipboardText()
                                                       : QApplication::clipboard()->text());
        // The text box gives its lines back with line feeds alone, while GetTextLine expects CR
        // LF.
        const QString text = withCrLfLineEnds(txtMultCompany_->toPlainText());
        if (text.isEmpty()) {
            message(QStringLiteral("Clipboard memory is empty, try again."),
                    QStringLiteral("Unable to read..."), MsgIcons::Warning);
            return;
        }
        for (int n = 0; n <= kMaxPasteLine; ++n) {
            QString rest = MdlCommFunction::GetTextLine(text, n);
            if (rest.isEmpty()) {
                if (n > kSkippedEmptyLines) break;
                continue;
            }
            // The first word, from the left, that names a scrip stands for the line.
            while (!rest.isEmpty()) {
                // Only a blank separates words; a tab does not. From "12 ABC EQ" the word is "12"
                // and the rest "ABC EQ"; if "12" names no scrip, "ABC" is tried next, and once
                // that is found "EQ" is not looked at. Trimming the rest removes repeated blanks,
                // so each pass shortens it and the loop ends.
                const qsizetype blank = rest.indexOf(QLatin1Char(' '));
                const QString word = (blank < 0 ? rest : rest.left(blank)).trimmed();
                rest = blank < 0 ? QString() : rest.mid(blank + 1).trimmed();
                const std::int32_t scrip = lookUpScrip(MdlCommFunction::GetCapitalLetters(word), exchange,
                                                       instrument, expiry, optionType, strike);
                // A scrip that is a member already ends the search of the line just as a new one
                // does. Only a failed statement stops the whole paste, and the scrips added before
                // it stay, as nothing is rolled back here.
                if (scrip > 0) {
                    // The group current at this moment: a group chosen during the paste takes the rest.
                    if (s_.store.AddScripToGroup(curGroupID_, scrip) == GroupChange::Failed)
                        throw BasicError(WatchListStore::kErrDatabase, s_.store.lastError());
                    break;
                }
                // Reached after each word that named no scrip, so the window keeps responding
                // while a long text is searched.
                doEvents();
            }
        }
        LoadGroupScrips(curGroupName_);
        // Row 1 has no symbol number only in the blank layout, so the message appears when the
        // group shows no scrip at all after the paste.
        if (flxScrip_->gridModel().text(1, 1).isEmpty())
            message(QStringLiteral("Format Not Supported! Try again!"), unableToAdd, MsgIcons::Error);
    } catch (const BasicError& e) {
        message(e.description(), QString::number(e.number()), MsgIcons::Information);
    }
}

// ---------------------------------------------------------------------------------------------

GroupManager::~GroupManager() {
    // The window may be gone already, destroyed with its owner or after it sent a group to the
    // market watch, so the pointer is tested first.
    if (window_) delete window_.data();
}

FrmGroups* GroupManager::Show(QWidget* owner, const QString& tag) {
    if (!window_) window_ = new FrmGroups(services_, owner);
    // setParent without flags would make the window a child widget inside its owner, so the
    // present flags are passed along. It also hides the window, which show() below undoes. A null
    // owner leaves the parent as it is.
    if (owner && window_->parentWidget() != owner) window_->setParent(owner, window_->windowFlags());
    // An empty tag keeps the one from the last call, and with it the state of Export and Append.
    if (!tag.isEmpty()) window_->Tag = tag;
    // Must be read before show(), after which it would be true in every case. Only a window that
    // was visible already is raised.
    const bool wasShown = window_->isVisible();
    window_->show();
    // Offscreen there is no stacking order to change.
    if (wasShown && QGuiApplication::platformName() != QLatin1String("offscreen")) window_->raise();
    // A window that was already visible gets no new show event, so a changed Tag would not reach
    // the Export and Append buttons without this call.
    window_->Form_Activate();
    return window_;
}

}  // namespace zentor
