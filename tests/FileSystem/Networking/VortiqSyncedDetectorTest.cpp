// The appliance-synced folder detector against the fake application: listings with and without the
// appliance's mark add and remove whole synced folders (one report each), nothing happens while the
// folders are not shown, and a reset reports every folder removed.
#include <gtest/gtest.h>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "FileSystem/Networking/DKVortiqSyncedDetector.h"
#include "tests/support/FakeApplicationIPC/FakeApplicationIPC.h"
#include "tests/support/TemporaryFolder.h"

namespace {

constexpr const char* kDrive = "6c1b2f0e-3a4d-4e5f-8a9b-0c1d2e3f4a5b";
constexpr auto kWait = std::chrono::seconds(10);

// The two kinds of listing differ only in the header. An unsynced one is still a successful reply,
// so the detector has to go by the missing mark and not by the status.
URLResponse listing(bool synced)
{
    URLResponse response;
    response.statusCode = 200;
    if (synced)
        response.headers.set("X-Vortiq-Content-Source", "synced");
    return response;
}

class VortiqSyncedDetector : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application has to run first, since the client is configured with its endpoints.
        application = FakeApplicationIPC::start(folder.path());
        ASSERT_TRUE(application);
        client = OrvaneDriveClientFactory::clientWithTransportConfiguration(DKIPCTransportConfiguration::configuration(
            application->apiEndpoint(), application->notifyEndpoint(), DKIPCTransportConfiguration::client));
        ASSERT_TRUE(client->connect());
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at a failed assertion, and the client may then
        // still be null.
        if (client)
            client->close();
    }
    // On time-out the expectation fails but the reports that did arrive are returned. Any beyond
    // the count are returned too, so tests also check the exact size.
    std::vector<nlohmann::json> reports(std::size_t count)
    {
        EXPECT_TRUE(application->waitFor([count](const auto& calls) { return calls.size() >= count; }, kWait));
        std::vector<nlohmann::json> params;
        for (const auto& call : application->callsOf("drives_update_vortiq_synced_folders"))
            params.push_back(call.params);
        return params;
    }

    TemporaryFolder folder{"orvane-synced-detector"};
    std::unique_ptr<FakeApplicationIPC> application;
    std::shared_ptr<OrvaneDriveClient> client;
};

TEST_F(VortiqSyncedDetector, SyncedFoldersAreReportedOnceAndEndAsAWhole)
{
    // Eight calls give five reports. The repeat of "/Projects" and the marked "/Projects/Plans"
    // below it add nothing new, and the unmarked "/Other" was never stored.
    DKVortiqSyncedDetector detector(client, [] { return true; }, kDrive);
    detector.detectSyncedFolder("/Projects", listing(true));
    detector.detectSyncedFolder("/Projects", listing(true));
    detector.detectSyncedFolder("/Projects/Plans", listing(true));
    detector.detectSyncedFolder("/Other", listing(false));
    // One unmarked listing below a stored folder ends that whole folder, so the report names
    // "/Projects" and not "/Projects/Plans".
    detector.detectSyncedFolder("/Projects/Plans", listing(false));
    detector.detectSyncedFolder("/Archive", listing(true));
    detector.detectSyncedFolder("/Media", listing(true));
    // Both remaining folders go in a single report.
    detector.reset();
    auto sent = reports(5);
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], (nlohmann::json{{"driveId", kDrive}, {"added", {"/Projects"}}}));
    EXPECT_EQ(sent[1], (nlohmann::json{{"driveId", kDrive}, {"removed", {"/Projects"}}}));
    // The braces make a list of one element, so an array is expected here, not a plain string.
    EXPECT_EQ(sent[2]["added"], (nlohmann::json{"/Archive"}));
    EXPECT_EQ(sent[3]["added"], (nlohmann::json{"/Media"}));
    EXPECT_EQ(sent[4]["removed"], (nlohmann::json{"/Archive", "/Media"}));
    EXPECT_TRUE(detector.vortiqSyncedContainer().syncedFoldersForDriveId(kDrive).empty());
    detector.reset();  // nothing left: nothing sent
}

TEST_F(VortiqSyncedDetector, NothingIsKeptWhileSyncedFoldersAreNotShown)
{
    DKVortiqSyncedDetector hidden(client, [] { return false; }, kDrive);
    hidden.detectSyncedFolder("/Projects", listing(true));
    EXPECT_TRUE(hidden.vortiqSyncedContainer().syncedFoldersForDriveId(kDrive).empty());
    DKVortiqSyncedDetector shown(client, [] { return true; }, kDrive);
    // A report that is never sent cannot be waited for. This later one on the same client marks
    // the end of the wait: had the hidden detector reported, "/Projects" would appear among the
    // reports as well.
    shown.detectSyncedFolder("/Marker", listing(true));
    auto sent = reports(1);
    ASSERT_EQ(sent.size(), 1u) << "only the shown detector reported";
    EXPECT_EQ(sent[0]["added"], (nlohmann::json{"/Marker"}));
}

TEST(DKVortiqSyncedContainer, PathsAtOrBelowAStoredFolderFindIt)
{
    DKVortiqSyncedContainer container;
    EXPECT_TRUE(container.addSyncedFolder("/A/B", "d"));
    EXPECT_TRUE(container.isUnderSyncedFolder("/A/B", "d"));
    EXPECT_TRUE(container.isUnderSyncedFolder("/A/B/c.txt", "d"));
    // "/A/BC" begins with the text "/A/B" but is a sibling, so a match must end at a path
    // separator or at the end of the path.
    EXPECT_FALSE(container.isUnderSyncedFolder("/A/BC", "d"));
    EXPECT_FALSE(container.isUnderSyncedFolder("/A", "d"));
    // Folders are kept per drive, so the same path on another drive is not found.
    EXPECT_FALSE(container.isUnderSyncedFolder("/A/B", "other drive"));
    // The answer is the stored folder, however deep the path asked about lies below it.
    EXPECT_EQ(container.syncedFolderForPath("/A/B/c/d", "d"), "/A/B");
    EXPECT_EQ(container.syncedFolderForPath("/Z", "d"), std::nullopt);
}

}  // namespace
