// The client against a real server in the same process: reply judgement, not-connected calls, call order,
// time-out reporting, notifications to the delegate, and the bridge.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "Common/IPC/OrvaneDriveClient/OVOrvaneDriveClientBridge.h"
#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "Common/UserInfo/OrvaneUserInfo.h"
#include "tests/Common/IPC/support/InProcessServer.h"

using namespace std::chrono_literals;

namespace {

// Collects the outcome of calls made on the client's callbacks queue.
struct Outcomes {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<bool, nlohmann::json>> results;  // success?, result or error user info
    std::vector<Error> errors;

    OrvaneDriveClient::Success success()
    {
        return [this](const nlohmann::json& result) {
            std::lock_guard lock(mutex);
            results.emplace_back(true, result);
            changed.notify_all();
        };
    }
    OrvaneDriveClient::Failure failure()
    {
        return [this](const Error& error) {
            std::lock_guard lock(mutex);
            results.emplace_back(false, error.userInfo);
            errors.push_back(error);
            changed.notify_all();
        };
    }
    bool waitFor(size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 15s, [&] { return results.size() >= count; });
    }
};

std::optional<nlohmann::json> replies(const std::string& method, const nlohmann::json& params, std::optional<Error>&)
{
    if (method == "reply_as_given")
        return params["reply"];
    if (method == "nothing")
        return std::nullopt;
    return nlohmann::json{{"method", method}, {"params", params}};
}

class RecordingDelegate : public OrvaneDriveClientDelegate {
public:
    void orvaneDriveClientDidReceiveNotification(OrvaneDriveClient&,
                                                 const std::shared_ptr<DKIPCTransportNotificationProtocol>& n) override
    {
        std::lock_guard lock(mutex);
        names.push_back(n->name().value_or(""));
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> names;
};

}  // namespace

TEST(IPCClient, RepliesAreJudgedByTheirErrorMember)
{
    InProcessServer fixture(replies);
    ASSERT_TRUE(fixture.server->startServer());
    auto client = OrvaneDriveClientFactory::clientWithTransportConfiguration(fixture.clientConfiguration());
    ASSERT_TRUE(client->connect());
    Outcomes outcomes;
    const std::vector<std::pair<nlohmann::json, bool>> cases = {
        {{{"status", "ok"}}, true}, {{{"error", ""}}, true}, {{{"error", nullptr}}, true},
        {{{"error", "broken"}}, false}, {nlohmann::json::array({1}), false}};
    for (const auto& [reply, ok] : cases)
        client->callMethod("reply_as_given", nlohmann::json{{"reply", reply}}, outcomes.success(), outcomes.failure());
    client->callMethod("nothing", std::nullopt, outcomes.success(), outcomes.failure());
    client->callMethod("echo", std::nullopt, outcomes.success(), outcomes.failure());
    ASSERT_TRUE(outcomes.waitFor(cases.size() + 2));
    // Calls run one after the other, in the order they were made.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(outcomes.results[i].first, cases[i].second) << cases[i].first;
    EXPECT_EQ(outcomes.results[3].second, (nlohmann::json{{"error", "broken"}}));
    EXPECT_EQ(outcomes.errors[0].domain, "NSItemProviderErrorDomain");
    EXPECT_FALSE(outcomes.results[5].first);  // empty reply
    EXPECT_EQ(outcomes.results[5].second, nlohmann::json::object());
    EXPECT_EQ(outcomes.results[6].second["params"], nlohmann::json::object());  // no params: an empty object
}

TEST(IPCClient, CallBeforeConnectFailsAndTimeoutIsReportedClearly)
{
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    InProcessServer fixture([&](const std::string& method, const nlohmann::json& params, std::optional<Error>& error) {
        if (method == "slow") {
            std::unique_lock lock(mutex);
            released.wait_for(lock, 10s, [&] { return release; });
        }
        return replies(method, params, error);
    });
    ASSERT_TRUE(fixture.server->startServer());
    auto client = OrvaneDriveClientFactory::clientWithTransportConfiguration(fixture.clientConfiguration(200ms));
    Outcomes outcomes;
    EXPECT_FALSE(client->callMethod("early", std::nullopt, outcomes.success(), outcomes.failure()));
    ASSERT_TRUE(outcomes.waitFor(1));
    EXPECT_EQ(outcomes.errors[0].message, "Orvane Drive Client not connected");

    ASSERT_TRUE(client->connect());
    client->callMethod("slow", std::nullopt, outcomes.success(), outcomes.failure());
    ASSERT_TRUE(outcomes.waitFor(2));
    EXPECT_EQ(outcomes.errors[1].message, DKIPCTransportZMQ::kReceiveTimeoutMessage);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    client->callMethod("after", std::nullopt, outcomes.success(), outcomes.failure());
    ASSERT_TRUE(outcomes.waitFor(3));
    EXPECT_TRUE(outcomes.results[2].first);
    EXPECT_EQ(outcomes.results[2].second["method"], "after");
}

