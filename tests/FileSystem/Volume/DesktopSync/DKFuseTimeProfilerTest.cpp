// The timing proxy of the cloud file system: which calls it measures and under which names, that results
// and errors pass through unchanged, and the report it writes for each period.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "FileSystem/Volume/VFS/DKFuseTimeProfiler.h"
#include "tests/FileSystem/Volume/DesktopSync/DesktopSyncTestSupport.h"
#include "tests/support/WaitFor.h"

namespace {

// Answers every call with a fixed result and counts the calls by operation.
class CountingDelegate final : public DKFuseDelegateProtocol {
public:
    // hit() returns success, so operations without a result of their own can pass its Status
    // straight on. The ones with a result call it for the count and then build their answer.
    Status moveItemAtPath(const std::string&, const std::string&, FuseMoveOptions) override { return hit("move"); }
    Status removeDirectoryAtPath(const std::string&) override { return hit("rmdir"); }
    Status removeItemAtPath(const std::string&) override { return hit("unlink"); }
    Status createDirectoryAtPath(const std::string&, const FuseSetAttributes&) override { return hit("mkdir"); }
    Expected<UserData> createFileAtPath(const std::string&, const FuseSetAttributes&, int) override
    {
        hit("create");
        return UserData{};
    }
    Status linkItemAtPath(const std::string&, const std::string&) override { return hit("link"); }
    Status createSymbolicLinkAtPath(const std::string&, const std::string&) override { return hit("symlink"); }
    Expected<std::string> destinationOfSymbolicLinkAtPath(const std::string&) override
    {
        hit("readlink");
        return std::string("target");
    }
    // Refuses each open, so that the tests can see an error of a measured call come back through
    // the proxy. valueOfExtendedAttribute does the same with ENODATA.
    Expected<UserData> openFileAtPath(const std::string&, int) override
    {
        hit("open");
        return makeUnexpected(Error{"NSPOSIXErrorDomain", EACCES, "refused"});
    }
    void releaseFileAtPath(const std::string&, const UserData&) override { hit("release"); }
    Expected<std::size_t> readFileAtPath(const std::string&, const UserData&, char* buffer, std::size_t size,
                                         off_t) override
    {
        hit("read");
        // Fills exactly the requested bytes. Finding them in the caller's buffer shows that the
        // proxy hands that buffer on and not one of its own.
        std::fill(buffer, buffer + size, 'r');
        return size;
    }
    Expected<std::size_t> writeFileAtPath(const std::string&, const UserData&, const char*, std::size_t size,
                                          off_t) override
    {
        hit("write");
        return size;
    }
    Expected<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string&) override
    {
        hit("list");
        return std::vector<std::string>{"a", "b"};
    }
    Status setAttributes(const FuseSetAttributes&, const std::string&, const UserData&) override { return hit("setattr"); }
    Expected<FuseItemAttributes> attributesOfItemAtPath(const std::string&, const UserData&) override
    {
        hit("stat");
        FuseItemAttributes attributes;
        attributes.size = 42;
        return attributes;
    }
    Expected<FuseVolumeAttributes> attributesOfFileSystemForPath(const std::string&) override
    {
        hit("statfs");
        return FuseVolumeAttributes{};
    }
    Expected<std::vector<std::string>> extendedAttributesOfItemAtPath(const std::string&) override
    {
        hit("listxattr");
        return std::vector<std::string>{"user.a"};
    }
    Expected<std::string> valueOfExtendedAttribute(const std::string&, const std::string&, std::uint32_t) override
    {
        hit("getxattr");
        return makeUnexpected(Error{"NSPOSIXErrorDomain", ENODATA, "none"});
    }
    Status setExtendedAttribute(const std::string&, const std::string&, const std::string&, std::uint32_t,
                                FuseXattrOptions) override
    {
        return hit("setxattr");
    }
    Status removeExtendedAttribute(const std::string&, const std::string&) override { return hit("removexattr"); }
    std::optional<Error> blockMoveItemAtPath(const std::string&, const std::string&) override
    {
        hit("blockMove");
        // A value of -1 that no errno has, so the test can recognise this very error behind the
        // proxy.
        return Error{"NSPOSIXErrorDomain", -1, "blocked"};
    }

    // Keyed by operation, so the number of entries tells how many different operations arrived,
    // however often each was called.
    std::map<std::string, int> calls;

private:
    Status hit(const std::string& name)
    {
        ++calls[name];
        return {};
    }
};

