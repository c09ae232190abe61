// The crash reporter of a process: signal handlers that write a report of a crash (signal, backtrace,
// breadcrumbs, scope and options) with async-signal-safe code only, capture of caller-built events, and
// a sender that posts events to the configured destination over HTTP. Crash reports are turned into
// events and sent at the next start; every event passes the before-send hook first. Events that could
// not be sent stay in the outbox for the next start.
//
// One reporter per process is started with start() (the signal handlers are process-wide); further
// reporters made with the constructor install no handlers (a sender over a reports folder).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Common/Logger/CrashReport/CrashReportEvent.h"
#include "Common/Logger/CrashReport/CrashReportScope.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

struct CrashReporterOptions {
    using BeforeSend = std::function<std::optional<CrashReportEvent>(CrashReportEvent)>;

    // "scheme://key@host[:port]/project"
    std::string destination;
    unsigned maxBreadcrumbs = 100;
    bool enableAutoSessionTracking = true;
    std::string environment;
    std::string releaseName;
    std::string dist;
    BeforeSend beforeSend;
    // Holds "pending" (crash reports written by the signal handler) and "outbox" (events not yet sent).
    std::filesystem::path databasePath;
    // A PEM file of the certificates an https destination is checked against instead of the system's;
    // empty: the system's.
    std::filesystem::path trustedCertificates;
};

// The parts of a destination text.
struct CrashReportDestination {
    std::string scheme;
    std::string key;
    std::string host;  // with the port when one is given
    std::string project;

    static std::optional<CrashReportDestination> parse(const std::string& text);
    // scheme://host/api/<project>/store/
    std::string storeURL() const;
};

// Thread-safe: all methods. Sending runs on the serial queue "com.orvane.crashreport.sender".
class CrashReporter {
public:
    // The header that carries the project key of the destination.
    static constexpr const char* kKeyHeader = "X-Orvane-Crash-Key";

    // Whether the process's reporter catches the process's crashes. A reporter that lives in another
    // program's process (the file manager's module) sends captured events only: that program's crashes
    // are not ours to report.
    enum class CrashHandlers { install, none };

    // Starts the process's reporter once: installs the crash handlers (when asked) and sends what earlier
    // runs left. A second call returns the first reporter unchanged.
    static std::shared_ptr<CrashReporter> start(CrashReporterOptions options,
                                                CrashHandlers handlers = CrashHandlers::install);
    // The started reporter, or null before start().
    static std::shared_ptr<CrashReporter> current();
    // Crashes the process at once (a report is written when the handlers are installed).
    [[noreturn]] static void crash();

    explicit CrashReporter(CrashReporterOptions options);
    ~CrashReporter();

    void configureScope(const std::function<void(CrashReportScope&)>& configure);
    CrashReportScope scope() const;
    void addBreadcrumb(const std::string& message);
    // Applies the scope (and scopeForEvent on a copy of it, for this event only), runs the before-send
    // hook on the calling thread, stores the event and schedules its sending.
    void capture(CrashReportEvent event, const std::function<void(CrashReportScope&)>& scopeForEvent = nullptr);
    // Turns stored crash reports into events (through the hook) and posts everything in the outbox.
    void sendPendingReports();
    // Waits until the sender's queue is idle.
    void flush();

    const CrashReporterOptions& options() const { return m_options; }
    std::filesystem::path pendingFolder() const { return m_options.databasePath / "pending"; }
    std::filesystem::path outboxFolder() const { return m_options.databasePath / "outbox"; }

    // Reads a report written by the signal handler; none when it is not one.
    static std::optional<CrashReportEvent> eventFromCrashReport(const std::string& text);

private:
    void applyScope(CrashReportEvent& event, const CrashReportScope& scope) const;
    void storeAndSchedule(const CrashReportEvent& event);
    void convertPendingReportsOnQueue();
    void postOutboxOnQueue();
    void publishScopeToCrashHandler() const;

    // Set once in the constructor.
    const CrashReporterOptions m_options;
    const DispatchQueuePtr m_senderQueue;
    bool m_ownsCrashHandlers = false;
    mutable Mutex m_mutex;
    CrashReportScope m_scope GUARDED_BY(m_mutex);
};
