// Hard links through the real daemon's mount over the fake cloud: a hard link is refused (the cloud keeps
// none) and a program's rename fallback reaches the cloud.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"

namespace {

using namespace daemonprocess;

class TemporaryNamesProcessTest : public DaemonProcessFixture {
protected:
    static bool write(const fs::path& path, const std::string& contents)
    {
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        bool written = ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
        return ::close(fd) == 0 && written;
    }
    // The errno of stat(2) on the path, 0 when it succeeds.
    static int statError(const fs::path& path)
    {
        struct stat status{};
        return ::stat(path.c_str(), &status) == 0 ? 0 : errno;
    }
    // The names the mount lists in the folder that stat(2) does not find ("ls" shows them as "?????????").
    std::set<std::string> unreachableNames(const fs::path& folder) const
    {
        std::set<std::string> names;
        for (const auto& name : list(folder))
            if (statError(folder / name) != 0)
                names.insert(name);
        return names;
    }
    // Every file below the cloud's folder ("Docs/a.txt") with its bytes.
    std::map<std::string, std::string> cloudFiles() const
    {
        std::map<std::string, std::string> files;
        for (const auto& file : filesBelow(m_base / "cloud"))
            files[fs::relative(file, m_base / "cloud").string()] = readFile(file);
        return files;
    }
    // The requests that sent the cloud a file, or asked it to make or move an item, under the name
    // ("METHOD path"); queries (GET, the item-info and lock-state POSTs) are left out.
    std::vector<std::string> cloudAskedToStore(const std::string& name) const
    {
        std::vector<std::string> asked;
        for (const auto& request : m_cloud->requests())
            if (request.method != "GET" && request.path != "/rest/public/1.0/fsi" &&
                (request.path.find(name) != std::string::npos || request.body.find(name) != std::string::npos))
                asked.push_back(request.method + " " + request.path + " " + request.body.substr(0, 200));
        return asked;
    }
};

}  // namespace

// The user's case: `echo data > tmp1; ln tmp1 final1` answered 0, and final1 was never listed nor
// uploaded and went with the cache. A link of a file just written and of one the cloud holds are both
// refused with EPERM and make no name; the program's fallback, a rename, takes the file to the cloud.
TEST_F(TemporaryNamesProcessTest, AHardLinkIsRefusedAndTheProgramsRenameFallbackReachesTheCloud)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";
    ASSERT_TRUE(write(docs / "tmp1", "data")) << std::strerror(errno);
    ASSERT_EQ(readFile(docs / "a.txt"), "hello world");
    for (const auto& [source, link] : {std::pair<std::string, std::string>{"tmp1", "final1"}, {"a.txt", "a link.txt"}}) {
        SCOPED_TRACE(source);
        errno = 0;
        EXPECT_EQ(::link((docs / source).c_str(), (docs / link).c_str()), -1);
        EXPECT_EQ(errno, EPERM) << std::strerror(errno);
        EXPECT_EQ(statError(docs / link), ENOENT);
        EXPECT_EQ(list(docs).count(link), 0u);
    }
    // A program that stores its file through link() and renames when it is refused.
    ASSERT_TRUE(write(docs / "state.new", "the stored state")) << std::strerror(errno);
    if (::link((docs / "state.new").c_str(), (docs / "state").c_str()) != 0) {
        EXPECT_EQ(errno, EPERM) << std::strerror(errno);
        EXPECT_EQ(::rename((docs / "state.new").c_str(), (docs / "state").c_str()), 0) << std::strerror(errno);
    }
    EXPECT_EQ(readFile(docs / "state"), "the stored state");
    EXPECT_TRUE(eventually([&] {
        return readFile(m_base / "cloud/Docs/state") == "the stored state" && readFile(m_base / "cloud/Docs/tmp1") == "data" &&
               handOffJournal().empty();
    })) << testing::PrintToString(cloudFiles()) << lastLines(allLogs(), 30);
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/final1"));
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/a link.txt"));
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/state.new"));
    EXPECT_EQ(readFile(m_base / "cloud/Docs/a.txt"), "hello world");
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}
