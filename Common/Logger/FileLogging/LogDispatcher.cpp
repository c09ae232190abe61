#include "Common/Logger/FileLogging/LogDispatcher.h"

LogDispatcher& LogDispatcher::shared()
{
    static auto* dispatcher = new LogDispatcher();
    return *dispatcher;
}

void LogDispatcher::addLogger(std::shared_ptr<RotatingFileLogger> logger)
{
    MutexLock lock(m_mutex);
    for (auto& existing : m_loggers)
        if (existing == logger)
            return;
    m_loggers.push_back(std::move(logger));
}

void LogDispatcher::removeAllLoggers()
{
    MutexLock lock(m_mutex);
    m_loggers.clear();
}

void LogDispatcher::log(const LogMessageRecord& record, bool asynchronous)
{
    std::vector<std::shared_ptr<RotatingFileLogger>> loggers;
    {
        MutexLock lock(m_mutex);
        loggers = m_loggers;
    }
    for (auto& logger : loggers)
        logger->logMessage(record, !asynchronous);
}

void LogDispatcher::flush()
{
    std::vector<std::shared_ptr<RotatingFileLogger>> loggers;
    {
        MutexLock lock(m_mutex);
        loggers = m_loggers;
    }
    for (auto& logger : loggers)
        logger->flush();
}
