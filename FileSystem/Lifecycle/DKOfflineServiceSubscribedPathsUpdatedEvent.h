// Posted on the daemon's event bus when the application reports new subscribed and excluded offline
// paths; the subscribed-paths provider and the event watcher follow it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Common/EventBus/OVEvent.h"

// Immutable; shared as std::shared_ptr<const OVEvent>.
class DKOfflineServiceSubscribedPathsUpdatedEvent : public OVEvent {
public:
    DKOfflineServiceSubscribedPathsUpdatedEvent(std::vector<std::string> subscribedPaths,
                                                std::vector<std::string> excludedPaths)
        : m_subscribedPaths(std::move(subscribedPaths)), m_excludedPaths(std::move(excludedPaths))
    {
    }
    static std::shared_ptr<const DKOfflineServiceSubscribedPathsUpdatedEvent> eventWithSubscribedPaths(
        std::vector<std::string> subscribedPaths, std::vector<std::string> excludedPaths)
    {
        return std::make_shared<const DKOfflineServiceSubscribedPathsUpdatedEvent>(std::move(subscribedPaths),
                                                                                   std::move(excludedPaths));
    }

    // Cloud paths; empty lists stay empty lists.
    const std::vector<std::string>& subscribedPaths() const { return m_subscribedPaths; }
    const std::vector<std::string>& excludedPaths() const { return m_excludedPaths; }

private:
    // Set once in the constructor.
    const std::vector<std::string> m_subscribedPaths;
    const std::vector<std::string> m_excludedPaths;
};
