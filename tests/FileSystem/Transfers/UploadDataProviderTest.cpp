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

// Where landingOf puts the item, for a local rename's note (moved there by the caller).
std::optional<std::string> landedAt(DKUploadDataProvider& provider, const std::string& path, const std::function<void()>& recordHere)
{
    auto landed = provider.landingOf(path, recordHere);
    if (!landed)
        return std::nullopt;
    EXPECT_FALSE(landed->inTheCloud) << path;
    return landed->path;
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

namespace {

// A report of the upload whose version file is `version` (each upload has a version file of its own).
upload::FileDTO version(const std::string& path, const std::string& version)
{
    auto dto = file(path);
    dto.versionPath = "/UploadCache" + path + "/" + version;
    return dto;
}

}  // namespace

// The user's case: a.txt saved, saved again a second later while the first save waits for its turn; the
// first save's upload ends while the second still waits. The path stays in progress until the second's
// end, also through a rename in between and a retried start of the first.
TEST(DKUploadDataProvider, TheFirstSavesEndLeavesTheSecondSaveInProgress)
{
    DKUploadDataProvider provider(nullptr, nullptr);
    provider.fileUploadCreated(version("/Docs/a.txt", "A"));
    provider.fileUploadCreated(version("/Docs/a.txt", "B"));
    provider.fileUploadStarted(version("/Docs/a.txt", "A"));
    provider.fileUploadStarted(version("/Docs/a.txt", "A"));  // the first save's retried attempt
    provider.fileUploadDone(version("/Docs/a.txt", "A"));
    EXPECT_TRUE(provider.isUploadInProgressAtPath("/Docs/a.txt"));
    EXPECT_EQ(paths(provider.uploadsInFolder("/Docs")), (std::vector<std::string>{"/Docs/a.txt"}));
    provider.pathMoved("/Docs/a.txt", "/Docs/b.txt");
    EXPECT_FALSE(provider.isUploadInProgressAtPath("/Docs/a.txt"));
    EXPECT_TRUE(provider.isUploadInProgressAtPath("/Docs/b.txt"));
    provider.fileUploadStarted(version("/Docs/b.txt", "B"));
    provider.fileUploadDone(version("/Docs/b.txt", "B"));
    EXPECT_FALSE(provider.isUploadInProgressAtPath("/Docs/b.txt"));
    EXPECT_TRUE(provider.filesToUpload().empty());

    // Saved three times before the first upload starts: the newest save waits, the middle one (replaced)
    // is never heard of again; the second end leaves nothing behind. A refused save (no version file)
    // leaves the path failed, and nothing waits behind it.
    provider.fileUploadCreated(version("/Docs/c.txt", "A"));
    provider.fileUploadCreated(version("/Docs/c.txt", "B"));
    provider.fileUploadCreated(version("/Docs/c.txt", "C"));
    provider.fileUploadStarted(version("/Docs/c.txt", "A"));
    provider.fileUploadDone(version("/Docs/c.txt", "A"));
    provider.fileUploadStarted(version("/Docs/c.txt", "C"));
    provider.fileUploadDone(version("/Docs/c.txt", "C"));
    EXPECT_FALSE(provider.isUploadInProgressAtPath("/Docs/c.txt"));
    provider.fileUploadCreated(version("/Docs/d.txt", "A"));
    provider.fileUploadCreated(version("/Docs/d.txt", "B"));
    provider.fileUploadFailed(file("/Docs/d.txt"));
    provider.fileUploadStarted(version("/Docs/d.txt", "A"));
    provider.fileUploadDone(version("/Docs/d.txt", "A"));
    EXPECT_TRUE(provider.filesToUpload().empty());
}

// A file saved, renamed on this computer only just after its upload was answered, and its upload's end
// naming the old path: the end is found by its version under the new name, and the item the upload made
// belongs to the new name (once); renames one after the other lead to the last name; a new file under the
// old name handed over makes the answers of its uploads its own again (not the engine's report of an
// upload created from a hand-over that came before the rename). An item recorded before a rename is noted
// stays recorded.
TEST(DKUploadDataProvider, AnUploadAnsweredJustBeforeALocalRenameBelongsToTheNewName)
{
    DKUploadDataProvider provider(nullptr, nullptr);
    provider.fileUploadCreated(version("/Docs/report.md", "A"));
    provider.fileUploadStarted(version("/Docs/report.md", "A"));
    provider.fileRenamedLocally("/Docs/report.md", "/Docs/data.md");
    provider.pathMoved("/Docs/report.md", "/Docs/data.md");
    provider.fileUploadDone(version("/Docs/report.md", "A"));
    EXPECT_FALSE(provider.isUploadInProgressAtPath("/Docs/data.md"));
    EXPECT_TRUE(provider.filesToUpload().empty());
    int recorded = 0;
    EXPECT_EQ(landedAt(provider, "/docs/REPORT.md", [&] { ++recorded; }), std::optional<std::string>("/Docs/data.md"));
    EXPECT_EQ(landedAt(provider, "/Docs/report.md", [&] { ++recorded; }), std::nullopt);
    EXPECT_EQ(recorded, 1);

    provider.fileRenamedLocally("/Docs/a.md", "/Docs/b.md");
    provider.fileRenamedLocally("/Docs/b.md", "/Docs/c.md");
    EXPECT_EQ(landedAt(provider, "/Docs/a.md", {}), std::optional<std::string>("/Docs/c.md"));
    EXPECT_EQ(landedAt(provider, "/Docs/b.md", {}), std::optional<std::string>("/Docs/c.md"));
    provider.fileRenamedLocally("/Docs/x.md", "/Docs/y.md");
    provider.fileUploadCreated(version("/Docs/x.md", "A"));  // handed over before the rename
    EXPECT_EQ(landedAt(provider, "/Docs/x.md", {}), std::optional<std::string>("/Docs/y.md"));
    provider.fileRenamedLocally("/Docs/x.md", "/Docs/y.md");
    provider.fileHandedOver("/Docs/x.md");
    EXPECT_EQ(landedAt(provider, "/Docs/x.md", [&] { ++recorded; }), std::nullopt);
    provider.fileRenamedLocally("/Docs/Case.md", "/Docs/case.md");
    EXPECT_EQ(landedAt(provider, "/Docs/Case.md", [&] { ++recorded; }), std::nullopt);
    EXPECT_EQ(recorded, 3);
}

struct LateReportCase {
    const char* label;
    void (DKUploadDataProvider::*report)(const upload::FileDTO&);
    bool removeFolder;  // the file's folder removed instead of the file
    friend void PrintTo(const LateReportCase& test, std::ostream* out) { *out << test.label; }
};

class DKUploadDataProviderLateReport : public ::testing::TestWithParam<LateReportCase> {};

// A file removed just as its upload starts: the engine's start (or its cancel, reported as a failure)
// comes after the removal. The path stays gone, with no event; an upload created after the removal (the
// name written again) is reported as any other.
TEST_P(DKUploadDataProviderLateReport, DoesNotBringARemovedPathBack)
{
    const auto& test = GetParam();
    std::vector<std::string> events;
    DKUploadDataProvider provider(
        [&](const upload::FileDTO& dto, DKUploadDataProvider::EventStatus status) {
            events.push_back(std::to_string(static_cast<unsigned>(status)) + " " + dto.path);
        },
        nullptr);
    provider.fileUploadCreated(version("/d/f1", "A"));
    if (test.removeFolder)
        provider.directoryRemoved("/D");
    else
        provider.pathRemoved("/D/F1");
    (provider.*test.report)(version("/d/f1", "A"));
    EXPECT_FALSE(provider.isUploadInProgressAtPath("/d/f1"));
    EXPECT_FALSE(provider.isUploadInProgressAtRootPath("/d"));
    EXPECT_TRUE(provider.uploadsListingForPath("/d", "jo").items().empty());
    EXPECT_EQ(events, (std::vector<std::string>{"0 /d/f1"}));

    provider.fileUploadCreated(version("/d/f1", "B"));
    (provider.*test.report)(version("/d/f1", "B"));
    EXPECT_TRUE(provider.isUploadInProgressAtPath("/d/f1"));
    EXPECT_EQ(events.size(), 3u);
    // A path the record did not hold when it was removed is reported as before: the skipped file the
    // engine hands back at a start is a failure without a creation.
    provider.pathRemoved("/d/never");
    provider.fileUploadFailed(file("/d/never"));
    EXPECT_TRUE(provider.isUploadInProgressAtPath("/d/never"));
}

INSTANTIATE_TEST_SUITE_P(Reports, DKUploadDataProviderLateReport,
                         ::testing::Values(LateReportCase{"Start", &DKUploadDataProvider::fileUploadStarted, false},
                                           LateReportCase{"Failure", &DKUploadDataProvider::fileUploadFailed, false},
                                           LateReportCase{"StartInARemovedFolder", &DKUploadDataProvider::fileUploadStarted, true},
                                           LateReportCase{"FailureInARemovedFolder", &DKUploadDataProvider::fileUploadFailed, true}),
                         [](const auto& info) { return std::string(info.param.label); });

class DKUploadDataProviderReportAfterRename : public ::testing::TestWithParam<LateReportCase> {};

// A new file saved, saved again a second later (its second upload waits behind the first's item), and
// renamed just as the second upload starts: the engine's start (or failure) still names the old path and
// comes after the rename. The old name is never put back (it stayed listed in the mount for good, stat
// answering ENOENT); the report is the upload's under the new name, which the upload's end clears.
TEST_P(DKUploadDataProviderReportAfterRename, DoesNotBringTheOldNameBack)
{
    const auto& test = GetParam();
    std::vector<std::string> events;
    DKUploadDataProvider provider(
        [&](const upload::FileDTO& dto, DKUploadDataProvider::EventStatus status) {
            events.push_back(std::to_string(static_cast<unsigned>(status)) + " " + dto.path);
        },
        nullptr);
    const std::string from = "/w3/data0.docx";
    const std::string to = test.removeFolder ? "/w4/data0.docx" : "/w3/report2.docx";
    provider.fileUploadCreated(version(from, "A"));
    provider.fileUploadCreated(version(from, "B"));  // "Multiple uploads for the same file detected!"
    if (test.removeFolder)
        provider.directoryMoved("/W3", "/w4");
    else
        provider.pathMoved("/W3/Data0.docx", to);
    (provider.*test.report)(version(from, "B"));
    EXPECT_FALSE(provider.isUploadInProgressAtPath(from));
    EXPECT_TRUE(provider.isUploadInProgressAtPath(to));
    EXPECT_EQ(paths(provider.uploadsInFolder("/w3")), (std::vector<std::string>(test.removeFolder ? 0 : 1, to)));
    EXPECT_EQ(paths(provider.filesToUpload()), (std::vector<std::string>{to}));
    EXPECT_EQ(events.back(), (test.report == &DKUploadDataProvider::fileUploadStarted ? "1 " : "2 ") + to);

    provider.fileUploadDone(version(from, "B").updating(to));
    EXPECT_TRUE(provider.filesToUpload().empty());
    EXPECT_TRUE(provider.uploadsListingForPath("/w3", "jo").items().empty());
    // A new file written under the old name is an upload as any other.
    provider.fileUploadCreated(version(from, "C"));
    (provider.*test.report)(version(from, "C"));
    EXPECT_TRUE(provider.isUploadInProgressAtPath(from));
}

INSTANTIATE_TEST_SUITE_P(Reports, DKUploadDataProviderReportAfterRename,
                         ::testing::Values(LateReportCase{"Start", &DKUploadDataProvider::fileUploadStarted, false},
                                           LateReportCase{"Failure", &DKUploadDataProvider::fileUploadFailed, false},
                                           LateReportCase{"StartInARenamedFolder", &DKUploadDataProvider::fileUploadStarted, true},
                                           LateReportCase{"FailureInARenamedFolder", &DKUploadDataProvider::fileUploadFailed, true}),
                         [](const auto& info) { return std::string(info.param.label); });
