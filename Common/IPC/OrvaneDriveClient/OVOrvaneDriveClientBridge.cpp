#include "Common/IPC/OrvaneDriveClient/OVOrvaneDriveClientBridge.h"

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"

OVOrvaneDriveClientBridge& OVOrvaneDriveClientBridge::sharedInstance()
{
    static OVOrvaneDriveClientBridge bridge;
    return bridge;
}

void OVOrvaneDriveClientBridge::setupCallBlock(CallBlock block)
{
    MutexLock lock(m_mutex);
    m_callBlock = std::move(block);
}

void OVOrvaneDriveClientBridge::setupCallBlockForClient(std::weak_ptr<OrvaneDriveClient> client)
{
    setupCallBlock([client = std::move(client)](const std::string& method, const std::optional<nlohmann::json>& params,
                                                Success success, Failure failure) -> std::shared_ptr<DispatchWorkItem> {
        auto current = client.lock();
        if (!current)
            return nullptr;
        return current->callMethod(method, params, std::move(success), [failure](const Error& error) {
            if (failure)
                failure(error);
        });
    });
}

OVOrvaneDriveClientBridge::CallBlock OVOrvaneDriveClientBridge::callBlock() const
{
    MutexLock lock(m_mutex);
    return m_callBlock;
}

std::shared_ptr<DispatchWorkItem> OVOrvaneDriveClientBridge::call(const std::string& method,
                                                                  const std::optional<nlohmann::json>& params,
                                                                  Success success, Failure failure) const
{
    auto block = callBlock();
    if (!block)
        return nullptr;
    return block(method, params, std::move(success), std::move(failure));
}
