// The product's main road with real processes and a real mount: the fake cloud, OrvaneConnect, the real
// OrvaneDriveFS it starts for a drive the command-line tool signs in, and the FUSE mount at
// ~/Orvane/<label>. Through the mount a test lists, reads, writes, creates, renames and deletes and
// compares with the cloud's folder; kills the daemon in the middle of a chunked upload and sees the file
// arrive whole once the application has started the daemon again; quits and restarts the application
// with an upload pending and finds the drive, its metadata and the upload kept. Every quit is clean: the
// application exits 0, its daemons end and no mount is left.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Platform/Process/ProcessLockFile.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/support/FilesBelow.h"

using namespace orvane_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";
constexpr const char* kUnmountedAtQuit = "Quitting - Drive disconnected";
constexpr auto kUploadTimeout = std::chrono::seconds(240);  // 130 MiB through a sanitized daemon, loaded machine

// Whether the daemon's upload database under the folder records the chunked session of the upload to
// the cloud path (the first chunk acknowledged and remembered). The session is written by the upload
// engine beside the next chunk's request, so a kill must wait for it to prove what a restart resends.
bool chunkedSessionRecorded(const fs::path& folder, const std::string& cloudPath)
{
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->path().filename() != "UploadDB.sqlite")
            continue;
        sqlite3* database = nullptr;
        bool recorded = false;
        if (sqlite3_open_v2(it->path().c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(database, 1000);
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(database,
                                   "SELECT COUNT(*) FROM PreparedUploads WHERE cloudPath = ? AND chunkedSession IS NOT NULL",
                                   -1, &statement, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(statement, 1, cloudPath.c_str(), -1, SQLITE_TRANSIENT);
                recorded = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) > 0;
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(database);
        if (recorded)
            return true;
    }
    return false;
}

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool writeFile(const fs::path& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
    file.close();
    return !file.fail();
}

// Every item below a folder: a file's path maps to its contents, a folder's to "<folder>".
using Tree = std::map<std::string, std::string>;
Tree treeOf(const fs::path& folder)
{
    Tree tree;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        auto relative = fs::relative(it->path(), folder).generic_string();
        tree[relative] = it->is_directory() ? std::string("<folder>") : readFile(it->path());
    }
    if (error)
        tree["<error>"] = error.message();
    return tree;
}

std::string describe(const Tree& tree)
{
    std::string text;
    for (const auto& [path, contents] : tree)
        text += path + (contents == "<folder>" ? "/" : " (" + std::to_string(contents.size()) + " bytes)") + "\n";
    return text;
}

// A large file made block by block from its index, so no copy of it is held anywhere in the test.
class GeneratedFile {
public:
    static constexpr std::int64_t kBlock = 1 << 20;
    explicit GeneratedFile(std::int64_t size) : m_size(size) {}
    std::int64_t size() const { return m_size; }

    std::string block(std::int64_t index) const
    {
        auto length = std::min<std::int64_t>(kBlock, m_size - index * kBlock);
        std::string bytes(static_cast<size_t>(length), '\0');
        std::uint64_t state = 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(index + 1);
        for (size_t offset = 0; offset < bytes.size(); ++offset) {
            state ^= state << 13, state ^= state >> 7, state ^= state << 17;
            bytes[offset] = static_cast<char>(state);
        }
        return bytes;
    }

    // Written with plain system calls; false when any write or the close fails.
    bool writeTo(const fs::path& path) const
    {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        bool written = true;
        for (std::int64_t index = 0; written && index * kBlock < m_size; ++index) {
            auto bytes = block(index);
            written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        }
        return ::close(fd) == 0 && written;
    }

