// The daemon's profilers through the real daemon over the fake cloud: off by default (no report file
// anywhere), and with the "daemonProfilingEnabled" setting the reports of a session's downloads, locking
// and metadata storage land in the drive's logs, readable by the user only.
#include <signal.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Common/LaunchContext/OVLaunchContext.h"
#include "FileSystem/Diagnostics/Profiling/DaemonProfiling.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/PropertyList/PropertyList.h"
#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/support/FilesBelow.h"

namespace {

using namespace daemonprocess;

class ProfilingProcessTest : public DaemonProcessFixture {
protected:
    void enableProfiling()
    {
        auto support = m_base / "data" / ApplicationSupportPaths::kFolderName / ApplicationSupportPaths::kSupportFolderName;
        fs::create_directories(support);
        ASSERT_TRUE(PropertyList::writeFile(support / OVLaunchContext::kExternalPreferencesFileName,
                                            {{DaemonProfiling::kSettingKey, true}}, PropertyList::Format::xml));
    }
    // A session: the mount, a read of a cloud file, the end.
    void runSession()
    {
        startAndWaitForMount();
        ASSERT_FALSE(HasFatalFailure());
        // A read far into the file first: it goes to the download engine as a read of its own (a reader
        // at the file's start follows the whole-file download instead).
        int descriptor = ::open((mountPath() / "top.bin").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        char bytes[4096];
        EXPECT_EQ(::pread(descriptor, bytes, sizeof(bytes), 256 * 1024), static_cast<ssize_t>(sizeof(bytes)));
        ::close(descriptor);
        EXPECT_EQ(readFile(mountPath() / "top.bin").size(), bigContents().size());
        signalChild(SIGTERM);
        EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
    }
    std::vector<fs::path> reports() const
    {
        std::vector<fs::path> found;
        for (const auto& file : filesBelow(m_base / "data"))
            if (file.filename().string().starts_with("profiling-"))
                found.push_back(file);
        return found;
    }
};

TEST_F(ProfilingProcessTest, TheDaemonAsShippedAttachesNoProfiler)
{
    runSession();
    EXPECT_TRUE(reports().empty()) << testing::PrintToString(reports());
}

TEST_F(ProfilingProcessTest, TheSettingAttachesTheProfilersAndTheirReportsStayTheUsers)
{
    enableProfiling();
    ASSERT_FALSE(HasFatalFailure());
    runSession();
    auto files = reports();
    ASSERT_EQ(files.size(), 3u) << testing::PrintToString(files);
    for (const auto& file : files) {
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u) << file;
        EXPECT_NE(file.parent_path().string().find(kDriveId), std::string::npos) << "not in the drive's logs: " << file;
    }
    std::string download;
    for (const auto& file : files)
        if (file.filename() == DaemonProfiling::kDownloadReportName)
            download = readFile(file);
    EXPECT_NE(download.find("Download profile\n"), std::string::npos) << download;
    // The read of the file was sampled.
    auto read = download.find("      read\n        count: ");
    ASSERT_NE(read, std::string::npos) << download;
    EXPECT_EQ(download.find("      read\n        count: 0\n"), std::string::npos) << download;
}

}  // namespace
