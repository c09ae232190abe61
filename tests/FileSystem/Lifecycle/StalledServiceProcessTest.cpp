// The real daemon over a service that stalls: the fake cloud holds requests longer than the daemon waits,
// or it stops as a stopped server does (it accepts no connection, so no TLS handshake ends, and the open
// ones carry nothing). With the global setting "fileSystemRequestTimeout", a call that needs a held answer
// returns within that time-out, a removal answers at once while its delete is held and the folder stays
// usable, and the file is deleted in the cloud once the service answers again. With the whole service
// stalled, a user's commands in one folder, alone or all at once, each return within one request time-out,
// with the set time-out as with the default one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <future>

#include <gtest/gtest.h>

#include "Common/LaunchContext/OVLaunchContext.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/PropertyList/PropertyList.h"
#include "FileSystem/Metadata/Providers/CFSWebAPI.h"
#include "FileSystem/Metadata/Providers/DKListingDataProvider.h"
#include "FileSystem/Metadata/Providers/DKPermissionDataProvider.h"
#include "tests/FileSystem/Lifecycle/RelayedDaemonProcessFixture.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace daemonprocess;

// Long enough that a call which waited one time-out and one that waited two stay seconds apart from the
// bound between them even on a machine kept busy at twice its processors (which adds seconds to a call).
constexpr auto kRequestTimeout = 10s;
constexpr auto kSlack = 5s;                                // what a call does around the request it waits for
constexpr auto kRequestBound = kRequestTimeout + kSlack;  // one time-out; a call that waited two is 5 s above
constexpr auto kHeldFor = 40s;                             // longer than any call may wait
// A call that is not held answers well within half of what a held one would wait (its request's time-out).
constexpr auto kAtOnce = kRequestTimeout / 2;
static_assert(kRequestBound + 5s <= 2 * kRequestTimeout && kRequestBound < kHeldFor);
// With no setting: the URL session's own 60 s, held longer than two requests in a row would wait.
constexpr auto kDefaultRequestBound = 65s;
constexpr auto kDefaultHeldFor = 150s;

// How the whole service stalls.
enum class Stall {
    holdsEveryRequest,  // the server takes each request and answers it late
    acceptsNothing,     // a stopped server: connections wait unaccepted, open ones carry nothing
};

std::string toString(Stall stall) { return stall == Stall::holdsEveryRequest ? "HoldsEveryRequest" : "AcceptsNothing"; }
void PrintTo(Stall stall, std::ostream* out) { *out << toString(stall); }

// What the drive keeps of the folder when the service stalls.
enum class Folder {
    justListed,       // its listing and the user's rights in it are new
    listedAWhileAgo,  // both are old: the next look-up asks for them again
};

std::string toString(Folder folder) { return folder == Folder::justListed ? "JustListed" : "ListedAWhileAgo"; }
void PrintTo(Folder folder, std::ostream* out) { *out << toString(folder); }

// What a command answered that is no error number: a listing without the folder's names, a read of
// other bytes than the file's.
constexpr int kWrongAnswer = -2;

// A user's command in the folder Docs; its error number (0: done, kWrongAnswer), and the answers it may
// give while the service stalls: what the drive knows (the folder's listing, a missing name, the bytes
// read before), else an input/output error, never an answer that reads as a refused right or a
// missing item.
struct Command {
    const char* name;
    std::function<int(const fs::path& docs)> run;
    std::set<int> answersWhileStalled;
};

std::string describe(int error)
{
    return error == kWrongAnswer ? std::string("a wrong answer") : error == 0 ? std::string("done") : std::strerror(error);
}

int errorOf(int result) { return result == 0 ? 0 : errno; }

std::string nameOf(std::string name)
{
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// Opens and reads a file; its error number (0: done).
int cat(const fs::path& file)
{
    int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0)
        return errno;
    char bytes[4096];
    const int error = ::read(fd, bytes, sizeof bytes) >= 0 ? 0 : errno;
    return ::close(fd) == 0 ? error : errno;
}

// Whether a read may take what the kernel kept of the file, or asks the file system.
enum class Pages { kept, dropped };

// Reads a file whole; its error number (0: its bytes are `expected`, kWrongAnswer: others).
int catExpecting(const fs::path& file, const std::string& expected, Pages pages = Pages::kept)
{
    int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0)
        return errno;
    if (pages == Pages::dropped)
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    std::string bytes(expected.size() + 1, '\0');
    const auto count = ::read(fd, bytes.data(), bytes.size());
    const int error = count >= 0 ? 0 : errno;
    if (::close(fd) != 0)
        return errno;
    if (error)
        return error;
    bytes.resize(static_cast<std::size_t>(count));
    return bytes == expected ? 0 : kWrongAnswer;
}

