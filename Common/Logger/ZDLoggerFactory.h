// One newer-style logger per log file name for the life of the process, each writing a rotated file in
// the diagnostic folder and feeding a crash-report backend. Names that differ only in case name the same
// logger, and the file on disk takes the name in lower case.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Common/Logger/DKDiagnosticLoggingConfiguration.h"
#include "Common/Logger/DKLoggerRotatedFileBackend.h"
#include "Common/Logger/Logger.h"
#include "Common/Logger/OVLogFileLoggerProviding.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: lookups and insertions run under m_mutex.
class ZDLoggerFactory final : public OVLogFileLoggerProviding {
public:
    static ZDLoggerFactory& sharedInstance();
    // The same shared factory, for components that hold their log-file provider (the system profile).
    static std::shared_ptr<ZDLoggerFactory> shared();
    // A factory over the given configuration (tests; the shared one reads the current configuration).
    explicit ZDLoggerFactory(std::shared_ptr<DKDiagnosticLoggingConfiguration> configuration = nullptr);

    std::shared_ptr<OVLogger> loggerWithLogFileName(const std::string& fileName) override;
    // The formatter is used only when the logger is made now.
    std::shared_ptr<OVLogger> loggerWithLogFileName(const std::string& fileName, std::shared_ptr<LogFormatter> logFormatter);
    // A new backend on every call: <folder or the diagnostic folder>/<file name in lower case>.
    std::shared_ptr<DKLoggerRotatedFileBackend> loggingBackendWithLogFileName(
        const std::string& fileName, const std::optional<std::filesystem::path>& logFileFolder,
        std::shared_ptr<LogFormatter> logFormatter);

private:
    std::shared_ptr<DKDiagnosticLoggingConfiguration> configuration() const;

    // Set once in the constructor.
    const std::shared_ptr<DKDiagnosticLoggingConfiguration> m_configuration;
    // Keyed by the lower-cased name.
    Mutex m_mutex;
    std::map<std::string, std::shared_ptr<OVLogger>> m_loggers GUARDED_BY(m_mutex);
};
