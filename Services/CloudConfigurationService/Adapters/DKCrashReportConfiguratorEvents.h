// The bus events that make the crash-report configurator recompute: a fetched cloud configuration, a
// drive added or removed.
#pragma once

#include <memory>

#include "Common/EventBus/OVEventListener.h"
#include "Common/Logger/CrashReport/CrashReportConfigurator.h"
#include "Services/CloudConfigurationService/CloudConfigurationUpdatedEvent.h"
#include "Services/DrivesService/DrivesServiceEvents.h"

// Hands the bus's events to the configurator (which outlives it: both live as long as the application).
class DKCrashReportConfiguratorEvents final : public OVEventListener {
public:
    explicit DKCrashReportConfiguratorEvents(std::shared_ptr<CrashReportConfigurator> configurator)
        : m_configurator(std::move(configurator))
    {
    }
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override
    {
        auto kind = CrashReportConfiguratorEvent::other;
        if (std::dynamic_pointer_cast<const CloudConfigurationUpdatedEvent>(event))
            kind = CrashReportConfiguratorEvent::cloudConfigurationUpdated;
        else if (std::dynamic_pointer_cast<const DrivesServiceRemovedDriveEvent>(event))
            kind = CrashReportConfiguratorEvent::driveRemoved;
        else if (std::dynamic_pointer_cast<const DrivesServiceAddedDriveEvent>(event))
            kind = CrashReportConfiguratorEvent::driveAdded;
        m_configurator->listenersDispatcherDidFireEvent(kind);
    }

private:
    const std::shared_ptr<CrashReportConfigurator> m_configurator;
};
