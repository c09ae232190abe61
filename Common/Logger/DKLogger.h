// The levelled logger of the older code: hands each record to its backends on its own serial queue. The
// level test is made at the call site (DKLOG macros) against the process-wide global level.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Logger/DKLoggerBackendProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

enum DKLoggerLevel : int {
    DKLoggerLevelCritical = 100,
    DKLoggerLevelError = 200,
    DKLoggerLevelWarning = 300,
    DKLoggerLevelInfo = 400,
    DKLoggerLevelDebug = 500,
    DKLoggerLevelVerbose = 600,
};

// "Critical", "Error", "Warning", "Info", "Debug", "Verbose"; any other value "Off".
std::string DKLoggerLevelName(int level);

// Thread-safe: all methods. Records are delivered on the logger's serial queue, in call order.
class DKLogger {
public:
    static std::shared_ptr<DKLogger> sharedInstance();
    static void removeSharedInstance();

    // A new serial queue labelled "com.orvanedrive.loggingqueue".
    DKLogger();
    explicit DKLogger(DispatchQueuePtr queue);
    // Delivers the records still queued before the logger goes.
    ~DKLogger();

    void registerSuperProperties(const nlohmann::json& properties);
    void removeSuperPropertyForKey(const std::string& key);
    nlohmann::json superProperties() const;
    // Appends the backend unless the same object is already in the list.
    void addBackend(std::shared_ptr<DKLoggerBackendProtocol> backend);
    // Schedules delivery and returns at once; the logger itself does not filter by level.
    void logMessage(std::string message, int level, nlohmann::json params, const char* file, const char* function,
                    int line);
    // Waits until every record logged so far has been delivered (tests, shutdown).
    void flush();

    static void setGlobalLogLevel(int level);
    static int globalLogLevel();

private:
    // Set once in the constructor.
    DispatchQueuePtr m_queue;
    mutable Mutex m_mutex;
    std::vector<std::shared_ptr<DKLoggerBackendProtocol>> m_backends GUARDED_BY(m_mutex);
    nlohmann::json m_superProperties GUARDED_BY(m_mutex) = nlohmann::json::object();
};

// The logger a call site uses: the given one, or the shared one when none is given.
inline std::shared_ptr<DKLogger> dkLoggerOrShared(const std::shared_ptr<DKLogger>& logger)
{
    return logger ? logger : DKLogger::sharedInstance();
}
inline std::shared_ptr<DKLogger> dkLoggerOrShared(DKLogger* logger)
{
    // A raw logger is owned by the caller, which outlives the call.
    return logger ? std::shared_ptr<DKLogger>(std::shared_ptr<DKLogger>{}, logger) : DKLogger::sharedInstance();
}
inline std::shared_ptr<DKLogger> dkLoggerOrShared(std::nullptr_t) { return DKLogger::sharedInstance(); }

// The call-site convention: the record is made only when the global level is at least its level.
#define DKLOG_TO(logger, level, message, params)                                                         \
    do {                                                                                                 \
        if (DKLogger::globalLogLevel() >= (level))                                                       \
            dkLoggerOrShared(logger)->logMessage((message), (level), (params), __FILE__, __PRETTY_FUNCTION__, \
                                                 __LINE__);                                              \
    } while (0)
#define DKLOG(level, message, params) DKLOG_TO(DKLogger::sharedInstance(), level, message, params)
#define DKLogCritical(message, params) DKLOG(DKLoggerLevelCritical, message, params)
#define DKLogError(message, params) DKLOG(DKLoggerLevelError, message, params)
#define DKLogWarning(message, params) DKLOG(DKLoggerLevelWarning, message, params)
#define DKLogInfo(message, params) DKLOG(DKLoggerLevelInfo, message, params)
#define DKLogDebug(message, params) DKLOG(DKLoggerLevelDebug, message, params)
#define DKLogVerbose(message, params) DKLOG(DKLoggerLevelVerbose, message, params)
