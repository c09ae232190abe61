// The cloud file system mounted over the fake cloud, through the routing delegate and the cloud virtual
// file system, with its alerts and the cloud events' observation recorded: file names in either Unicode
// normal form, the drive's root, refused renames and moves, and what moves and removals stop observing.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "tests/FileSystem/Volume/OrvaneFuse/CloudMountFixture.h"

#include "FileSystem/Diagnostics/Alerts/DaemonAlertMessages.h"
#include "tests/support/WaitFor.h"

namespace {

const std::string kComposed = "caf\xC3\xA9.txt";     // "café.txt", one code point for the accented letter
const std::string kDecomposed = "cafe\xCC\x81.txt";  // the same name as "e" and a combining acute accent

class CloudNamesMountTest : public CloudMountFixture {
protected:
    void SetUp() override
    {
        CloudMountFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(Unicode::precomposed(kDecomposed), kComposed);
        // The fixture's file system again, with the alerts shown as the daemon shows them and the events'
        // observation recorded.
        m_observingFuse = std::make_shared<OrvaneFuse>(OrvaneFuse::Collaborators{
            *m_listing, *m_attributes, *m_storage, *m_manager, m_downloaded, m_cachePath, "owner", "/", &m_container,
            nullptr, m_uploading, nullptr, nullptr,
            [this](OrvaneFuse::Alert alert, const std::string& path, const std::string& description) {
                record(daemonalerts::messageForCloudAlert(OVAlertsFactory(), alert, path, description));
            },
            [this](const std::string& path) {
                std::lock_guard lock(m_recordMutex);
                m_stoppedObserving.push_back(path);
            }});
        m_fuseForCache = m_observingFuse.get();
        mountCloudVFS(std::make_shared<DKCloudVFS>(
            m_observingFuse, nullptr, m_uploading, DKCloudVFS::ConnectionStatus{}, "/", m_dir / ".Sync",
            [this](const std::string& path, const std::string& description) {
                record(OVAlertsFactory().contentsOfDirectoryAlertUnableToList(path, description));
            },
            [this](const std::string& path) {
                record(OVAlertsFactory().createDirectoryAlertLackOfPermissionsAtPath(path));
            }));
    }
    void TearDown() override
    {
        unmountCloudVFS();
        m_fuseForCache = nullptr;
        m_observingFuse.reset();
        CloudMountFixture::TearDown();
    }

    void record(MessageProvider message)
    {
        std::lock_guard lock(m_recordMutex);
        m_shown.push_back(std::move(message));
    }
    std::vector<MessageProvider> shown()
    {
        std::lock_guard lock(m_recordMutex);
        return m_shown;
    }
    std::vector<std::string> stoppedObserving()
    {
        std::lock_guard lock(m_recordMutex);
        return m_stoppedObserving;
    }

