// The cloud file system over the fake cloud without a mount: listings, attributes, ranged reads, writes
// through complete local copies, creation, moves, deletes, extended attributes and the offline rules of
// the cloud virtual file system.
#include <fcntl.h>

#include <fstream>
#include <future>

#include "tests/FileSystem/Volume/OrvaneFuse/CloudFSFixture.h"
#include "tests/FileSystem/Volume/OrvaneFuse/VersionCheckFixture.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/WaitFor.h"

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"

namespace {

constexpr size_t kLargeFileSize = 3 * 1024 * 1024;

std::string pattern(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>('a' + (i * 13 + i / 4096) % 26);
    return data;
}

// Bytes this process handed to write calls so far (files, pipes; not socket sends).
std::uint64_t bytesWrittenByProcess()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:")
            return value;
    return 0;
}

// Every regular file below a folder (none when it is missing).
size_t filesBelow(const std::filesystem::path& folder)
{
    std::error_code error;
    size_t count = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        count += it->is_regular_file() ? 1 : 0;
    return count;
}

std::set<std::string> asSet(const std::vector<std::string>& names) { return {names.begin(), names.end()}; }

class OrvaneFuseTest : public CloudFSFixture {
protected:
    std::string read(const std::string& path, size_t size, off_t offset)
    {
        auto open = m_fuse->openFileAtPath(path, O_RDONLY);
        EXPECT_TRUE(open) << (open ? "" : open.error().message);
        if (!open)
            return {};
        std::string buffer(size, '\0');
        auto count = m_fuse->readFileAtPath(path, *open, buffer.data(), size, offset);
        m_fuse->releaseFileAtPath(path, *open);
        EXPECT_TRUE(count) << (count ? "" : count.error().message);
        buffer.resize(count ? *count : 0);
        return buffer;
    }
    // Large cloud files in /Docs, listed; their content.
    std::string addLargeFiles(const std::vector<std::string>& names)
    {
        auto content = pattern(kLargeFileSize);
        for (const auto& name : names)
            writeCloudFile("Docs/" + name, content);
        m_cloud->rescan();
        EXPECT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
        return content;
    }
    // The downloads of a file the cloud answered: "whole" for the full download, else the Range header.
    std::vector<std::string> downloadsOf(const std::string& path)
    {
        std::vector<std::string> result;
        for (const auto& request : m_cloud->requestsTo("/api/v1/fs-content" + path, "GET"))
            result.push_back(request.header("Range").value_or("whole"));
        return result;
    }
};

}  // namespace

TEST_F(OrvaneFuseTest, ListsFoldersAndReadsRangesFromTheCloud)
{
    auto root = m_fuse->contentsOfDirectoryAtPath("/");
    ASSERT_TRUE(root) << root.error().message;
    EXPECT_TRUE(asSet(*root).contains("Docs"));
    EXPECT_EQ(asSet(*m_fuse->contentsOfDirectoryAtPath("/Docs")), (std::set<std::string>{"a.txt", "b.txt", "Sub"}));
    auto attributes = m_fuse->attributesOfItemAtPath("/Docs/a.txt", nullptr);
    ASSERT_TRUE(attributes) << attributes.error().message;
    EXPECT_EQ(attributes->type, FuseItemType::regular);
    EXPECT_EQ(attributes->size, 11u);
    EXPECT_EQ(m_fuse->attributesOfItemAtPath("/Docs/Sub", nullptr)->type, FuseItemType::directory);
    EXPECT_EQ(m_fuse->attributesOfItemAtPath("/Docs/missing", nullptr).error().code, ENOENT);

    EXPECT_EQ(read("/Docs/a.txt", 5, 6), "world");
    EXPECT_EQ(read("/Docs/a.txt", 100, 0), "hello world");
    EXPECT_EQ(read("/Docs/a.txt", 10, 50), "");

    // A file that exists but whose contents the cloud does not give: an input/output error, not "missing".
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs-content/Docs/b.txt", .status = 500});
    auto open = m_fuse->openFileAtPath("/Docs/b.txt", O_RDONLY);
    ASSERT_TRUE(open);
    char buffer[8];
    auto failed = m_fuse->readFileAtPath("/Docs/b.txt", *open, buffer, sizeof buffer, 0);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, EIO);
    m_fuse->releaseFileAtPath("/Docs/b.txt", *open);
}

// A read at or past the end answers no bytes while the whole file is still being downloaded (the range
// then goes to the chunked download, which refuses it) as well as after.
TEST_F(OrvaneFuseTest, AReadPastTheEndAnswersNoBytesWhileTheFileIsDownloading)
{
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs-content/Docs/a.txt", .delay = std::chrono::seconds(2), .times = 1});
    auto open = m_fuse->openFileAtPath("/Docs/a.txt", O_RDONLY);
    ASSERT_TRUE(open) << open.error().message;
    char buffer[16];
    for (off_t offset : {off_t{11}, off_t{50}}) {
        auto count = m_fuse->readFileAtPath("/Docs/a.txt", *open, buffer, sizeof buffer, offset);
        ASSERT_TRUE(count) << offset << ": " << count.error().message;
        EXPECT_EQ(*count, 0u) << offset;
    }
    m_fuse->releaseFileAtPath("/Docs/a.txt", *open);
}

TEST_F(OrvaneFuseTest, WritesGoToACompleteOwnerOnlyCopyAndTheReleaseHandsItToUpload)
{
    auto open = m_fuse->openFileAtPath("/Docs/a.txt", O_RDWR);
    ASSERT_TRUE(open) << open.error().message;
    EXPECT_EQ(localFile("Docs/a.txt"), "hello world");
    EXPECT_EQ(modeOf(m_cachePath / "Docs/a.txt"), 0600u);
    ASSERT_EQ(*m_fuse->writeFileAtPath("/Docs/a.txt", *open, "HELLO", 5, 0), 5u);
    ASSERT_EQ(*m_fuse->writeFileAtPath("/Docs/a.txt", *open, "!", 1, 11), 1u);
    char buffer[32] = {};
    ASSERT_EQ(*m_fuse->readFileAtPath("/Docs/a.txt", *open, buffer, sizeof buffer, 0), 12u);
    EXPECT_EQ(std::string(buffer, 12), "HELLO world!");
    EXPECT_TRUE(m_uploading->uploads().empty());
    m_fuse->releaseFileAtPath("/Docs/a.txt", *open);

    auto uploads = m_uploading->uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].path, "/Docs/a.txt");
    EXPECT_EQ(uploads[0].contents, "HELLO world!");
    ASSERT_TRUE(uploads[0].replacedEntryId);
    EXPECT_EQ(cloudFile("Docs/a.txt"), "hello world");  // nothing in the cloud changes before the upload
    // A second write open while the upload runs keeps the local edits and cancels that upload.
    auto again = m_fuse->openFileAtPath("/Docs/a.txt", O_WRONLY);
    ASSERT_TRUE(again);
    ASSERT_TRUE(m_fuse->writeFileAtPath("/Docs/a.txt", *again, "J", 1, 0));
    EXPECT_EQ(m_uploading->cancelled(), std::vector<std::string>{"/Docs/a.txt"});
    m_fuse->releaseFileAtPath("/Docs/a.txt", *again);
    EXPECT_EQ(m_uploading->uploads().back().contents, "JELLO world!");
}

// A write request of the largest size the mount takes (and a little more) goes to the local copy whole and
// in order, though it is written there in pieces.
TEST_F(OrvaneFuseTest, ALargeWriteRequestReachesTheLocalCopyWholeAndInOrder)
{
    auto open = m_fuse->openFileAtPath("/Docs/a.txt", O_RDWR);
    ASSERT_TRUE(open) << open.error().message;
    std::string data((1 << 20) + 5, '\0');
    for (std::size_t index = 0; index < data.size(); ++index)
        data[index] = static_cast<char>('a' + (index * 7 + index / 4096) % 26);
    auto written = m_fuse->writeFileAtPath("/Docs/a.txt", *open, data.data(), data.size(), 3);
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(*written, data.size());
    m_fuse->releaseFileAtPath("/Docs/a.txt", *open);
    const std::string local = localFile("Docs/a.txt");
    ASSERT_EQ(local.size(), data.size() + 3);
    EXPECT_EQ(local.substr(0, 3), "hel");
    EXPECT_TRUE(local.substr(3) == data);
}