TEST(IPCClient, NotificationsReachTheDelegateInOrder)
{
    InProcessServer fixture(replies);
    ASSERT_TRUE(fixture.server->startServer());
    auto client = OrvaneDriveClientFactory::clientWithTransportConfiguration(fixture.clientConfiguration());
    auto delegate = std::make_shared<RecordingDelegate>();
    client->setDelegate(delegate);
    ASSERT_TRUE(client->connect());
    bool joined = false;
    for (int attempt = 0; attempt < 200 && !joined; ++attempt) {
        fixture.server->publishNotification(DKIPCTransportGenericNotification("probe", nullptr));
        std::unique_lock lock(delegate->mutex);
        joined = delegate->changed.wait_for(lock, 50ms, [&] { return !delegate->names.empty(); });
    }
    ASSERT_TRUE(joined);
    fixture.server->publishNotification(DKIPCTransportGenericNotification("one", nullptr));
    fixture.server->publishNotification(DKIPCTransportGenericNotification("two", nullptr));
    std::unique_lock lock(delegate->mutex);
    ASSERT_TRUE(delegate->changed.wait_for(lock, 10s, [&] { return delegate->names.back() == "two"; }));
    auto one = std::find(delegate->names.begin(), delegate->names.end(), "one");
    ASSERT_NE(one, delegate->names.end());
    EXPECT_EQ(*(one + 1), "two");
}

TEST(IPCClient, BridgeForwardsOnlyWhenACallFunctionIsInstalled)
{
    OVOrvaneDriveClientBridge bridge;
    bool called = false;
    EXPECT_FALSE(bridge.call("drives_all", std::nullopt, [&](const nlohmann::json&) { called = true; }, nullptr));
    EXPECT_FALSE(called);
    std::string seen;
    bridge.setupCallBlock([&](const std::string& method, const std::optional<nlohmann::json>&,
                              OVOrvaneDriveClientBridge::Success success, OVOrvaneDriveClientBridge::Failure) {
        seen = method;
        success(nlohmann::json::object());
        return std::shared_ptr<DispatchWorkItem>();
    });
    bridge.call("drives_all", std::nullopt, [&](const nlohmann::json&) { called = true; }, nullptr);
    EXPECT_EQ(seen, "drives_all");
    EXPECT_TRUE(called);
}

TEST(IPCClient, FileSystemStatusCarriesTheCurrentUsersDriveAndToken)
{
    InProcessServer fixture(replies);
    ASSERT_TRUE(fixture.server->startServer());
    auto client = OrvaneDriveClientFactory::clientWithTransportConfiguration(fixture.clientConfiguration());
    ASSERT_TRUE(client->connect());

    OrvaneUserInfo userInfo;
    EXPECT_EQ(FileSystemStatusValues::fromUserInfo(userInfo).driveName, "");  // no account: empty texts
    Account account;
    account.drive = Drive::make("Acme Team", "drive-uuid", "/mnt/acme", "/off", "jo", "acme.orvane.example", "",
                                "device-7", "/", 42);
    account.token = std::make_shared<Token>();
    account.token->accessToken = "secret-access";
    account.token->workgroupID = "wg-9";
    userInfo.setAccount(account);

    Outcomes outcomes;
    client->postFileSystemStatus(3, FileSystemStatusValues::fromUserInfo(userInfo), outcomes.success(),
                                 outcomes.failure());
    ASSERT_TRUE(outcomes.waitFor(1));
    ASSERT_TRUE(outcomes.results[0].first);
    EXPECT_EQ(outcomes.results[0].second["params"],
              (nlohmann::json{{"status", 3},
                              {"driveName", "Acme Team"},
                              {"driveUUID", "drive-uuid"},
                              {"username", "jo"},
                              {"domain", "acme.orvane.example"},
                              {"domainName", "acme"},
                              {"clientId", "device-7"},
                              {"userId", "42"},
                              {"workgroupId", "wg-9"}}));
}

TEST(IPCClient, CloseWhileACallWaitsEndsItWithAnErrorAndNeverHoldsTheClientLock)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, release = false;
    InProcessServer fixture([&](const std::string& method, const nlohmann::json& params, std::optional<Error>& error) {
        if (method == "slow") {
            std::unique_lock lock(mutex);
            entered = true;
            changed.notify_all();
            changed.wait_for(lock, 20s, [&] { return release; });
        }
        return replies(method, params, error);
    });
    ASSERT_TRUE(fixture.server->startServer());
    auto client = OrvaneDriveClientFactory::clientWithTransportConfiguration(fixture.clientConfiguration(30s));
    ASSERT_TRUE(client->connect());
    Outcomes outcomes;
    client->callMethod("slow", std::nullopt, outcomes.success(), outcomes.failure());
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return entered; }));
    }
    client->close();
    // The waiting call fails while the server still holds it, long before its 30 s time-out.
    ASSERT_TRUE(outcomes.waitFor(1));
    EXPECT_FALSE(outcomes.results[0].first);
    EXPECT_EQ(outcomes.errors[0].message, DKIPCTransportZMQ::kClosedMessage);
    EXPECT_FALSE(client->isConnected());
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
}
