// The daemon's record of uploads in progress: one item per path whatever its letter case, events per
// change, failed uploads still in progress, and folder moves re-keyed by path components.
#include <algorithm>

#include <gtest/gtest.h>

#include "FileSystem/Transfers/Upload/DKUploadDataProvider.h"

namespace {

upload::FileDTO file(const std::string& path)
{
    upload::FileDTO dto;
    dto.path = path;
    dto.entryId = "e";
    return dto;
}

std::vector<std::string> paths(const std::vector<upload::FileDTO>& files)
{
    std::vector<std::string> result;
    for (const auto& dto : files)
        result.push_back(dto.path);
    std::sort(result.begin(), result.end());
    return result;
}

}  // namespace

TEST(DKUploadDataProvider, KeepsOneItemPerPathAndReportsEachChange)
{
    std::vector<std::string> events;
    DKUploadDataProvider provider(
        [&](const upload::FileDTO& dto, DKUploadDataProvider::EventStatus status) {
            events.push_back(std::to_string(static_cast<unsigned>(status)) + " " + dto.path);
        },
        nullptr);
    provider.fileUploadCreated(file("/Docs/a.txt"));
    provider.fileUploadCreated(file("/docs/A.TXT"));
    EXPECT_EQ(provider.filesToUpload().size(), 1u);
    provider.fileUploadStarted(file("/Docs/b.txt"));
    provider.fileUploadFailed(file("/Docs/b.txt"));
    EXPECT_TRUE(provider.isUploadInProgressAtPath("/DOCS/b.txt"));
    EXPECT_EQ(paths(provider.uploadsInFolder("/Docs")), (std::vector<std::string>{"/Docs/a.txt", "/Docs/b.txt"}));
    provider.fileUploadDone(file("/Docs/a.txt"));
    provider.fileUploadDone(file("/Docs/a.txt"));
    EXPECT_FALSE(provider.isUploadInProgressAtPath("/Docs/a.txt"));
    EXPECT_EQ(events, (std::vector<std::string>{"0 /Docs/a.txt", "1 /Docs/b.txt", "2 /Docs/b.txt", "4 /Docs/a.txt",
                                                "4 /Docs/a.txt"}));
    EXPECT_TRUE(provider.isUploadInProgressAtRootPath("/docs"));
    EXPECT_FALSE(provider.isUploadInProgressAtRootPath("/Doc"));
}

TEST(DKUploadDataProvider, FolderMovesAndRemovalsFollowPathComponents)
{
    DKUploadDataProvider provider(nullptr, nullptr);
    for (const char* path : {"/A/x", "/a/y", "/AB/z", "/A/Sub/w"})
        provider.fileUploadCreated(file(path));
    provider.directoryMoved("/A", "/Moved/B");
    EXPECT_EQ(paths(provider.filesToUpload()), (std::vector<std::string>{"/AB/z", "/Moved/B/Sub/w", "/Moved/B/x", "/Moved/B/y"}));
    // A source spelled with a trailing slash and another case replaces the same components.
    provider.directoryMoved("/moved/b/", "/C");
    EXPECT_EQ(paths(provider.filesToUpload()), (std::vector<std::string>{"/AB/z", "/C/Sub/w", "/C/x", "/C/y"}));
    provider.pathMoved("/c/x", "/C/renamed");
    EXPECT_TRUE(provider.isUploadInProgressAtPath("/C/renamed"));
    EXPECT_EQ(paths(provider.uploadsInFolder("/C")), (std::vector<std::string>{"/C/renamed", "/C/y"}));
    provider.directoryRemoved("/c");
    provider.pathRemoved("/ab/Z");
    EXPECT_TRUE(provider.filesToUpload().empty());
    EXPECT_EQ(DKUploadDataProvider::replacingPrefixPath("/A//b/c", "/A/", "/X"), "/X/b/c");
    EXPECT_EQ(DKUploadDataProvider::replacingPrefixPath("/a/Sub/W.txt", "/A", "Moved/"), "/Moved/Sub/W.txt");
}

// The listing the volume lays over a folder's: every upload not done directly inside it, a failed one too
// (a skipped file the engine hands back at a start), with its size and date, as a file of the user's.
TEST(DKUploadDataProvider, ListsTheFolderUploadsNotDoneFailedOnesIncluded)
{
    DKUploadDataProvider provider(nullptr, nullptr);
    auto skipped = file("/Photos/Mailbox.pst");
    skipped.size = 13;
    skipped.modificationDate = 1'798'000'000.5;
    provider.fileUploadFailed(skipped);
    provider.fileUploadCreated(file("/Photos/Waiting.txt"));
    provider.fileUploadCreated(file("/Photos/Sub/Below.txt"));
    provider.fileUploadStarted(file("/Photos/Done.txt"));
    provider.fileUploadDone(file("/Photos/Done.txt"));

    auto listing = provider.uploadsListingForPath("/photos", "jo");
    EXPECT_EQ(listing.path(), "/photos");
    auto names = listing.names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Mailbox.pst", "Waiting.txt"}));
    const auto* item = listing.itemForPath("/Photos/Mailbox.pst");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type(), FileSystemItemType::file);
    EXPECT_EQ(item->size(), std::optional<std::uint64_t>(13));
    EXPECT_EQ(item->modificationDate(), std::optional<double>(1'798'000'000.5));
    EXPECT_EQ(item->uploadedBy(), "jo");
    EXPECT_TRUE(provider.uploadsListingForPath("/Photos/Sub/Below.txt", "jo").items().empty());
}