// An open's first change is noted at once (a daemon that ends before the release must know that this
// copy is no finished file), and an open the host releases because the session ended under it (its
// program may still have been writing) is never handed to upload: the note stays for the next start.
TEST_F(OrvaneFuseTest, AnOpenTheSessionEndedUnderIsNeverHandedToUpload)
{
    auto open = m_fuse->openFileAtPath("/Docs/a.txt", O_WRONLY);
    ASSERT_TRUE(open) << open.error().message;
    EXPECT_TRUE(m_uploading->notes().empty());
    ASSERT_TRUE(m_fuse->writeFileAtPath("/Docs/a.txt", *open, "PARTIAL", 7, 0));
    EXPECT_EQ(m_uploading->notes(), std::set<std::string>{"/Docs/a.txt"});
    (*open)->markAbandoned();
    m_fuse->releaseFileAtPath("/Docs/a.txt", *open);
    EXPECT_TRUE(m_uploading->uploads().empty());
    EXPECT_EQ(m_uploading->notes(), std::set<std::string>{"/Docs/a.txt"});
    EXPECT_EQ(cloudFile("Docs/a.txt"), "hello world");
}

// A created file is written next: its note is begun at the creation and kept in the background, and
// neither its first write nor a release returns or hands it over before the note is kept. Unwanted
// files (temporary names) begin none.
TEST_F(OrvaneFuseTest, ACreatedFilesNoteIsBegunAtItsCreationAndKeptBeforeItsFirstWriteReturns)
{
    auto created = m_fuse->createFileAtPath("/Docs/new.txt", {}, O_CREAT | O_RDWR);
    ASSERT_TRUE(created) << created.error().message;
    EXPECT_EQ(m_uploading->begun(), std::vector<std::string>{"/Docs/new.txt"});
    EXPECT_TRUE(m_uploading->notes().empty());
    ASSERT_TRUE(m_fuse->writeFileAtPath("/Docs/new.txt", *created, "new", 3, 0));
    EXPECT_EQ(m_uploading->notes(), std::set<std::string>{"/Docs/new.txt"});
    m_fuse->releaseFileAtPath("/Docs/new.txt", *created);

    auto temporary = m_fuse->createFileAtPath("/Docs/.new.txt.swp", {}, O_CREAT | O_RDWR);
    ASSERT_TRUE(temporary);
    m_fuse->releaseFileAtPath("/Docs/.new.txt.swp", *temporary);
    auto untouched = m_fuse->createFileAtPath("/Docs/empty.txt", {}, O_CREAT | O_RDWR);
    ASSERT_TRUE(untouched);
    m_fuse->releaseFileAtPath("/Docs/empty.txt", *untouched);
    EXPECT_EQ(m_uploading->begun(), (std::vector<std::string>{"/Docs/new.txt", "/Docs/empty.txt"}));
    EXPECT_EQ(m_uploading->steps(), (std::vector<std::string>{"kept /Docs/new.txt", "upload /Docs/new.txt",
                                                              "kept /Docs/empty.txt", "upload /Docs/empty.txt"}));
}

// A created file's copy goes into its folder's cache folder, which is made when it is missing, also in the
// place of a file that stands in its way.
TEST_F(OrvaneFuseTest, ACreatedFilesCopyIsMadeWhereItsCacheFolderIsMissingOrAFileStandsInItsWay)
{
    for (bool fileInTheWay : {false, true}) {
        SCOPED_TRACE(fileInTheWay ? "a file in the way" : "no folder");
        std::filesystem::remove_all(m_cachePath / "Docs");
        if (fileInTheWay)
            std::ofstream(m_cachePath / "Docs") << "not a folder";
        const std::string path = fileInTheWay ? "/Docs/second.txt" : "/Docs/first.txt";
        auto created = m_fuse->createFileAtPath(path, {}, O_CREAT | O_RDWR);
        ASSERT_TRUE(created) << created.error().message;
        EXPECT_TRUE(std::filesystem::is_directory(m_cachePath / "Docs"));
        EXPECT_EQ(modeOf(m_cachePath / path.substr(1)), 0600u);
        ASSERT_TRUE(m_fuse->writeFileAtPath(path, *created, "fresh", 5, 0));
        m_fuse->releaseFileAtPath(path, *created);
        ASSERT_FALSE(m_uploading->uploads().empty());
        EXPECT_EQ(m_uploading->uploads().back().contents, "fresh");
    }
}

TEST_F(OrvaneFuseTest, TruncatingAFileThatWasNotDownloadedKeepsItsContents)
{
    ASSERT_TRUE(m_fuse->setAttributes(FuseSetAttributes{.size = 5}, "/Docs/a.txt", nullptr));
    EXPECT_EQ(localFile("Docs/a.txt"), "hello");
    ASSERT_EQ(m_uploading->uploads().size(), 1u);
    EXPECT_EQ(m_uploading->uploads()[0].contents, "hello");
    EXPECT_EQ(m_fuse->attributesOfItemAtPath("/Docs/a.txt", nullptr)->size, 5u);
}

// A version uploaded (here: one a daemon before had handed over) is in the cloud, while a listing the
// cloud answered before the upload reached it still lacks the file. That listing must not take the file
// from the drive: it stays listed, its copy stays, and it opens for writing and reads back what was written.
TEST_F(OrvaneFuseTest, AListingOlderThanAFinishedUploadKeepsTheUploadedFile)
{
    auto created = m_fuse->createFileAtPath("/Docs/new.txt", {}, O_CREAT | O_RDWR);
    ASSERT_TRUE(created) << created.error().message;
    ASSERT_TRUE(m_fuse->writeFileAtPath("/Docs/new.txt", *created, "fresh", 5, 0));
    m_fuse->releaseFileAtPath("/Docs/new.txt", *created);
    ASSERT_EQ(m_uploading->uploads().size(), 1u);
    m_syncClockSkewSeconds += 60;  // released long ago, as by the daemon before
    // The upload's success as the upload-finished handler reports it: the new entry id, then the stored item.
    m_uploading->finish("/Docs/new.txt");
    m_fuse->uploadFinished("/Docs/new.txt", "entry-uploaded");
    auto parent = m_storage->itemAtPath("/Docs", MetadataUsageContext::other);
    ASSERT_TRUE(parent);
    auto uploaded = parent->childItemWithName("new.txt", parent->groupID(), "entry-uploaded", FileSystemItemType::file, "owner");
    uploaded.setSize(5);
    ASSERT_TRUE(m_storage->insertItem(uploaded, true, MetadataUsageContext::finalizingUpload));
    // The listing answered before the upload reached the cloud (the fake cloud never gets the upload).
    m_listing->clearCacheForPath("/Docs");
    auto listed = m_fuse->contentsOfDirectoryAtPath("/Docs");
    ASSERT_TRUE(listed);
    EXPECT_TRUE(asSet(*listed).contains("new.txt"));
    EXPECT_TRUE(std::filesystem::exists(m_cachePath / "Docs/new.txt"));
    EXPECT_EQ(read("/Docs/new.txt", 10, 0), "fresh");
    auto writing = m_fuse->openFileAtPath("/Docs/new.txt", O_WRONLY | O_TRUNC);
    ASSERT_TRUE(writing) << writing.error().message;
    ASSERT_TRUE(m_fuse->writeFileAtPath("/Docs/new.txt", *writing, "again", 5, 0));
    m_fuse->releaseFileAtPath("/Docs/new.txt", *writing);
    EXPECT_EQ(read("/Docs/new.txt", 10, 0), "again");
    ASSERT_EQ(m_uploading->uploads().size(), 2u);
    EXPECT_EQ(m_uploading->uploads()[1].contents, "again");
    EXPECT_EQ(m_uploading->uploads()[1].replacedEntryId, std::optional<std::string>("entry-uploaded"));
}

