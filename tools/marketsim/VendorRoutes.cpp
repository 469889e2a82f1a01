#include "VendorRoutes.h"

#include "Account.h"
#include "HttpServer.h"
#include "ScripMaster.h"
#include "SimClock.h"

namespace marketsim {

namespace {

void answerText(httplib::Response& response, const std::string& text) {
    response.status = 200;
    response.set_content(text, "text/plain");
}

}  // namespace

void addVendorRoutes(HttpServer& server, const VendorSetup& setup) {
    const SimClock& clock = setup.clock;
    Account& account = setup.account;
    server.route("/api/GetDate\\.asp",
                 [&clock](const httplib::Request&, httplib::Response& response, const Connection&) {
                     answerText(response, SimClock::formatVendor(clock.now()));
                 });
    server.route("/api/at_login_v2\\.asp",
                 [&account](const httplib::Request& request, httplib::Response& response, const Connection&) {
                     answerText(response, account.loginAnswer(request.get_param_value("userid")));
                 });
    // The master is worked out once: the same text for every request of the run.
    const std::string master = scripMasterAnswer(setup.seed, clock.start(), setup.master);
    server.route("/api/at_ScripMaster_v1\\.asp",
                 [master](const httplib::Request&, httplib::Response& response, const Connection&) {
                     answerText(response, master);
                 });
    server.route("/api/at_newupdates\\.asp",
                 [&account](const httplib::Request&, httplib::Response& response, const Connection&) {
                     answerText(response, account.updateAnswer());
                 });
    server.route("/api/at_WhatIsNew\\.txt",
                 [&account](const httplib::Request&, httplib::Response& response, const Connection&) {
                     answerText(response, account.whatIsNew());
                 });
    server.route("/api/at_ChangePassword\\.asp",
                 [&account](const httplib::Request& request, httplib::Response& response, const Connection&) {
                     answerText(response, account.changePassword(request.get_param_value("UserName"),
                                                                 request.get_param_value("Password")));
                 });
    server.route("/api/at_ForgotPassword\\.asp",
                 [&account](const httplib::Request& request, httplib::Response& response, const Connection&) {
                     answerText(response, account.forgotPassword(request.get_param_value("PhoneNo"),
                                                                 request.get_param_value("EmailId")));
                 });
    server.route("/api/at_SendSms\\.asp",
                 [&account](const httplib::Request& request, httplib::Response& response, const Connection&) {
                     answerText(response, account.sendSms(request.get_param_value("Pkey"),
                                                          request.get_param_value("Acctype"),
                                                          request.get_param_value("Message")));
                 });
}

}  // namespace marketsim