// `ls -la`: the folder's names, then each name's attributes; its error number (0: done). A name removed
// meanwhile (by another command) is gone, not an error.
int listWithAttributes(const fs::path& folder, std::vector<std::string>& names)
{
    names.clear();
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return errno;
    int error = 0;
    for (;;) {
        errno = 0;
        auto* entry = ::readdir(directory);
        if (!entry) {
            error = errno;
            break;
        }
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.emplace_back(entry->d_name);
    }
    ::closedir(directory);
    if (error)
        return error;
    struct stat status {};
    for (const auto& name : names)
        if (::lstat((folder / name).c_str(), &status) != 0 && errno != ENOENT)
            return errno;
    return 0;
}

// A user's commands in the one folder: a listing with each name's attributes, a copy into it, a
// move, a removal and a new folder in it, a missing name, a file never read before and one read before.
const std::vector<Command>& commands()
{
    static const std::string twoMiB(2 << 20, 'x');
    static const std::vector<Command> all = {
        {"ls -la",
         [](const fs::path& docs) {
             std::vector<std::string> names;
             if (int error = listWithAttributes(docs, names))
                 return error;
             const std::set<std::string> listed(names.begin(), names.end());
             return listed.contains("read.txt") && listed.contains("read-before.txt") && listed.contains("Sub") ? 0 : kWrongAnswer;
         },
         {0}},
        {"cp of 2 MiB",
         [](const fs::path& docs) {
             int fd = ::open((docs / "copy.bin").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
             if (fd < 0)
                 return errno;
             const bool written = ::write(fd, twoMiB.data(), twoMiB.size()) == static_cast<ssize_t>(twoMiB.size());
             const int error = written ? 0 : errno;
             return ::close(fd) == 0 ? error : errno;
         },
         {0, EIO}},
        {"mv a.txt c.txt", [](const fs::path& docs) { return errorOf(::rename((docs / "a.txt").c_str(), (docs / "c.txt").c_str())); },
         {EIO}},
        {"rm b.txt", [](const fs::path& docs) { return errorOf(::unlink((docs / "b.txt").c_str())); }, {0, EIO}},
        {"mkdir New", [](const fs::path& docs) { return errorOf(::mkdir((docs / "New").c_str(), 0755)); }, {EIO}},
        {"stat of a missing name",
         [](const fs::path& docs) {
             struct stat status {};
             return errorOf(::stat((docs / "missing").c_str(), &status));
         },
         {ENOENT}},
        {"cat of a file never read", [](const fs::path& docs) { return catExpecting(docs / "read.txt", "never read before"); },
         {EIO}},
        // Its copy is there; once it was closed a while, its open asks the service for a newer version.
        {"cat of a file read before", [](const fs::path& docs) { return catExpecting(docs / "read-before.txt", "read before"); },
         {0}},
    };
    return all;
}

// A daemon with the settings a user has: no "fileSystemRequestTimeout", so each request waits for the
// URL session's own time-out. It reaches the fake cloud over TLS through a relay that can stop as a
// stopped service does.
class StalledServiceWithDefaultsProcessTest : public RelayedDaemonProcessFixture {
protected:
    void TearDown() override
    {
        if (m_cloud) {
            m_cloud->clearFaults();
            m_cloud->releaseHeldRequests();
        }
        RelayedDaemonProcessFixture::TearDown();
    }
    void hold(const std::string& method, const std::string& path)
    {
        fakecloud::Fault fault;
        fault.method = method;
        fault.path = path;
        fault.holdFor = heldFor;
        m_cloud->addFault(std::move(fault));
    }
    void stall(Stall how)
    {
        if (how == Stall::holdsEveryRequest)
            hold("", "/*");
        else
            m_relay->stop();
    }
    void resume(Stall how)
    {
        if (how == Stall::holdsEveryRequest) {
            m_cloud->clearFaults();
            m_cloud->releaseHeldRequests();
        } else {
            m_relay->resume();
        }
    }
    // Once the service answers again, the folder does too: its listing, and the bytes of a file the stall
    // kept from being read. No try waits for the service; the folder a stalled request marked answers
    // normally at the latest when its mark ends.
    void expectDocsAnswerAgain()
    {
        const auto docs = mountPath() / "Docs";
        int listed = -1;
        int read = -1;
        const bool answered = eventually(
            [&] {
                auto elapsed = timed([&] {
                    listed = commands()[0].run(docs);
                    read = catExpecting(docs / "read.txt", "never read before");
                });
                EXPECT_LT(elapsed, kAtOnce) << "a try waited " << elapsed.count() << " ms";
                return listed == 0 && read == 0;
            },
            std::chrono::duration_cast<std::chrono::milliseconds>(CFSWebAPI::kStalledFolderRetryAfter + kAtOnce));
        EXPECT_TRUE(answered) << "ls answered " << describe(listed) << ", cat " << describe(read) << "\n"
                              << lastLines(allLogs(), 60);
    }
    // The drive in use (Docs listed, with a file whose bytes are the service's only and one read through
    // the mount), then the whole service stalls: at once, or once what the drive keeps of the folder is
    // old, as when the user worked in it a while before (the next look-up asks the service for the
    // folder's listing and rights, the next open of the file read for its version).
    void useDocsThenStall(Stall how, Folder folder)
    {
        writeCloudFile("Docs/read.txt", "never read before");
        writeCloudFile("Docs/read-before.txt", "read before");
        m_cloud->rescan();
        startAndWaitForMount();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(list(mountPath() / "Docs").contains("read.txt"));
        ASSERT_EQ(readFile(mountPath() / "Docs/read-before.txt"), "read before");
        if (folder == Folder::listedAWhileAgo)
            std::this_thread::sleep_for(std::max(DKListingDataProvider::kListingLifetime, DKPermissionDataProvider::kFolderExpiry) + 1s);
        stall(how);
    }
    // The commands in Docs, all at once; each must return within the bound, none waiting for another's
    // request (the kernel takes a move, a new folder and the look-ups in the folder in turn).
    void runAllAtOnce(std::chrono::milliseconds bound)
    {
        const auto docs = mountPath() / "Docs";
        std::vector<std::future<std::pair<int, std::chrono::milliseconds>>> running;
        for (const auto& command : commands())
            running.push_back(std::async(std::launch::async, [&command, docs] {
                int error = -1;
                auto elapsed = timed([&] { error = command.run(docs); });
                return std::make_pair(error, elapsed);
            }));
        for (std::size_t i = 0; i < commands().size(); ++i) {
            auto [error, elapsed] = running[i].get();
            EXPECT_LT(elapsed, bound) << commands()[i].name << " waited " << elapsed.count() << " ms and ended with "
                                      << describe(error) << "\n"
                                      << lastLines(allLogs(), 80);
            EXPECT_TRUE(commands()[i].answersWhileStalled.contains(error))
                << commands()[i].name << " answered " << describe(error) << "\n" << lastLines(allLogs(), 80);
        }
    }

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
                                            {{"fileSystemRequestTimeout", std::chrono::duration<double>(kRequestTimeout).count()}},
                                            PropertyList::Format::xml));
    }
};