TEST_F(OrvaneFuseTest, CreatedFilesShowAtOnceAndAreUploadedAtRelease)
{
    auto created = m_fuse->createFileAtPath("/Docs/new.txt", {}, O_CREAT | O_RDWR);
    ASSERT_TRUE(created) << created.error().message;
    EXPECT_EQ(modeOf(m_cachePath / "Docs/new.txt"), 0600u);
    EXPECT_TRUE(asSet(*m_fuse->contentsOfDirectoryAtPath("/Docs")).contains("new.txt"));
    ASSERT_TRUE(m_fuse->writeFileAtPath("/Docs/new.txt", *created, "fresh", 5, 0));
    m_fuse->releaseFileAtPath("/Docs/new.txt", *created);
    ASSERT_EQ(m_uploading->uploads().size(), 1u);
    EXPECT_EQ(m_uploading->uploads()[0].contents, "fresh");
    EXPECT_FALSE(m_uploading->uploads()[0].replacedEntryId);
    EXPECT_EQ(read("/Docs/new.txt", 10, 1), "resh");

    struct Case {
        std::string path;
        int error;
    };
    for (const auto& [path, error] : std::vector<Case>{{"/top.txt", EACCES}, {"/Private/x.txt", EACCES},
                                                        {"/Docs/a.txt", EEXIST}, {"/Docs/bad:name.txt", EPERM}}) {
        auto refused = m_fuse->createFileAtPath(path, {}, O_CREAT | O_RDWR);
        ASSERT_FALSE(refused) << path;
        EXPECT_EQ(refused.error().code, error) << path;
    }
    EXPECT_FALSE(m_alerts.empty());
}

TEST_F(OrvaneFuseTest, FoldersAreCreatedInTheCloudAndOwnerOnlyInTheCache)
{
    ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
    auto made = m_fuse->createDirectoryAtPath("/Docs/New", {});
    ASSERT_TRUE(made) << made.error().message;
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "root/Docs/New"));
    EXPECT_TRUE(m_storage->itemExistsAtPath("/Docs/New"));
    EXPECT_EQ(modeOf(m_cachePath / "Docs/New"), 0700u);
    EXPECT_TRUE(asSet(*m_fuse->contentsOfDirectoryAtPath("/Docs")).contains("New"));
    EXPECT_EQ(m_fuse->createDirectoryAtPath("/Docs/New", {}).error().code, EEXIST);
    EXPECT_EQ(m_fuse->createDirectoryAtPath("/Docs/Bad.", {}).error().code, EPERM);

    // The cloud refuses: nothing is stored.
    m_cloud->addFault({.method = "POST", .path = "/rest/public/1.0/fsi/contents", .status = 403, .body = R"({"errorMessage":"no"})"});
    EXPECT_FALSE(m_fuse->createDirectoryAtPath("/Docs/Refused", {}));
    EXPECT_FALSE(m_storage->itemExistsAtPath("/Docs/Refused"));
    EXPECT_FALSE(std::filesystem::exists(m_cachePath / "Docs/Refused"));
}

TEST_F(OrvaneFuseTest, RenamesGoToTheCloudAndMoveTheLocalCopyInOneStep)
{
    // What a rename answers is the case table's (CloudFSCaseTableTest); here, where its parts end up.
    ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
    auto open = m_fuse->openFileAtPath("/Docs/a.txt", O_RDWR);  // makes a local copy
    ASSERT_TRUE(open);
    m_fuse->releaseFileAtPath("/Docs/a.txt", *open);
    ASSERT_TRUE(std::filesystem::exists(m_cachePath / "Docs/a.txt"));

    ASSERT_TRUE(m_fuse->moveItemAtPath("/Docs/a.txt", "/Docs/renamed.txt", FuseMoveOptions::none));
    EXPECT_EQ(cloudFile("Docs/renamed.txt"), "hello world");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "root/Docs/a.txt"));
    EXPECT_TRUE(m_storage->itemExistsAtPath("/Docs/renamed.txt"));
    EXPECT_EQ(localFile("Docs/renamed.txt"), "hello world");
    EXPECT_FALSE(std::filesystem::exists(m_cachePath / "Docs/a.txt"));

    // A folder with its contents.
    ASSERT_TRUE(m_fuse->moveItemAtPath("/Docs/Sub", "/Docs/Moved", FuseMoveOptions::none));
    EXPECT_EQ(cloudFile("Docs/Moved/deep.txt"), "deep");
    EXPECT_TRUE(m_storage->itemExistsAtPath("/Docs/Moved"));
    EXPECT_FALSE(m_storage->itemExistsAtPath("/Docs/Sub"));
}

// The block check of a move asks the move validators: a refusal answers the error the kernel gets with
// the refusing validator's alert, and withdraws the destination's pending-delete mark (the mark of a save
// that removed the name first); a move they allow is left to the move.
TEST_F(OrvaneFuseTest, ARefusedMoveShowsItsValidatorsAlertAndWithdrawsTheDestinationsPendingDelete)
{
    ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
    auto draft = m_fuse->createFileAtPath("/Docs/draft.tmp", {}, O_CREAT | O_RDWR);  // stays local
    ASSERT_TRUE(draft);
    m_fuse->releaseFileAtPath("/Docs/draft.tmp", *draft);
    using Alert = OrvaneFuse::Alert;
    struct Case {
        const char* label;
        std::string source, destination;
        int error;  // 0: allowed
        std::vector<std::pair<Alert, std::string>> alerts;
    };
    const std::vector<Case> cases = {
        {"a rename to a name the service refuses", "/Docs/a.txt", "/Docs/a?.txt", EPERM,
         {{Alert::itemNameCannotContainToRename, "/Docs/a.txt"}}},
        {"a move under such a name", "/Docs/a.txt", "/Docs/Sub/a:b.txt", EPERM, {{Alert::itemNameCannotContainToMove, "/Docs/a.txt"}}},
        {"a folder renamed with a tab", "/Docs/Sub", "/Docs/dir\ttab", EPERM, {{Alert::itemNameCannotContainToRename, "/Docs/Sub"}}},
        {"a local file moved directly into the drive's root", "/Docs/draft.tmp", "/draft.txt", EACCES,
         {{Alert::lackOfPermissionsToMove, "/draft.txt"}}},
        {"an ordinary rename", "/Docs/b.txt", "/Docs/b2.txt", 0, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        m_container.markDeletedAtPath(test.destination, std::nullopt);
        {
            std::lock_guard lock(m_alertsMutex);
            m_alerts.clear();
        }
        auto blocked = m_fuse->blockMoveItemAtPath(test.source, test.destination);
        {
            std::lock_guard lock(m_alertsMutex);
            EXPECT_EQ(m_alerts, test.alerts);
        }
        if (test.error == 0) {
            EXPECT_FALSE(blocked) << blocked->message;
            continue;
        }
        ASSERT_TRUE(blocked);
        EXPECT_EQ(blocked->domain, kPOSIXErrorDomain);
        EXPECT_EQ(blocked->code, test.error);
        EXPECT_FALSE(m_container.isPathMarkedDeleted(test.destination));
    }
    EXPECT_TRUE(std::filesystem::exists(m_dir / "root/Docs/a.txt"));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "root/Docs/Sub"));
}

