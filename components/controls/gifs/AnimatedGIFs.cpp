/*
 * Plays a GIF by giving each frame its own label and showing one label at a time. LoadGifFile
 * decodes the whole file first, then rebuilds the labels and stores each frame's delay in its
 * label's "Tag" property. The timer's tick hides the current label, shows the next and takes its
 * own next interval from that tag. Play and Pause only start and stop the timer, so playback
 * resumes at the frame where it stopped.
 */
#include "components/controls/gifs/AnimatedGIFs.h"

#include "components/controls/gifs/GifFrames.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>

namespace zentor {

namespace {
// Sizes are reported in twips, 15 to a pixel at 96 dpi; the initial 1215 by 855 twips make a label
// of 81 by 57 pixels.
constexpr int kTwipsPerPixel = 15;
// A frame without a delay shows for 100 ms, as browsers play it; a 0 ms timer would spin.
int timerInterval(int delayMs) { return delayMs > 0 ? delayMs : 100; }
}  // namespace

AnimatedGIFs::AnimatedGIFs(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AnimatedGIFs"));
    auto* first = new QLabel(this);
    first->setObjectName(QStringLiteral("ImageGif"));
    first->setProperty("index", 0);
    first->setGeometry(0, 0, 1215 / kTwipsPerPixel, 855 / kTwipsPerPixel);
    imageGif_.push_back(first);
    // The first tick follows Play almost at once; from then on each tick sets the interval.
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, &AnimatedGIFs::timTimerProgress_Timer);
    showMessage = [this](const QString& text) { QMessageBox::critical(this, QString(), text); };
}

void AnimatedGIFs::Play() { timer_.start(); }
void AnimatedGIFs::Pause() { timer_.stop(); }

void AnimatedGIFs::LoadGifFile(const QString& sFile) {
    // Dropped before any check, so after a refused load GetLoadGif returns false although the old
    // frames are still there.
    loadGif_ = false;
    if (sFile.isEmpty() || !QFileInfo(sFile).isFile()) {
        showMessage(QStringLiteral("File ") + sFile + QStringLiteral(" not found"));
        return;
    }
    QFile file(sFile);
    if (!file.open(QIODevice::ReadOnly)) {
        showMessage(QStringLiteral("Error No. ") + QString::number(static_cast<int>(file.error())) +
                    QStringLiteral(" when reading file"));
        return;
    }
    const GifDecodeResult decoded = DecodeGifFrames(file.readAll());
    if (decoded.status == GifDecodeResult::Status::NotGif) {
        showMessage(QStringLiteral("This file is not a *.gif file"));
        return;
    }
    if (decoded.status != GifDecodeResult::Status::Ok) {
        showMessage(QStringLiteral("Error No. ") + QString::number(decoded.errorNumber) +
                    QStringLiteral(" when reading file"));
        return;
    }
    // Only a whole file replaces the frames on show.
    while (imageGif_.size() > 1) {
        // Element 0 is kept and reused, because its position anchors the other frames.
        delete imageGif_.back();
        imageGif_.pop_back();
    }
    loadGif_ = true;
    repeatTimes_ = decoded.repeatTimes;
    QLabel* first = imageGif_.front();
    for (std::size_t n = 0; n < decoded.frames.size(); ++n) {
        const GifFrame& frame = decoded.frames[n];
        QLabel* box = first;
        if (n > 0) {
            box = new QLabel(this);
            box->setObjectName(QStringLiteral("ImageGif"));
            box->setProperty("index", static_cast<int>(n));
            // Later frames start hidden; the tick reveals them in turn.
            box->hide();
            imageGif_.push_back(box);
        }
        const QPixmap picture = QPixmap::fromImage(frame.image);
        box->setPixmap(picture);
        box->setProperty("Tag", QString::number(frame.delayMs));
        // Element 0 never moves; the others sit at their offset from it.
        const QPoint at = n == 0 ? first->pos() : first->pos() + QPoint(frame.left, frame.top);
        box->setGeometry(QRect(at, picture.size()));
        // Overwritten on each pass, so GetFrameInterval ends up with the last frame's delay.
        frameInterval_ = frame.delayMs;
    }
    width_ = first->width() * kTwipsPerPixel;
    height_ = first->height() * kTwipsPerPixel;
    // This is the highest index, not the number of frames: a file of 5 frames gives 4.
    totalFrames_ = static_cast<std::int32_t>(imageGif_.size()) - 1;
}

void AnimatedGIFs::timTimerProgress_Timer() {
    const auto tagOf = [](const QLabel* box) { return box->property("Tag").toString().toInt(); };
    // With 3 frames the index runs 0, 1, 2, 0. It is not reset by a load, so an index past the end
    // of a shorter new file fails this test and playback restarts at 0.
    if (frameCount_ < totalFrames_ && frameCount_ + 1 < ImageGifCount()) {
        if (frameCount_ >= 0 && frameCount_ < ImageGifCount()) ImageGif(frameCount_)->hide();
        ++frameCount_;
        ImageGif(frameCount_)->show();
        timer_.setInterval(timerInterval(tagOf(ImageGif(frameCount_))));
    } else {
        frameCount_ = 0;
        // Hides all later labels, not just the last one shown, so nothing is left covering element
        // 0.
        for (int i = 1; i < ImageGifCount(); ++i) ImageGif(i)->hide();
        ImageGif(0)->show();
        // Before any file is loaded there is no tag; it reads as 0 and the timer ticks every 100
        // ms.
        timer_.setInterval(timerInterval(tagOf(ImageGif(0))));
    }
}

}  // namespace zentor
