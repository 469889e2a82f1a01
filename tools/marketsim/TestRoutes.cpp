/*
 * Answers test requests with a response shaped by the query, or with a JSON echo of the request. A
 * status request is parsed in full first, then held for its delay or hang, and only then answered,
 * either as one buffered body or through a provider that sends it piece by piece. Body yields the
 * bytes for an offset and Pacer decides when that offset is due. The server's stop token reaches
 * both the hold and the paced sending, so neither keeps a stopping simulator waiting.
 */
#include "TestRoutes.h"

#include "HttpServer.h"
#include "Json.h"
#include "Wait.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>

namespace marketsim {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Both the largest piece sent at once and the longest generated body that is built whole in
// memory.
constexpr std::size_t kPieceSize = 64 * 1024;
constexpr std::uint64_t kMaxDelayMs = 24ULL * 3600 * 1000;

// What /test/status/<code> is asked to answer.
struct StatusAnswer {
    int code = 200;
    std::string text;                     // the body, unless length is given
    std::optional<std::uint64_t> length;  // a body of this many digits "0123456789..." instead
    bool chunked = false;
    std::uint64_t delayMs = 0;
    std::uint64_t rate = 0;  // bytes per second; 0: at once
    bool hang = false;
    std::string type = "text/plain";
    std::optional<std::pair<std::string, std::string>> header;
};

// The whole text must be a decimal number within low and high: "20x", "+5" and an empty text fail.
// A number outside the range is still stored in out, so out counts only when the result is true.
bool parseUnsigned(const std::string& text, std::uint64_t low, std::uint64_t high, std::uint64_t& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end && out >= low && out <= high;
}

bool parseFlag(const std::string& text, bool& out) {
    if (text != "0" && text != "1") return false;
    out = text == "1";
    return true;
}

bool isTokenChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// "Name:value", the value without the spaces after the colon.
std::optional<std::pair<std::string, std::string>> parseHeader(const std::string& text) {
    // Only the first colon separates, so "X-A: b:c" gives the name "X-A" and the value "b:c". A
    // line break in the value is refused because it would begin another header line.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    std::string name = text.substr(0, colon);
    const std::size_t valueStart = text.find_first_not_of(" \t", colon + 1);
    std::string value = valueStart == std::string::npos ? std::string() : text.substr(valueStart);
    if (!std::all_of(name.begin(), name.end(), isTokenChar) ||
        value.find_first_of("\r\n") != std::string::npos) {
        return std::nullopt;
    }
    return std::make_pair(std::move(name), std::move(value));
}

// Reads the query; on a fault names the parameter.
std::optional<StatusAnswer> readStatusAnswer(const httplib::Request& request, std::string& fault) {
    StatusAnswer answer;
    const std::string codeText = request.matches[1];
    std::uint64_t code = 0;
    // The length check refuses forms such as "0200", which would otherwise parse as 200.
    if (codeText.size() != 3 || !parseUnsigned(codeText, 200, 599, code)) {
        fault = "status code";
        return std::nullopt;
    }
    answer.code = static_cast<int>(code);
    answer.text = "status " + codeText;
    bool ok = true;
    // After the first fault the remaining parameters are skipped, so the fault named is the first
    // in the order of the calls below, not in the order of the query.
    auto param = [&](const char* name, auto read) {
        if (ok && request.has_param(name)) {
            ok = read(request.get_param_value(name));
            if (!ok) fault = name;
        }
    };
    param("body", [&](const std::string& v) {
        answer.text = v;
        return true;
    });
    param("length", [&](const std::string& v) {
        std::uint64_t n = 0;
        const bool good = parseUnsigned(v, 0, UINT64_MAX, n);
        answer.length = n;
        return good;
    });
    param("chunked", [&](const std::string& v) { return parseFlag(v, answer.chunked); });
    param("delay_ms", [&](const std::string& v) { return parseUnsigned(v, 0, kMaxDelayMs, answer.delayMs); });
    // Zero is refused here because a rate of 0 stands for unpaced sending; leaving the parameter
    // out asks for that.
    param("rate", [&](const std::string& v) { return parseUnsigned(v, 1, UINT64_MAX, answer.rate); });
    param("hang", [&](const std::string& v) { return parseFlag(v, answer.hang); });
    param("type", [&](const std::string& v) {
        answer.type = v;
        return !v.empty() && v.find_first_of("\r\n") == std::string::npos;
    });
    param("header", [&](const std::string& v) {
        answer.header = parseHeader(v);
        return answer.header.has_value();
    });
    if (!ok) return std::nullopt;
    return answer;
}

// Holds the request until the moment comes (never, without one); false when the client left or the
// simulator is stopping first.
bool holdUntil(std::optional<steady_clock::time_point> due, const Connection& connection,
               const std::stop_token& stop) {
    // Sleeping in short steps lets a departed client be noticed within about 50 ms. A delay of 120
    // ms wakes at roughly 50, 100 and 120 ms.
    constexpr milliseconds kCheck{50};
    while (!due || steady_clock::now() < *due) {
        if (connection.peerClosed()) return false;
        const auto next = steady_clock::now() + kCheck;
        if (!sleepUntilUnlessStopped(stop, due ? std::min(*due, next) : next)) return false;
    }
    return true;
}

// The body's bytes: the given text, or "0123456789" repeated to the given length.
class Body {
public:
    explicit Body(const StatusAnswer& answer) : text_(answer.text), digits_(answer.length) {}

