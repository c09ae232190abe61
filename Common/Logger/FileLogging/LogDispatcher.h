// Forwards message records to its file loggers, with a synchronous or asynchronous hand-over. One
// process-wide dispatcher serves the legacy file logger; a rotated file backend owns a dispatcher of its
// own.
#pragma once

#include <memory>
#include <vector>

#include "Common/Logger/FileLogging/RotatingFileLogger.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods. Records of one dispatcher keep their order per logger.
class LogDispatcher {
public:
    static LogDispatcher& shared();

    void addLogger(std::shared_ptr<RotatingFileLogger> logger);
    void removeAllLoggers();
    // asynchronous false: returns after every logger has written the record.
    void log(const LogMessageRecord& record, bool asynchronous);
    void flush();

private:
    Mutex m_mutex;
    std::vector<std::shared_ptr<RotatingFileLogger>> m_loggers GUARDED_BY(m_mutex);
};