    // Whether the file holds exactly these bytes; the first difference when not.
    testing::AssertionResult matches(const fs::path& path) const
    {
        std::error_code error;
        auto size = fs::file_size(path, error);
        if (error || size != static_cast<std::uintmax_t>(m_size))
            return testing::AssertionFailure() << "size " << (error ? error.message() : std::to_string(size)) << " instead of " << m_size;
        std::ifstream file(path, std::ios::binary);
        std::string bytes(kBlock, '\0');
        for (std::int64_t index = 0; index * kBlock < m_size; ++index) {
            auto expected = block(index);
            if (!file.read(bytes.data(), static_cast<std::streamsize>(expected.size())))
                return testing::AssertionFailure() << "cannot read block " << index;
            if (bytes.compare(0, expected.size(), expected) != 0)
                return testing::AssertionFailure() << "block " << index << " (of " << kBlock << " bytes) differs";
        }
        return testing::AssertionSuccess();
    }

private:
    std::int64_t m_size;
};

class RealDaemonEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path cloud = world.cloudFolder();
        fs::create_directories(cloud / "Documents" / "Drafts");
        fs::create_directories(cloud / "Photos");
        fs::create_directories(cloud / "Empty");
        ASSERT_TRUE(writeFile(cloud / "Documents" / "Plan.txt", "Quarterly plan\n1. Ship\n2. Rest\n"));
        ASSERT_TRUE(writeFile(cloud / "Documents" / "Notes.txt", "notes"));
        ASSERT_TRUE(writeFile(cloud / "Documents" / "Drafts" / "First draft.txt", "a draft"));
        std::string photo(3 * 1024 * 1024 + 17, '\0');  // several ranged reads
        for (size_t index = 0; index < photo.size(); ++index)
            photo[index] = static_cast<char>((index * 2654435761u) >> 13);
        ASSERT_TRUE(writeFile(cloud / "Photos" / "Large.bin", photo));
        ASSERT_TRUE(world.startCloud());
        ASSERT_TRUE(world.startApplication());
        ASSERT_TRUE(world.addDrive(kLabel));
        auto daemon = world.waitForMountedDaemon(kLabel);
        ASSERT_TRUE(daemon) << "no daemon mounted the drive";
        m_daemon = *daemon;
    }

    void TearDown() override
    {
        // What the processes logged, for the failure's report (the folder goes with the world).
        if (HasFailure()) {
            world.printLogsEnd(60000);
        }
    }

    fs::path mount() const { return world.mountPoint(kLabel); }

    // The application quits cleanly: exit 0, its daemons end, the drive is unmounted.
    void quitCleanly()
    {
        // The quit's own unmount of a mounted drive, not only the daemons' end with the application.
        auto unmountsAtQuit = [this] {
            const auto logs = world.logs();
            std::size_t count = 0;
            for (auto at = logs.find(kUnmountedAtQuit); at != std::string::npos; at = logs.find(kUnmountedAtQuit, at + 1))
                ++count;
            return count;
        };
        const bool mounted = world.isMounted(kLabel);
        // A drive the daemon has just mounted is the application's once its connection has ended (a quit
        // before that leaves the unmount to the daemon's own end).
        if (mounted) {
            ASSERT_TRUE(eventually([&] {
                const auto status = world.listedDrive(kLabel).value("status", "");
                return !status.empty() && status != "Disconnected";
            })) << world.listedDrive(kLabel);
        }
        const auto unmountsBefore = unmountsAtQuit();
        auto status = world.quitApplication();
        ASSERT_TRUE(status) << "OrvaneConnect did not end on SIGTERM";
        EXPECT_EQ(*status, 0);
        EXPECT_TRUE(world.everyDaemonEnded(kRealProcessTimeout)) << "a daemon outlived the application";
        EXPECT_TRUE(mountPointsBelow(world.root()).empty()) << "a mount was left behind";
        if (mounted) {
            EXPECT_GT(unmountsAtQuit(), unmountsBefore) << "the quit unmounted no drive";
        }
    }

    RealDaemonWorld world;
    SeenProcess m_daemon;
};

}  // namespace

