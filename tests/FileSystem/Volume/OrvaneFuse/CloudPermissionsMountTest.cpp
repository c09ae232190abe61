// The user's rights in cloud folders through the kernel: the cloud file system over the fake cloud with
// the permission data provider and the POSIX permissions provider, mounted with the routing delegate.
// Each case gives one folder a permission text; ordinary system calls create, remove and move items in
// and out of it, and the modes it shows are the ones the kernel enforces for callers that cannot
// override them.
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "tests/FileSystem/Volume/OrvaneFuse/CloudMountFixture.h"

#include "FileSystem/Volume/OrvaneFuse/OrvaneFusePermissionQueries.h"
#include "FileSystem/Metadata/Providers/DKPermissionDataProviderFactory.h"

namespace {

using Alert = OrvaneFuse::Alert;

int errorOf(int result) { return result < 0 ? errno : 0; }

int createFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

int openForWriting(const std::string& path)
{
    int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// Runs `work` on a thread of its own without the capabilities that override file modes, so that the
// kernel checks the modes for it as for any user (capabilities belong to one thread; the volume's own
// threads keep theirs). Answers what `work` answers, or -1 when the capabilities could not be dropped.
int withoutOverridingCapabilities(const std::function<int()>& work)
{
    int result = -1;
    std::thread thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0)
            return;
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            data[capability / 32].effective &= ~(1u << (capability % 32));
        if (::syscall(SYS_capset, &header, data) != 0)
            return;
        result = work();
    });
    thread.join();
    return result;
}

