/*
 * Turns the simulator's command-line arguments into one Options value, or into an error text for
 * the first argument it can't accept. parseOptions looks each name up in two maps, one of switches
 * that stand alone and one of readers that consume the next argument, and the readers check and
 * store values through the small parse helpers above it. Settings the feed shares with the rest
 * are copied into its own options only once the whole list has been read. walkOf and
 * parseSessionWindow do their conversions without touching any shared state, and usageText holds
 * the help text as one literal.
 */
#include "Options.h"

#include <charconv>
#include <functional>
#include <map>

namespace marketsim {

namespace {

// Accepts text only if the whole of it is one number within low..high, both ends included.
// std::from_chars skips no blanks and takes no leading plus sign, so " 5", "+5" and "5x" all fail.
// low, high and out each deduce Number, so a call that mixes types must name it, as --seed does. A
// number that parses but lies out of range has already been written to out, so callers must drop
// out when this returns false.
template <typename Number>
bool parseNumber(const std::string& text, Number low, Number high, Number& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // ptr == end is what refuses trailing characters: "80a" parses as 80 but stops one short of
    // the end. For floating-point values the two comparisons also refuse "nan", which compares
    // false with everything, and "inf", which exceeds high.
    return !text.empty() && ec == std::errc() && ptr == end && out >= low && out <= high;
}

// The match is exact and case-sensitive. An unknown word leaves out as it was.
template <typename Mode>
bool parseMode(const std::string& text, const std::map<std::string, Mode>& names, Mode& out) {
    const auto found = names.find(text);
    if (found == names.end()) return false;
    out = found->second;
    return true;
}

// A field of the vendor's answers: it may not carry the answers' separators or a line break.
bool parseField(const std::string& text, std::string& out) {
    // Empty text passes here; options that need a value test for emptiness before calling, while
    // --admin-message accepts an empty one.
    if (text.find_first_of("|,\r\n") != std::string::npos) return false;
    out = text;
    return true;
}

// "HH:MM:SS" as seconds of the day, 24:00:00 (the day's end) included.
std::optional<int> timeOfDay(std::string_view text) {
    // The length test comes first, so every fixed index used here and in the loop lies inside the
    // text.
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    int parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Each part starts three characters after the last, two digits and a colon: for
        // "09:15:30", i = 1 reads positions 3 and 4 and gives 15.
        const char high = text[i * 3];
        const char low = text[i * 3 + 1];
        if (high < '0' || high > '9' || low < '0' || low > '9') return std::nullopt;
        parts[i] = (high - '0') * 10 + (low - '0');
    }
    // Hours have no test of their own; the limit on the total below covers them.
    if (parts[1] > 59 || parts[2] > 59) return std::nullopt;
    const int seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
    // "24:00:00" gives 86400 and passes, while "24:00:01" gives 86401 and fails, as does any later
    // hour.
    return seconds <= 86400 ? std::optional<int>(seconds) : std::nullopt;
}

}  // namespace

// The values go in by position, so their order here must follow what Walk expects.
Walk walkOf(const Options& options) { return Walk{options.seed, options.scenario, options.trendMinutes}; }

// Reads "HH:MM:SS-HH:MM:SS", 17 characters with the dash at index 8. "09:15:00-15:30:00" becomes a
// session from 33300 to 55800 seconds.
std::optional<Session> parseSessionWindow(std::string_view text) {
    if (text.size() != 17 || text[8] != '-') return std::nullopt;
    const std::optional<int> open = timeOfDay(text.substr(0, 8));
    const std::optional<int> close = timeOfDay(text.substr(9));
    // The close must come after the open on the same day, so an empty window or one that runs past
    // midnight is refused.
    if (!open || !close || *open >= *close) return std::nullopt;
    return Session{*open, *close};
}

