// The extension's side of the "uiaction_" calls against a real IPC server standing in for the
// application: the parameters each call sends, and which replies reach the failure callback.
#include <future>

#include <gtest/gtest.h>

#include "FinderExtension/Connection/DKDataConnectorMonitor.h"
#include "FinderExtension/Service/DKFinderActionCalls.h"
#include "tests/support/FakeApplicationIPC/FakeApplicationIPC.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// The longest wait for one reply; a call whose callbacks never run then fails its test instead of
// hanging it.
constexpr auto kTimeout = std::chrono::seconds(10);

class FinderActionCallsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server starts first because its endpoints go into the client's configuration below.
        // The assertion ends SetUp on a null server before those endpoints are read.
        fake = FakeApplicationIPC::start(folder.path());
        ASSERT_TRUE(fake);
        client = DKDataConnectorMonitor::createNewClientWithConfiguration(
            {{"api", fake->apiEndpoint()}, {"notifications", fake->notifyEndpoint()}});
        ASSERT_TRUE(client);
        ASSERT_TRUE(client->connect());
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after an assertion in SetUp has failed, so there may be no
        // client to close.
        if (client)
            client->close();
    }
    // True: the success callback ran; false: the failure callback (or no answer).
    bool succeeded(const std::function<void(DKFinderActionCalls::Success, DKFinderActionCalls::Failure)>& start)
    {
        // The promise is shared because std::function needs copyable callbacks and a promise can't
        // be copied. It also outlives this function if a callback runs after the timeout.
        auto promise = std::make_shared<std::promise<bool>>();
        start([promise](const nlohmann::json&) { promise->set_value(true); },
              [promise](const Error&) { promise->set_value(false); });
        // Taking the future after the start loses nothing: a value set in the meantime stays in
        // the shared state.
        auto future = promise->get_future();
        // get() is reached only once the future is ready, so a timeout gives false without
        // blocking.
        return future.wait_for(kTimeout) == std::future_status::ready && future.get();
    }
    nlohmann::json paramsOf(const std::string& method) const
    {
        // Reads the latest call, so a method called twice is compared with its newest values.
        // Without a call the result is the string "no call", which equals none of the expected
        // objects.
        auto calls = fake->callsOf(method);
        return calls.empty() ? nlohmann::json("no call") : calls.back().params;
    }

    // Members are destroyed in reverse order: the client, then the server, and the folder with its
    // sockets last.
    TemporaryFolder folder{"orvane-finder-actions"};
    std::unique_ptr<FakeApplicationIPC> fake;
    std::shared_ptr<OrvaneDriveClient> client;
};

TEST_F(FinderActionCallsTest, EachCallSendsItsTypedValues)
{
    fake->setReply("uiaction_share_action", nlohmann::json{{"status", "ok"}});
    EXPECT_TRUE(succeeded([&](auto ok, auto failed) {
        DKFinderActionCalls::didClickShareActionForPaths(*client, {"/A/x.txt", "/A/y"}, true, "d-1", ok, failed);
    }));
    EXPECT_EQ(paramsOf("uiaction_share_action"),
              (nlohmann::json{{"driveId", "d-1"}, {"paths", {"/A/x.txt", "/A/y"}}, {"type", true}}));

    EXPECT_TRUE(succeeded([&](auto ok, auto failed) { DKFinderActionCalls::loadLanguagePack(*client, ok, failed); }));
    EXPECT_EQ(paramsOf("uiaction_load_language_pack"), nlohmann::json::object());

    EXPECT_TRUE(succeeded([&](auto ok, auto failed) {
        // A null selection has to arrive as an empty array, not as null.
        DKFinderActionCalls::loadIntegrationActionsForSelectedItems(*client, nullptr, "d-1", ok, failed);
    }));
    EXPECT_EQ(paramsOf("uiaction_load_integration_actions"), (nlohmann::json{{"driveId", "d-1"}, {"selectedItems", nlohmann::json::array()}}));

    // Only "collaboration" set to true picks the collaboration method; false and a missing key
    // both lead to the integration method.
    const std::pair<nlohmann::json, const char*> entries[] = {
        {{{"entryActionId", "e"}, {"collaboration", true}}, "uiaction_collaboration_action"},
        {{{"entryActionId", "e"}, {"collaboration", false}}, "uiaction_integration_action"},
        {{{"entryActionId", "e"}}, "uiaction_integration_action"},
    };
    for (const auto& [entry, method] : entries) {
        EXPECT_TRUE(succeeded([&](auto ok, auto failed) {
            DKFinderActionCalls::didClickIntegrationAction(*client, entry, "d-1", ok, failed);
        })) << method;
        // The entry travels whole under "integrationAction", including the flag that chose the
        // method.
        EXPECT_EQ(paramsOf(method), (nlohmann::json{{"integrationAction", entry}, {"driveId", "d-1"}})) << method;
    }
}

TEST_F(FinderActionCallsTest, EmptyOrErrorRepliesReachTheFailureCallback)
{
    // The application's empty reply for a drive it has not mounted; the absent drive id goes as "".
    fake->setReply("uiaction_copy_link_action", std::nullopt);
    EXPECT_FALSE(succeeded([&](auto ok, auto failed) {
        DKFinderActionCalls::didClickCopyLinkActionForPath(*client, "/A/x.txt", false, "", ok, failed);
    }));
    // The request did go out, so the failure comes from the empty reply.
    EXPECT_EQ(paramsOf("uiaction_copy_link_action"), (nlohmann::json{{"driveId", ""}, {"path", "/A/x.txt"}, {"type", false}}));
    // Here the reply has content, but its "error" key makes it a failure.
    fake->setReply("uiaction_load_integration_actions", nlohmann::json{{"error", "not available"}});
    EXPECT_FALSE(succeeded([&](auto ok, auto failed) {
        DKFinderActionCalls::loadIntegrationActionsForSelectedItems(*client, {"/A"}, "d-1", ok, failed);
    }));
}

}  // namespace
