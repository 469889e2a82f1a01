#pragma once

// The desktop notification object. A client sets the look and the texts through write-only
// properties and calls SetPopupMessage: the popup window shows them at the bottom right of the
// primary screen, above a bottom desktop bar, on top of other windows, semi-transparent and without
// taking the focus, and beeps. After HideIntravel ms it fades out by itself (unless AutoHide is
// off); a click on it fades it at once; its toggle area slides it down off the screen.
//
// Setting a property changes only this object; the window changes at the next SetPopupMessage.
// Every object built on the same host drives the same window. Nothing here ever fails to the
// caller: a step that cannot be carried out is skipped.

#include "components/controls/popup/PopupRules.h"

#include <QString>
#include <cstdint>

namespace zentor {

class PopupHost;

class ClassPopup {
public:
    explicit ClassPopup(PopupHost& host) : host_(host) {}

    void SetPopupMessage();

    void setUserTheams(bool value) { settings_.UserTheams = value; }  // kept; the popup looks the same
    void setAutoHide(bool value) { settings_.AutoHide = value; }
    void setHideIntravel(std::int32_t milliseconds) { settings_.HideIntravel = milliseconds; }
    void setTransparency(std::int32_t alpha) { settings_.Transparency = alpha; }  // 0 (invisible) to 255
    void setBackColor(std::uint32_t colour) { settings_.BackColor = colour; }     // 0x00BBGGRR or system
    void setTextColor(std::uint32_t colour) { settings_.TextColor = colour; }
    void setMessage(const QString& text) { settings_.Message = text; }
    void setMessageTitle(const QString& text) { settings_.MessageTitle = text; }

private:
    PopupHost& host_;
    PopupSettings settings_;
};

}  // namespace zentor