// Stops at the first bad argument, sets error and returns nothing, so a half-filled Options never
// reaches the caller. On success error is left untouched. An option given twice is read twice, and
// for a plain value the later one wins.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    // The readers and switch pointers below refer straight into this object, so it must be
    // declared before both maps and outlive them.
    Options options;
    using Reader = std::function<bool(const std::string&)>;
    // Each reader stores its value in options and returns whether it was acceptable. Some store
    // before they check, which is harmless because a false result abandons the whole object.
    const std::map<std::string, Reader> valued{
        {"--http-port", [&](const std::string& v) { return parseNumber(v, 0, 65535, options.httpPort); }},
        {"--feed-port", [&](const std::string& v) { return parseNumber(v, 0, 65535, options.feedPort); }},
        {"--https-port", [&](const std::string& v) { return parseNumber(v, 0, 65535, options.httpsPort); }},
        {"--tls-cert-out",
         [&](const std::string& v) {
             options.tlsCertOut = v;
             return !v.empty();
         }},
        {"--seed",
         [&](const std::string& v) { return parseNumber<std::uint64_t>(v, 0, UINT64_MAX, options.seed); }},
        {"--clock",
         [&](const std::string& v) {
             options.clockStart = SimClock::parse(v);
             return options.clockStart.has_value();
         }},
        {"--clock-rate", [&](const std::string& v) { return parseNumber(v, 1, 100, options.clockRate); }},
        {"--scenario",
         [&](const std::string& v) {
             return parseMode<Scenario>(v, {{"walk", Scenario::Walk}, {"trend-turn", Scenario::TrendTurn}},
                                        options.scenario);
         }},
        {"--trend-minutes",
         [&](const std::string& v) { return parseNumber(v, 1, 60, options.trendMinutes); }},
        {"--session",
         [&](const std::string& v) {
             options.session = parseSessionWindow(v);
             return options.session.has_value();
         }},
        {"--demo-user", [&](const std::string& v) { return !v.empty() && parseField(v, options.demoUser); }},
        {"--demo-password",
         [&](const std::string& v) { return !v.empty() && parseField(v, options.demoPassword); }},
        {"--demo-product",
         [&](const std::string& v) { return !v.empty() && parseField(v, options.demoProduct); }},
        {"--admin-message", [&](const std::string& v) { return parseField(v, options.adminMessage); }},
        {"--login-answer",
         [&](const std::string& v) {
             return parseMode<LoginAnswerMode>(v,
                                               {{"account", LoginAnswerMode::Account},
                                                {"2fa", LoginAnswerMode::TwoFactor},
                                                {"ip-2fa", LoginAnswerMode::IpTwoFactor},
                                                {"short", LoginAnswerMode::Short},
                                                {"empty", LoginAnswerMode::Empty},
                                                {"extra-field", LoginAnswerMode::ExtraField},
                                                {"missing-field", LoginAnswerMode::MissingField}},
                                               options.loginAnswer);
         }},
        {"--latest-version",
         [&](const std::string& v) {
             if (v.empty() || v.find_first_not_of("0123456789.") != std::string::npos) return false;
             options.latestVersion = v;
             // A flag that is already set stays, and a later --update-flag replaces this 1, so
             // "--update-flag 2" together with --latest-version ends as 2 in either order.
             if (!options.updateFlag) options.updateFlag = 1;
             return true;
         }},
        {"--update-flag",
         [&](const std::string& v) {
             // Parsed into a local first, so options changes only when the number is valid;
             // negative flags are accepted too.
             int flag = 0;
             if (!parseNumber(v, INT32_MIN, INT32_MAX, flag)) return false;
             options.updateFlag = flag;
             return true;
         }},
        {"--update-age-days",
         [&](const std::string& v) { return parseNumber(v, 0, 36500, options.updateAgeDays); }},
        {"--scrip-master",
         [&](const std::string& v) {
             return parseMode<MasterMode>(v,
                                          {{"full", MasterMode::Full},
                                           {"empty", MasterMode::Empty},
                                           {"no-records", MasterMode::NoRecords},
                                           {"id-gap", MasterMode::IdGap},
                                           {"extra-field", MasterMode::ExtraField}},
                                          options.master);
         }},
        {"--scrip-master-size",
         [&](const std::string& v) { return parseNumber(v, 1, 2000000, options.masterSize); }},
        {"--span-margin",
         [&](const std::string& v) {
             return parseMode<SpanMarginMode>(
                 v, {{"good", SpanMarginMode::Good}, {"empty", SpanMarginMode::Empty}, {"html", SpanMarginMode::Html}},
                 options.spanMargin);
         }},
        {"--sms-pkey",
         [&](const std::string& v) { return !v.empty() && parseField(v, options.smsProductKey); }},
        {"--feed-tick-rate",
         [&](const std::string& v) { return parseNumber(v, 0.0, 10000000.0, options.feed.tickRate); }},
        {"--feed-burst",
         [&](const std::string& v) { return parseNumber(v, 0, 100000000, options.feed.burst); }},
        {"--feed-heartbeat-ms",
         [&](const std::string& v) { return parseNumber(v, 10, 3600000, options.feed.heartbeatMs); }},
        {"--feed-silent-after-ms",
         [&](const std::string& v) { return parseNumber(v, 0, INT32_MAX, options.feed.silentAfterMs); }},
        {"--feed-close-after-ms",
         [&](const std::string& v) { return parseNumber(v, 0, INT32_MAX, options.feed.closeAfterMs); }},
        {"--download-dir",
         [&](const std::string& v) {
             // Only an empty name is refused; whether the folder exists is not checked at this
             // point.
             options.downloadDir = v;
             return !v.empty();
         }},
        {"--account-file",
         [&](const std::string& v) {
             options.accountFile = v;
             return !v.empty();
         }},
    };
    // Switches take no value and can only be turned on. Both help spellings point at the same
    // bool.
    const std::map<std::string, bool*> flags{{"--no-checksums", &options.noChecksums},
                                             {"--feed-split", &options.feed.splitFrames},
                                             {"--verbose", &options.verbose},
                                             {"--help", &options.help},
                                             {"-h", &options.help}};

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (const auto flag = flags.find(name); flag != flags.end()) {
            *flag->second = true;
            // Reading goes on after --help as well, so a bad argument further along still makes
            // the parse fail.
            continue;
        }
        const auto reader = valued.find(name);
        if (reader == valued.end()) {
            error = "unknown option " + name;
            return std::nullopt;
        }
        // Must come before the index moves on, or an option standing last would read past the end
        // of args.
        if (i + 1 >= args.size()) {
            error = name + " needs a value";
            return std::nullopt;
        }
        // The next argument is taken as the value whatever it looks like: "--seed --verbose" fails
        // with a bad value for --seed and does not switch on verbose. Advancing i here also keeps
        // the loop from reading the value as an option name.
        const std::string& value = args[++i];
        if (!reader->second(value)) {
            error = "bad value for " + name + ": " + value;
            return std::nullopt;
        }
    }
    // Copied after the loop so that --seed and --verbose reach the feed wherever they stand among
    // the arguments, and so that the feed gets the defaults when they are absent.
    options.feed.seed = options.seed;
    options.feed.logConnections = options.verbose;
    return options;
}