    std::uint64_t size() const { return digits_ ? *digits_ : text_.size(); }

    // Digits follow from the absolute offset, so pieces of any size join without a seam: offset 8
    // and count 4 give "8901". Generated digits are not cut at size(), so the caller must limit
    // count.
    std::string chunk(std::uint64_t offset, std::size_t count) const {
        if (!digits_) return text_.substr(offset, count);
        std::string out(count, '0');
        for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<char>('0' + (offset + i) % 10);
        return out;
    }

private:
    std::string text_;
    std::optional<std::uint64_t> digits_;
};

// Sends the body at the asked rate: in pieces of about a tenth of a second's worth, each when its
// first byte is due.
class Pacer {
public:
    explicit Pacer(std::uint64_t rate) : rate_(rate) {}

    std::size_t pieceSize() const {
        if (rate_ == 0) return kPieceSize;
        // A rate of 1000 gives pieces of 100 bytes. Below 10 the division gives 0, and the lower
        // bound of 1 keeps the sending moving.
        return static_cast<std::size_t>(std::clamp<std::uint64_t>(rate_ / 10, 1, kPieceSize));
    }

    bool waitFor(std::uint64_t offset, const std::stop_token& stop) {
        if (rate_ == 0) return !stop.stop_requested();
        // The clock starts with the first piece, not when the request arrives, so an earlier delay
        // does not use up the pacing. Due times are counted from that start, so lateness does not
        // add up: at rate 1000, offset 500 is due after half a second.
        if (!start_) start_ = steady_clock::now();
        const auto due = *start_ + std::chrono::microseconds(offset * 1'000'000 / rate_);
        return sleepUntilUnlessStopped(stop, due);
    }

private:
    std::uint64_t rate_;
    std::optional<steady_clock::time_point> start_;
};

void answerStatus(const httplib::Request& request, httplib::Response& response, const Connection& connection,
                  const std::stop_token& stop) {
    std::string fault;
    const std::optional<StatusAnswer> answer = readStatusAnswer(request, fault);
    if (!answer) {
        response.status = 400;
        response.set_content("bad parameter: " + fault, "text/plain");
        return;
    }
    if (answer->hang || answer->delayMs > 0) {
        std::optional<steady_clock::time_point> due;
        // With hang set there is no due time, so hang overrides any delay_ms.
        if (!answer->hang) due = steady_clock::now() + milliseconds(answer->delayMs);
        if (!holdUntil(due, connection, stop)) {
            connection.abandon();
            return;
        }
    }

    response.status = answer->code;
    // Set before the return for bodiless codes, so 204 and 304 carry the asked header too.
    if (answer->header) response.set_header(answer->header->first, answer->header->second);
    // These answers carry no body by definition.
    if (answer->code == 204 || answer->code == 304) return;

    auto body = std::make_shared<const Body>(*answer);
    // A generated body of 65536 bytes is still built whole; one byte more is streamed, so a huge
    // length never has to fit in memory. A given text is in memory already and is buffered at any
    // size.
    if (!answer->chunked && answer->rate == 0 && (!answer->length || body->size() <= kPieceSize)) {
        response.set_content(body->chunk(0, body->size()), answer->type);
        return;
    }
    // The providers run after this function has returned, so they share ownership of the body and
    // the pacer. Copies of sendPiece thereby also share one start time.
    auto pacer = std::make_shared<Pacer>(answer->rate);
    auto sendPiece = [body, pacer, stop](std::uint64_t offset, std::uint64_t left, httplib::DataSink& sink) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left, pacer->pieceSize()));
        // Returning false ends the transfer early, which is how a stop cuts a slow body short.
        if (!pacer->waitFor(offset, stop)) return false;
        const std::string chunk = body->chunk(offset, count);
        return sink.write(chunk.data(), chunk.size());
    };
    if (answer->chunked) {
        response.set_chunked_content_provider(answer->type,
                                              [body, sendPiece](size_t offset, httplib::DataSink& sink) {
                                                  // A chunked answer announces no length, so the
                                                  // provider itself has to report the end. An empty
                                                  // body ends on the first call.
                                                  if (offset >= body->size()) {
                                                      sink.done();
                                                      return true;
                                                  }
                                                  return sendPiece(offset, body->size() - offset, sink);
                                              });
    } else {
        response.set_content_provider(static_cast<size_t>(body->size()), answer->type,
                                      [sendPiece](size_t offset, size_t length, httplib::DataSink& sink) {
                                          return sendPiece(offset, length, sink);
                                      });
    }
}

