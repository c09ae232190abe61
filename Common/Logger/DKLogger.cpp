#include "Common/Logger/DKLogger.h"

#include "Common/Logger/LogLineText.h"

#include <atomic>
#include <cstdio>
#include <future>

#include "Common/Logger/DKLoggerConsoleBackend.h"
#include "Common/Logger/LogRedaction.h"
#include "Platform/Dispatch/Mutex.h"
#include "Platform/Text/JsonText.h"

#include <cstdlib>

namespace {
// The shared instance and its lock are never destroyed: work still running on the global queue (which
// lives as long as the process) may log while the process exits, after static objects are gone.
Mutex& sharedMutex()
{
    static auto* mutex = new Mutex;
    return *mutex;
}
std::shared_ptr<DKLogger>& shared() REQUIRES(sharedMutex())
{
    static auto* instance = new std::shared_ptr<DKLogger>;
    return *instance;
}
std::atomic<int> gGlobalLevel{DKLoggerLevelInfo};
}

std::string DKLoggerLevelName(int level)
{
    switch (level) {
    case DKLoggerLevelCritical: return "Critical";
    case DKLoggerLevelError: return "Error";
    case DKLoggerLevelWarning: return "Warning";
    case DKLoggerLevelInfo: return "Info";
    case DKLoggerLevelDebug: return "Debug";
    case DKLoggerLevelVerbose: return "Verbose";
    default: return "Off";
    }
}

std::shared_ptr<DKLogger> DKLogger::sharedInstance()
{
    MutexLock lock(sharedMutex());
    auto& instance = shared();
    if (!instance) {
        instance = std::make_shared<DKLogger>();
        // Records queued just before the process exits still reach the backends (the instance itself
        // stays, for work that logs later still).
        static const bool flushesAtExit = [] {
            std::atexit([] {
                std::shared_ptr<DKLogger> logger;
                {
                    MutexLock lock(sharedMutex());
                    logger = shared();
                }
                if (logger)
                    logger->flush();
            });
            return true;
        }();
        (void)flushesAtExit;
    }
    return instance;
}

void DKLogger::removeSharedInstance()
{
    std::shared_ptr<DKLogger> removed;
    {
        MutexLock lock(sharedMutex());
        removed = std::move(shared());
    }
    // Flushed and destroyed outside the lock: its backends may log.
}

DKLogger::DKLogger() : DKLogger(DispatchQueue::createSerial("com.orvanedrive.loggingqueue")) {}

DKLogger::DKLogger(DispatchQueuePtr queue) : m_queue(std::move(queue)) {}

DKLogger::~DKLogger() { flush(); }

void DKLogger::registerSuperProperties(const nlohmann::json& properties)
{
    if (!properties.is_object())
        return;
    MutexLock lock(m_mutex);
    for (auto& [key, value] : properties.items())
        m_superProperties[key] = value;
}

void DKLogger::removeSuperPropertyForKey(const std::string& key)
{
    MutexLock lock(m_mutex);
    m_superProperties.erase(key);
}

nlohmann::json DKLogger::superProperties() const
{
    MutexLock lock(m_mutex);
    return m_superProperties;
}

void DKLogger::addBackend(std::shared_ptr<DKLoggerBackendProtocol> backend)
{
    MutexLock lock(m_mutex);
    for (auto& existing : m_backends)
        if (existing == backend)
            return;
    m_backends.push_back(std::move(backend));
}

void DKLogger::logMessage(std::string message, int level, nlohmann::json params, const char* file,
                          const char* function, int line)
{
    m_queue->async([this, message = std::move(message), level, params = std::move(params), file, function, line] {
        std::vector<std::shared_ptr<DKLoggerBackendProtocol>> backends;
        nlohmann::json merged;
        {
            MutexLock lock(m_mutex);
            backends = m_backends;
            merged = m_superProperties;
        }
        if (params.is_object())
            for (auto& [key, value] : params.items())
                merged[key] = value;
        // Secrets never reach a backend, whatever the caller passed.
        merged = LogRedaction::redactParams(merged);
        std::string text = LogRedaction::redactText(message);
        for (auto& backend : backends)
            backend->logMessage(text, level, merged, file, function, line);
    });
}

void DKLogger::flush()
{
    m_queue->sync([] {});
}

void DKLogger::setGlobalLogLevel(int level) { gGlobalLevel.store(level); }

int DKLogger::globalLogLevel() { return gGlobalLevel.load(); }

void DKLoggerConsoleBackend::logMessage(const std::string& message, int, const nlohmann::json& params, const char*,
                                        const char*, int)
{
    // One record, one line, as in the files.
    std::fprintf(stderr, "%s, params = %s\n", logLineText(message).c_str(),
                 params.is_null() ? "(null)" : logLineText(jsonText(params)).c_str());
}
