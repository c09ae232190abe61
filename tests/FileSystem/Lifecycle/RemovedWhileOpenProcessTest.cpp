// A file removed while a program still writes it, through the real daemon's mount over the fake cloud: the
// kernel keeps it under a hidden name (".fuse_hidden…") until the last close. Nothing under that name is
// uploaded, and nothing of it stays in the upload hand-off journal (where the next start would take it for
// an open that never ended and put the copy in the user's cancelled uploads).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/FileSystem/Lifecycle/WholeWrite.h"

namespace {

using namespace daemonprocess;

struct RemovedWhileOpen {
    const char* name;
    bool inTheCloud;  // the file was uploaded before the program opened it again
};

class RemovedWhileOpenProcessTest : public DaemonProcessFixture, public ::testing::WithParamInterface<RemovedWhileOpen> {
protected:
    bool anyHiddenName(const std::set<std::string>& paths) const
    {
        return std::any_of(paths.begin(), paths.end(), [](const std::string& path) { return path.find(".fuse_hidden") != std::string::npos; });
    }
    bool anyHiddenUpload() const
    {
        for (const auto& request : m_cloud->requests())
            if (request.method == "POST" && request.path.find(".fuse_hidden") != std::string::npos)
                return true;
        return false;
    }
};

// The user's case: a program writes a file, another removes it while it is open, the program writes on and
// closes it. The removal holds in the cloud; no upload of the hidden name is sent, and once the drive is
// idle the journal holds nothing of the file.
TEST_P(RemovedWhileOpenProcessTest, NothingOfTheHiddenNameIsUploadedOrKeptForTheNextStart)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const auto file = mountPath() / "Docs/w1/c0.pdf";
    ASSERT_TRUE(fs::create_directory(mountPath() / "Docs/w1"));
    if (GetParam().inTheCloud) {
        ASSERT_TRUE(writeWhole(file, std::string(2954, 'a'))) << std::strerror(errno);
        ASSERT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/w1/c0.pdf").size() == 2954; }))
            << linesOf(allLogs(), "c0.pdf");
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string first(3351, 'b');
    ASSERT_EQ(::write(fd, first.data(), first.size()), static_cast<ssize_t>(first.size())) << std::strerror(errno);
    ASSERT_EQ(::unlink(file.c_str()), 0) << std::strerror(errno);
    const std::string more(15771, 'c');
    EXPECT_EQ(::write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size())) << std::strerror(errno);
    ASSERT_EQ(::close(fd), 0) << std::strerror(errno);

    EXPECT_TRUE(eventually([&] { return !fs::exists(m_base / "cloud/Docs/w1/c0.pdf"); })) << linesOf(allLogs(), "c0.pdf");
    // A file written after it reaches the cloud: by then what the close handed over went up.
    ASSERT_TRUE(writeWhole(mountPath() / "Docs/w1/after.txt", "after")) << std::strerror(errno);
    ASSERT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/w1/after.txt") == "after"; }));
    EXPECT_TRUE(eventually([&] { return !anyHiddenName(handOffJournal()); }))
        << "left in the hand-off journal: " << ::testing::PrintToString(handOffJournalIds()) << "\n" << linesOf(allLogs(), "fuse_hidden");
    EXPECT_FALSE(anyHiddenUpload());
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/w1/c0.pdf"));
    endDaemon();
}

INSTANTIATE_TEST_SUITE_P(Files, RemovedWhileOpenProcessTest,
                         ::testing::Values(RemovedWhileOpen{"NewFile", false}, RemovedWhileOpen{"CloudFile", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