// The request as received: method and headers as sent, path and query as they stood in the request
// line, and the body.
void answerEcho(const httplib::Request& request, httplib::Response& response, const Connection& connection) {
    // Without a question mark the path is the whole target. A bare trailing "?" gives an empty
    // query as well, so the echo does not tell the two apart.
    const std::size_t question = request.target.find('?');
    const std::string path = request.target.substr(0, question);
    const std::string query =
        question == std::string::npos ? std::string() : request.target.substr(question + 1);

    std::string headers = "{";
    const httplib::Headers& sent = connection.sentHeaders();
    // The map keeps names that differ only in case next to each other, and each round jumps past
    // the whole group: "A: 1" and "a: 2" become one entry "A" with "1, 2".
    for (auto it = sent.begin(); it != sent.end();) {
        // Headers of one name are joined as HTTP joins them, under the first spelling of the name.
        const auto last = sent.upper_bound(it->first);
        std::string value;
        for (auto same = it; same != last; ++same) value += (same == it ? "" : ", ") + same->second;
        if (headers.size() > 1) headers += ',';
        headers += jsonString(it->first) + ':' + jsonString(value);
        it = last;
    }
    headers += '}';

    response.status = 200;
    response.set_content("{\"method\":" + jsonString(connection.sentMethod()) +
                             ",\"path\":" + jsonString(path) + ",\"query\":" + jsonString(query) +
                             ",\"headers\":" + headers + ",\"body\":" + jsonString(request.body) + "}",
                         "application/json");
}

}  // namespace

void addTestRoutes(HttpServer& server) {
    const std::stop_token stop = server.stopToken();
    // The group accepts anything up to a slash, even nothing, so a malformed code reaches the
    // handler and gets its 400 answer with the reason.
    server.route("/test/status/([^/]*)",
                 [stop](const httplib::Request& request, httplib::Response& response,
                        const Connection& connection) { answerStatus(request, response, connection, stop); });
    server.route("/test/echo", answerEcho);
}

}  // namespace marketsim
