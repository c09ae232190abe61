/*
 * Passes file actions to the manager while a three-state atomic switch says on. The switch starts
 * as unknown; while it stays so, isEnabled() asks the configuration function, if there is one, and
 * the first JSON object returned settles the switch. Update events overwrite the switch at any
 * time, without a lock.
 */
#include "FileSystem/Diagnostics/Analytics/LocalReadEventsGate.h"

#include "Common/EventBus/OVEventType.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "FileSystem/Lifecycle/DKCloudConfigurationUpdatedEvent.h"

std::shared_ptr<LocalReadEventsGate> LocalReadEventsGate::create(std::shared_ptr<OVLogItemsManagerProtocol> manager,
                                                                 CloudConfiguration cloudConfiguration,
                                                                 const std::shared_ptr<OVListenersDispatcher>& bus)
{
    // The bus is given a shared pointer to the gate, so the listener is added here, after
    // construction, and not in the constructor.
    auto gate = std::make_shared<LocalReadEventsGate>(std::move(manager), std::move(cloudConfiguration));
    if (bus)
        bus->addListener(gate, OVEventType::of<DKCloudConfigurationUpdatedEvent>());
    return gate;
}

LocalReadEventsGate::LocalReadEventsGate(std::shared_ptr<OVLogItemsManagerProtocol> manager,
                                         CloudConfiguration cloudConfiguration)
    : m_manager(std::move(manager)), m_cloudConfiguration(std::move(cloudConfiguration))
{
}

bool LocalReadEventsGate::isEnabled()
{
    auto state = m_state.load();
    if (state == unknown && m_cloudConfiguration) {
        // Read only until a configuration exists: later changes arrive as bus events.
        if (auto configuration = m_cloudConfiguration(); configuration && configuration->is_object()) {
            auto found = configuration->find(kEnabledKey);
            // An object without the key, or with a value that is not a boolean, settles the switch
            // to off, and the function is not asked again.
            bool enabled = found != configuration->end() && found->is_boolean() && found->get<bool>();
            int expected = unknown;
            // An event may set the switch between the load above and this line. The exchange
            // succeeds only from unknown, so the event's value stays, and the reload picks it up.
            m_state.compare_exchange_strong(expected, enabled ? on : off);
            state = m_state.load();
        }
    }
    return state == on;
}

bool LocalReadEventsGate::isLoggableWithPath(const std::string& path)
{
    return m_manager && isEnabled() && m_manager->isLoggableWithPath(path);
}

void LocalReadEventsGate::addWithPath(const std::string& path, const std::optional<std::string>& groupId,
                                      const std::optional<std::string>& entryId, const std::string& appName,
                                      DKItemLogActionType actionType)
{
    if (m_manager && isEnabled())
        m_manager->addWithPath(path, groupId, entryId, appName, actionType);
}

void LocalReadEventsGate::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    if (auto updated = std::dynamic_pointer_cast<const DKCloudConfigurationUpdatedEvent>(event))
        m_state = updated->localReadEventsEnabled() ? on : off;
}
