// The add-on commands send the drive's item to the add-on's server (the fake cloud stands in for it): the
// item from the metadata database, else from its parent's listing; nothing is sent for an item that
// cannot be found or an address that is not https on an allowed host.
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "FileSystem/Lifecycle/DaemonNotificationHandlers.h"
#include "FileSystem/Networking/DKAddonCommandsNotificationHandler.h"
#include "FileSystem/Metadata/Providers/DKListingDataProvider.h"
#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"
#include "tests/support/RecordingLogBackend.h"

namespace {

// Sends add-on commands through the notification dispatcher to a handler backed by a real metadata
// database and listing provider, then judges the outcome by the requests the fake cloud recorded
// and by the log. The fixture wires these parts together before each test. Its send() dispatches
// one command and blocks until the handler's requestFinished callback has raised a counter shared
// under a mutex, so the requests are read only after the answer. The address check needs none of
// this and is called directly with a table of URLs.
constexpr const char* kDrive = "6c1b2f0e-3a4d-4e5f-8a9b-0c1d2e3f4a5b";

using Address = DKAddonCommandsNotificationHandler::AddonAddress;

TEST(DKAddonCommandsNotificationHandler, OnlyHttpsOnAllowedHostsWithTheBaseParsedFromTheURL)
{
    const std::vector<std::string> allowed = {"orvane.com", "acme.example.com"};
    const std::vector<std::pair<std::string, std::optional<Address>>> cases = {
        {"https://addons.orvane.com/v1/identify", Address{"https://addons.orvane.com", "/v1/identify"}},
        {"https://ORVANE.com:8443/x?y=1", Address{"https://orvane.com:8443", "/x"}},
        {"https://acme.example.com/collab", Address{"https://acme.example.com", "/collab"}},
        // The path's text elsewhere in the URL stays where it is.
        {"https://addons.orvane.com/addons.orvane.com", Address{"https://addons.orvane.com", "/addons.orvane.com"}},
        {"http://127.0.0.1:5000/addon", Address{"http://127.0.0.1:5000", "/addon"}},
        {"http://[::1]:5000/addon", Address{"http://[::1]:5000", "/addon"}},
        {"http://addons.orvane.com/v1", std::nullopt},
        {"https://orvane.com.evil.example.net/v1", std::nullopt},
        {"https://evilorvane.com/v1", std::nullopt},
        {"https://example.com/v1", std::nullopt},
        {"https://user@addons.orvane.com/v1", std::nullopt},
        {"ftp://addons.orvane.com/v1", std::nullopt},
        {"/v1/identify", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(DKAddonCommandsNotificationHandler::addonAddress(url, allowed), expected) << url;
}

class AddonCommands : public CloudFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the provider built below dereferences its API and
        // storage.
        CloudFixture::SetUp();
        // The test for commands that send nothing looks for its message in the shared logger, so
        // that logger writes to the recorder until TearDown removes it.
        Logger::sharedLogger()->updateBackends({m_sharedLog});
        Logger::sharedLogger()->flush();
        m_listing = std::make_unique<DKListingDataProvider>(
            DKListingDataProvider::Dependencies{*m_api, *m_storage, "user", "/", nullptr, nullptr, nullptr, {}});
        DKAddonCommandsNotificationHandler::Collaborators collaborators;
        collaborators.drive = [] {
            return std::optional(DKAddonCommandsNotificationHandler::Drive{kDrive, "42", "acme", "device-1"});
        };
        // Both getters lend raw pointers; the fixture keeps ownership, so the objects must outlive
        // the handler's work.
        collaborators.metadataDb = [this]() -> MetadataStorage* { return m_storage.get(); };
        collaborators.listingDataProvider = [this] { return m_listing.get(); };
        collaborators.logger = m_logger;
        collaborators.allowedDomains = {"orvane.com"};
        // The result flag is ignored, so a failed request counts as finished too and cannot leave
        // send() waiting for the full timeout.
        collaborators.requestFinished = [this](bool) {
            std::lock_guard lock(m_mutex);
            ++m_finished;
            m_changed.notify_all();
        };
        DaemonNotificationHandlers::Collaborators handlers{[] { return std::string(kDrive); }, nullptr, nullptr,
                                                           nullptr, nullptr, ""};
        handlers.addonCommands = std::make_shared<DKAddonCommandsNotificationHandler>(std::move(collaborators));
        DaemonNotificationHandlers::registerHandlers(m_dispatcher, std::move(handlers));
    }
    void TearDown() override
    {
        // The callback captures this fixture, so requests still under way must end before its
        // members are taken down. With nothing sent the count is 0 and the wait returns at once.
        waitForFinished(m_sent);
        Logger::sharedLogger()->flush();
        Logger::sharedLogger()->updateBackends({});
        // The provider was built on the base fixture's storage and API, so it goes before the base
        // tears them down.
        m_listing.reset();
        CloudFixture::TearDown();
    }
    // Sends one command and waits for the add-on's answer; the recorded request at the add-on's endpoint.
    std::optional<fakecloud::RecordedRequest> send(const std::string& name, const std::string& path)
    {
        m_dispatcher.dispatch(name, {{"driveId", kDrive}, {"path", path}, {"url", m_cloud->baseURL() + "/addon/identify"}});
        // The counts run over the whole test: a second send() would wait for 2, not for another 1.
        // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(waitForFinished(++m_sent));
        // The first match in the list is returned, so this suits tests that call send() once.
        for (const auto& request : m_cloud->requests())
            if (request.path == "/addon/identify")
                return request;
        return std::nullopt;
    }
    bool waitForFinished(int count)
    {
        std::unique_lock lock(m_mutex);
        // The predicate is checked under the lock before sleeping, so an answer that arrives
        // before the wait is not lost. The result is false if the count is not reached in 30
        // seconds.
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_finished >= count; });
    }

    std::shared_ptr<RecordingLogBackend> m_sharedLog = std::make_shared<RecordingLogBackend>();
    std::unique_ptr<DKListingDataProvider> m_listing;
    DKOrvaneDriveNotificationHandlerDispatcher m_dispatcher;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_finished = 0;  // guarded by m_mutex
    int m_sent = 0;
};

