#include "Common/IPC/OrvaneDriveClient/OVOrvaneDriveClientBridge.h"

OVOrvaneDriveClientBridge& OVOrvaneDriveClientBridge::sharedInstance()
{
    static OVOrvaneDriveClientBridge bridge;
    return bridge;
}

void OVOrvaneDriveClientBridge::setupCallBlock(CallBlock block)
{
    std::lock_guard lock(m_mutex);
    m_callBlock = std::move(block);
}

OVOrvaneDriveClientBridge::CallBlock OVOrvaneDriveClientBridge::callBlock() const
{
    std::lock_guard lock(m_mutex);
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
