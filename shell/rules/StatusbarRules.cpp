/*
 * Turns status bar states into plain data, such as panel designs, drawing instructions, text
 * positions and widths, without touching a widget. A state call goes to PanelStateMemo::Decide,
 * which compares the state with the panel's stored memo and returns what to draw; the caller draws
 * it and then hands drawing.memo to Store. That order matters, because Decide is const and records
 * nothing itself. Reset has to size the memo first, since with no panels each call is turned down
 * as out of range. The functions outside that class keep no state between calls.
 */
#include "shell/rules/StatusbarRules.h"

#include "platform/Basic.h"

namespace zentor::statusbar {

namespace {

constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    // Red sits in the low byte, so rgb(255, 49, 49) is 0x003131FF. Each part has to be 0 to 255:
    // nothing is masked, and a larger one would spill into the next colour.
    return r | (g << 8) | (b << 16);
}

// A designed panel: the bar's usual left alignment (the drawn figures centre themselves).
PanelDesign panel(int number, QString text, QString key, QString toolTip, double width, double minWidth) {
    PanelDesign d;
    d.number = number;
    d.text = std::move(text);
    d.key = std::move(key);
    d.toolTip = std::move(toolTip);
    d.width = width;
    d.minWidth = minWidth;
    return d;
}

PanelDesign statePanel(int number, QString toolTip, double width, Bevel bevel, Picture picture) {
    PanelDesign d = panel(number, {}, {}, std::move(toolTip), width, 0);
    d.alignment = Alignment::Centre;
    d.autoSize = true;
    d.bevel = bevel;
    d.picture = picture;
    return d;
}

}  // namespace

