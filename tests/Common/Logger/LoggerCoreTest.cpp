/*
 * Follows records from the call that logs them, through a queue, to backends that store them for
 * comparison. Two loggers are covered, and in both a higher number means more detail, so a record
 * passes when its level is not above the current one. Levels are shared state that outlives a
 * test, which is why each test sets the level it needs. Results are read after flush(), when the
 * queued records have been delivered.
 */
#include <chrono>
#include <future>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"

namespace {
struct Record {
    std::string message;
    int level;
    nlohmann::json params;
    std::string file;
    std::string function;
};

// Stores the records under a lock, as they may arrive on another thread than the one running the
// test.
class RecordingBackend : public DKLoggerBackendProtocol {
public:
    void logMessage(const std::string& message, int level, const nlohmann::json& params, const char* file,
                    const char* function, int) override
    {
        std::lock_guard lock(mutex);
        // A null file or function becomes an empty string, because building a std::string from a
        // null pointer is undefined.
        records.push_back({message, level, params, file ? file : "", function ? function : ""});
    }
    // Returns a copy, so the caller can go through it without holding the lock.
    std::vector<Record> snapshot()
    {
        std::lock_guard lock(mutex);
        return records;
    }
    std::mutex mutex;
    std::vector<Record> records;
};
}

TEST(DKLogger, LevelNamesCoverTheScale)
{
    EXPECT_EQ(DKLoggerLevelName(100), "Critical");
    EXPECT_EQ(DKLoggerLevelName(600), "Verbose");
    EXPECT_EQ(DKLoggerLevelName(0), "Off");
    // A number beyond the scale reads as "Off", just like 0.
    EXPECT_EQ(DKLoggerLevelName(700), "Off");
}

TEST(DKLogger, CallSiteFiltersByGlobalLevelAndRecordParamsOverrideSuperProperties)
{
    auto logger = std::make_shared<DKLogger>();
    auto backend = std::make_shared<RecordingBackend>();
    logger->addBackend(backend);
    // Adding the same backend again must not make it receive each record twice.
    logger->addBackend(backend);
    // "a" is also set by the record below, to 1, and the record's value must win; "process" is set
    // only here and is added to the record.
    logger->registerSuperProperties({{"a", 2}, {"process", "test"}});
    // The global level belongs to the process, so it is saved and put back for the tests that run
    // after this one.
    int previous = DKLogger::globalLogLevel();
    DKLogger::setGlobalLogLevel(400);
    DKLOG_TO(logger, DKLoggerLevelDebug, "hidden", nullptr);
    DKLOG_TO(logger, DKLoggerLevelInfo, "shown", (nlohmann::json{{"a", 1}}));
    DKLogger::setGlobalLogLevel(previous);
    logger->flush();
    auto records = backend->snapshot();
    ASSERT_EQ(records.size(), 1u);  // one backend entry, one record
    EXPECT_EQ(records[0].message, "shown");
    EXPECT_EQ(records[0].params["a"], 1);
    EXPECT_EQ(records[0].params["process"], "test");
}

TEST(Logger, LevelIsTestedOnTheQueueAndLegacyEntriesNameThemselves)
{
    auto backend = std::make_shared<RecordingBackend>();
    auto logger = std::make_shared<Logger>(Logger::Backends{backend});
    Logging::updateLevel(400);
    logger->debug("dropped");
    logger->warning("kept", {{"k", "v"}});
    logger->legacyObjcInfo("legacy");
    // Raised before the flush on purpose: "dropped" was logged at level 400 and must stay dropped
    // even if the queue gets to it only now.
    Logging::updateLevel(600);
    logger->flush();
    auto records = backend->snapshot();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, "kept");
    EXPECT_EQ(records[0].level, 300);
    EXPECT_NE(records[0].file.find("LoggerCoreTest.cpp"), std::string::npos);
    // The legacy entry point reports its own name and source file, whereas the warning above
    // carries the file of its caller.
    EXPECT_EQ(records[1].function, "legacyObjcInfo(_:params:)");
    EXPECT_NE(records[1].file.find("Logger.cpp"), std::string::npos);
}

