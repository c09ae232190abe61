// The real daemon and its mount routing through the fake appliance: with appliances enabled by the drive's
// cloud configuration and the cloud's pings answered late, the application hears of both hosts and of the
// appliance as the selected backend, reads go to the appliance, a stopped appliance gives way to the
// cloud with the same bytes and reads go back to it once it returns, a picked host is switched to (the
// cloud, where the strategy does not go by itself while the appliance answers faster) and kept over the
// discoveries that follow, then the appliance picked again is switched back to, and after a restart with
// the cloud unhealthy the drive reads through the stored appliance.
#include <gtest/gtest.h>

#include "Common/LaunchContext/OVLaunchContext.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/PropertyList/PropertyList.h"
#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"

namespace {

using namespace daemonprocess;

constexpr const char* kPing = "/downloads/test/ov-client-check.txt";

class HybridRoutingProcessTest : public DaemonProcessFixture {
protected:
    HybridRoutingProcessTest()
    {
        m_cloudOverTLS = true;
        m_watchCloudFolder = true;  // the cloud serves the file SetUp adds
    }

    void SetUp() override
    {
        DaemonProcessFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Short discovery and check intervals.
        auto support = m_base / "data" / ApplicationSupportPaths::kFolderName / ApplicationSupportPaths::kSupportFolderName;
        fs::create_directories(support);
        ASSERT_TRUE(PropertyList::writeFile(support / OVLaunchContext::kExternalPreferencesFileName,
                                            {{"vortiqDiscoveryInterval", 1}, {"connectionCheckInterval", 1}},
                                            PropertyList::Format::xml));
        m_application->setReply("cloud_configurations_load_configurations",
                                nlohmann::json{{m_cloud->baseURL(), {{"7", {{"canStashlinkBeSourceForZd", true}}}}}});
        ASSERT_TRUE(m_cloud->startAppliance());
        m_cloud->addFault({.method = "HEAD", .path = kPing, .delay = 400ms});
        // A file no read has fetched before the appliance comes back.
        writeCloudFile("Docs/c.txt", "third");
    }

