// The desktop-sync file system called directly over real local folders: which paths it claims and where
// they live, listings and attributes, locking on open/read/release/remove, moves and the local copies that
// follow them, and the reactions to changed offline lists.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>

#include "FileSystem/Metadata/MetadataStorageMigrator.h"
#include "FileSystem/Metadata/SQLitePureMetadataStorage.h"
#include "tests/FileSystem/Volume/DesktopSync/DesktopSyncTestSupport.h"

using namespace desktopsynctest;
using Kind = DKDesktopSyncAlert::Kind;

namespace {

// Works on its own copy, so the caller's list keeps its order. Directory listings come in no
// guaranteed order, hence the comparison of sorted names. The order is by byte, so upper case
// comes before lower case: "Old", "Sub", "report.docx".
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

class DKDesktopSyncVFSTest : public DesktopSyncFixture {};

// Sets nothing but the permissions; the other fields keep their defaults, so a create call sees a
// request for the mode alone.
FuseSetAttributes withPermissions(std::uint32_t permissions)
{
    FuseSetAttributes attributes;
    attributes.permissions = permissions;
    return attributes;
}

// Asks two separate questions about each path: whether this file system serves it, and where its
// local copy lies. The second has an answer for refused paths as well, which map below the cache
// folder.
TEST_F(DKDesktopSyncVFSTest, ClaimsOfflinePathsAndUnwantedItemsAndMapsThemToTheirFolders)
{
    struct Case {
        std::string path;
        bool claimed;
        std::filesystem::path localRoot;
    };
    const std::vector<Case> cases = {
        {"/Shared/Offline", true, syncRoot},
        {"/Shared/Offline/report.docx", true, syncRoot},
        {"/shared/offline/Report.docx", true, syncRoot},          // letter case ignored
        {"/Shared/Offline/~$report.docx", true, syncRoot},        // unwanted inside an offline folder stays there
        {"/Shared/Cloud/~$report.docx", true, unwantedRoot},      // unwanted in a cloud folder
        {"/Shared/Cloud/.DS_Store", true, unwantedRoot},
        {"/Shared/Cloud/report.docx", false, cacheRoot},          // the cloud file system serves it
        {"/Shared/Offline/Old/plan.txt", false, cacheRoot},       // excluded inside the offline folder
        {"/Shared", false, cacheRoot},                            // on the way to an offline folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(vfs->executableForPath(c.path), c.claimed);
        // The leading slash is cut off because joining a folder with an absolute path drops the
        // folder: syncRoot / "/Shared" would be just "/Shared". The request's own spelling is
        // kept, so "/shared/offline/Report.docx" is expected at "shared/offline/Report.docx" below
        // the sync folder although it was matched without regard to case.
        EXPECT_EQ(vfs->pathWithRoot(c.path), c.localRoot / c.path.substr(1));
    }
}

TEST_F(DKDesktopSyncVFSTest, ClaimCacheIsEmptiedOnlyWhenTheOfflineListsChange)
{
    // A refusal is kept in the cache just like a claim, which is why one entry is counted after a
    // false answer.
    EXPECT_FALSE(vfs->executableForPath("/Shared/Projects/a.txt"));
    EXPECT_EQ(vfs->cachedClaimsCount(), 1u);

    provider->updateOfflineSubscribedPaths({"/Shared/Offline"}, {"/Shared/Offline/Old"});  // the same lists
    EXPECT_EQ(vfs->cachedClaimsCount(), 1u);

    // The mark is set and checked first; without that, the later check that it is gone would pass
    // even if nothing had removed it.
    deleteContainer->markDeletedAtPath("/Shared/Offline", 1.0);
    ASSERT_TRUE(deleteContainer->isPathMarkedDeleted("/Shared/Offline"));
    // Projects becomes an offline folder here, so the refusal cached for a.txt is out of date. The
    // count must be read before the path is asked again, because asking may fill the cache anew.
    provider->updateOfflineSubscribedPaths({"/Shared/Projects"}, {"/Shared/Offline/Old"});
    EXPECT_EQ(vfs->cachedClaimsCount(), 0u);
    EXPECT_TRUE(vfs->executableForPath("/Shared/Projects/a.txt"));
    // The dropped offline folder is no longer marked deleted.
    EXPECT_FALSE(deleteContainer->isPathMarkedDeleted("/Shared/Offline"));

    // The offline folders stay the same and just the exclusions differ. That also has to empty the
    // cache, since an exclusion decides claims below an offline folder.
    provider->updateOfflineSubscribedPaths({"/Shared/Projects"}, {"/Shared/Projects/Old"});
    EXPECT_EQ(vfs->cachedClaimsCount(), 0u);
}

// Names the unwanted-item rules keep local, against what the drive's metadata storage (a real database)
// records: an item the cloud holds under such a name is left to the cloud file system, anything else under
// such a name is claimed; and as the storage changes, so does the answer, which is never kept.
TEST_F(DKDesktopSyncVFSTest, AnUnwantedNameTheCloudHoldsIsLeftToTheCloudAsTheStorageSays)
{
    const auto database = dir / SQLitePureMetadataStorage::kDatabaseFileName;
    auto created = SQLitePureMetadataStorage::create(database);
    ASSERT_TRUE(created) << created.error().message;
    std::unique_ptr<MetadataStorage> storage = std::move(*created);
    // The migration runs on the same file through a connection of its own, before the first item
    // is stored.
    ASSERT_TRUE(MetadataStorageMigrator(std::move(*SQLiteDatabase::open(database.string()))).run());
    // An assertion that fails inside this lambda leaves the lambda alone: the failure is recorded,
    // but the test body runs on. The lambda must return nothing for ASSERT_TRUE to compile.
    auto store = [&](const std::string& path, const std::string& entryId, FileSystemItemType type) {
        ASSERT_TRUE(storage->insertItem(FileSystemItem(path, std::nullopt, entryId, "P", type, "someone"), true));
    };
    // The entry id tells the cases apart. notes.part has "E1" and is left to the cloud; draft.tmp
    // has a row with an empty id and is claimed, as is other.part, which has no row yet. plan.tmp
    // has an id too, but its offline folder outweighs it.
    store("/Shared/Cloud", "P", FileSystemItemType::folder);
    store("/Shared/Cloud/notes.part", "E1", FileSystemItemType::file);         // uploaded from the web
    store("/Shared/Cloud/.hidden-sub", "E2", FileSystemItemType::folder);      // a cloud folder renamed so
    store("/Shared/Cloud/draft.tmp", "", FileSystemItemType::file);            // made here, never uploaded
    store("/Shared/Offline/plan.tmp", "E3", FileSystemItemType::file);
    auto p = parts();
    // The file system gets a bare pointer and does not own the storage, which belongs to this test
    // body.
    p.metadataStorage = storage.get();
    vfs = makeDesktopSyncFileSystem(std::move(p)).vfs;

    struct Case {
        std::string path;
        bool claimed;
    };
    const std::vector<Case> cases = {
        {"/Shared/Cloud/notes.part", false},
        {"/Shared/Cloud/.hidden-sub", false},
        {"/Shared/Cloud/.hidden-sub/one.txt", false},     // a wanted name, as before
        {"/Shared/Cloud/.hidden-sub/scratch.tmp", true},  // a program's temporary file inside it
        {"/Shared/Cloud/draft.tmp", true},
        {"/Shared/Cloud/other.part", true},
        {"/Shared/Offline/plan.tmp", true},               // offline folders keep every item local
    };
    // Two of the seven answers may stay in the cache: one.txt, whose name is wanted, and plan.tmp,
    // which lies in an offline folder. The other five are unwanted names below a cloud folder, and
    // their answer depends on what the storage holds at that moment.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(vfs->executableForPath(c.path), c.claimed);
        EXPECT_EQ(vfs->executableForPath(c.path), c.claimed);  // asked again, as the cache may answer
    }
    // Only the answers that the path alone decides are kept.
    EXPECT_EQ(vfs->cachedClaimsCount(), 2u);

