#pragma once

#include "components/requests/http/Transfer.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"

#include <memory>

namespace zentor {

// The library's set of transfer controls, one per request method. Every HttpConnector and
// HTTPRequest object that should share them holds the same set (the program creates one and hands
// it to each object); an object given none makes a set of its own.
//
// ReqDownloadFile and GetDownloadFileSize work on one control, and GetURLSession shares the control
// of ReqGetStr: a request started on a control while another waits on it (from a handler that runs
// inside the wait) cancels the waiting one.
//
// The controls, and the request objects that use them, wait with this set's clock and pump; the pump
// must process the thread's Qt events. Null arguments give the system clock and the Qt event pump.
// Belongs to the thread that creates it.
class TransferControls {
public:
    // `trust`: the authorities every control's HTTPS requests trust besides the system's.
    explicit TransferControls(std::shared_ptr<Clock> clock = nullptr,
                              std::shared_ptr<EventPump> pump = nullptr, const TlsTrust& trust = {});
    TransferControls(const TransferControls&) = delete;
    TransferControls& operator=(const TransferControls&) = delete;

    Transfer& Inet_ReqDownloadFile() { return reqDownloadFile_; }
    Transfer& Inet_ReqDownloadURL() { return reqDownloadURL_; }
    Transfer& Inet_ReqGetStr() { return reqGetStr_; }
    Transfer& Inet_ReqQuickGetStr() { return reqQuickGetStr_; }
    Transfer& Inet_ReqQuickPostStr() { return reqQuickPostStr_; }

    const Clock& clock() const { return *clock_; }
    EventPump& pump() { return *pump_; }

private:
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<EventPump> pump_;
    Transfer reqDownloadFile_;
    Transfer reqDownloadURL_;
    Transfer reqGetStr_;
    Transfer reqQuickGetStr_;
    Transfer reqQuickPostStr_;
};

}  // namespace zentor
