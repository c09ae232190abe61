// The fake cloud's sign-in beyond the password: two-factor users, whose authorization code gets tokens
// only after the "/tslv" verification page's form was sent with the right code, and single-sign-on users,
// whose domain's start page sends the browser back to the application's "orvane:" address with a code.
#include "tests/support/FakeCloud/FakeCloudState.h"

namespace fakecloud {
namespace {

// Handles the token, verification and single-sign-on requests, linking them through shared maps
// guarded by the state's mutex. `authCodes` maps a code to its user; for a user in
// `twoFactorUsers` the token request is answered with TFA_REQUIRED until the code is in
// `verifiedAuthCodes`, which a correct POST to "/tslv" puts there. Single sign-on goes from the
// domain information to the start page, which issues a code and redirects with it.
// handleLoginRoutes returns false whenever it leaves a request unanswered, so its caller can carry
// on with it.
void sendHTML(httplib::Response& response, const std::string& body)
{
    response.status = 200;
    response.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Verification</title></head>"
                         "<body style=\"font-family: sans-serif; text-align: center;\">" + body + "</body></html>",
                         "text/html");
}

// A form field of a url-encoded body or the query.
std::string parameter(const httplib::Request& request, const std::string& name)
{
    // Parameters the server has already parsed win. The raw body is parsed only as a fallback,
    // which covers a form sent without the url-encoded content type; a name found in neither place
    // gives an empty string.
    if (request.has_param(name))
        return request.get_param_value(name);
    httplib::Params body;
    httplib::detail::parse_query_text(request.body, body);
    auto found = body.find(name);
    return found == body.end() ? std::string() : found->second;
}

std::string htmlEscaped(const std::string& text)
{
    std::string out;
    // Each input character is looked at once, so the "&" of an inserted entity isn't escaped
    // again. The quote matters because the result goes into a double-quoted attribute.
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::string percentEncoded(const std::string& text)
{
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps bytes above 127 valid for isalnum and keeps `c >> 4` within 0 to 15
    // as an index. The two UTF-8 bytes C3 A9 become "%C3%A9", and a slash becomes "%2F".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace

bool FakeCloud::State::handleLoginRoutes(const std::string& method, const std::string& path,
                                         const httplib::Request& request, httplib::Response& response)
{
    if (method == "POST" && path == "/orvaneoauth/1.0/token") {
        std::string code = request.get_param_value("auth_code");
        if (code.empty())
            code = parameter(request, "auth_code");
        std::lock_guard lock(mutex);
        auto found = authCodes.find(code);
        // Steps in only for a known code of a two-factor user that hasn't been verified yet.
        // Unknown codes, other users and verified codes return false.
        if (found == authCodes.end() || !twoFactorUsers.contains(found->second) || verifiedAuthCodes.contains(code))
            return false;
        response.status = 200;
        // The reply has status 200, so a client has to read "errorDescription" to see that no
        // token was issued.
        response.set_content(nlohmann::json{{"errorDescription", "TFA_REQUIRED"}}.dump(), "application/json");
        return true;
    }
    if (path == "/tslv") {
        std::string code = parameter(request, "authCode");
        std::string answer = parameter(request, "verificationCode");
        // This is where the redirect below lands. Browsers don't send the fragment to the server,
        // so the page is the same after success and failure, and the outcome shows only in the
        // address.
        if (method == "GET") {
            sendHTML(response, "<p id=\"verified\">Verified</p>");
            return true;
        }
        if (method != "POST")
            return false;
        std::lock_guard lock(mutex);
        // The first POST carries just the authorization code and gets the form; one with a
        // non-empty "verificationCode" is judged.
        if (!answer.empty()) {
            // The form was sent: the page's address tells the outcome by its fragment.
            bool passed = answer == kTwoFactorCode && authCodes.contains(code);
            // Recording the code is what lets the next token request through. A wrong answer
            // changes nothing, so the same authorization code can be tried again.
            if (passed)
                verifiedAuthCodes.insert(code);
            response.status = 302;
            response.set_header("Location", passed ? "/tslv?result=verified#SUCCESS" : "/tslv?result=failed#FAILURE");
            return true;
        }
        // The hidden field carries the authorization code into the second POST, which otherwise
        // couldn't tell which code to mark as verified. It comes from the request, hence the
        // escaping.
        sendHTML(response,
                 "<h3>Two-step verification</h3><form id=\"verification\" method=\"post\" action=\"/tslv\">"
                 "<input type=\"hidden\" name=\"authCode\" value=\"" + htmlEscaped(code) + "\">"
                 "<p><input id=\"verificationCode\" name=\"verificationCode\" placeholder=\"Code\" autocomplete=\"off\"></p>"
                 "<p><button id=\"verify\" type=\"submit\">Verify</button></p></form>"
                 "<p><a id=\"linkStartOver\" href=\"#EXIT\">Start over</a></p>");
        return true;
    }
    if (method == "GET" && path.starts_with("/rest/public/1.0/users/") && path.ends_with("/domaininfo")) {
        std::string prefix = "/rest/public/1.0/users/";
        // Cuts out what lies between prefix and suffix: ".../users/ann/domaininfo" gives "ann".
        std::string username = path.substr(prefix.size(), path.size() - prefix.size() - std::string("/domaininfo").size());
        std::lock_guard lock(mutex);
        // `singleSignOnUser` is empty while none is set, so an empty name would compare equal
        // without the second test.
        if (username != singleSignOnUser || username.empty())
            return false;
        std::string address = "127.0.0.1:" + std::to_string(port);
        response.status = 200;
        response.set_content(nlohmann::json{{"username", username},
                                            {"sso", true},
                                            {"workgroupDisplayName", "Fake SSO"},
                                            {"workgroupUrl", address},
                                            {"workgroupName", "fake-sso"},
                                            {"_self", {{"linkedResources", {{"sso", {{"url", "https://" + address + "/samlrequest/outlook"}}}}}}}}
                                 .dump(),
                             "application/json");
        return true;
    }
    if (method == "GET" && path == "/samlrequest/outlook") {
        std::lock_guard lock(mutex);
        if (singleSignOnUser.empty())
            return false;
        std::string code = newSecretLocked("sso-");
        // The code must be registered before the redirect goes out, since the token request looks
        // it up in `authCodes`.
        authCodes[code] = singleSignOnUser;
        std::string location = "orvane://sso/oauth/success?authentication_code=" + percentEncoded(code);
        // The caller's transaction id is handed back unchanged in meaning, and left out altogether
        // if it was absent or empty.
        if (std::string transaction = request.get_param_value("transactionId"); !transaction.empty())
            location += "&transactionId=" + percentEncoded(transaction);
        response.status = 302;
        response.set_header("Location", location);
        return true;
    }
    return false;
}

void FakeCloud::addTwoFactorUser(const std::string& username, const std::string& password, long userId)
{
    std::lock_guard lock(m_state->mutex);
    // An existing user of that name gets the new password and id.
    m_state->users[username] = {password, userId};
    m_state->twoFactorUsers.insert(username);
}

void FakeCloud::addSingleSignOnUser(const std::string& username, long userId)
{
    std::lock_guard lock(m_state->mutex);
    // Nobody signs in with a password; the password is a secret nobody knows.
    m_state->users[username] = {m_state->newSecretLocked("no-password-"), userId};
    // There is one single-sign-on user at a time: a second call replaces the name here, while the
    // earlier user's entry stays in `users`.
    m_state->singleSignOnUser = username;
}

}  // namespace fakecloud