// Puts the proxy between the test and the counting delegate. Reports leave by two ways, as lines
// for the system log and as debug messages, and both are caught here for comparison.
class DKFuseTimeProfilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The level is shared by the whole process. It is kept for TearDown and set to debug,
        // because the report's log messages are read back as debug records.
        m_level = DKLogger::globalLogLevel();
        DKLogger::setGlobalLogLevel(DKLoggerLevelDebug);
        DKLogger::sharedInstance()->addBackend(log);
        // The profiler calls this on its callback queue and not on the test's thread, so the lines
        // are appended under the mutex.
        proxy = DKFuseTimeProfiler::create(delegate, [this](const std::string& line) {
            std::lock_guard lock(m_mutex);
            systemLines.push_back(line);
        });
    }
    void TearDown() override { DKLogger::setGlobalLogLevel(m_level); }

    // Gives the number of measured values for each event of the running period. An empty map means
    // that a new period has begun and nothing has been measured in it.
    std::map<std::string, std::size_t> collected()
    {
        std::map<std::string, std::size_t> counts;
        for (const auto& event : proxy->profiler()->allEvents())
            counts[event->name()] = event->values().size();
        return counts;
    }
    // Fires the profiler's timer and waits until its report on the callback queue has ended (the new period
    // begins last).
    std::string report()
    {
        // The count has to be taken before the timer is fired, or a quick report would be missed.
        // The lock is released before that as well, because the line handler takes the same mutex
        // and could not store its line.
        std::unique_lock lock(m_mutex);
        std::size_t before = systemLines.size();
        lock.unlock();
        std::size_t callbacksBefore = callbackLines();
        proxy->profiler()->timeoutHandler();
        // EXPECT is used because ASSERT returns without a value and would not compile in a
        // function that returns a string.
        EXPECT_TRUE(waitFor([&] {
            std::lock_guard guard(m_mutex);
            return systemLines.size() > before;
        })) << "no report reached the system log";
        lock.lock();
        // After a wait that timed out there is no new line. An empty string is returned then, and
        // not the line of an earlier report.
        std::string line = systemLines.size() > before ? systemLines.back() : std::string();
        lock.unlock();
        // The system line arrives before the report is over. Returning at that point would let the
        // next calls of a test fall into the old period or be lost with it.
        EXPECT_TRUE(waitFor([&] { return callbackLines() > callbacksBefore && collected().empty(); }))
            << "the report did not end with a new period";
        return line;
    }
    std::size_t callbackLines()
    {
        auto messages = debugMessages();
        // Matches the whole message, which is the heading written once per report. The count is
        // signed and is converted to compare with earlier counts.
        return static_cast<std::size_t>(std::count(messages.begin(), messages.end(), "timeProfiler callback:"));
    }
    std::vector<std::string> debugMessages()
    {
        // Flushed first, so that messages the logger may still be holding are counted too.
        DKLogger::sharedInstance()->flush();
        std::vector<std::string> messages;
        for (const auto& record : log->records())
            if (record.level == DKLoggerLevelDebug)
                messages.push_back(record.message);
        return messages;
    }

    std::shared_ptr<RecordingLogBackend> log = std::make_shared<RecordingLogBackend>();
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
    std::shared_ptr<DKFuseTimeProfiler> proxy;
    // Written on the callback queue and read by the test; any access while a report may be running
    // needs m_mutex.
    std::vector<std::string> systemLines;
    std::mutex m_mutex;
    int m_level = 0;
};

