/*
 * Tests a downloader that saves an answer to a file, asks for its size or returns it as text, and
 * reports along the way through signals. Status, progress and rate arrive as signals during the
 * blocking call, while the outcome is read afterwards from the return value and the last error
 * fields. Connectors in one test share a set of controls, and a second request on the same control
 * takes over a running one. Handlers run inside the download, which is how the tests cancel it or
 * start a nested request. Time-outs use a manual clock moved by the pump.
 */
#include "components/requests/http/HttpConnector.h"

#include "tests/components/requests/http/TransferTestSupport.h"
#include "tests/support/MarketSim.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

using namespace std::chrono_literals;

namespace zentor {
namespace {

using test::MarketSim;

// Everything the connector raised, in order.
struct Events {
    // The handlers hold this object's address and have no receiver that would disconnect them. An
    // Events must therefore stay where it was built for as long as the connector may emit, and
    // must not be copied in its place.
    explicit Events(HttpConnector& connector) {
        QObject::connect(&connector, &HttpConnector::StatusChange, [this](const QString& s) { status << s; });
        QObject::connect(&connector, &HttpConnector::HttpComplete,
                         [this](const QString& s) { complete << s; });
        QObject::connect(&connector, &HttpConnector::Percent, [this](qint32 v) { percent << v; });
        QObject::connect(&connector, &HttpConnector::FileSizeBytes, [this](qint32 v) { fileSize << v; });
        QObject::connect(&connector, &HttpConnector::RecievedBytes, [this](qint32 v) { received << v; });
        QObject::connect(&connector, &HttpConnector::RateTransfer, [this](const QString& s) { rate << s; });
    }
    QStringList status;
    QStringList complete;
    QList<qint32> percent;
    QList<qint32> fileSize;
    QList<qint32> received;
    QStringList rate;
};

// A missing file and an empty one both read as empty. Tests that need the difference ask
// QFile::exists as well.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Repeats 0 to 9, so digits(12) is "012345678901". This is the filler the simulator sends for
// length=, and a lost or doubled chunk of 1024 bytes would shift the pattern.
QByteArray digits(int length) {
    QByteArray out;
    for (int i = 0; i < length; ++i) out += static_cast<char>('0' + i % 10);
    return out;
}

class HttpConnectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim_.start()) << sim_.errorText().toStdString();
        ASSERT_TRUE(dir_.isValid());
    }

    // A connector on the simulator's address `path`, saving into the test's file.
    std::unique_ptr<HttpConnector> connector(const QString& path,
                                             std::shared_ptr<TransferControls> controls) {
        auto c = std::make_unique<HttpConnector>(std::move(controls));
        c->setDomain(sim_.httpBase());
        c->setUrlPath(path);
        c->setSaveLocation(file());
        return c;
    }
    // Connectors made this way share the fixture's controls, so their requests can affect each
    // other.
    std::unique_ptr<HttpConnector> connector(const QString& path) { return connector(path, controls_); }

    // The path is the same for every connector of a test, so two of them name the same file. The
    // fixture's temporary directory is removed with the fixture.
    QString file() const { return dir_.filePath(QStringLiteral("download.bin")); }

    MarketSim sim_;
    QTemporaryDir dir_;
    std::shared_ptr<TransferControls> controls_ = std::make_shared<TransferControls>();
};

// --- Status evaluation ---------------------------------------------------------------------------

struct StatusCase {
    int code;
    const char* statusText;  // the last StatusChange of ReqDownloadFile
    const char* errorText;
    // Stays 0, with an empty error text, for a status the connector has no wording for, such as
    // 418.
    qint32 errorCode;
    // True where the failure also cancels the control. The test sees this by the control's header
    // text having become empty.
    bool cancelsTransfer;
};

// googletest finds this by argument lookup and prints the code in messages instead of the raw
// bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.code; }

class HttpConnectorStatusTest : public HttpConnectorTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(HttpConnectorStatusTest, DownloadStoresTheBodyAndReportsTheStatusRow) {
    const StatusCase& row = GetParam();
    const QString code = QString::number(row.code);
    auto c = connector(QStringLiteral("/test/status/%1?body=page-%1").arg(code));
    Events events(*c);

