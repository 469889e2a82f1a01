#pragma once

// A colour picker of the chart dialogs: a flat button filled with its colour; a click opens the
// colour dialog, and a chosen colour becomes the button's colour and raises `Click` (after the
// choice, as the dialogs expect). Colours are Windows RGB numbers (red in the low byte).

#include <QToolButton>
#include <cstdint>

namespace zentor {

class ChartColourPicker final : public QToolButton {
    Q_OBJECT
public:
    ChartColourPicker(const QString& name, std::int32_t defaultColour, QWidget* parent = nullptr);

    std::int32_t Color() const { return colour_; }
    void setColor(std::int32_t colour);
    std::int32_t DefaultColor() const { return default_; }

    static QColor toQColor(std::int32_t colour);
    static std::int32_t fromQColor(const QColor& colour);

Q_SIGNALS:
    void Click();

private:
    void choose();

    std::int32_t colour_;
    std::int32_t default_;
};

}  // namespace zentor
