// The real daemon in a network namespace of the test's own, whose one interface loses its only address as
// a laptop off its network does, with one folder kept for offline access two levels down ("/Docs/Sub"):
// what each folder lists and what answers agree while the connection monitor reports no network, the
// offline folder reads and writes, and once the address is back every folder lists and answers again. A
// file outside the offline folders that is open keeps answering its reads (bytes, or EIO) when the drive
// turns offline or the cloud drops the connection mid-download. A folder on the way to an offline folder
// that the stored listing of its parent lacks answers from its local copy, with no network or no cloud.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace daemonprocess;
using Names = std::set<std::string>;

// The namespace's one interface (a pair of linked ends, both up) and its only address, global in scope:
// the interface table then shows a network. The fake cloud and the application answer on loopback and
// through files, which stay.
constexpr const char* kAddress = "10.77.0.1/24";
constexpr const char* kInterface = "orv0";

class NoNetworkProcessTest : public DaemonProcessFixture {
protected:
    void SetUp() override
    {
        // The process runs alone in the namespace: every thread and program started after this joins it.
        if (::unshare(CLONE_NEWNET) != 0)
            GTEST_SKIP() << "needs a network namespace (root): " << std::strerror(errno);
        ASSERT_TRUE(run("ip link set lo up"));
        ASSERT_TRUE(run(std::string("ip link add ") + kInterface + " type veth peer name orv1"));
        ASSERT_TRUE(run(std::string("ip link set ") + kInterface + " up && ip link set orv1 up"));
        ASSERT_TRUE(setAddress(true));
        DaemonProcessFixture::SetUp();
        if (HasFatalFailure())
            return;
        fs::create_directories(m_base / "cloud/Photos");
        writeCloudFile("Docs/Sub/deep.txt", "deep");
        writeCloudFile("Photos/p.txt", "photo");
        m_cloud->rescan();
    }

    void TearDown() override
    {
        if (!m_base.empty())  // the fixture was set up
            DaemonProcessFixture::TearDown();
    }

    static bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
    static bool setAddress(bool present)
    {
        return run(std::string("ip addr ") + (present ? "add " : "del ") + kAddress + " dev " + kInterface);
    }

    // The drive's sync folder below the daemon's data folder; empty when there is none.
    fs::path syncRoot() const
    {
        for (const auto& entry : entriesBelow(m_base / "data")) {
            std::error_code code;
            if (entry.is_directory(code) && entry.path().filename() == kDriveId && entry.path().parent_path().filename() == ".Sync")
                return entry.path();
        }
        return {};
    }

    // 0, or the error number of stat() of the item.
    // The listed names of the folder that do not answer stat(), with their error.
    std::string unanswered(const std::string& folder, const Names& names) const
    {
        std::string out;
        for (const auto& name : names)
            if (int error = statError(mountPath() / folder / name))
                out += folder + "/" + name + ": " + std::strerror(error) + "; ";
        return out;
    }
    // Waits (bounded) until the folder of the mount lists `expected`, then checks that every listed name
    // answers.
    void expectListing(const std::string& folder, const Names& expected)
    {
        Names listed;
        EXPECT_TRUE(eventually([&] {
            listed = list(mountPath() / folder);
            return listed == expected;
        })) << "/" << folder << " lists " << testing::PrintToString(listed) << "\n" << linesOf(allLogs(), "Network");
        EXPECT_EQ(unanswered(folder, listed), "");
    }
};

}  // namespace

// The user's case: the drive used online, a folder kept offline, then the network goes. `ls -la` of the
// top folder listed every stored name, each answering "No such file or directory"; now the top folder and
// the folder on the way list the way to the offline folder only, which lists and keeps its own files.
TEST_F(NoNetworkProcessTest, ListsOnlyTheWayToTheOfflineFolderWithNoNetworkAndEverythingWhenItReturns)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const Names top{"Docs", "Photos", "top.bin"};
    const Names docs{"Sub", "a.txt", "b.txt"};
    expectListing("", top);
    expectListing("Docs", docs);
    expectListing("Photos", {"p.txt"});

    const auto sync = syncRoot();
    ASSERT_FALSE(sync.empty()) << "no .Sync folder for the drive";
    fs::create_directories(sync / "Docs/Sub");
    { std::ofstream(sync / "Docs/Sub/deep.txt") << "deep"; }
    m_application->publish("offline_subscribedPathsUpdated",
                           {{"driveId", kDriveId},
                            {"subscribedPaths", nlohmann::json::array({nlohmann::json{{"path", "/Docs/Sub"}, {"status", 1}}})}});
    expectListing("Docs/Sub", {"deep.txt"});

    ASSERT_TRUE(setAddress(false));
    expectListing("", {"Docs"});
    expectListing("Docs", {"Sub"});
    expectListing("Docs/Sub", {"deep.txt"});
    // Outside the offline folder nothing shows, nor answers.
    for (const char* hidden : {"Photos", "Photos/p.txt", "top.bin", "Docs/a.txt"})
        EXPECT_TRUE(eventually([&] { return statError(mountPath() / hidden) == ENOENT; }))
            << hidden << ": " << std::strerror(statError(mountPath() / hidden));
    // The offline folder reads and writes.
    EXPECT_EQ(readFile(mountPath() / "Docs/Sub/deep.txt"), "deep");
    { std::ofstream(mountPath() / "Docs/Sub/offline.txt") << "written offline"; }
    EXPECT_EQ(readFile(mountPath() / "Docs/Sub/offline.txt"), "written offline");
    expectListing("Docs/Sub", {"deep.txt", "offline.txt"});

    ASSERT_TRUE(setAddress(true));
    expectListing("", top);
    expectListing("Docs", docs);
    expectListing("Photos", {"p.txt"});
    EXPECT_EQ(readFile(mountPath() / "Photos/p.txt"), "photo");
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << lastLines(allLogs(), 40);
}