    // Only a 200 returns true, yet the body is written to the file for every status. An error page
    // can thus stand at the save location, and callers must go by the return value, not by the
    // file's existence.
    EXPECT_EQ(c->ReqDownloadFile(), row.code == 200);
    EXPECT_EQ(c->GetLastErrorText(), QString::fromLatin1(row.errorText));
    EXPECT_EQ(c->GetLastErrorCode(), QString::number(row.errorCode));
    EXPECT_EQ(readFile(file()), QByteArray("page-") + code.toLatin1());
    // For 418 the last message is still "Downloading...": with no wording of its own, the status
    // ends the download without a closing message.
    EXPECT_EQ(events.status.last(), QString::fromLatin1(row.statusText));
    EXPECT_EQ(events.complete, row.code == 200 ? QStringList{QStringLiteral("Completed")} : QStringList{});
    // A cancelled control has dropped the answer it held.
    EXPECT_EQ(controls_->Inet_ReqDownloadFile().GetHeader().isEmpty(), row.cancelsTransfer);
    // Both getters are back to their initial state once the call returns, although eight bytes
    // were received. A caller who wants the size or the progress has to take it from the signals.
    EXPECT_EQ(c->GetFileSize(), 0);
    EXPECT_EQ(c->GetStatus(), QString());
}

TEST_P(HttpConnectorStatusTest, SizeQueryAnnouncesTheLengthExceptFor404) {
    const StatusCase& row = GetParam();
    auto c = connector(QStringLiteral("/test/status/%1?body=page-%1").arg(row.code));
    Events events(*c);

    // "page-" and three digits make 8 bytes. The length is returned for the other failures too, so
    // a size above zero does not mean success; only the error code tells.
    EXPECT_EQ(c->GetDownloadFileSize(), row.code == 404 ? 0 : 8);
    EXPECT_EQ(c->GetLastErrorText(), QString::fromLatin1(row.errorText));
    EXPECT_EQ(c->GetLastErrorCode(), QString::number(row.errorCode));
    // The size is given only as the return value: the query raises no FileSizeBytes signal and
    // creates no file.
    EXPECT_TRUE(events.fileSize.isEmpty());
    EXPECT_FALSE(QFile::exists(file()));
}

// Two rows leave the transfer uncancelled besides 200: 502, which has its own wording, and 418,
// which stands for a status without any.
INSTANTIATE_TEST_SUITE_P(
    Codes, HttpConnectorStatusTest,
    ::testing::Values(
        StatusCase{200, "Completed", "Success", 200, false},
        StatusCase{400, "Bad request", "Bad request", 400, true},
        StatusCase{401, "Unauthorized access", "Unauthorized access", 401, true},
        StatusCase{402, "Payment required", "Payment required", 402, true},
        StatusCase{403, "Access denied", "Access denied", 403, true},
        StatusCase{404, "File not found", "File not found", 404, true},
        StatusCase{405, "Method not allowed", "Method not allowed", 405, true},
        StatusCase{406, "Not acceptable (encoding)", "Not acceptable (encoding)", 406, true},
        StatusCase{407, "Proxy authentication required", "Proxy authentication required", 407, true},
        StatusCase{408, "Request timed out", "Request timed out", 408, true},
        StatusCase{500, "Internal server error", "Internal server error", 500, true},
        StatusCase{502, "Service temporarily overloaded", "Service temporarily overloaded", 502, false},
        StatusCase{503, "Service unavailable", "Service unavailable", 503, true},
        StatusCase{418, "Downloading...", "", 0, false}),
    [](const ::testing::TestParamInfo<StatusCase>& info) {
        // Test names may hold only letters, digits and underscores and must be unique, so each
        // code can appear in just one row. The result reads like Status404.
        return "Status" + std::to_string(info.param.code);
    });

