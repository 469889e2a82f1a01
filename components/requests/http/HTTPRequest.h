#pragma once

#include "components/requests/http/TransferClient.h"

#include <QString>
#include <memory>

namespace zentor {

// Fetches the text behind a URL with a GET in one synchronous call and records whether a good answer
// came: GetLastErrorText reads "Success" (code 200) only when the server answered 200 with text,
// "Failed" (400) otherwise, and "Bad Request" (400) when there was no address; it is empty (code 0)
// before the first request. The text is returned whatever the status.
//
// ReqGetStr fetches Domain + UrlPath (30 s), GetURLSession the URL field (30 s), ReqQuickGetStr a
// URL passed in (10 s) and ReqQuickPostStr Domain + UrlPath + the query collected with AddParam
// (10 s; a GET too). Each waits on its own transfer control, pumping the thread's messages; ReqGetStr
// and GetURLSession share one. Nothing is ever thrown.
class HTTPRequest : public TransferClient {
    Q_OBJECT

public:
    explicit HTTPRequest(std::shared_ptr<TransferControls> controls = nullptr, QObject* parent = nullptr);

    // Appends one name=value pair, both percent-encoded, to the query of ReqQuickPostStr. The pairs
    // stay for the object's life.
    void AddParam(const QString& Argument, const QString& sValue);

    Q_INVOKABLE QString GetURLSession();
    Q_INVOKABLE QString ReqGetStr();
    Q_INVOKABLE QString ReqQuickGetStr(const QString& sURL);
    Q_INVOKABLE QString ReqQuickPostStr();

private:
    QString request(Transfer& transfer, const QString& url, int timeoutSeconds);
    QString fetch(Transfer& transfer);
    QString badRequest();

    QString query_;
};

}  // namespace zentor
