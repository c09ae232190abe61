/*
 * Passes the path of a file URL to the open-file callback once the host and the path have been
 * checked.
 */
#include "App/URLEvents/FileURLSchemeHandler.h"

Status FileURLSchemeHandler::handle(const URLComponents& url)
{
    if (!url.host.empty() && url.host != "localhost")
        return makeUnexpected(URLSchemeHandlerError::invalidURLPath(url.path));
    const auto& path = url.path;
    // Matches whole components only: "/a/../b" and "/a/.." are refused, "/a/..b" is not.
    bool dotted = path.find("/./") != std::string::npos || path.find("/../") != std::string::npos || path.ends_with("/.") ||
                  path.ends_with("/..");
    if (!path.starts_with('/') || dotted)
        return makeUnexpected(URLSchemeHandlerError::invalidLocalPath(path));
    if (m_openFile)
        m_openFile(path);
    return {};
}
