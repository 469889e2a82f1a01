#pragma once

// The vendor's download site: files under "/download/" (and "/Download/", as the installer paths
// are spelt) served from one folder, with "<file>.sha256" beside each file answered with the
// lower-case hex SHA-256 of the file. A marker file "<file>.nosum" (or --no-checksums) withholds
// that checksum; a real "<file>.sha256" in the folder is served as it is.

#include <filesystem>
#include <optional>
#include <string>

namespace marketsim {

class HttpServer;

class Downloads {
public:
    // root empty: nothing is served. noChecksums: no checksum is computed for any file.
    Downloads(std::filesystem::path root, bool noChecksums);

    // The answer body for the path below the download prefix (URL-decoded, "/" separated);
    // nothing when there is no such file.
    std::optional<std::string> fetch(const std::string& relativePath) const;

    static std::string sha256Hex(const std::string& bytes);

private:
    std::optional<std::filesystem::path> resolve(const std::string& relativePath) const;

    std::filesystem::path root_;
    bool noChecksums_;
};

void addDownloadRoutes(HttpServer& server, const Downloads& downloads);

}  // namespace marketsim
