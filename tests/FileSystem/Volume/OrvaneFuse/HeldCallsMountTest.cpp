// Through the kernel, while the service holds the delete of a removed file: the removal answers at once
// and the folder stays usable (the kernel holds a folder's lock for as long as a call that changes it
// runs), a missing name is answered within the request's time-out, and the file is gone from the cloud
// once the service answers again.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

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
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, std::chrono::seconds(5)));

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