// After the validators, the block check keeps wanted items on their side of the offline folders'
// boundary: a move between an offline folder and an online one is refused with EPERM and the boundary's
// alert (the excluded folder's own when the source is excluded from its offline folder); a destination
// marked deleted by a save is shown again and its folder refreshed a second later. Moves within one
// side, and temporary files across it, are left to the move; a file that takes or loses a temporary name
// across it is answered as a move between devices (EXDEV), which programs carry out as a copy.
TEST_F(OrvaneFuseTest, AMoveAcrossTheOfflineBoundaryIsRefusedWithItsAlert)
{
    // Listed before: a listing drops the marks of what the user removed.
    ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
    ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs/Sub"));
    m_subscribedPaths->updateSubscribedPaths({"/Docs/Sub"}, {"/Docs/Sub/Left"});
    using Alert = OrvaneFuse::Alert;
    struct Case {
        const char* label;
        std::string source, destination;
        bool markedDeleted;  // the destination was removed by a save just before
        int error;           // 0: allowed
        std::vector<std::pair<Alert, std::string>> alerts;
        std::vector<std::pair<std::string, std::chrono::milliseconds>> refreshed;
    };
    const std::vector<Case> cases = {
        {"an online file into the offline folder over a removed name", "/Docs/a.txt", "/Docs/Sub/a.txt", true, EPERM,
         {{Alert::offlineCannotMoveBetweenFolders, "/Docs/a.txt"}}, {{"/Docs/Sub", std::chrono::seconds(1)}}},
        {"an offline file out to an online folder", "/Docs/Sub/deep.txt", "/Docs/deep.txt", false, EPERM,
         {{Alert::offlineCannotMoveBetweenFolders, "/Docs/Sub/deep.txt"}}, {}},
        {"the excluded folder out to an online folder", "/Docs/Sub/Left", "/Docs/Left", false, EPERM,
         {{Alert::offlineExcludeCannotMoveBetweenFolders, "/Docs/Sub/Left"}}, {}},
        {"a file into the excluded folder", "/Docs/Sub/deep.txt", "/Docs/Sub/Left/deep.txt", false, EPERM,
         {{Alert::offlineCannotMoveBetweenFolders, "/Docs/Sub/deep.txt"}}, {}},
        {"a move within the offline folder", "/Docs/Sub/deep.txt", "/Docs/Sub/Inner/deep.txt", false, 0, {}, {}},
        {"a move between online folders", "/Docs/a.txt", "/Docs/Other/a.txt", false, 0, {}, {}},
        {"a temporary file into the offline folder", "/Docs/draft.tmp", "/Docs/Sub/draft.tmp", true, 0, {}, {}},
        {"a file out to a temporary name online", "/Docs/Sub/deep.txt", "/Docs/deep.txt.tmp", false, EXDEV, {}, {}},
        {"a temporary file into the offline folder under a real name", "/Docs/draft.tmp", "/Docs/Sub/draft.txt", false, EXDEV, {}, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        if (test.markedDeleted) {
            m_container.markDeletedAtPath(test.destination, 4102444800.0);
            ASSERT_TRUE(m_container.isPathMarkedDeleted(test.destination));
        }
        {
            std::lock_guard lock(m_alertsMutex);
            m_alerts.clear();
            m_refreshedFolders.clear();
        }
        auto blocked = m_fuse->blockMoveItemAtPath(test.source, test.destination);
        {
            std::lock_guard lock(m_alertsMutex);
            EXPECT_EQ(m_alerts, test.alerts);
            EXPECT_EQ(m_refreshedFolders, test.refreshed);
        }
        if (test.error == 0) {
            EXPECT_FALSE(blocked) << blocked->message;
            continue;
        }
        ASSERT_TRUE(blocked);
        EXPECT_EQ(blocked->domain, kPOSIXErrorDomain);
        EXPECT_EQ(blocked->code, test.error);
        EXPECT_FALSE(m_container.isPathMarkedDeleted(test.destination));
    }
    // Without offline folders nothing is across a boundary.
    m_subscribedPaths->updateSubscribedPaths({}, {});
    EXPECT_FALSE(m_fuse->blockMoveItemAtPath("/Docs/a.txt", "/Docs/Sub/a.txt"));
}

TEST_F(OrvaneFuseTest, ASafeSaveUploadsOverTheCloudFileWithoutDeletingIt)
{
    ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
    // The editor writes a temporary file and renames it over the document.
    auto created = m_fuse->createFileAtPath("/Docs/.a.txt.swp", {}, O_CREAT | O_RDWR);
    ASSERT_TRUE(created);
    ASSERT_TRUE(m_fuse->writeFileAtPath("/Docs/.a.txt.swp", *created, "new text", 8, 0));
    m_fuse->releaseFileAtPath("/Docs/.a.txt.swp", *created);
    EXPECT_TRUE(m_uploading->uploads().empty());  // temporary files stay local
    ASSERT_TRUE(m_fuse->moveItemAtPath("/Docs/.a.txt.swp", "/Docs/a.txt", FuseMoveOptions::none));
    auto uploads = m_uploading->uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].path, "/Docs/a.txt");
    EXPECT_EQ(uploads[0].contents, "new text");
    EXPECT_TRUE(uploads[0].replacedEntryId);
    EXPECT_EQ(cloudFile("Docs/a.txt"), "hello world");
    EXPECT_EQ(read("/Docs/a.txt", 20, 0), "new text");
}