TEST_F(AddonCommands, TheStoredItemIsSentWithTheDrivesUserDomainAndDevice)
{
    FileSystemItem item("/Team/offer.docx", "group-1", "entry-1", "parent-1", FileSystemItemType::file, "user");
    ASSERT_TRUE(m_storage->insertItem(item, true));
    auto request = send("addon_start_collaboration", "/Team/offer.docx");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->header("Orvane-Client-Id"), "device-1");
    EXPECT_EQ(request->header("X-Orvane-Action-Source"), "OVD");
    // The receiver is the add-on's server, so the request must not carry the user's authorization.
    EXPECT_FALSE(request->header("Authorization"));
    // The whole body is compared, so an additional field fails the test as well as a wrong one.
    EXPECT_EQ(nlohmann::json::parse(request->body), (nlohmann::json{{"group_id", "group-1"},
                                                                     {"entry_id", "entry-1"},
                                                                     {"path", "/Team/offer.docx"},
                                                                     {"user_id", "42"},
                                                                     {"domain", "acme"}}));
}

TEST_F(AddonCommands, AnItemOutsideTheDatabaseIsTakenFromItsParentsListing)
{
    // Nothing was inserted into the database here, so the item has to come from the listing of
    // "/Docs". Its entry id is the fake cloud's own, hence only the check that it is not empty.
    auto request = send("addon_identification", "/Docs/a.txt");
    ASSERT_TRUE(request);
    auto body = nlohmann::json::parse(request->body);
    EXPECT_EQ(body["path"], "/Docs/a.txt");
    EXPECT_FALSE(body["entry_id"].get<std::string>().empty());
    EXPECT_EQ(body["user_id"], "42");
}

TEST_F(AddonCommands, NothingIsSentForAMissingItemAnotherDriveOrAForeignAddress)
{
    // Each of the four commands breaks one condition: the item, the drive, the host, and finally
    // the command's name. The last three name an existing file, so a lookup failure cannot be what
    // stops them.
    m_dispatcher.dispatch("addon_identification",
                          {{"driveId", kDrive}, {"path", "/Docs/missing.txt"}, {"url", m_cloud->baseURL() + "/addon/identify"}});
    m_dispatcher.dispatch("addon_identification",
                          {{"driveId", "another"}, {"path", "/Docs/a.txt"}, {"url", m_cloud->baseURL() + "/addon/identify"}});
    m_dispatcher.dispatch("addon_identification",
                          {{"driveId", kDrive}, {"path", "/Docs/a.txt"}, {"url", "https://addons.example.net/addon/identify"}});
    m_dispatcher.dispatch("addon_unknown",
                          {{"driveId", kDrive}, {"path", "/Docs/a.txt"}, {"url", m_cloud->baseURL() + "/addon/identify"}});
    Logger::sharedLogger()->flush();
    auto messages = m_sharedLog->messages();
    // Only the first command may log this; a count above 1 would mean another one also failed at
    // the metadata lookup.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Couldn't get metadata for file"), 1);
    // The one command sent afterwards is the only one the add-on receives.
    ASSERT_TRUE(send("addon_identification", "/Docs/b.txt"));
    int received = 0;
    for (const auto& request : m_cloud->requests())
        received += request.path == "/addon/identify";
    // The count is taken after the last command was answered, which gives a request wrongly sent
    // by the earlier ones time to show up.
    EXPECT_EQ(received, 1);
}

}  // namespace