TEST_F(HttpConnectorTest, UnreachableServerIsServerNotFound) {
    HttpConnector c(controls_);
    c.setDomain(test::closedPortBase());
    c.setUrlPath(QStringLiteral("/file.zip"));
    c.setSaveLocation(file());
    Events events(c);

    EXPECT_FALSE(c.ReqDownloadFile());
    EXPECT_EQ(c.GetLastErrorText(), QStringLiteral("Server not found"));
    EXPECT_EQ(c.GetLastErrorCode(), QStringLiteral("404"));
    // One failed download raises this message twice, so a handler must not count failures by it.
    EXPECT_EQ(events.status.count(QStringLiteral("Server not found")), 2);
    // The file is created even though no connection was made, and it stays behind empty.
    EXPECT_TRUE(QFile::exists(file()));
    EXPECT_TRUE(readFile(file()).isEmpty());

    EXPECT_EQ(c.GetDownloadFileSize(), 0);
    EXPECT_EQ(c.GetLastErrorCode(), QStringLiteral("404"));

    // The text request reports the same failure with the code "0", where the other two methods
    // give "404". As the object held "404" just before, this also shows that the call resets the
    // code.
    EXPECT_EQ(c.ReqDownloadURL(), QString());
    EXPECT_EQ(c.GetLastErrorText(), QStringLiteral("Server not found"));
    EXPECT_EQ(c.GetLastErrorCode(), QStringLiteral("0"));
}

// --- Progress ------------------------------------------------------------------------------------

TEST_F(HttpConnectorTest, DownloadReportsProgressAfterEveryChunk) {
    auto c = connector(QStringLiteral("/test/status/200?length=5000"));
    Events events(*c);

    ASSERT_TRUE(c->ReqDownloadFile());
    EXPECT_EQ(readFile(file()), digits(5000));
    EXPECT_EQ(events.fileSize, QList<qint32>{5000});
    // Four full chunks of 1024 bytes reach 4096, and the remaining 904 make 5000. The total is
    // then reported once more at the end, so the last value appears twice.
    EXPECT_EQ(events.received, (QList<qint32>{1024, 2048, 3072, 4096, 5000, 5000}));
    // Percentages are rounded to the nearest whole number: 1024 of 5000 is 20.48 and gives 20,
    // while 2048 is 40.96 and gives 41.
    EXPECT_EQ(events.percent, (QList<qint32>{20, 41, 61, 82, 100, 100}));
    // There is one rate per progress report. The wording depends on how fast the transfer ran, so
    // only the number is checked.
    EXPECT_EQ(events.rate.size(), 6);
    // The order is part of the check: the file is opened only after the file information was asked
    // for. "Downloading..." comes six times, as often as a byte count is reported.
    const QStringList expected{QStringLiteral("Initiating connection..."),
                               QStringLiteral("Retrieving file information..."),
                               QStringLiteral("Open ") + file() + QStringLiteral(" For DATA Input."),
                               QStringLiteral("Downloading..."),
                               QStringLiteral("Downloading..."),
                               QStringLiteral("Downloading..."),
                               QStringLiteral("Downloading..."),
                               QStringLiteral("Downloading..."),
                               QStringLiteral("Downloading..."),
                               QStringLiteral("Completed")};
    EXPECT_EQ(events.status, expected);
}

TEST_F(HttpConnectorTest, AnswerWithoutLengthDownloadsWithoutPercent) {
    auto c = connector(QStringLiteral("/test/status/200?length=3000&chunked=1"));
    Events events(*c);

    ASSERT_TRUE(c->ReqDownloadFile());
    EXPECT_EQ(readFile(file()), digits(3000));
    // A chunked answer carries no Content-Length, so the size is announced as 0. A percentage
    // would have to divide by it, so none is raised; the byte counts still come.
    EXPECT_EQ(events.fileSize, QList<qint32>{0});
    EXPECT_TRUE(events.percent.isEmpty());
    EXPECT_EQ(events.received.last(), 3000);
}

// --- Cancel --------------------------------------------------------------------------------------

