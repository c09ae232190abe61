// Discovery analytics: one latency event per discovered backend while the machine is on Wi-Fi and an
// appliance was found, none otherwise.
#include <gtest/gtest.h>

#include "FileSystem/Networking/ServiceDiscoveryEventSender.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"

namespace {

// Uses the short form of the configuration, as only the URL and the type matter to these tests.
std::shared_ptr<ConfiguredBackendService> makeBackend(const std::string& url, BackendType type)
{
    return BackendFactory::backend(std::make_shared<BackendConfiguration>(url, HeaderMap{}, type), {},
                                   std::make_shared<Logger>(Logger::Backends{}));
}

// The latency is set after construction and may be empty, which stands for a backend whose
// response time was not measured.
DiscoveredService service(const std::string& url, BackendType type, std::optional<double> latency)
{
    DiscoveredService made(makeBackend(url, type), ServiceStatus::online);
    made.latency = latency;
    return made;
}

TEST(ServiceDiscoveryEventSender, SendsOneEventPerBackendOnlyOnWiFiWithAnApplianceAndAnAccessPoint)
{
    // The order matters, since the checks below address the events by position. The latencies
    // cover a fraction to cut off and a missing value.
    const std::vector<DiscoveredService> found = {service("https://cloud.example.com", BackendType::cloud, 120.9),
                                                  service("https://10.0.0.5:8443", BackendType::appliance, 7.2),
                                                  service("https://box.local", BackendType::appliance, std::nullopt)};
    const std::vector<DiscoveredService> cloudOnly = {found.front()};
    struct Case {
        const char* name;
        bool wifi;
        std::optional<std::string> bssid;
        std::vector<DiscoveredService> services;
        size_t sent;
    };
    // Each later row changes one input of the first, so a count of 0 can be traced to that input
    // alone.
    const Case cases[] = {
        {"Wi-Fi, cloud and two appliances", true, "aa:bb:cc:dd:ee:ff", found, 3},
        {"wired", false, "aa:bb:cc:dd:ee:ff", found, 0},
        {"no access point", true, std::nullopt, found, 0},
        {"the cloud alone", true, "aa:bb:cc:dd:ee:ff", cloudOnly, 0},
    };
    auto start = std::chrono::system_clock::now();
    for (const auto& each : cases) {
        std::vector<ServiceDiscoveryAnalyticsEvent> sent;
        // The callbacks capture the row and the list by reference; both are declared before the
        // sender and so outlive it.
        ServiceDiscoveryEventSender sender("drive-1", {.isConnectedOverWiFi = [&] { return each.wifi; },
                                                       .bssid = [&] { return each.bssid; },
                                                       .send = [&](const auto& event) { sent.push_back(event); }});
        sender.serviceDiscovery(each.services, start);
        EXPECT_EQ(sent.size(), each.sent) << each.name;
        // The fields are checked for the one row that sends events. The guard also keeps the
        // indexes below inside the list.
        if (sent.size() != 3)
            continue;
        EXPECT_EQ(sent[0].hostType, 0);
        EXPECT_EQ(sent[1].hostType, 1);
        EXPECT_EQ(sent[0].hostName, "cloud.example.com");
        EXPECT_EQ(sent[1].hostName, "10.0.0.5") << "the address without its port";
        // 120.9 is cut to 120; rounding would give 121.
        EXPECT_EQ(sent[0].responseTime, 120) << "whole milliseconds";
        // An unmeasured backend still gets its event, with the time left empty rather than set to
        // zero.
        EXPECT_EQ(sent[2].responseTime, std::nullopt);
        for (const auto& event : sent) {
            // The date is the start time passed in, not the moment of sending, so all events of
            // one discovery share it.
            EXPECT_EQ(event.date, start);
            EXPECT_EQ(event.bssid, "aa:bb:cc:dd:ee:ff");
            EXPECT_EQ(event.driveID, "drive-1");
            EXPECT_EQ(event.name, "latency");
            EXPECT_EQ(event.module, "service_discovery");
        }
    }
}

}  // namespace
