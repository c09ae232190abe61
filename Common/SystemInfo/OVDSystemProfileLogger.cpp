#include "Common/SystemInfo/OVDSystemProfileLogger.h"

OVDSystemProfileLogger::OVDSystemProfileLogger(std::shared_ptr<OVDSystemProfiler> systemProfiler,
                                               std::shared_ptr<OVLogFileLoggerProviding> loggers)
    : m_systemProfiler(std::move(systemProfiler)), m_loggers(std::move(loggers))
{
}

void OVDSystemProfileLogger::logSystemInformation(
    std::shared_ptr<DKShellRunnerProtocol> shellRunner,
    std::shared_ptr<OVDInstalledApplicationFinderProtocol> applicationFinder,
    std::shared_ptr<OVSystemInformationProviderProtocol> systemInformationProvider)
{
    m_systemProfiler->profileSystemInformation(weak_from_this(), std::move(shellRunner), std::move(applicationFinder),
                                               std::move(systemInformationProvider));
}

void OVDSystemProfileLogger::didFinishSytemProfiling(OVDSystemProfiler& profiler)
{
    m_didInfoLogged = true;
    if (auto logger = m_loggers ? m_loggers->loggerWithLogFileName(kLogFileName) : nullptr)
        logger->info("Hardware information", profiler.details());
}
