// Reads through a real mount of the daemon over the fake cloud: a file whose bytes changed in the cloud is
// read in its new version once the listing shows it (no cache copy, chunk or kernel page of the old one
// answers), or at its next open after it was closed a while, a file larger than the disk of the
// application-support folder leaves that disk with room once it is read, cloud names with control
// characters are read as any other and keep the general-actions log one action a line, and a file never
// read shows the attributes of its type's sample.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <tuple>
#include <thread>

#include <gtest/gtest.h>

#include "FileSystem/ReadPath/Cache/DKFileSynchronizationTimeProvider.h"
#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/support/FilesBelow.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace daemonprocess;

std::string patterned(size_t size, char seed)
{
    std::string contents(size, '\0');
    for (size_t index = 0; index < size; ++index)
        contents[index] = static_cast<char>(seed + (index * 31 + index / 4096) % 23);
    return contents;
}

class MountReadsProcessTest : public DaemonProcessFixture {
protected:
    // The version the daemon's metadata database holds for the cloud path: entry id, size and modification
    // date (seconds); none when it holds none.
    std::optional<std::tuple<std::string, std::int64_t, std::int64_t>> storedVersion(const std::string& cloudPath) const
    {
        const auto path = metadataDatabase();
        if (path.empty())
            return std::nullopt;
        auto database = SQLiteDatabase::open(path.string(), 0x1 /* read-only */);
        if (!database)
            return std::nullopt;
        auto statement = (*database)->prepare("SELECT ItemID, Size, ModificationDate FROM FileSystemItems WHERE Path = ?");
        if (!statement || !(*statement)->bind(std::optional<std::string>(cloudPath)))
            return std::nullopt;
        auto rows = (*statement)->rows<std::tuple<std::string, std::int64_t, std::int64_t>>([](sqlite3_stmt* row) {
            return std::make_tuple(SQLiteStatement::text(row, 0).value_or(""), SQLiteStatement::integer(row, 1).value_or(-1),
                                   SQLiteStatement::integer(row, 2).value_or(-1));
        });
        if (!rows || rows->empty())
            return std::nullopt;
        return rows->front();
    }
    // The drive's cache copy of a cloud path ("" while there is none).
    std::string cacheCopy(const std::string& relative) const
    {
        for (const auto& file : filesBelow(m_base / "data"))
            if (file.string().ends_with("/" + relative) && file.string().find("/.Cache/") != std::string::npos &&
                file.string().find("Cache/.") == std::string::npos)
                return readFile(file);
        return {};
    }
};

}  // namespace

TEST_F(MountReadsProcessTest, AFileChangedInTheCloudIsReadInItsNewVersionOnceTheListingShowsIt)
{
    struct Case {
        const char* file;
        std::string before;
        std::string after;
        bool sameDate;     // the cloud keeps the modification date
        bool sameEntryId;  // the cloud keeps the entry id (bytes changed in place): size or date tells
    };
    const std::vector<Case> cases{
        {"Docs/longer.txt", "old bytes", "new and longer bytes", false, false},
        {"Docs/dated.txt", "old bytes", "NEW BYTES", false, false},
        {"Docs/undated.txt", "old bytes", "NEW BYTES", true, false},
        // Read in several requests: the reads after the first one too.
        {"Docs/large.bin", patterned(600 * 1024, 'a'), patterned(600 * 1024, 'A'), true, false},
        {"Docs/resized.txt", "old bytes", "new and longer bytes", true, true},
        {"Docs/redated.txt", "old bytes", "NEW BYTES", false, true},
        {"Docs/large-in-place.bin", patterned(600 * 1024, 'b'), patterned(600 * 1024, 'B'), false, true},
    };
    for (const auto& test : cases)
        writeCloudFile(test.file, test.before);
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    std::map<std::string, std::string> entryIds;
    for (const auto& test : cases) {
        ASSERT_EQ(readFile(mountPath() / test.file), test.before) << test.file;
        // The finished download is the cache copy: the old version is cached in every place it can be.
        ASSERT_TRUE(eventually([&] { return cacheCopy(test.file) == test.before; })) << test.file;
        entryIds[test.file] = m_cloud->entryIdOf(std::string("/") + test.file).value_or("");
    }

    // A file released a moment ago may still be on its way to upload: its local copy stays that long
    // whatever the cloud says. The changes come after that time, which no event tells of.
    std::this_thread::sleep_for(DKFileSynchronizationTimeProvider::kClosedAfter + 1s);
    std::set<std::string> inPlace;
    for (const auto& test : cases) {
        const auto file = m_base / "cloud" / test.file;
        const auto date = fs::last_write_time(file);
        writeCloudFile(test.file, test.after);
        if (test.sameDate)
            fs::last_write_time(file, date);
        if (test.sameEntryId)
            inPlace.insert(std::string("/") + test.file);
    }
    m_cloud->rescanKeepingEntryIds(inPlace);
    for (const auto& test : cases)
        ASSERT_EQ(m_cloud->entryIdOf(std::string("/") + test.file) == entryIds[test.file], test.sameEntryId) << test.file;
    // The listing shows every new version (a listing of the folder is asked for while its last one is old).
    const auto cloudVersion = [&](const Case& test) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::file_clock::to_sys(fs::last_write_time(m_base / "cloud" / test.file)).time_since_epoch());
        return std::make_tuple(m_cloud->entryIdOf(std::string("/") + test.file).value_or(""),
                               static_cast<std::int64_t>(test.after.size()), static_cast<std::int64_t>(seconds.count()));
    };
    ASSERT_TRUE(eventually([&] {
        (void)list(mountPath() / "Docs");
        for (const auto& test : cases)
            if (storedVersion(std::string("/") + test.file) != cloudVersion(test))
                return false;
        return true;
    })) << linesOf(allLogs(), "Docs");
    (void)list(mountPath() / "Docs");  // after the listing that stored them has ended

    for (const auto& test : cases) {
        const auto read = readFile(mountPath() / test.file);
        EXPECT_EQ(read.size(), test.after.size()) << test.file;
        EXPECT_TRUE(read == test.after) << test.file << " read " << read.substr(0, 40);
    }
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

