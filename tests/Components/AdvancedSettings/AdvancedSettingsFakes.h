// Recording stand-ins for the advanced window's collaborators: each keeps what it was asked and holds
// completions until the test answers them.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Components/AdvancedSettings/ConnectedFolderOpening.h"
#include "Components/AdvancedSettings/ConnectedFoldersManaging.h"
#include "Components/AdvancedSettings/HostsSupervising.h"
#include "Components/AdvancedSettings/Pasteboard.h"
#include "tests/Components/DrivesSettings/DrivesSettingsFakes.h"

namespace advancedsettings_test {

using namespace drivessettings_test;

// The connection monitor with the two answers the advanced window reads beside the online ones.
class HostsConnectionMonitor final : public OVConnectionMonitorProtocol {
public:
    bool interfaceEnabled = true;
    bool limited = false;
    bool online = true;
    bool hasInternetConnection() const override { return online; }
    bool isOnline() const override { return online; }
    std::vector<std::string> offlineDrivesIds() const override { return {}; }
    bool isInterfaceEnabled() const override { return interfaceEnabled; }
    bool isSyncEnabled() const override { return true; }
    bool isAnyConnectionUnstable() const override { return false; }
    bool isConnectionUnstableForDriveId(const std::string&) const override { return false; }
    bool hasConnectionForDriveId(const std::string&) const override { return online; }
    bool hasAnyConnectionForDriveId(const std::string&) const override { return online; }
    bool hasLimitedConnectionForDriveId(const std::string&) const override { return limited; }
    ConnectionObservationTokenPtr observe(Callback, ConnectionObservationOptions) override { return nullptr; }
    ConnectionObservationTokenPtr observeAll(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeSyncAvailability(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeConnectionQuality(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeInterfaceAvailability(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeDomainConnections(Callback) override { return nullptr; }
    ConnectionObservationTokenPtr observeInternetConnection(Callback) override { return nullptr; }
};

class RecordingHostsSupervisor final : public HostsSupervising {
public:
    std::vector<std::string> calls;
    std::deque<std::function<void(bool)>> waiting;
    HostsRefreshState state = HostsRefreshState::successWithTimestamp(std::chrono::system_clock::time_point{});

    void connectToHost(const HostEntry& host, const Drive& drive, std::function<void(bool)> completion) override
    {
        calls.push_back("connect " + host.url + " " + drive.driveName);
        waiting.push_back(std::move(completion));
    }
    void refreshHostsForDrive(const Drive& drive) override { calls.push_back("refresh " + drive.driveName); }
    HostsRefreshState refreshStateForDrive(const Drive&) override { return state; }
    void answer(bool switched)
    {
        auto completion = std::move(waiting.front());
        waiting.pop_front();
        completion(switched);
    }
};

class RecordingPasteboard final : public Pasteboard {
public:
    std::vector<std::string> written;
    void setString(const std::string& text) override { written.push_back(text); }
};

// A dialog centre that also offers the check box: the test confirms with or without it ticked.
class OptionDialogCenter final : public DialogCenter {
public:
    struct Shown {
        Confirmation confirmation;
        std::string option;
        std::function<void(bool)> confirm;
    };
    std::vector<Shown> shown;
    void showConfirmation(const Confirmation& confirmation, std::function<void()> confirm, std::function<void()>) override
    {
        shown.push_back({confirmation, "", [confirm](bool) { confirm(); }});
    }
    void showConfirmationWithOption(const Confirmation& confirmation, const std::string& option, std::function<void(bool)> confirm,
                                    std::function<void()>) override
    {
        shown.push_back({confirmation, option, std::move(confirm)});
    }
    bool isShowingConfirmation() const override { return !shown.empty(); }
};

class RecordingFoldersManager final : public ConnectedFoldersManaging {
public:
    std::vector<std::string> calls;
    void refreshConnectedFolders(const std::string& driveId) override { calls.push_back("refresh " + driveId); }
    void connectFolder(const std::string& localPath, const std::string& cloudPath, const Drive& drive, int source,
                       std::function<void(const Status&)> completion) override
    {
        calls.push_back("connect " + localPath + " " + cloudPath + " " + drive.driveName + " " + std::to_string(source));
        if (completion)
            completion({});
    }
    void disconnectFolder(const std::string& localPath, const std::string& cloudPath, const Drive& drive, int source) override
    {
        calls.push_back("disconnect " + localPath + " " + cloudPath + " " + drive.driveName + " " + std::to_string(source));
    }
};

class RecordingConnectedFolderOpener final : public ConnectedFolderOpening {
public:
    std::vector<std::string> calls;
    void openLocalFolder(const std::string& localPath) override { calls.push_back("local " + localPath); }
    void openCloudFolder(const std::string& cloudPath, const Drive& drive) override
    {
        calls.push_back("cloud " + cloudPath + " " + drive.driveName);
    }
};

inline HostEntry host(std::string name, std::string url, std::int64_t type, std::int64_t status, nlohmann::json latency = nullptr)
{
    return HostEntry{std::move(name), std::move(url), type, status, std::move(latency)};
}

}  // namespace advancedsettings_test
