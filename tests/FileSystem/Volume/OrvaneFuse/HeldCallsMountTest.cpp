// Through the kernel, while the service holds the delete of a removed file: the removal answers at once
// and the folder stays usable (the kernel holds a folder's lock for as long as a call that changes it
// runs), a missing name is answered within the request's time-out, and the file is gone from the cloud
// once the service answers again. With the whole service stalled, a user's commands in one folder, all
// at once, each return within one request time-out.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "tests/FileSystem/Volume/OrvaneFuse/HeldCallsFixture.h"
#include "tests/support/FuseMount/FuseMount.h"
#include "tests/support/WaitFor.h"

#include "FileSystem/Volume/VFS/DKOrvaneVFS.h"
#include "FileSystem/Volume/VFS/DKOrvaneVFSManager.h"

using namespace heldcalls;

namespace {

int errorOf(int result) { return result == 0 ? 0 : errno; }

class HeldCallsMountTest : public HeldCallsFixture {
protected:
    void SetUp() override
    {
        HeldCallsFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_cloudVFS = std::make_shared<DKCloudVFS>(m_fuse, nullptr, m_uploading, DKCloudVFS::ConnectionStatus{}, "/",
                                                  m_dir / ".Sync");
        auto manager = std::make_shared<DKOrvaneVFSManager>();
        manager->registerVFS(m_cloudVFS);
        auto delegate = std::make_shared<DKOrvaneVFS>(manager, nullptr, nullptr, [] { return std::string("/"); },
                                                      [](const std::string&) {});
        auto mounted = FuseMount::mount(delegate);
        ASSERT_TRUE(mounted) << mounted.error().message;
        m_mount = std::move(*mounted);
    }
    void TearDown() override
    {
        serviceReturns();
        m_mount.reset();
        m_cloudVFS.reset();
        HeldCallsFixture::TearDown();
    }

public:
    // The folder's listing goes and its rights are not known.
    void forgetFolder(const std::string& folder) { m_listing->clearCacheForPath(folder); }
    // The folder is listed and its rights are known, then `age` passes.
    void useFolderThenLetTimePass(const std::string& folder, std::chrono::seconds age)
    {
        ASSERT_TRUE(list(folder.substr(1)));
        std::optional<Error> error;
        ASSERT_TRUE(m_permissions->hasPermission(7, folder, "owner", error));
        letTimePass(age);
    }

protected:
    std::string at(const std::string& relative) const { return (m_mount->path() / relative).string(); }
    // The folder's names, or none when it cannot be read.
    std::optional<std::vector<std::string>> list(const std::string& relative) const
    {
        DIR* folder = ::opendir(at(relative).c_str());
        if (!folder)
            return std::nullopt;
        std::vector<std::string> names;
        while (auto* entry = ::readdir(folder))
            names.push_back(entry->d_name);
        ::closedir(folder);
        return names;
    }

    std::shared_ptr<DKCloudVFS> m_cloudVFS;
    std::unique_ptr<FuseMount> m_mount;
};

}  // namespace

TEST_F(HeldCallsMountTest, RemovalAnswersAtOnceAndTheFolderStaysUsableWhileTheServiceHoldsTheDelete)
{
    hold("DELETE", "/api/v1/fs/Docs/a.txt", false);
    int removed = -1;
    EXPECT_LT(timed([&] { removed = errorOf(::unlink(at("Docs/a.txt").c_str())); }), kAtOnce);
    ASSERT_EQ(removed, 0);
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, std::chrono::seconds(20)));

    struct Other {
        const char* name;
        std::function<int()> call;
    };
    const std::vector<Other> others = {
        {"ls -la Docs",
         [&] {
             auto names = list("Docs");
             if (!names)
                 return errno;
             struct stat status {};
             for (const auto& name : *names)
                 if (name != "." && name != ".." && ::lstat(at("Docs/" + name).c_str(), &status) != 0)
                     return errno;
             return std::count(names->begin(), names->end(), "a.txt") == 0 ? 0 : EEXIST;
         }},
        {"cp new.txt",
         [&] {
             int fd = ::open(at("Docs/new.txt").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
             if (fd < 0)
                 return errno;
             const bool written = ::write(fd, "new", 3) == 3;
             const int error = written ? 0 : errno;
             ::close(fd);
             return error;
         }},
        {"mv b.txt b2.txt", [&] { return errorOf(::rename(at("Docs/b.txt").c_str(), at("Docs/b2.txt").c_str())); }},
        {"mkdir Other", [&] { return errorOf(::mkdir(at("Docs/Other").c_str(), 0755)); }},
        {"stat a missing name",
         [&] {
             struct stat status {};
             return ::stat(at("Docs/missing").c_str(), &status) == 0 ? EEXIST : (errno == ENOENT ? 0 : errno);
         }},
    };
    for (const auto& other : others) {
        int error = -1;
        auto elapsed = timed([&] { error = other.call(); });
        EXPECT_EQ(error, 0) << other.name;
        EXPECT_LT(elapsed, kAtOnce) << other.name << " waited behind the held delete";
    }
    EXPECT_FALSE(m_cloud->heldRequests().empty()) << "the service answered before the other calls were made";

    serviceReturns();
    EXPECT_TRUE(waitFor([&] { return !std::filesystem::exists(m_dir / "root/Docs/a.txt"); }, std::chrono::seconds(15)));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "root/Docs/b2.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "root/Docs/Other"));
}