QString PictureName(Picture picture) {
    switch (picture) {
        case Picture::None:
            return {};
        case Picture::Imgconnect24:
            return QStringLiteral("Imgconnect24");
        case Picture::Imgdisconnect24:
            return QStringLiteral("Imgdisconnect24");
        case Picture::ImgSemiConnect24:
            return QStringLiteral("ImgSemiConnect24");
        case Picture::ImgNetwork_on:
            return QStringLiteral("ImgNetwork_on");
        case Picture::ImgNetwork_off:
            return QStringLiteral("ImgNetwork_off");
        case Picture::ImgNetwork_off_Flash:
            return QStringLiteral("ImgNetwork_off_Flash");
        case Picture::ImgNetwork_in:
            return QStringLiteral("ImgNetwork_in");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new picture lacks its case.
    return {};
}

std::vector<Picture> StatePictures() {
    return {Picture::Imgconnect24,  Picture::Imgdisconnect24, Picture::ImgSemiConnect24,
            Picture::ImgNetwork_on, Picture::ImgNetwork_off,  Picture::ImgNetwork_off_Flash,
            Picture::ImgNetwork_in};
}

std::vector<PanelDesign> DesignedPanels() {
    const QString mtom = QStringLiteral("Market to Market Profit/Loss");
    const QString net = QStringLiteral("Net Profit/Loss");
    const QString api = QStringLiteral("No of Api orders / second...");
    return {
        panel(1, {}, {}, {}, 475, 10),
        panel(2, QStringLiteral("Normal"), {}, {}, 1440, 0),
        panel(3, QStringLiteral("MtoM PL:"), {}, mtom, 1005, 1000),
        panel(4, QStringLiteral("0"), {}, mtom, 1200, 0),
        panel(5, QStringLiteral("Net PL:"), {}, net, 900, 0),
        panel(6, QStringLiteral("0"), {}, net, 1200, 0),
        panel(7, QStringLiteral("0"), QStringLiteral("RobotTrade"),
              QStringLiteral("No of Zentor Trade / No of Order manager"), 1005, 1000),
        panel(8, QStringLiteral("0"), QStringLiteral("OpenOrders"), QStringLiteral("No of open orders..."),
              1005, 1000),
        panel(9, QStringLiteral("0"), QStringLiteral("TerminalCount"),
              QStringLiteral("No of complet orders..."), 1005, 1000),
        panel(10, QStringLiteral("Api :"), {}, api, 600, 0),
        panel(11, QStringLiteral("0 of 10"), QStringLiteral("ApiLimit"), api, 1200, 0),
        panel(12, {}, QStringLiteral("Time"), QStringLiteral("Indian Time (UTC+ 5:30)"), 1240, 0),
    };
}

// The numbers carry on from the 12 of DesignedPanels. A memo reset to fewer than 15 panels would
// make Decide turn down the last of these.
std::vector<PanelDesign> AddedPanels() {
    return {
        statePanel(13, QStringLiteral("Trading Server Disconnected..."), 300, Bevel::Inset,
                   Picture::Imgdisconnect24),
        statePanel(14, QStringLiteral("Robotic sytem stopped..."), 300, Bevel::Inset,
                   Picture::Imgdisconnect24),
        statePanel(15, {}, 400, Bevel::None, Picture::ImgNetwork_off),
    };
}

std::uint32_t ProfitLossColour(std::int32_t value) {
    if (value > 0) return rgb(0, 192, 0);
    if (value < 0) return rgb(255, 0, 0);
    return kBlack;
}

std::uint32_t ApiLimitBackColour(QStringView text) {
    if (text.contains(u"BLOCKED", Qt::CaseSensitive)) return rgb(255, 49, 49);
    if (text.contains(u"WATING", Qt::CaseSensitive)) return rgb(255, 255, 0);
    return rgb(55, 235, 46);
}

// A negative count gives an empty memo; cast to size_t unchecked it would become a huge size.
void PanelStateMemo::Reset(int count) { memo_.assign(static_cast<std::size_t>(count > 0 ? count : 0), 0); }

std::int32_t PanelStateMemo::value(int panel) const {
    if (panel < 1 || panel > count()) return 0;
    return memo_[static_cast<std::size_t>(panel - 1)];
}

void PanelStateMemo::Store(int panel, std::int32_t memo) {
    if (panel < 1 || panel > count()) return;
    memo_[static_cast<std::size_t>(panel - 1)] = memo;
}

std::optional<PanelDrawing> PanelStateMemo::Decide(std::int32_t state, std::int32_t panel,
                                                   const QString& text, bool appHalted,
                                                   std::int32_t liveNetPL, std::int32_t dayNetPL) const {
    // Has to come before the memo is read: value() gives 0 for a bad panel as well, which would
    // look like a panel never written to.
    if (panel < 1 || panel > count()) return std::nullopt;
    const std::int32_t last = value(panel);
    // Compares with the memo, not with the last state. After state 1 the memo is 1 and a second 1
    // stops here, while state 8 leaves 80 or 81 and passes each time. State 0 on a freshly reset
    // panel stops here too.
    if (last == state) return std::nullopt;
    if (appHalted) return std::nullopt;

    PanelDrawing d;
    // The memo is passed apart from the picture because the blinking state keeps a value other
    // than its own number.
    auto picture = [&](Picture p, std::int32_t memo) {
        d.kind = PanelDrawing::Kind::Picture;
        d.picture = p;
        d.memo = memo;
    };
    switch (state) {
        // States that share a picture, such as 1 and 6 or 2 and 4, still keep their own number as
        // memo, so going from one to the other counts as a change and is drawn.
        case 1:
            picture(Picture::Imgconnect24, state);
            break;
        case 2:
            picture(Picture::Imgdisconnect24, state);
            break;
        case 3:
            picture(Picture::ImgNetwork_in, state);
            break;
        case 4:
            picture(Picture::Imgdisconnect24, state);
            break;
        case 5:
        case 14:
            picture(Picture::ImgSemiConnect24, state);
            break;
        case 6:
            picture(Picture::Imgconnect24, state);
            break;
        case 7:
            picture(Picture::ImgNetwork_on, state);
            break;
        case 10:
            picture(Picture::ImgNetwork_in, state);
            break;
        case 8:
            // The first call finds some other memo and gives ImgNetwork_off with 80, the next
            // finds 80 and gives the flash with 81, the third finds 81 and starts over. The blink
            // moves on only if the caller stores the memo after each drawing.
            if (last == 80) {
                picture(Picture::ImgNetwork_off_Flash, 81);
            } else {
                picture(Picture::ImgNetwork_off, 80);
            }
            break;
        case 11:
        case 12: {
            // The colour follows the number passed in for the state, not the text, so text and
            // figure have to be handed over in step.
            const std::int32_t value = state == 11 ? liveNetPL : dayNetPL;
            d.kind = PanelDrawing::Kind::Text;
            d.text = text;
            d.backColour = kWhite;
            d.foreColour = ProfitLossColour(value);
            d.alignment = Alignment::Centre;
            // The last digit keeps the sign: 0 for zero, 1 for a loss, 2 for a profit. State 11
            // with -250 gives 111, state 12 with 40 gives 122.
            d.memo = state * 10 + (value > 0 ? 2 : value == 0 ? 0 : 1);
            break;
        }
        case 13:
            d.kind = PanelDrawing::Kind::Text;
            d.text = text;
            d.backColour = ApiLimitBackColour(text);
            d.foreColour = kBlack;
            d.alignment = Alignment::Centre;
            d.memo = 130;
            break;
        default:
            break;
    }
    return d;
}

TextPlace PlaceText(int width, int height, int textWidth, int textHeight, std::int16_t alignment) {
    TextPlace p;
    // A text higher than the drawing gives a negative start, so both ends are cut alike: height 10
    // and text height 16 give -3.
    p.y = (height - textHeight) / 2;
    switch (alignment) {
        case 0:
            p.x = 2;
            break;
        case 1:
            p.x = width - textWidth - 2;
            break;
        case 2:
            p.x = (width - textWidth) / 2;
            break;
        default:
            p.x = 0;
            break;
    }
    return p;
}

std::vector<double> PanelWidthsForWindow(double scaleWidth, std::vector<double> widths) {
    const auto n = static_cast<int>(widths.size());
    if (n == 0) return widths;
    const double w = basic::roundHalfEven(scaleWidth);
    const double share = w / n;
    // Both conditions are needed. With 15 panels, 16800 twips give a share of 1120, so panels 4
    // and 6 become 1120 and panel 11 becomes 1320; 21000 twips give 1400, which is no longer below
    // the limit, and the widths stay.
    const bool evenShare = w > 16000 && basic::roundHalfEven(share) < 1400;
    double total = 0;
    // Panel 1 is left out because its width is the result. The total is rounded after each
    // addition, so fractions do not add up: three widths of 10.4 make 30, not 31.
    for (int i = 2; i <= n; ++i) {
        double& width = widths[static_cast<std::size_t>(i - 1)];
        if (evenShare) {
            if (i == 4 || i == 6) width = share;
            if (i == 11) width = share + 200;
        }
        total = basic::roundHalfEven(total + width);
    }
    // With w 9000 and a total of 8600 panel 1 gets 400; a total of 9000 or more gives 10, so the
    // width is never zero or negative.
    widths[0] = total < w ? w - total : 10;
    return widths;
}

bool IsCommandLineOne(QStringView commandLine) {
    const auto number = basic::strictNumber(commandLine);
    return number && *number == 1;
}

}  // namespace zentor::statusbar