// How the connection to the service ends.
enum class Ending {
    refused,      // the server is gone: every connection is refused
    neverAnswers, // the server accepts and never answers
};

std::string toString(Ending ending) { return ending == Ending::refused ? "Refused" : "NeverAnswers"; }
void PrintTo(Ending ending, std::ostream* out) { *out << toString(ending); }

class UnreachableServiceProcessTest : public StalledServiceProcessTest, public ::testing::WithParamInterface<Ending> {
protected:
    void endConnection(Ending ending)
    {
        if (ending == Ending::refused)
            m_relay.reset();  // its port closes with it
        else
            m_relay->stop();
    }
};

class AllAtOnceProcessTest : public StalledServiceProcessTest, public ::testing::WithParamInterface<std::tuple<Stall, Folder>> {};
class AllAtOnceWithDefaultsProcessTest : public StalledServiceWithDefaultsProcessTest,
                                         public ::testing::WithParamInterface<Stall> {};
class AloneProcessTest : public StalledServiceProcessTest,
                         public ::testing::WithParamInterface<std::tuple<Stall, std::size_t>> {};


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


// A folder the drive named but never listed, once the service cannot be reached: its listing and the
// names in it answer an error, never an empty folder whose files are missing (a copy or a mirror would
// act on that); the folder whose listing the drive stored still answers from it.
TEST_P(UnreachableServiceProcessTest, AFolderNeverListedAnswersAnErrorNotAnEmptyFolder)
{
    fs::create_directories(m_base / "cloud/Documents/Fresh9");
    writeCloudFile("Documents/Fresh9/a.txt", "fresh");
    writeCloudFile("Documents/listed.txt", "listed");
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const auto documents = mountPath() / "Documents";
    ASSERT_EQ(list(documents), (std::set<std::string>{"Fresh9", "listed.txt"}));
    endConnection(GetParam());

    std::vector<std::string> names;
    int listed = -1;
    auto elapsed = timed([&] { listed = listWithAttributes(documents / "Fresh9", names); });
    EXPECT_EQ(listed, EIO) << "ls -la answered " << names.size() << " names and " << std::strerror(listed) << "\n"
                           << lastLines(allLogs(), 60);
    EXPECT_LT(elapsed, kRequestBound) << "ls -la waited " << elapsed.count() << " ms";
    int read = -1;
    elapsed = timed([&] { read = cat(documents / "Fresh9/a.txt"); });
    EXPECT_EQ(read, EIO) << std::strerror(read);
    EXPECT_LT(elapsed, kRequestBound) << "cat waited " << elapsed.count() << " ms";
    EXPECT_EQ(list(documents), (std::set<std::string>{"Fresh9", "listed.txt"}));
}

