/*
 * Shows a start-up picture over a black frame for a limited time. Load() has to be called after
 * construction, since it fetches the picture and starts the timer whose ticks end in hide();
 * Escape closes the window earlier.
 */
#include "account/windows/FrmSplash.h"

#include "account/windows/AccountForms.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace zentor {

namespace {
using account_forms::kTwipsPerPixel;
constexpr int kTickMs = 1000;
constexpr int kShownMs = 3000;
}  // namespace

FrmStartup::FrmStartup(FrmStartupHooks hooks, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("FrmStartup"));
    resize(10500 / kTwipsPerPixel, 6045 / kTwipsPerPixel);

    Shape1_ = new QFrame(this);
    Shape1_->setObjectName(QStringLiteral("Shape1"));
    Shape1_->setStyleSheet(QStringLiteral("QFrame { background: black; border: 1px solid black; }"));

    imgBanner_ = new QLabel(this);
    imgBanner_->setObjectName(QStringLiteral("imgBanner"));
    imgBanner_->setScaledContents(true);

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(kTickMs);
    connect(Timer1_, &QTimer::timeout, this, &FrmStartup::Timer1_Timer);
}

void FrmStartup::Load() {
    if (hooks_.loadFormPictures) {
        QString name = objectName();
        hooks_.loadFormPictures(name);
    }
    Timer1_->start();
    if (hooks_.setTopMost) hooks_.setTopMost(this, true);
}

void FrmStartup::Timer1_Timer() {
    // Ticks one to three raise the count to 1000, 2000 and 3000; the fourth finds 3000, no longer
    // below the limit, and hides the window, which continues to exist.
    if (tickCount_ < kShownMs) {
        tickCount_ += kTickMs;
        return;
    }
    Timer1_->stop();
    hide();
}

void FrmStartup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmStartup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Both fill the window. The banner was created later, so it lies above the black frame.
    Shape1_->setGeometry(rect());
    imgBanner_->setGeometry(rect());
}

}  // namespace zentor
