// The "drives" calls over the real IPC server and client: "drives_details" answers the drive asked for
// with its token and the preferences' defaults, nothing for unknown drives; lists and opened-file reports.
#include <gtest/gtest.h>

#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/DrivesServiceHandlers.h"
#include "tests/Services/DrivesService/DrivesIPCTestSupport.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"

namespace {

// Runs the drives service behind a real IPC server on sockets in a temporary folder and checks
// what a connected client gets back. The preferences double supplies just two values, so a reply
// shows which settings come from it and which are defaults. The test wires server, service,
// handlers and dispatcher first and starts the server last. Its checks share one growing state and
// depend on their order: the first list needs an empty store, and the opened-file count needs the
// drive mounted before the second report.
class FixedPreferences final : public DKUserPreferencesProviding {
public:
    nlohmann::json dictionaryRepresentation() override { return {{"proxy", "1"}, {"maxUploadKBps", 100}}; }
};

}  // namespace

TEST(DrivesIPC, DetailsListsAndOpenedFilesOverTheRealServer)
{
    TestFolder folder;
    TestIPCServer ipc(folder.path());
    DKDrivesService::Collaborators collaborators;
    collaborators.server = ipc.server;
    collaborators.driveSettingsStorage = openTestStore(folder.path());
    auto service = DKDrivesService::create(collaborators);
    service->start();
    registerDrivesServiceHandlers(service, std::make_shared<FixedPreferences>());
    // Calls whose names begin with "drives" are routed to the service. This is set before the
    // server starts, so no call can arrive while the prefix has no receiver.
    ipc.dispatcher->setDelegate(service, "drives");
    ASSERT_TRUE(ipc.start());
    auto client = ipc.connectClient();
    ASSERT_TRUE(client);

    auto all = callAndWait(*client, "drives_all");
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, nlohmann::json::object());

    auto drive = Drive::make("Work", "UUID-1", "/m/Work", "/o/Work", "jo", "acme.orvane.test", "acme.orvane.test", "dev-1",
                             "/Start", std::nullopt);
    auto token = std::make_shared<Token>(Token{"UUID-1", "access-1", "acme.orvane.test", "refresh-1", std::nullopt, "wg"});
    std::promise<void> saved;
    // Only the success callback sets the promise, so getting past the wait proves that the drive
    // was saved. The wait also keeps the promise alive until the callback, which holds it by
    // reference, has run.
    service->saveDrive(drive, token, [&] { saved.set_value(); }, nullptr);
    saved.get_future().get();
    auto other = Drive::make("Other", "UUID-2", "/m/Other", "/o/Other", "ann", "b.orvane.test", "b.orvane.test", "dev-2", "", 9);
    std::promise<void> savedOther;
    // Saved without a token on purpose: this drive is the token-less case of the empty replies
    // below.
    service->saveDrive(other, nullptr, [&] { savedOther.set_value(); }, nullptr);
    savedOther.get_future().get();

    auto details = callAndWait(*client, "drives_details", {{"driveId", "UUID-1"}});
    ASSERT_TRUE(details);
    // The whole object is compared, so an extra or missing key fails too. The drive was made
    // without a user id, and the reply writes that as 0.
    EXPECT_EQ((*details)["drive"],
              (nlohmann::json{{"driveId", "UUID-1"}, {"driveName", "Work"}, {"mountPoint", "/m/Work"},
                              {"offlinePath", "/o/Work"}, {"username", "jo"}, {"domainURL", "acme.orvane.test"},
                              {"actualDomainURL", "acme.orvane.test"}, {"deviceId", "dev-1"},
                              {"cloudStartPath", "/Start"}, {"userId", 0}}));
    EXPECT_EQ((*details)["token"]["accessToken"], "access-1");
    EXPECT_EQ((*details)["token"]["refreshToken"], "refresh-1");
    const auto& preferences = (*details)["preferences"];
    // Two of the 14 keys come from the preferences double, the other twelve are defaults. A value
    // such as maxDownloadKBps, which the double does not give, must still be present.
    EXPECT_EQ(preferences.size(), 14u);
    EXPECT_EQ(preferences["proxy"], "1");
    EXPECT_EQ(preferences["maxUploadKBps"], 100);
    EXPECT_EQ(preferences["maxDownloadKBps"], 0);
    EXPECT_EQ(preferences["version"], -1);
    EXPECT_EQ(preferences["doubleClickCollaborationEnabled"], true);
    EXPECT_EQ(preferences["collaborationSettings"], nlohmann::json::object());
    EXPECT_FALSE(details->contains("UUID-2"));

    // An unknown drive, a drive without a token and no id at all get an empty reply.
    for (auto params : {nlohmann::json{{"driveId", "UUID-9"}}, nlohmann::json{{"driveId", "UUID-2"}}, nlohmann::json::object()}) {
        auto empty = callAndWait(*client, "drives_details", params);
        // callAndWait also gives no value when a call fails, so an error and an empty object both
        // pass here.
        EXPECT_TRUE(!empty || empty->empty() || empty->is_null()) << params.dump() << " -> " << (empty ? empty->dump() : "");
    }

    all = callAndWait(*client, "drives_all");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 2u);
    EXPECT_EQ((*all)["UUID-1"]["driveName"], "Work");
    // The list leaves a missing user id out, unlike the details reply, which gives 0 for the same
    // drive.
    EXPECT_FALSE((*all)["UUID-1"].contains("userId"));
    auto mounted = callAndWait(*client, "drives_mounted");
    ASSERT_TRUE(mounted);
    EXPECT_EQ(*mounted, nlohmann::json::object());

    nlohmann::json opened = {{"path", "/a.txt"}, {"driveId", "UUID-1"}, {"appName", "Ed"}, {"vfsType", 0}};
    EXPECT_EQ(callAndWait(*client, "drives_file_opened", opened), (nlohmann::json{{"status", "ok"}}));
    service->mountDrive(drive, nullptr, nullptr);
    // The mount is not waited for: this report relies on the service recording a mount before
    // mountDrive returns.
    EXPECT_EQ(callAndWait(*client, "drives_file_opened", opened), (nlohmann::json{{"status", "ok"}}));
    // The list holds one entry per file, not per opening, and vfsType 0 puts the report among the
    // online files.
    EXPECT_EQ(service->openedOnlineFilesForDrive("UUID-1")->size(), 1u);
    EXPECT_EQ(callAndWait(*client, "drives_observedPathsUpdated"), (nlohmann::json{{"status", true}}));
    auto unknown = callAndWait(*client, "drives_cloud_configuration_update");
    EXPECT_TRUE(!unknown || unknown->empty() || unknown->is_null());
    client->close();
}
