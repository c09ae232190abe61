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
#include "tests/FileSystem/Lifecycle/WholeWrite.h"

namespace {

using namespace daemonprocess;

class NamesProcessTest : public DaemonProcessFixture {
protected:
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
    ASSERT_TRUE(writeWhole(docs / "case.txt", "first")) << errno;
    ASSERT_TRUE(writeWhole(docs / "CASE.txt", "second, longer")) << errno;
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

// Names with control characters: a name the service's rules refuse is refused at its creation (EPERM, as
// for "?"), file and folder alike, and nothing of it reaches the cloud; an accepted name beside them is
// uploaded. Before, a file named with a tab was created, never uploaded and no one was told.
TEST_F(NamesProcessTest, NamesWithControlCharactersAreRefusedAtCreationAndAcceptedNamesAreUploaded)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        std::string name;
        bool folder;
        int error;  // 0: created and uploaded
    };
    const std::vector<Case> cases = {
        {"tab\tname.txt", false, EPERM},      {"new\nline.txt", false, EPERM},  {"bell\x07.txt", false, EPERM},
        {"escape\x1b.txt", false, EPERM},     {"delete\x7f.txt", false, EPERM}, {"ask?.txt", false, EPERM},
        {"tab\tfolder", true, EPERM},         {"new\nfolder", true, EPERM},     {"plain name.txt", false, 0},
        {"plain folder", true, 0},
    };
    const fs::path docs = mountPath() / "Docs";
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.name));
        int error = 0;
        if (test.folder) {
            error = ::mkdir((docs / test.name).c_str(), 0755) == 0 ? 0 : errno;
        } else {
            int fd = ::open((docs / test.name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            error = fd < 0 ? errno : 0;
            if (fd >= 0) {
                EXPECT_EQ(::write(fd, "text", 4), 4);
                EXPECT_EQ(::close(fd), 0);
            }
        }
        EXPECT_EQ(error, test.error);
    }
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.name));
        const fs::path inCloud = m_base / "cloud/Docs" / test.name;
        if (test.error == 0) {
            EXPECT_TRUE(eventually([&] { return test.folder ? fs::is_directory(inCloud) : readFile(inCloud) == "text"; }))
                << linesOf(allLogs(), "plain");
        } else {
            EXPECT_FALSE(fs::exists(inCloud));
            EXPECT_FALSE(fs::exists(docs / test.name));
        }
    }
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}
