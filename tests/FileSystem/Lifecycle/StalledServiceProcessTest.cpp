// The real daemon over a service that stalls (the fake cloud holds requests longer than the daemon waits):
// with the global setting "fileSystemRequestTimeout", a call that needs a held answer returns within that
// time-out, a removal answers at once while its delete is held and the folder stays usable, and the file
// is deleted in the cloud once the service answers again. With the whole service stalled, a user's
// commands in a folder, all at once, each return within the time-out.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

#include <gtest/gtest.h>

#include "Common/LaunchContext/OVLaunchContext.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/PropertyList/PropertyList.h"
#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"

namespace {

using namespace daemonprocess;

constexpr double kRequestTimeoutSeconds = 2;
constexpr auto kHeldFor = 8s;                // longer than any call may wait
constexpr auto kRequestBound = 3500ms;       // the time-out and what the call does around it
constexpr auto kAtOnce = 1000ms;
// With no setting: the URL session's own 60 s, held longer than two requests in a row would wait.
constexpr auto kDefaultRequestBound = 65s;
constexpr auto kDefaultHeldFor = 150s;

template <typename Call>
std::chrono::milliseconds timed(Call&& call)
{
    auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// A daemon with the settings a user has: no "fileSystemRequestTimeout", so each request waits for the
// URL session's own time-out.
class StalledServiceWithDefaultsProcessTest : public DaemonProcessFixture {
protected:
    void TearDown() override
    {
        if (m_cloud) {
            m_cloud->clearFaults();
            m_cloud->releaseHeldRequests();
        }
        DaemonProcessFixture::TearDown();
    }
    void hold(const std::string& method, const std::string& path)
    {
        fakecloud::Fault fault;
        fault.method = method;
        fault.path = path;
        fault.holdFor = heldFor;
        m_cloud->addFault(std::move(fault));
    }
    // The whole service stalls (as when it is stopped): a user's commands in a folder in use, all at once;
    // each must return within the bound, none waiting for another's request.
    void runCommandsInAFolderWhileTheWholeServiceStalls(std::chrono::milliseconds bound);

    std::chrono::milliseconds heldFor = kHeldFor;
};

// The same daemon with a short "fileSystemRequestTimeout" in its global settings, so that each case is quick.
class StalledServiceProcessTest : public StalledServiceWithDefaultsProcessTest {
protected:
    void SetUp() override
    {
        StalledServiceWithDefaultsProcessTest::SetUp();
        if (HasFatalFailure())
            return;
        // The daemon's global settings, in its support folder.
        auto support = m_base / "data" / ApplicationSupportPaths::kFolderName / ApplicationSupportPaths::kSupportFolderName;
        fs::create_directories(support);
        ASSERT_TRUE(PropertyList::writeFile(support / OVLaunchContext::kExternalPreferencesFileName,
                                            {{"fileSystemRequestTimeout", kRequestTimeoutSeconds}},
                                            PropertyList::Format::xml));
    }
};

}  // namespace

TEST_F(StalledServiceProcessTest, CallsReturnWithinTheSetTimeOutAndARemovalNeverHoldsItsFolder)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(list(mountPath() / "Docs").contains("a.txt"));

    // A name in a folder never listed: the lookup waits for the held listing, no longer than the time-out.
    hold("GET", "/api/v1/fs/Docs/Sub");
    struct stat status {};
    int found = 0;
    auto elapsed = timed([&] { found = ::stat((mountPath() / "Docs/Sub/missing").c_str(), &status); });
    EXPECT_NE(found, 0);
    EXPECT_LT(elapsed, kRequestBound) << "a lookup waited " << elapsed.count() << " ms";

