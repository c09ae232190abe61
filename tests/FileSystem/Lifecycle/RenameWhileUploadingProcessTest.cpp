// A cloud file renamed, or its folder renamed, while the upload of its newest bytes is still on the way,
// through the real daemon's mount over the fake cloud.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/FileSystem/Lifecycle/WholeWrite.h"

namespace {

using namespace daemonprocess;

struct RenameCase {
    const char* label;
    const char* writtenFile;  // below the drive's root
    const char* renamedFrom;  // what the user renames, below the drive's root
    const char* renamedTo;
    const char* editedFile;   // where the edited file is after the rename
    friend void PrintTo(const RenameCase& test, std::ostream* out) { *out << test.label; }
};

class RenameWhileUploadingProcessTest : public DaemonProcessFixture, public ::testing::WithParamInterface<RenameCase> {
protected:
    // The mount and the cloud both: the edit under the new name, nothing under the old one.
    void expectTheEditUnderTheNewNameOnly(const fs::path& cloud)
    {
        const auto& test = GetParam();
        const fs::path from = test.renamedFrom;
        EXPECT_EQ(readFile(mountPath() / test.editedFile), "the edit");
        EXPECT_EQ(list(mountPath() / from.parent_path()).count(from.filename().string()), 0u)
            << testing::PrintToString(list(mountPath() / from.parent_path()));
        EXPECT_EQ(readFile(cloud / test.editedFile), "the edit");
        EXPECT_FALSE(fs::exists(cloud / from)) << testing::PrintToString(list(cloud / from.parent_path()));
    }
};

// The user's case: Docs/a.txt is in the cloud; the user saves an edit of it (or a new file) and, while the
// upload is still on its way (a large file, a slow network: the service holds the request it received),
// renames the file or its folder. The request still went to the old path and the service carried it out
// there after the rename: the new name kept the old bytes and the old name came back with the edit.
TEST_P(RenameWhileUploadingProcessTest, TheEditEndsUnderTheNewNameOnly)
{
    const auto& test = GetParam();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";
    ASSERT_EQ(readFile(docs / "a.txt"), "hello world");
    fakecloud::Fault slow;
    slow.method = "POST";
    slow.path = std::string("/api/v1/fs-content/") + test.writtenFile;
    slow.hold = true;
    m_cloud->addFault(slow);
    ASSERT_TRUE(writeWhole(mountPath() / test.writtenFile, "the edit")) << std::strerror(errno);
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait)) << lastLines(allLogs(), 30);
    errno = 0;
    ASSERT_EQ(::rename((mountPath() / test.renamedFrom).c_str(), (mountPath() / test.renamedTo).c_str()), 0) << std::strerror(errno);
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();
    const fs::path cloud = m_base / "cloud";
    EXPECT_TRUE(eventually([&] { return readFile(cloud / test.editedFile) == "the edit" && handOffJournal().empty(); }))
        << lastLines(allLogs(), 40);
    EXPECT_TRUE(eventually([&] { return !fs::exists(cloud / test.renamedFrom); })) << lastLines(allLogs(), 40);
    expectTheEditUnderTheNewNameOnly(cloud);
    endDaemon();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    expectTheEditUnderTheNewNameOnly(cloud);
    endDaemon();
}

INSTANTIATE_TEST_SUITE_P(Renames, RenameWhileUploadingProcessTest,
                         ::testing::Values(RenameCase{"TheFile", "Docs/a.txt", "Docs/a.txt", "Docs/renamed.txt", "Docs/renamed.txt"},
                                           RenameCase{"ItsFolder", "Docs/a.txt", "Docs", "Archive", "Archive/a.txt"},
                                           RenameCase{"ANewFile", "Docs/new.txt", "Docs/new.txt", "Docs/renamed.txt",
                                                      "Docs/renamed.txt"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
