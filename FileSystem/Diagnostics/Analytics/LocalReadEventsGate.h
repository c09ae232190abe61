// Lets file actions through to the file-action analytics only while the drive's cloud configuration
// enables local read events ("localReadEventsEnabled"): off until a configuration says otherwise, then
// following every configuration update on the event bus.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "Common/EventBus/OVEventListener.h"
#include "FileSystem/Volume/VFS/OVLogItemsManagerProtocol.h"

class OVListenersDispatcher;

// Thread-safe: all methods.
class LocalReadEventsGate final : public OVLogItemsManagerProtocol, public OVEventListener {
public:
    static constexpr const char* kEnabledKey = "localReadEventsEnabled";
    using CloudConfiguration = std::function<std::optional<nlohmann::json>()>;

    // Listens for configuration updates on the bus (when given); until the first one, the switch is read
    // from `cloudConfiguration` (the configuration the daemon fetched at start) once it holds one.
    static std::shared_ptr<LocalReadEventsGate> create(std::shared_ptr<OVLogItemsManagerProtocol> manager,
                                                       CloudConfiguration cloudConfiguration,
                                                       const std::shared_ptr<OVListenersDispatcher>& bus);

    // False while local read events are off; else the manager's answer.
    bool isLoggableWithPath(const std::string& path) override;
    void addWithPath(const std::string& path, const std::optional<std::string>& groupId,
                     const std::optional<std::string>& entryId, const std::string& appName,
                     DKItemLogActionType actionType) override;
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

    bool isEnabled();

    LocalReadEventsGate(std::shared_ptr<OVLogItemsManagerProtocol> manager, CloudConfiguration cloudConfiguration);

private:
    enum State : int { unknown, on, off };

    // Set once in the constructor.
    const std::shared_ptr<OVLogItemsManagerProtocol> m_manager;
    const CloudConfiguration m_cloudConfiguration;
    std::atomic<int> m_state{unknown};
};