TEST_F(OrvaneFuseTest, DeletesRemoveTheCloudItemAndRefusalsKeepIt)
{
    ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
    ASSERT_TRUE(m_fuse->removeItemAtPath("/Docs/a.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "root/Docs/a.txt"));
    EXPECT_FALSE(asSet(*m_fuse->contentsOfDirectoryAtPath("/Docs")).contains("a.txt"));
    EXPECT_EQ(m_fuse->removeItemAtPath("/Docs/a.txt").error().code, ENOENT);
    EXPECT_EQ(m_fuse->removeDirectoryAtPath("/Docs/Sub").error().code, ENOTEMPTY);

    m_cloud->addFault({.method = "DELETE", .path = "/api/v1/fs/Docs/b.txt", .status = 403});
    EXPECT_EQ(m_fuse->removeItemAtPath("/Docs/b.txt").error().code, EACCES);
    EXPECT_TRUE(asSet(*m_fuse->contentsOfDirectoryAtPath("/Docs")).contains("b.txt"));

    ASSERT_TRUE(m_fuse->removeItemAtPath("/Docs/Sub/deep.txt"));
    ASSERT_TRUE(m_fuse->removeDirectoryAtPath("/Docs/Sub"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "root/Docs/Sub"));
}

// A file removed as its upload starts: the removal finds no item (the cloud has none yet), and the
// upload, sent whole before the removal stopped it, makes its entry in the cloud a moment later, after
// a listing of the folder without it. The name stays gone from every later listing (the engine deletes
// that entry when its answer comes), until a file is made under it again.
TEST_F(OrvaneFuseTest, AFileRemovedAsItsUploadStartsStaysGoneWhenTheCloudListsItsUploadLater)
{
    auto created = m_fuse->createFileAtPath("/Docs/late.txt", {}, O_CREAT | O_RDWR);
    ASSERT_TRUE(created) << created.error().message;
    ASSERT_TRUE(m_fuse->writeFileAtPath("/Docs/late.txt", *created, "x\n", 2, 0));
    m_fuse->releaseFileAtPath("/Docs/late.txt", *created);
    ASSERT_EQ(m_uploading->uploads().size(), 1u);
    ASSERT_TRUE(m_fuse->removeItemAtPath("/Docs/late.txt"));
    // A fresh listing of the folder while the cloud has no entry yet.
    m_listing->clearCacheForPath("/Docs");
    ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
    EXPECT_FALSE(asSet(*m_fuse->contentsOfDirectoryAtPath("/Docs")).contains("late.txt"));
    // The service made the upload's entry; the folder is listed afresh (as after any change of it).
    writeCloudFile("Docs/late.txt", "x\n");
    m_cloud->rescan();
    m_listing->clearCacheForPath("/Docs");
    auto listed = m_fuse->contentsOfDirectoryAtPath("/Docs");
    ASSERT_TRUE(listed);
    EXPECT_FALSE(asSet(*listed).contains("late.txt")) << testing::PrintToString(asSet(*listed));
    auto attributes = m_fuse->attributesOfItemAtPath("/Docs/late.txt", nullptr);
    ASSERT_FALSE(attributes);
    EXPECT_EQ(attributes.error().code, ENOENT);
    // Made again: it shows.
    auto again = m_fuse->createFileAtPath("/Docs/late.txt", {}, O_CREAT | O_RDWR);
    ASSERT_TRUE(again) << again.error().message;
    m_fuse->releaseFileAtPath("/Docs/late.txt", *again);
    EXPECT_TRUE(asSet(*m_fuse->contentsOfDirectoryAtPath("/Docs")).contains("late.txt"));
}

TEST_F(OrvaneFuseTest, UserExtendedAttributesArePassedThrough)
{
    EXPECT_TRUE(m_fuse->extendedAttributesOfItemAtPath("/Docs/a.txt")->empty());
    EXPECT_EQ(m_fuse->valueOfExtendedAttribute("user.color", "/Docs/a.txt", 0).error().code, ENODATA);
    ASSERT_TRUE(m_fuse->setExtendedAttribute("user.color", "/Docs/a.txt", std::string("r\0d", 3), 0, FuseXattrOptions::none));
    EXPECT_EQ(*m_fuse->valueOfExtendedAttribute("user.color", "/Docs/a.txt", 0), std::string("r\0d", 3));
    EXPECT_EQ(*m_fuse->extendedAttributesOfItemAtPath("/Docs/a.txt"), std::vector<std::string>{"user.color"});
    EXPECT_EQ(m_fuse->setExtendedAttribute("user.color", "/Docs/a.txt", "x", 0, FuseXattrOptions::create).error().code, EEXIST);
    EXPECT_EQ(m_fuse->setExtendedAttribute("trusted.x", "/Docs/a.txt", "x", 0, FuseXattrOptions::none).error().code, EOPNOTSUPP);
    ASSERT_TRUE(m_fuse->removeExtendedAttribute("user.color", "/Docs/a.txt"));
    EXPECT_EQ(m_fuse->removeExtendedAttribute("user.color", "/Docs/a.txt").error().code, ENODATA);
    EXPECT_EQ(m_fuse->valueOfExtendedAttribute("user.color", "/Docs/none", 0).error().code, ENOENT);
}

// A cloud file never read answers with its type's sample; once it is deleted and waits for the batched
// deletes it has no attributes at all.
TEST_F(OrvaneFuseTest, AFileNeverReadAnswersWithItsSampleUntilItIsDeleted)
{
    writeCloudFile("Docs/plan.dwg", "drawing");
    m_cloud->rescan();
    ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
    EXPECT_EQ(*m_fuse->extendedAttributesOfItemAtPath("/Docs/plan.dwg"), std::vector<std::string>{"user.mime_type"});
    EXPECT_EQ(*m_fuse->valueOfExtendedAttribute("user.mime_type", "/Docs/plan.dwg", 0), "image/vnd.dwg");
    EXPECT_EQ(m_fuse->valueOfExtendedAttribute("user.color", "/Docs/plan.dwg", 0).error().code, ENODATA);
    EXPECT_FALSE(std::filesystem::exists(m_cachePath / "Docs/plan.dwg"));

    m_container.scheduleDeleteAtPath("/Docs/plan.dwg", 4102444800.0);
    EXPECT_EQ(m_fuse->extendedAttributesOfItemAtPath("/Docs/plan.dwg").error().code, ENOENT);
    EXPECT_EQ(m_fuse->valueOfExtendedAttribute("user.mime_type", "/Docs/plan.dwg", 0).error().code, ENOENT);
    EXPECT_TRUE(m_cloud->requestsTo("/api/v1/fs-content/Docs/plan.dwg").empty());
}

TEST_F(OrvaneFuseTest, OfflineTheCloudVFSRefusesChangesAndPausesUploads)
{
    DKCloudVFS vfs(m_fuse, nullptr, m_uploading, {}, "/", m_dir / ".Sync");
    ASSERT_TRUE(vfs.contentsOfDirectoryAtPath("/Docs"));
    vfs.connectionStatusChanged({.hasAnyConnection = false});
    EXPECT_EQ(m_uploading->m_pauses, 1);
    EXPECT_EQ(vfs.createDirectoryAtPath("/Docs/X", {}).error().code, ENETUNREACH);
    EXPECT_EQ(vfs.removeItemAtPath("/Docs/a.txt").error().code, ENETUNREACH);
    EXPECT_EQ(vfs.blockMoveItemAtPath("/Docs/a.txt", "/Docs/c.txt")->code, ENETUNREACH);
    EXPECT_EQ(vfs.attributesOfItemAtPath("/Docs/a.txt", nullptr).error().code, ENOENT);  // not an offline folder
    EXPECT_TRUE(vfs.attributesOfItemAtPath("/", nullptr));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "root/Docs/a.txt"));
    vfs.connectionStatusChanged({});
    EXPECT_EQ(m_uploading->m_resumes, 1);
    EXPECT_TRUE(vfs.attributesOfItemAtPath("/Docs/a.txt", nullptr));
}

// An open for writing takes the file version's one full download as its copy: the file crosses the
// network once and is written to disk once, whether the open starts that download or joins the one a
// read started, and the chunk cache gets nothing of it.
TEST_F(OrvaneFuseTest, AWriteOpenFetchesTheFileOnceAndWritesItOnce)
{
    struct Case {
        const char* name;
        bool readFirst;  // a read has started the full download before the open
    };
    const auto content = addLargeFiles({"large-cold.bin", "large-read.bin"});
    for (const auto& test : {Case{"not read before", false}, Case{"joins a read's download", true}}) {
        SCOPED_TRACE(test.name);
        const std::string relative = std::string("Docs/large-") + (test.readFirst ? "read" : "cold") + ".bin";
        const std::string path = "/" + relative;
        m_cloud->clearRequests();
        const auto writtenBefore = bytesWrittenByProcess();
        if (test.readFirst) {
            auto reader = m_fuse->openFileAtPath(path, O_RDONLY);
            ASSERT_TRUE(reader);
            char head[4096];
            ASSERT_EQ(*m_fuse->readFileAtPath(path, *reader, head, sizeof head, 0), sizeof head);
            m_fuse->releaseFileAtPath(path, *reader);
        }
        auto open = m_fuse->openFileAtPath(path, O_RDWR);
        ASSERT_TRUE(open) << open.error().message;
        const auto written = bytesWrittenByProcess() - writtenBefore;
        EXPECT_EQ(localFile(relative), content);

        auto downloads = downloadsOf(path);
        EXPECT_EQ(std::count(downloads.begin(), downloads.end(), "whole"), 1) << ::testing::PrintToString(downloads);
        // Besides it, at most the one range the read asked for.
        EXPECT_LE(downloads.size(), test.readFirst ? 2u : 1u) << ::testing::PrintToString(downloads);
        // Once to disk (the metadata database and the log add a little).
        EXPECT_LT(written, content.size() + content.size() / 2);
        if (!test.readFirst) {
            EXPECT_EQ(filesBelow(m_cachePath / ".ChunkCache"), 0u);
        }
        m_fuse->releaseFileAtPath(path, *open);
    }
}

// A program streaming a file through (a checksum) asks for the full download once and the join of the
// running download is no failure: nothing is logged as an error.
TEST_F(OrvaneFuseTest, AStreamedReadDownloadsOnceAndLogsNoError)
{
    auto log = std::make_shared<RecordingLogBackend>();
    DKLogger::sharedInstance()->addBackend(log);
    const auto content = addLargeFiles({"streamed.bin"});
    m_cloud->clearRequests();
    auto open = m_fuse->openFileAtPath("/Docs/streamed.bin", O_RDONLY);
    ASSERT_TRUE(open);
    std::string read;
    std::string buffer(128 * 1024, '\0');
    for (off_t offset = 0; static_cast<size_t>(offset) < content.size() + 1; ) {
        auto count = m_fuse->readFileAtPath("/Docs/streamed.bin", *open, buffer.data(), buffer.size(), offset);
        ASSERT_TRUE(count) << count.error().message;
        if (*count == 0)
            break;
        read.append(buffer.data(), *count);
        offset += static_cast<off_t>(*count);
    }
    m_fuse->releaseFileAtPath("/Docs/streamed.bin", *open);
    EXPECT_TRUE(read == content) << read.size();
    auto downloads = downloadsOf("/Docs/streamed.bin");
    // The reads follow the full download: none asks for its range again.
    EXPECT_EQ(downloads, std::vector<std::string>{"whole"});
    // The full download's end is logged, if at all, after its completion: wait for the copy to be recorded.
    ASSERT_TRUE(waitFor([&] { return m_downloaded.downloadedFileAtPath("/Docs/streamed.bin").has_value(); },
                        std::chrono::seconds(20)));
    DKLogger::sharedInstance()->flush();
    for (const auto& record : log->records())
        EXPECT_GT(record.level, DKLoggerLevelError) << record.message << " " << record.params.dump();
}

