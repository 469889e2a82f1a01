#pragma once

// The animated-GIF control (ZentorGIFs.AnimatedGIFs): a client places it, loads a GIF file with
// LoadGifFile and starts and stops the animation with Play and Pause. Each frame of the file gets a
// picture box of its own (`ImageGif` element n, its tag the frame's delay in ms), placed at the
// frame's offset from element 0; the timer shows one box after the other, each for its frame's
// delay, and loops for ever (the file's loop count is only reported).
//
// A missing file, a file that is not a GIF and a damaged one are refused with a message box (the
// `showMessage` hook) and leave the control as it was: its frames and values stay.

#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QLabel;

namespace zentor {

class AnimatedGIFs final : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedGIFs(QWidget* parent = nullptr);

    void Play();
    void Pause();
    std::int32_t GetWidth() const { return width_; }    // twips of element 0
    std::int32_t GetHeight() const { return height_; }  // twips of element 0
    std::int32_t GetFrameInterval() const { return frameInterval_; }
    std::int32_t GetFrameCount() const { return frameCount_; }
    bool GetLoadGif() const { return loadGif_; }
    std::int32_t GetTotalFrames() const { return totalFrames_; }
    std::int32_t GetRepeatTimes() const { return repeatTimes_; }
    void LoadGifFile(const QString& sFile);

    // The picture boxes (element 0 always exists) and the playback timer.
    int ImageGifCount() const { return static_cast<int>(imageGif_.size()); }
    QLabel* ImageGif(int index) const { return imageGif_.at(static_cast<std::size_t>(index)); }
    QTimer& timTimerProgress() { return timer_; }
    // One step of the playback (the timer's tick).
    void timTimerProgress_Timer();

    // The message box of a refused load (text); tests record it.
    std::function<void(const QString& text)> showMessage;

private:
    std::vector<QLabel*> imageGif_;
    QTimer timer_;
    std::int32_t repeatTimes_ = 0;
    std::int32_t totalFrames_ = 0;
    std::int32_t frameCount_ = 0;
    std::int32_t frameInterval_ = 0;
    bool loadGif_ = false;
    std::int32_t height_ = 0;
    std::int32_t width_ = 0;
};

}  // namespace zentor