TEST_F(HttpConnectorTest, CancelSetBeforeTheCallIsCleared) {
    auto c = connector(QStringLiteral("/test/status/200?length=100"));
    // The flag is cleared when a download starts. A cancel therefore works only while the call is
    // running, which in a blocking call means from a handler.
    c->setCancel(true);
    EXPECT_TRUE(c->ReqDownloadFile());
    EXPECT_EQ(c->GetLastErrorText(), QStringLiteral("Success"));
}

TEST_F(HttpConnectorTest, CancelFromAHandlerStopsBeforeTheNextChunkAndKeepsThePartialFile) {
    auto c = connector(QStringLiteral("/test/status/200?length=3000&rate=4096"));
    Events events(*c);
    // Runs after each chunk, first at 1024 bytes. The flag is looked at before the next chunk is
    // taken, so exactly that first chunk ends up in the file.
    QObject::connect(c.get(), &HttpConnector::RecievedBytes, [&](qint32) { c->setCancel(true); });

    EXPECT_FALSE(c->ReqDownloadFile());
    EXPECT_EQ(c->GetLastErrorText(), QStringLiteral("Cancelled"));
    EXPECT_EQ(c->GetLastErrorCode(), QStringLiteral("4"));
    // Unlike after a finished download, the status getter keeps its text after a cancel.
    EXPECT_EQ(c->GetStatus(), QStringLiteral("Cancelled"));
    EXPECT_EQ(readFile(file()), digits(1024));
    EXPECT_EQ(events.status.last(), QStringLiteral("Cancelled"));
    // Cancelling also stops the transfer on the control, which drops the headers it held.
    EXPECT_TRUE(controls_->Inet_ReqDownloadFile().GetHeader().isEmpty());
}

