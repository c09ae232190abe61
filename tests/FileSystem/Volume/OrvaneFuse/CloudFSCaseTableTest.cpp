// One table of POSIX behaviours of the cloud file system, each case run twice: directly on the cloud file
// system object, and through a real mount composed as the daemon composes it (the desktop-sync side routed
// in front of the cloud side, unwanted items in the drive's unwanted-items folder, the cloud's modes). The
// fake cloud holds /Docs (a.txt, b.txt, Sub/deep.txt); uploads are recorded, never sent, so the cloud
// lags behind the drive as it does while uploads run. Add a behaviour by adding a row to kCases.
#include <functional>
#include <memory>

#include "tests/FileSystem/Volume/OrvaneFuse/CloudFSWays.h"
#include "tests/FileSystem/Volume/OrvaneFuse/CloudMountFixture.h"
#include "tests/support/WaitFor.h"

#include "FileSystem/Metadata/Providers/DKPermissionDataProvider.h"
#include "FileSystem/Volume/DesktopSync/DesktopSyncFileSystemFactory.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFusePermissionQueries.h"

namespace {

// What a case sees of the drive besides its file system calls.
struct CaseDrive {
    CloudFSWay& fs;
    std::function<bool(const std::string&)> inCloud;  // the fake cloud holds the item ("Docs/a.txt")
    std::function<std::vector<RecordingUploading::Upload>()> uploads;
    // Waits until every file removed while open had its last close (the kernel's release comes after
    // close(2) returned); false when one is still kept after the time-out.
    std::function<bool()> waitForLastCloses;
};

struct Case {
    const char* name;
    std::function<void(CaseDrive&)> run;
};

using Names = std::set<std::string>;

bool uploadedAny(const CaseDrive& drive, const std::string& fragment)
{
    for (const auto& upload : drive.uploads())
        if (upload.path.find(fragment) != std::string::npos)
            return true;
    return false;
}

const std::vector<Case> kCases = {
    {"RenamesIncludingCaseOnlyAndTheirFlags",
     [](CaseDrive& drive) {
         auto& fs = drive.fs;
         ASSERT_EQ(fs.rename("Docs/a.txt", "Docs/renamed.txt"), 0);
         EXPECT_TRUE(drive.inCloud("Docs/renamed.txt"));
         EXPECT_FALSE(drive.inCloud("Docs/a.txt"));
         EXPECT_EQ(fs.readFile("Docs/renamed.txt"), "hello world");
         EXPECT_FALSE(fs.list("Docs").second.contains("a.txt"));

         ASSERT_EQ(fs.rename("Docs/b.txt", "Docs/B.txt"), 0);  // only the letter case changes
         auto names = fs.list("Docs").second;
         EXPECT_TRUE(names.contains("B.txt"));
         EXPECT_FALSE(names.contains("b.txt"));
         EXPECT_EQ(fs.readFile("Docs/B.txt"), "second");

         EXPECT_EQ(fs.rename("Docs/renamed.txt", "Docs/B.txt", RENAME_NOREPLACE), EEXIST);
         EXPECT_EQ(fs.rename("Docs/renamed.txt", "Docs/B.txt", RENAME_EXCHANGE), EINVAL);  // the cloud cannot
         EXPECT_EQ(fs.rename("Docs/none.txt", "Docs/other.txt"), ENOENT);
         ASSERT_EQ(fs.rename("Docs/Sub", "Docs/Moved"), 0);  // a folder with its contents
         EXPECT_TRUE(drive.inCloud("Docs/Moved/deep.txt"));
         EXPECT_EQ(fs.readFile("Docs/Moved/deep.txt"), "deep");
     }},
    {"AMovedFolderListsItsNewFilesAtOnce",
     [](CaseDrive& drive) {
         auto& fs = drive.fs;
         ASSERT_EQ(fs.makeFolder("Docs/d"), 0);
         ASSERT_EQ(fs.writeFile("Docs/d/x", "1"), 0);
         ASSERT_EQ(fs.makeFolder("Docs/d/sub"), 0);
         ASSERT_EQ(fs.writeFile("Docs/d/sub/y", "22"), 0);
         ASSERT_EQ(fs.writeFile("Docs/d/.x.swp", "swap"), 0);
         ASSERT_EQ(fs.rename("Docs/d", "Docs/e"), 0);
         EXPECT_TRUE(drive.inCloud("Docs/e/sub"));
         EXPECT_FALSE(drive.inCloud("Docs/e/x"));  // its upload has not run yet
         EXPECT_EQ(fs.list("Docs/e"), std::make_pair(0, Names{".x.swp", "sub", "x"}));
         EXPECT_EQ(fs.readFile("Docs/e/.x.swp"), "swap");
         EXPECT_EQ(fs.list("Docs/e/sub"), std::make_pair(0, Names{"y"}));
         EXPECT_EQ(fs.status("Docs/e/x").size, 1u);
         EXPECT_EQ(fs.readFile("Docs/e/sub/y"), "22");
         auto docs = fs.list("Docs").second;
         EXPECT_TRUE(docs.contains("e"));
         EXPECT_FALSE(docs.contains("d"));
         EXPECT_EQ(fs.status("Docs/d").error, ENOENT);
     }},
    {"AFolderMovedOverAnEmptyFolderStaysListed",
     [](CaseDrive& drive) {
         auto& fs = drive.fs;
         ASSERT_EQ(fs.makeFolder("Docs/f"), 0);
         ASSERT_EQ(fs.makeFolder("Docs/g"), 0);
         ASSERT_EQ(fs.writeFile("Docs/f/z", "z"), 0);
         ASSERT_EQ(fs.rename("Docs/f", "Docs/g"), 0);
         auto docs = fs.list("Docs").second;
         EXPECT_TRUE(docs.contains("g"));
         EXPECT_FALSE(docs.contains("f"));
         EXPECT_TRUE(fs.status("Docs/g").folder);
         EXPECT_EQ(fs.list("Docs/g"), std::make_pair(0, Names{"z"}));
         EXPECT_TRUE(drive.inCloud("Docs/g"));
     }},
    {"AFileRemovedWhileOpenKeepsWorkingAndStaysLocal",
     [](CaseDrive& drive) {
         auto& fs = drive.fs;
         int handle = fs.open("Docs/journal", Access::create);
         ASSERT_GE(handle, 0) << -handle;
         ASSERT_EQ(fs.writeAt(handle, "first ", 0), 0);
         ASSERT_EQ(fs.remove("Docs/journal"), 0);
         EXPECT_EQ(fs.status("Docs/journal").error, ENOENT);
         EXPECT_EQ(fs.list("Docs").second, (Names{"Sub", "a.txt", "b.txt"}));
         EXPECT_EQ(fs.writeAt(handle, "second", 6), 0);
         auto status = fs.statusOf(handle);
         EXPECT_EQ(status.error, 0);
         EXPECT_EQ(status.size, 12u);
         EXPECT_EQ(fs.readAt(handle, 64, 0), "first second");
         EXPECT_EQ(fs.close(handle), 0);
         ASSERT_TRUE(drive.waitForLastCloses());
         EXPECT_FALSE(uploadedAny(drive, "journal"));
         EXPECT_FALSE(uploadedAny(drive, ".fuse_hidden"));
         EXPECT_FALSE(drive.inCloud("Docs/journal"));
         EXPECT_EQ(fs.list("Docs").second, (Names{"Sub", "a.txt", "b.txt"}));
     }},
    {"ACloudFileRemovedWhileOpenIsReadUntilItsLastClose",
     [](CaseDrive& drive) {
         auto& fs = drive.fs;
         // Opened for reading only, nothing of it copied locally yet; then opened for writing.
         for (auto [path, access] : {std::pair{"Docs/a.txt", Access::readOnly}, std::pair{"Docs/b.txt", Access::readWrite}}) {
             SCOPED_TRACE(path);
             int handle = fs.open(path, access);
             ASSERT_GE(handle, 0) << -handle;
             ASSERT_EQ(fs.remove(path), 0);
             EXPECT_EQ(fs.status(path).error, ENOENT);
             EXPECT_FALSE(fs.list("Docs").second.contains(std::filesystem::path(path).filename().string()));
             auto status = fs.statusOf(handle);
             EXPECT_EQ(status.error, 0);
             EXPECT_EQ(status.size, access == Access::readOnly ? 11u : 6u);
             EXPECT_EQ(fs.readAt(handle, 5, 1), access == Access::readOnly ? "ello " : "econd");
             EXPECT_TRUE(drive.inCloud(path));  // until the last close
             EXPECT_EQ(fs.close(handle), 0);
             ASSERT_TRUE(drive.waitForLastCloses());
             EXPECT_TRUE(waitFor([&] { return !drive.inCloud(path); }));
         }
         EXPECT_FALSE(uploadedAny(drive, ".fuse_hidden"));
         EXPECT_EQ(fs.list("Docs").second, (Names{"Sub"}));
     }},
    {"ADocumentReplacedWhileOpenKeepsItsCloudFile",
     [](CaseDrive& drive) {
         auto& fs = drive.fs;
         int handle = fs.open("Docs/a.txt", Access::readOnly);
         ASSERT_GE(handle, 0) << -handle;
         ASSERT_EQ(fs.writeFile("Docs/.a.txt.tmp", "replaced"), 0);
         ASSERT_EQ(fs.rename("Docs/.a.txt.tmp", "Docs/a.txt"), 0);
         EXPECT_EQ(fs.statusOf(handle).error, 0);
         EXPECT_EQ(fs.close(handle), 0);
         ASSERT_TRUE(drive.waitForLastCloses());
         EXPECT_TRUE(drive.inCloud("Docs/a.txt"));  // replaced by an upload of a new version, never deleted
         EXPECT_EQ(fs.readFile("Docs/a.txt"), "replaced");
         EXPECT_EQ(fs.list("Docs").second, (Names{"Sub", "a.txt", "b.txt"}));
         auto uploads = drive.uploads();
         ASSERT_EQ(uploads.size(), 1u);
         EXPECT_EQ(uploads[0].path, "/Docs/a.txt");
         EXPECT_TRUE(uploads[0].replacedEntryId);
     }},
    {"AFileNotYetUploadedReplacedWhileOpenStaysListed",
     [](CaseDrive& drive) {
         auto& fs = drive.fs;
         ASSERT_EQ(fs.writeFile("Docs/new.txt", "old"), 0);
         int handle = fs.open("Docs/new.txt", Access::readOnly);
         ASSERT_GE(handle, 0) << -handle;
         ASSERT_EQ(fs.writeFile("Docs/.new.txt.tmp", "new"), 0);
         ASSERT_EQ(fs.rename("Docs/.new.txt.tmp", "Docs/new.txt"), 0);
         EXPECT_EQ(fs.list("Docs").second, (Names{"Sub", "a.txt", "b.txt", "new.txt"}));
         EXPECT_EQ(fs.close(handle), 0);
         ASSERT_TRUE(drive.waitForLastCloses());
         EXPECT_EQ(fs.list("Docs").second, (Names{"Sub", "a.txt", "b.txt", "new.txt"}));
         EXPECT_EQ(fs.readFile("Docs/new.txt"), "new");
         EXPECT_EQ(drive.uploads().back().contents, "new");
     }},
    {"AnEditorsSaveListsItsTemporaryFileAndShowsNoExecuteBits",
     [](CaseDrive& drive) {
         auto& fs = drive.fs;
         ASSERT_EQ(fs.writeFile("Docs/.a.txt.tmp", "new text"), 0);
         EXPECT_EQ(fs.list("Docs").second, (Names{".a.txt.tmp", "Sub", "a.txt", "b.txt"}));
         auto temporary = fs.status("Docs/.a.txt.tmp");
         ASSERT_EQ(temporary.error, 0);
         EXPECT_EQ(temporary.mode & 0111, 0u);
         EXPECT_EQ(temporary.size, 8u);
         EXPECT_EQ(fs.status("Docs/a.txt").mode, 0640u);
         EXPECT_EQ(fs.status("Docs").mode, 0741u);
         EXPECT_FALSE(drive.inCloud("Docs/.a.txt.tmp"));

         ASSERT_EQ(fs.rename("Docs/.a.txt.tmp", "Docs/a.txt"), 0);
         EXPECT_EQ(fs.list("Docs").second, (Names{"Sub", "a.txt", "b.txt"}));
         EXPECT_EQ(fs.readFile("Docs/a.txt"), "new text");
         EXPECT_EQ(fs.status("Docs/a.txt").mode & 0111, 0u);
         auto uploads = drive.uploads();
         ASSERT_EQ(uploads.size(), 1u);
         EXPECT_EQ(uploads[0].path, "/Docs/a.txt");
         EXPECT_EQ(uploads[0].contents, "new text");
         EXPECT_TRUE(uploads[0].replacedEntryId);  // a new version of the document, not a new file
     }},
    {"TheRootShowsWhenItLastChanged",
     [](CaseDrive& drive) {
         auto root = drive.fs.status("");
         ASSERT_EQ(root.error, 0);
         EXPECT_TRUE(root.folder);
         EXPECT_GT(root.modified, std::chrono::system_clock::now() - std::chrono::hours(1));
         EXPECT_LE(root.modified, std::chrono::system_clock::now() + std::chrono::minutes(1));
     }},
};

enum class Way { direct, mount };

struct Run {
    Way way;
    const Case* behaviour;
};

void PrintTo(const Run& run, std::ostream* out)
{
    *out << (run.way == Way::direct ? "direct: " : "mount: ") << run.behaviour->name;
}

std::vector<Run> runs(Way way)
{
    std::vector<Run> all;
    for (const auto& behaviour : kCases)
        all.push_back({way, &behaviour});
    return all;
}

class CloudFSCases : public CloudMountFixture, public ::testing::WithParamInterface<Run> {
protected:
    void SetUp() override
    {
        CloudMountFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_unwantedFolder = m_dir / ".Unwanted";
        m_permissions = std::make_unique<DKPermissionDataProvider>(*m_api);
        m_fuseForCache = nullptr;
        m_fuse = std::make_shared<OrvaneFuse>(OrvaneFuse::Collaborators{
            *m_listing, *m_attributes, *m_storage, *m_manager, m_downloaded, m_cachePath, "owner", "/", &m_container,
            m_permissions.get(), m_uploading, nullptr, nullptr, nullptr, nullptr,
            OrvaneFusePermissionQueries::posixPermissionsProvider({*m_storage, m_permissions.get(), "owner"}),
            nullptr, m_unwantedFolder});
        m_fuseForCache = m_fuse.get();
        if (GetParam().way == Way::direct) {
            m_way = std::make_unique<DirectWay>(*m_fuse);
            return;
        }
        DesktopSyncMountParts parts;
        parts.desktopSyncRoot = m_dir / ".Sync";
        parts.commonCacheRoot = m_cachePath;
        parts.unwantedRoot = m_unwantedFolder;
        parts.driveUUID = "drive";
        m_desktopSync = makeDesktopSyncFileSystem(std::move(parts));
        mountCloudVFS(nullptr, m_desktopSync.vfs);
        if (HasFatalFailure())
            return;
        m_way = std::make_unique<MountWay>(m_mount->path());
    }
    void TearDown() override
    {
        m_way.reset();
        unmountCloudVFS();
        m_desktopSync = {};
        m_fuseForCache = nullptr;
        m_fuse.reset();
        m_permissions.reset();  // its refreshes use the web API, which the base fixture removes
        CloudMountFixture::TearDown();
    }
    bool keepsRemovedOpenFiles() const
    {
        for (const auto& root : {m_cachePath, m_unwantedFolder}) {
            std::error_code code;
            for (std::filesystem::recursive_directory_iterator entry(root, code), end; !code && entry != end; entry.increment(code))
                if (entry->path().filename().string().starts_with(".fuse_hidden"))
                    return true;
        }
        return false;
    }

    std::filesystem::path m_unwantedFolder;
    std::unique_ptr<DKPermissionDataProvider> m_permissions;
    DesktopSyncFileSystem m_desktopSync;
    std::unique_ptr<CloudFSWay> m_way;
};

std::string runName(const ::testing::TestParamInfo<Run>& info) { return info.param.behaviour->name; }

}  // namespace

TEST_P(CloudFSCases, Behaves)
{
    CaseDrive drive{*m_way,
                    [this](const std::string& path) { return std::filesystem::exists(m_dir / "root" / path); },
                    [this] { return m_uploading->uploads(); },
                    [this] { return waitFor([this] { return !keepsRemovedOpenFiles(); }); }};
    GetParam().behaviour->run(drive);
}

INSTANTIATE_TEST_SUITE_P(Direct, CloudFSCases, ::testing::ValuesIn(runs(Way::direct)), runName);
INSTANTIATE_TEST_SUITE_P(Mount, CloudFSCases, ::testing::ValuesIn(runs(Way::mount)), runName);
