// The values the external sync engine is started with: its two endpoints, the client's user agent and
// client id, and whether it runs in debug mode (asked at every launch); and, on this system, where its
// executable, its data folder and the pid file that names the running instance are, and how long a
// relaunch waits.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class Logger;

// How long the lifecycle manager waits before it starts an engine that ended by itself: `initial` after
// the first exit, twice as long after each further exit, at most `maximum`; an engine that was up for
// `resetAfter` or longer is started again after `initial`.
struct DKDesktopSyncRelaunchDelays {
    std::chrono::milliseconds initial = std::chrono::seconds(1);
    std::chrono::milliseconds maximum = std::chrono::seconds(60);
    std::chrono::milliseconds resetAfter = std::chrono::seconds(60);
};

// Value type; the manager keeps its own copy, so it does not change once handed over.
struct DKDesktopSyncLifecycleManagerConfiguration {
    static constexpr const char* kProgramEnvironmentVariable = "ORVANE_SYNC_ENGINE_PROGRAM";
    static constexpr const char* kEngineProgramName = "OrvaneSyncService";
    static constexpr const char* kAppDataFolderName = "SyncService";
    static constexpr const char* kPidFileName = "SyncService.pid";

    static DKDesktopSyncLifecycleManagerConfiguration configuration(std::optional<std::string> apiEndpoint,
                                                                    std::optional<std::string> notifyEndpoint,
                                                                    std::string userAgent, std::string clientId,
                                                                    std::function<bool()> enableDebugMode)
    {
        DKDesktopSyncLifecycleManagerConfiguration configuration;
        configuration.apiEndpoint = std::move(apiEndpoint);
        configuration.notifyEndpoint = std::move(notifyEndpoint);
        configuration.userAgent = std::move(userAgent);
        configuration.clientId = std::move(clientId);
        configuration.enableDebugMode = std::move(enableDebugMode);
        return configuration;
    }

    // The engine's request and notification endpoints (Unix sockets in the user's private runtime
    // folder); none when none could be made, and then no launch succeeds.
    std::optional<std::string> apiEndpoint;
    std::optional<std::string> notifyEndpoint;
    std::string userAgent;
    std::string clientId;  // "" when none is stored
    // Asked once per launch; none: never debug.
    std::function<bool()> enableDebugMode;

    // None: $ORVANE_SYNC_ENGINE_PROGRAM when set, else "OrvaneSyncService" beside the application.
    std::optional<std::filesystem::path> enginePath;
    // "--appdata_path": the application-support folder + "SyncService"; made (0700) before each launch.
    std::filesystem::path appDataPath;
    // Names the instance of the last launch (its pid and start time); none: stale instances are not
    // looked for.
    std::optional<std::filesystem::path> pidFile;
    DKDesktopSyncRelaunchDelays relaunchDelays;
    // How long a stopped instance has between SIGTERM and SIGKILL when a launch ends it first.
    std::chrono::milliseconds stopGrace = std::chrono::seconds(3);
    // None: the shared logger.
    std::shared_ptr<Logger> logger;
};
