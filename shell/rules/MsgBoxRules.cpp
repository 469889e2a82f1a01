#include "shell/rules/MsgBoxRules.h"

#include "platform/Basic.h"

#include <algorithm>

namespace zentor::MsgBoxRules {

IconKind IconFor(std::int32_t msgIcon) {
    switch (msgIcon) {
        case 1:
            return IconKind::Warning;
        case 2:
            return IconKind::Information;
        case 3:
            return IconKind::Error;
        case 4:
            return IconKind::Question;
        default:
            return IconKind::None;
    }
}

bool Beeps(std::int32_t msgIcon) { return msgIcon >= 1 && msgIcon <= 3; }

QStringList StandardCaptions(std::int32_t buttons) {
    switch (buttons) {
        case 1:
            return QStringLiteral("Ok|Cancel").split(u'|');
        case 2:
            return QStringLiteral("Abort|Retry|Ignore").split(u'|');
        case 3:
            return QStringLiteral("Yes|No|Cancel").split(u'|');
        case 4:
            return QStringLiteral("Yes|No").split(u'|');
        case 5:
            return QStringLiteral("Retry|Cancel").split(u'|');
        default:
            return {QStringLiteral("Ok")};
    }
}

std::int32_t ClampDefaultButton(std::int32_t defaultBtn, int count) {
    if (defaultBtn > count) defaultBtn = count;
    if (defaultBtn < 1) defaultBtn = 1;
    return defaultBtn;
}

Layout LayoutFor(std::int32_t msgIcon, bool showDontAsk, const Measures& m) {
    Layout l;
    double windowWidth = kDesignWidth;

    // The message. The label is made a quarter wider than the text measures, since it draws in a
    // larger size of the font the window measures with.
    l.labelWidth = m.promptWidth * 1.25;
    l.labelLeft = msgIcon != 0 ? 960 : 180;
    if (basic::roundHalfEven(l.labelWidth + l.labelLeft + 240) < kNarrowWidth) windowWidth = kNarrowWidth;
    l.labelHeight = m.promptHeight + 50;
    if (l.labelHeight > m.lineHeight + 60) l.labelTop = kLabelTopMultiLine;
    const double threeQuarters = m.screenWidth * 3 / 4;
    if (l.labelWidth + l.labelLeft + 240 > threeQuarters) {
        l.wordWrap = true;
        l.labelWidth = threeQuarters - (l.labelLeft + 120);
        windowWidth = threeQuarters;
    }

    // The row limit: the first of a quarter, a third or a half of the screen that is wider than
    // the window, else three quarters.
    double limit = threeQuarters;
    for (const int divisor : {4, 3, 2}) {
        if (m.screenWidth / divisor > windowWidth) {
            limit = m.screenWidth / divisor;
            break;
        }
    }
    l.rowLimit = basic::roundHalfEven(limit);

    // Buttons one after the other from the design place; a button past the limit pulls itself and
    // its predecessor back to the window's right edge. Only the edge they reach matters here: the
    // row is right-aligned afterwards.
    const std::size_t n = m.buttonWidths.size();
    l.buttonWidths = m.buttonWidths;
    l.buttonLefts.assign(n, 0);
    auto& left = l.buttonLefts;
    const auto& width = l.buttonWidths;
    auto right = [&](std::size_t i) { return left[i] + width[i]; };
    std::size_t farthest = 0;
    double rowWidth = 0;
    for (std::size_t i = 0; i < n; ++i) {
        left[i] = i == 0 ? kButtonLeft : right(i - 1) + kGap;
        if (i > 0 && right(i) + kGap > l.rowLimit) {
            left[i - 1] = (windowWidth - width[i] - width[i - 1] - 240) - kGap;
            left[i] = right(i - 1) + kGap;
            if (right(i - 1) > right(farthest)) farthest = i - 1;
        }
        rowWidth += width[i] + kGap;
    }

    double edge = windowWidth;
    if (n > 0) {
        const double reached = farthest == 0 ? right(n - 1) : right(farthest);
        if (edge < reached) edge = reached;
    }
    if (edge < l.labelLeft + l.labelWidth) edge = l.labelLeft + l.labelWidth;
    const double checkRight = kCheckLeft + m.checkWidth;
    if (showDontAsk && checkRight + rowWidth > edge) edge = checkRight + rowWidth;
    if (edge > kNarrowWidth) windowWidth = edge + 240;
    // A row pulled back to a narrow window can be wider than the window; widen the window so the
    // first button does not start left of the window's edge.
    if (windowWidth < rowWidth + 240) windowWidth = rowWidth + 240;

    double x = windowWidth - rowWidth - kGap;
    for (std::size_t i = 0; i < n; ++i) {
        left[i] = x;
        x += width[i] + kGap;
    }

    l.windowWidth = windowWidth;
    const double stripTop = kClientHeight - kStripHeight;
    l.checkTop = kStripHeight / 3 + stripTop + 50;
    return l;
}

void FitMessageHeight(Layout& l, double labelDrawnHeight) {
    // The message's lines were measured in the window's smaller font; a question that names what
    // stays at the broker runs to several lines, and the label draws them taller than measured.
    l.labelHeight = std::max(l.labelHeight, labelDrawnHeight);
    l.clientHeight = std::max(kClientHeight, l.labelTop + l.labelHeight + kGap + kStripHeight);
    l.checkTop = kStripHeight / 3 + (l.clientHeight - kStripHeight) + 50;
}

}  // namespace zentor::MsgBoxRules
