// One table of POSIX behaviours of the cloud file system, each case run twice: directly on the cloud file
// system object, and through a real mount composed as the daemon composes it (the desktop-sync side routed
// in front of the cloud side, removals sent by the batched deletes, unwanted items in the drive's
// unwanted-items folder, the cloud's modes). The
// fake cloud holds /Docs (a.txt, b.txt, Sub/deep.txt); uploads are recorded, never sent, so the cloud
// lags behind the drive as it does while uploads run. Add a behaviour by adding a row to kCases.
#include <functional>
#include <memory>
#include <optional>

#include "tests/FileSystem/Volume/OrvaneFuse/CloudFSWays.h"
#include "tests/FileSystem/Volume/OrvaneFuse/CloudMountFixture.h"
#include "tests/support/WaitFor.h"

#include "Common/CloudPath/CloudPath.h"
#include "FileSystem/Metadata/Providers/DKPermissionDataProviderFactory.h"
#include "FileSystem/Volume/Deletes/DKOrvaneDeleteManager.h"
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
    std::function<bool()> waitForLastCloses;    // Changes the file (or folder) in the fake cloud as another device would: new contents with another
    // modification date, or (none) deleted. The cloud gives its items new entry ids and the folder a new
    // ETag, and the drive's cached listing of the folder goes, as a cloud event makes it go.
    std::function<void(const std::string& path, std::optional<std::string> contents)> changeInCloud;
    // Moves the clock of the files' last opens and releases on: they were released that long ago.
    std::function<void(std::chrono::seconds)> passTime;
    // Whether the drive keeps a local copy of the file ("Docs/a.txt").
    std::function<bool(const std::string&)> hasLocalCopy;
    // Whether the file has an open the drive knows of (the kernel's release comes after close(2) returned).
    std::function<bool(const std::string&)> isOpen;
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
    // The cloud refuses a move onto a name it holds: the empty folder goes from the cloud first.
    {"ARenameOverAnEmptyFolderReplacesIt",
     [](CaseDrive& drive) {
         auto& fs = drive.fs;
         ASSERT_EQ(fs.makeFolder("Docs/g2"), 0);
         ASSERT_EQ(fs.makeFolder("Docs/g2/inner"), 0);
         ASSERT_EQ(fs.makeFolder("Docs/h2"), 0);
         ASSERT_TRUE(drive.inCloud("Docs/h2"));
         ASSERT_EQ(fs.rename("Docs/g2", "Docs/h2"), 0);
         EXPECT_TRUE(drive.inCloud("Docs/h2/inner"));
         EXPECT_FALSE(drive.inCloud("Docs/g2"));
         auto [error, names] = fs.list("Docs");
         EXPECT_EQ(error, 0);
         EXPECT_TRUE(names.contains("h2"));
         EXPECT_FALSE(names.contains("g2"));
         EXPECT_EQ(fs.list("Docs/h2").second, Names{"inner"});
         // Not empty: refused, and both stay.
         ASSERT_EQ(fs.makeFolder("Docs/g3"), 0);
         EXPECT_EQ(fs.rename("Docs/g3", "Docs/h2"), ENOTEMPTY);
         EXPECT_TRUE(drive.inCloud("Docs/g3"));
         EXPECT_TRUE(drive.inCloud("Docs/h2/inner"));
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
    {"AFileChangedInTheCloudIsReadAnew",
     [](CaseDrive& drive) {
         auto& fs = drive.fs;
         ASSERT_EQ(fs.list("").first, 0);  // the drive is browsed from its root, as the kernel's look-ups do
         ASSERT_EQ(fs.readFile("Docs/a.txt"), "hello world");
         ASSERT_TRUE(waitFor([&] { return drive.hasLocalCopy("Docs/a.txt") && !drive.isOpen("Docs/a.txt"); }));
         drive.changeInCloud("Docs/a.txt", "changed in the cloud");
         // Within ten seconds of its last release a file may still be in use: it is refreshed at the
         // folder's first listing after that.
         EXPECT_TRUE(fs.list("Docs").second.contains("a.txt"));
         EXPECT_TRUE(drive.hasLocalCopy("Docs/a.txt"));
         drive.passTime(std::chrono::seconds(11));
         EXPECT_TRUE(fs.list("Docs").second.contains("a.txt"));
         EXPECT_FALSE(drive.hasLocalCopy("Docs/a.txt"));
         // Through the kernel, once its cached attributes expired (a second).
         EXPECT_TRUE(waitFor([&] { return fs.readFile("Docs/a.txt") == "changed in the cloud"; }))
             << fs.readFile("Docs/a.txt");
         EXPECT_EQ(fs.status("Docs/a.txt").size, 20u);
         EXPECT_TRUE(drive.uploads().empty());
     }},
    {"AChangedFileOpenOrWaitingForUploadKeepsItsLocalBytes",
     [](CaseDrive& drive) {
         auto& fs = drive.fs;
         ASSERT_EQ(fs.list("").first, 0);  // the drive is browsed from its root, as the kernel's look-ups do
         ASSERT_EQ(fs.writeFile("Docs/b.txt", "local edit"), 0);  // its upload waits (they are never sent)
         int writer = fs.open("Docs/a.txt", Access::readWrite);
         ASSERT_GE(writer, 0) << -writer;
         ASSERT_EQ(fs.writeAt(writer, "HELLO", 0), 0);
         int reader = fs.open("Docs/Sub/deep.txt", Access::readOnly);
         ASSERT_GE(reader, 0) << -reader;
         ASSERT_EQ(fs.readAt(reader, 64, 0), "deep");
         drive.changeInCloud("Docs/a.txt", "changed in the cloud");
         drive.changeInCloud("Docs/b.txt", "changed elsewhere");
         drive.changeInCloud("Docs/Sub/deep.txt", "deeper in the cloud");
         drive.passTime(std::chrono::seconds(11));
         EXPECT_EQ(fs.list("Docs"), std::make_pair(0, Names{"Sub", "a.txt", "b.txt"}));
         EXPECT_EQ(fs.list("Docs/Sub"), std::make_pair(0, Names{"deep.txt"}));
         EXPECT_EQ(fs.readAt(writer, 64, 0), "HELLO world");
         EXPECT_EQ(fs.readAt(reader, 64, 0), "deep");  // an open reader keeps the version it opened
         EXPECT_EQ(fs.readFile("Docs/b.txt"), "local edit");
         EXPECT_EQ(fs.close(writer), 0);
         EXPECT_EQ(fs.close(reader), 0);
         ASSERT_TRUE(waitFor([&] {
             return drive.uploads().size() == 2 && !drive.isOpen("Docs/a.txt") && !drive.isOpen("Docs/Sub/deep.txt");
         }));
         drive.passTime(std::chrono::seconds(22));
         EXPECT_EQ(fs.list("Docs").first, 0);
         EXPECT_EQ(fs.readFile("Docs/a.txt"), "HELLO world");  // waiting for its upload now
         EXPECT_EQ(fs.readFile("Docs/b.txt"), "local edit");
         auto uploads = drive.uploads();
         EXPECT_EQ(uploads[1].path, "/Docs/a.txt");
         EXPECT_EQ(uploads[1].contents, "HELLO world");
         // The reader released long enough ago: the folder's next listing drops its old copy.
         EXPECT_EQ(fs.list("Docs/Sub").first, 0);
         EXPECT_TRUE(waitFor([&] { return fs.readFile("Docs/Sub/deep.txt") == "deeper in the cloud"; }))
             << fs.readFile("Docs/Sub/deep.txt");
     }},
    {"AnItemDeletedInTheCloudGoesUnlessItWaitsForUpload",
     [](CaseDrive& drive) {
         auto& fs = drive.fs;
         ASSERT_EQ(fs.list("").first, 0);  // the drive is browsed from its root, as the kernel's look-ups do
         ASSERT_EQ(fs.readFile("Docs/a.txt"), "hello world");
         ASSERT_EQ(fs.readFile("Docs/Sub/deep.txt"), "deep");
         ASSERT_EQ(fs.writeFile("Docs/b.txt", "local edit"), 0);  // its upload waits
         ASSERT_EQ(fs.makeFolder("Docs/Kept"), 0);
         ASSERT_EQ(fs.writeFile("Docs/Kept/new.txt", "new"), 0);  // made locally, its upload waits
         for (const char* path : {"Docs/a.txt", "Docs/b.txt", "Docs/Sub", "Docs/Kept"})
             drive.changeInCloud(path, std::nullopt);
         drive.passTime(std::chrono::seconds(11));
         EXPECT_EQ(fs.list("Docs"), std::make_pair(0, Names{"b.txt"}));
         EXPECT_FALSE(drive.hasLocalCopy("Docs/a.txt"));
         EXPECT_FALSE(drive.hasLocalCopy("Docs/Sub/deep.txt"));
         EXPECT_TRUE(drive.hasLocalCopy("Docs/Kept/new.txt"));
         EXPECT_TRUE(waitFor([&] { return fs.status("Docs/a.txt").error == ENOENT; }));
         EXPECT_TRUE(waitFor([&] { return fs.status("Docs/Sub").error == ENOENT; }));
         EXPECT_EQ(fs.readFile("Docs/b.txt"), "local edit");
         EXPECT_EQ(fs.status("Docs/b.txt").size, 10u);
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

// The batched deletes' outcomes are seen in the cloud; nothing here is shown to a user.
class QuietDeletes final : public DKOrvaneDeleteManagerDelegate {
public:
    void updateFinderAtPath(const std::string&) override {}
    void presentUnableToDeleteFolder(const std::string&, const std::string&) override {}
    void presentUnableToDeleteFile(const std::string&, const std::string&) override {}
    void presentUnableToDeleteFolders(int, int) override {}
    void removeUploadWithPath(const std::string&) override {}
    void triggerSync(std::function<void(std::optional<Error>)> completion) override { completion(std::nullopt); }
    void itemDeletedInCloud(const FileSystemItem&) override {}
};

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
        m_permissions = DKPermissionDataProviderFactory::permissionDataProviderWithAPIClient(*m_api);
        m_fuseForCache = nullptr;
        OrvaneFuse::Collaborators collaborators{
            *m_listing, *m_attributes, *m_storage, *m_manager, m_downloaded, m_cachePath, "owner", "/", &m_container,
            m_permissions.get(), m_uploading, nullptr, nullptr, nullptr, nullptr,
            OrvaneFusePermissionQueries::posixPermissionsProvider({*m_storage, m_permissions.get(), "owner"}),
            nullptr, m_unwantedFolder, nullptr, nullptr, {}, m_handles, m_syncTimes, m_refresher};
        if (GetParam().way == Way::mount) {
            // As the daemon: removals go to the batched deletes, which send them after a short wait.
            m_deletes = std::make_unique<DKOrvaneDeleteManager>(
                DKOrvaneDeleteManager::Collaborators{
                    .cachePath = m_cachePath,
                    .webAPI = std::shared_ptr<StorageWebAPI>(m_api.get(), [](StorageWebAPI*) {}),
                    .pathDeleteContainer = std::shared_ptr<DKHierarchyPathDeleteContainer>(
                        &m_container, [](DKHierarchyPathDeleteContainer*) {}),
                    .downloadedFilesDataProvider = m_downloadedShared,
                    .delegate = std::make_shared<QuietDeletes>(),
                },
                std::chrono::milliseconds(100));
            collaborators.scheduleDelete = [this](const FileSystemItem& item) {
                return m_deletes->scheduleDeleteFileSystemItem(item);
            };
        }
        m_fuse = std::make_shared<OrvaneFuse>(std::move(collaborators));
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
        m_deletes.reset();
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
    std::unique_ptr<DKOrvaneDeleteManager> m_deletes;  // the mount rows' batched deletes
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
                    [this] { return waitFor([this] { return !keepsRemovedOpenFiles(); }); },
                    [this](const std::string& path, std::optional<std::string> contents) {
                        auto item = m_dir / "root" / path;
                        if (contents) {
                            writeCloudFile(path, *contents);
                            std::filesystem::last_write_time(item, std::filesystem::last_write_time(item) - std::chrono::hours(24));
                        } else {
                            std::filesystem::remove_all(item);
                        }
                        m_cloud->rescan();
                        m_listing->clearCacheForPath(CloudPath::parent("/" + path));
                    },
                    [this](std::chrono::seconds time) { m_syncClockSkewSeconds += time.count(); },
                    [this](const std::string& path) { return std::filesystem::exists(m_cachePath / path); },
                    [this](const std::string& path) { return m_handles->isFileOpenedWithPath("/" + path); }};
    GetParam().behaviour->run(drive);
}

INSTANTIATE_TEST_SUITE_P(Direct, CloudFSCases, ::testing::ValuesIn(runs(Way::direct)), runName);
INSTANTIATE_TEST_SUITE_P(Mount, CloudFSCases, ::testing::ValuesIn(runs(Way::mount)), runName);
