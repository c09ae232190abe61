// The locking logger over the program's logger, and the lock-status reports as the daemon writes and the
// application reads them.
#include <gtest/gtest.h>

#include "Components/Locking/IPCRequests.h"
#include "Components/Locking/LockingLogger.h"
#include "tests/support/RecordingLogBackend.h"

using namespace locking;
using nlohmann::json;

TEST(LockingLogger, EachLevelIsOneRecordNamingTheAdaptersOperation)
{
    auto backend = std::make_shared<RecordingLogBackend>();
    auto logger = std::make_shared<Logger>(Logger::Backends{backend}, DispatchQueue::createSerial("com.orvane.test.log"));
    LockingLogger adapter(logger);
    FileLockingLogger& engineSide = adapter;
    // This location points into the test, yet the record is expected to name the adapter's own
    // function and file, as it does for the calls without one.
    engineSide.info("i", json{{"path", "/a"}}, std::source_location::current());
    engineSide.warning("M");
    engineSide.error("e");
    engineSide.debug("d");
    engineSide.verbose("v");
    // The logger was given a dispatch queue, so records may still be waiting on it; reading the
    // backend before this flush could find fewer than five.
    logger->flush();
    auto records = backend->records();
    ASSERT_EQ(records.size(), 5u);
    struct Expected {
        const char* message;
        int level;
        const char* function;
    };
    // A smaller number is a more severe level: error is 200, warning 300 and info 400, up to 600
    // for verbose.
    const Expected expected[] = {{"i", 400, "info(_:parameters:)"},
                                 {"M", 300, "warning(_:parameters:)"},
                                 {"e", 200, "error(_:parameters:)"},
                                 {"d", 500, "debug(_:parameters:)"},
                                 {"v", 600, "verbose(_:parameters:)"}};
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(expected[i].function);
        EXPECT_EQ(records[i].message, expected[i].message);
        EXPECT_EQ(records[i].level, expected[i].level);
        EXPECT_EQ(records[i].function, expected[i].function);
        EXPECT_EQ(records[i].file, "Locking/LockingLogger");
    }
    EXPECT_EQ(records[0].params, (json{{"path", "/a"}}));
    EXPECT_TRUE(records[1].params.is_null()) << "no parameters stay none";
}

TEST(IPCRequests, ReportsCrossInTheirWireFormWithoutTheLockToken)
{
    // The token has a recognisable value, so that the search of the written report further down
    // can show whether it crossed.
    auto own = FileLockStatus::locked(FileLock("/Shared/a.docx", "secret", Seconds(360), dateFromSecondsSinceReferenceDate(0)));
    auto theirs = FileLockStatus::locked(FileLock("/Shared/b.docx", FileLockOwner{"7", "Bob", "Ray", std::nullopt}, std::nullopt));
    IPCRequests::DidStoreLockStatuses report{"D1",
                                             {{"/Shared/a.docx", own}, {"/Shared/b.docx", theirs}, {"/Shared/c.docx", FileLockStatus::unlocked()}},
                                             "/Shared", FileLocksStoragePolicy::expireAfter(Seconds(10)),
                                             dateFromSecondsSinceReferenceDate(0)};
    json wire = report.toJson();
    EXPECT_EQ(wire["timestamp"], 0) << "seconds since 2001, not 1970";
    EXPECT_EQ(wire["statuses"]["/Shared/c.docx"], (json{{"kind", "unlocked"}}));
    EXPECT_EQ(wire["statuses"]["/Shared/b.docx"]["lock"]["collaboration"], nullptr);
    EXPECT_EQ(wire["policy"], (json{{"kind", "expireAfter"}, {"seconds", 10}}));
    // The whole text is searched, so the token may not turn up under another key either.
    EXPECT_EQ(wire.dump().find("secret"), std::string::npos);

    // A member the reader does not know must not make the report fail, so a sender may add one.
    wire["future"] = 1;
    auto read = IPCRequests::DidStoreLockStatuses::fromJson(wire);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->statuses.size(), 3u);
    EXPECT_EQ(read->statuses.at("/Shared/b.docx"), theirs);
    // The own lock arrives as a local lock with an empty token: the reader learns that this client
    // holds the file but gets nothing to renew or release it with.
    EXPECT_TRUE(read->statuses.at("/Shared/a.docx").lock()->local()->token.empty());
    EXPECT_EQ(read->timestamp, dateFromSecondsSinceReferenceDate(0));

    // An empty object is a valid report about no files, and a timestamp may carry a fraction, such
    // as 1.5.
    auto empty = IPCRequests::DidStoreLockStatuses::fromJson(
        {{"driveId", "D1"}, {"statuses", json::object()}, {"directory", "/"}, {"policy", {{"kind", "accept"}}}, {"timestamp", 1.5}});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->statuses.empty());
    EXPECT_FALSE(IPCRequests::DidStoreLockStatuses::fromJson(
        {{"driveId", "D1"}, {"statuses", json::array()}, {"directory", "/"}, {"policy", {{"kind", "accept"}}}, {"timestamp", 1}}))
        << "the statuses are an object keyed by path";
    // A drive id alone does not say which status to clear; in the next check the id is there but
    // is a number instead of text.
    EXPECT_FALSE(IPCRequests::DidClearLockStatus::fromJson({{"driveId", "D1"}}));
    EXPECT_FALSE(IPCRequests::DidClearRemoteLockStatuses::fromJson({{"driveId", 3}}));
}
