// NetworkManager's Wi-Fi access point, read over D-Bus from a stand-in (tests/support/FakeNetworkManager)
// on a private bus of the test's own, never the system bus: the BSSID of a Wi-Fi primary connection and
// the discovery analytics it tags, nothing on any other connection, and no hang when NetworkManager is
// missing or does not answer.
#include <future>

#include <gtest/gtest.h>

#include "FileSystem/Networking/NetworkManagerWiFiAccessPoint.h"
#include "FileSystem/Networking/ServiceDiscoveryEventSender.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/TemporaryFolder.h"

namespace {

constexpr auto kWait = std::chrono::seconds(30);

// A dbus-daemon of its own, listening in a temporary folder; ended with the object.
struct PrivateBus {
    PrivateBus()
        : daemon("/usr/bin/dbus-daemon", {"--session", "--nofork", "--nopidfile",
                                          "--address=unix:path=" + (folder.path() / "bus").string(), "--print-address=1"})
    {
        if (auto line = daemon.waitForLineStartingWith("unix:", kWait))
            address = *line;
    }
    // The stand-in NetworkManager with these options, once it owns its name (null when it did not).
    std::unique_ptr<ChildProcess> startNetworkManager(std::vector<std::string> options) const
    {
        options.insert(options.begin(), address);
        auto manager = std::make_unique<ChildProcess>(FAKE_NETWORK_MANAGER_PATH, options);
        if (!manager->waitForLineStartingWith("ready", kWait))
            return nullptr;
        return manager;
    }

    TemporaryFolder folder;
    ChildProcess daemon;
    std::string address;
};

std::vector<DiscoveredService> cloudAndAppliance()
{
    auto backend = [](const std::string& url, BackendType type) {
        return BackendFactory::backend(std::make_shared<BackendConfiguration>(url, HeaderMap{}, type), {},
                                       std::make_shared<Logger>(Logger::Backends{}));
    };
    return {DiscoveredService(backend("https://cloud.example.com", BackendType::cloud), ServiceStatus::online),
            DiscoveredService(backend("https://10.0.0.5:8443", BackendType::appliance), ServiceStatus::online)};
}

TEST(NetworkManagerWiFiAccessPoint, ReadsTheBSSIDOfAWiFiPrimaryConnectionOnlyAndTagsTheAnalyticsWithIt)
{
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Wi-Fi", {}, "AA:BB:CC:DD:EE:FF"},
        {"Wi-Fi, another access point", {"--bssid", "12:34:56:78:9A:BC"}, "12:34:56:78:9A:BC"},
        {"wired", {"--type", "802-3-ethernet"}, std::nullopt},
        {"no primary connection", {"--no-primary"}, std::nullopt},
        {"Wi-Fi without an access point", {"--no-access-point"}, std::nullopt},
        {"access point without an address", {"--bssid", ""}, std::nullopt},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        PrivateBus bus;  // a bus per case: a name just released is not at once free on the same bus
        ASSERT_FALSE(bus.address.empty()) << "the private bus did not start";
        auto manager = bus.startNetworkManager(each.options);
        ASSERT_TRUE(manager) << "the stand-in NetworkManager did not start";
        EXPECT_EQ(NetworkManagerWiFiAccessPoint::currentBSSID(bus.address), each.expected);

        // Discovery analytics on Wi-Fi are sent only with an access point, each tagged with it.
        std::vector<ServiceDiscoveryAnalyticsEvent> sent;
        ServiceDiscoveryEventSender sender(
            "drive-1", {.isConnectedOverWiFi = [] { return true; },
                        .bssid = [&] { return NetworkManagerWiFiAccessPoint::currentBSSID(bus.address); },
                        .send = [&](const auto& event) { sent.push_back(event); }});
        sender.serviceDiscovery(cloudAndAppliance(), std::chrono::system_clock::now());
        ASSERT_EQ(sent.size(), each.expected ? 2u : 0u);
        for (const auto& event : sent)
            EXPECT_EQ(event.bssid, *each.expected);
    }
}

TEST(NetworkManagerWiFiAccessPoint, NoNetworkManagerOrOneThatDoesNotAnswerGivesNoneWithoutHanging)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.empty()) << "the private bus did not start";
    auto read = [](const std::string& address) {
        auto reading = std::async(std::launch::async, [address] { return NetworkManagerWiFiAccessPoint::currentBSSID(address); });
        // Bounded well beyond the reader's own time-out per call.
        if (reading.wait_for(kWait) != std::future_status::ready) {
            ADD_FAILURE() << "the read hung";
            return std::optional<std::string>("(hung)");
        }
        return reading.get();
    };
    EXPECT_EQ(read(bus.address), std::nullopt) << "nobody owns NetworkManager's name";
    EXPECT_EQ(read("unix:path=" + (bus.folder.path() / "no-bus").string()), std::nullopt) << "no bus at all";
    EXPECT_EQ(read("not an address"), std::nullopt);

    auto stalled = bus.startNetworkManager({"--stall"});
    ASSERT_TRUE(stalled) << "the stand-in NetworkManager did not start";
    EXPECT_EQ(read(bus.address), std::nullopt) << "owns the name but never answers";
}

}  // namespace
