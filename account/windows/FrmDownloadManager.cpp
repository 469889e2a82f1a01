/*
 * Shows the program-wide download queue as a list, with a light that blinks on progress and a line
 * of byte totals. The queue does the work and owns the data; this window is its view and listens
 * to its signals and to those of its AsyncDownload. Those connections stay while the window is
 * hidden, whereas the one-second timer that refreshes the totals starts when the window is
 * activated and stops when it is closed.
 */
#include "account/windows/FrmDownloadManager.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

namespace zentor {

namespace {

constexpr auto kBytesTip = "Broadcast Bytes | BackUp Bytes ";
constexpr std::chrono::milliseconds kBlink{1000};

// The network light: a round lamp in the given colour.
QPixmap lamp(const QColor& colour) {
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined contents, so it is cleared before the lamp is drawn; the corners
    // stay see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::darkGray);
    painter.setBrush(colour);
    painter.drawEllipse(2, 2, 12, 12);
    return pixmap;
}

}  // namespace

FrmDownloadManager::FrmDownloadManager(DownloadQueue& queue, const Clock& clock,
                                       BroadcastBytes broadcastBytes, ShowMessage showMessage,
                                       QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      queue_(queue),
      clock_(clock),
      broadcastBytes_(std::move(broadcastBytes)),
      showMessage_(std::move(showMessage)) {
    setObjectName(QStringLiteral("FrmDownloadManager"));
    setWindowTitle(QStringLiteral("Download Manager"));
    setFixedSize(520, 260);

    MyDownloadList = new QTreeView(this);
    MyDownloadList->setObjectName(QStringLiteral("MyDownloadList"));
    MyDownloadList->setGeometry(8, 8, 504, 170);
    MyDownloadList->setRootIsDecorated(false);
    MyDownloadList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of the model, so the queue must outlive this window. The
    // header has no sections before the model is set, so the widths follow it.
    MyDownloadList->setModel(&queue_);
    MyDownloadList->header()->resizeSection(DownloadQueue::ColName, 170);
    MyDownloadList->header()->resizeSection(DownloadQueue::ColSizeSpeed, 140);
    MyDownloadList->header()->resizeSection(DownloadQueue::ColStatus, 100);

    fraNetwork = new QGroupBox(QStringLiteral("Network"), this);
    fraNetwork->setObjectName(QStringLiteral("fraNetwork"));
    fraNetwork->setGeometry(8, 184, 504, 68);

    // The "off" lamp lies under the "on" lamp: hiding the "on" lamp shows the "off" one.
    picNetworkOFF = new QLabel(fraNetwork);
    picNetworkOFF->setObjectName(QStringLiteral("picNetworkOFF"));
    picNetworkOFF->setPixmap(lamp(Qt::lightGray));
    picNetworkOFF->setGeometry(12, 28, 16, 16);
    picNetworkOn = new QLabel(fraNetwork);
    picNetworkOn->setObjectName(QStringLiteral("picNetworkOn"));
    picNetworkOn->setPixmap(lamp(Qt::green));
    picNetworkOn->setGeometry(12, 28, 16, 16);
    picNetworkOn->raise();

    lblTotDownload = new QLabel(QStringLiteral("Total Bytes: "), fraNetwork);
    lblTotDownload->setObjectName(QStringLiteral("lblTotDownload"));
    lblTotDownload->setGeometry(40, 28, 80, 18);
    lblTotDownload->setToolTip(QLatin1String(kBytesTip));
    lblBytesCount = new QLabel(QStringLiteral("0.0 KB"), fraNetwork);
    lblBytesCount->setObjectName(QStringLiteral("lblBytesCount"));
    lblBytesCount->setGeometry(120, 28, 260, 18);
    lblBytesCount->setToolTip(QLatin1String(kBytesTip));

    CmdClose = new QPushButton(QStringLiteral("&Close"), fraNetwork);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));
    CmdClose->setGeometry(400, 22, 92, 30);
    // Goes through close(), as Esc does, so closeEvent stops the timer on either way out.
    connect(CmdClose, &QPushButton::clicked, this, &QWidget::close);

