// The crash-report client of a process: waits for the shared crash-report configuration, starts the
// crash reporter on the first one it sees, keeps the reporter's scope in step with later ones, filters
// every outgoing event (ten minutes between two events of a kind, sampling, fingerprints, trimming of
// log events) and answers the simulate-crash request (not in release builds).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Common/Logger/CrashReport/CrashReportConfiguration.h"
#include "Common/Logger/CrashReport/CrashReportEvent.h"
#include "Common/Logger/CrashReport/CrashReportIPC.h"
#include "Common/Logger/CrashReport/CrashReporter.h"
#include "Common/Models/Atomic.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"

// What a process gives its crash-report client.
struct CrashReportEnvironment {
    std::shared_ptr<CrashReportDefaults> standardDefaults;
    std::shared_ptr<CrashReportDefaults> appGroupDefaults;
    std::string appVersion;
    std::string appBuildNumber;
    std::filesystem::path reportsFolder;  // the reporter's pending and outbox folders
    std::string processName;
    // False for a client that must not touch what belongs to the whole process (its reporter, its signal
    // handlers): a second client in tests.
    bool processWide = true;
    // Whether the process's reporter catches the process's crashes: not inside another program's process
    // (the file manager's module), whose crashes are not ours.
    CrashReporter::CrashHandlers crashHandlers = CrashReporter::CrashHandlers::install;
    // The certificates an https destination is checked against instead of the system's (empty: the system's).
    std::filesystem::path trustedCertificates;
    // Where the simulate-crash request arrives (the session's distributed notifications); null: nowhere.
    // Only builds that are not release builds listen.
    std::shared_ptr<DistributedNotificationCenter> notificationCenter;
};

// Queue: com.orvane.crashreport.sync for creation, applying configurations and the crash request; the
// before-send hook and the scope function may run on any thread (the configuration is lock-guarded).
class CrashReportInstance : public std::enable_shared_from_this<CrashReportInstance> {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr const char* kReportingEndpointKey = "CrashReportEndpoint";
    static constexpr auto kMinimumInterval = std::chrono::seconds(600);

    // Makes the process's instance on the crash-report queue when there is none; returns at once.
    static void start(CrashReportEnvironment environment);
    // The process's instance, or null before start() has run.
    static std::shared_ptr<CrashReportInstance> shared();

    // The destination: the setting stored under kReportingEndpointKey in the standard defaults, else the
    // deployment default in a release build, else none (nothing is sent).
    static std::string reportingEndpoint(CrashReportDefaults& standardDefaults);
    static bool crashReportEventIsFromLogging(const CrashReportEvent& event);
    static void crashReportEventRemoveSourceTag(CrashReportEvent& event);
    static void setFingerprint(CrashReportEvent& event, const CrashReportException& exception,
                               const std::string& processName);

    CrashReportInstance(CrashReportEnvironment environment, Clock clock = nullptr);
    ~CrashReportInstance();

    // Subscribes to the stored configuration and registers for the simulate-crash request. Runs on the
    // crash-report queue.
    void subscribe();
    // Runs on the crash-report queue.
    void apply(const CrashReportConfiguration& configuration);
    // The before-send hook.
    std::optional<CrashReportEvent> beforeSend(CrashReportEvent event);

    CrashReportConfiguration configuration() const;
    bool isStarted() const { return m_isStarted; }
    const std::shared_ptr<CrashReporter>& reporter() const { return m_reporter; }
    CrashReportIPC& crashReportIPC() { return m_crashReportIPC; }

private:
    void configureScope();

    // Set once in the constructor.
    const CrashReportEnvironment m_environment;
    const Clock m_clock;
    CrashReportIPC m_crashReportIPC;
    Atomic<CrashReportConfiguration> m_configuration{CrashReportConfiguration()};
    // Touched only on the crash-report queue (and in the destructor).
    std::shared_ptr<void> m_cancellable;
    std::optional<DistributedNotificationCenter::ObserverId> m_simulateCrashObserver;
    bool m_isStarted = false;
    std::shared_ptr<CrashReporter> m_reporter;
};
