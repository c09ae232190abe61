#include "App/StatusBar/AppSyncSwitch.h"

#include "Services/DesktopSync/DKSyncAvailabilityChanger.h"

bool AppSyncSwitch::isEnabled() const { return m_changer->isEnabled(); }

bool AppSyncSwitch::isEnabling() const { return m_changer->isEnabling(); }

void AppSyncSwitch::enable() { m_changer->enable(); }

void AppSyncSwitch::disable() { m_changer->disable(); }
