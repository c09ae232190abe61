// The parts of an absolute URL, as libcurl's URL parser reads it: the one URL splitter of the code base,
// so that what we take for the host is what libcurl connects to.
#pragma once

#include <optional>
#include <string>

// A value; parse and the other functions are thread-safe.
struct URLParts {
    enum class MissingScheme { refuse, assumeHTTPS };

    std::string scheme;  // lower-case ("https", "orvane")
    std::string user;    // percent-encoded as in the text; empty when none
    std::string host;    // without the brackets of an IPv6 address
    std::optional<int> port;  // as written; none when the URL names none
    std::string path;         // "/" at least for hierarchical URLs; percent-encoded as in the text
    std::string query;        // without "?"; percent-encoded as in the text
    std::string fragment;     // without "#"

    // Nothing when libcurl refuses the text (no scheme unless assumed, bad port, bad host...).
    static std::optional<URLParts> parse(const std::string& url, MissingScheme missingScheme = MissingScheme::refuse);
    // The host of the URL, "" when it has none or does not parse.
    static std::string hostOf(const std::string& url, MissingScheme missingScheme = MissingScheme::refuse);
    // The same URL with another host, as libcurl writes it; nothing when the URL does not parse.
    static std::optional<std::string> replacingHost(const std::string& url, const std::string& host);

    // The port written, else 443 for https and 80 for anything else.
    int effectivePort() const;
    // The host as it stands in a URL: IPv6 addresses in brackets.
    std::string hostInURL() const;

    // Whether a host names this machine's loopback: "localhost", "::1" (with or without brackets) or an
    // address of 127.0.0.0/8 written as four decimal parts; letter case does not matter.
    static bool isLoopbackHost(const std::string& host);
};
