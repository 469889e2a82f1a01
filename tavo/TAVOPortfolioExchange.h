#pragma once

// The exchange of the portfolio table with the vendor's server: the download of
// "/api/tavo/tavo_data.csv", which replaces every portfolio held, and the upload of the active
// portfolios to "/api/tavo/tavo_upload.asp" as the installation's default set.
//
// The table is plain text: rows end with CR LF (the piece after the last CR LF is never read),
// fields are separated by "," without quoting; a row whose second field is numeric is a data row of
// 26 columns, every other row (a header) is skipped. The upload sends the same 26 columns of each
// active portfolio as "<root>" + columns + "</root>", numbered from 1.

#include "tavo/TAVOState.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace zentor {

class BlockingFetch;
struct TAVOServices;

inline constexpr const char* kTAVOPortfolioTablePath = "/api/tavo/tavo_data.csv";
inline constexpr const char* kTAVOUploadPath = "/api/tavo/tavo_upload.asp";
inline constexpr int kTAVOTableColumns = 26;

// One data row of the table as read: where it stood, its text, the portfolio its columns give, and
// why it cannot be taken (empty when every column reads).
struct TAVOTableRow {
    std::int32_t line = 0;  // 1-based line of the text
    QString text;
    TAVOPortfolio portfolio;
    QString problem;
};

// The data rows of a table text, in order. Whole-number columns must read as numbers (blanks
// around allowed, a fraction rounds half to even), the truth columns as "True"/"False" in any case
// or a number; a row with fewer than 26 columns or a column that does not read has its problem.
std::vector<TAVOTableRow> ReadTAVOPortfolioTable(const QString& text);

// The 26 columns of a portfolio as the table writes them, the first being `number`.
QString TAVOPortfolioTableColumns(const TAVOPortfolio& portfolio, std::int32_t number);
// The upload's body: one "<root>...</root>" element per active portfolio in position order,
// numbered from 1 without gaps; empty when none is active.
QString TAVOPortfolioUploadBody(const TAVOState& tavo);
// The form the upload posts ("application/x-www-form-urlencoded"): the installation's product key
// as "pkey" and the body as "data", each percent-encoded (a blank as "+").
QByteArray TAVOUploadForm(const QString& productKey, const QString& body);

// Posts a form and answers the server's text: empty when no answer came within the transport's
// time-out. The program's transport keeps the user interface alive while it waits.
class TAVOUploadPort {
public:
    virtual ~TAVOUploadPort() = default;
    virtual QString PostForm(const QString& url, const QByteArray& form) = 0;
};

// Why the portfolio list must not be replaced now: a portfolio runs, or a leg of any portfolio
// still holds a position (the download would leave it without its portfolio). Nothing when it may.
std::optional<QString> TAVODownloadRefusal(const TAVOServices& services);

struct TAVODownloadOutcome {
    bool replaced = false;       // the list now holds the rows taken
    std::int32_t taken = 0;      // rows taken as portfolios
    std::int32_t refused = 0;    // data rows refused (each named in the event log)
    QString refusal;             // why nothing was downloaded (shown to the trader); empty otherwise
};

namespace MdlTAVOPortfolioManager {

// TAVOOptionSpreadDataFromServer: refuses while a portfolio runs or a leg holds a position;
// otherwise fetches the table and, for an answer of 6 characters or more, replaces the list by
// the rows that pass the entry dialog's rules (each refused row named in red in the event log).
// The legs of the portfolios dropped leave the trade manager with them.
TAVODownloadOutcome TAVOOptionSpreadDataFromServer(const TAVOServices& services, BlockingFetch& fetch,
                                                   const QString& serverBaseUrl);

// TAVOSetDefaultDataToServer: posts the active portfolios with the product key; the answer goes
// to the event log as "Response from server: " + answer, which it also returns.
QString TAVOSetDefaultDataToServer(const TAVOServices& services, TAVOUploadPort& upload,
                                   const QString& serverBaseUrl, const QString& productKey);

}  // namespace MdlTAVOPortfolioManager

}  // namespace zentor