// A handler inside the download calls another object of the same set: only a request on the
// download's own control takes it over.
TEST_F(HttpConnectorTest, RequestFromAHandlerCancelsTheDownloadOnlyOnTheSameControl) {
    struct Case {
        const char* name;
        std::function<void(HttpConnector&)> nested;
        bool downloadSucceeds;
    };
    // The size query runs on the control that the download uses and so ends it, yet still gets its
    // own answer of 77. The text request has a control of its own, and both transfers complete.
    const Case cases[] = {
        {"size query", [](HttpConnector& other) { EXPECT_EQ(other.GetDownloadFileSize(), 77); }, false},
        {"text request", [](HttpConnector& other) { EXPECT_FALSE(other.ReqDownloadURL().isEmpty()); }, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = connector(QStringLiteral("/test/status/200?length=3000&rate=4096"));
        // Shares the controls and also the save location with the first connector. Neither nested
        // call writes a file, so the contents checked below come from the download alone.
        auto other = connector(QStringLiteral("/test/status/200?length=77"));
        bool called = false;
        QObject::connect(c.get(), &HttpConnector::RecievedBytes, [&](qint32) {
            // The handler runs after each chunk; the flag limits the nested request to the first.
            // It is set before the call, so a signal raised during the nested request can't start
            // another.
            if (std::exchange(called, true)) return;
            k.nested(*other);
        });

        EXPECT_EQ(c->ReqDownloadFile(), k.downloadSucceeds);
        if (k.downloadSucceeds) {
            EXPECT_EQ(readFile(file()), digits(3000));
        } else {
            EXPECT_EQ(c->GetLastErrorText(), QStringLiteral("Cancelled"));
            EXPECT_EQ(c->GetLastErrorCode(), QStringLiteral("4"));
            // The takeover happens after the first chunk, so the file holds 1024 of the 3000
            // bytes, as after a cancel by flag.
            EXPECT_EQ(readFile(file()), digits(1024));
        }
    }
}

// --- Time-outs on the injected clock -------------------------------------------------------------

TEST_F(HttpConnectorTest, RequestsTimeOutOnTheInjectedClock) {
    struct Case {
        const char* name;
        const char* path;
        std::function<void(HttpConnector&)> call;
        const char* errorText;
        const char* errorCode;
        std::chrono::seconds limit;
        std::chrono::seconds most;  // a stalled body's wait starts after the headers, at no set time
    };
    // The texts tell how far the request got. Without any answer a time-out reads "Server not
    // found"; once the headers are in, a stalled body reads "Request timed out" with 408. Where
    // limit and most are equal, the clock must stop exactly on the deadline.
    const Case cases[] = {
        {"download, no answer", "/test/status/200?hang=1",
         [](HttpConnector& c) { EXPECT_FALSE(c.ReqDownloadFile()); }, "Server not found", "404", 20s, 20s},
        {"download, body stalls", "/test/status/200?length=100&rate=1",
         [](HttpConnector& c) { EXPECT_FALSE(c.ReqDownloadFile()); }, "Request timed out", "408", 20s, 120s},
        {"size query", "/test/status/200?hang=1",
         [](HttpConnector& c) { EXPECT_EQ(c.GetDownloadFileSize(), 0); }, "Server not found", "404", 20s,
         20s},
        {"text", "/test/status/200?hang=1",
         [](HttpConnector& c) { EXPECT_EQ(c.ReqDownloadURL(), QString()); }, "Server not found", "0", 10s,
         10s},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto clock = std::make_shared<ManualClock>();
        // Each case has its own clock and controls, so neither elapsed time nor a transfer left
        // over from one case reaches the next.
        auto controls =
            std::make_shared<TransferControls>(clock, std::make_shared<test::ClockMovingPump>(clock));
        auto c = connector(QString::fromLatin1(k.path), controls);
        const auto before = clock->monotonic();

        k.call(*c);
        EXPECT_EQ(c->GetLastErrorText(), QString::fromLatin1(k.errorText));
        EXPECT_EQ(c->GetLastErrorCode(), QString::fromLatin1(k.errorCode));
        const auto waited = clock->monotonic() - before;
        EXPECT_GE(waited, k.limit);
        EXPECT_LE(waited, k.most);
    }
}

// --- Addresses and texts -------------------------------------------------------------------------

TEST_F(HttpConnectorTest, TextRequestReturnsTheBodyWhateverTheStatus) {
    struct Case {
        const char* path;  // null: no domain and no path
        const char* text;
        const char* errorText;
        const char* errorCode;
        const char* lastStatus;
    };
    const Case cases[] = {
        {"/test/status/200?body=hello", "hello", "Success", "200", "Completed"},
        {"/test/status/404?body=missing", "missing", "File not found", "404", "File not found"},
        {"/test/status/502?body=busy", "busy", "Service temporarily overloaded", "502",
         "Service temporarily overloaded"},
        {nullptr, "", "Bad Request", "400", "Bad request"},
    };
    for (const Case& k : cases) {
        // Named by the error text, because the path is null in the last case.
        SCOPED_TRACE(k.errorText);
        HttpConnector c(controls_);
        if (k.path) {
            c.setDomain(sim_.httpBase());
            c.setUrlPath(QString::fromLatin1(k.path));
        }
        Events events(c);
        EXPECT_EQ(c.ReqDownloadURL(), QString::fromLatin1(k.text));
        EXPECT_EQ(c.GetLastErrorText(), QString::fromLatin1(k.errorText));
        EXPECT_EQ(c.GetLastErrorCode(), QString::fromLatin1(k.errorCode));
        EXPECT_EQ(events.status.last(), QString::fromLatin1(k.lastStatus));
        // The text request reports its byte count once, as a total: "hello" gives a single 5.
        // Without an address nothing is sent and no count is raised.
        EXPECT_EQ(events.received, k.path ? QList<qint32>{qint32(qstrlen(k.text))} : QList<qint32>{});
    }
}

TEST_F(HttpConnectorTest, MissingDestinationOrSourceStopsBeforeAnyRequest) {
    // No save location: nothing is requested by either method.
    HttpConnector noFile(controls_);
    noFile.setDomain(sim_.httpBase());
    noFile.setUrlPath(QStringLiteral("/test/status/200"));
    Events noFileEvents(noFile);
    EXPECT_FALSE(noFile.ReqDownloadFile());
    EXPECT_EQ(noFile.GetDownloadFileSize(), 0);
    // One message from each of the two calls. The signal is the only notice: the error fields
    // below stay as in a new object, so they can't tell this case from one where nothing was
    // called.
    EXPECT_EQ(noFileEvents.status, (QStringList{QStringLiteral("Destination not found"),
                                                QStringLiteral("Destination not found")}));
    EXPECT_EQ(noFile.GetLastErrorText(), QString());
    EXPECT_EQ(noFile.GetLastErrorCode(), QStringLiteral("0"));

    // No address: an existing file at the save location is deleted all the same.
    QFile existing(file());
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    // Closing writes the buffered text to disk and releases the file; on Windows an open file
    // could not be deleted by the download.
    existing.close();
    HttpConnector noSource(controls_);
    noSource.setSaveLocation(file());
    Events noSourceEvents(noSource);
    EXPECT_FALSE(noSource.ReqDownloadFile());
    // The missing address is noticed only after the old file has been removed, so a caller who
    // wants to keep that file must check the address before calling.
    EXPECT_EQ(noSourceEvents.status, QStringList{QStringLiteral("Source path not found")});
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(HttpConnectorTest, NewObjectReportsNothingYet) {
    HttpConnector c(controls_);
    EXPECT_EQ(c.GetLastErrorText(), QString());
    EXPECT_EQ(c.GetLastErrorCode(), QStringLiteral("0"));
    EXPECT_EQ(c.GetURL(), QString());
}

// The address decides the request: URL is overwritten by it, and the port field changes nothing,
// also when it does not fit 16 bits.
TEST_F(HttpConnectorTest, GetUrlReadsTheRequestedAddressWhateverThePort) {
    // 40000 is above 32767, the largest signed 16-bit value, though it still fits an unsigned one.
    for (const qint32 port : {0, 1, 80, 40000}) {
        SCOPED_TRACE(port);
        HttpConnector c(controls_);
        // A decoy: a request sent there would not return "ok", and GetURL would still show it if
        // the call did not store the address built from domain and path.
        c.setURL(QStringLiteral("http://127.0.0.1:1/elsewhere"));
        c.setDomain(sim_.httpBase());
        c.setUrlPath(QStringLiteral("/test/status/200?body=ok"));
        c.setPort(port);
        EXPECT_EQ(c.ReqDownloadURL(), QStringLiteral("ok"));
        EXPECT_EQ(c.GetURL(), sim_.httpBase() + QStringLiteral("/test/status/200?body=ok"));
    }
}

// --- Rate wording --------------------------------------------------------------------------------

TEST(HttpConnectorFormatBytes, WordsRatesByUnitRange) {
    // Whole limits bound the units: up to 1023 is Bytes, 1024 to 1048575 is KB, 1048576 to
    // 1073741824 is MB. Values between two ranges, such as 1023.5, negative ones and those past
    // the end give an empty text. KB and MB show at most two decimals without trailing zeros: 1536
    // / 1024 is "1.5", and 1048575 / 1024 rounds to "1024". The halves listed go to the even
    // neighbour: 2.5 gives 2 and 1152 / 1024 = 1.125 gives 1.12, where rounding up would give 3
    // and 1.13.
    const std::pair<double, const char*> cases[] = {
        {0, "0 Bytes"},       {12, "12 Bytes"},
        {2.5, "2 Bytes"},     {1022.5, "1022 Bytes"},
        {1023, "1023 Bytes"}, {1023.5, ""},
        {1024, "1 KB"},       {1536, "1.5 KB"},
        {1152, "1.12 KB"},    {1048575, "1024 KB"},
        {1048575.5, ""},      {1048576, "1 MB"},
        {2359296, "2.25 MB"}, {1073741824, "1024 MB"},
        {1073741825, ""},     {-1, ""},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(HttpConnector::FormatBytes(value), QString::fromLatin1(text)) << value;
}

}  // namespace
}  // namespace zentor
