// Takes the authorization code out of an "orvane:" return URL of single sign-on ("/oauth/success?
// authentication_code=...") and hands it to the waiting login through the shared defaults. A code that
// no login waits for, or that names another login's transaction, is dropped and never stored.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Components/Authentication/SingleSignOn/SingleSignOnIPC.h"

// The parts of a URL the handlers read; query names and values percent-decoded.
struct URLComponents {
    std::string scheme;
    std::string host;
    std::string path;
    std::vector<std::pair<std::string, std::optional<std::string>>> queryItems;  // no "=": no value

    static URLComponents parse(const std::string& url);
    // The first item of that name.
    std::optional<std::optional<std::string>> queryItem(const std::string& name) const;
};

struct URLSchemeHandlerFailureReason {
    enum class Kind { invalidURL, noAuthCode };
    Kind kind = Kind::invalidURL;
    std::string path;  // invalidURL
};

// Thread-safe: all methods.
class SingleSignOnURLSchemeHandler {
public:
    static constexpr const char* kPath = "/oauth/success";

    explicit SingleSignOnURLSchemeHandler(std::shared_ptr<SingleSignOnIPC> singleSignOnIPC);

    // invalidURL when the path is not exactly "/oauth/success"; noAuthCode without an
    // "authentication_code" value. Success also when the code was dropped because no login waits for it.
    std::expected<void, URLSchemeHandlerFailureReason> handle(const URLComponents& url);

private:
    // Set once in the constructor.
    const std::shared_ptr<SingleSignOnIPC> m_singleSignOnIPC;
};
