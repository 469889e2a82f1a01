#include "Options.h"

#include <charconv>

namespace marketsim {

namespace {

template <typename Number>
bool parseNumber(const std::string& text, Number low, Number high, Number& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end && out >= low && out <= high;
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name != "--http-port" && name != "--feed-port" && name != "--seed" && name != "--clock") {
            error = "unknown option " + name;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = name + " needs a value";
            return std::nullopt;
        }
        const std::string& value = args[++i];
        bool ok = false;
        if (name == "--http-port") {
            ok = parseNumber(value, 0, 65535, options.httpPort);
        } else if (name == "--feed-port") {
            ok = parseNumber(value, 0, 65535, options.feedPort);
        } else if (name == "--seed") {
            ok = parseNumber<std::uint64_t>(value, 0, UINT64_MAX, options.seed);
        } else {
            options.clockStart = SimClock::parse(value);
            ok = options.clockStart.has_value();
        }
        if (!ok) {
            error = "bad value for " + name + ": " + value;
            return std::nullopt;
        }
    }
    return options;
}

std::string usageText() {
    return "usage: marketsim [--http-port N] [--feed-port N] [--seed N] [--clock \"yyyy-MM-dd hh:mm:ss\"]\n"
           "  --http-port N   port of the vendor's HTTP server on 127.0.0.1 (0, the default: a free port)\n"
           "  --feed-port N   port of the broadcast feed on 127.0.0.1 (0, the default: a free port)\n"
           "  --seed N        seed of the simulated market data (default 0)\n"
           "  --clock T       the simulator clock's start (default: the machine's local time)\n"
           "Prints \"http-port=N\", \"feed-port=N\" and \"ready\" once listening; ends on SIGTERM or "
           "SIGINT.\n";
}

}  // namespace marketsim
