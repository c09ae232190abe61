// The small records of the read path: synchronization times, checksums, open files and downloaded
// versions, each by path without regard to case.
#include <fstream>

#include <gtest/gtest.h>

#include "FileSystem/ReadPath/Cache/DKFileChecksumCalculator.h"
#include "FileSystem/ReadPath/Cache/DKFileSynchronizationTimeProvider.h"
#include "FileSystem/ReadPath/Cache/OVDownloadedFilesDataProvider.h"
#include "FileSystem/ReadPath/Cache/OpenFileHandles.h"

TEST(DKFileSynchronizationTimeProvider, AFileCountsAsClosedTenSecondsAfterItsLastRecord)
{
    auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    DKFileSynchronizationTimeProvider provider([&] { return now; });
    EXPECT_TRUE(provider.isFileClosedAtPath("/never"));
    provider.updateSynchronizationTimeForPath("/Shared/A.txt");
    EXPECT_DOUBLE_EQ(provider.synchronizationTimeForPath("/shared/a.txt"), 1'700'000'000.0 - 978307200.0);
    now += std::chrono::seconds(5);
    EXPECT_FALSE(provider.isFileClosedAtPath("/shared/a.txt"));
    now += std::chrono::seconds(6);
    EXPECT_TRUE(provider.isFileClosedAtPath("/Shared/A.txt"));
    EXPECT_EQ(provider.synchronizationTimeForPath("/Shared/A.txt"), 0);
}

TEST(DKFileChecksumCalculator, HashesTheWholeFileWithSHA512)
{
    auto path = std::filesystem::temp_directory_path() / ("orvane-checksum-" + std::to_string(::getpid()));
    { std::ofstream out(path, std::ios::binary); }
    EXPECT_EQ(DKFileChecksumCalculator::checksumForFileWithPath(path),
              "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e");
    {
        std::ofstream out(path, std::ios::binary);
        out << "abc";
    }
    EXPECT_EQ(DKFileChecksumCalculator::checksumForFileWithPath(path)->substr(0, 16), "ddaf35a193617aba");
    std::filesystem::remove(path);
    EXPECT_FALSE(DKFileChecksumCalculator::checksumForFileWithPath(path));
}

TEST(OpenFileHandles, CountsOpensPerProcessAndWriters)
{
    OpenFileHandles handles;
    handles.fileOpened("/Docs/A.txt", "editor", OpenMode::write);
    handles.fileOpened("/docs/a.txt", "editor", OpenMode::read);
    handles.fileOpened("/docs/a.txt", "viewer", OpenMode::read);
    EXPECT_TRUE(handles.isFileOpenedWithPath("/DOCS/a.txt"));
    EXPECT_TRUE(handles.hasOpenWriter("/docs/a.txt"));
    EXPECT_EQ(handles.lockingProcessesWithPath("/docs/a.txt"), (std::vector<std::string>{"editor", "viewer"}));
    handles.fileClosed("/docs/a.txt", "editor", OpenMode::write);
    EXPECT_FALSE(handles.hasOpenWriter("/docs/a.txt"));
    handles.fileClosed("/docs/a.txt", "editor", OpenMode::read);
    handles.fileClosed("/docs/a.txt", "viewer", OpenMode::read);
    EXPECT_FALSE(handles.isFileOpenedWithPath("/docs/a.txt"));
}

TEST(OVDownloadedFilesDataProvider, RecordsFollowMovesOfFilesAndFolders)
{
    OVDownloadedFilesDataProvider provider;
    provider.setDownloadedFile({std::nullopt, "E1", 3, 1.0}, "/Docs/a.txt");
    provider.setDownloadedFile({std::nullopt, "E2", 4, 2.0}, "/Docsy/b.txt");
    provider.moveDownloadedFile("/DOCS", "/Archive");
    EXPECT_FALSE(provider.downloadedFileAtPath("/Docs/a.txt"));
    EXPECT_EQ(provider.downloadedFileAtPath("/archive/A.TXT")->entryId, "E1");
    EXPECT_EQ(provider.downloadedFileAtPath("/Docsy/b.txt")->entryId, "E2");
    provider.removeDownloadedFileAtPath("/Archive/a.txt");
    EXPECT_FALSE(provider.downloadedFileAtPath("/Archive/a.txt"));
}
