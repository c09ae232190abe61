// Posted on the daemon's event bus when an excluded offline path was moved: the subscribed-paths provider
// moves the exclusion with it.
#pragma once

#include <memory>
#include <string>

#include "Common/EventBus/OVEvent.h"

// Immutable; shared as std::shared_ptr<const OVEvent>.
class DKOfflineServiceExclusionChangedEvent : public OVEvent {
public:
    DKOfflineServiceExclusionChangedEvent(std::string source, std::string target)
        : m_source(std::move(source)), m_target(std::move(target))
    {
    }
    static std::shared_ptr<const DKOfflineServiceExclusionChangedEvent> eventWithSource(std::string source,
                                                                                        std::string target)
    {
        return std::make_shared<const DKOfflineServiceExclusionChangedEvent>(std::move(source), std::move(target));
    }

    const std::string& source() const { return m_source; }  // the old path
    const std::string& target() const { return m_target; }  // the new path

private:
    // Set once in the constructor.
    const std::string m_source;
    const std::string m_target;
};
