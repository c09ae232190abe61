// What the sync-engine tests share: the stand-in engine program's files under its data folder, and a
// lifecycle configuration that starts it on endpoints in a temporary folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/FileSystem/AtomicFile.h"
#include "Services/DesktopSync/Lifecycle/DKDesktopSyncLifecycleManagerConfiguration.h"

namespace sync_engine_test {

// One start of the stand-in engine, as it recorded it in "launches.jsonl".
struct Launch {
    int pid = 0;
    std::vector<std::string> arguments;
    std::chrono::milliseconds monotonic{0};
};

inline std::vector<Launch> launches(const std::filesystem::path& appData)
{
    std::vector<Launch> found;
    std::ifstream file(appData / "launches.jsonl");
    for (std::string line; std::getline(file, line);) {
        auto record = nlohmann::json::parse(line, nullptr, false);
        if (!record.is_object())
            continue;
        found.push_back({record.value("pid", 0), record.value("arguments", std::vector<std::string>()),
                         std::chrono::milliseconds(record.value("monotonicMilliseconds", 0ll))});
    }
    return found;
}

// The requests the stand-in recorded ("requests.jsonl"), secrets masked.
inline std::vector<nlohmann::json> journal(const std::filesystem::path& appData)
{
    std::vector<nlohmann::json> found;
    std::ifstream file(appData / "requests.jsonl");
    for (std::string line; std::getline(file, line);) {
        auto record = nlohmann::json::parse(line, nullptr, false);
        if (record.is_object())
            found.push_back(record);
    }
    return found;
}

inline bool writeControl(const std::filesystem::path& appData, const nlohmann::json& control)
{
    std::filesystem::create_directories(appData);
    return writeFileAtomically(appData / "control.json", control.dump(), 0600).has_value();
}

// The stand-in on "<folder>/run/sync-api" and "-notify", data in "<folder>/SyncService", pid file in
// "<folder>/SyncService.pid".
inline DKDesktopSyncLifecycleManagerConfiguration standInConfiguration(const std::filesystem::path& folder,
                                                                      std::function<bool()> debug = nullptr)
{
    std::filesystem::create_directories(folder / "run");
    auto configuration = DKDesktopSyncLifecycleManagerConfiguration::configuration(
        "ipc://" + (folder / "run" / "sync-api").string(), "ipc://" + (folder / "run" / "sync-notify").string(),
        "Orvane/1.0 (OVD; 167236; en_US; Mac; 12; 64bit (Intel))", "CLIENT-ID", std::move(debug));
    configuration.enginePath = FAKE_SYNC_SERVICE_PATH;
    configuration.appDataPath = folder / "SyncService";
    configuration.pidFile = folder / "SyncService.pid";
    configuration.stopGrace = std::chrono::seconds(3);
    return configuration;
}

// Field 22 of /proc/<pid>/stat: the process's start time in clock ticks after boot.
inline unsigned long long startTimeOf(int pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    auto close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string value;
    for (int field = 3; field <= 22 && fields >> value; ++field) {
    }
    return std::stoull(value.empty() ? "0" : value);
}

}  // namespace sync_engine_test