namespace {

// How a read of a file outside the offline folders loses its download: the drive turned offline by the
// address going (the cloud still answers, slowly, on loopback), or the cloud dropping the connection.
enum class ReadCut { networkGone, connectionDropped };

void PrintTo(ReadCut cut, std::ostream* out) { *out << (cut == ReadCut::networkGone ? "the network gone" : "the connection dropped"); }

class NoNetworkCutReadProcessTest : public NoNetworkProcessTest, public testing::WithParamInterface<ReadCut> {
protected:
    static constexpr std::size_t kReadSize = 32 << 10;  // as sha1sum reads
    static constexpr const char* kCloudPath = "/api/v1/fs-content/Big/large.bin";

    // What the reader saw: bytes read, and the error of the read that failed (it stops there, as sha1sum).
    struct Reader {
        std::atomic<std::size_t> bytes{0};
        std::atomic<bool> done{false};
        std::atomic<int> error{0};
        std::string contents;
    };
    void read(Reader& reader) const
    {
        const int fd = ::open((mountPath() / "Big/large.bin").c_str(), O_RDONLY);
        if (fd < 0) {
            reader.error = errno;
            reader.done = true;
            return;
        }
        std::string buffer(kReadSize, '\0');
        for (;;) {
            const auto count = ::read(fd, buffer.data(), buffer.size());
            if (count < 0) {
                reader.error = errno;
                break;
            }
            if (count == 0)
                break;
            reader.contents.append(buffer.data(), static_cast<std::size_t>(count));
            reader.bytes += static_cast<std::size_t>(count);
        }
        ::close(fd);
        reader.done = true;
    }
};

// 4 MiB of varied bytes: with slow answers its reads take seconds.
std::string largeContents()
{
    std::string contents(4 << 20, '\0');
    for (std::size_t index = 0; index < contents.size(); ++index)
        contents[index] = static_cast<char>((index * 7919) % 251);
    return contents;
}

}  // namespace

// The user's case: a large file outside the offline folders read by sha1sum while the cloud answers slowly,
// the address removed two seconds in. After 128 reads of 32 KiB a read answered ENOENT ("No such file or
// directory" for a file sha1sum held open), with nothing in the log; read(2) has no such error.
TEST_P(NoNetworkCutReadProcessTest, EachReadOfAnOpenFileAnswersBytesOrAnIOErrorWhenItsDownloadIsCut)
{
    fs::create_directories(m_base / "cloud/Big");
    const std::string contents = largeContents();
    writeCloudFile("Big/large.bin", contents);
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(list(mountPath() / "Big").contains("large.bin"));
    // The whole file's background download sends a little and stalls; every range answers slowly, so the
    // reads go on well past the kernel's attribute time-out after the cut.
    fakecloud::Fault stalledWholeFile;
    stalledWholeFile.method = "GET";
    stalledWholeFile.path = kCloudPath;
    stalledWholeFile.requestHeaders = {{"X-Orvane-Service-Event", "full-download-in-background"}};
    stalledWholeFile.holdAfterBytes = 16 << 10;
    m_cloud->addFault(stalledWholeFile);
    fakecloud::Fault slowRanges;
    slowRanges.method = "GET";
    slowRanges.path = kCloudPath;
    slowRanges.delay = 150ms;
    m_cloud->addFault(slowRanges);

    Reader reader;
    std::thread reading([&] { read(reader); });
    const bool started = eventually([&] { return reader.bytes >= 256u << 10 || reader.done; });
    if (GetParam() == ReadCut::networkGone) {
        ASSERT_TRUE(setAddress(false));
        // The drive is offline once what lies outside the offline folders is gone.
        EXPECT_TRUE(eventually([&] { return statError(mountPath() / "Photos") == ENOENT; }));
    } else {
        m_cloud->clearFaults();
        fakecloud::Fault dropped;
        dropped.method = "GET";
        dropped.path = kCloudPath;
        dropped.dropConnection = true;
        m_cloud->addFault(dropped);
    }
    const bool ended = eventually([&] { return reader.done.load(); }, 4 * kWait);
    if (!ended)
        stopChild();  // the read waits no more
    reading.join();
    EXPECT_TRUE(started) << "the first reads did not come";
    EXPECT_TRUE(ended) << "the reads did not end";
    EXPECT_NE(reader.error, ENOENT) << "after " << reader.bytes << " bytes\n" << linesOf(allLogs(), "large.bin");
    if (reader.error) {
        EXPECT_EQ(reader.error, EIO) << std::strerror(reader.error) << " after " << reader.bytes << " bytes";
        // A read that found no bytes tells why in the log.
        EXPECT_NE(linesOf(allLogs(), "Reading file at path error"), "");
    } else {
        EXPECT_TRUE(reader.contents == contents) << "read " << reader.contents.size() << " bytes";
    }
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << lastLines(allLogs(), 40);
}

