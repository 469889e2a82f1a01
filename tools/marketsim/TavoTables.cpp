/*
 * Serves one fixed CSV text over HTTP. The route's handler calls the text function on each request
 * and answers with status 200, whatever the request carries.
 */
#include "TavoTables.h"

#include "HttpServer.h"

namespace marketsim {

std::string tavoQuantityTableAnswer() {
    // A row ends with its own table's last stage, without padding: QIPL TYPE 2 stops at stage 2,
    // where A takes 6 lots and B takes 3.
    return "PATTERN,TABLE,STAGE 0,STAGE 1,STAGE 2,STAGE 3,STAGE 4\r\n"
           "QIPL,QIPL TYPE 1,0,1,2,3,4\r\n"
           "QIPL,A,1,2,3,4,5\r\n"
           "QIPL,B,1,1,2,2,3\r\n"
           "QIPL,QIPL TYPE 2,0,1,2\r\n"
           "QIPL,A,2,4,6\r\n"
           "QIPL,B,1,2,3\r\n"
           "QILL,QILL TYPE 1,0,1,2,3\r\n"
           "QILL,A,1,1,2,3\r\n"
           "QILL,B,1,2,2,3\r\n"
           "CQIAB,CQIAB TYPE 1,0,1,2,3\r\n"
           "CQIAB,A,2,3,4,5\r\n"
           "CQIAB,B,1,1,1,1\r\n"
           "CQIBA,CQIBA TYPE 1,0,1,2,3\r\n"
           "CQIBA,A,1,1,1,1\r\n"
           "CQIBA,B,2,3,4,5\r\n";
}

void addTavoTableRoute(HttpServer& server) {
    // The path is a regular expression, so the dot is escaped.
    server.route("/api/tavo/tavo_quantity_table\\.csv",
                 [](const httplib::Request&, httplib::Response& response, const Connection&) {
                     response.status = 200;
                     response.set_content(tavoQuantityTableAnswer(), "text/csv");
                 });
}

}  // namespace marketsim
