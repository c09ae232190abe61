// A file the cloud lost, read through a real mount of the real daemon: the read fails and the application
// receives "analytics_fireEvent" of kind "FileMissingAnalyticsEvent" carrying the mounted drive's id, the
// cloud path and count 1.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"

namespace {

using namespace daemonprocess;

class FileMissingProcessTest : public DaemonProcessFixture {
protected:
    std::vector<nlohmann::json> missingFiles() const { return analyticsEventsOf("FileMissingAnalyticsEvent"); }
};

TEST_F(FileMissingProcessTest, ReadingAFileTheCloudLostReportsItAsMissing)
{
    startAndWaitForMount();
    if (HasFatalFailure())
        return;
    // The daemon knows the file from its folder's listing; then the cloud loses it.
    ASSERT_TRUE(fs::exists(mountPath() / "Docs" / "a.txt")) << lastLines(allLogs(), 40);
    fs::remove(m_base / "cloud/Docs/a.txt");
    m_cloud->rescan();

    int descriptor = ::open((mountPath() / "Docs" / "a.txt").c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        char buffer[16];
        EXPECT_LT(::pread(descriptor, buffer, sizeof buffer, 0), 0);
        ::close(descriptor);
    }
    ASSERT_TRUE(eventually([&] { return !missingFiles().empty(); })) << lastLines(allLogs(), 40);
    for (const auto& event : missingFiles()) {
        EXPECT_EQ(event["driveID"], kDriveId);
        EXPECT_EQ(event["fileName"], "/Docs/a.txt");
        EXPECT_EQ(event["count"], 1);
    }
}

}  // namespace
