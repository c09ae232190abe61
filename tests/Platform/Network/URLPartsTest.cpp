/*
 * Checks how URLParts splits a URL, which input it refuses, how it swaps a host and which hosts
 * count as loopback.
 */
#include <gtest/gtest.h>

#include "Platform/Network/URLParts.h"

TEST(URLParts, SplitsWhatLibcurlConnectsTo)
{
    auto parts = URLParts::parse("HTTPS://key@Files.Example.com:8443/v5/a%20b?x=1&y=2#top");
    ASSERT_TRUE(parts);
    // The scheme is lowercased, but the host keeps its case and the path its percent escapes.
    EXPECT_EQ(parts->scheme, "https");
    EXPECT_EQ(parts->user, "key");
    EXPECT_EQ(parts->host, "Files.Example.com");
    EXPECT_EQ(parts->port, 8443);
    EXPECT_EQ(parts->path, "/v5/a%20b");
    EXPECT_EQ(parts->query, "x=1&y=2");
    EXPECT_EQ(parts->fragment, "top");

    auto address = URLParts::parse("http://[::1]/x");
    ASSERT_TRUE(address);
    EXPECT_EQ(address->host, "::1");
    // Brackets are stripped from the host and put back for use in a URL. A missing port stays
    // empty; only effectivePort() falls back to the scheme's default.
    EXPECT_EQ(address->hostInURL(), "[::1]");
    EXPECT_EQ(address->port, std::nullopt);
    EXPECT_EQ(address->effectivePort(), 80);
    EXPECT_EQ(URLParts::parse("https://h")->effectivePort(), 443);
    EXPECT_EQ(URLParts::parse("orvane://sso?code=1")->host, "sso");
}

TEST(URLParts, HostOfAndRefusals)
{
    EXPECT_EQ(URLParts::hostOf("https://user:pw@files.example.com:8443/v5"), "files.example.com");
    EXPECT_EQ(URLParts::hostOf("support.example.com/base"), "");
    EXPECT_EQ(URLParts::hostOf("support.example.com/base", URLParts::MissingScheme::assumeHTTPS),
              "support.example.com");
    // Port 99999 is refused because ports end at 65535.
    for (const char* bad : {"", "https://h:port/x", "https://h:99999/", "://h", "https://"})
        EXPECT_FALSE(URLParts::parse(bad)) << bad;
    // Scheme, port, path and query survive the swap.
    EXPECT_EQ(URLParts::replacingHost("https://10.0.0.5:8443/v5/a?b=1", "files.example.com"),
              "https://files.example.com:8443/v5/a?b=1");
    EXPECT_EQ(URLParts::replacingHost("not a url", "h"), std::nullopt);
}

TEST(URLParts, LoopbackHosts)
{
    for (const char* loopback : {"localhost", "LocalHost", "::1", "[::1]", "127.0.0.1", "127.1.2.255"})
        EXPECT_TRUE(URLParts::isLoopbackHost(loopback)) << loopback;
    for (const char* other : {"", "127.0.0", "127.0.0.256", "127.0.0.1.5", "127.foo.0.1", "127.0.0.1x", "128.0.0.1",
                              "localhost.example.com", "::2", "10.0.0.1"})
        EXPECT_FALSE(URLParts::isLoopbackHost(other)) << other;
}
