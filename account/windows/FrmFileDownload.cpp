/*
 * Shows the progress of one FileDownload and passes the user's wish to stop back to it. The dialog
 * registers itself as the download's view, and the download then drives it through the
 * DownloadProgress methods, which write straight into the labels and the bar. Cancel, the close
 * box and Esc lead to CmdCancel and do not hide the window; HideProgress does that and also resets
 * it for the next run.
 */
#include "account/windows/FrmFileDownload.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zentor {

namespace {

QLabel* named(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

FrmFileDownload::FrmFileDownload(FileDownload& download, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      download_(download) {
    setObjectName(QStringLiteral("FrmDownload"));
    setWindowTitle(QStringLiteral("Download..."));
    setModal(false);

    auto* banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("fraBanner"));
    banner->setAutoFillBackground(true);
    // The selector goes by object name, so the white background stays on the banner and is not
    // inherited by its labels; renaming the frame breaks it.
    banner->setStyleSheet(QStringLiteral("#fraBanner { background: white; }"));
    auto* bannerLayout = new QGridLayout(banner);
    auto* title = new QLabel(QStringLiteral("Progress..."), banner);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    bannerLayout->addWidget(title, 0, 0);
    bannerLayout->addWidget(
        new QLabel(QStringLiteral("Please wait while download completes the following actions"), banner), 1,
        0);
    lblPercent_ = named(QStringLiteral("lblPercent"), QStringLiteral("0%"), banner);
    QFont large = lblPercent_->font();
    large.setPointSize(large.pointSize() * 2);
    lblPercent_->setFont(large);
    lblPercent_->setAlignment(Qt::AlignCenter);
    bannerLayout->addWidget(lblPercent_, 0, 1, 2, 1);
    bannerLayout->addWidget(named(QStringLiteral("imgBanner"), {}, banner), 0, 2, 2, 1);

    auto* values = new QGridLayout;
    lblFileName_ = named(QStringLiteral("lblFileName"), QStringLiteral(" - "), this);
    lblFileSize_ = named(QStringLiteral("lblFileSize"), QStringLiteral(" - "), this);
    lblRateTransfer_ = named(QStringLiteral("lblRateTransfer"), QStringLiteral(" - "), this);
    lblStatus_ = named(QStringLiteral("lblStatus"), QStringLiteral(" - "), this);
    const QStringList captions{QStringLiteral(" File name:"), QStringLiteral(" File size:"),
                               QStringLiteral(" Speed:"), QStringLiteral(" Status:")};
    // Matched with captions by index, so both lists must keep the same order and length.
    const QList<QLabel*> labels{lblFileName_, lblFileSize_, lblRateTransfer_, lblStatus_};
    for (int i = 0; i < labels.size(); ++i) {
        values->addWidget(new QLabel(captions[i], this), i, 0);
        values->addWidget(labels[i], i, 1);
    }
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("ProgressBar"));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    cmdCance_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCance_->setObjectName(QStringLiteral("CmdCance"));
    cmdCance_->setToolTip(QStringLiteral("Click to cancelled."));
    connect(cmdCance_, &QPushButton::clicked, this, [this] { download_.CmdCancel(); });

    auto* layout = new QVBoxLayout(this);
    // No side margins, so the white banner reaches the window's edges.
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(banner);
    layout->addLayout(values);
    layout->addWidget(progressBar_);
    layout->addWidget(cmdCance_, 0, Qt::AlignRight);
    // Attached last, when all the labels and the bar exist, since the download may call the view
    // from here on.
    download_.setView(this);
}

// Detaches the view so the download is not left with a dangling pointer. The download must
// therefore outlive this dialog.
FrmFileDownload::~FrmFileDownload() { download_.setView(nullptr); }

void FrmFileDownload::ShowProgress() {
    // Centres the dialog on its owner: with the owner's centre at (600, 400) and a dialog of 400
    // by 200, whose own centre is (199, 99), it moves to (401, 301). Without an owner the position
    // is left alone.
    if (parentWidget() != nullptr) move(parentWidget()->geometry().center() - rect().center());
    show();
}

// The same dialog serves one download after another, so everything goes back to its starting text.
// Status() returns " - " after this, so a caller that needs the last status must read it before.
void FrmFileDownload::HideProgress() {
    hide();
    lblPercent_->setText(QStringLiteral("0%"));
    progressBar_->setValue(0);
    for (QLabel* label : {lblFileName_, lblFileSize_, lblRateTransfer_, lblStatus_})
        label->setText(QStringLiteral(" - "));
    setWindowTitle(QStringLiteral("Download..."));
}

void FrmFileDownload::SetFileName(const QString& text) { lblFileName_->setText(text); }
void FrmFileDownload::SetStatus(const QString& text) { lblStatus_->setText(text); }
// The label is the only place the status is kept, so this returns exactly what was last shown.
QString FrmFileDownload::Status() const { return lblStatus_->text(); }
void FrmFileDownload::SetFileSize(const QString& text) { lblFileSize_->setText(text); }
void FrmFileDownload::SetRate(const QString& text) { lblRateTransfer_->setText(text); }

void FrmFileDownload::SetPercent(int percent) {
    // QProgressBar ignores a value outside its range and would stay at the old one, hence the
    // clamp. The label takes the number as given: 104 fills the bar to 100 and reads "104%".
    progressBar_->setValue(std::clamp(percent, 0, 100));
    lblPercent_->setText(QString::number(percent) + QStringLiteral("%"));
}

void FrmFileDownload::SetCaption(const QString& text) { setWindowTitle(text); }

void FrmFileDownload::closeEvent(QCloseEvent* event) {
    // Ignored in every case, so the close box alone never hides the window; when nothing is
    // running it has no effect.
    event->ignore();
    if (download_.running()) download_.CmdCancel();
}

// Esc arrives here. The base method is left out on purpose of the same rule, as it would hide the
// dialog while the download goes on.
void FrmFileDownload::reject() {
    if (download_.running()) download_.CmdCancel();
}

}  // namespace zentor
