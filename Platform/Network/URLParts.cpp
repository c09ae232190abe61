/*
 * Splits, rebuilds and judges URLs, leaving the syntax to libcurl's URL parser. The parsing
 * functions go through parsed(), which yields a handle or null, and part(), which copies one
 * component out of it. Hosts are kept without IPv6 brackets, and hostInURL() puts them back for
 * use in a URL. The loopback test works on the host's text alone and resolves no names.
 */
#include "Platform/Network/URLParts.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include <curl/curl.h>

namespace {
using Handle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

Handle parsed(const std::string& url, URLParts::MissingScheme missingScheme)
{
    Handle handle(curl_url(), &curl_url_cleanup);
    if (!handle)
        return handle;
    // Schemes libcurl cannot transfer are accepted too, since the URL is only taken apart here.
    // Without the default-scheme flag added below, a URL that lacks a scheme is refused.
    unsigned int flags = CURLU_NON_SUPPORT_SCHEME;
    if (missingScheme == URLParts::MissingScheme::assumeHTTPS)
        flags |= CURLU_DEFAULT_SCHEME;
    if (curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), flags) != CURLUE_OK)
        handle.reset();
    return handle;
}

std::optional<std::string> part(CURLU* handle, CURLUPart which)
{
    char* value = nullptr;
    if (curl_url_get(handle, which, &value, 0) != CURLUE_OK || !value)
        return std::nullopt;
    std::string text(value);
    // libcurl allocates the text, so it is copied first and then released with curl_free().
    curl_free(value);
    return text;
}
}  // namespace

std::optional<URLParts> URLParts::parse(const std::string& url, MissingScheme missingScheme)
{
    Handle handle = parsed(url, missingScheme);
    if (!handle)
        return std::nullopt;
    URLParts parts;
    // Missing components become empty strings; only the port stays optional.
    parts.scheme = part(handle.get(), CURLUPART_SCHEME).value_or("");
    parts.user = part(handle.get(), CURLUPART_USER).value_or("");
    parts.host = part(handle.get(), CURLUPART_HOST).value_or("");
    // Turns "[::1]" into "::1", the form the rest of the class works with.
    if (parts.host.size() >= 2 && parts.host.front() == '[' && parts.host.back() == ']')
        parts.host = parts.host.substr(1, parts.host.size() - 2);
    if (auto port = part(handle.get(), CURLUPART_PORT))
        parts.port = std::stoi(*port);  // libcurl only answers a checked decimal port
    parts.path = part(handle.get(), CURLUPART_PATH).value_or("");
    parts.query = part(handle.get(), CURLUPART_QUERY).value_or("");
    parts.fragment = part(handle.get(), CURLUPART_FRAGMENT).value_or("");
    return parts;
}

std::string URLParts::hostOf(const std::string& url, MissingScheme missingScheme)
{
    auto parts = parse(url, missingScheme);
    return parts ? parts->host : std::string();
}

std::optional<std::string> URLParts::replacingHost(const std::string& url, const std::string& host)
{
    Handle handle = parsed(url, MissingScheme::refuse);
    if (!handle || curl_url_set(handle.get(), CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    // libcurl puts the URL together again from its components, so the port, path and query carry
    // over to the new host.
    return part(handle.get(), CURLUPART_URL);
}

int URLParts::effectivePort() const
{
    return port.value_or(scheme == "https" ? 443 : 80);
}

std::string URLParts::hostInURL() const
{
    // A colon marks an IPv6 address here, because the port is kept apart. The host must come
    // without brackets, or it would get a second pair.
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

bool URLParts::isLoopbackHost(const std::string& host)
{
    std::string lower = host;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "localhost" || lower == "::1" || lower == "[::1]")
        return true;
    if (!lower.starts_with("127."))
        return false;
    int parts = 0;
    std::size_t start = 0;
    // The comparison includes the end, so the empty piece after a trailing dot is still seen:
    // "127.0.0.1." is refused.
    while (start <= lower.size()) {
        auto end = lower.find('.', start);
        if (end == std::string::npos)
            end = lower.size();
        auto part = lower.substr(start, end - start);
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), ::isdigit) || std::stoi(part) > 255)
            return false;
        ++parts;
        start = end + 1;
    }
    // Four pieces are required, so the short form "127.1" is not accepted.
    return parts == 4;
}
