// Renames through the real daemon's mount over the fake cloud: a file renamed at once after its close (an
// editor's save, then rename) reaches the cloud under its new name only, once.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"

namespace {

using namespace daemonprocess;

class RenamesProcessTest : public DaemonProcessFixture {
protected:
    static bool write(const fs::path& path, const std::string& contents)
    {
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        bool written = ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
        return ::close(fd) == 0 && written;
    }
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

struct RenameAtCloseCase {
    const char* label;
    bool intoSibling;  // false: renamed in the folder it was written in
    friend void PrintTo(const RenameAtCloseCase& test, std::ostream* out) { *out << test.label; }
};

class RenameAtCloseProcessTest : public RenamesProcessTest, public ::testing::WithParamInterface<RenameAtCloseCase> {};

}  // namespace

// The user's case: files written into a folder just made, each renamed the moment its close returns, in
// the same folder or into a sibling folder. The preparation of the upload used to read the file by its
// old name after the rename had taken it away, failed, and the move found nothing to follow: the mount
// listed the files, the cloud never had them.
TEST_P(RenameAtCloseProcessTest, EveryFileReachesTheCloudUnderItsNewNameOnce)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";
    const std::string folder = "Batch";
    const std::string target = GetParam().intoSibling ? "Batch moved" : folder;
    ASSERT_EQ(::mkdir((docs / folder).c_str(), 0755), 0) << errno;
    if (target != folder) {
        ASSERT_EQ(::mkdir((docs / target).c_str(), 0755), 0) << errno;
    }
    constexpr int kFiles = 20;
    auto contents = [](int index) { return "version of file " + std::to_string(index) + std::string(index * 10, 'x'); };
    for (int index = 0; index < kFiles; ++index) {
        const std::string name = "draft " + std::to_string(index) + ".txt";
        ASSERT_TRUE(write(docs / folder / name, contents(index))) << errno;
        ASSERT_EQ(::rename((docs / folder / name).c_str(), (docs / target / ("saved " + std::to_string(index) + ".txt")).c_str()), 0)
            << errno;
    }
    auto arrived = [&] {
        for (int index = 0; index < kFiles; ++index)
            if (readFile(m_base / "cloud/Docs" / target / ("saved " + std::to_string(index) + ".txt")) != contents(index))
                return false;
        return true;
    };
    // Every upload ended: nothing is waiting that could still send a second copy or the old name.
    auto missing = [&] {
        std::string lines;
        const auto logs = allLogs();
        for (int index = 0; index < kFiles; ++index)
            if (readFile(m_base / "cloud/Docs" / target / ("saved " + std::to_string(index) + ".txt")) != contents(index))
                lines += linesOf(logs, "draft " + std::to_string(index) + ".txt") + linesOf(logs, "saved " + std::to_string(index) + ".txt");
        return lines;
    };
    EXPECT_TRUE(eventually([&] { return arrived() && handOffJournal().empty(); }, 90s))
        << "the cloud has " << testing::PrintToString(namesIn(m_base / "cloud/Docs" / target)) << "\n" << missing();
    std::vector<std::string> expected;
    for (int index = 0; index < kFiles; ++index) {
        const std::string saved = "/Docs/" + target + "/saved " + std::to_string(index) + ".txt";
        const std::string draft = "/Docs/" + folder + "/draft " + std::to_string(index) + ".txt";
        EXPECT_EQ(uploadsOf(saved).size(), 1u) << saved;
        EXPECT_TRUE(uploadsOf(draft).empty()) << draft;
        expected.push_back("saved " + std::to_string(index) + ".txt");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(m_base / "cloud/Docs" / target), expected);
    if (target != folder) {
        EXPECT_TRUE(namesIn(m_base / "cloud/Docs" / folder).empty());
    }
    EXPECT_EQ(namesIn(docs / target), expected);
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

INSTANTIATE_TEST_SUITE_P(Folders, RenameAtCloseProcessTest,
                         ::testing::Values(RenameAtCloseCase{"InTheSameFolder", false}, RenameAtCloseCase{"IntoASiblingFolder", true}),
                         [](const auto& info) { return std::string(info.param.label); });
