// Application side of the crash-report configuration: recomputes it from the loaded accounts and their
// cloud configurations whenever those change, and publishes it when it differs from the stored one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Logger/CrashReport/CrashReportIPC.h"

// What the configurator reads of one account: its drive's user name and domain URL text.
struct CrashReportAccountSummary {
    std::string username;
    std::string domainURLString;
};

// The accounts and cloud configurations the configurator needs (the application's accounts provider and
// cloud-configuration service answer it).
class CrashReportAccountsSource {
public:
    virtual ~CrashReportAccountsSource() = default;
    // One account per distinct pair of actual domain URL and user id, sorted by drive name.
    virtual std::vector<CrashReportAccountSummary> uniqueAccounts() = 0;
    // The stored cloud configuration's crash-report sample rate (0 when it lacks the key), or none when
    // no cloud configuration is stored for the account.
    virtual std::optional<double> crashReportSampleRateFor(const CrashReportAccountSummary& account) = 0;
};

// The events of the in-process bus the configurator listens to.
enum class CrashReportConfiguratorEvent { cloudConfigurationUpdated, driveRemoved, driveAdded, other };

// Queue: com.orvane.crashreport.sync for everything after construction.
class CrashReportConfigurator {
public:
    CrashReportConfigurator(std::shared_ptr<CrashReportAccountsSource> accounts,
                            std::shared_ptr<CrashReportDefaults> appGroupDefaults, std::string deviceID,
                            std::string gitRevision);

    // Schedules the start and a first update; returns at once.
    void start();
    // Schedules an update for the three kinds of events that change accounts; ignores the others.
    void listenersDispatcherDidFireEvent(CrashReportConfiguratorEvent event);

    // The first dot-separated piece of a domain URL text, or the whole text when none remains.
    static std::string domainFrom(const std::string& domainURLString);

private:
    void updateOnQueue();

    // Set once in the constructor.
    const std::shared_ptr<CrashReportAccountsSource> m_accounts;
    CrashReportIPC m_crashReportIPC;
    const DispatchQueuePtr m_syncQueue;
    const std::string m_deviceID;
    const std::string m_gitRevision;
    // Touched only on m_syncQueue (after construction).
    CrashReportConfiguration m_currentConfiguration;
    bool m_isStarted = false;
};