TEST_F(RealDaemonEndToEnd, TheMountListsReadsAndChangesTheCloudsFolder)
{
    const fs::path cloud = world.cloudFolder();
    // Listing and reading every file through the mount gives the cloud's folder.
    EXPECT_EQ(describe(treeOf(mount())), describe(treeOf(cloud)));
    EXPECT_TRUE(treeOf(mount()) == treeOf(cloud)) << "the contents read through the mount differ";

    // Writes, creations, renames and deletions through the mount (folders are made in a cloud folder: one
    // made at the drive's root stays local).
    const fs::path documents = mount() / "Documents";
    ASSERT_TRUE(writeFile(documents / "Notes.txt", "notes, rewritten through the mount"));
    ASSERT_TRUE(writeFile(documents / "New file.txt", "made in the mount"));
    ASSERT_EQ(::mkdir((documents / "Projects").c_str(), 0755), 0) << std::strerror(errno);
    ASSERT_TRUE(writeFile(documents / "Projects" / "Readme.md", "# Projects\n"));
    ASSERT_EQ(::rename((documents / "Plan.txt").c_str(), (documents / "Projects" / "Plan 2027.txt").c_str()), 0)
        << std::strerror(errno);
    ASSERT_EQ(::rename((documents / "Drafts").c_str(), (documents / "Projects" / "Drafts").c_str()), 0) << std::strerror(errno);
    ASSERT_EQ(::unlink((mount() / "Photos" / "Large.bin").c_str()), 0) << std::strerror(errno);
    ASSERT_EQ(::rmdir((mount() / "Empty").c_str()), 0) << std::strerror(errno);

    const Tree expected = {
        {"Documents", "<folder>"},
        {"Documents/Notes.txt", "notes, rewritten through the mount"},
        {"Documents/New file.txt", "made in the mount"},
        {"Documents/Projects", "<folder>"},
        {"Documents/Projects/Readme.md", "# Projects\n"},
        {"Documents/Projects/Plan 2027.txt", "Quarterly plan\n1. Ship\n2. Rest\n"},
        {"Documents/Projects/Drafts", "<folder>"},
        {"Documents/Projects/Drafts/First draft.txt", "a draft"},
        {"Photos", "<folder>"},
    };
    EXPECT_TRUE(eventually([&] { return treeOf(cloud) == expected; }))
        << "the cloud has:\n" << describe(treeOf(cloud)) << "expected:\n" << describe(expected);
    EXPECT_TRUE(eventually([&] { return treeOf(mount()) == expected; }))
        << "the mount shows:\n" << describe(treeOf(mount()));

    quitCleanly();
}

// How the application comes to start the killed drive's daemon again: asked to connect the drive, or at
// its own next start (a killed daemon leaves the drive's reconnect flag as it was).
enum class Restart { connectThroughTheTool, restartTheApplication };
std::string toString(Restart restart)
{
    return restart == Restart::connectThroughTheTool ? "ConnectThroughTheTool" : "RestartTheApplication";
}
void PrintTo(Restart restart, std::ostream* stream) { *stream << toString(restart); }

class KilledDaemon : public RealDaemonEndToEnd, public ::testing::WithParamInterface<Restart> {};

