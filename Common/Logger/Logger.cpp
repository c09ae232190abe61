#include "Common/Logger/Logger.h"

#include <atomic>
#include <cstdio>

#include "Common/Logger/LogRedaction.h"

namespace {
std::atomic<int> gLevel{600};  // written only on the shared logging queue

// The highest level a record logged now could still be written at: the level in force, raised at once to
// any level asked for that the queue has not set yet. A record above it is dropped by its caller, before it
// costs a copy and a turn of the queue (debug records, most of the time); the queue's own test stays the
// one that decides for the others.
std::atomic<int> gAdmittedLevel{600};
Mutex gLevelChangesMutex;  // guards the count of level changes not set yet
int gPendingLevelChanges GUARDED_BY(gLevelChangesMutex) = 0;

constexpr const char* kLoggingQueueLabel = "com.orvane-connect.loggingQueue";

// Once this library is loaded, a work item that throws on any queue is logged through the shared logger
// with its queue's label (and still printed on standard error, for a process that has no backends yet).
// An error on the logging queue itself is only printed, so a failing backend cannot feed itself.
[[maybe_unused]] const bool kUncaughtErrorsLogged = [] {
    DispatchQueue::setUncaughtErrorHandler([](const std::string& label, const std::string& what) {
        std::fprintf(stderr, "A work item on queue \"%s\" threw: %s\n", label.c_str(), what.c_str());
        if (label != kLoggingQueueLabel)
            Logger::sharedLogger()->error("A work item threw", {{"queue", label}, {"error", what}});
    });
    return true;
}();
}

std::optional<LoggingLevel> loggingLevelFromRawValue(int rawValue)
{
    switch (rawValue) {
    case 0: return LoggingLevel::off;
    case 100: return LoggingLevel::critical;
    case 200: return LoggingLevel::error;
    case 300: return LoggingLevel::warning;
    case 400: return LoggingLevel::info;
    case 500: return LoggingLevel::debug;
    case 600: return LoggingLevel::verbose;
    default: return std::nullopt;
    }
}

DispatchQueuePtr Logging::sharedQueue()
{
    static auto* queue = new DispatchQueuePtr(DispatchQueue::createSerial(kLoggingQueueLabel));
    return *queue;
}

void Logging::updateLevel(int level)
{
    {
        MutexLock lock(gLevelChangesMutex);
        ++gPendingLevelChanges;
        if (level > gAdmittedLevel.load())
            gAdmittedLevel.store(level);
    }
    sharedQueue()->async([level] {
        gLevel.store(level);
        MutexLock lock(gLevelChangesMutex);
        if (--gPendingLevelChanges == 0)
            gAdmittedLevel.store(level);
    });
}

int Logging::level() { return gLevel.load(); }

std::shared_ptr<Logger> Logger::sharedLogger()
{
    static auto* logger = new std::shared_ptr<Logger>(std::make_shared<Logger>(Backends{}));
    return *logger;
}

Logger::Logger(Backends backends) : Logger(std::move(backends), Logging::sharedQueue()) {}

Logger::Logger(Backends backends, DispatchQueuePtr serialQueue)
    : m_queue(std::move(serialQueue)), m_records(m_queue, &Logger::deliverAll), m_backends(std::move(backends))
{
}

Logger::~Logger() { flush(); }

void Logger::updateBackends(Backends backends)
{
    // The replacement waits its turn on the queue: records logged before it ran keep the old list.
    m_queue->async([this, backends = std::move(backends)]() mutable {
        MutexLock lock(m_mutex);
        m_backends = std::move(backends);
    });
}

namespace {
void deliver(const Logger::Backends& backends, const std::string& message, LoggingLevel level,
             const nlohmann::json& params, const char* file, const char* function, int line)
{
    if (gLevel.load() < static_cast<int>(level))
        return;
    // Secrets never reach a backend, whatever the caller passed.
    std::string text = LogRedaction::redactText(message);
    nlohmann::json redacted = params.is_null() ? params : LogRedaction::redactParams(params);
    for (auto& backend : backends) {
        try {
            backend->logMessage(text, static_cast<int>(level), redacted, file, function, line);
        } catch (const std::exception& exception) {
            // One failing backend neither ends the process nor keeps the record from the others.
            std::fprintf(stderr, "A log backend failed: %s\n", exception.what());
        }
    }
}

bool levelChangePending()
{
    MutexLock lock(gLevelChangesMutex);
    return gPendingLevelChanges > 0;
}
}  // namespace

