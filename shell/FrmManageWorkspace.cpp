#include "shell/FrmManageWorkspace.h"
#include "shell/WindowHelpers.h"

#include "base/ClsRegistry.h"
#include "base/ShellState.h"
#include "shell/frmMsgBox.h"
#include "shell/rules/WorkspaceStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

namespace zentor {

namespace {

// Positions and sizes of the design are in twips, 15 to the pixel.
QRect twips(int left, int top, int width, int height) {
    return {left / 15, top / 15, width / 15, height / 15};
}

template <typename W>
W* make(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    if constexpr (!std::is_same_v<W, QListWidget> && !std::is_same_v<W, QLineEdit>) w->setText(text);
    w->setGeometry(place);
    return w;
}

const QString kSaveTitle = QStringLiteral("Save Worksapce...");

}  // namespace

FrmManageWorkspace::FrmManageWorkspace(Services services, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("FrmManageWorkspace"));
    setWindowTitle(QStringLiteral("Manage Workspace Layouts..."));
    setAttribute(Qt::WA_DeleteOnClose, false);

    saveView_ = new QWidget(this);
    saveView_->setObjectName(QStringLiteral("Picture_SaveWrks"));
    saveView_->setGeometry(twips(0, 0, 3855, 1455));
    label1_ = make<QLabel>(saveView_, "Label1", QStringLiteral("Name :"), twips(150, 240, 585, 255));
    txtName_ = make<QLineEdit>(saveView_, "txtName", {}, twips(840, 180, 2655, 375));
    cmdOkName_ = make<QPushButton>(saveView_, "CmdOkName", QStringLiteral("&Ok"), twips(480, 840, 1215, 375));
    cmdOkName_->setEnabled(false);
    cmdCancel_ =
        make<QPushButton>(saveView_, "CmdCancel", QStringLiteral("&Cancel"), twips(2040, 840, 1215, 375));

    manageView_ = new QWidget(this);
    manageView_->setObjectName(QStringLiteral("Picture_ManageWrks"));
    manageView_->setGeometry(twips(0, 0, 5655, 2325));
    lstWorkspace_ = make<QListWidget>(manageView_, "lstWorkspace", {}, twips(120, 120, 3855, 2085));
    cmdOk_ = make<QPushButton>(manageView_, "CmdOk", QStringLiteral("&Load"), twips(4080, 120, 1305, 375));
    cmdOk_->setEnabled(false);
    cmdRename_ =
        make<QPushButton>(manageView_, "CmdRename", QStringLiteral("&Rename"), twips(4080, 600, 1305, 375));
    cmdRename_->setEnabled(false);
    cmdDelete_ =
        make<QPushButton>(manageView_, "CmdDelete", QStringLiteral("&Delete"), twips(4080, 1080, 1305, 375));
    cmdDelete_->setEnabled(false);
    cmdClose_ =
        make<QPushButton>(manageView_, "cmdClose", QStringLiteral("&Close"), twips(4080, 1800, 1305, 375));

    saveView_->hide();
    manageView_->hide();
    for (QPushButton* b : {cmdOkName_, cmdCancel_, cmdOk_, cmdRename_, cmdDelete_, cmdClose_})
        b->setAutoDefault(false);

    connect(txtName_, &QLineEdit::textChanged, this,
            [this](const QString& text) { cmdOkName_->setEnabled(!text.isEmpty()); });
    connect(cmdOkName_, &QPushButton::clicked, this, &FrmManageWorkspace::CmdOkName_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdOk_, &QPushButton::clicked, this, &FrmManageWorkspace::CmdOk_Click);
    connect(cmdDelete_, &QPushButton::clicked, this, &FrmManageWorkspace::CmdDelete_Click);
    connect(lstWorkspace_, &QListWidget::itemClicked, this, &FrmManageWorkspace::lstWorkspace_Click);

    if (!services_.messageBox) {
        services_.messageBox = [this](const QString& text, const QString& title, bool error) {
            if (error) {
                MdlMessageBox::Show(this, QMessageBox::Critical, title, text);
            } else {
                MdlMessageBox::Show(this, QMessageBox::Information, title, text);
            }
        };
    }
    Form_Load();
}