// Written by hand and not built from the maps in parseOptions, so a new option, range or default
// has to be entered here too.
std::string usageText() {
    return "usage: marketsim [options]\n"
           "  --http-port N          port of the vendor's HTTP server on 127.0.0.1 (0, the default: a free "
           "port)\n"
           "  --feed-port N          port of the broadcast feed on 127.0.0.1 (0, the default: a free port)\n"
           "  --tls-cert-out FILE    also serve the vendor's routes and downloads over HTTPS, with a\n"
           "                         certificate made at start for 127.0.0.1; writes it (not its key) to FILE\n"
           "  --https-port N         port of that HTTPS server on 127.0.0.1 (0, the default: a free port)\n"
           "  --seed N               seed of the simulated market data and scrip master (default 0)\n"
           "  --clock T              the simulator clock's start, \"yyyy-MM-dd hh:mm:ss\" (default: now)\n"
           "  --clock-rate R         the simulator clock runs R times real time, 1..100 (default 1)\n"
           "  --scenario S           the price walk: walk (default) or trend-turn (steady legs up and down)\n"
           "  --trend-minutes N      minutes of one trend-turn leg, 1..60 (default 4)\n"
           "  --session HH:MM:SS-HH:MM:SS  every exchange trades in that window, every day (default: the\n"
           "                         exchanges' own sessions, Monday to Friday)\n"
           "  --demo-user ID         the demo account's user id (default DEMO)\n"
           "  --demo-password P      the demo account's password (default DEMO123)\n"
           "  --demo-product ID      the demo account's product id (default 10000-20000-30000-40000-50)\n"
           "  --admin-message TEXT   the administrator's message of the login answer (default none)\n"
           "  --login-answer MODE    account (default), 2fa, ip-2fa, short, empty, extra-field, "
           "missing-field\n"
           "  --latest-version V     the latest release, offered as an update (default 4.00, not offered)\n"
           "  --update-flag N        the update flag of the latest release (default 1 with --latest-version, "
           "else 0)\n"
           "  --update-age-days N    the release date, N days before the clock's start (default 0)\n"
           "  --scrip-master MODE    full (default), empty, no-records, id-gap, extra-field\n"
           "  --scrip-master-size N  the full master holds N contracts: stocks, futures, options of three\n"
           "                         expiries and commodities, as large as the exchanges' (default: the small\n"
           "                         master)\n"
           "  --span-margin MODE     good (default), empty, html: what /api/spanMargin.asp answers\n"
           "  --sms-pkey KEY         the product key the SMS request must carry (default 5917)\n"
           "  --feed-tick-rate R     tick records per second to each feed client, of symbols drawn at random\n"
           "                         (0 none; default: every symbol once each simulated second)\n"
           "  --feed-burst N         tick records sent at once right after a feed client connects (default "
           "0)\n"
           "  --feed-heartbeat-ms N  heartbeat interval of the feed (default 1000)\n"
           "  --feed-split           cut the feed's writes at random byte boundaries\n"
           "  --feed-silent-after-ms N  a feed connection goes silent N ms after connect (0: at once)\n"
           "  --feed-close-after-ms N   a feed connection is closed N ms after connect\n"
           "  --download-dir DIR     the folder served under /download/ (default: none, 404)\n"
           "  --account-file FILE    keep the demo account's last login in FILE across restarts\n"
           "  --no-checksums         publish no <file>.sha256 beside the downloads\n"
           "  --verbose              log every request line and every feed connection to stderr\n"
           "Prints \"http-port=N\", \"feed-port=N\" (and \"https-port=N\") and \"ready\" once listening; ends "
           "on SIGTERM or SIGINT.\n";
}

}  // namespace marketsim
