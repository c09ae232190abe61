// The desktop-sync file system routed in front of a cloud stand-in (a loopback over the drive's cache
// folder) on a real mount, checked with ordinary system calls: which side each call reaches, what the
// listings show, and what a refused move or removal answers.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <thread>

#include "FileSystem/Volume/VFS/DKLoopbackVFS.h"
#include "FileSystem/Volume/VFS/DKOrvaneVFS.h"
#include "tests/FileSystem/Volume/DesktopSync/DesktopSyncTestSupport.h"
#include "tests/support/FuseMount/FuseMount.h"
#include "tests/support/WaitFor.h"

using namespace desktopsynctest;

namespace {

std::set<std::string> listing(const std::filesystem::path& path)
{
    std::set<std::string> names;
    DIR* directory = ::opendir(path.c_str());
    if (!directory)
        return names;
    while (dirent* entry = ::readdir(directory)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.insert(name);
    }
    ::closedir(directory);
    // The kernel sends the folder's release in the background; one synchronous request behind it (a lookup
    // of a name never asked before) makes sure the volume has taken it before the test may unmount.
    static std::atomic<int> probes{0};
    struct stat st{};
    (void)::lstat((path / (".probe-" + std::to_string(++probes))).c_str(), &st);
    return names;
}

// The cloud side as the volume sees it: the drive's cache folder, and, like the cloud file system, a refusal
// of every move that reaches into an offline folder (those moves are the desktop-sync side's to take).
class CloudStandIn final : public DKLoopbackVFS {
public:
    CloudStandIn(std::filesystem::path root, std::shared_ptr<DKSubscribedPaths> subscribed)
        : DKLoopbackVFS(std::move(root)), m_subscribed(std::move(subscribed))
    {
    }
    std::optional<Error> blockMoveItemAtPath(const std::string& source, const std::string& destination) override
    {
        if (m_subscribed->subscribedPathForPath(source) || m_subscribed->subscribedPathForPath(destination))
            return Error{"NSPOSIXErrorDomain", -1, "crosses the boundary of an offline folder"};
        return std::nullopt;
    }

private:
    const std::shared_ptr<DKSubscribedPaths> m_subscribed;
};

int renameErrno(const std::filesystem::path& from, const std::filesystem::path& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

class DesktopSyncMountTest : public DesktopSyncFixture {
protected:
    void SetUp() override
    {
        DesktopSyncFixture::SetUp();
        auto manager = std::make_shared<DKOrvaneVFSManager>();
        manager->registerVFS(vfs);
        manager->registerVFS(std::make_shared<CloudStandIn>(cacheRoot, provider->subscribedPaths()));
        auto delegate = std::make_shared<DKOrvaneVFS>(manager, nullptr, nullptr, [] { return std::string(); },
                                                      [](const std::string&) {});
        auto mounted = FuseMount::mount(delegate);
        ASSERT_TRUE(mounted) << mounted.error().message;
        mount = std::move(*mounted);
    }
    void TearDown() override
    {
        mount.reset();
        DesktopSyncFixture::TearDown();
    }
    std::filesystem::path at(const std::string& relative) const { return mount->path() / relative; }

    std::unique_ptr<FuseMount> mount;
};

TEST_F(DesktopSyncMountTest, OfflineFoldersAreListedAndServedFromTheSyncFolder)
{
    writeFile(syncRoot / "Shared/Offline/report.docx", "offline copy");
    writeFile(syncRoot / "Shared/Offline/~$report.docx", "owner file");
    writeFile(cacheRoot / "Shared/Cloud/plan.txt", "cloud copy");

    // The cloud side knows nothing of the offline folder; the filter adds it.
    EXPECT_EQ(listing(at("Shared")), (std::set<std::string>{"Cloud", "Offline"}));
    EXPECT_EQ(listing(at("Shared/Offline")), (std::set<std::string>{"report.docx"}));
    EXPECT_EQ(readFile(at("Shared/Offline/report.docx")), "offline copy");
    EXPECT_EQ(readFile(at("Shared/Cloud/plan.txt")), "cloud copy");

    struct stat st{};
    ASSERT_EQ(::stat(at("Shared/Offline/report.docx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);  // a document, not a program
    EXPECT_EQ(static_cast<std::size_t>(st.st_size), std::string("offline copy").size());

    // Writes land in the sync folder; extended attributes of the user's namespace pass through.
    int fd = ::open(at("Shared/Offline/notes.txt").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "0123456789", 10, 0), 10);
    ASSERT_EQ(::pwrite(fd, "AB", 2, 4), 2);
    ::close(fd);
    EXPECT_EQ(readFile(syncRoot / "Shared/Offline/notes.txt"), "0123AB6789");
    EXPECT_FALSE(std::filesystem::exists(cacheRoot / "Shared/Offline/notes.txt"));
    ASSERT_EQ(::setxattr(at("Shared/Offline/notes.txt").c_str(), "user.color", "red", 3, 0), 0);
    char value[8] = {};
    EXPECT_EQ(::getxattr((syncRoot / "Shared/Offline/notes.txt").c_str(), "user.color", value, sizeof value), 3);
    EXPECT_EQ(::getxattr(at("Shared/Offline/notes.txt").c_str(), "user.none", value, sizeof value), -1);
    EXPECT_EQ(errno, ENODATA);
}

TEST_F(DesktopSyncMountTest, UnwantedItemsOfCloudFoldersStayLocal)
{
    int fd = ::open(at("Shared/Cloud/~$budget.xlsx").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "lock", 4), 4);
    ::close(fd);
    EXPECT_EQ(readFile(unwantedRoot / "Shared/Cloud/~$budget.xlsx"), "lock");
    EXPECT_FALSE(std::filesystem::exists(cacheRoot / "Shared/Cloud/~$budget.xlsx"));
    EXPECT_EQ(readFile(at("Shared/Cloud/~$budget.xlsx")), "lock");
    EXPECT_EQ(::unlink(at("Shared/Cloud/~$budget.xlsx").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(unwantedRoot / "Shared/Cloud/~$budget.xlsx"));
}

TEST_F(DesktopSyncMountTest, MovesStayOnTheirSideOfTheOfflineBoundary)
{
    writeFile(syncRoot / "Shared/Offline/report.docx", "r");
    writeFile(syncRoot / "Shared/Offline/keep.txt", "k");
    writeFile(cacheRoot / "Shared/Cloud/a.txt", "a");

    struct Case {
        std::string from;
        std::string to;
        int error;                           // 0: moved
        std::filesystem::path expectedLocal;  // where the item is afterwards
    };
    const std::vector<Case> cases = {
        {"Shared/Offline/report.docx", "Shared/Offline/~report.tmp", 0, syncRoot / "Shared/Offline/~report.tmp"},
        {"Shared/Offline/~report.tmp", "Shared/Offline/Report.docx", 0, syncRoot / "Shared/Offline/Report.docx"},
        {"Shared/Cloud/a.txt", "Shared/Cloud/b.txt", 0, cacheRoot / "Shared/Cloud/b.txt"},
        // Refused by both sides (the volume answers EIO) and nothing moves; only the desktop-sync side tells
        // the user, and only about the move it takes.
        {"Shared/Offline/keep.txt", "Shared/Cloud/keep.txt", EIO, syncRoot / "Shared/Offline/keep.txt"},
        {"Shared/Offline/keep.txt", "Shared/Offline/keep|2.txt", EIO, syncRoot / "Shared/Offline/keep.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        EXPECT_EQ(renameErrno(at(c.from), at(c.to)), c.error);
        EXPECT_TRUE(std::filesystem::exists(c.expectedLocal));
    }
    EXPECT_EQ(recorder.alertKinds(),
              (std::vector<DKDesktopSyncAlert::Kind>{DKDesktopSyncAlert::Kind::createDirectoryItemNameCannotContain}));
    EXPECT_FALSE(std::filesystem::exists(cacheRoot / "Shared/Cloud/keep.txt"));
}

TEST_F(DesktopSyncMountTest, LockedFilesCannotBeRemovedAndLocksFollowOpens)
{
    writeFile(syncRoot / "Shared/Offline/held.docx", "h");
    writeFile(syncRoot / "Shared/Offline/mine.docx", "m");
    glue->setOtherOwner("/Shared/Offline/held.docx", {"7", "Ann", "Lee", ""});

    EXPECT_EQ(::unlink(at("Shared/Offline/held.docx").c_str()), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_TRUE(std::filesystem::exists(syncRoot / "Shared/Offline/held.docx"));
    struct stat st{};
    ASSERT_EQ(::stat(at("Shared/Offline/held.docx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0440u);  // shown without the owner's write permission

    glue->takeRequests();
    int fd = ::open(at("Shared/Offline/mine.docx").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(glue->takeRequests(), (std::vector<std::string>{"lock /Shared/Offline/mine.docx"}));
    ::close(fd);
    // The release reaches the file system once the kernel lets go of the open.
    std::vector<std::string> requests;
    waitFor([&] {
        requests = glue->takeRequests();
        return !requests.empty();
    });
    EXPECT_EQ(requests, (std::vector<std::string>{"unlock /Shared/Offline/mine.docx"}));
    EXPECT_EQ(openFiles->openCountWithPath("/Shared/Offline/mine.docx"), 0u);
}

TEST_F(DesktopSyncMountTest, ANewOfflineFolderIsServedLocallyOnceSubscribed)
{
    writeFile(cacheRoot / "Shared/Cloud/a.txt", "cloud");
    writeFile(syncRoot / "Shared/Cloud/b.txt", "synced");
    EXPECT_EQ(listing(at("Shared/Cloud")), (std::set<std::string>{"a.txt"}));

    provider->updateOfflineSubscribedPaths({"/Shared/Offline", "/Shared/Cloud"}, {});
    EXPECT_EQ(readFile(at("Shared/Cloud/b.txt")), "synced");
    EXPECT_EQ(listing(at("Shared/Cloud")), (std::set<std::string>{"b.txt"}));
}

}  // namespace
