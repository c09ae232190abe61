// Starts the system profile at application start and writes it, once complete, as one entry
// "Hardware information" to the log file "hardware.log".
#pragma once

#include <atomic>
#include <memory>

#include "Common/Logger/OVLogFileLoggerProviding.h"
#include "Common/SystemInfo/OVDSystemProfiler.h"

// Thread-safe: all methods. Create with std::make_shared (it is the profiler's delegate, held weakly); it
// must live until the entry is written. The entry is written on the finder's background queue. Start-up
// gives it the shared log factory (ZDLoggerFactory::shared()) as its log-file provider.
class OVDSystemProfileLogger final : public OVDSystemProfilerDelegate,
                                     public std::enable_shared_from_this<OVDSystemProfileLogger> {
public:
    static constexpr const char* kLogFileName = "hardware.log";

    OVDSystemProfileLogger(std::shared_ptr<OVDSystemProfiler> systemProfiler,
                           std::shared_ptr<OVLogFileLoggerProviding> loggers);

    void logSystemInformation(std::shared_ptr<DKShellRunnerProtocol> shellRunner,
                              std::shared_ptr<OVDInstalledApplicationFinderProtocol> applicationFinder,
                              std::shared_ptr<OVSystemInformationProviderProtocol> systemInformationProvider);
    bool didInfoLogged() const { return m_didInfoLogged.load(); }

    void didFinishSytemProfiling(OVDSystemProfiler& profiler) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<OVDSystemProfiler> m_systemProfiler;
    const std::shared_ptr<OVLogFileLoggerProviding> m_loggers;

    std::atomic<bool> m_didInfoLogged{false};
};
