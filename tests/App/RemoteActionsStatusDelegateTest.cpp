// The daemons' status reports as the remote actions see them, against the fake cloud over TLS: every
// report but status 4 starts a check of the device actions, which runs a wipe meant for the drive; status
// 4 asks nothing here (the status handler makes its one fetch); the report reaches the wrapped delegate
// unchanged either way.
#include "App/RemoteManagement/AppRemoteActionsStatusDelegate.h"
#include "tests/Services/RemoteActionService/RemoteActionFixture.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;
using namespace remoteactiontest;

namespace {

class Recording final : public OrvaneDriveServerDelegate {
public:
    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>&) override
    {
        calls.emplace_back(method, params);
        return nlohmann::json{{"status", "ok"}};
    }
    std::vector<std::pair<std::string, nlohmann::json>> calls;
};

class RemoteActionsStatus : public CloudFixture {
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        if (HasFatalFailure())
            return;
        DKRemoteActionFactory::Collaborators factoryParts{m_drives, m_backends, m_engine, m_operations, nullptr, nullptr};
        auto factory = DKRemoteActionFactory::create(std::move(factoryParts));
        DKRemoteActionService::Collaborators parts;
        parts.drives = m_drives;
        parts.storage = DKRemoteActionStorage::storageWithStoragePath(m_folder / "Actions.dat", factory);
        parts.executor = DKRemoteActionExecutor::create(10ms);
        parts.backends = m_backends;
        parts.factory = factory;
        parts.pollingInterval = 1h;
        m_service = DKRemoteActionService::create(std::move(parts));
        m_delegate = std::make_shared<AppRemoteActionsStatusDelegate>(m_recording, [this] { return m_service; });
    }
    std::size_t listRequests() { return m_cloud->requestsTo("/rest/public/1.0/devicetracking/device-1/action", "GET").size(); }

    std::shared_ptr<DKRemoteActionService> m_service;
    std::shared_ptr<Recording> m_recording = std::make_shared<Recording>();
    std::shared_ptr<AppRemoteActionsStatusDelegate> m_delegate;
};

TEST_F(RemoteActionsStatus, EveryReportButARejectionChecksAndTheCheckRunsAPendingWipe)
{
    addDrive("d1");
    m_cloud->setRemoteActions("device-1", nlohmann::json::array({CloudFixture::entry("w-4", "remotewipe")}));
    std::optional<Error> error;
    // A rejected sign-in asks nothing here: the status handler fetches the actions for its decision.
    auto reply = m_delegate->didReceiveCall("filesystem_status",
                                            {{"status", 4}, {"driveUUID", "d1"}, {"workgroupId", "wg-1"}, {"userId", "7"}}, error);
    EXPECT_EQ(reply, nlohmann::json({{"status", "ok"}}));
    ASSERT_EQ(m_recording->calls.size(), 1u);
    EXPECT_EQ(m_recording->calls[0].second["status"], 4);

    // The unmount that follows checks, and the check runs the wipe.
    m_delegate->didReceiveCall("filesystem_status", {{"status", 2}, {"driveUUID", "d1"}}, error);
    EXPECT_EQ(m_recording->calls.size(), 2u);
    ASSERT_TRUE(waitFor([&] { return confirmations() == 2; })) << m_log->text();
    EXPECT_EQ(listRequests(), 1u);
    EXPECT_EQ(m_operations->calls(), (std::vector<std::string>{"disconnect d1", "remove d1"}));

    // Other calls only pass through.
    m_delegate->didReceiveCall("filesystem_upload_stats", {}, error);
    EXPECT_EQ(m_recording->calls.size(), 3u);
    EXPECT_EQ(listRequests(), 1u);
}

}  // namespace