// A sequential reader follows the full download: each read waits only for its own bytes to arrive there
// (not for the whole file), and nothing is fetched twice. A read far ahead of what has arrived is fetched
// in a range at once.
TEST_F(OrvaneFuseTest, AReadFollowingTheFullDownloadWaitsOnlyForItsOwnBytes)
{
    const auto content = pattern(8 * 1024 * 1024);
    writeCloudFile("Docs/followed.bin", content);
    m_cloud->rescan();
    ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
    const std::string path = "/Docs/followed.bin";
    constexpr std::uint64_t kArrived = 1024 * 1024;
    constexpr off_t kReadFirst = 256 * 1024;
    fakecloud::Fault pause;
    pause.method = "GET";
    pause.path = "/api/v1/fs-content" + path;
    pause.holdAfterBytes = kArrived;
    pause.times = 1;
    m_cloud->addFault(pause);
    m_cloud->clearRequests();
    auto open = m_fuse->openFileAtPath(path, O_RDONLY);
    ASSERT_TRUE(open);
    std::string buffer(128 * 1024, '\0');
    // Reads of what arrived while the rest of the file is held back.
    auto readArrived = [&](off_t from, off_t to) {
        for (off_t offset = from; offset < to; offset += static_cast<off_t>(buffer.size())) {
            auto count = m_fuse->readFileAtPath(path, *open, buffer.data(), buffer.size(), offset);
            ASSERT_TRUE(count) << count.error().message;
            ASSERT_EQ(*count, buffer.size());
            ASSERT_TRUE(buffer == content.substr(static_cast<size_t>(offset), buffer.size())) << offset;
        }
    };
    readArrived(0, kReadFirst);
    // The service may still be sending the bytes before the stop.
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, std::chrono::seconds(20))) << "the full download was not held part way";
    EXPECT_EQ(m_cloud->heldRequests().size(), 1u);
    EXPECT_EQ(downloadsOf(path), std::vector<std::string>{"whole"});

    // Far ahead of it: a ranged request, answered while the full download still waits.
    const off_t far = static_cast<off_t>(content.size() - 100'000);
    auto count = m_fuse->readFileAtPath(path, *open, buffer.data(), 4096, far);
    ASSERT_TRUE(count) << count.error().message;
    EXPECT_EQ(std::string(buffer.data(), *count), content.substr(static_cast<size_t>(far), 4096));
    auto downloads = downloadsOf(path);
    EXPECT_EQ(downloads.size(), 2u) << ::testing::PrintToString(downloads);
    EXPECT_EQ(m_cloud->heldRequests().size(), 1u);
    // The sequential reader goes on with what arrived, without asking again.
    readArrived(kReadFirst, static_cast<off_t>(kArrived) - static_cast<off_t>(buffer.size()));
    EXPECT_EQ(downloadsOf(path), downloads);

    m_cloud->releaseHeldRequests();
    std::string rest;
    for (off_t offset = static_cast<off_t>(kArrived);;) {
        auto got = m_fuse->readFileAtPath(path, *open, buffer.data(), buffer.size(), offset);
        ASSERT_TRUE(got) << got.error().message;
        if (*got == 0)
            break;
        rest.append(buffer.data(), *got);
        offset += static_cast<off_t>(*got);
    }
    m_fuse->releaseFileAtPath(path, *open);
    EXPECT_TRUE(rest == content.substr(kArrived)) << rest.size();
    EXPECT_EQ(downloadsOf(path), downloads) << "the rest came from the full download";
}

// A read-only open of a file whose local copy is the current version holds that copy's descriptor for
// the whole open (the host answers its reads from it): a copy replaced meanwhile changes nothing for the
// open. A file with no current copy is read through the read path.
TEST_F(OrvaneFuseTest, AReadOnlyOpenOfACurrentCopyKeepsItsDescriptor)
{
    auto cold = m_fuse->openFileAtPath("/Docs/a.txt", O_RDONLY);
    ASSERT_TRUE(cold);
    EXPECT_FALSE((*cold)->readDescriptor());
    char buffer[32] = {};
    ASSERT_EQ(*m_fuse->readFileAtPath("/Docs/a.txt", *cold, buffer, sizeof buffer, 0), 11u);
    m_fuse->releaseFileAtPath("/Docs/a.txt", *cold);
    ASSERT_TRUE(waitFor([&] { return m_downloaded.downloadedFileAtPath("/Docs/a.txt").has_value(); },
                        std::chrono::seconds(20)));

    auto open = m_fuse->openFileAtPath("/Docs/a.txt", O_RDONLY);
    ASSERT_TRUE(open);
    auto descriptor = (*open)->readDescriptor();
    ASSERT_TRUE(descriptor);
    // The copy is replaced behind the open (a new file renamed over it).
    { std::ofstream(m_cachePath / "Docs" / "replacement", std::ios::binary) << "other bytes"; }
    std::filesystem::rename(m_cachePath / "Docs" / "replacement", m_cachePath / "Docs" / "a.txt");
    char direct[32] = {};
    EXPECT_EQ(::pread(descriptor->fd, direct, sizeof direct, 6), 5);
    EXPECT_EQ(std::string(direct, 5), "world");
    ASSERT_EQ(*m_fuse->readFileAtPath("/Docs/a.txt", *open, buffer, sizeof buffer, 0), 11u);
    EXPECT_EQ(std::string(buffer, 11), "hello world");
    m_fuse->releaseFileAtPath("/Docs/a.txt", *open);
}

namespace {

// The fixture's metadata storage, counting the single-item look-ups of one path asked of it.
class CountingStorage final : public MetadataStorage {
public:
    explicit CountingStorage(MetadataStorage& inner) : m_inner(inner) {}
    Status insertItems(const std::vector<FileSystemItem>& items, bool replace, Context context) override
    {
        return m_inner.insertItems(items, replace, context);
    }
    Status insertItemsSet(const MetadataItemSet& items, bool replace, Context context) override
    {
        return m_inner.insertItemsSet(items, replace, context);
    }
    Status insertItem(const FileSystemItem& item, bool replace, Context context) override
    {
        return m_inner.insertItem(item, replace, context);
    }
    Status deleteItems(const std::vector<FileSystemItem>& items, Context context) override { return m_inner.deleteItems(items, context); }
    Status deleteItem(const FileSystemItem& item, Context context) override { return m_inner.deleteItem(item, context); }
    Status deleteItemAtPath(const std::string& path, Context context) override { return m_inner.deleteItemAtPath(path, context); }
    Status move(const std::string& source, const std::string& destination, Context context) override
    {
        return m_inner.move(source, destination, context);
    }
    Status updateEntryId(const std::string& newEntryId, const std::string& oldEntryId, Context context) override
    {
        return m_inner.updateEntryId(newEntryId, oldEntryId, context);
    }
    Status storeListing(const MetadataListingChanges& changes, Context context) override { return m_inner.storeListing(changes, context); }
    Expected<FileSystemItem> itemAtPath(const std::string& path, Context context) override
    {
        {
            std::lock_guard lock(m_mutex);
            if (path == m_watched)
                ++m_lookUps;
        }
        return m_inner.itemAtPath(path, context);
    }
    Expected<MetadataItemSet> contentsOfDirectoryAtPath(const std::string& path, Context context) override
    {
        return m_inner.contentsOfDirectoryAtPath(path, context);
    }
    Expected<MetadataItemSet> contentsOfDirectoryWithEntryId(const std::string& entryId, Context context) override
    {
        return m_inner.contentsOfDirectoryWithEntryId(entryId, context);
    }
    std::uint64_t writeCount() const override { return m_inner.writeCount(); }

