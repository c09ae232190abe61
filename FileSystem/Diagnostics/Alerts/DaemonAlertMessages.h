// The alert each refusal of the daemon's file systems shows: the cloud file system reports a kind, a path
// and a description, the desktop-sync file system one value per alert; both become message providers of
// the alerts factory here, in one place.
#pragma once

#include <string>

#include "Components/Alerts/OVAlertsFactory.h"
#include "FileSystem/Volume/DesktopSync/DKDesktopSyncCollaborators.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuse.h"

namespace daemonalerts {

// `description` empty: none given (the alert then uses its own fallback text).
MessageProvider messageForCloudAlert(const OVAlertsFactory& factory, OrvaneFuse::Alert alert, const std::string& path,
                                     const std::string& description);
MessageProvider messageForDesktopSyncAlert(const OVAlertsFactory& factory, const DKDesktopSyncAlert& alert);

}  // namespace daemonalerts
