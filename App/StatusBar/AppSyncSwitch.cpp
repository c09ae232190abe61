#include "App/StatusBar/AppSyncSwitch.h"

#include "Components/AnalyticsEvents/ApplicationAnalyticsEvents.h"
#include "Services/DesktopSync/DKSyncAvailabilityChanger.h"

bool AppSyncSwitch::isEnabled() const { return m_changer->isEnabled(); }

bool AppSyncSwitch::isEnabling() const { return m_changer->isEnabling(); }

void AppSyncSwitch::enable() { m_changer->enable(); }

void AppSyncSwitch::disable() { m_changer->disable(); }

std::shared_ptr<SyncAvailabilityAnalyticsEvent> AppSyncSwitch::analyticsEvent(bool enabled, int source)
{
    return std::make_shared<SyncAvailabilityAnalyticsEvent>(enabled ? "airplane_mode_disabled" : "airplane_mode_enabled",
                                                            actionSourceFromRaw(source).value_or(ActionSource::bottomBar));
}