// The daemon answers for the attributes of a file never read with the sample of its type, which it keeps
// in the drive's data folder, and fetches nothing of the file for that.
TEST_F(MountReadsProcessTest, AFileNeverReadShowsTheAttributesOfItsTypesSample)
{
    writeCloudFile("Docs/art.psd", "never read");
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(list(mountPath() / "Docs").contains("art.psd"));
    const auto file = mountPath() / "Docs" / "art.psd";
    char names[64];
    const auto size = ::listxattr(file.c_str(), names, sizeof names);
    EXPECT_EQ(std::string(names, size > 0 ? static_cast<size_t>(size) : 0), std::string("user.mime_type\0", 15))
        << std::strerror(errno);
    char value[64];
    const auto length = ::getxattr(file.c_str(), "user.mime_type", value, sizeof value);
    EXPECT_EQ(std::string(value, length > 0 ? static_cast<size_t>(length) : 0), "image/vnd.adobe.photoshop")
        << std::strerror(errno);
    EXPECT_TRUE(requestsTo("GET", "/api/v1/fs-content/Docs/art.psd").empty()) << "the file was fetched";
    bool kept = false;
    for (const auto& sample : filesBelow(m_base / "data"))
        kept = kept || (sample.string().ends_with("/Samples/check.psd") && sample.string().find(kDriveId) != std::string::npos);
    EXPECT_TRUE(kept) << "no sample in the drive's data folder";
}

// A file written through the mount and uploaded, then changed in the cloud, where no event tells of it and
// its folder is not listed again: once it has been closed a while, its next open asks the cloud for its
// version and reads the new bytes, in their own size. A file whose change still waits for its upload keeps
// the local bytes whatever the cloud has.
TEST_F(MountReadsProcessTest, AFileWrittenThroughTheMountIsReadInTheCloudsNewerVersionAtItsNextOpen)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const auto written = mountPath() / "Docs/written.txt";
    const auto pending = mountPath() / "Docs/b.txt";
    ASSERT_EQ(readFile(pending), "second");
    { std::ofstream(written, std::ios::binary) << "written through the mount"; }
    ASSERT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/written.txt") == "written through the mount"; }))
        << lastLines(allLogs(), 40);
    ASSERT_TRUE(eventually([&] { return handOffJournal().empty(); })) << lastLines(allLogs(), 40);
    ASSERT_EQ(readFile(written), "written through the mount");
    // The other file's change waits for its upload, which the service holds.
    fakecloud::Fault held;
    held.method = "POST";
    held.path = "/api/v1/fs-content/Docs/b.txt";
    held.hold = true;
    m_cloud->addFault(held);
    { std::ofstream(pending, std::ios::binary) << "local change"; }
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait)) << lastLines(allLogs(), 40);

    std::this_thread::sleep_for(DKFileSynchronizationTimeProvider::kClosedAfter + 1s);
    writeCloudFile("Docs/written.txt", "changed in the cloud, and longer than before");
    writeCloudFile("Docs/b.txt", "changed in the cloud");
    m_cloud->rescan();
    const auto listings = requestsTo("GET", "/api/v1/fs/Docs").size();
    const auto asked = requestsTo("POST", "/rest/public/1.0/fsi").size();
    const auto read = readFile(written);
    EXPECT_EQ(read.size(), std::string("changed in the cloud, and longer than before").size());
    EXPECT_EQ(read, "changed in the cloud, and longer than before") << linesOf(allLogs(), "written.txt");
    EXPECT_EQ(readFile(pending), "local change");
    EXPECT_EQ(requestsTo("GET", "/api/v1/fs/Docs").size(), listings);
    EXPECT_GT(requestsTo("POST", "/rest/public/1.0/fsi").size(), asked);

    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