    void watch(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        m_watched = path;
        m_lookUps = 0;
    }
    int lookUps()
    {
        std::lock_guard lock(m_mutex);
        return m_lookUps;
    }

private:
    MetadataStorage& m_inner;
    std::mutex m_mutex;
    std::string m_watched;
    int m_lookUps = 0;
};

}  // namespace

// The kernel looks a new name up before it creates it (twice for most programs): each look-up of a name
// known nowhere asks the storage once, whether its folder's listing is in memory or was listed for it;
// names that exist are still found.
TEST_F(OrvaneFuseTest, ALookUpOfANameKnownNowhereAsksTheStorageOnce)
{
    CountingStorage counting(*m_storage);
    DKAttributesDataProvider attributes(
        counting, m_cachePath,
        DKAttributesDataProvider::Hooks{
            [this](const std::string& path) { return m_listing->listFolderForMissingName(CloudPath::parent(path)); }, nullptr});
    OrvaneFuse fuse(OrvaneFuse::Collaborators{*m_listing, attributes, counting, *m_manager, m_downloaded, m_cachePath, "owner", "/",
                                              &m_container, nullptr, m_uploading});
    struct Case {
        const char* name;
        bool listFirst;  // the folder's listing is in memory before the look-up
        const char* path;
        int lookUps;     // asked of the storage; -1: not counted
        bool found;
    };
    for (const auto& c : {Case{"new name, listing in memory", true, "/Docs/new.bin", 1, false},
                          Case{"new name again", true, "/Docs/new.bin", 1, false},
                          Case{"new name, folder listed for it", false, "/Docs/Sub/new.bin", 1, false},
                          Case{"cloud file, listing in memory", true, "/Docs/b.txt", -1, true}}) {
        SCOPED_TRACE(c.name);
        if (c.listFirst) {
            ASSERT_TRUE(fuse.contentsOfDirectoryAtPath(CloudPath::parent(c.path)));
        }
        counting.watch(c.path);
        auto found = fuse.attributesOfItemAtPath(c.path, nullptr);
        EXPECT_EQ(found.has_value(), c.found);
        if (!found) {
            EXPECT_EQ(found.error().code, ENOENT);
        }
        if (c.lookUps >= 0) {
            EXPECT_EQ(counting.lookUps(), c.lookUps);
        }
    }
    // A folder never listed is listed for the look-up, and the name it holds is found.
    writeCloudFile("Docs/Sub/later.txt", "later");
    m_cloud->rescan();
    m_listing->clearCacheForPath("/Docs/Sub");
    auto later = fuse.attributesOfItemAtPath("/Docs/Sub/later.txt", nullptr);
    ASSERT_TRUE(later) << later.error().message;
    EXPECT_EQ(later->size, 5u);
}

namespace {

// The file system as the daemon builds it: the first open of a file closed for a while asks the cloud for
// the file's version.
class VersionCheckTest : public VersionCheckFixture<OrvaneFuseTest> {
protected:
    // The open's bytes from the start (up to 64).
    std::string readOpen(const std::string& path, const DKFuseDelegateProtocol::UserData& open)
    {
        std::string buffer(64, '\0');
        auto count = m_fuse->readFileAtPath(path, open, buffer.data(), buffer.size(), 0);
        EXPECT_TRUE(count) << (count ? "" : count.error().message);
        buffer.resize(count ? *count : 0);
        return buffer;
    }
    std::size_t metadataRequests() { return m_cloud->requestsTo("/rest/public/1.0/fsi", "POST").size(); }
};

}  // namespace

// Two first opens of one changed file at the same moment, one for reading and one for writing: the cloud is
// asked once, and the open that came second waits for that answer instead of going on with the old
// version (which a writer would have changed and uploaded over the cloud's newer one).
TEST_F(VersionCheckTest, OpensAtTheSameMomentAskOnceAndEachTakesTheNewVersion)
{
    const std::string path = "/Docs/together.txt";
    const std::string after = "new and longer bytes";
    writeCloudFile(path.substr(1), "old bytes");
    m_cloud->rescan();
    ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
    ASSERT_EQ(read(path, 64, 0), "old bytes");
    ASSERT_TRUE(waitFor([&] { return m_downloaded.downloadedFileAtPath(path).has_value(); }, std::chrono::seconds(20)));
    m_syncClockSkewSeconds += 60;
    writeCloudFile(path.substr(1), after);
    m_cloud->rescan();
    const auto asked = metadataRequests();
    m_cloud->addFault({.method = "POST", .path = "/rest/public/1.0/fsi", .hold = true});

    auto reading = std::async(std::launch::async, [&] { return m_fuse->openFileAtPath(path, O_RDONLY); });
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, std::chrono::seconds(20)));
    auto writing = std::async(std::launch::async, [&] { return m_fuse->openFileAtPath(path, O_RDWR); });
    // Before, the second open asked too (and its question was held as well).
    EXPECT_FALSE(m_cloud->waitForHeldRequests(2, std::chrono::seconds(2)));
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();
    auto forReading = reading.get();
    auto forWriting = writing.get();
    ASSERT_TRUE(forReading) << forReading.error().message;
    ASSERT_TRUE(forWriting) << forWriting.error().message;
    EXPECT_EQ(readOpen(path, *forReading), after);
    EXPECT_EQ(readOpen(path, *forWriting), after);
    const auto cloudEntryId = m_cloud->entryIdOf(path);
    ASSERT_TRUE(cloudEntryId);
    for (const auto& open : {*forReading, *forWriting}) {
        const auto record = std::dynamic_pointer_cast<DKVFSUserData>(open);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->entryId(), cloudEntryId);
    }
    m_fuse->releaseFileAtPath(path, *forWriting);
    m_fuse->releaseFileAtPath(path, *forReading);
    EXPECT_EQ(metadataRequests() - asked, 1u);
}