    std::optional<int> lastSelectedIsVortiq() const
    {
        auto calls = m_application->callsOf("drives_selected_backend_changed");
        if (calls.empty())
            return std::nullopt;
        return calls.back().params.value("isVortiq", -1);
    }
    size_t fileReadsFrom(const std::vector<fakecloud::RecordedRequest>& requests, const std::string& path) const
    {
        size_t count = 0;
        for (const auto& request : requests)
            count += request.method == "GET" && request.path == "/api/v1/fs-content" + path;
        return count;
    }
    std::string applianceHost() const { return "localhost:" + std::to_string(m_cloud->appliancePort()); }
    // The cloud's host and port, as its base address names them.
    std::string cloudHost() const
    {
        auto url = m_cloud->baseURL();
        auto scheme = url.find("://");
        return scheme == std::string::npos ? url : url.substr(scheme + 3);
    }
};

TEST_F(HybridRoutingProcessTest, ReadsFollowTheApplianceAndTheCloud)
{
    startAndWaitForMount();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(eventually([&] { return lastSelectedIsVortiq() == 1; }, 60s)) << lastLines(allLogs(), 60);
    // The discovery's report goes out on its own schedule, not necessarily before the selection's.
    auto discoveredHosts = [&] {
        std::set<std::string> hosts;
        for (const auto& report : m_application->callsOf("drives_discovered_services"))
            if (report.params["services"].size() == 2)
                for (const auto& service : report.params["services"])
                    hosts.insert(service.value("url", ""));
        return hosts;
    };
    const std::set<std::string> bothHosts{m_cloud->baseURL(), "https://" + applianceHost()};
    EXPECT_TRUE(eventually([&] { return discoveredHosts() == bothHosts; }, 60s)) << lastLines(allLogs(), 60);
    EXPECT_EQ(discoveredHosts(), bothHosts);

    m_cloud->clearApplianceRequests();
    m_cloud->clearRequests();
    EXPECT_EQ(readFile(mountPath() / "Docs" / "a.txt"), "hello world");
    EXPECT_GE(fileReadsFrom(m_cloud->applianceRequests(), "/Docs/a.txt"), 1u) << lastLines(allLogs(), 40);
    EXPECT_EQ(fileReadsFrom(m_cloud->requests(), "/Docs/a.txt"), 0u);
    // A folder not listed before is listed by the appliance.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(mountPath() / "Docs"))
        names.push_back(entry.path().filename().string());
    EXPECT_FALSE(names.empty());
    for (const auto& entry : fs::directory_iterator(mountPath() / "Docs" / "Sub"))
        names.push_back(entry.path().filename().string());
    size_t listings = 0;
    for (const auto& request : m_cloud->applianceRequests())
        listings += request.method == "GET" && request.path == "/api/v1/fs/Docs/Sub";
    EXPECT_GE(listings, 1u) << lastLines(allLogs(), 40);

    m_cloud->stopAppliance();
    ASSERT_TRUE(eventually([&] { return lastSelectedIsVortiq() == 0; }, 60s)) << lastLines(allLogs(), 60);
    m_cloud->clearRequests();
    EXPECT_EQ(readFile(mountPath() / "Docs" / "b.txt"), "second");
    EXPECT_GE(fileReadsFrom(m_cloud->requests(), "/Docs/b.txt"), 1u);

    ASSERT_TRUE(m_cloud->startAppliance());
    // The main strategy returns to the faster appliance by itself, and a discovery under way may still
    // report a choice: wait until the choice has settled on the appliance (no other choice reported for
    // three seconds).
    auto settledOnAppliance = [&] {
        return eventually(
            [&] {
                auto reported = m_application->callsOf("drives_selected_backend_changed").size();
                return !eventually([&] { return m_application->callsOf("drives_selected_backend_changed").size() != reported; }, 3s) &&
                       lastSelectedIsVortiq() == 1;
            },
            60s);
    };
    ASSERT_TRUE(settledOnAppliance()) << lastLines(allLogs(), 60);
    // Reads are back on the appliance by themselves, before any pick.
    m_cloud->clearApplianceRequests();
    m_cloud->clearRequests();
    EXPECT_EQ(readFile(mountPath() / "Docs" / "c.txt"), "third");
    EXPECT_GE(fileReadsFrom(m_cloud->applianceRequests(), "/Docs/c.txt"), 1u) << lastLines(allLogs(), 40);
    EXPECT_EQ(fileReadsFrom(m_cloud->requests(), "/Docs/c.txt"), 0u);
    // The user picks the cloud, where the strategy does not go by itself while the appliance answers
    // faster: the pick's own switch is reported.
    auto switchedSince = [&](std::size_t from, int isVortiq) {
        auto calls = m_application->callsOf("drives_selected_backend_changed");
        for (auto index = from; index < calls.size(); ++index)
            if (calls[index].params.value("isVortiq", -1) == isVortiq)
                return true;
        return false;
    };
    const auto beforePick = m_application->callsOf("drives_selected_backend_changed").size();
    ASSERT_TRUE(eventually(
        [&] {
            m_application->publish("drives_change_host", {{"driveId", kDriveId}, {"host", cloudHost()}});
            return eventually([&] { return switchedSince(beforePick, 0); }, 3s);
        },
        30s))
        << lastLines(allLogs(), 60);
    // The pick holds over the discoveries that follow (each would have taken the faster appliance), so
    // what brings the drive back to the appliance below is the user's pick of it and nothing else.
    auto discoveries = [&] { return m_cloud->requestsTo("/rest/public/1.0/desktopAppDiscovery", "GET").size(); };
    const auto discoveriesAtPick = discoveries();
    ASSERT_TRUE(eventually([&] { return discoveries() >= discoveriesAtPick + 2; }, 30s)) << lastLines(allLogs(), 60);
    const auto beforeSecondPick = m_application->callsOf("drives_selected_backend_changed").size();
    ASSERT_EQ(lastSelectedIsVortiq(), 0) << "the drive left the picked cloud by itself\n" << lastLines(allLogs(), 60);
    // Back on the appliance, picked again: the switch follows the pick.
    ASSERT_TRUE(eventually(
        [&] {
            m_application->publish("drives_change_host", {{"driveId", kDriveId}, {"host", applianceHost()}});
            return eventually([&] { return switchedSince(beforeSecondPick, 1); }, 3s);
        },
        60s))
        << lastLines(allLogs(), 60);
    ASSERT_TRUE(settledOnAppliance()) << lastLines(allLogs(), 60);
    m_cloud->clearApplianceRequests();
    m_cloud->clearRequests();
    EXPECT_EQ(readFile(mountPath() / "top.bin"), bigContents());
    EXPECT_GE(fileReadsFrom(m_cloud->applianceRequests(), "/top.bin"), 1u);
    EXPECT_EQ(fileReadsFrom(m_cloud->requests(), "/top.bin"), 0u);
}

TEST_F(HybridRoutingProcessTest, RestartWithUnhealthyCloudReadsThroughStoredAppliance)
{
    startAndWaitForMount();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(eventually([&] { return lastSelectedIsVortiq() == 1; }, 60s)) << lastLines(allLogs(), 60);
    stopChild();
    (void)StaleMountRepair::repair(mountPath());

    m_cloud->clearFaults();
    m_cloud->addFault({.method = "HEAD", .path = kPing, .status = 503});
    auto before = m_application->callsOf("drives_selected_backend_changed").size();
    startAndWaitForMount();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(eventually(
        [&] {
            auto calls = m_application->callsOf("drives_selected_backend_changed");
            return calls.size() > before && calls.back().params.value("isVortiq", -1) == 1;
        },
        60s))
        << lastLines(allLogs(), 60);
    m_cloud->clearApplianceRequests();
    m_cloud->clearRequests();
    EXPECT_EQ(readFile(mountPath() / "Docs" / "b.txt"), "second");
    EXPECT_GE(fileReadsFrom(m_cloud->applianceRequests(), "/Docs/b.txt"), 1u) << lastLines(allLogs(), 40);
    EXPECT_EQ(fileReadsFrom(m_cloud->requests(), "/Docs/b.txt"), 0u);
}

}  // namespace
