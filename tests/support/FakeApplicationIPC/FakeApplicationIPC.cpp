#include "tests/support/FakeApplicationIPC/FakeApplicationIPC.h"

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerFactory.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"

// The server may be inside a call when the fake goes: detach() waits for that call, and later calls get
// no answer.
class FakeApplicationIPC::Delegate : public OrvaneDriveServerDelegate {
public:
    explicit Delegate(FakeApplicationIPC& owner) : m_owner(&owner) {}
    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>&) override
    {
        std::lock_guard lock(m_mutex);
        if (!m_owner)
            return std::nullopt;
        return m_owner->didReceiveCall(method, params);
    }
    void detach()
    {
        std::lock_guard lock(m_mutex);
        m_owner = nullptr;
    }

private:
    std::mutex m_mutex;
    FakeApplicationIPC* m_owner;  // guarded by m_mutex
};

std::unique_ptr<FakeApplicationIPC> FakeApplicationIPC::start(const std::filesystem::path& folder)
{
    std::unique_ptr<FakeApplicationIPC> fake(new FakeApplicationIPC());
    fake->m_apiEndpoint = "ipc://" + (folder / "api").string();
    fake->m_notifyEndpoint = "ipc://" + (folder / "notify").string();
    fake->m_server = OrvaneDriveServerFactory::serverWithTransportConfiguration(DKIPCTransportConfiguration::configuration(
        fake->m_apiEndpoint, fake->m_notifyEndpoint, DKIPCTransportConfiguration::server));
    fake->m_delegate = std::make_shared<Delegate>(*fake);
    fake->m_server->setDelegate(fake->m_delegate);
    if (!fake->m_server->startServer())
        return nullptr;
    return fake;
}

FakeApplicationIPC::~FakeApplicationIPC()
{
    releaseHeldCalls();  // the delegate's detach waits for the call that is held
    if (m_server)
        m_server->setDelegate({});
    if (m_delegate)
        m_delegate->detach();
    m_server.reset();
}

nlohmann::json FakeApplicationIPC::driveDetails(const std::string& driveId, const std::string& driveName,
                                                const std::filesystem::path& mountRoot, const std::string& domainURL)
{
    nlohmann::json drive = {{"driveId", driveId},
                            {"driveName", driveName},
                            {"mountPoint", (mountRoot / driveName).string()},
                            {"offlinePath", ""},
                            {"username", "jo"},
                            {"domainURL", domainURL},
                            {"actualDomainURL", domainURL},
                            {"deviceId", "device-1"},
                            {"cloudStartPath", "/"},
                            {"userId", 7}};
    nlohmann::json token = {{"uuid", driveId},
                            {"accessToken", "access-secret"},
                            {"domain", domainURL},
                            {"refreshToken", "refresh-secret"},
                            {"userId", 7},
                            {"workgroupId", "wg-1"}};
    return {{"drive", drive}, {"token", token}, {"preferences", nlohmann::json::object()}};
}

void FakeApplicationIPC::setDriveDetails(std::optional<nlohmann::json> reply)
{
    std::lock_guard lock(m_mutex);
    m_driveDetails = std::move(reply);
}

void FakeApplicationIPC::setReply(const std::string& method, std::optional<nlohmann::json> reply)
{
    std::lock_guard lock(m_mutex);
    m_replies[method] = std::move(reply);
}

std::optional<nlohmann::json> FakeApplicationIPC::didReceiveCall(const std::string& method, const nlohmann::json& params)
{
    std::optional<nlohmann::json> reply = nlohmann::json::object();
    std::unique_lock lock(m_mutex);
    m_calls.push_back({method, params});
    if (method == "drives_details")
        reply = m_driveDetails;
    else if (auto it = m_replies.find(method); it != m_replies.end())
        reply = it->second;
    if (m_holdFromStatus && method == "filesystem_status" && params.is_object() &&
        params.value("status", -1) == *m_holdFromStatus)
        m_holding = true;
    m_changed.notify_all();
    // The server runs its calls one at a time: a held call holds every later one too.
    m_changed.wait(lock, [&] { return !m_holding || m_released; });
    return reply;
}

void FakeApplicationIPC::holdCallsFromStatus(int status)
{
    std::lock_guard lock(m_mutex);
    m_holdFromStatus = status;
}

void FakeApplicationIPC::releaseHeldCalls()
{
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
}

bool FakeApplicationIPC::publish(const std::string& name, const nlohmann::json& params)
{
    return m_server->publishNotification(DKIPCTransportGenericNotification(name, params));
}

std::vector<FakeApplicationIPC::Call> FakeApplicationIPC::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<FakeApplicationIPC::Call> FakeApplicationIPC::callsOf(const std::string& method) const
{
    std::vector<Call> found;
    for (auto& call : calls())
        if (call.method == method)
            found.push_back(call);
    return found;
}

std::vector<int> FakeApplicationIPC::statuses() const
{
    std::vector<int> values;
    for (auto& call : callsOf("filesystem_status"))
        if (call.params.is_object() && call.params.contains("status") && call.params["status"].is_number())
            values.push_back(call.params["status"].get<int>());
    return values;
}

bool FakeApplicationIPC::waitFor(const std::function<bool(const std::vector<Call>&)>& done,
                                 std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return done(m_calls); });
}

bool FakeApplicationIPC::waitForStatus(int status, std::chrono::milliseconds timeout)
{
    return waitFor(
        [status](const std::vector<Call>& calls) {
            for (auto& call : calls)
                if (call.method == "filesystem_status" && call.params.is_object() &&
                    call.params.value("status", -1) == status)
                    return true;
            return false;
        },
        timeout);
}
