// A handler of the URLs of one scheme, and the errors the handlers report. Every failure of a handler
// ends in one error line of the URL events log; the user sees nothing of it.
#pragma once

#include <string>

#include "Components/Authentication/SingleSignOn/SingleSignOnURLSchemeHandler.h"
#include "Platform/Error.h"

// Interface. Main queue: handle() runs where the URL events listener runs it.
class URLSchemeHandler {
public:
    virtual ~URLSchemeHandler() = default;
    // Handles one parsed URL; an error (URLSchemeHandlerError) when the URL is refused.
    virtual Status handle(const URLComponents& url) = 0;
};

// The errors of the URL-scheme handlers: domain kDomain, the codes below, and the description a person
// reads as the localized description.
struct URLSchemeHandlerError {
    static constexpr const char* kDomain = "URLSchemeHandlerFailureReason";
    enum Code : int {
        invalidURL = 0,            // "Invalid URL path: <path>"
        noDrive = 1,               // "No drive for local path: <path>"
        invalidDomain = 2,         // "Invalid domain for path: <path> and url: <url>"
        noAuthCode = 3,            // "No auth code was found in URL"
        insecureURL = 4,           // "Insecure url for path: <path> and url: <url>" (not https)
        invalidPath = 5,           // "Invalid local path: <path>" (relative, or with "." or "..")
        decodingBase64Failed = 6,  // the command is not base64
        invalidCommand = 7,        // the command is not the JSON of an add-on command
    };

    static Error make(Code code, std::string description);
    static Error invalidURLPath(const std::string& path);
    static Error noDriveForPath(const std::string& path);
    static Error invalidDomainFor(const std::string& path, const std::string& url);
    static Error noAuthCodeFound();
    static Error insecureURLFor(const std::string& path, const std::string& url);
    static Error invalidLocalPath(const std::string& path);
};
