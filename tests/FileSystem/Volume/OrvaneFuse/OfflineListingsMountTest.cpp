// What the drive lists and what answers while its listings come from the storage with the unreachable
// network's error, through a mount composed as the daemon's (the desktop-sync side in front of the cloud
// virtual file system) over the fake cloud, with one offline folder two levels down ("/Docs/Sub"). Offline,
// only the way to the offline folder is listed and every listed name answers; with a connection but no
// internet the hidden names still answer; back online every folder lists and answers again.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/FileSystem/Volume/OrvaneFuse/CloudMountFixture.h"
#include "tests/support/WaitFor.h"
#include "FileSystem/Metadata/DKSubscribedPathsProvider.h"
#include "FileSystem/Volume/DesktopSync/DesktopSyncFileSystemFactory.h"

namespace {

using Names = std::vector<std::string>;
using namespace std::chrono_literals;

constexpr auto kWait = 10s;  // the kernel's entry and attribute caches (a second each) on a busy machine

// The connection the listings lose: the drive offline as the cloud virtual file system sees it, or a
// connection whose internet is gone while the drive does not count as offline.
enum class Lost { drive, internet };

void PrintTo(Lost lost, std::ostream* out) { *out << (lost == Lost::drive ? "offline" : "no internet"); }

class OfflineListingsMount : public CloudMountFixture, public ::testing::WithParamInterface<Lost> {
protected:
    OfflineListingsMount() { m_subscribedPaths = m_offlineFolders->subscribedPaths(); }

    void SetUp() override
    {
        CloudMountFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The offline folder's local copy, as the sync engine keeps it.
        std::filesystem::create_directories(m_dir / ".Sync/Docs/Sub");
        std::ofstream(m_dir / ".Sync/Docs/Sub/deep.txt") << "deep";
        DesktopSyncMountParts parts;
        parts.desktopSyncRoot = m_dir / ".Sync";
        parts.commonCacheRoot = m_cachePath;
        parts.unwantedRoot = m_dir / ".Unwanted";
        parts.driveUUID = "drive";
        parts.subscribedPathsProvider = m_offlineFolders;
        m_desktopSync = makeDesktopSyncFileSystem(std::move(parts));
        mountCloudVFS(std::make_shared<DKCloudVFS>(m_fuse, m_subscribedPaths, m_uploading, DKCloudVFS::ConnectionStatus{}, "/",
                                                   m_dir / ".Sync"),
                      m_desktopSync.vfs);
        if (HasFatalFailure())
            return;
        m_offlineFolders->updateOfflineSubscribedPaths({"/Docs/Sub"}, {});
    }
    void TearDown() override
    {
        unmountCloudVFS();
        m_desktopSync = {};
        CloudMountFixture::TearDown();
    }

    void setConnection(bool internet, bool driveOnline)
    {
        m_listing->connectionStateChanged(internet, false);
        m_cloudVFS->connectionStatusChanged(DKCloudVFS::ConnectionStatus{driveOnline, true, false});
    }
    // 0, or the error number of stat() of the item through the mount.
    int statError(const std::string& relative) const
    {
        struct stat status {};
        return ::stat(at(relative).c_str(), &status) == 0 ? 0 : errno;
    }
    // The listed names of the folder that do not answer stat(), with their error.
    std::string unanswered(const std::string& folder, const Names& names) const
    {
        std::string out;
        for (const auto& name : names)
            if (int error = statError(folder.empty() ? name : folder + "/" + name))
                out += folder + "/" + name + ": " + std::strerror(error) + "; ";
        return out;
    }
    // Waits (bounded) until the folder lists `expected` through the mount, every listed name answering.
    void expectListing(const std::string& folder, const Names& expected) const
    {
        std::pair<int, Names> listed;
        EXPECT_TRUE(waitFor([&] {
            listed = listMounted(folder);
            return listed.first == 0 && listed.second == expected;
        }, kWait, 20ms))
            << folder << ": " << std::strerror(listed.first) << " " << testing::PrintToString(listed.second);
        EXPECT_EQ(unanswered(folder, listed.second), "");
    }

    std::shared_ptr<DKSubscribedPathsProvider> m_offlineFolders = DKSubscribedPathsProvider::create(nullptr, std::nullopt);
    DesktopSyncFileSystem m_desktopSync;
};

}  // namespace

TEST_P(OfflineListingsMount, ListsTheWayToTheOfflineFolderWhoseNamesAnswerAndEverythingOnceBackOnline)
{
    // Used online first: the storage holds every folder the drive showed.
    expectListing("", {"Docs", "Private"});
    expectListing("Docs", {"Sub", "a.txt", "b.txt"});
    expectListing("Private", {});

    const bool driveOffline = GetParam() == Lost::drive;
    setConnection(false, !driveOffline);
    expectListing("", {"Docs"});
    expectListing("Docs", {"Sub"});
    expectListing("Docs/Sub", {"deep.txt"});
    EXPECT_EQ(statError("Docs"), 0) << "the folder that holds the offline folder";
    // The names the listings hide answer as the drive's state makes them: absent offline, as stored with
    // a connection, where the folder outside the offline folders lists nothing.
    // (The kernel trusts what it was told online for a moment.)
    for (const char* hidden : {"Private", "Docs/a.txt"}) {
        const int expected = driveOffline ? ENOENT : 0;
        EXPECT_TRUE(waitFor([&] { return statError(hidden) == expected; }, kWait, 20ms)) << hidden << ": " << std::strerror(statError(hidden));
    }
    if (!driveOffline)
        expectListing("Private", {});

    setConnection(true, true);
    expectListing("", {"Docs", "Private"});
    expectListing("Docs", {"Sub", "a.txt", "b.txt"});
    expectListing("Docs/Sub", {"deep.txt"});
}

INSTANTIATE_TEST_SUITE_P(Lost, OfflineListingsMount, ::testing::Values(Lost::drive, Lost::internet));
