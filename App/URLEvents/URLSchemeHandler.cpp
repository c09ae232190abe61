/*
 * Builds the errors with which URL handlers refuse a URL. Each named factory fixes the code and
 * the wording, and make() adds the shared domain, so callers supply only the path or URL
 * concerned.
 */
#include "App/URLEvents/URLSchemeHandler.h"

Error URLSchemeHandlerError::make(Code code, std::string description)
{
    // The text is stored twice, as the description and under the localized key, so both readings
    // of the error agree.
    return Error::make(kDomain, code, description, {{Error::kLocalizedDescriptionKey, description}});
}

Error URLSchemeHandlerError::invalidURLPath(const std::string& path)
{
    return make(invalidURL, "Invalid URL path: " + path);
}

Error URLSchemeHandlerError::noDriveForPath(const std::string& path)
{
    return make(noDrive, "No drive for local path: " + path);
}

Error URLSchemeHandlerError::invalidDomainFor(const std::string& path, const std::string& url)
{
    return make(invalidDomain, "Invalid domain for path: " + path + " and url: " + url);
}

Error URLSchemeHandlerError::noAuthCodeFound()
{
    return make(noAuthCode, "No auth code was found in URL");
}

Error URLSchemeHandlerError::insecureURLFor(const std::string& path, const std::string& url)
{
    return make(insecureURL, "Insecure url for path: " + path + " and url: " + url);
}

Error URLSchemeHandlerError::invalidLocalPath(const std::string& path)
{
    return make(invalidPath, "Invalid local path: " + path);
}
