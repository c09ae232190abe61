/*
 * Passes user-interface messages to a rotating log file by way of the process-wide dispatcher. The
 * create call that finds no shared instance builds the file logger, sets its limits, registers it
 * and then publishes the new instance. Log never uses the instance's own file logger: it redacts
 * the text, turns the level into a flag and gives the record to the dispatcher.
 */
#include "Common/Logger/OrvaneLogger.h"

#include <algorithm>

#include "Common/Logger/FileLogging/LogDispatcher.h"
#include "Common/Logger/LogArchiveProvider.h"
#include "Common/Logger/LogRedaction.h"
#include "Common/Logger/OrvaneLogFileManager.h"
#include "Common/Logger/OrvaneLogFormatter.h"
#include "Platform/Dispatch/Mutex.h"

namespace {
Mutex gSharedMutex;
// Held through a pointer that is never deleted, so a late caller during process exit still finds
// the instance.
std::shared_ptr<OrvaneLogger>* gShared PT_GUARDED_BY(gSharedMutex) = new std::shared_ptr<OrvaneLogger>();
}

std::shared_ptr<OrvaneLogger> OrvaneLogger::sharedInstance()
{
    MutexLock lock(gSharedMutex);
    return *gShared;
}

std::shared_ptr<OrvaneLogger> OrvaneLogger::create(const std::filesystem::path& logPath)
{
    std::shared_ptr<OrvaneLogger> logger(new OrvaneLogger());
    // Held until the return, so of two threads racing to be first just one registers a file
    // logger.
    MutexLock lock(gSharedMutex);
    if (*gShared)
        return logger;

    auto provider = LogArchiveProvider::makeLogArchiverWithRollingLimit(kArchiveRollingLimit, "oldlog_archived", "-%ld");
    auto manager = std::make_shared<OrvaneLogFileManager>(logPath, provider);
    auto fileLogger = std::make_shared<RotatingFileLogger>(manager);
    fileLogger->setRollingFrequency(std::chrono::duration<double>(0));
    manager->setMaximumNumberOfLogFiles(kMaximumNumberOfLogFiles);
    fileLogger->setMaximumFileSize(kMaximumFileSize);
    // With this class's constants the product is 10485760 * 5 = 52428800 bytes, below the cap of
    // 104857600, so the product becomes the quota.
    manager->setLogFilesDiskQuota(
        std::min<std::uint64_t>(fileLogger->maximumFileSize() * manager->maximumNumberOfLogFiles(), kDiskQuotaCap));
    fileLogger->setLogFormatter(std::make_shared<OrvaneLogFormatter>());
    LogDispatcher::shared().addLogger(fileLogger);
    logger->m_fileLogger = std::move(fileLogger);
    *gShared = logger;
    return logger;
}

void OrvaneLogger::Log(const std::string& message, int level)
{
    LogMessageRecord record;
    record.message = LogRedaction::redactText(message);  // secrets never reach the file
    switch (level) {
    case 0: record.flag = LogFlag::error; break;
    case 1: record.flag = LogFlag::warning; break;
    case 2: record.flag = LogFlag::info; break;
    case 3: record.flag = LogFlag::debug; break;
    default: record.flag = LogFlag::verbose; break;
    }
    record.file = __FILE__;
    record.function = __PRETTY_FUNCTION__;
    record.line = __LINE__;
    // The second argument is false for level 0 alone, the level whose record must be written
    // before the call returns. A negative level counts as verbose and passes true.
    LogDispatcher::shared().log(record, level != 0);
}

void OrvaneLogger::verboseLog(const std::string& message, int) { Log(message, 4); }