    // The window sees the key presses before its controls, so Esc closes it whatever has the focus.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    tmrTimer = new QTimer(this);
    tmrTimer->setObjectName(QStringLiteral("tmrTimer"));
    // Only prepared here; event() starts it on activation.
    tmrTimer->setInterval(1000);
    connect(tmrTimer, &QTimer::timeout, this, &FrmDownloadManager::refreshBytesCount);

    AsyncDownload& control = queue_.AsyDownload();
    connect(&control, &AsyncDownload::DownloadCount, this, [this](qint32 n) {
        // A count of 3 gives "Network : (3)"; zero or less gives the bare title.
        fraNetwork->setTitle(n > 0 ? QStringLiteral("Network : (%1)").arg(n) : QStringLiteral("Network"));
    });
    connect(&control, &AsyncDownload::DownloadFailed, this,
            [this](qint32 number, const QString& description) {
                if (showMessage_) showMessage_(QString::number(number) + QStringLiteral(" ; ") + description);
            });
    connect(&queue_, &DownloadQueue::progressReported, this, &FrmDownloadManager::onProgress);
    connect(&queue_, &DownloadQueue::readCompletedWithData, this, &FrmDownloadManager::onCompletedWithData);
}

void FrmDownloadManager::showAtPointer(const QPoint& globalPos) {
    // The frame's size is taken off the point: a frame of 530 by 290 at (800, 600) is moved to
    // (270, 310).
    move(globalPos - QPoint(frameGeometry().width(), frameGeometry().height()));
    show();
    raise();
    // Activation also leads to event(), which refreshes the totals and starts the timer.
    activateWindow();
}

// Called from the timer, on activation, after a completed read and on a click on the figures.
// Without a broadcast source the first figure counts as 0.
void FrmDownloadManager::refreshBytesCount() {
    const qint64 broadcast = broadcastBytes_ ? broadcastBytes_() : 0;
    lblBytesCount->setText(
        DownloadQueue::kilobytesGrouped(static_cast<double>(broadcast)) + QStringLiteral(" Kb | ") +
        DownloadQueue::kilobytesPlain(queue_.TotalDownloadBytes()) + QStringLiteral(" Kb"));
}

void FrmDownloadManager::onProgress() {
    // Measured on the monotonic clock, so the light keeps its pace across midnight.
    const auto now = clock_.monotonic();
    // The first report toggles at once because lastToggle_ is empty. With reports at 0, 400 and
    // 1000 ms, the light changes at 0 and 1000 and the middle one is ignored. No timer is
    // involved, so the light stands still when reports stop.
    if (lastToggle_ && now - *lastToggle_ < kBlink) return;
    // isHidden() reads the lamp's own flag. isVisible() would be false whenever the window is
    // hidden, and the toggle would then not alternate.
    picNetworkOn->setHidden(!picNetworkOn->isHidden());
    lastToggle_ = now;
}

void FrmDownloadManager::onCompletedWithData() {
    refreshBytesCount();
    picNetworkOn->hide();
}

bool FrmDownloadManager::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        refreshBytesCount();
        // Starts from the "off" lamp, so a light left on by an earlier report does not suggest
        // running traffic.
        picNetworkOn->hide();
        tmrTimer->start();
    }
    return QWidget::event(e);
}

void FrmDownloadManager::closeEvent(QCloseEvent* e) {
    // Closing only hides the window; it lives until the program ends.
    tmrTimer->stop();
    e->accept();
}

// Handles Esc when the window itself has the focus; a plain QWidget does not close on it as a
// QDialog does. Keys pressed in the controls are caught by eventFilter.
void FrmDownloadManager::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool FrmDownloadManager::eventFilter(QObject* watched, QEvent* e) {
    // The click is not consumed; it goes on to the checks below and to the label.
    if (watched == lblBytesCount && e->type() == QEvent::MouseButtonRelease) refreshBytesCount();
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        close();
        // True keeps the Esc from the control, so it is not handled a second time.
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace zentor
