// A proxy saved on the Preferences page reaches a file-system daemon's requests: the page's model stores
// it through the real updater, the "preferences_changed" notification carries it (password sealed) to the
// daemon's side, which builds its preferences from it the way the daemon's handler does, and the daemon's
// next request to the cloud (HTTPS) goes through the recording proxy as a CONNECT tunnel with the
// proxy's credentials. Turning the proxy off sends the next request directly again.
#include <gtest/gtest.h>

#include <future>

#include "Common/UserInfo/DKUserPreferencesInMemoryStorage.h"
#include "Common/UserInfo/OrvaneUserInfo.h"
#include "Components/Preferences/PreferencesViewModel.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/ProxyBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"
#include "tests/Components/Preferences/PreferencesTestSupport.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/TestCertificate.h"
#include "tests/support/RecordingProxy/RecordingProxy.h"

namespace {

// The daemon's user: its preferences replaced on every "preferences_changed", as the daemon does.
class DaemonSide {
public:
    explicit DaemonSide(const RecordingProcesses& processes) : m_processes(processes) {}
    void deliverLastPreferences()
    {
        for (auto it = m_processes.notifications.rbegin(); it != m_processes.notifications.rend(); ++it)
            if (it->first == "preferences_changed") {
                user->updatePreferences(std::make_shared<DKUserPreferences>(std::make_shared<DKUserPreferencesInMemoryStorage>(it->second),
                                                                             std::make_shared<WrappingCipher>(), "k"));
                return;
            }
        ADD_FAILURE() << "no preferences_changed was published";
    }
    std::shared_ptr<OrvaneUserInfo> user = std::make_shared<OrvaneUserInfo>();

private:
    const RecordingProcesses& m_processes;
};

bool listRoot(const BackendPtr& backend)
{
    auto done = std::make_shared<std::promise<bool>>();
    backend->jsonMetadata(
        std::make_shared<FolderListingRequest>("/", false, false, false, std::nullopt),
        [done](nlohmann::json, ResponsePtr) { done->set_value(true); }, [done](BackendError, ResponsePtr) { done->set_value(false); });
    auto future = done->get_future();
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "no answer within the time-out";
        std::abort();  // the callbacks still refer to the promise
    }
    return future.get();
}

}  // namespace

TEST(ProxyPreference, TheDaemonsNextRequestGoesThroughTheSavedProxy)
{
    PreferencesWorld world;
    auto certificate = fakecloud::makeTestCertificate(world.folder.path() / "certs", "cloud", {"localhost"}, {"127.0.0.1"});
    ASSERT_TRUE(certificate) << certificate.error();
    auto cloud = fakecloud::FakeCloud::start({.root = world.folder.path() / "root",
                                              .certificateFile = certificate->certificateFile,
                                              .privateKeyFile = certificate->privateKeyFile});
    ASSERT_TRUE(cloud) << cloud.error();
    RecordingProxy proxy;
    ASSERT_GT(proxy.port(), 0);

    DaemonSide daemon(*world.processes);
    auto configuration = std::make_shared<BackendConfiguration>((*cloud)->baseURL(), HeaderMap{{"User-Agent", "test"}}, BackendType::cloud);
    auto backend = BackendFactory::backend(configuration, {std::make_shared<ProxyBackendMiddleware>(daemon.user)}, std::make_shared<Logger>(Logger::Backends{}),
                                           certificate->certificateFile);

    auto model = PreferencesViewModel::create({world.updater, world.languageSettings, world.alerts, world.dialogs, {}, nullptr});
    model->proxyEnabled = true;
    model->address = "127.0.0.1";
    model->port = std::to_string(proxy.port());
    model->requiresAuthentication = true;
    model->username = "pu";
    model->password = "pp";
    ASSERT_EQ(model->save(), std::nullopt);
    daemon.deliverLastPreferences();

    ASSERT_TRUE(listRoot(backend));
    auto seen = proxy.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "CONNECT");
    EXPECT_EQ(seen[0].target, "127.0.0.1:" + std::to_string((*cloud)->port()));
    EXPECT_EQ(seen[0].proxyAuthorization, "Basic cHU6cHA=");

    model->proxyEnabled = false;
    ASSERT_EQ(model->save(), std::nullopt);
    daemon.deliverLastPreferences();
    ASSERT_TRUE(listRoot(backend));
    EXPECT_EQ(proxy.requests().size(), 1u) << "with the proxy off the request goes directly";
}
