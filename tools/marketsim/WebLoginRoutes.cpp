/*
 * Plays the browser's side of a broker login with small HTML pages and one redirect. The login
 * page carries the application key and the wanted outcome in hidden fields, its form takes them to
 * the login handler, and that handler sends the browser on to a return page served by the same
 * routes. The only state kept between requests is a login counter, which is mixed into each code.
 * The code depends on nothing but the key and that number, so other code can work out the same
 * one.
 */
#include "WebLoginRoutes.h"

#include "HttpServer.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace marketsim {

namespace {

// Text placed inside HTML, as text or as an attribute value.
std::string escapeHtml(const std::string& text) {
    // One pass over the input, so the ampersand of an entity just written is not escaped again.
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void answerHtml(httplib::Response& response, int status, const std::string& html) {
    response.status = status;
    response.set_content(html, "text/html; charset=utf-8");
}

// Only the title is escaped here. The body goes in as it is, so a caller escapes request values
// before building it.
std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escapeHtml(title) +
           "</title></head><body>" + body + "</body></html>";
}

void loginPage(const httplib::Request& request, httplib::Response& response, const Connection&) {
    const std::string appKey = request.get_param_value("app_key");
    if (appKey.empty()) {
        answerHtml(response, 400, page("Login", "<p>Invalid app key</p>"));
        return;
    }
    // An absent parameter becomes "code"; an empty one stays empty, and loginAnswer treats it as
    // "code" too, since it matches neither special answer.
    const std::string answer = request.has_param("answer") ? request.get_param_value("answer") : "code";
    answerHtml(response, 200,
               page("Flattrade Login",
                    "<form id=\"login\" method=\"get\" action=\"/flattrade/auth/login\">"
                    "<input type=\"hidden\" name=\"app_key\" value=\"" +
                        escapeHtml(appKey) +
                        "\">"
                        "<input type=\"hidden\" name=\"answer\" value=\"" +
                        escapeHtml(answer) +
                        "\">"
                        "<label>User id <input name=\"userid\" value=\"SIMCLIENT\"></label>"
                        "<label>Password <input type=\"password\" name=\"password\" value=\"\"></label>"
                        "<button type=\"submit\">Login</button></form>"
                        "<script>document.getElementById('login').submit();</script>"));
}

// Each login answered so far: a broker hands out a fresh code at every login, and the token
// exchange takes a code once.
void loginAnswer(const httplib::Request& request, httplib::Response& response, const Connection&,
                 unsigned long long login) {
    const std::string appKey = request.get_param_value("app_key");
    if (appKey.empty()) {
        answerHtml(response, 400, page("Login", "<p>Invalid app key</p>"));
        return;
    }
    // The browser comes back under the host and port it used itself, so the ports can differ from
    // run to run.
    const std::string host = request.get_header_value("Host");
    std::string location =
        "http://" + (host.empty() ? std::string("127.0.0.1") : host) + "/api/login/flattrade";
    const std::string answer = request.get_param_value("answer");
    if (answer == "nocode") {
        location += "?error=access_denied";
    } else if (answer == "short") {
        // Keeps "FT" and the first six digits: FT0123456789abcdef would become FT012345.
        location += "?code=" + webLoginCode(appKey, login).substr(0, 8) + "&client=SIMCLIENT";
    } else {
        location += "?code=" + webLoginCode(appKey, login) + "&client=SIMCLIENT";
    }
    response.status = 302;
    response.set_header("Location", location);
    response.set_content("", "text/plain");
}

}  // namespace

std::string webLoginCode(const std::string& appKey, unsigned long long login) {
    std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a
    // The separator keeps pairs apart: key "app" with login 12 gives "app#12", key "app1" with
    // login 2 gives "app1#2". Unsigned bytes keep non-ASCII characters from being sign-extended
    // into the upper bits.
    for (const unsigned char c : appKey + '#' + std::to_string(login)) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    // Sixteen zero-padded digits and the terminator, so a code is always 18 characters long.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("FT") + digits;
}

void addWebLoginRoutes(HttpServer& server) {
    server.route("/flattrade/auth/?", loginPage);
    // Copies of the handler share this one count, and the atomic gives simultaneous logins
    // different numbers. The first login is 1; a request refused for its missing key uses up a
    // number too.
    auto logins = std::make_shared<std::atomic<unsigned long long>>(0);
    server.route("/flattrade/auth/login",
                 [logins](const httplib::Request& request, httplib::Response& response, const Connection& c) {
                     loginAnswer(request, response, c, ++*logins);
                 });
    // The query is not read, so a refused login ends on the same page as a successful one.
    server.route(
        "/api/login/[^/]+", [](const httplib::Request&, httplib::Response& response, const Connection&) {
            answerHtml(response, 200, page("Login", "<p>Login complete. You may close this window.</p>"));
        });
    server.route("/api/[^/]+/disclaimer\\.html",
                 [](const httplib::Request&, httplib::Response& response, const Connection&) {
                     answerHtml(response, 200,
                                page("Disclaimer",
                                     "<h1>Trading disclaimer</h1><p>Trading in securities and derivatives "
                                     "involves risk of loss. Automated orders are placed at your own "
                                     "risk.</p><script>sessionStorage.setItem('sim-disclaimer','1');"
                                     "localStorage.setItem('sim-disclaimer','1');</script>"));
                 });
}

}  // namespace marketsim
