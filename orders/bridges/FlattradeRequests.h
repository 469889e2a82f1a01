#pragma once

// The Flattrade requests that are its own: the web-login page's address and the token exchange's
// body. The trading requests are the dialect's (JDataDialect.h).

#include <QString>

namespace zentor::FlattradeRequests {

// The login base + "/?app_key=" + the API key, URL-encoded so that no key can add to the query.
// Empty while the base is not set.
QString WebLoginAddress(const QString& loginBase, const QString& apiKey);

// The bare JSON object {"api_key", "request_code", "api_secret"}, the secret sent as the SHA-256 of
// the API key, the code and the secret key joined.
QString TokenBody(const QString& apiKey, const QString& requestCode, const QString& secretKey);

}  // namespace zentor::FlattradeRequests
