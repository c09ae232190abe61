// Reads and writes the shared crash-report configuration in the app-group user defaults, runs crash
// report work on the process's crash-report queue, and receives the simulate-crash request.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Common/Logger/CrashReport/CrashReportConfiguration.h"
#include "Common/Logger/CrashReport/CrashReportDefaults.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods.
class CrashReportIPC {
public:
    // The distributed notification that asks every process to crash (the command-line tool posts it).
    static constexpr const char* kSimulateCrashNotificationName = "com.orvane.OrvaneDrive.SimulateCrash";
    // False in release builds, which never act on the simulate-crash request. Decided where the library
    // is compiled, so that every user of the header gets the library's answer.
    static bool acceptsSimulatedCrash();

    // The serial queue "com.orvane.crashreport.sync", made on first use and kept for the process.
    static DispatchQueuePtr crashReportQueue();
    static const std::string& simulateCrashNotificationName();

    explicit CrashReportIPC(std::shared_ptr<CrashReportDefaults> defaults);

    // None when absent or when it does not decode.
    std::optional<CrashReportConfiguration> configuration() const;
    // None removes the key.
    void setConfiguration(const std::optional<CrashReportConfiguration>& configuration);
    void setCrashObserver(std::function<void()> observer);
    // Target of the simulate-crash notification: calls the crash observer when one is set.
    void didRequestCrash();
    // Schedules the work on the crash-report queue and returns at once.
    static void perform(std::function<void()> work);

    const std::shared_ptr<CrashReportDefaults>& defaults() const { return m_defaults; }

private:
    // Set once in the constructor.
    const std::shared_ptr<CrashReportDefaults> m_defaults;
    mutable Mutex m_mutex;
    std::function<void()> m_crashObserver GUARDED_BY(m_mutex);
};