// Calls each operation through the proxy, then compares what reached the delegate with what the
// profiler collected. The difference between the two is the set of calls that are passed on
// without being measured.
TEST_F(DKFuseTimeProfilerTest, MeasuresTwelveOperationsAndPassesEveryCallOnUnchanged)
{
    char buffer[8] = {};
    const std::string p = "/Shared/a.txt";
    // Measured.
    EXPECT_EQ(proxy->openFileAtPath(p, 0).error().code, EACCES);
    proxy->releaseFileAtPath(p, nullptr);
    // An error would turn into 0 here and fail the comparison, so no separate check for success is
    // needed.
    EXPECT_EQ(proxy->readFileAtPath(p, nullptr, buffer, 4, 0).value_or(0), 4u);
    EXPECT_EQ(std::string(buffer, 4), "rrrr");
    EXPECT_EQ(proxy->writeFileAtPath(p, nullptr, "ab", 2, 0).value_or(0), 2u);
    EXPECT_EQ(proxy->contentsOfDirectoryAtPath("/Shared")->size(), 2u);
    EXPECT_TRUE(proxy->setAttributes({}, p, nullptr));
    // Called twice on purpose: the event has to collect two values under one name, which the count
    // of 2 below confirms.
    EXPECT_EQ(proxy->attributesOfItemAtPath(p, nullptr)->size, 42u);
    EXPECT_EQ(proxy->attributesOfItemAtPath(p, nullptr)->size, 42u);
    EXPECT_TRUE(proxy->attributesOfFileSystemForPath(p));
    EXPECT_EQ(proxy->extendedAttributesOfItemAtPath(p)->front(), "user.a");
    EXPECT_EQ(proxy->valueOfExtendedAttribute("user.a", p, 0).error().code, ENODATA);
    EXPECT_TRUE(proxy->setExtendedAttribute("user.a", p, "v", 0, FuseXattrOptions::none));
    EXPECT_TRUE(proxy->removeExtendedAttribute("user.a", p));
    // Passed on only.
    EXPECT_TRUE(proxy->moveItemAtPath(p, "/Shared/b.txt", FuseMoveOptions::none));
    EXPECT_EQ(proxy->blockMoveItemAtPath(p, "/Shared/b.txt")->code, -1);
    EXPECT_TRUE(proxy->removeDirectoryAtPath("/Shared/x"));
    // The delegate does not override this one, and the empty default result has to come back as it
    // is.
    EXPECT_FALSE(proxy->removeDirectoryAtPathExtension("/Shared/x").has_value());
    EXPECT_TRUE(proxy->removeItemAtPath(p));
    EXPECT_TRUE(proxy->createDirectoryAtPath("/Shared/y", {}));
    EXPECT_TRUE(proxy->createFileAtPath(p, {}, 0));
    EXPECT_TRUE(proxy->linkItemAtPath(p, "/Shared/c"));
    EXPECT_TRUE(proxy->createSymbolicLinkAtPath("/Shared/l", "t"));
    EXPECT_EQ(proxy->destinationOfSymbolicLinkAtPath("/Shared/l").value_or(""), "target");
    // This is the default for a delegate without preallocation. The proxy must not report success
    // in its place.
    EXPECT_EQ(proxy->preallocateFileAtPath(p, nullptr, 0, 0, 1).error().code, EOPNOTSUPP);

    // Every operation the delegate implements reached it (it keeps the defaults of preallocation and of the
    // folder-removal clean-up).
    EXPECT_EQ(delegate->calls.size(), 21u);
    // A call that fails is measured too: openFileAtPath has its one value although the delegate
    // refused it. Names such as moveItemAtPath must be missing altogether, which comparing the
    // whole map ensures.
    EXPECT_EQ(collected(), (std::map<std::string, std::size_t>{{"attributesOfFileSystemForPath", 1},
                                                               {"attributesOfItemAtPath", 2},
                                                               {"contentsOfDirectoryAtPath", 1},
                                                               {"extendedAttributesOfItemAtPath", 1},
                                                               {"openFileAtPath", 1},
                                                               {"readFileAtPath", 1},
                                                               {"releaseFileAtPath", 1},
                                                               {"removeExtendedAttribute", 1},
                                                               {"setAttributes", 1},
                                                               {"setExtendedAttribute", 1},
                                                               {"valueOfExtendedAttribute", 1},
                                                               {"writeFileAtPath", 1}}));
}

TEST_F(DKFuseTimeProfilerTest, EachReportCoversTheCallsSinceThePreviousOne)
{
    char buffer[4];
    // Three reads and one listing make two events. The results are dropped because just the counts
    // matter here.
    for (int i = 0; i < 3; ++i)
        (void)proxy->readFileAtPath("/a", nullptr, buffer, 1, 0);
    (void)proxy->contentsOfDirectoryAtPath("/");

    std::string line = report();
    EXPECT_TRUE(line.starts_with("Profiler callback: (")) << line;
    // The text is matched up to "average=" and no further, since the measured time differs from
    // run to run.
    EXPECT_NE(line.find("Event: 'readFileAtPath' count=3 average="), std::string::npos) << line;
    EXPECT_NE(line.find("Event: 'contentsOfDirectoryAtPath' count=1 "), std::string::npos) << line;
    auto messages = debugMessages();
    ASSERT_EQ(std::count(messages.begin(), messages.end(), "timeProfiler callback:"), 1);
    // One line for each event and not for each call: four calls give two lines.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](const auto& m) { return m.starts_with("Event: '"); }), 2);
    EXPECT_TRUE(collected().empty());  // a new period

    // A period without calls is still reported, with an empty list. Had the first report not
    // started a new period, the reads would show up here again.
    EXPECT_EQ(report(), "Profiler callback: ()");
    messages = debugMessages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "timeProfiler callback:"), 2);
    // The log holds the messages of both reports. The second added its heading but no event line,
    // so the headings grow to two while the event lines stay at two.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](const auto& m) { return m.starts_with("Event: '"); }), 2);
}

TEST_F(DKFuseTimeProfilerTest, TheMountWrapsTheCloudFileSystemOnlyWhenProfiling)
{
    // Held as the interface type that the mount uses, so that the pointers can be compared
    // directly.
    std::shared_ptr<DKFuseDelegateProtocol> plain = delegate;
    // Without profiling the very same object comes back, so calls take no detour through a proxy.
    EXPECT_EQ(cloudDelegateForMount(plain, false), plain);
    auto wrapped = std::dynamic_pointer_cast<DKFuseTimeProfiler>(cloudDelegateForMount(plain, true));
    ASSERT_TRUE(wrapped);
    // The wrapper has to keep the delegate it was given and not a copy of it.
    EXPECT_EQ(wrapped->originalDelegate(), plain);
}

}  // namespace