    // The cloud item goes: its name is a program's again. Another appears: it is the cloud's at once.
    ASSERT_TRUE(storage->deleteItemAtPath("/Shared/Cloud/notes.part"));
    EXPECT_TRUE(vfs->executableForPath("/Shared/Cloud/notes.part"));
    // other.part was claimed twice in the loop above while it had no row. Storing it with the id
    // "E4" turns the answer round, which a kept answer would prevent.
    store("/Shared/Cloud/other.part", "E4", FileSystemItemType::file);
    EXPECT_FALSE(vfs->executableForPath("/Shared/Cloud/other.part"));
    // Removed here and waiting for its delete in the cloud: gone from the drive, so a program may make its
    // own temporary item under the name.
    deleteContainer->markDeletedAtPath("/Shared/Cloud/.hidden-sub", 1.0);
    EXPECT_TRUE(vfs->executableForPath("/Shared/Cloud/.hidden-sub"));
    EXPECT_TRUE(vfs->executableForPath("/Shared/Cloud/.hidden-sub/scratch.tmp"));
    // The storage row of the folder stays in place throughout, so the mark alone changes the
    // answer and taking it off brings the refusal back.
    deleteContainer->unmarkPathDeleted("/Shared/Cloud/.hidden-sub");
    EXPECT_FALSE(vfs->executableForPath("/Shared/Cloud/.hidden-sub"));
    // The file system is a member of the fixture and would outlive the local storage it points to,
    // so it is destroyed here while the storage still exists.
    vfs.reset();
}

// The change is given to the provider and not to the file system, so the moved copy shows that the
// file system reacts to the provider's news. The copy moved here lies in the sync folder, unlike
// the cache copy that moveCachedItemAtPath takes along.
TEST_F(DKDesktopSyncVFSTest, AMovedExclusionMovesItsLocalCopy)
{
    writeFile(syncRoot / "Shared/Offline/Old/a.txt", "a");
    provider->excludedPathChanged("/Shared/Offline/Old", "/Shared/Offline/Older");
    EXPECT_EQ(readFile(syncRoot / "Shared/Offline/Older/a.txt"), "a");
    EXPECT_FALSE(std::filesystem::exists(syncRoot / "Shared/Offline/Old"));
}

