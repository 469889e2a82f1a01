/*
 * Turns a request path into bytes from one folder. The route hands the text after the prefix to
 * fetch, which asks resolve for a real file inside the root and reads it whole; when there is none
 * and the path ends in the checksum suffix, it hashes the file named without that suffix. Every
 * lookup by a requested name goes through resolve, so the rules on paths stand in one place. A
 * missing value at any step becomes a 404.
 */
#include "Downloads.h"

#include "HttpServer.h"

#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace marketsim {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kChecksumSuffix = ".sha256";
constexpr std::string_view kNoChecksumSuffix = ".nosum";

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return bytes.str();
}

bool endsWith(const std::string& text, std::string_view suffix) {
    // Strictly longer: a bare ".sha256" does not match, so fetch never looks for a file with an
    // empty name.
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

Downloads::Downloads(fs::path root, bool noChecksums) : noChecksums_(noChecksums) {
    std::error_code error;
    // Links in the root are resolved here because resolve compares it with a canonical path; an
    // empty root stays empty and refuses every request.
    if (!root.empty()) root_ = fs::weakly_canonical(fs::absolute(root, error), error);
}

std::optional<fs::path> Downloads::resolve(const std::string& relativePath) const {
    if (root_.empty() || relativePath.empty()) return std::nullopt;
    // Only plain names below the folder: no "..", no absolute path, no Windows separators.
    fs::path path = root_;
    std::size_t start = 0;
    // The bound includes the length itself, so "a/" gives a last empty part at position 2 and is
    // refused.
    while (start <= relativePath.size()) {
        const std::size_t slash = std::min(relativePath.find('/', start), relativePath.size());
        const std::string part = relativePath.substr(start, slash - start);
        if (part.empty() || part == "." || part == ".." ||
            part.find_first_of(std::string("\\\0", 2)) != std::string::npos) {
            return std::nullopt;
        }
        path /= part;
        start = slash + 1;
    }
    // A link may not lead out of the folder either.
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    if (error) return std::nullopt;
    // Compared part by part, not as text: /srv/files2 does not count as below /srv/files.
    const auto [rootEnd, realAt] = std::mismatch(root_.begin(), root_.end(), real.begin(), real.end());
    if (rootEnd != root_.end() || !fs::is_regular_file(real, error)) return std::nullopt;
    return real;
}

std::optional<std::string> Downloads::fetch(const std::string& relativePath) const {
    if (const auto file = resolve(relativePath)) return readFile(*file);
    if (noChecksums_ || !endsWith(relativePath, kChecksumSuffix)) return std::nullopt;
    const std::string target = relativePath.substr(0, relativePath.size() - kChecksumSuffix.size());
    if (resolve(target + std::string(kNoChecksumSuffix))) return std::nullopt;
    const auto file = resolve(target);
    if (!file) return std::nullopt;
    const auto bytes = readFile(*file);
    if (!bytes) return std::nullopt;
    return sha256Hex(*bytes);
}

std::string Downloads::sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xA7 becomes "a7".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0F];
    }
    return hex;
}

void addDownloadRoutes(HttpServer& server, const Downloads& downloads) {
    // The lambda keeps a reference, so downloads must outlive the server's use of this route.
    server.route("/[dD]ownload/(.*)", [&downloads](const httplib::Request& request,
                                                   httplib::Response& response, const Connection&) {
        const std::optional<std::string> body = downloads.fetch(request.matches[1]);
        if (!body) {
            response.status = 404;
            response.set_content("Not Found", "text/plain");
            return;
        }
        response.status = 200;
        response.set_content(
            *body, endsWith(request.matches[1], kChecksumSuffix) ? "text/plain" : "application/octet-stream");
    });
}

}  // namespace marketsim