mode_t shownMode(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The folder under test is "/Docs/Folder" (with the file.txt, file2.txt and out.txt and the empty folder
// "Empty", which has the same text); "/Docs/Open" keeps the default "RWD" and holds in.txt.
class PermissionsMountFixture : public CloudMountFixture {
protected:
    void mountWithFolderPermission(const std::string& text)
    {
        std::filesystem::create_directories(m_dir / "root/Docs/Folder/Empty");
        std::filesystem::create_directories(m_dir / "root/Docs/Open");
        for (const char* name : {"Folder/file.txt", "Folder/file2.txt", "Folder/out.txt", "Open/in.txt"})
            writeCloudFile(std::string("Docs/") + name, name);
        m_cloud->rescan();
        m_cloud->setFolderPermission("/Docs/Folder", text);
        m_cloud->setFolderPermission("/Docs/Folder/Empty", text);

        m_permissions = DKPermissionDataProviderFactory::permissionDataProviderWithAPIClient(*m_api);
        m_fuseForCache = nullptr;
        m_fuse = std::make_shared<OrvaneFuse>(OrvaneFuse::Collaborators{
            *m_listing, *m_attributes, *m_storage, *m_manager, m_downloaded, m_cachePath, "owner", "/", &m_container,
            m_permissions.get(), m_uploading, nullptr, nullptr,
            [this](OrvaneFuse::Alert alert, const std::string& path, const std::string&) {
                std::lock_guard lock(m_alertsMutex);
                m_alerts.emplace_back(alert, path);
            },
            nullptr, OrvaneFusePermissionQueries::posixPermissionsProvider({*m_storage, m_permissions.get(), "owner"})});
        m_fuseForCache = m_fuse.get();
        mountCloudVFS();
    }
    void TearDown() override
    {
        unmountCloudVFS();
        m_fuseForCache = nullptr;
        m_fuse.reset();
        m_permissions.reset();  // its refreshes use the web API, which the base fixture removes
        CloudMountFixture::TearDown();
    }
    std::vector<std::pair<Alert, std::string>> takeAlerts()
    {
        std::lock_guard lock(m_alertsMutex);
        return std::exchange(m_alerts, {});
    }
    // Requests that would change the cloud (everything but the reads of listings, items and rights).
    std::vector<std::string> changingRequests() const
    {
        std::vector<std::string> changes;
        for (const auto& request : m_cloud->requests())
            if (request.method != "GET" && request.path != "/rest/public/1.0/fsi")
                changes.push_back(request.method + " " + request.path);
        return changes;
    }

    std::unique_ptr<DKPermissionDataProvider> m_permissions;
};

struct FolderRights {
    const char* text;
    bool write;   // create and rename inside, add an item
    bool remove;  // delete inside, take an item out
};

class CloudPermissionsMountTest : public PermissionsMountFixture, public ::testing::WithParamInterface<FolderRights> {
protected:
    void SetUp() override
    {
        PermissionsMountFixture::SetUp();
        if (HasFatalFailure())
            return;
        mountWithFolderPermission(GetParam().text);
    }
};

}  // namespace

TEST_P(CloudPermissionsMountTest, ModesShowTheRightsAndTheKernelEnforcesThem)
{
    const auto& rights = GetParam();
    EXPECT_EQ(shownMode(at("Docs")), 0741u);
    EXPECT_EQ(shownMode(at("Docs/Open")), 0741u);
    EXPECT_EQ(shownMode(at("Docs/Open/in.txt")), 0640u);
    EXPECT_EQ(shownMode(at("Docs/Folder")), rights.write ? 0741u : 0541u);
    // No file looks like a program; a file is read-only where its folder is.
    EXPECT_EQ(shownMode(at("Docs/Folder/file.txt")), rights.write ? 0640u : 0440u);
    struct stat status {};
    ASSERT_EQ(::stat(at("Docs/Folder/file.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_EQ(status.st_gid, ::getegid());

    // A caller that cannot override modes is refused by the kernel before the file system hears of it.
    const int refused = rights.write ? 0 : EACCES;
    EXPECT_EQ(withoutOverridingCapabilities([&] { return createFile(at("Docs/Folder/kernel.txt")); }), refused);
    EXPECT_EQ(withoutOverridingCapabilities([&] { return openForWriting(at("Docs/Folder/file.txt")); }), refused);
    EXPECT_EQ(withoutOverridingCapabilities([&] { return errorOf(::mkdir(at("Docs/Open/Made").c_str(), 0755)); }), 0);
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_P(CloudPermissionsMountTest, TheFileSystemRefusesWhatTheRightsDoNotAllow)
{
    const auto& rights = GetParam();
    struct Operation {
        const char* name;
        std::function<int()> run;
        bool allowed;
        Alert alert;
    };
    const std::vector<Operation> operations = {
        {"create a file", [&] { return createFile(at("Docs/Folder/new.txt")); }, rights.write, Alert::lackOfPermissions},
        {"make a folder", [&] { return errorOf(::mkdir(at("Docs/Folder/New").c_str(), 0755)); }, rights.write,
         Alert::lackOfPermissions},
        {"remove a file", [&] { return errorOf(::unlink(at("Docs/Folder/file.txt").c_str())); }, rights.remove,
         Alert::lackOfPermissionsToRemove},
        {"remove a folder", [&] { return errorOf(::rmdir(at("Docs/Folder/Empty").c_str())); }, rights.remove,
         Alert::lackOfPermissionsToRemove},
        {"rename in place",
         [&] { return errorOf(::rename(at("Docs/Folder/file2.txt").c_str(), at("Docs/Folder/renamed.txt").c_str())); },
         rights.write, Alert::lackOfPermissionsToRename},
        {"move out", [&] { return errorOf(::rename(at("Docs/Folder/out.txt").c_str(), at("Docs/Open/out.txt").c_str())); },
         rights.remove, Alert::lackOfPermissionsToMove},
        {"move in", [&] { return errorOf(::rename(at("Docs/Open/in.txt").c_str(), at("Docs/Folder/in.txt").c_str())); },
         rights.write, Alert::lackOfPermissionsToMove},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.name);
        m_cloud->clearRequests();
        takeAlerts();
        const int error = operation.run();
        const auto alerts = takeAlerts();
        if (operation.allowed) {
            EXPECT_EQ(error, 0);
            EXPECT_TRUE(alerts.empty());
            continue;
        }
        EXPECT_EQ(error, EACCES);
        EXPECT_EQ(changingRequests(), std::vector<std::string>{});
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].first, operation.alert);
    }
    // What was refused is where it was, in the cloud and in the mount.
    const auto cloud = m_dir / "root/Docs";
    EXPECT_EQ(std::filesystem::exists(cloud / "Folder/New"), rights.write);
    EXPECT_EQ(std::filesystem::exists(cloud / "Folder/file.txt"), !rights.remove);
    EXPECT_EQ(std::filesystem::exists(cloud / "Folder/Empty"), !rights.remove);
    EXPECT_EQ(std::filesystem::exists(cloud / "Folder/renamed.txt"), rights.write);
    EXPECT_EQ(std::filesystem::exists(cloud / "Folder/out.txt"), !rights.remove);
    EXPECT_EQ(std::filesystem::exists(cloud / "Open/in.txt"), !rights.write);
    EXPECT_EQ(errorOf(::access(at("Docs/Folder/new.txt").c_str(), F_OK)), rights.write ? 0 : ENOENT);
    EXPECT_EQ(errorOf(::access(at("Docs/Folder/file2.txt").c_str(), F_OK)), rights.write ? ENOENT : 0);
    if (!rights.write) {
        for (const auto& upload : m_uploading->uploads())
            EXPECT_NE(upload.path, "/Docs/Folder/new.txt");
    }
}

INSTANTIATE_TEST_SUITE_P(FolderTexts, CloudPermissionsMountTest,
                         ::testing::Values(FolderRights{"READ", false, false}, FolderRights{"READWRITE", true, false},
                                           FolderRights{"RWD", true, true}),
                         [](const auto& info) { return std::string(info.param.text); });

namespace {

class ReadOnlyFolderMountTest : public PermissionsMountFixture {
protected:
    void SetUp() override
    {
        PermissionsMountFixture::SetUp();
        if (HasFatalFailure())
            return;
        mountWithFolderPermission("READ");
    }
};

}  // namespace

// Temporary files live only in the local cache: the folder's rights do not reach them.
TEST_F(ReadOnlyFolderMountTest, TemporaryFilesStayWritable)
{
    int fd = ::open(at("Docs/Folder/draft.tmp").c_str(), O_CREAT | O_EXCL | O_RDWR, 0644);
    ASSERT_GE(fd, 0) << errno;
    ASSERT_EQ(::write(fd, "draft", 5), 5);
    ASSERT_EQ(::close(fd), 0);
    EXPECT_EQ(shownMode(at("Docs/Folder/draft.tmp")), 0640u);
    EXPECT_EQ(withoutOverridingCapabilities([&] { return openForWriting(at("Docs/Folder/draft.tmp")); }), 0);
    ASSERT_EQ(::rename(at("Docs/Folder/draft.tmp").c_str(), at("Docs/Folder/draft2.tmp").c_str()), 0) << errno;
    ASSERT_EQ(::unlink(at("Docs/Folder/draft2.tmp").c_str()), 0) << errno;
    EXPECT_TRUE(takeAlerts().empty());
    EXPECT_EQ(changingRequests(), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(m_dir / "root/Docs/Folder/draft.tmp"));
}

namespace {

class OfflinePermissionsTest : public CloudFSFixture {};

std::size_t rightsRequests(const fakecloud::FakeCloud& cloud)
{
    std::size_t count = 0;
    for (const auto& request : cloud.requests())
        count += request.path.starts_with("/rest/public/FsMeta/1.0");
    return count;
}

}  // namespace

// While the service cannot be reached, the modes come from the rights kept without asking it (each item
// shown would otherwise wait for the network to fail): a folder never asked is read-only, a folder asked
// before, or named in its parent's answer, keeps its rights.
TEST_F(OfflinePermissionsTest, OfflineTheRightsKeptAnswerWithoutAskingTheService)
{
    std::optional<Error> error;
    ASSERT_TRUE(m_listing->contentsOfDirectoryAtPath("/", error));
    ASSERT_TRUE(m_listing->contentsOfDirectoryAtPath("/Docs", error));
    m_cloud->setFolderPermission("/Docs/Sub", "READ");
    auto provider = DKPermissionDataProviderFactory::permissionDataProviderWithAPIClient(*m_api);
    bool online = false;
    OrvaneFusePermissionQueries queries({*m_storage, provider.get(), "owner", nullptr, nullptr, {}, [&] { return online; }});

    m_cloud->clearRequests();
    EXPECT_FALSE(queries.hasWritePermissionInFolder("/Docs"));
    EXPECT_FALSE(queries.hasWritePermissionInFolder("/Docs/Sub"));
    EXPECT_EQ(rightsRequests(*m_cloud), 0u);

    online = true;
    EXPECT_TRUE(queries.hasWritePermissionInFolder("/Docs"));  // asks, and learns its child folders' rights
    EXPECT_EQ(rightsRequests(*m_cloud), 1u);

    online = false;
    m_cloud->clearRequests();
    EXPECT_TRUE(queries.hasWritePermissionInFolder("/Docs"));
    EXPECT_FALSE(queries.hasWritePermissionInFolder("/Docs/Sub"));
    EXPECT_EQ(rightsRequests(*m_cloud), 0u);
    provider->waitForRefreshes();
}
