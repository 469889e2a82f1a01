#pragma once

// The broker's web-login page in the style of Flattrade, the vendor's return page that the broker
// sends the browser back to, and the vendor's disclaimer page:
// - "/flattrade/auth/?app_key=K[&answer=code|nocode|short]": the login page; its form sends itself
//   at once (no trader at the keys in a test) to "/flattrade/auth/login", which redirects (302) to
//   the vendor's return address "http://<the Host the browser used>/api/login/flattrade" with
//   "?code=<code>&client=SIMCLIENT" (answer "code", the default), with "?error=access_denied"
//   ("nocode") or with a code of 8 characters ("short"). The code is "FT" and 16 hexadecimal
//   digits fixed by the application key and the login's number since the start: a fresh one at
//   every login, as the token exchange takes a code once. A missing key gets 400.
// - "/api/login/<broker>": the vendor's return page, 200 HTML.
// - "/api/<brand>/disclaimer.html": the disclaimer, 200 HTML; its script leaves a value in the
//   page's session and local storage ("sim-disclaimer"), so a test can see them cleared.

#include <string>

namespace marketsim {

class HttpServer;

// The code the login page gives for an application key at the simulator's `login`th login.
std::string webLoginCode(const std::string& appKey, unsigned long long login);

void addWebLoginRoutes(HttpServer& server);

}  // namespace marketsim
