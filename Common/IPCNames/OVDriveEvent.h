// Calls to and notifications of the drives service.
#pragma once

#include <string_view>

// Stateless name table.
struct OVDriveEvent {
    // Every name here begins with "drives", the prefix that routes a call to the drives service; a
    // name without it would not match that prefix.
    static constexpr std::string_view updateVortiqSyncedFolders = "drives_update_vortiq_synced_folders";
    static constexpr std::string_view loadVortiqSyncedFolders = "drives_load_vortiq_synced_folders";
    static constexpr std::string_view selectedBackendChanged = "drives_selected_backend_changed";
    static constexpr std::string_view switchingBackendStatus = "drives_switching_backend_status";
    static constexpr std::string_view fileOpened = "drives_file_opened";
    static constexpr std::string_view fileClosed = "drives_file_closed";
    static constexpr std::string_view allDrives = "drives_all";
    static constexpr std::string_view mountedDrives = "drives_mounted";
    // Camel case after the prefix, as in "drives_tokenChanged"; names are matched byte for byte,
    // so the mixed spelling has to stay.
    static constexpr std::string_view observedPathsUpdated = "drives_observedPathsUpdated";
    static constexpr std::string_view networkDiagnostics = "drives_network_diagnostics";
    static constexpr std::string_view networkStability = "drives_network_stability";
    static constexpr std::string_view discoveredServices = "drives_discovered_services";
    // OVGeneralEvent::isInformationSensitiveFor compares against this constant and tokenChanged,
    // so the parameters of both stay out of the logs even if the text changes here.
    static constexpr std::string_view details = "drives_details";
    static constexpr std::string_view cloudConfigurationUpdate = "drives_cloud_configuration_update";
    // Differs from updateVortiqSyncedFolders only in where "update" stands; the two are separate
    // names and must not be swapped.
    static constexpr std::string_view vortiqSyncedFoldersUpdate = "drives_vortiq_synced_folders_update";
    static constexpr std::string_view driveSaved = "drives_drive_saved";
    static constexpr std::string_view refreshHosts = "drives_refresh_hosts";
    static constexpr std::string_view changeHost = "drives_change_host";
    static constexpr std::string_view tokenChanged = "drives_tokenChanged";
    static constexpr std::string_view triggerSync = "drives_trigger_sync";
};
