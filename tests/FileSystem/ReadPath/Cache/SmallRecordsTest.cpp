// The small records of the read path: synchronization times, checksums, open files and downloaded
// versions, each by path without regard to case.
#include <fstream>

#include <gtest/gtest.h>

#include "FileSystem/ReadPath/Cache/DKFileChecksumCalculator.h"
#include "FileSystem/ReadPath/Cache/DKFileSynchronizationTimeProvider.h"
#include "FileSystem/ReadPath/Cache/InMemoryDownloadedFilesDataProvider.h"
#include "FileSystem/ReadPath/Cache/FileHandleProvider.h"

// Pins down four independent helpers, each built afresh inside its own test, so no state passes
// from one test to the next. The time provider runs on an injected clock, the checksum calculator
// on a real temporary file, and the open-file and downloaded-version records purely in memory. The
// path-keyed tests store under one spelling and ask under another, so a lookup that respected case
// would fail. The rename and move steps build on the state left by the lines before them, so their
// order within a test matters.
TEST(DKFileSynchronizationTimeProvider, AFileCountsAsClosedTenSecondsAfterItsLastRecord)
{
    auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    // The clock lambda captures now by reference, so adding to now below moves the provider's time
    // without any sleeping.
    DKFileSynchronizationTimeProvider provider([&] { return now; });
    // A path that was never recorded counts as closed.
    EXPECT_TRUE(provider.isFileClosedAtPath("/never"));
    provider.updateSynchronizationTimeForPath("/Shared/A.txt");
    // The time comes back with 978307200 subtracted from the Unix seconds: 1,700,000,000 becomes
    // 721,692,800.
    EXPECT_DOUBLE_EQ(provider.synchronizationTimeForPath("/shared/a.txt"), 1'700'000'000.0 - 978307200.0);
    now += std::chrono::seconds(5);
    EXPECT_FALSE(provider.isFileClosedAtPath("/shared/a.txt"));
    // 5 + 6 = 11 seconds since the record, just past the ten-second limit; the check before it, at
    // 5 seconds, was still inside.
    now += std::chrono::seconds(6);
    EXPECT_TRUE(provider.isFileClosedAtPath("/Shared/A.txt"));
    // Once the file counts as closed, its time reads 0 and not the old stamp.
    EXPECT_EQ(provider.synchronizationTimeForPath("/Shared/A.txt"), 0);
}

TEST(DKFileChecksumCalculator, HashesTheWholeFileWithSHA512)
{
    // The process id in the name keeps test processes running side by side from sharing the file.
    auto path = std::filesystem::temp_directory_path() / ("orvane-checksum-" + std::to_string(::getpid()));
    { std::ofstream out(path, std::ios::binary); }
    // An empty file still has a digest, the SHA-512 of no bytes, and must not be mistaken for a
    // file that can't be read.
    EXPECT_EQ(DKFileChecksumCalculator::checksumForFileWithPath(path),
              "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e");
    {
        std::ofstream out(path, std::ios::binary);
        // The enclosing block closes the stream, so the three bytes are on file before the hash is
        // taken.
        out << "abc";
    }
    EXPECT_EQ(DKFileChecksumCalculator::checksumForFileWithPath(path)->substr(0, 16), "ddaf35a193617aba");
    std::filesystem::remove(path);
    // With the file gone there is no digest at all, as opposed to the empty file's digest above.
    EXPECT_FALSE(DKFileChecksumCalculator::checksumForFileWithPath(path));
}

TEST(FileHandleProvider, CountsOpensPerFileWithoutRegardToCaseAndFollowsRenames)
{
    FileHandleProvider handles(FileHandleProvider::make());
    // Adding returns the number of opens the file now has, counting every process and both
    // spellings: 1, 2, then 3.
    EXPECT_EQ(handles.addFileHandleWithPath("/Shared/a.docx", "1", "editor", true, "E1"), 1u);
    EXPECT_EQ(handles.addFileHandleWithPath("/shared/A.docx", "2", "editor", true, "E1"), 2u);
    EXPECT_EQ(handles.addFileHandleWithPath("/Shared/a.docx", "3", "viewer", false, "E1"), 3u);
    EXPECT_TRUE(handles.isFileOpenedWithPath("/SHARED/a.DOCX"));
    // Only opens added with the flag set to true count here: ids 1 and 2 do, the viewer's id 3
    // does not.
    EXPECT_EQ(handles.lockingProcessesCountWithPath("/Shared/a.docx"), 2u);
    // Process names are listed without duplicates, so two opens by the editor give one entry.
    EXPECT_EQ(handles.lockingProcessesWithPath("/Shared/a.docx"), (std::vector<std::string>{"editor"}));
    // Removing an id that was never added must change nothing; the count of 2 after the next
    // rename confirms it.
    handles.removeFileHandleWithPath("/Shared/a.docx", "unknown");
    handles.updateEntryIdFor("/shared/a.docx", "E2");
    EXPECT_EQ(handles.entryIdFor("/Shared/a.docx"), "E2");

    // Source and target are the same file when case is ignored, so clearing the target's opens as
    // for an ordinary rename would lose them all.
    handles.renameFileHandlesFor("/Shared/a.docx", "/Shared/A.docx");  // only the letter case changes
    EXPECT_EQ(handles.lockingProcessesCountWithPath("/Shared/A.docx"), 2u);
    handles.renameFileHandlesFor("/Shared", "/Moved");  // a folder: its files' opens follow
    EXPECT_FALSE(handles.isFileOpenedAtOrBelowPath("/Shared"));
    EXPECT_TRUE(handles.isFileOpenedAtOrBelowPath("/moved"));
    // "/Move" is a prefix of "/Moved" as text but not its parent folder, so matching has to stop
    // at a path separator.
    EXPECT_FALSE(handles.isFileOpenedAtOrBelowPath("/Move"));
    EXPECT_TRUE(handles.isFileOpenedByLockingProcessWithPath("/Moved/a.docx"));
    // A folder named with a trailing slash is the same folder, for the question and for a rename.
    EXPECT_TRUE(handles.isFileOpenedAtOrBelowPath("/Moved/"));
    EXPECT_TRUE(handles.isFileOpenedAtOrBelowPath("/"));
    handles.renameFileHandlesFor("/moved/", "/Again/");
    EXPECT_FALSE(handles.isFileOpenedAtOrBelowPath("/Moved"));
    EXPECT_EQ(handles.lockingProcessesCountWithPath("/Again/a.docx"), 2u);
    // Moves the folder back, because the steps below use "/Moved" again.
    handles.renameFileHandlesFor("/Again", "/Moved");

    handles.addFileHandleWithPath("/Moved/b.txt", "4", "viewer", false, "B1");
    // The rename replaces the target, so the opens of b.txt go even though the source brings none
    // of its own.
    handles.renameFileHandlesFor("/Moved/none.txt", "/Moved/b.txt");  // a file without opens over one with
    EXPECT_FALSE(handles.isFileOpenedWithPath("/Moved/b.txt"));

    for (const char* id : {"1", "2", "3"})
        handles.removeFileHandleWithPath("/Moved/a.docx", id);
    EXPECT_FALSE(handles.isFileOpenedWithPath("/Moved/a.docx"));
    // The entry id goes with the last open; it does not outlive the three removals.
    EXPECT_FALSE(handles.entryIdFor("/Moved/a.docx"));
}

TEST(InMemoryDownloadedFilesDataProvider, RecordsFollowMovesOfFilesAndFolders)
{
    InMemoryDownloadedFilesDataProvider provider;
    provider.setDownloadedFileWithFile({std::nullopt, "E1", 3, 1.0}, "/Docs/a.txt");
    provider.setDownloadedFileWithFile({std::nullopt, "E2", 4, 2.0}, "/Docsy/b.txt");
    // "/Docsy" begins with the same letters as the moved folder and has to stay where it is.
    provider.moveDownloadedFileWithSource("/DOCS", "/Archive");
    EXPECT_FALSE(provider.downloadedFileAtPath("/Docs/a.txt"));
    // Only the folder part is replaced: "/Docs/a.txt" is now found as "/Archive/a.txt", with its
    // record unchanged.
    EXPECT_EQ(provider.downloadedFileAtPath("/archive/A.TXT")->entryId, "E1");
    EXPECT_EQ(provider.downloadedFileAtPath("/Docsy/b.txt")->entryId, "E2");
    provider.removeDownloadedFileWithPath("/Archive/a.txt");
    EXPECT_FALSE(provider.downloadedFileAtPath("/Archive/a.txt"));

    provider.setDownloadedFileWithFile({std::nullopt, "E3", 5, 3.0}, "/Archive/Sub/c.txt");
    provider.setDownloadedFileWithFile({std::nullopt, "E4", 6, 4.0}, "/Archive2/d.txt");
    // "/Archive2" is a sibling, not a child, so its record survives.
    provider.removeDownloadedFilesWithPath("/ARCHIVE");  // a folder: everything below it, in any case
    EXPECT_FALSE(provider.downloadedFileAtPath("/Archive/Sub/c.txt"));
    EXPECT_EQ(provider.downloadedFileAtPath("/Archive2/d.txt")->entryId, "E4");
}

// A folder given with a trailing slash (or doubled ones) names the same folder: its files go or move,
// its namesakes with a longer name stay.
TEST(InMemoryDownloadedFilesDataProvider, AFolderWithTrailingSlashesNamesTheSameFolder)
{
    InMemoryDownloadedFilesDataProvider provider;
    provider.setDownloadedFileWithFile({std::nullopt, "E1", 1, 1.0}, "/a/b/c.txt");
    provider.setDownloadedFileWithFile({std::nullopt, "E2", 2, 2.0}, "/a/b/d/e.txt");
    provider.setDownloadedFileWithFile({std::nullopt, "E3", 3, 3.0}, "/a/bc/f.txt");
    // Both arguments are reduced to plain folder paths first: "/a/b/d/e.txt" ends up at
    // "/x/y/d/e.txt", without doubled slashes.
    provider.moveDownloadedFileWithSource("/A/B/", "/x//y/");
    EXPECT_FALSE(provider.downloadedFileAtPath("/a/b/c.txt"));
    EXPECT_EQ(provider.downloadedFileAtPath("/x/y/c.txt")->entryId, "E1");
    EXPECT_EQ(provider.downloadedFileAtPath("/x/y/d/e.txt")->entryId, "E2");
    EXPECT_EQ(provider.downloadedFileAtPath("/a/bc/f.txt")->entryId, "E3");

    provider.removeDownloadedFilesWithPath("/x/y/");
    EXPECT_FALSE(provider.downloadedFileAtPath("/x/y/c.txt"));
    EXPECT_FALSE(provider.downloadedFileAtPath("/x/y/d/e.txt"));
    provider.removeDownloadedFilesWithPath("/a//bc//");
    EXPECT_FALSE(provider.downloadedFileAtPath("/a/bc/f.txt"));

    provider.setDownloadedFileWithFile({std::nullopt, "E4", 4, 4.0}, "/g.txt");
    // The root is nothing but a trailing slash, so trimming must still leave it matching every
    // path.
    provider.removeDownloadedFilesWithPath("/");
    EXPECT_FALSE(provider.downloadedFileAtPath("/g.txt"));
}