TEST_F(DKDesktopSyncVFSTest, ListingShowsWantedLocalNamesOnceAndTheCloudNamesOfExclusions)
{
    // "Old" exists in the cloud list alone and has to be added to the listing. "report.DOCX"
    // equals the local report.docx but for its case, so it must not bring a second entry.
    excludedNames["/Shared/Offline"] = {"Old", "report.DOCX"};
    useFakeLocking();
    writeFile(syncRoot / "Shared/Offline/report.docx", "r");
    writeFile(syncRoot / "Shared/Offline/~$report.docx", "owner file");
    writeFile(syncRoot / "Shared/Offline/.DS_Store", "");
    std::filesystem::create_directories(syncRoot / "Shared/Offline/Sub");

    auto names = vfs->contentsOfDirectoryAtPath("/Shared/Offline");
    ASSERT_TRUE(names) << names.error().description();
    // Four local names and two cloud names give three entries: the owner file and .DS_Store are
    // unwanted and left out, "Old" is added, and the report appears once in its local spelling.
    EXPECT_EQ(sorted(*names), (std::vector<std::string>{"Old", "Sub", "report.docx"}));

    // A folder that does not exist has to fail with ENOENT; an empty list would look like an
    // existing empty folder.
    auto missing = vfs->contentsOfDirectoryAtPath("/Shared/Offline/Nothing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
}

// The filter takes a listing made by the cloud side together with that side's error, and corrects
// both: offline folders must stay reachable when the cloud cannot answer.
TEST_F(DKDesktopSyncVFSTest, EveryListingKeepsOfflineFoldersVisible)
{
    struct Case {
        std::string name;
        std::string folder;
        std::vector<std::string> listed;
        std::optional<int> errorCode;
        std::vector<std::string> expected;
        // Tells whether the error is still set after the call; rows without an error code expect
        // none.
        bool errorKept;
    };
    // Without an error the names are joined: "OFFLINE" from the cloud and "Offline" from the list
    // become one entry. With an error, cloud names that lead to no offline folder are dropped, so
    // {"Shared", "Private"} at the root becomes {"Shared"}. Codes -1009 and -1001 are cleared and
    // the listing counts as good, while 403 is still reported beside the names.
    const std::vector<Case> cases = {
        {"online, union without case duplicates", "/Shared", {"Cloud", "OFFLINE"}, std::nullopt, {"Cloud", "Offline"}, false},
        {"online, folder without offline folders", "/Other", {"a", "b"}, std::nullopt, {"a", "b"}, false},
        {"no internet: offline folder listed, error cleared", "/Shared", {}, -1009, {"Offline"}, false},
        {"timed out: only names on the way are kept", "/", {"Shared", "Private"}, -1001, {"Shared"}, false},
        {"refused by the service: error stays", "/Shared", {"Cloud"}, 403, {"Offline"}, true},
        {"inside an offline folder all names are kept", "/Shared/Offline", {"x", "y"}, 403, {"x", "y"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Error> error;
        if (c.errorCode)
            error = Error{"com.orvane.orvanedrivefs.error", *c.errorCode, "listing failed"};
        // The error goes in and comes out through the same variable, so the call itself succeeds
        // in each row and the variable has to be looked at afterwards.
        auto names = vfs->contentsOfDirectoryAtPathFilter(c.listed, c.folder, error);
        ASSERT_TRUE(names);
        // The offline folder's name is given in the spelling of the offline list when both are present.
        EXPECT_EQ(sorted(*names), sorted(c.expected));
        EXPECT_EQ(error.has_value(), c.errorKept);
    }
}

TEST_F(DKDesktopSyncVFSTest, AttributesFollowTheLockStateAndTheDeletedMarks)
{
    // The mode of the empty file is set by hand, so that its row compares against known bits on
    // disk whatever the umask of the test run is.
    writeFile(syncRoot / "Shared/Offline/empty.txt", "");
    ::chmod((syncRoot / "Shared/Offline/empty.txt").c_str(), 0640);
    writeFile(syncRoot / "Shared/Offline/free.txt", "x");
    writeFile(syncRoot / "Shared/Offline/locked.txt", "x");
    writeFile(syncRoot / "Shared/Offline/coedited.txt", "x");
    std::filesystem::create_directories(syncRoot / "Shared/Offline/Gone");
    glue->setOtherOwner("/Shared/Offline/locked.txt", {"7", "Ann", "Lee", "ann@example.com"});
    glue->setCoEdited("/Shared/Offline/coedited.txt");
    // The folder stays on disk on purpose: having no attributes must then come from the mark and
    // not from a missing folder.
    deleteContainer->markDeletedAtPath("/Shared/Offline/Gone", 1.0);

    struct Case {
        std::string path;
        std::optional<std::uint32_t> permissions;  // none: no attributes
    };
    // A lock of another user or running co-editing takes away the owner's write bit: 0640 becomes
    // 0440. The path ending in "#upload" has no attributes although free.txt itself exists.
    const std::vector<Case> cases = {
        {"/Shared/Offline/empty.txt", 0640},     // stored bits
        {"/Shared/Offline/free.txt", 0640},
        {"/Shared/Offline/locked.txt", 0440},
        {"/Shared/Offline/coedited.txt", 0440},
        {"/Shared/Offline/Gone", std::nullopt},  // marked deleted, still on disk
        {"/Shared/Offline/free.txt#upload", std::nullopt},
        {"/Shared/Offline/missing.txt", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // No open file is passed along, so the answer rests on the path alone.
        auto attributes = vfs->attributesOfItemAtPath(c.path, nullptr);
        ASSERT_EQ(attributes.has_value(), c.permissions.has_value());
        if (attributes) {
            EXPECT_EQ(attributes->permissions, *c.permissions);
        }
    }

    // The setting is changed on the running file system, which must read it at each query.
    // locked.txt gets its write bit back, so its mode is 0640 again.
    settings->offlineLockingDisabled = true;  // the lock no longer shows, the co-editing still does
    EXPECT_EQ(vfs->attributesOfItemAtPath("/Shared/Offline/locked.txt", nullptr)->permissions, 0640u);
    EXPECT_EQ(vfs->attributesOfItemAtPath("/Shared/Offline/coedited.txt", nullptr)->permissions, 0440u);
}

TEST_F(DKDesktopSyncVFSTest, QuarantineAttributeIsAcceptedWithoutBeingStored)
{
    writeFile(syncRoot / "Shared/Offline/a.txt", "a");
    // The call reports success, yet the name is missing from the list read below. A program that
    // marks its downloads this way sees no failure. Linux itself takes names in namespaces such as
    // "user.", and this name has none.
    EXPECT_TRUE(vfs->setExtendedAttribute("com.apple.quarantine", "/Shared/Offline/a.txt", "q", 0, FuseXattrOptions::none));
    EXPECT_TRUE(vfs->setExtendedAttribute("user.tag", "/Shared/Offline/a.txt", "blue", 0, FuseXattrOptions::none));
    auto names = vfs->extendedAttributesOfItemAtPath("/Shared/Offline/a.txt");
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::string>{"user.tag"}));
    EXPECT_EQ(vfs->valueOfExtendedAttribute("user.tag", "/Shared/Offline/a.txt", 0).value_or(""), "blue");
    // Reading and removing an absent attribute both end in ENODATA, the code that callers of the
    // extended-attribute functions expect on Linux.
    EXPECT_EQ(vfs->valueOfExtendedAttribute("user.none", "/Shared/Offline/a.txt", 0).error().code, ENODATA);
    EXPECT_TRUE(vfs->removeExtendedAttribute("user.tag", "/Shared/Offline/a.txt"));
    EXPECT_EQ(vfs->removeExtendedAttribute("user.tag", "/Shared/Offline/a.txt").error().code, ENODATA);
}

TEST_F(DKDesktopSyncVFSTest, CreatedFilesGetTheirFolderAndNamesAreChecked)
{
    // The requested mode is 0644, but the file must come out as 0600: for a file in an offline
    // folder the request does not decide.
    auto created = vfs->createFileAtPath("/Shared/Offline/new.txt", withPermissions(0644), O_CREAT | O_RDWR);
    ASSERT_TRUE(created) << created.error().description();
    struct stat st{};
    ASSERT_EQ(::stat((syncRoot / "Shared/Offline/new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);  // a new offline file is the user's alone
    EXPECT_EQ(st.st_mtim.tv_sec, 1);       // dated 1970-01-01 00:00:01 UTC until written
    // The handle is passed around as its base type. The tag read here records which file system
    // made it.
    auto data = std::dynamic_pointer_cast<DKVFSUserData>(*created);
    EXPECT_EQ(data->vfsType(), DKVFSType::desktopSync);
    EXPECT_TRUE(vfs->writeFileAtPath("/Shared/Offline/new.txt", *created, "hello", 5, 0));
    vfs->releaseFileAtPath("/Shared/Offline/new.txt", *created);
    EXPECT_EQ(readFile(syncRoot / "Shared/Offline/new.txt"), "hello");
    EXPECT_TRUE(glue->takeRequests().empty());  // creating locks nothing

    // An unwanted item of a cloud folder keeps its attributes and gets its folder in the unwanted tree.
    auto unwanted = vfs->createFileAtPath("/Shared/Cloud/Sub/~$new.docx", withPermissions(0644), O_CREAT | O_RDWR);
    // Nothing has made the folder "Sub" in this test, so the create call has to provide it. Here
    // the requested 0644 does count, in contrast to the offline file above.
    ASSERT_TRUE(unwanted);
    ASSERT_EQ(::stat((unwantedRoot / "Shared/Cloud/Sub/~$new.docx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    vfs->releaseFileAtPath("/Shared/Cloud/Sub/~$new.docx", *unwanted);

    // A forbidden character stops the call before anything is made. The code is -1 and not an
    // errno value, and the reason reaches the user through an alert.
    auto refused = vfs->createFileAtPath("/Shared/Offline/bad:name.txt", {}, O_CREAT | O_RDWR);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, -1);
    auto folder = vfs->createDirectoryAtPath("/Shared/Offline/bad|folder", {});
    ASSERT_FALSE(folder);
    // The whole list is compared, so it also shows that the two successful creations raised no
    // alert. The file and the folder have alert kinds of their own.
    EXPECT_EQ(recorder.alertKinds(),
              (std::vector<Kind>{Kind::createFileItemNameCannotContain, Kind::createDirectoryItemNameCannotContain}));
}

TEST_F(DKDesktopSyncVFSTest, OpenLocksTellsTheApplicationAndReleaseUndoesBoth)
{
    writeFile(syncRoot / "Shared/Offline/a.txt", "abcdef");
    // Stored as an extended attribute of the local copy. Opening reads the two ids from it into
    // the handle, so the test must write it before the open.
    std::string metadata = R"({"entry_id":"e-2","group_id":"g-9"})";
    ASSERT_EQ(::setxattr((syncRoot / "Shared/Offline/a.txt").c_str(), "user.com.orvane.metadata", metadata.data(),
                         metadata.size(), 0),
              0);

    auto opened = vfs->openFileAtPath("/Shared/Offline/a.txt", O_RDWR);
    ASSERT_TRUE(opened);
    auto data = std::dynamic_pointer_cast<DKVFSUserData>(*opened);
    EXPECT_EQ(data->entryId(), "e-2");
    EXPECT_EQ(data->groupId(), "g-9");
    EXPECT_EQ(openFiles->openCountWithPath("/shared/offline/A.TXT"), 1u);
    // Taking the requests also empties the list, so each later check sees just what has been asked
    // for since this one.
    EXPECT_EQ(glue->takeRequests(), (std::vector<std::string>{"lock /Shared/Offline/a.txt"}));

    char buffer[4] = {};
    // Three bytes from offset 2 of "abcdef" are "cde". The string is built from the returned count
    // because a read adds no terminating zero.
    auto read = vfs->readFileAtPath("/Shared/Offline/a.txt", *opened, buffer, 3, 2);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(buffer, *read), "cde");
    EXPECT_TRUE(glue->takeRequests().empty());  // already locked by this user

    // Released under another letter case: the opened path is used.
    vfs->releaseFileAtPath("/Shared/Offline/A.txt", *opened);
    EXPECT_EQ(glue->takeRequests(), (std::vector<std::string>{"unlock /Shared/Offline/a.txt"}));
    EXPECT_EQ(openFiles->openCountWithPath("/Shared/Offline/a.txt"), 0u);
    // One opened and one closed message for the pair of calls, both with the spelling used at the
    // open although the release came as "A.txt".
    EXPECT_EQ(recorder.notifications, (std::vector<std::string>{"opened /Shared/Offline/a.txt drive-1 1 writer",
                                                                "closed /Shared/Offline/a.txt drive-1 1 writer"}));
}

TEST_F(DKDesktopSyncVFSTest, TheLockAlertIsShownOnceForTheFirstOpenOfAClosedFile)
{
    writeFile(syncRoot / "Shared/Offline/held.docx", "held");
    glue->setOtherOwner("/Shared/Offline/held.docx", {"7", "Ann", "Lee", ""});
    char buffer[4];
    // Both opens come before the first read, so the second finds the file already open and must
    // not lead to another alert.
    auto first = vfs->openFileAtPath("/Shared/Offline/held.docx", O_RDONLY);
    auto second = vfs->openFileAtPath("/Shared/Offline/held.docx", O_RDONLY);
    ASSERT_TRUE(first && second);
    // Another user's lock does not keep the file from being read; both reads have to succeed.
    EXPECT_TRUE(vfs->readFileAtPath("/Shared/Offline/held.docx", *first, buffer, 4, 0));
    EXPECT_TRUE(vfs->readFileAtPath("/Shared/Offline/held.docx", *second, buffer, 4, 0));
    EXPECT_TRUE(glue->takeRequests().empty());  // held by another user: nothing is requested
    vfs->releaseFileAtPath("/Shared/Offline/held.docx", *first);
    vfs->releaseFileAtPath("/Shared/Offline/held.docx", *second);
    // The recorder keeps alerts in the same list as the opened and closed messages, so the
    // matching line is counted instead of comparing the whole list.
    auto alerts = std::count(recorder.notifications.begin(), recorder.notifications.end(),
                             "lock alert /Shared/Offline/held.docx");
    EXPECT_EQ(alerts, 1);
}

TEST_F(DKDesktopSyncVFSTest, OpeningAnUnwantedItemOnlyRegistersTheOpen)
{
    writeFile(syncRoot / "Shared/Offline/~$a.docx", "owner");
    auto opened = vfs->openFileAtPath("/Shared/Offline/~$a.docx", O_RDONLY);
    ASSERT_TRUE(opened);
    // The open is counted although nobody is told of it and no lock is asked for.
    EXPECT_EQ(openFiles->openCountWithPath("/Shared/Offline/~$a.docx"), 1u);
    EXPECT_TRUE(glue->takeRequests().empty());
    EXPECT_TRUE(recorder.notifications.empty());
    // The messages are checked again after the release, because a closed message would not be sent
    // before then.
    vfs->releaseFileAtPath("/Shared/Offline/~$a.docx", *opened);
    EXPECT_TRUE(recorder.notifications.empty());
}

TEST_F(DKDesktopSyncVFSTest, LockedOrCoEditedFilesCannotBeRemoved)
{
    writeFile(syncRoot / "Shared/Offline/locked.txt", "x");
    writeFile(syncRoot / "Shared/Offline/coedited.txt", "x");
    writeFile(syncRoot / "Shared/Offline/free.txt", "x");
    glue->setOtherOwner("/Shared/Offline/locked.txt", {"7", "Ann", "Lee", ""});
    glue->setCoEdited("/Shared/Offline/coedited.txt");

    // Both refusals carry -1 and not an errno value. What tells them apart is the alert: the first
    // names the lock's owner, the second says that co-editing is going on.
    EXPECT_EQ(vfs->removeItemAtPath("/Shared/Offline/locked.txt").error().code, -1);
    EXPECT_EQ(vfs->removeItemAtPath("/Shared/Offline/coedited.txt").error().code, -1);
    EXPECT_TRUE(vfs->removeItemAtPath("/Shared/Offline/free.txt"));
    EXPECT_TRUE(std::filesystem::exists(syncRoot / "Shared/Offline/locked.txt"));
    EXPECT_FALSE(std::filesystem::exists(syncRoot / "Shared/Offline/free.txt"));
    // Two alerts for three removals, as removing the free file raises none. The size is asserted
    // because the next lines index the list.
    ASSERT_EQ(recorder.alerts.size(), 2u);
    EXPECT_EQ(recorder.alerts[0].lockOwner->firstName, "Ann");
    EXPECT_TRUE(recorder.alerts[1].collaborationActive);

    // With locking off for offline folders the other user's lock no longer stops the removal.
    settings->offlineLockingDisabled = true;
    EXPECT_TRUE(vfs->removeItemAtPath("/Shared/Offline/locked.txt"));
}

// Two questions are put in turn: executableForSource says whether this file system handles a move
// at all, and blockMoveItemAtPath whether a move has to be refused.
TEST_F(DKDesktopSyncVFSTest, TakesMovesInsideServedFoldersAndRefusesThoseThatCrossTheBoundary)
{
    struct Case {
        std::string source;
        std::string destination;
        bool taken;
    };
    // Both ends count. A temporary name inside the offline folder still belongs to that folder, so
    // saving through ~report.tmp stays a local move. "/Shared/Offline2" is in no list, yet the
    // rename is taken because its source is the offline root itself. draft.tmp crosses the
    // boundary just while it keeps an unwanted name; as draft.txt it is refused.
    const std::vector<Case> takes = {
        {"/Shared/Offline/report.docx", "/Shared/Offline/~report.tmp", true},
        {"/Shared/Offline/a.txt", "/Shared/Offline/Sub/a.txt", true},
        {"/Shared/Offline", "/Shared/Offline2", true},                 // rename of the root in its folder
        {"/Shared/Cloud/a.txt", "/Shared/Cloud/b.txt", false},
        {"/Shared/Cloud/~$a.docx", "/Shared/Cloud/a.docx", false},    // judged by its cloud folder
        {"/Shared/Offline/a.txt", "/Shared/Cloud/a.txt", false},
        // A temporary item crossing the boundary as a temporary item: its copy moves between our folders.
        {"/Shared/Cloud/draft.tmp", "/Shared/Offline/draft.tmp", true},
        {"/Shared/Offline/draft.tmp", "/Shared/Cloud/Sub/draft.tmp", true},
        {"/Shared/Cloud/draft.tmp", "/Shared/Offline/draft.txt", false},
        {"/Shared/Cloud/draft.tmp", "/Shared/Cloud/Sub/draft.tmp", false},  // both online: the cloud side's
    };
    for (const auto& c : takes) {
        SCOPED_TRACE(c.source + " -> " + c.destination);
        EXPECT_EQ(vfs->executableForSource(c.source, c.destination), c.taken);
    }

    deleteContainer->markDeletedAtPath("/Shared/Cloud/a.txt", 1.0);
    ASSERT_TRUE(deleteContainer->isPathMarkedDeleted("/Shared/Cloud/a.txt"));
    // The result is the reason for refusing, and an empty one lets the move go on. A true value in
    // the checks below therefore means that the move is blocked.
    auto crossing = vfs->blockMoveItemAtPath("/Shared/Offline/a.txt", "/Shared/Cloud/a.txt");
    ASSERT_TRUE(crossing);
    EXPECT_EQ(crossing->code, -1);
    // The refused move has taken the deleted mark off its destination, so a mark set for a.txt no
    // longer hides that path.
    EXPECT_FALSE(deleteContainer->isPathMarkedDeleted("/Shared/Cloud/a.txt"));
    EXPECT_TRUE(vfs->blockMoveItemAtPath("/Shared/Offline/a.txt", "/Shared/Offline/a?.txt"));
    // The one move of this group that may go on; it adds nothing to the alerts listed below.
    EXPECT_FALSE(vfs->blockMoveItemAtPath("/Shared/Offline/a.txt", "/Shared/Offline/~a.tmp"));
    // Being offline matters for the next move: its destination is the excluded folder, whose
    // content belongs to the cloud.
    setOnline(false);
    EXPECT_TRUE(vfs->blockMoveItemAtPath("/Shared/Offline/a.txt", "/Shared/Offline/Old"));
    EXPECT_EQ(recorder.alertKinds(), (std::vector<Kind>{Kind::offlineCannotMoveBetweenFolders,
                                                        Kind::createDirectoryItemNameCannotContain,
                                                        Kind::offlineCannotMoveToExcludedPath}));

    // Offline, the root of an offline folder cannot move, without an alert.
    auto root = vfs->blockMoveItemAtPath("/Shared/Offline", "/Shared/Offline2");
    ASSERT_TRUE(root);
    // The code is ENETUNREACH here and not -1, and the alert count stays at the three from before.
    EXPECT_EQ(root->code, ENETUNREACH);
    EXPECT_EQ(recorder.alertKinds().size(), 3u);
}

TEST_F(DKDesktopSyncVFSTest, MovesLocalFilesOnceWithTheRequestedReplacementRule)
{
    writeFile(syncRoot / "Shared/Offline/report.docx", "report");
    ASSERT_TRUE(vfs->moveItemAtPath("/Shared/Offline/report.docx", "/Shared/Offline/~report.tmp", FuseMoveOptions::none));
    EXPECT_EQ(readFile(syncRoot / "Shared/Offline/~report.tmp"), "report");  // stays in the sync folder

    writeFile(syncRoot / "Shared/Offline/b.txt", "b");
    // The flags are joined by way of unsigned to get a value with both set. Linux's renameat2
    // rejects that pair with EINVAL, so it cannot be handed on as it stands.
    auto both = static_cast<FuseMoveOptions>(static_cast<unsigned>(FuseMoveOptions::swap) |
                                             static_cast<unsigned>(FuseMoveOptions::exclusive));
    // Had the exclusive flag counted, the existing b.txt would have stopped the move. Instead the
    // contents change places: b.txt now holds "report" and ~report.tmp holds "b".
    ASSERT_TRUE(vfs->moveItemAtPath("/Shared/Offline/~report.tmp", "/Shared/Offline/b.txt", both));  // swap only
    EXPECT_EQ(readFile(syncRoot / "Shared/Offline/b.txt"), "report");
    EXPECT_EQ(readFile(syncRoot / "Shared/Offline/~report.tmp"), "b");
    // With the exclusive flag alone an existing destination is an error, and neither file changes.
    EXPECT_EQ(vfs->moveItemAtPath("/Shared/Offline/b.txt", "/Shared/Offline/~report.tmp", FuseMoveOptions::exclusive)
                  .error()
                  .code,
              EEXIST);

    // Another user's lock: refused, and the alert says whether it was a rename.
    glue->setOtherOwner("/Shared/Offline/b.txt", {"7", "Ann", "Lee", ""});
    // Source and destination share a folder, so the alert is worded as a rename.
    EXPECT_EQ(vfs->moveItemAtPath("/Shared/Offline/b.txt", "/Shared/Offline/c.txt", FuseMoveOptions::none).error().code, -1);
    // libfuse renames a file to such a hidden name when it is deleted while still open. The move
    // therefore stands for a removal, and its alert is of the removal kind.
    EXPECT_FALSE(vfs->moveItemAtPath("/Shared/Offline/b.txt", "/Shared/Offline/.fuse_hidden0001", FuseMoveOptions::none));
    ASSERT_EQ(recorder.alerts.size(), 2u);
    EXPECT_EQ(recorder.alerts[0].kind, Kind::moveItemFileLocked);
    EXPECT_TRUE(recorder.alerts[0].rename);
    EXPECT_EQ(recorder.alerts[1].kind, Kind::removeItemLackOfPermissions);
    // Three refused moves later the file still has the content it got from the swap.
    EXPECT_EQ(readFile(syncRoot / "Shared/Offline/b.txt"), "report");
}

TEST_F(DKDesktopSyncVFSTest, AnOfflineFolderWithExclusionsIsRenamedInTheCloudFirstWhenOnline)
{
    // The exclusion is what matters: the folder is more than its local copy, since a part of it
    // lives in the cloud alone.
    provider->updateOfflineSubscribedPaths({"/Shared/Offline/Docs"}, {"/Shared/Offline/Docs/Old"});
    writeFile(syncRoot / "Shared/Offline/Docs/a.txt", "a");

    // One call has four effects, checked in turn: the cloud folder is renamed, the local copy
    // follows, the exclusion is now listed as "Papers/Old", and event handling is stopped for the
    // old path.
    ASSERT_TRUE(vfs->moveItemAtPath("/Shared/Offline/Docs", "/Shared/Offline/Papers", FuseMoveOptions::none));
    EXPECT_EQ(recorder.cloudRenames, (std::vector<std::string>{"/Shared/Offline/Docs -> /Shared/Offline/Papers"}));
    EXPECT_EQ(readFile(syncRoot / "Shared/Offline/Papers/a.txt"), "a");
    EXPECT_TRUE(provider->subscribedPaths()->isExcludedPath("/Shared/Offline/Papers/Old"));
    EXPECT_EQ(eventManager->stopped, (std::vector<std::string>{"/Shared/Offline/Docs"}));

    // Offline only the local copy moves.
    setOnline(false);
    ASSERT_TRUE(vfs->moveItemAtPath("/Shared/Offline/Papers", "/Shared/Offline/Notes", FuseMoveOptions::none));
    EXPECT_EQ(recorder.cloudRenames.size(), 1u);
    EXPECT_EQ(readFile(syncRoot / "Shared/Offline/Notes/a.txt"), "a");

    // A failed cloud rename keeps the local copy where it was and tells the user.
    setOnline(true);
    // The lists are given the folder's present name, so that it counts again as an offline folder
    // with an exclusion and the cloud is asked first.
    provider->updateOfflineSubscribedPaths({"/Shared/Offline/Notes"}, {"/Shared/Offline/Notes/Old"});
    recorder.cloudRenameError = Error::make("com.orvane.networking", 409, "conflict",
                                            {{Error::kLocalizedDescriptionKey, "The name is taken."}});
    // The cloud's 409 does not reach the caller, who gets -1. The user sees the localized text of
    // the error and not its "conflict" message.
    EXPECT_EQ(vfs->moveItemAtPath("/Shared/Offline/Notes", "/Shared/Offline/Taken", FuseMoveOptions::none).error().code, -1);
    EXPECT_TRUE(std::filesystem::exists(syncRoot / "Shared/Offline/Notes/a.txt"));
    ASSERT_EQ(recorder.alerts.size(), 1u);
    EXPECT_EQ(recorder.alerts[0].description, "The name is taken.");
}

TEST_F(DKDesktopSyncVFSTest, LocalCopiesOfOfflineFoldersFollowAMoveOfAFolderAboveThem)
{
    // The two offline folders lie at different depths below the folder that moves, and "/Team"
    // itself is in no list.
    provider->updateOfflineSubscribedPaths({"/Team/Work/A", "/Team/Work/B/C"}, {});
    writeFile(syncRoot / "Team/Work/A/a.txt", "a");
    writeFile(syncRoot / "Team/Work/B/C/c.txt", "c");

    ASSERT_TRUE(vfs->moveCachedItemAtPath("/Team", "/Group"));
    EXPECT_EQ(readFile(syncRoot / "Group/Work/A/a.txt"), "a");
    EXPECT_EQ(readFile(syncRoot / "Group/Work/B/C/c.txt"), "c");
    // The old parents "Team", "Work" and "B" have to go as well, not just the two copies.
    EXPECT_FALSE(std::filesystem::exists(syncRoot / "Team"));

    // Only the letter case: one rename of the whole copy.
    provider->updateOfflineSubscribedPaths({"/Group/Work/A"}, {});
    ASSERT_TRUE(vfs->moveCachedItemAtPath("/Group/Work/A", "/Group/Work/a"));
    EXPECT_EQ(readFile(syncRoot / "Group/Work/a/a.txt"), "a");
}

TEST_F(DKDesktopSyncVFSTest, AMovedExclusionTakesItsCacheCopyAndIsReportedToAnalytics)
{
    // An excluded folder is served by the cloud side, so its copy is in the cache folder and not
    // in the sync folder.
    writeFile(cacheRoot / "Shared/Offline/Old/x.txt", "x");
    ASSERT_TRUE(vfs->moveCachedItemAtPath("/Shared/Offline/Old", "/Shared/Offline/Archive"));
    EXPECT_EQ(readFile(cacheRoot / "Shared/Offline/Archive/x.txt"), "x");
    // The list of exclusions follows the move. With the old entry left in place, "Archive" would
    // be treated as part of the offline folder.
    EXPECT_TRUE(provider->subscribedPaths()->isExcludedPath("/Shared/Offline/Archive"));
    EXPECT_FALSE(provider->subscribedPaths()->isExcludedPath("/Shared/Offline/Old"));
    EXPECT_EQ(recorder.analytics, (std::vector<std::string>{"drive-1 /Shared/Offline/Old -> /Shared/Offline/Archive"}));

    // A move that touches no exclusion is not reported.
    ASSERT_TRUE(vfs->moveCachedItemAtPath("/Shared/Cloud/a.txt", "/Shared/Cloud/b.txt"));
    EXPECT_EQ(recorder.analytics.size(), 1u);
}

TEST_F(DKDesktopSyncVFSTest, RemovingAFolderOnTheWayToOfflineFoldersRemovesTheirLocalCopies)
{
    writeFile(syncRoot / "Shared/Offline/a.txt", "a");
    // The result may be empty when there is nothing to report, and a default Status stands for
    // success. Both outcomes pass here, and a real failure does not.
    ASSERT_TRUE(vfs->removeDirectoryAtPathExtension("/Shared/Cloud").value_or(Status{}));
    EXPECT_TRUE(std::filesystem::exists(syncRoot / "Shared/Offline/a.txt"));
    // "/Shared" is not an offline folder itself but holds one, so the local copy below it goes
    // too, together with the parent folder.
    ASSERT_TRUE(vfs->removeDirectoryAtPathExtension("/Shared").value_or(Status{}));
    EXPECT_FALSE(std::filesystem::exists(syncRoot / "Shared"));
}

}  // namespace