TEST_F(MountReadsProcessTest, CloudNamesWithControlCharactersAreReadAndKeepTheGeneralActionsLogOneActionALine)
{
    const std::string twoLines = "two\nlines.txt";
    writeCloudFile("Docs/" + twoLines, "from the cloud");
    // Names the service's rules refuse at creation, which the cloud may hold all the same.
    const std::vector<std::pair<std::string, std::string>> others{
        {"tab\tname.txt", "tab"}, {"line\nbreak\n", "two breaks"}, {"\nleading.txt", "leading break"}};
    for (const auto& [name, contents] : others)
        writeCloudFile("Docs/" + name, contents);
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    // A name refused at creation and a cloud name opened and closed.
    const auto forged = mountPath() / "Docs" / "evil\n2026-12-28 23:59:59:000 [Error] FORGED-LINE.txt";
    int fd = ::open(forged.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0)
        ::close(fd);
    ASSERT_TRUE(list(mountPath() / "Docs").contains(twoLines));
    fd = ::open((mountPath() / "Docs" / twoLines).c_str(), O_RDONLY);
    EXPECT_GE(fd, 0) << std::strerror(errno);
    if (fd >= 0)
        ::close(fd);
    // The cloud's names are read as any other.
    auto all = others;
    all.emplace_back(twoLines, "from the cloud");
    for (const auto& [name, contents] : all) {
        fd = ::open((mountPath() / "Docs" / name).c_str(), O_RDONLY);
        ASSERT_GE(fd, 0) << name << ": " << std::strerror(errno);
        char bytes[64];
        const auto count = ::read(fd, bytes, sizeof bytes);
        const int error = errno;
        ::close(fd);
        EXPECT_EQ(count < 0 ? std::string(std::strerror(error)) : std::string(bytes, static_cast<size_t>(count)), contents)
            << name;
    }

    fs::path log;
    for (const auto& file : filesBelow(m_base / "data"))
        if (file.filename() == "general_actions.log")
            log = file;
    ASSERT_FALSE(log.empty());
    ASSERT_TRUE(eventually([&] {
        const auto text = readFile(log);
        return text.find("FORGED-LINE") != std::string::npos && text.find("Open file at path /Docs/two") != std::string::npos;
    })) << readFile(log);
    const std::regex record(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \[[A-Z]+(\|[^\]]*)?\]: .*$)");
    std::istringstream lines(readFile(log));
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(std::regex_match(line, record)) << line;
        EXPECT_FALSE(line.starts_with("2026-12-28 23:59:59")) << line;
    }
    EXPECT_NE(readFile(log).find("evil\\n2026-12-28 23:59:59:000 [Error] FORGED-LINE.txt"), std::string::npos);
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

namespace {

// The application-support folder (the daemon's databases, logs and cache folders) on a small tmpfs.
class SmallDiskProcessTest : public MountReadsProcessTest {
protected:
    static constexpr std::uint64_t kDisk = 24 << 20;

    void SetUp() override
    {
        MountReadsProcessTest::SetUp();
        if (HasFatalFailure())
            return;
        const auto options = "size=" + std::to_string(kDisk) + ",mode=0700";
        if (::mount("tmpfs", (m_base / "data").c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
            GTEST_SKIP() << "needs a tmpfs mount (root)";
        m_smallDisk = true;
    }
    void TearDown() override
    {
        stopChild();
        (void)StaleMountRepair::repair(mountPath());
        if (m_smallDisk)
            ::umount2((m_base / "data").c_str(), MNT_DETACH);
        MountReadsProcessTest::TearDown();
    }
    std::uint64_t available() const
    {
        struct statvfs status {};
        if (::statvfs((m_base / "data").c_str(), &status) != 0)
            return 0;
        return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
    }
    // Bytes of the chunk cache and the running downloads.
    std::uint64_t downloadCaches() const
    {
        std::uint64_t bytes = 0;
        for (const auto& file : filesBelow(m_base / "data")) {
            const auto path = file.string();
            std::error_code code;
            if (path.find("/.ChunkCache/") != std::string::npos || path.find("/.DownloadCache/") != std::string::npos)
                if (auto size = fs::file_size(file, code); !code)
                    bytes += size;
        }
        return bytes;
    }

    bool m_smallDisk = false;
};

}  // namespace

TEST_F(SmallDiskProcessTest, AFileLargerThanTheDiskIsReadWholeAndLeavesTheDiskWithRoom)
{
    const auto contents = patterned(40 << 20, 'k');
    writeCloudFile("Docs/large.bin", contents);
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());

    const auto read = readFile(mountPath() / "Docs/large.bin");
    const auto differ = std::mismatch(read.begin(), read.end(), contents.begin(), contents.end());
    EXPECT_TRUE(read == contents) << "read " << read.size() << " bytes, the first wrong at " << (differ.first - read.begin())
                                  << "\n" << linesOf(allLogs(), "rror");
    // Once the last download gave up for lack of space, what the read cached leaves room on the disk.
    ASSERT_TRUE(eventually([&] { return allLogs().find("Error downloading file") != std::string::npos; }));
    EXPECT_TRUE(eventually([&] { return available() >= kDisk / 2; }))
        << available() << " bytes free, " << downloadCaches() << " in the download caches";
    EXPECT_EQ(list(mountPath() / "Docs"), (std::set<std::string>{"Sub", "a.txt", "b.txt", "large.bin"}));
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}
