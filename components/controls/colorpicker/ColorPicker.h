#pragma once

// The colour picker control (ZentorColorPicker.ColorPicker): a small drop-down button, a frame, a
// swatch of the current colour and a narrow arrow at the right end. A left click anywhere on it
// opens the palette (frmColorPalette) just below it (above it near the bottom of the screen); a
// colour picked there becomes `Color`, and `Click` reaches the host after the palette has closed,
// so a handler sees the new colour. A cancelled palette leaves `Color` as it was; `Click` still
// comes. Colours are 0x00BBGGRR; 0x80000000 + n is system colour n, kept as such and drawn in the
// desktop's current colour of that role.
//
// Every setter notifies `PropertyChanged` with the property-bag key ("Value" for Color); Color,
// Appearance and BackColor redraw. `WriteProperties`/`ReadProperties` keep the eleven settings in a
// property bag (a QVariantMap), leaving out values equal to their defaults.

#include "components/controls/colorpicker/PaletteCells.h"

#include <QVariantMap>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

namespace zentor {

class frmColorPalette;

class ColorPicker : public QWidget {
    Q_OBJECT
public:
    enum Appearance : std::int32_t { Flat = 0, ThreeD = 1 };
    static constexpr int kMinimumHeight = 19;  // 285 twips
    static constexpr int kNewHeight = 21;      // 315 twips

    // `common` is what the palettes of one owner share (custom colours, the colour dialog); a
    // picker made without one keeps its own.
    explicit ColorPicker(QWidget* parent = nullptr, std::shared_ptr<PaletteCommon> common = nullptr);
    ~ColorPicker() override;

    std::uint32_t DefaultColor() const { return defaultColor_; }
    void setDefaultColor(std::uint32_t value);
    std::uint32_t Color() const { return color_; }
    void setColor(std::uint32_t value);
    std::int32_t appearance() const { return appearance_; }
    void setAppearance(std::int32_t value);
    std::uint32_t BackColor() const { return backColor_; }
    void setBackColor(std::uint32_t value);
    bool ShowDefault() const { return showDefault_; }
    void setShowDefault(bool value);
    bool ShowCustomColors() const { return showCustomColors_; }
    void setShowCustomColors(bool value);
    bool ShowMoreColors() const { return showMoreColors_; }
    void setShowMoreColors(bool value);
    QString DefaultCaption() const { return defaultCaption_; }
    void setDefaultCaption(const QString& value);
    QString MoreColorsCaption() const { return moreColorsCaption_; }
    void setMoreColorsCaption(const QString& value);
    bool ShowSysColorButton() const { return showSysColorButton_; }
    void setShowSysColorButton(bool value);
    bool ShowToolTips() const { return showToolTips_; }
    void setShowToolTips(bool value);

    // How the workstation's settings windows place the control: the system menu colour around the
    // swatch, and a palette without the row of custom colours and the "Normal" and "System" buttons.
    static constexpr std::uint32_t kMenuColour = 0x80000004;
    void placeAsSettingsPicker();

    // The property bag.
    void ReadProperties(const QVariantMap& bag);
    QVariantMap WriteProperties() const;

    PaletteCommon& common() { return *common_; }
    bool ArrowPressed() const { return arrowPressed_; }
    QRect ArrowRect() const;
    QRect SwatchRect() const;

    // Runs the palette modally and returns when it hides; tests replace it to play the trader's
    // moves on the palette. The default shows it with exec().
    std::function<void(frmColorPalette& palette)> runPalette;
    // Opens the palette below the control (above it when it would pass the screen's bottom).
    void ShowPalette();
    // How many times the control has been drawn (a redraw test's witness).
    int drawCount() const { return drawCount_; }

Q_SIGNALS:
    void Click();
    void DblClick();
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    void Resize();
    void PropertyChanged(const QString& bagKey);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void changed(const char* bagKey, bool redraw);

    std::shared_ptr<PaletteCommon> common_;
    std::uint32_t defaultColor_ = 0xFFFFFF;
    std::uint32_t color_ = 0xFFFFFF;
    std::int32_t appearance_ = ThreeD;
    std::uint32_t backColor_ = 0x8000000C;
    bool showDefault_ = true;
    bool showCustomColors_ = true;
    bool showMoreColors_ = true;
    QString defaultCaption_ = QStringLiteral("Default");
    QString moreColorsCaption_ = QStringLiteral("More Colors...");
    bool showSysColorButton_ = true;
    bool showToolTips_ = true;
    bool arrowPressed_ = false;
    bool hasFocus_ = false;
    int drawCount_ = 0;
};

}  // namespace zentor
