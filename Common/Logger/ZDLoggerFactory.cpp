/*
 * Hands out loggers by file name and remembers each one it makes, so a repeated name gets the same
 * logger back. A name not seen before gets a rotated file backend built from the configuration,
 * joined with a crash-report backend. The lookup, the building and the storing happen under one
 * lock.
 */
#include "Common/Logger/ZDLoggerFactory.h"

#include <algorithm>
#include <cctype>

#include "Common/Logger/CrashReport/CrashReportLoggerBackend.h"
#include "Common/Logger/DKLoggerTxtFileFormatter.h"

namespace {
std::string lowerCased(const std::string& text)
{
    std::string out = text;
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF, and a plain char may be negative for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}
}

std::shared_ptr<ZDLoggerFactory> ZDLoggerFactory::shared()
{
    // Made once and kept for the life of the process.
    static auto* factory = new std::shared_ptr<ZDLoggerFactory>(std::make_shared<ZDLoggerFactory>());
    return *factory;
}

ZDLoggerFactory& ZDLoggerFactory::sharedInstance() { return *shared(); }

ZDLoggerFactory::ZDLoggerFactory(std::shared_ptr<DKDiagnosticLoggingConfiguration> configuration)
    : m_configuration(std::move(configuration))
{
}

std::shared_ptr<DKDiagnosticLoggingConfiguration> ZDLoggerFactory::configuration() const
{
    // Without an injected configuration the current one is asked for on each call, so a backend
    // made later takes the settings of that moment.
    return m_configuration ? m_configuration : DKDiagnosticLoggingConfiguration::current();
}

std::shared_ptr<OVLogger> ZDLoggerFactory::loggerWithLogFileName(const std::string& fileName)
{
    return loggerWithLogFileName(fileName, std::make_shared<DKLoggerTxtFileFormatter>());
}

std::shared_ptr<OVLogger> ZDLoggerFactory::loggerWithLogFileName(const std::string& fileName,
                                                                 std::shared_ptr<LogFormatter> logFormatter)
{
    // Held from the lookup to the insertion; otherwise two threads asking for the same new name
    // could each open a backend on one file.
    MutexLock lock(m_mutex);
    auto key = lowerCased(fileName);
    // "Sync.log" and "SYNC.LOG" both give the key "sync.log", so the second request ends here and
    // its formatter is dropped.
    if (auto found = m_loggers.find(key); found != m_loggers.end())
        return found->second;
    auto fileBackend = loggingBackendWithLogFileName(fileName, std::nullopt, std::move(logFormatter));
    auto logger = std::make_shared<OVLogger>(
        OVLogger::Backends{std::move(fileBackend), std::make_shared<CrashReportLoggerBackend>()});
    m_loggers.emplace(key, logger);
    return logger;
}

std::shared_ptr<DKLoggerRotatedFileBackend> ZDLoggerFactory::loggingBackendWithLogFileName(
    const std::string& fileName, const std::optional<std::filesystem::path>& logFileFolder,
    std::shared_ptr<LogFormatter> logFormatter)
{
    auto settings = configuration();
    std::filesystem::path folder = logFileFolder ? *logFileFolder : settings->logsDirectoryPath();
    // The name arrives as the caller wrote it, so it is lower-cased here as well, which keeps the
    // file name in step with the map key.
    return DKLoggerRotatedFileBackend::backendWithLogPath(folder / lowerCased(fileName), settings->rollingFrequency(),
                                                          settings->maximumNumberOfLogFiles(),
                                                          settings->maximumFileSize(), nullptr, std::move(logFormatter));
}