INSTANTIATE_TEST_SUITE_P(Cuts, NoNetworkCutReadProcessTest, testing::Values(ReadCut::networkGone, ReadCut::connectionDropped),
                         [](const testing::TestParamInfo<ReadCut>& info) {
                             return info.param == ReadCut::networkGone ? "NetworkGone" : "ConnectionDropped";
                         });

namespace {

// How the cloud goes after the offline folder was synced: the network at once or a little later (the
// user's tries were 0, 5 and 20 s after the sync), or the cloud ended with the network up.
struct WayCut {
    const char* name;
    bool cloudEnded;
    std::chrono::milliseconds after;
};

void PrintTo(const WayCut& cut, std::ostream* out) { *out << cut.name; }

class NoNetworkUnlistedWayProcessTest : public NoNetworkProcessTest, public testing::WithParamInterface<WayCut> {};

}  // namespace

// The user's case: /Docs listed, then the cloud gained /Docs/T1/Inner/Off, marked for offline use and synced
// without the drive listing /Docs again, then the network went (or the cloud ended). `ls -la Docs` listed
// T1 as "?????????", and stat T1 and cat T1/Inner/Off/f.txt answered "No such file or directory" although
// the folder's copies were on disk.
TEST_P(NoNetworkUnlistedWayProcessTest, TheWayToAnOfflineFolderTheStoredListingLacksAnswersAndItsFileReads)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    expectListing("Docs", {"Sub", "a.txt", "b.txt"});

    fs::create_directories(m_base / "cloud/Docs/T1/Inner/Off");
    writeCloudFile("Docs/T1/Inner/Off/f.txt", "offline file");
    m_cloud->rescan();
    // The sync engine's copy, then the folder marked synced.
    const auto sync = syncRoot();
    ASSERT_FALSE(sync.empty()) << "no .Sync folder for the drive";
    fs::create_directories(sync / "Docs/T1/Inner/Off");
    { std::ofstream(sync / "Docs/T1/Inner/Off/f.txt") << "offline file"; }
    m_application->publish(
        "offline_subscribedPathsUpdated",
        {{"driveId", kDriveId},
         {"subscribedPaths", nlohmann::json::array({nlohmann::json{{"path", "/Docs/T1/Inner/Off"}, {"status", 1}}})}});
    std::this_thread::sleep_for(GetParam().after);  // the user's pause before the network went
    if (GetParam().cloudEnded)
        m_cloud.reset();
    else
        ASSERT_TRUE(setAddress(false));

    // Every name on the way answers, and the file reads; the subscription arrives on its own time.
    std::string failing;
    const bool answered = eventually([&] {
        failing.clear();
        for (const char* way : {"Docs/T1", "Docs/T1/Inner", "Docs/T1/Inner/Off", "Docs/T1/Inner/Off/f.txt"})
            if (int error = statError(mountPath() / way))
                failing += std::string(way) + ": " + std::strerror(error) + "; ";
        if (failing.empty() && readFile(mountPath() / "Docs/T1/Inner/Off/f.txt") != "offline file")
            failing = "f.txt does not read";
        return failing.empty();
    });
    EXPECT_TRUE(answered) << failing << "\n" << linesOf(allLogs(), "T1");
    for (const char* folder : {"", "Docs", "Docs/T1", "Docs/T1/Inner", "Docs/T1/Inner/Off"}) {
        const auto listed = list(mountPath() / folder);
        EXPECT_EQ(unanswered(folder, listed), "") << "/" << folder << " lists " << testing::PrintToString(listed);
    }
    if (!GetParam().cloudEnded) {
        EXPECT_TRUE(list(mountPath() / "Docs").contains("T1"));
        EXPECT_EQ(list(mountPath() / "Docs/T1/Inner/Off"), Names{"f.txt"});
    }
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << lastLines(allLogs(), 40);
}

INSTANTIATE_TEST_SUITE_P(Cuts, NoNetworkUnlistedWayProcessTest,
                         testing::Values(WayCut{"NetworkGoneAtOnce", false, 0ms}, WayCut{"NetworkGoneAfterAWhile", false, 3s},
                                         WayCut{"CloudEnded", true, 0ms}),
                         [](const testing::TestParamInfo<WayCut>& info) { return std::string(info.param.name); });