void Logger::deliverAll(std::vector<Record>& records)
{
    for (const auto& record : records)
        deliver(record.backends, record.message, record.level, record.params, record.file, record.function, record.line);
}

void Logger::log(std::string message, LoggingLevel level, nlohmann::json params, const char* file,
                 const char* function, int line)
{
    if (static_cast<int>(level) > gAdmittedLevel.load(std::memory_order_relaxed))
        return;
    Backends backends;
    {
        MutexLock lock(m_mutex);
        backends = m_backends;
    }
    if (backends.empty())
        return;
    if (levelChangePending()) {
        // A record after a level change is judged by the new level: it waits behind the change on the
        // queue, rather than joining records whose turn comes before it.
        m_queue->async([backends = std::move(backends), message = std::move(message), level, params = std::move(params),
                        file, function, line] { deliver(backends, message, level, params, file, function, line); });
        return;
    }
    m_records.submit(Record{std::move(backends), std::move(message), level, std::move(params), file, function, line});
}

#define ORVANE_LOGGER_ENTRY(name, level)                                                                  \
    void Logger::name(std::string message, nlohmann::json params, Location location)                     \
    {                                                                                                     \
        log(std::move(message), level, std::move(params), location.file_name(), location.function_name(), \
            static_cast<int>(location.line()));                                                           \
    }
ORVANE_LOGGER_ENTRY(critical, LoggingLevel::critical)
ORVANE_LOGGER_ENTRY(error, LoggingLevel::error)
ORVANE_LOGGER_ENTRY(warning, LoggingLevel::warning)
ORVANE_LOGGER_ENTRY(info, LoggingLevel::info)
ORVANE_LOGGER_ENTRY(debug, LoggingLevel::debug)
ORVANE_LOGGER_ENTRY(verbose, LoggingLevel::verbose)
#undef ORVANE_LOGGER_ENTRY

void Logger::legacyObjcDebug(std::string message, nlohmann::json params)
{
    log(std::move(message), LoggingLevel::debug, std::move(params), __FILE__, "legacyObjcDebug(_:params:)", __LINE__);
}

void Logger::legacyObjcInfo(std::string message, nlohmann::json params)
{
    log(std::move(message), LoggingLevel::info, std::move(params), __FILE__, "legacyObjcInfo(_:params:)", __LINE__);
}

void Logger::legacyObjcError(std::string message, nlohmann::json params)
{
    log(std::move(message), LoggingLevel::error, std::move(params), __FILE__, "legacyObjcError(_:params:)", __LINE__);
}

void Logger::legacyObjcWarning(std::string message, nlohmann::json params)
{
    log(std::move(message), LoggingLevel::warning, std::move(params), __FILE__, "legacyObjcWarning(_:params:)",
        __LINE__);
}

void Logger::flush() { m_records.flush(); }

void LogDebug(std::string message, nlohmann::json params, std::shared_ptr<Logger> logger)
{
    (logger ? logger : Logger::sharedLogger())
        ->log(std::move(message), LoggingLevel::debug, std::move(params), __FILE__, "LogDebug(_:params:logger:)", __LINE__);
}

void LogInfo(std::string message, nlohmann::json params, std::shared_ptr<Logger> logger)
{
    (logger ? logger : Logger::sharedLogger())
        ->log(std::move(message), LoggingLevel::info, std::move(params), __FILE__, "LogInfo(_:params:logger:)", __LINE__);
}

void LogError(std::string message, nlohmann::json params, std::shared_ptr<Logger> logger)
{
    (logger ? logger : Logger::sharedLogger())
        ->log(std::move(message), LoggingLevel::error, std::move(params), __FILE__, "LogError(_:params:logger:)", __LINE__);
}

std::string errorMessage(const Error& error)
{
    if (error.userInfo.is_object()) {
        auto it = error.userInfo.find(Error::kDebugDescriptionKey);
        if (it != error.userInfo.end() && it->is_string())
            return it->get<std::string>();
    }
    return error.localizedDescription();
}

nlohmann::json asLoggingParams(const Error& error)
{
    return {{"error", errorMessage(error)}};
}
