// marketsim: the vendor's HTTP server and the broadcast feed on 127.0.0.1, for the workstation's
// tests and demo run. It is written from the wire formats alone and shares no code with the
// workstation, so that it checks what the workstation sends and reads.

#include "Account.h"
#include "BrokerDialectRoutes.h"
#include "Downloads.h"
#include "FeedRoutes.h"
#include "FeedServer.h"
#include "HttpServer.h"
#include "NuvamaRoutes.h"
#include "Options.h"
#include "ScripMaster.h"
#include "SimClock.h"
#include "TavoPortfolios.h"
#include "TestCertificate.h"
#include "TestRoutes.h"
#include "TickHistory.h"
#include "VendorRoutes.h"
#include "WebLoginRoutes.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stop_token>

namespace {

// What the whole run shares: the options, the clock and the stop every wait listens to.
struct Simulator {
    explicit Simulator(const marketsim::Options& options)
        : options(options),
          clock(options.clockStart ? *options.clockStart : marketsim::SimClock::machineLocalNow(),
                options.clockRate),
          walk(marketsim::walkOf(options)),
          calendar{options.session},
          account(this->options, clock),
          downloads(options.downloadDir, options.noChecksums) {}

    marketsim::Options options;
    marketsim::SimClock clock;
    marketsim::Walk walk;  // the market data's seed and scenario, for the feed, history and brokers
    marketsim::Calendar calendar;
    marketsim::Account account;
    marketsim::Downloads downloads;
    std::stop_source stop;
};

// Writes the certificate whole or not at all: a test reads it as soon as "ready" is printed.
bool writeCertificate(const std::string& path, const std::string& pem) {
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << pem;
        if (!out.flush()) return false;
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<marketsim::Options> options =
        marketsim::parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "marketsim: " << error << '\n' << marketsim::usageText();
        return 2;
    }
    if (options->help) {
        std::cout << marketsim::usageText();
        return 0;
    }

    // The stop signals are taken by sigwait below, never by a handler; every thread started from
    // here on inherits the mask. A client that goes away must not end the simulator.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Simulator simulator(*options);
    // The master is made once: the feed, the brokers and the vendor's routes share it.
    const auto master = std::make_shared<const std::string>(marketsim::scripMasterAnswer(
        options->seed, simulator.clock.start(), options->master, static_cast<std::size_t>(options->masterSize)));
    const std::vector<marketsim::FeedSymbol> symbols = marketsim::feedSymbols(*master);
    // The option-spread portfolios the installation keeps on the vendor's site (both ports).
    marketsim::TavoPortfolios tavoPortfolios(options->demoProduct, marketsim::tavoDefaultPortfolios(*master));
    // The feed is made before the HTTP server, whose test route reaches it, and so outlives it.
    marketsim::FeedServer feed(
        simulator.clock, marketsim::FeedMarket(simulator.walk, simulator.calendar, symbols), options->feed);
    marketsim::HttpServer http(simulator.stop.get_token());
    http.setRequestLog(options->verbose);
    marketsim::addVendorRoutes(
        http, {simulator.clock, simulator.account, simulator.walk, simulator.calendar, options->master,
                                 options->masterSize, master, options->spanMargin, &tavoPortfolios});
    marketsim::addDownloadRoutes(http, simulator.downloads);
    marketsim::addTestRoutes(http);
    marketsim::addBrokerDialectRoutes(http, {simulator.clock, simulator.walk, symbols});
    marketsim::addNuvamaRoutes(http, {simulator.clock, simulator.walk});
    marketsim::addWebLoginRoutes(http);
    marketsim::addFeedRoutes(http, feed);
    if (!http.listen(options->httpPort)) {
        std::cerr << "marketsim: cannot listen on 127.0.0.1:" << options->httpPort << '\n';
        return 1;
    }
    if (!feed.listen(options->feedPort, error)) {
        std::cerr << "marketsim: cannot listen on 127.0.0.1:" << options->feedPort << ": " << error << '\n';
        return 1;
    }

    // The same vendor site over TLS, for the tests of what the workstation takes only from a
    // verified server.
    marketsim::HttpServer https(simulator.stop.get_token());
    if (!options->tlsCertOut.empty()) {
        const std::optional<marketsim::TestCertificate> certificate = marketsim::makeTestCertificate(error);
        if (!certificate || !https.useTls(certificate->certificatePem, certificate->privateKeyPem, error)) {
            std::cerr << "marketsim: " << error << '\n';
            return 1;
        }
        https.setRequestLog(options->verbose);
        marketsim::addVendorRoutes(
            https, {simulator.clock, simulator.account, simulator.walk, simulator.calendar, options->master,
                                 options->masterSize, master, options->spanMargin, &tavoPortfolios});
        marketsim::addDownloadRoutes(https, simulator.downloads);
        marketsim::addTestRoutes(https);
        if (!https.listen(options->httpsPort)) {
            std::cerr << "marketsim: cannot listen on 127.0.0.1:" << options->httpsPort << '\n';
            return 1;
        }
        if (!writeCertificate(options->tlsCertOut, certificate->certificatePem)) {
            std::cerr << "marketsim: cannot write " << options->tlsCertOut << '\n';
            return 1;
        }
    }
    http.start();
    feed.start();
    if (https.tls()) https.start();

    std::printf("http-port=%d\nfeed-port=%d\n", http.port(), feed.port());
    if (https.tls()) std::printf("https-port=%d\n", https.port());
    std::printf("ready\n");
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);

    simulator.stop.request_stop();
    feed.stop();
    https.stop();
    http.stop();
    return 0;
}