TEST(Logger, RecordsBelowTheLevelAreDroppedAndARaisedLevelHoldsForRecordsLoggedRightAfterIt)
{
    // Records above the level never reach a backend, also when the caller drops them itself; a level
    // raised just before a record holds for it although the queue has not set the level yet.
    auto backend = std::make_shared<RecordingBackend>();
    auto logger = std::make_shared<Logger>(Logger::Backends{backend});
    Logging::updateLevel(400);
    // Makes sure the queue has applied level 400 before the first record is judged.
    logger->flush();
    logger->debug("dropped while info");
    Logging::updateLevel(500);
    logger->debug("kept: logged right after the level was raised");
    Logging::updateLevel(400);
    logger->debug("dropped again");
    logger->verbose("dropped too");
    logger->info("kept at info");
    logger->flush();
    logger->debug("dropped once the level is set");
    // The queue has settled on 400 by now, so this tests again that a raise holds at once for the
    // record right behind it.
    Logging::updateLevel(600);
    logger->verbose("kept at verbose");
    logger->flush();
    std::vector<std::string> messages;
    for (const auto& record : backend->snapshot())
        messages.push_back(record.message);
    EXPECT_EQ(messages, (std::vector<std::string>{"kept: logged right after the level was raised", "kept at info", "kept at verbose"}));
}

TEST(Logger, RecordLoggedBeforeReplacementRunsGoesToTheOldList)
{
    auto queue = DispatchQueue::createSerial("com.orvane.test.logger");
    auto first = std::make_shared<RecordingBackend>();
    auto second = std::make_shared<RecordingBackend>();
    auto logger = std::make_shared<Logger>(Logger::Backends{first}, queue);
    queue->async([] {});  // keep ordering explicit
    logger->updateBackends({second});
    logger->info("after update");
    // Lets the replacement run, so that the next record goes to the new list and the first backend
    // stays at one record.
    logger->flush();
    logger->info("later");
    logger->flush();
    EXPECT_EQ(first->snapshot().size(), 1u);
    ASSERT_EQ(second->snapshot().size(), 1u);
    EXPECT_EQ(second->snapshot()[0].message, "later");
}

TEST(Logger, LevelsAndErrorParams)
{
    // A number between two levels is refused and not rounded to a neighbour.
    EXPECT_FALSE(loggingLevelFromRawValue(250).has_value());
    EXPECT_EQ(loggingLevelFromRawValue(0), LoggingLevel::off);
    auto error = Error::make("com.orvane.test", -1, "boom");
    EXPECT_EQ(asLoggingParams(error), (nlohmann::json{{"error", "boom"}}));
    // With an empty message the text is taken from the localized description in userInfo.
    Error bare{"com.orvane.test", 1, "", nlohmann::json::object()};
    bare.userInfo[Error::kLocalizedDescriptionKey] = "shown to people";
    EXPECT_EQ(errorMessage(bare), "shown to people");
}

// Records logged while the queue is busy are delivered together, and a level change among them still
// holds for the records logged after it: the burst before it is kept, the records after it are judged by
// the new level.
TEST(Logger, ABurstLoggedWhileTheQueueIsBusyKeepsItsOrderAroundALevelChange)
{
    auto backend = std::make_shared<RecordingBackend>();
    auto logger = std::make_shared<Logger>(Logger::Backends{backend});
    Logging::updateLevel(600);
    logger->flush();
    std::promise<void> release;
    // A shared future can be copied into the queued task, which a plain std::future cannot.
    std::shared_future<void> released = release.get_future().share();
    // Holds up the queue so that everything logged below piles up behind this task. The wait ends
    // after 10 seconds at the latest, so a test that never releases it does not hang.
    Logging::sharedQueue()->async([released] { released.wait_for(std::chrono::seconds(10)); });
    for (int i = 0; i < 5; ++i)
        logger->info("before " + std::to_string(i));
    // Level 300 lets warnings through and stops info records, so of the next two only the second
    // arrives.
    Logging::updateLevel(300);
    logger->info("dropped after the change");
    logger->warning("kept after the change");
    Logging::updateLevel(600);
    logger->info("kept once the level is back");
    // Released only after the last record is queued, and before flush(), which would otherwise
    // have to sit out the 10 seconds.
    release.set_value();
    logger->flush();
    std::vector<std::string> messages;
    for (const auto& record : backend->snapshot())
        messages.push_back(record.message);
    EXPECT_EQ(messages, (std::vector<std::string>{"before 0", "before 1", "before 2", "before 3", "before 4",
                                                  "kept after the change", "kept once the level is back"}));
}