    // The delete is held: the removal answers at once, the folder's other names too.
    hold("DELETE", "/api/v1/fs/Docs/a.txt");
    int removed = -1;
    EXPECT_LT(timed([&] { removed = ::unlink((mountPath() / "Docs/a.txt").c_str()); }), kAtOnce);
    EXPECT_EQ(removed, 0) << errno;
    ASSERT_TRUE(eventually([&] { return !m_cloud->heldRequests().empty(); }, 10s)) << lastLines(allLogs(), 40);
    std::set<std::string> names;
    EXPECT_LT(timed([&] { names = list(mountPath() / "Docs"); }), kAtOnce);
    EXPECT_FALSE(names.contains("a.txt"));
    EXPECT_TRUE(names.contains("b.txt"));
    EXPECT_LT(timed([&] { EXPECT_EQ(::mkdir((mountPath() / "Docs/Other").c_str(), 0755), 0) << errno; }), kAtOnce);

    // The service answers again: the delete completes.
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();
    EXPECT_TRUE(eventually([&] { return !fs::exists(m_base / "cloud/Docs/a.txt"); }))
        << lastLines(allLogs(), 40);
    EXPECT_TRUE(fs::is_directory(m_base / "cloud/Docs/Other"));
}

void StalledServiceWithDefaultsProcessTest::runCommandsInAFolderWhileTheWholeServiceStalls(std::chrono::milliseconds bound)
{
    writeCloudFile("Docs/read.txt", "never read before");  // its bytes are the service's only
    fs::create_directories(m_base / "cloud/Moves");
    writeCloudFile("Moves/a.txt", "moved");
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(list(mountPath() / "Docs").contains("a.txt"));
    ASSERT_TRUE(list(mountPath() / "Moves").contains("a.txt"));
    (void)list(mountPath() / "Docs" / "Sub");  // known before the stall, as the other folders
    hold("", "/*");

    const auto docs = mountPath() / "Docs";
    const auto moves = mountPath() / "Moves";
    const std::string twoMiB(2 << 20, 'x');
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"ls -la Docs",
         [&] {
             struct stat status {};
             for (const auto& name : list(docs))
                 (void)::lstat((docs / name).c_str(), &status);
         }},
        {"cp of 2 MiB", [&] { std::ofstream(docs / "copy.bin", std::ios::binary) << twoMiB; }},
        // The move and the new folder ask the cloud while the kernel holds their folder for them: each in a
        // folder of its own, so that neither waits for the other's request before its own, nor the
        // listing's look-ups for theirs (the kernel's turn, not the daemon's).
        {"mv a.txt c.txt", [&] { (void)::rename((moves / "a.txt").c_str(), (moves / "c.txt").c_str()); }},
        {"rm b.txt", [&] { (void)::unlink((docs / "b.txt").c_str()); }},
        {"mkdir New", [&] { (void)::mkdir((docs / "Sub" / "New").c_str(), 0755); }},
        {"stat of a missing name",
         [&] {
             struct stat status {};
             (void)::stat((docs / "missing").c_str(), &status);
         }},
        {"cat read.txt",
         [&] {
             int fd = ::open((docs / "read.txt").c_str(), O_RDONLY);
             if (fd < 0)
                 return;
             char bytes[4096];
             (void)::read(fd, bytes, sizeof bytes);
             ::close(fd);
         }},
    };
    std::vector<std::future<std::chrono::milliseconds>> running;
    for (const auto& [name, command] : commands)
        running.push_back(std::async(std::launch::async, [&command] { return timed(command); }));
    for (std::size_t i = 0; i < commands.size(); ++i) {
        auto elapsed = running[i].get();
        EXPECT_LT(elapsed, bound) << commands[i].first << " waited " << elapsed.count() << " ms\n" << lastLines(allLogs(), 60);
    }
}

TEST_F(StalledServiceProcessTest, EachCommandInAFolderReturnsWithinTheTimeOutWhileTheWholeServiceStalls)
{
    runCommandsInAFolderWhileTheWholeServiceStalls(kRequestBound);
}

// With the default settings each request may wait a minute: a call that asked again, or one request after
// another, would take several minutes (it took 215 s before); each returns within one request's time-out.
TEST_F(StalledServiceWithDefaultsProcessTest, EachCommandInAFolderReturnsWithinOneRequestTimeOutWhileTheWholeServiceStalls)
{
    heldFor = kDefaultHeldFor;
    runCommandsInAFolderWhileTheWholeServiceStalls(kDefaultRequestBound);
}