TEST_F(HeldCallsMountTest, MissingNameIsAnsweredWithinTheRequestTimeOutWhileTheServiceHoldsTheListing)
{
    m_listing->clearCacheForPath("/Docs");
    hold("GET", "/api/v1/fs/Docs", false);
    struct stat status {};
    int result = 0;
    auto elapsed = timed([&] { result = ::stat(at("Docs/missing").c_str(), &status); });
    EXPECT_NE(result, 0);
    EXPECT_LT(elapsed, std::chrono::duration_cast<std::chrono::milliseconds>(kRequestTimeout) + kSlack);
}

namespace {

// What the drive keeps of the folder when the service stalls.
struct FolderState {
    const char* name;
    std::function<void(HeldCallsMountTest&)> prepare;
};

void PrintTo(const FolderState& state, std::ostream* out) { *out << state.name; }

class StalledServiceTest : public HeldCallsMountTest, public ::testing::WithParamInterface<FolderState> {};

std::vector<FolderState> folderStates()
{
    return {
        // Nothing kept: the listing was dropped and the rights were never asked.
        {"Unknown", [](HeldCallsMountTest& test) { test.forgetFolder("/Docs"); }},
        // The user worked in the folder 15 s ago: its listing and rights are kept, both stale.
        {"Stale", [](HeldCallsMountTest& test) { test.useFolderThenLetTimePass("/Docs", std::chrono::seconds(15)); }},
    };
}

}  // namespace

// A user's commands in one folder, all at once, while the whole service is stalled (it answers nothing
// for longer than any call may wait). Each file-system call waits one request time-out at most, and the
// calls queued behind it (the kernel holds the folder's lock meanwhile) ask the stalled service nothing
// more and answer from what is kept: no command waits longer than one request time-out. The time-out is
// the configured "fileSystemRequestTimeout", shortened here; the default one is shared in the same way.
TEST_P(StalledServiceTest, EachCommandReturnsWithinItsBound)
{
    // A file of the folder that was never read: its bytes are the service's only.
    writeCloudFile("Docs/read.txt", "never read before");
    m_cloud->rescan();
    ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
    GetParam().prepare(*this);
    m_cloud->addFault({.path = "/*", .holdFor = kHeldFor});
    const auto requestTimeOut = std::chrono::duration_cast<std::chrono::milliseconds>(kRequestTimeout);
    const auto bound = requestTimeOut + kSlack;
    static_assert(kRequestTimeout + kSlack < kHeldFor, "the service answers nothing within the bound");

    const std::string twoMiB(2 << 20, 'x');
    const std::vector<std::pair<const char*, std::function<int()>>> commands = {
        {"ls -la Docs",
         [&] {
             auto names = list("Docs");
             if (!names)
                 return errno;
             struct stat status {};
             for (const auto& name : *names)  // a name removed meanwhile (rm below) is gone
                 if (name != "." && name != ".." && ::lstat(at("Docs/" + name).c_str(), &status) != 0 && errno != ENOENT)
                     return errno;
             return 0;
         }},
        {"cp of 2 MiB",
         [&] {
             int fd = ::open(at("Docs/copy.bin").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
             if (fd < 0)
                 return errno;
             const bool written = ::write(fd, twoMiB.data(), twoMiB.size()) == static_cast<ssize_t>(twoMiB.size());
             const int error = written ? 0 : errno;
             return ::close(fd) == 0 ? error : errno;
         }},
        {"mv a.txt c.txt", [&] { return errorOf(::rename(at("Docs/a.txt").c_str(), at("Docs/c.txt").c_str())); }},
        {"rm b.txt", [&] { return errorOf(::unlink(at("Docs/b.txt").c_str())); }},
        {"mkdir New", [&] { return errorOf(::mkdir(at("Docs/New").c_str(), 0755)); }},
        {"stat of a missing name",
         [&] {
             struct stat status {};
             return ::stat(at("Docs/missing").c_str(), &status) == 0 ? 0 : errno;
         }},
        {"cat read.txt",
         [&] {
             int fd = ::open(at("Docs/read.txt").c_str(), O_RDONLY);
             if (fd < 0)
                 return errno;
             char bytes[4096];
             const int error = ::read(fd, bytes, sizeof bytes) >= 0 ? 0 : errno;
             return ::close(fd) == 0 ? error : errno;
         }},
    };
    std::vector<std::future<std::pair<int, std::chrono::milliseconds>>> running;
    for (const auto& [name, command] : commands)
        running.push_back(std::async(std::launch::async, [&command] {
            int error = -1;
            auto elapsed = timed([&] { error = command(); });
            return std::make_pair(error, elapsed);
        }));
    for (std::size_t i = 0; i < commands.size(); ++i) {
        auto [error, elapsed] = running[i].get();
        EXPECT_LT(elapsed, bound) << commands[i].first << " (ended with " << std::strerror(error) << ")";
        if (commands[i].first == std::string("ls -la Docs")) {
            EXPECT_EQ(error, 0) << "the stored listing answers";
        } else if (commands[i].first == std::string("stat of a missing name")) {
            EXPECT_EQ(error, ENOENT);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Folder, StalledServiceTest, ::testing::ValuesIn(folderStates()),
                         [](const auto& info) { return std::string(info.param.name); });
