// The two name predicates of the IPC name tables: calls whose parameters are never logged, and desktop-sync
// events that are ignored.
#include "Common/IPCNames/OVDesktopSyncEvent.h"
#include "Common/IPCNames/OVDriveEvent.h"
#include "Common/IPCNames/OVGeneralEvent.h"

bool OVGeneralEvent::isInformationSensitiveFor(std::string_view name)
{
    return name == OVDriveEvent::tokenChanged || name == OVDriveEvent::details;
}

bool OVDesktopSyncEvent::isIgnored(std::string_view name)
{
    return name == "path_content_update" || name == "sync_service_initialized" || name == "drive_removed";
}
