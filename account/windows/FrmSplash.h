#pragma once

// The start-up splash: a borderless, topmost picture that its timer takes away about four seconds
// after it loads; the login takes it away earlier.

#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QTimer;

namespace zentor {

struct FrmStartupHooks {
    std::function<void(QString&)> loadFormPictures;  // MdlWhiteLable.LoadFormPictures
    std::function<void(QWidget*, bool)> setTopMost;  // MdlTopmostWindow.SetTopMost
};

class FrmStartup final : public QWidget {
    Q_OBJECT
public:
    explicit FrmStartup(FrmStartupHooks hooks, QWidget* parent = nullptr);

    // Load: the banner, the timer running and the window in the topmost band (it is not shown).
    void Load();
    // The timer's tick: counts 1000 ms up to 3000, and on the tick after that hides the window.
    void Timer1_Timer();
    int SplashTickCount() const { return tickCount_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FrmStartupHooks hooks_;
    int tickCount_ = 0;
    QFrame* Shape1_;
    QLabel* imgBanner_;
    QTimer* Timer1_;
};

}  // namespace zentor