void FrmManageWorkspace::Form_Load() {
    if (!services_.registry || !services_.store || !services_.shell) return;
    const QString key = services_.store->LayoutsKey();
    if (!services_.registry->KeyExists(HKEY_CURRENT_USER, key)) return;
    const auto names = services_.registry->EnumKeys(HKEY_CURRENT_USER, key);
    if (!names) return;
    // The last element follows the names and is not one.
    for (qsizetype i = 0; i + 1 < names->size(); ++i) {
        const QString& name = names->at(i);
        if (name == services_.shell->DefaultWorkspaceName) continue;
        lstWorkspace_->insertItem(0, name);
    }
}

bool FrmManageWorkspace::SetUp(const QString& FormOptions) {
    if (FormOptions == QLatin1String("SAVE_WORKSPACE") || FormOptions == QLatin1String("SAVE_DEFAULT")) {
        const bool isDefault = FormOptions == QLatin1String("SAVE_DEFAULT");
        setWindowTitle(isDefault ? QStringLiteral("Set as default...") : QStringLiteral("Save Workspace..."));
        saveView_->show();
        cmdOkName_->setDefault(true);
        txtName_->setEnabled(!isDefault);
        if (isDefault && services_.shell) txtName_->setText(services_.shell->AppName);
        setFixedSize(3900 / 15, 1800 / 15);
        if (isDefault) {
            CmdOkName_Click();
            return false;
        }
        return true;
    }
    if (FormOptions == QLatin1String("MANAGE_WORKSPACE")) {
        setWindowTitle(QStringLiteral("Manage Workspace Layouts..."));
        manageView_->show();
        cmdOk_->setDefault(true);
        setFixedSize(5600 / 15, 2750 / 15);
        return true;
    }
    return false;
}

void FrmManageWorkspace::Form_Types(const QString& FormOptions) {
    if (SetUp(FormOptions)) exec();
}

void FrmManageWorkspace::CmdOkName_Click() {
    const QString name = txtName_->text();
    if (name.isEmpty()) return;
    cmdOkName_->setEnabled(false);
    bool saved = false;
    if (name.contains(u'\\')) {
        // A "\" would make the name a path into another layout's key.
        services_.messageBox(QStringLiteral("A workspace name cannot contain \"\\\"."), kSaveTitle, true);
        cmdOkName_->setEnabled(true);
        return;
    }
    if (services_.store) {
        const bool states = services_.saveStates && services_.saveStates(services_.store->StatesName(name));
        const bool charts = services_.store->StoreCharts(name);
        saved = states && charts;
    }
    if (saved) {
        services_.messageBox(QStringLiteral("Worksapce save successfully."), kSaveTitle, false);
    } else {
        services_.messageBox(
            QStringLiteral("The workspace '") + name + QStringLiteral("' could not be saved."), kSaveTitle,
            true);
    }
    accept();
}

QString FrmManageWorkspace::selectedName() const {
    const QList<QListWidgetItem*> items = lstWorkspace_->selectedItems();
    return items.isEmpty() ? QString() : items.front()->text();
}

void FrmManageWorkspace::lstWorkspace_Click() {
    const bool chosen = !selectedName().isEmpty();
    cmdDelete_->setEnabled(chosen);
    cmdOk_->setEnabled(chosen);
}

void FrmManageWorkspace::CmdOk_Click() {
    const QString name = selectedName();
    if (!name.isEmpty()) {
        hide();
        if (services_.loadWorkspace) services_.loadWorkspace(name);
    }
    accept();
}

void FrmManageWorkspace::CmdDelete_Click() {
    const QString name = selectedName();
    if (name.isEmpty()) {
        cmdDelete_->setEnabled(false);
        return;
    }
    if (!services_.msgBox || !services_.store) return;
    std::int32_t alignment = 1;
    std::int32_t defaultButton = 1;
    services_.msgBox->MsgCstm(
        QStringLiteral("Are you sure you want to delete these '") + name + QStringLiteral("' layout?"),
        QStringLiteral("Confirmation!"), 4, alignment, defaultButton, false, 0,
        {QStringLiteral("Delete"), QStringLiteral("Cancel")});
    if (services_.msgBox->g_lBtnClicked() != 1) return;
    if (!services_.store->DeleteWorkspace(name)) {
        services_.messageBox(
            QStringLiteral("The layout '") + name + QStringLiteral("' could not be deleted."),
            QStringLiteral("Delete Workspace..."), true);
        return;
    }
    const QList<QListWidgetItem*> items = lstWorkspace_->selectedItems();
    if (!items.isEmpty()) delete lstWorkspace_->takeItem(lstWorkspace_->row(items.front()));
    lstWorkspace_->clearSelection();
    lstWorkspace_->setCurrentRow(-1);
}

}  // namespace zentor
