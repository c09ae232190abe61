// Names of the command-line tool's calls to the application and of the status notifications the
// application publishes for the tool's long operations. Every name starts with "cli_", so the IPC server
// routes them all to the command-line service.
#pragma once

#include <array>
#include <string_view>

// Name table; no state.
class OVCliCommand {
public:
    static constexpr const char* listConnectedFolders = "cli_list_connected_folders";
    static constexpr const char* addConnectedFolder = "cli_add_connected_folder";
    static constexpr const char* removeConnectedFolder = "cli_remove_connected_folder";
    static constexpr const char* subscribePath = "cli_subscribe_path";
    static constexpr const char* unsubscribePath = "cli_unsubscribe_path";
    static constexpr const char* unsubscribeAll = "cli_unsubscribe_all";
    static constexpr const char* includePath = "cli_include_path";
    static constexpr const char* excludePath = "cli_exclude_path";
    static constexpr const char* listSkippedFiles = "cli_list_skipped_files";
    static constexpr const char* retrySkippedFiles = "cli_retry_skipped_files";
    static constexpr const char* ignoreSkippedFiles = "cli_ignore_skipped_files";
    static constexpr const char* listOfflineFolders = "cli_list_offline_folders";
    static constexpr const char* listRecentlyUploaded = "cli_list_recently_uploaded";
    static constexpr const char* listFileProgresses = "cli_list_file_progresses";
    static constexpr const char* listDrives = "cli_list_drives";
    static constexpr const char* removeDrive = "cli_remove_drive";
    static constexpr const char* connectDrive = "cli_connect_drive";
    static constexpr const char* disconnectDrive = "cli_disconnect_drive";
    static constexpr const char* addDrive = "cli_add_drive";
    static constexpr const char* addPendingDrive = "cli_add_pending_drive";
    static constexpr const char* driveAdditionStatus = "cli_drive_addition_status";  // status notification
    static constexpr const char* setLogsMode = "cli_set_logs_mode";
    static constexpr const char* showLogsMode = "cli_show_logs_mode";
    static constexpr const char* setProxy = "cli_set_proxy";
    static constexpr const char* enableProxy = "cli_enable_proxy";
    static constexpr const char* showProxy = "cli_show_proxy";
    static constexpr const char* disableSync = "cli_disable_sync";
    static constexpr const char* setMaxBandwidth = "cli_set_max_bandwidth";
    static constexpr const char* showMaxBandwidth = "cli_show_max_bandwidth";
    static constexpr const char* showAutoLaunchMode = "cli_show_auto_launch_mode";
    static constexpr const char* showSyncState = "cli_show_sync_state";
    static constexpr const char* setAutoLaunchMode = "cli_set_auto_launch_mode";
    static constexpr const char* showDemoMode = "cli_show_demo_mode";
    static constexpr const char* setDemoMode = "cli_set_demo_mode";
    static constexpr const char* showCURLLogs = "cli_show_curl_logs";
    static constexpr const char* setCURLLogs = "cli_set_curl_logs";
    static constexpr const char* configureDrive = "cli_configure_drive";
    static constexpr const char* driveConfigurationStatus = "cli_drive_configuration_status";  // status notification
    static constexpr const char* driveRemovalStatus = "cli_drive_removal_status";  // status notification
    static constexpr const char* driveConnectionStatus = "cli_drive_connection_status";  // status notification
    static constexpr const char* driveDisconnectionStatus = "cli_drive_disconnection_status";  // status notification
    static constexpr const char* connectHost = "cli_connect_host";
    static constexpr const char* listHosts = "cli_list_hosts";
    static constexpr const char* hostConnectionStatus = "cli_host_connection_status";  // status notification
    static constexpr const char* showAppVersion = "cli_show_app_version";
    static constexpr const char* listKeyboardShortcuts = "cli_list_keyboard_shortcuts";
    static constexpr const char* resetKeyboardShortcuts = "cli_reset_keyboard_shortcuts";
    static constexpr const char* disableKeyboardShortcut = "cli_disable_keyboard_shortcut";
    static constexpr const char* setKeyboardShortcut = "cli_set_keyboard_shortcut";
    static constexpr const char* networkStatus = "cli_network_status";
    static constexpr const char* showDoubleClickCollaboration = "cli_show_double_click_collaboration";
    static constexpr const char* toggleDoubleClickCollaboration = "cli_toggle_double_click_collaboration";

    // Every name of the table, for checks that must cover them all.
    static constexpr std::array<std::string_view, 52> allNames = {
        listConnectedFolders,
        addConnectedFolder,
        removeConnectedFolder,
        subscribePath,
        unsubscribePath,
        unsubscribeAll,
        includePath,
        excludePath,
        listSkippedFiles,
        retrySkippedFiles,
        ignoreSkippedFiles,
        listOfflineFolders,
        listRecentlyUploaded,
        listFileProgresses,
        listDrives,
        removeDrive,
        connectDrive,
        disconnectDrive,
        addDrive,
        addPendingDrive,
        driveAdditionStatus,
        setLogsMode,
        showLogsMode,
        setProxy,
        enableProxy,
        showProxy,
        disableSync,
        setMaxBandwidth,
        showMaxBandwidth,
        showAutoLaunchMode,
        showSyncState,
        setAutoLaunchMode,
        showDemoMode,
        setDemoMode,
        showCURLLogs,
        setCURLLogs,
        configureDrive,
        driveConfigurationStatus,
        driveRemovalStatus,
        driveConnectionStatus,
        driveDisconnectionStatus,
        connectHost,
        listHosts,
        hostConnectionStatus,
        showAppVersion,
        listKeyboardShortcuts,
        resetKeyboardShortcuts,
        disableKeyboardShortcut,
        setKeyboardShortcut,
        networkStatus,
        showDoubleClickCollaboration,
        toggleDoubleClickCollaboration,
    };
    // The names the application publishes as status notifications; they are never answered as calls.
    static constexpr std::array<std::string_view, 6> statusNames = {
        driveAdditionStatus,
        driveConfigurationStatus,
        driveRemovalStatus,
        driveConnectionStatus,
        driveDisconnectionStatus,
        hostConnectionStatus,
    };
};
