// Names through the real daemon's mount over the fake cloud, which keeps one item per name in a folder
// without regard to letter case: two spellings of a name written close together end as one cloud file
// with the last bytes written, listed once under its first spelling, and both spellings read it.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"

namespace {

using namespace daemonprocess;

class NamesProcessTest : public DaemonProcessFixture {
protected:
    bool write(const fs::path& path, const std::string& contents) const
    {
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        bool written = ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
        return ::close(fd) == 0 && written;
    }
    // The names in a folder, sorted.
    static std::vector<std::string> namesIn(const fs::path& folder)
    {
        std::vector<std::string> names;
        std::error_code code;
        for (auto it = fs::directory_iterator(folder, code); !code && it != fs::directory_iterator(); it.increment(code))
            names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST_F(NamesProcessTest, TwoSpellingsWrittenCloseTogetherAreOneFileInTheCloudAndTheMount)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";
    ASSERT_TRUE(write(docs / "case.txt", "first")) << errno;
    ASSERT_TRUE(write(docs / "CASE.txt", "second, longer")) << errno;
    const int exclusive = ::open((docs / "Case.TXT").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    const int exclusiveError = exclusive < 0 ? errno : 0;
    EXPECT_EQ(exclusiveError, EEXIST);
    if (exclusive >= 0)
        ::close(exclusive);

    const std::vector<std::string> expected = {"Sub", "a.txt", "b.txt", "case.txt"};
    EXPECT_TRUE(eventually([&] {
        return namesIn(m_base / "cloud/Docs") == expected && readFile(m_base / "cloud/Docs/case.txt") == "second, longer";
    })) << "the cloud has " << testing::PrintToString(namesIn(m_base / "cloud/Docs")) << ": '"
        << readFile(m_base / "cloud/Docs/case.txt") << "'\n" << readFile(m_base / "daemon.out");
    EXPECT_EQ(namesIn(docs), expected);
    EXPECT_EQ(readFile(docs / "case.txt"), "second, longer");
    EXPECT_EQ(readFile(docs / "CASE.txt"), "second, longer");
    EXPECT_TRUE(uploadsOf("/Docs/CASE.txt").empty()) << "nothing is written under a name the folder does not list";

    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}
