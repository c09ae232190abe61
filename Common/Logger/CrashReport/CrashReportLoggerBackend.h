// The logger backend that turns error and critical records into crash-reporter events, tagged as coming
// from logging so that the before-send hook limits them apart from crashes.
#pragma once

#include <memory>

#include "Common/Logger/DKLoggerBackendProtocol.h"

class CrashReporter;

// Thread-safe: all methods (no mutable state). Called on its logger's queue.
class CrashReportLoggerBackend : public DKLoggerBackendProtocol {
public:
    // Reports to the process's started reporter.
    CrashReportLoggerBackend() = default;
    // Reports to the given reporter instead.
    explicit CrashReportLoggerBackend(std::shared_ptr<CrashReporter> reporter) : m_reporter(std::move(reporter)) {}

    // Reports the record when its level is at most level() (200: errors and critical records). Does
    // nothing before the process's crash reporter has started.
    void logMessage(const std::string& message, int level, const nlohmann::json& params, const char* file,
                    const char* function, int line) override;

    int level() const { return m_level; }

private:
    // Set once in the constructor.
    int m_level = 200;
    std::shared_ptr<CrashReporter> m_reporter;
};