TEST_P(KilledDaemon, DuringAChunkedUploadTheDaemonIsStartedAgainAndTheFileArrivesWhole)
{
    // Larger than the upload engine's default chunk (128 MiB): two chunks. The cloud holds the second
    // chunk, so the kill comes after it received the first and before it received the last.
    const GeneratedFile big(130 * GeneratedFile::kBlock);
    const std::string cloudPath = "/api/v1/fs-content-chunked/Documents/Big.bin";
    world.cloud().addFault({.method = "POST", .path = cloudPath, .status = 503, .times = 1,
                            .requestHeaders = {{"X-Orvane-Chunk-Num", "2"}}, .hold = true});
    ASSERT_TRUE(big.writeTo(mount() / "Documents" / "Big.bin")) << std::strerror(errno);
    ASSERT_TRUE(world.cloud().waitForHeldRequests(1, kUploadTimeout));
    auto held = world.cloud().heldRequests();
    ASSERT_EQ(held.size(), 1u);
    // The second chunk names the session the first one opened: the cloud has the first chunk.
    EXPECT_FALSE(held[0].header("X-Orvane-Upload-Id").value_or("").empty());
    EXPECT_EQ(held[0].header("X-Orvane-Last-Chunk"), "true");
    EXPECT_FALSE(fs::exists(world.cloudFolder() / "Documents" / "Big.bin"));
    ASSERT_TRUE(eventually([&] { return chunkedSessionRecorded(world.supportFolder(), "/Documents/Big.bin"); }))
        << "the daemon never recorded the session of the first chunk";

    ASSERT_EQ(::kill(m_daemon.pid, SIGKILL), 0);
    // The application sees its daemon killed: the drive is recorded disconnected and the broken mount goes.
    EXPECT_TRUE(eventually([&] { return world.listedDrive(kLabel).value("status", "") == "Disconnected"; }));
    EXPECT_TRUE(eventually([&] { return !world.isMounted(kLabel); })) << "the killed daemon's mount is left";
    EXPECT_TRUE(world.everyDaemonEnded(kRealProcessTimeout));
    // The held chunk is refused only now; its sender is gone anyway.
    world.cloud().releaseHeldRequests();

    if (GetParam() == Restart::connectThroughTheTool) {
        auto connected = world.runTool({"drives", "connect", kLabel});
        ASSERT_EQ(connected.status, 0) << connected.output;
    } else {
        quitCleanly();
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(world.startApplication());
    }
    // A new daemon, whose upload engine resumes the session.
    auto daemon = world.waitForMountedDaemon(kLabel);
    ASSERT_TRUE(daemon) << "the drive's daemon was not started again";
    EXPECT_FALSE(m_daemon.isAlive());
    // The cloud writes the file once it has the last chunk: it is whole when it has its full size.
    const fs::path arrived = world.cloudFolder() / "Documents" / "Big.bin";
    EXPECT_TRUE(eventually([&] {
        std::error_code error;
        return fs::file_size(arrived, error) == static_cast<std::uintmax_t>(big.size()) && !error;
    }, kUploadTimeout));
    EXPECT_TRUE(big.matches(arrived));
    // The first chunk was sent once: the new daemon sent only what the cloud did not have.
    int firstChunks = 0;
    for (const auto& request : world.cloud().requests())
        firstChunks += request.path == cloudPath && request.header("X-Orvane-Chunk-Num") == "1";
    EXPECT_EQ(firstChunks, 1);
    struct stat status {};
    EXPECT_EQ(::stat((mount() / "Documents" / "Big.bin").c_str(), &status), 0);
    EXPECT_EQ(status.st_size, big.size());

    quitCleanly();
}

INSTANTIATE_TEST_SUITE_P(RealDaemonEndToEnd, KilledDaemon,
                         ::testing::Values(Restart::connectThroughTheTool, Restart::restartTheApplication),
                         [](const ::testing::TestParamInfo<Restart>& info) { return toString(info.param); });