// A file read before, its copy downloaded, and the cloud's version changed since (no listing tells of it):
// the first open after the file was closed a while reads the new version, which the store then names,
// unless the local copy holds a change still on its way to the cloud. An open soon after the last release
// asks nothing; an unchanged version keeps its copy.
TEST_F(VersionCheckTest, TheFirstOpenOfAFileClosedAWhileReadsTheCloudsNewerVersion)
{
    struct Case {
        const char* name;
        bool changedInCloud;
        bool closedAWhile;
        bool pendingUpload;  // written and released before: the copy waits for its upload
        int mode;
        std::string expected;
        bool asksTheCloud;
    };
    const std::string before = "old bytes";
    const std::string after = "new and longer bytes";
    const std::string local = "local change";
    const std::vector<Case> cases{
        {"changed", true, true, false, O_RDONLY, after, true},
        {"changed-written", true, true, false, O_RDWR, after, true},
        {"unchanged", false, true, false, O_RDONLY, before, true},
        {"just-closed", true, false, false, O_RDONLY, before, false},
        {"pending-upload", true, true, true, O_RDONLY, local, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = std::string("/Docs/") + test.name + ".txt";
        writeCloudFile(path.substr(1), before);
        m_cloud->rescan();
        m_listing->clearCacheForPath("/Docs");
        ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
        ASSERT_EQ(read(path, 64, 0), before);
        ASSERT_TRUE(waitFor([&] { return m_downloaded.downloadedFileAtPath(path).has_value(); }, std::chrono::seconds(20)));
        if (test.pendingUpload) {
            auto writing = m_fuse->openFileAtPath(path, O_WRONLY | O_TRUNC);
            ASSERT_TRUE(writing) << writing.error().message;
            ASSERT_TRUE(m_fuse->writeFileAtPath(path, *writing, local.data(), local.size(), 0));
            m_fuse->releaseFileAtPath(path, *writing);
            ASSERT_TRUE(m_uploading->isUploadInProgressAtPath(path));
        }
        if (test.closedAWhile)
            m_syncClockSkewSeconds += 60;
        if (test.changedInCloud) {
            writeCloudFile(path.substr(1), after);
            m_cloud->rescan();
        }
        const auto cloudEntryId = m_cloud->entryIdOf(path).value_or("");
        const auto storedEntryId = m_storage->itemAtPath(path, MetadataUsageContext::other)->entryID();
        const auto asked = metadataRequests();
        const auto listings = m_cloud->requestsTo("/api/v1/fs/Docs", "GET").size();

        auto open = m_fuse->openFileAtPath(path, test.mode);
        ASSERT_TRUE(open) << open.error().message;
        EXPECT_EQ(readOpen(path, *open), test.expected);
        const auto record = std::dynamic_pointer_cast<DKVFSUserData>(*open);
        ASSERT_TRUE(record);
        m_fuse->releaseFileAtPath(path, *open);
        EXPECT_EQ(metadataRequests() - asked, test.asksTheCloud ? 1u : 0u);
        EXPECT_EQ(m_cloud->requestsTo("/api/v1/fs/Docs", "GET").size(), listings);

        auto stored = m_storage->itemAtPath(path, MetadataUsageContext::other);
        ASSERT_TRUE(stored);
        if (test.expected == after) {
            // The store and the open name the new version, in its size.
            EXPECT_EQ(stored->entryID(), cloudEntryId);
            EXPECT_EQ(stored->size(), std::optional<std::uint64_t>(after.size()));
            EXPECT_EQ(record->entryId(), std::optional<std::string>(cloudEntryId));
        } else {
            EXPECT_EQ(stored->entryID(), storedEntryId);
        }
        if (test.pendingUpload) {
            EXPECT_EQ(localFile(path.substr(1)), local);
            ASSERT_FALSE(m_uploading->uploads().empty());
            EXPECT_EQ(m_uploading->uploads().back().contents, local);
            m_uploading->finish(path);
        }
    }
}

// The cloud holds the question of a file's first open, and an open of the same file joins it: that open's
// wait runs out as a first open's would, well within one request time-out, and it answers from its copy
// (before, it waited the whole time-out and went on as if the question had been answered). The newer
// version the late answer names replaces the copy only where nothing writes it: a writer keeps its copy,
// and its edit is what goes to upload; otherwise the store names the new version and the next open reads it.
TEST_F(VersionCheckTest, AnOpenWhoseWaitForAnotherOpensCheckRunsOutAnswersFromItsCopy)
{
    struct Case {
        const char* name;
        int mode;  // of the open that joins
    };
    const std::string before = "old bytes";
    const std::string after = "new and longer bytes";
    const std::string edit = "EDITED";
    for (const auto& test : {Case{"reading", O_RDONLY}, Case{"writing", O_RDWR}}) {
        SCOPED_TRACE(test.name);
        const std::string path = std::string("/Docs/joined-") + test.name + ".txt";
        writeCloudFile(path.substr(1), before);
        m_cloud->rescan();
        m_listing->clearCacheForPath("/Docs");
        ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
        ASSERT_EQ(read(path, 64, 0), before);
        ASSERT_TRUE(waitFor([&] { return m_downloaded.downloadedFileAtPath(path).has_value(); }, std::chrono::seconds(20)));
        const auto storedEntryId = m_storage->itemAtPath(path, MetadataUsageContext::other)->entryID();
        m_syncClockSkewSeconds += 60;
        writeCloudFile(path.substr(1), after);
        m_cloud->rescan();
        const auto cloudEntryId = m_cloud->entryIdOf(path).value_or("");
        ASSERT_NE(cloudEntryId, storedEntryId);
        m_cloud->addFault({.method = "POST", .path = "/rest/public/1.0/fsi", .hold = true});

        auto first = std::async(std::launch::async, [&] { return m_fuse->openFileAtPath(path, O_RDONLY); });
        ASSERT_TRUE(m_cloud->waitForHeldRequests(1, std::chrono::seconds(20)));
        std::chrono::steady_clock::duration waited{};
        auto joining = std::async(std::launch::async, [&] {
            const auto start = std::chrono::steady_clock::now();
            auto open = m_fuse->openFileAtPath(path, test.mode);
            waited = std::chrono::steady_clock::now() - start;
            return open;
        });
        auto reading = first.get();
        auto joined = joining.get();
        ASSERT_TRUE(reading) << reading.error().message;
        ASSERT_TRUE(joined) << joined.error().message;
        EXPECT_LT(waited, kRequestTimeout / 2) << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
        EXPECT_EQ(m_cloud->heldRequests().size(), 1u);  // the question was asked once
        EXPECT_EQ(readOpen(path, *reading), before);
        EXPECT_EQ(readOpen(path, *joined), before);
        if (test.mode != O_RDONLY) {
            ASSERT_TRUE(m_fuse->writeFileAtPath(path, *joined, edit.data(), edit.size(), 0));
        }

        // The answer comes once both opens went on.
        m_cloud->clearFaults();
        m_cloud->releaseHeldRequests();
        ASSERT_TRUE(waitFor([&] { return answeredLate(path); }, std::chrono::seconds(20)));
        auto stored = m_storage->itemAtPath(path, MetadataUsageContext::other);
        ASSERT_TRUE(stored);
        m_fuse->releaseFileAtPath(path, *joined);
        m_fuse->releaseFileAtPath(path, *reading);
        if (test.mode != O_RDONLY) {
            EXPECT_EQ(stored->entryID(), storedEntryId);
            ASSERT_FALSE(m_uploading->uploads().empty());
            EXPECT_EQ(m_uploading->uploads().back().path, path);
            EXPECT_EQ(m_uploading->uploads().back().contents, edit + before.substr(edit.size()));
            m_uploading->finish(path);
        } else {
            EXPECT_EQ(stored->entryID(), cloudEntryId);
            EXPECT_EQ(read(path, 64, 0), after);
        }
    }
}

// On a full disk a download makes room by giving up the copy of a file read earlier while the user opens
// that file for writing: an open that comes between the drop's checks and its removal waits for the drop
// and fetches the file again, so that its edit is what goes to upload (before, it took the copy the drop
// then removed, wrote into the removed file, and its release handed over nothing of the edit).
TEST_F(OrvaneFuseTest, AnOpenForWritingDuringTheDropOfItsCopyKeepsItsEdit)
{
    const std::string path = "/Docs/a.txt";
    ASSERT_EQ(read(path, 64, 0), "hello world");
    ASSERT_TRUE(waitFor([&] { return m_downloaded.downloadedFileAtPath(path).has_value(); }, std::chrono::seconds(20)));
    std::future<Expected<DKFuseDelegateProtocol::UserData>> writing;
    m_readPath.chunkCacheSpace->setBeforeCopyRemoved([&](const std::string& cloudPath) {
        if (cloudPath != path || writing.valid())
            return;
        writing = std::async(std::launch::async, [&] { return m_fuse->openFileAtPath(path, O_RDWR); });
        // Long enough for an open that is let in now to be done; one held off ends after the drop.
        (void)writing.wait_for(std::chrono::seconds(3));
    });
    // The file's chunks go first; then its copy.
    for (int attempt = 0; attempt < 4 && !writing.valid(); ++attempt)
        ASSERT_TRUE(m_readPath.chunkCacheSpace->makeRoomForDownload());
    ASSERT_TRUE(writing.valid());
    auto open = writing.get();
    m_readPath.chunkCacheSpace->setBeforeCopyRemoved(nullptr);
    ASSERT_TRUE(open) << open.error().message;
    ASSERT_TRUE(m_fuse->writeFileAtPath(path, *open, "HELLO", 5, 0));
    m_fuse->releaseFileAtPath(path, *open);
    auto uploads = m_uploading->uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].path, path);
    EXPECT_EQ(uploads[0].contents, "HELLO world");
    EXPECT_EQ(localFile("Docs/a.txt"), "HELLO world");
}
