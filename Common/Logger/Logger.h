// The logger facade of the newer code: typed entry points per level, a process-wide level (Logging)
// tested on the logger's queue, and the same backends as DKLogger. The call site's file, function and
// line are filled in from std::source_location.
#pragma once

#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/Logger/BatchedDelivery.h"
#include "Common/Logger/DKLoggerBackendProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Error.h"

enum class LoggingLevel : int {
    off = 0,
    critical = 100,
    error = 200,
    warning = 300,
    info = 400,
    debug = 500,
    verbose = 600,
};

// None for a raw value that is not a level.
std::optional<LoggingLevel> loggingLevelFromRawValue(int rawValue);

// The process-wide level of the newer loggers (starts at 600: everything passes until it is set).
class Logging {
public:
    // Sets the level asynchronously on the shared logging queue, in order with the records before it.
    static void updateLevel(int level);
    static int level();
    // The shared serial queue "com.orvane-connect.loggingQueue".
    static DispatchQueuePtr sharedQueue();
};

// Thread-safe: all methods. Records are delivered on the logger's queue in submission order; records
// logged while the queue is busy wait in m_records and are delivered in one turn of it (a burst of records
// wakes the queue once).
class Logger {
public:
    using Backends = std::vector<std::shared_ptr<DKLoggerBackendProtocol>>;
    using Location = std::source_location;

    // The shared logger: no backends until the process gives it some.
    static std::shared_ptr<Logger> sharedLogger();

    explicit Logger(Backends backends);  // on the shared logging queue
    Logger(Backends backends, DispatchQueuePtr serialQueue);
    ~Logger();

    // Replaces the backend list; records already logged keep the list they captured.
    void updateBackends(Backends backends);

    void critical(std::string message, nlohmann::json params = nullptr, Location location = Location::current());
    void error(std::string message, nlohmann::json params = nullptr, Location location = Location::current());
    void warning(std::string message, nlohmann::json params = nullptr, Location location = Location::current());
    void info(std::string message, nlohmann::json params = nullptr, Location location = Location::current());
    void debug(std::string message, nlohmann::json params = nullptr, Location location = Location::current());
    void verbose(std::string message, nlohmann::json params = nullptr, Location location = Location::current());
    void log(std::string message, LoggingLevel level, nlohmann::json params, const char* file, const char* function,
             int line);

    // Entry points of the older code: the record carries this file and the given function name.
    void legacyObjcDebug(std::string message, nlohmann::json params = nullptr);
    void legacyObjcInfo(std::string message, nlohmann::json params = nullptr);
    void legacyObjcError(std::string message, nlohmann::json params = nullptr);
    void legacyObjcWarning(std::string message, nlohmann::json params = nullptr);

    // Waits until every record logged so far has been delivered (tests, shutdown).
    void flush();

private:
    struct Record {
        Backends backends;  // the list when the record was logged
        std::string message;
        LoggingLevel level;
        nlohmann::json params;
        const char* file;
        const char* function;
        int line;
    };
    // On the queue: delivers one turn's records, in order.
    static void deliverAll(std::vector<Record>& records);

    // Set once in the constructor.
    DispatchQueuePtr m_queue;
    BatchedDelivery<Record> m_records;
    mutable Mutex m_mutex;
    Backends m_backends GUARDED_BY(m_mutex);
};

using OVLogger = Logger;

void LogDebug(std::string message, nlohmann::json params = nullptr, std::shared_ptr<Logger> logger = nullptr);
void LogInfo(std::string message, nlohmann::json params = nullptr, std::shared_ptr<Logger> logger = nullptr);
void LogError(std::string message, nlohmann::json params = nullptr, std::shared_ptr<Logger> logger = nullptr);

// The error's debug description when it has one, else its localized description.
std::string errorMessage(const Error& error);
// {"error": errorMessage(error)}
nlohmann::json asLoggingParams(const Error& error);