// A folder the service did not answer about is asked nothing more for a moment, but only until the
// service answers a request about it: a read that timed out marked Docs, and a new folder's creation in
// it, sent before, is answered after that; a file in the folder is then read at once.
TEST_F(StalledServiceProcessTest, AFolderIsAskedAgainOnceTheServiceAnsweredAboutIt)
{
    writeCloudFile("Docs/slow.txt", "slow bytes");
    writeCloudFile("Docs/other.txt", "other bytes");
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const auto docs = mountPath() / "Docs";
    ASSERT_TRUE(list(docs).contains("other.txt"));
    hold("GET", "/api/v1/fs-content/Docs/slow.txt");
    auto slowRead = std::async(std::launch::async, [&] { return catExpecting(docs / "slow.txt", "slow bytes"); });
    ASSERT_TRUE(eventually([&] { return !m_cloud->heldRequests().empty(); }, kRequestTimeout / 2)) << lastLines(allLogs(), 40);
    const auto readHeld = std::chrono::steady_clock::now();
    // The creation is held too and answered only once the read's time-out marked Docs. Sent halfway
    // through the read's wait, it is sent long before that mark and its own time-out ends long after it.
    hold("POST", "/rest/public/1.0/fsi/contents");
    std::this_thread::sleep_until(readHeld + kRequestTimeout / 2);
    auto creation = std::async(std::launch::async, [&] { return errorOf(::mkdir((docs / "New").c_str(), 0755)); });
    const auto creationHeld = [&] {
        auto held = m_cloud->heldRequests();
        return std::any_of(held.begin(), held.end(), [](const auto& request) { return request.method == "POST"; });
    };
    ASSERT_TRUE(eventually(creationHeld, kRequestTimeout / 4)) << lastLines(allLogs(), 40);
    ASSERT_EQ(slowRead.wait_for(0s), std::future_status::timeout) << "the creation went out after the read's time-out";
    EXPECT_EQ(slowRead.get(), EIO);
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();
    const int created = creation.get();
    EXPECT_EQ(created, 0) << std::strerror(created);

    int read = -1;
    auto elapsed = timed([&] { read = catExpecting(docs / "other.txt", "other bytes"); });
    EXPECT_EQ(read, 0) << describe(read) << "\n" << lastLines(allLogs(), 60);
    EXPECT_LT(elapsed, kAtOnce) << "cat waited " << elapsed.count() << " ms";
}

