#pragma once

// The Zebu requests that are its own: the credential login names the app version "1.0.8". The
// order, history and session requests are the dialect's (JDataDialect.h).

#include <QString>

namespace zentor::ZebuRequests {

inline constexpr char kApkVersion[] = "1.0.8";

// "jData=" + the login object (uid, pwd, factor2, apkversion, imei, vc, appkey, source), no "jKey".
QString LoginBody(const QString& apiKey, const QString& secretKey, const QString& userId,
                  const QString& password);

}  // namespace zentor::ZebuRequests
