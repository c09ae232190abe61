// The process-wide hook through which code without a client reference makes IPC calls: the process
// installs a call function once at start (the daemon and the extension forward to their client).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Dispatch/DispatchWorkItem.h"
#include "Platform/Error.h"
#include "Platform/Dispatch/Mutex.h"

class OrvaneDriveClient;

// One per process (sharedInstance). Thread-safe: all methods; m_mutex guards the call function, which is
// called without the lock.
class OVOrvaneDriveClientBridge {
public:
    using Success = std::function<void(const nlohmann::json& result)>;
    using Failure = std::function<void(const std::optional<Error>& error)>;
    using CallBlock = std::function<std::shared_ptr<DispatchWorkItem>(
        const std::string& method, const std::optional<nlohmann::json>& params, Success success, Failure failure)>;

    static OVOrvaneDriveClientBridge& sharedInstance();

    // Replaces the call function.
    void setupCallBlock(CallBlock block);
    // Installs a call function that forwards to the client while it lives (afterwards calls are dropped).
    void setupCallBlockForClient(std::weak_ptr<OrvaneDriveClient> client);
    CallBlock callBlock() const;
    // Calls through the installed function; without one the call is dropped and nothing is called back.
    std::shared_ptr<DispatchWorkItem> call(const std::string& method, const std::optional<nlohmann::json>& params,
                                           Success success, Failure failure) const;

private:
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    CallBlock m_callBlock GUARDED_BY(m_mutex);
};