TEST_F(RealDaemonEndToEnd, ARestartedApplicationKeepsTheDriveItsMetadataAndPendingUploads)
{
    // The cloud holds the upload of this file while the application quits, and again after its restart.
    const std::string uploadPath = "/api/v1/fs-content/Documents/Pending.txt";
    world.cloud().addFault({.method = "POST", .path = uploadPath, .status = 503, .times = 1, .hold = true});
    ASSERT_TRUE(writeFile(mount() / "Documents" / "Pending.txt", "waiting to be uploaded"));
    ASSERT_TRUE(world.cloud().waitForHeldRequests(1, kRealProcessTimeout));
    auto driveBefore = world.listedDrive(kLabel);
    ASSERT_EQ(driveBefore.value("status", ""), "Connected") << driveBefore;
    fs::path metadata;
    for (const auto& file : filesBelow(world.supportFolder()))
        if (file.filename() == "OrvaneLocalBackup.db")
            metadata = file;
    ASSERT_FALSE(metadata.empty()) << "no metadata database";
    struct stat metadataBefore {};
    ASSERT_EQ(::stat(metadata.c_str(), &metadataBefore), 0);

    quitCleanly();
    ASSERT_FALSE(HasFailure());
    world.cloud().releaseHeldRequests();  // refused; the daemon that sent it is gone
    EXPECT_FALSE(fs::exists(world.cloudFolder() / "Documents" / "Pending.txt"));

    // Started again, the application reconnects the drive by itself; the resumed upload is held again.
    world.cloud().addFault({.method = "POST", .path = uploadPath, .times = 1, .hold = true});
    ASSERT_TRUE(world.startApplication());
    auto daemon = world.waitForMountedDaemon(kLabel);
    ASSERT_TRUE(daemon) << "the drive was not reconnected at start";
    // The mount shows before the application has heard the daemon's report: it lists the drive connected
    // once it has.
    nlohmann::json driveAfter;
    EXPECT_TRUE(eventually([&] { return (driveAfter = world.listedDrive(kLabel)).value("status", "") == "Connected"; }))
        << driveAfter;
    EXPECT_EQ(driveAfter.value("driveId", "a"), driveBefore.value("driveId", "b"));
    struct stat metadataAfter {};
    ASSERT_EQ(::stat(metadata.c_str(), &metadataAfter), 0);
    EXPECT_EQ(metadataAfter.st_ino, metadataBefore.st_ino) << "the metadata database was made anew";
    ASSERT_TRUE(world.cloud().waitForHeldRequests(1, kRealProcessTimeout)) << "the pending upload did not resume";
    // Not in the cloud yet, the file is in the mount with its contents, from the kept cache and metadata.
    EXPECT_FALSE(fs::exists(world.cloudFolder() / "Documents" / "Pending.txt"));
    EXPECT_EQ(readFile(mount() / "Documents" / "Pending.txt"), "waiting to be uploaded");

    world.cloud().releaseHeldRequests();
    EXPECT_TRUE(eventually([&] { return readFile(world.cloudFolder() / "Documents" / "Pending.txt") == "waiting to be uploaded"; }))
       ;
    quitCleanly();
}

// OrvaneConnect killed and started again: the daemon it left (a child of init now) still holds the drive's
// databases and mount. The restarted application ends it before it starts the drive's daemon again, so
// one daemon serves the drive: the new one holds the drive's lock and serves the mount.
TEST_F(RealDaemonEndToEnd, ADaemonLeftByAKilledApplicationEndsBeforeTheDriveIsConnectedAgain)
{
    world.killApplication();
    ASSERT_TRUE(m_daemon.isAlive()) << "the daemon ended with the application";
    ASSERT_TRUE(world.startApplication());
    auto daemon = world.waitForMountedDaemon(kLabel);
    ASSERT_TRUE(daemon) << "the drive was not reconnected at start";
    EXPECT_NE(daemon->pid, m_daemon.pid);
    // Gone, or a zombie waiting for init to reap it.
    EXPECT_TRUE(eventually([&] { return !m_daemon.isAlive() || SeenProcess::statField(m_daemon.pid, 3) == "Z"; }));
    fs::path lock;
    for (const auto& file : filesBelow(world.supportFolder()))
        if (file.filename() == "OrvaneDriveFS.lock")
            lock = file;
    ASSERT_FALSE(lock.empty()) << "no lock file beside the drive's databases";
    EXPECT_EQ(ProcessLockFile::holder(lock), daemon->pid);
    EXPECT_EQ(readFile(mount() / "Documents" / "Notes.txt"), "notes");
    quitCleanly();
}