    std::vector<std::string> list(const std::string& relative) const
    {
        auto [failure, names] = listMounted(relative);
        if (failure)
            return {"<listing failed: " + std::to_string(failure) + ">"};
        return names;
    }
    static int errorOf(int result) { return result < 0 ? errno : 0; }
    bool write(const std::string& relative, const std::string& contents) const
    {
        int fd = ::open(at(relative).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
        if (fd < 0)
            return false;
        bool written = ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
        return ::close(fd) == 0 && written;
    }
    // The kernel releases a closed file after close(2) returned: wait for the hand-over it makes.
    bool waitForUploads(size_t count) const
    {
        return waitFor([&] { return m_uploading->uploads().size() >= count; }, std::chrono::seconds(20));
    }

    std::shared_ptr<OrvaneFuse> m_observingFuse;
    std::mutex m_recordMutex;
    std::vector<MessageProvider> m_shown;
    std::vector<std::string> m_stoppedObserving;
};

}  // namespace

// Whichever form the name arrives in, the cloud gets it composed (NFC), the listing shows it once with the
// bytes it was made with, and both spellings reach the same file.
TEST_F(CloudNamesMountTest, ANameInEitherNormalFormIsUploadedComposedListedOnceAndFoundByBoth)
{
    struct Case {
        std::string folder;
        std::string written;
    };
    for (const auto& [folder, written] : std::vector<Case>{{"Docs", kDecomposed}, {"Docs/Sub", kComposed}}) {
        const size_t before = m_uploading->uploads().size();
        ASSERT_TRUE(write(folder + "/" + written, "accented")) << folder << ": " << errno;
        ASSERT_TRUE(waitForUploads(before + 1)) << folder;
        EXPECT_EQ(m_uploading->uploads().back().path, "/" + folder + "/" + kComposed);
        EXPECT_EQ(m_uploading->uploads().back().contents, "accented");

        const std::string other = written == kComposed ? kDecomposed : kComposed;
        auto names = list(folder);
        EXPECT_EQ(std::count(names.begin(), names.end(), written), 1) << folder;
        EXPECT_EQ(std::count(names.begin(), names.end(), other), 0) << folder;
        for (const auto& spelling : {kComposed, kDecomposed}) {
            struct stat status {};
            ASSERT_EQ(::stat(at(folder + "/" + spelling).c_str(), &status), 0) << folder << " " << errno;
            EXPECT_EQ(status.st_size, 8) << folder;
        }
        // The other spelling is the same file: creating it exclusively fails.
        EXPECT_EQ(errorOf(::open(at(folder + "/" + other).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644)), EEXIST);
    }
    // Lookups ignore letter case as the metadata does; the listing keeps the cloud's spelling.
    struct stat status {};
    ASSERT_EQ(::stat(at("DOCS/A.TXT").c_str(), &status), 0) << errno;
    EXPECT_EQ(status.st_size, 11);
    auto docs = list("Docs");
    EXPECT_EQ(std::count(docs.begin(), docs.end(), "a.txt"), 1);
}

// The cloud's root has no item to create a folder under: a folder made there would live only in the
// cache and what is written into it would never upload. It is refused, with the alert, like a file.
TEST_F(CloudNamesMountTest, AFolderAtTheDrivesRootIsRefusedWithAnAlertAndNothingIsMade)
{
    EXPECT_EQ(errorOf(::mkdir(at("Top").c_str(), 0755)), EACCES);
    struct stat status {};
    EXPECT_EQ(errorOf(::stat(at("Top").c_str(), &status)), ENOENT);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "root/Top"));
    EXPECT_FALSE(std::filesystem::exists(m_cachePath / "Top"));
    auto alerts = shown();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].messageText, "Unable to create 'Top' in '/'.");
    EXPECT_EQ(alerts[0].informativeText, "Contact admin or folder owner for permission.");

    // Below the root, folders are made in the cloud as before.
    ASSERT_EQ(::mkdir(at("Docs/Made").c_str(), 0755), 0) << errno;
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "root/Docs/Made"));
}

TEST_F(CloudNamesMountTest, ARenameOrMoveTheCloudRefusesShowsTheMatchingAlertAndKeepsTheFile)
{
    m_cloud->addFault({.method = "POST", .path = "/api/v1/fs/Docs/a.txt", .status = 403,
                       .body = R"({"errors":[{"msg":"The file is locked"}]})"});
    EXPECT_NE(errorOf(::rename(at("Docs/a.txt").c_str(), at("Docs/renamed.txt").c_str())), 0);
    EXPECT_NE(errorOf(::rename(at("Docs/a.txt").c_str(), at("Docs/Sub/a.txt").c_str())), 0);
    EXPECT_TRUE(std::filesystem::exists(m_dir / "root/Docs/a.txt"));
    auto alerts = shown();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].messageText, "Cannot rename file 'a.txt'.");
    EXPECT_EQ(alerts[1].messageText, "Cannot move file 'a.txt'.");
    // The file-system manager's refusal carries no reason of the service's: the try-again text stands in.
    EXPECT_EQ(alerts[0].informativeText, "Please try again later.");
    EXPECT_EQ(alerts[1].informativeText, "Please try again later.");
}

TEST_F(CloudNamesMountTest, MovesAndFolderRemovalsStopObservingTheOldPaths)
{
    ASSERT_EQ(::mkdir(at("Docs/Folder").c_str(), 0755), 0) << errno;
    ASSERT_EQ(::rename(at("Docs/Folder").c_str(), at("Docs/Renamed").c_str()), 0) << errno;
    ASSERT_EQ(::rename(at("Docs/Renamed").c_str(), at("Docs/RENAMED").c_str()), 0) << errno;  // letter case only
    ASSERT_EQ(::rename(at("Docs/Sub").c_str(), at("Docs/RENAMED/Sub").c_str()), 0) << errno;
    ASSERT_EQ(::unlink(at("Docs/RENAMED/Sub/deep.txt").c_str()), 0) << errno;
    EXPECT_EQ(stoppedObserving(), (std::vector<std::string>{"/Docs/Folder", "/Docs/Sub"}));
    ASSERT_EQ(::rmdir(at("Docs/RENAMED/Sub").c_str()), 0) << errno;
    ASSERT_EQ(::rmdir(at("Docs/RENAMED").c_str()), 0) << errno;
    EXPECT_FALSE(std::filesystem::exists(m_dir / "root/Docs/RENAMED"));
    EXPECT_EQ(stoppedObserving(),
              (std::vector<std::string>{"/Docs/Folder", "/Docs/Sub", "/Docs/RENAMED/Sub", "/Docs/RENAMED"}));
}
