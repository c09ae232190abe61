// The base URL the daemon sends the drive's token to: https for every host, plain http only on this
// machine, nothing for other schemes or addresses with user information.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileSystem/Lifecycle/DaemonNetworking.h"

TEST(DaemonNetworking, BaseURLKeepsTheTokenOffTheWireInTheClear)
{
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"team.example.com", "https://team.example.com"},
        {"team.example.com:8443", "https://team.example.com:8443"},
        {"https://team.example.com/", "https://team.example.com"},
        {"HTTPS://team.example.com", "https://team.example.com"},
        {"http://127.0.0.1:5000", "http://127.0.0.1:5000"},
        {"http://localhost:5000", "http://localhost:5000"},
        {"http://[::1]:5000", "http://[::1]:5000"},
        {"http://team.example.com", std::nullopt},
        {"http://127.0.0.1.example.com", std::nullopt},
        {"http://128.0.0.1", std::nullopt},
        {"ftp://team.example.com", std::nullopt},
        {"https://user@team.example.com", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [domain, expected] : cases)
        EXPECT_EQ(DaemonNetworking::baseURLForDomain(domain), expected) << domain;
}

TEST(DaemonNetworking, NoDispatcherWithoutAUsableAddress)
{
    EXPECT_EQ(DaemonNetworking::backendDispatcherForDomain("http://team.example.com"), nullptr);
    EXPECT_NE(DaemonNetworking::backendDispatcherForDomain("team.example.com"), nullptr);
}
