// Gives the logger that writes a named log file in the diagnostic-logs folder. The rotating file-log
// factory (ZDLoggerFactory) is the real provider; the system profile writes "hardware.log" through this
// interface, so that tests can give it a recording one.
#pragma once

#include <memory>
#include <string>

#include "Common/Logger/Logger.h"

class OVLogFileLoggerProviding {
public:
    virtual ~OVLogFileLoggerProviding() = default;
    // The same logger for names that differ only in case. Thread-safe.
    virtual std::shared_ptr<Logger> loggerWithLogFileName(const std::string& fileName) = 0;
};