// A file whose bytes the chunk cache holds (its range was read; its whole download failed, so it has no
// cache copy) is read from there while its folder is marked stalled: nothing waits for the service.
TEST_F(StalledServiceProcessTest, BytesInTheChunkCacheAreReadWhileTheFolderStalls)
{
    writeCloudFile("Docs/slow.txt", "slow bytes");
    writeCloudFile("Docs/chunked.txt", "chunked bytes");
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const auto docs = mountPath() / "Docs";
    ASSERT_TRUE(list(docs).contains("chunked.txt"));
    fakecloud::Fault ranges;  // its range requests are served as usual
    ranges.method = "GET";
    ranges.path = "/api/v1/fs-content/Docs/chunked.txt";
    ranges.requestHeaders = {{"Range", "bytes=0-65535"}};
    m_cloud->addFault(ranges);
    fakecloud::Fault wholeDownloads = ranges;  // its whole downloads fail
    wholeDownloads.requestHeaders.clear();
    wholeDownloads.status = 500;
    m_cloud->addFault(wholeDownloads);
    ASSERT_EQ(catExpecting(docs / "chunked.txt", "chunked bytes"), 0);

    hold("GET", "/api/v1/fs-content/Docs/slow.txt");
    EXPECT_EQ(catExpecting(docs / "slow.txt", "slow bytes"), EIO);  // Docs is marked now
    int read = -1;
    auto elapsed = timed([&] { read = catExpecting(docs / "chunked.txt", "chunked bytes", Pages::dropped); });
    EXPECT_EQ(read, 0) << describe(read) << "\n" << lastLines(allLogs(), 60);
    EXPECT_LT(elapsed, kAtOnce) << "cat waited " << elapsed.count() << " ms";
}

// A user's commands in one folder, all at once, while the whole service stalls: the first call that asks
// about the folder waits one request time-out, and those the kernel queued behind it on the folder's
// lock ask nothing more of it and answer from what is known, or fail at once.
TEST_P(AllAtOnceProcessTest, EachCommandInOneFolderReturnsWithinTheTimeOut)
{
    const auto& [how, folder] = GetParam();
    useDocsThenStall(how, folder);
    ASSERT_FALSE(HasFatalFailure());
    runAllAtOnce(kRequestBound);
    resume(how);
    expectDocsAnswerAgain();
}

// Each command alone in the folder, on the stalled service: one request time-out at most (a file never
// read is opened and then read: two calls of the kernel, which together wait one time-out).
TEST_P(AloneProcessTest, ReturnsWithinTheTimeOut)
{
    const auto& [how, index] = GetParam();
    useDocsThenStall(how, Folder::listedAWhileAgo);
    ASSERT_FALSE(HasFatalFailure());
    const auto& command = commands()[index];
    int error = -1;
    auto elapsed = timed([&] { error = command.run(mountPath() / "Docs"); });
    EXPECT_LT(elapsed, kRequestBound) << command.name << " waited " << elapsed.count() << " ms and ended with "
                                      << describe(error) << "\n"
                                      << lastLines(allLogs(), 80);
    EXPECT_TRUE(command.answersWhileStalled.contains(error)) << command.name << " answered " << describe(error) << "\n"
                                                             << lastLines(allLogs(), 80);
}

// With the default settings each request may wait a minute: a call that asked again, or one request after
// another, would take several minutes (it took 215 s before, and 120 s in one folder of a stopped
// service); each returns within one request's time-out.
TEST_P(AllAtOnceWithDefaultsProcessTest, EachCommandInOneFolderReturnsWithinOneRequestTimeOut)
{
    heldFor = kDefaultHeldFor;
    useDocsThenStall(GetParam(), Folder::listedAWhileAgo);
    ASSERT_FALSE(HasFatalFailure());
    runAllAtOnce(kDefaultRequestBound);
}

INSTANTIATE_TEST_SUITE_P(WholeService, UnreachableServiceProcessTest, ::testing::Values(Ending::refused, Ending::neverAnswers),
                         [](const auto& info) { return toString(info.param); });
INSTANTIATE_TEST_SUITE_P(WholeService, AllAtOnceProcessTest,
                         ::testing::Combine(::testing::Values(Stall::holdsEveryRequest, Stall::acceptsNothing),
                                            ::testing::Values(Folder::justListed, Folder::listedAWhileAgo)),
                         [](const auto& info) {
                             return toString(std::get<0>(info.param)) + "_" + toString(std::get<1>(info.param));
                         });
INSTANTIATE_TEST_SUITE_P(WholeService, AllAtOnceWithDefaultsProcessTest,
                         ::testing::Values(Stall::holdsEveryRequest, Stall::acceptsNothing),
                         [](const auto& info) { return toString(info.param); });
INSTANTIATE_TEST_SUITE_P(WholeService, AloneProcessTest,
                         ::testing::Combine(::testing::Values(Stall::holdsEveryRequest, Stall::acceptsNothing),
                                            ::testing::Range<std::size_t>(0, commands().size())),
                         [](const auto& info) {
                             return toString(std::get<0>(info.param)) + "_" + nameOf(commands()[std::get<1>(info.param)].name);
                         });
