// The automatic updater: sets up the update checker 30 seconds after the start when the cloud
// configuration of at least one account allows upgrade notifications, sends the user's domains with
// every feed request ("Orvane_Domains"), answers the checker's questions, logs each step in
// "autoupdate.log", passes every outcome to the version updater and tells the user of a newer version
// with a notification whose click opens its page. At every start it also notices whether the version
// that runs differs from the one that ran last time and tells its delegate.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Notifications/UserNotification.h"
#include "App/Updates/OVAutoUpdaterDelegate.h"
#include "App/Updates/UpdateFeedChecker.h"
#include "Common/Models/Drive.h"
#include "Components/UIKit/Updates/OVVersionUpdater.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchTimer.h"

class Logger;
class OVSettings;
class OVSettingsStorage;

// Owner: the application delegate. Thread-safe: all methods (the checker calls back on its network
// thread; the collaborators are thread-safe).
class OVAutoUpdater final : public UpdateFeedCheckerDelegate, public std::enable_shared_from_this<OVAutoUpdater> {
public:
    static constexpr const char* kLogFileName = "autoupdate.log";
    static constexpr const char* kDomainsHeader = "Orvane_Domains";
    static constexpr auto kSetupDelay = std::chrono::seconds(30);
    // The feed of this build's updates, and the variable that replaces it outside Release builds.
    static constexpr const char* kFeedURL = "https://updates.orvane.com/desktop/linux/appcast.xml";
    static constexpr const char* kFeedURLVariable = "ORVANE_UPDATE_FEED_URL";

    // What the updater reads of the cloud configuration and the drives.
    struct Sources {
        std::function<bool()> isUpgradeNotificationsEnabled;
        std::function<std::vector<Drive>()> loadedDrives;
        std::function<bool(const Drive&)> isUpgradeNotificationsEnabledForDrive;
    };
    struct Dependencies {
        Sources sources;
        std::shared_ptr<OVVersionUpdater> versionUpdater;
        std::shared_ptr<Logger> logger;  // of "autoupdate.log"
        OVSettingsStorage* settingsStorage = nullptr;  // the shared storage when null
        std::chrono::duration<double> checkUpdateInterval{86400.0};
        // Makes the checker when the setup runs.
        std::function<std::shared_ptr<UpdateFeedChecker>()> makeChecker;
        // Shows a notification to the user.
        std::function<void(const UserNotification&)> postNotification;
        DispatchQueuePtr queue;  // where the setup timer fires (the main queue)
        std::chrono::duration<double> setupDelay = kSetupDelay;
    };

    // Loads the settings and schedules setupUpdater after the setup delay.
    static std::shared_ptr<OVAutoUpdater> create(Dependencies dependencies);
    ~OVAutoUpdater() override;

    // The feed of this build: kFeedURL, or the value of kFeedURLVariable when it is set, in a Release build
    // only when it is an https address on this machine (127.0.0.1, localhost, [::1]).
    static std::string feedURL(bool isRelease);

    void setDelegate(std::weak_ptr<OVAutoUpdaterDelegate> delegate);

    // Sets the checker up, unless no account allows upgrade notifications; once per run.
    void setupUpdater();
    // The domain of every loaded drive whose configuration allows upgrade notifications, joined by ",".
    std::string domainsListString() const;
    std::optional<std::string> storedVersion() const;
    void storeCurrentVersion();
    void detectVersionChange();
    // The checker, once set up.
    std::shared_ptr<UpdateFeedChecker> appUpdater() const;

    // The notification of a newer version: its click opens the page (when there is one).
    static UserNotification newVersionNotification(const UpdateFeedItem& item);

    // UpdateFeedCheckerDelegate
    bool updaterMayCheckForUpdates() override;
    DKVersionComparator::Ordering compareVersions(const std::string& a, const std::string& b) override;
    void didFindValidUpdate(const UpdateFeedItem& item) override;
    void didNotFindUpdate() override;
    void didAbortWithError(const Error& error) override;

private:
    explicit OVAutoUpdater(Dependencies dependencies);
    bool upgradeNotificationsEnabled() const;

    // Set once in the constructor.
    const Dependencies m_dependencies;
    std::shared_ptr<OVSettings> m_settings;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::weak_ptr<OVAutoUpdaterDelegate> m_delegate;
    std::shared_ptr<UpdateFeedChecker> m_appUpdater;
    DispatchTimerPtr m_setupTimer;
    bool m_setupDone = false;
};
