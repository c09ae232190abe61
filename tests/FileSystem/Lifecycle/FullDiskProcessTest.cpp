// The daemon's application-support folder (its databases, logs, cache copies and upload cache) on a small
// disk that the test fills up, through a real mount over the fake cloud: each call answers what happened
// (a folder the cloud made is made, a store that found no room answers ENOSPC), files whose upload could
// not be prepared for lack of space reach the cloud once space returns, and cache copies of files read
// earlier give their room back when a store finds none.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/SmallDiskProcessFixture.h"
#include "tests/support/FilesBelow.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace daemonprocess;

// The errors the calls on one file answered, in order (none when all succeeded).
struct Answers {
    std::vector<int> errors;
    std::string text() const
    {
        std::string out;
        for (int error : errors)
            out += std::string(error ? std::strerror(error) : "ok") + "; ";
        return out;
    }
};

class FullDiskProcessTest : public SmallDiskProcessFixture {
protected:
    // 48 MiB: room for the file system's journal and the daemon's start, and little enough to fill at once.
    static constexpr std::uint64_t kDisk = 48 << 20;

    void SetUp() override
    {
        SmallDiskProcessFixture::SetUp();
        if (HasFatalFailure())
            return;
        fs::create_directories(m_base / "cloud/Documents");
        m_cloud->rescan();
        mountSmallDisk(diskSize());
    }
    virtual std::uint64_t diskSize() const { return kDisk; }

    // Writes `bytes` into a new file of the mount as cp does (create, write in 128 KiB pieces, close) and
    // gives every failure's errno, the close's included.
    Answers copyNewFile(const fs::path& path, std::size_t bytes) const
    {
        Answers answers;
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0) {
            answers.errors.push_back(errno);
            return answers;
        }
        const std::string piece(128 << 10, 'c');
        for (std::size_t done = 0; done < bytes;) {
            auto written = ::write(fd, piece.data(), std::min(piece.size(), bytes - done));
            if (written < 0) {
                answers.errors.push_back(errno);
                break;
            }
            done += static_cast<std::size_t>(written);
        }
        if (::close(fd) != 0)
            answers.errors.push_back(errno);
        return answers;
    }
    bool inCloud(const std::string& relative) const
    {
        std::error_code code;
        return fs::exists(m_base / "cloud" / relative, code);
    }
};

}  // namespace

TEST_F(FullDiskProcessTest, CallsAnswerWhatHappenedAndFilesNotPreparedForLackOfSpaceReachTheCloudOnceSpaceReturns)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    // The folder was used before the disk filled: its local folder and listing exist.
    { std::ofstream(mountPath() / "Documents/before.txt") << "written before"; }
    ASSERT_TRUE(eventually([&] { return inCloud("Documents/before.txt"); }));
    ASSERT_EQ(list(mountPath() / "Documents"), std::set<std::string>{"before.txt"});
    ASSERT_TRUE(m_disk->fill());

    // The cloud makes the folder: the call succeeds, whatever the cache could keep of it.
    const int made = ::mkdir((mountPath() / "Documents/fulldir").c_str(), 0755) == 0 ? 0 : errno;
    EXPECT_EQ(made, 0) << std::strerror(made);
    EXPECT_TRUE(inCloud("Documents/fulldir"));
    EXPECT_TRUE(list(mountPath() / "Documents").contains("fulldir"));

    struct Case {
        const char* file;
        std::size_t bytes;
        bool created;  // the create succeeds (its folder has a local folder to take the copy)
    };
    const std::vector<Case> cases{
        {"Documents/empty.txt", 0, true},             // created and closed, nothing written
        {"Documents/big.bin", 8 << 20, true},         // more than the disk takes now
        {"Documents/fulldir/copy.bin", 1 << 20, false},  // a cp into the folder made on the full disk
    };
    for (const auto& test : cases) {
        ASSERT_TRUE(m_disk->fill());  // what the daemon gave back meanwhile (a log rolled, a journal cut) is taken again
        const auto answers = copyNewFile(mountPath() / test.file, test.bytes);
        for (int error : answers.errors)
            EXPECT_EQ(error, ENOSPC) << test.file << ": " << answers.text();
        if (test.bytes > 0) {
            EXPECT_FALSE(answers.errors.empty()) << test.file << " took " << test.bytes << " bytes on a full disk";
        }
        std::error_code code;
        EXPECT_EQ(fs::exists(mountPath() / test.file, code), test.created) << test.file;
    }

    m_disk->free();
    // Each file the mount holds reaches the cloud with what the mount holds of it (an empty file waits
    // a while longer); a file never created is in neither.
    const auto allInCloud = [&] {
        for (const auto& test : cases)
            if (test.created && (!inCloud(test.file) || readFile(m_base / "cloud" / test.file) != readFile(mountPath() / test.file)))
                return false;
        return true;
    };
    EXPECT_TRUE(eventually(allInCloud, 120s));
    for (const auto& test : cases)
        EXPECT_EQ(inCloud(test.file), test.created) << test.file;
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

TEST_F(FullDiskProcessTest, AFileRewrittenInPlaceOnAFullDiskIsNotAcknowledgedUnlessTheChangeOutlastsAKill)
{
    // A program rewrites a file in place while the disk is full: the bytes fit the copy's blocks, but the
    // daemon's note that the file changed finds no room. A close that answered success is a promise that
    // the change reaches the cloud, however soon the daemon is killed after it.
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const std::string before(64 << 10, 'o');
    const std::string after(64 << 10, 'n');
    { std::ofstream(mountPath() / "Documents/report.txt") << before; }
    ASSERT_TRUE(eventually([&] { return readFile(m_base / "cloud/Documents/report.txt") == before; }));
    ASSERT_TRUE(m_disk->fill());
    Answers answers;
    int fd = ::open((mountPath() / "Documents/report.txt").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const bool written = ::pwrite(fd, after.data(), after.size(), 0) == static_cast<ssize_t>(after.size());
    answers.errors.push_back(written ? 0 : errno);
    answers.errors.push_back(::close(fd) == 0 ? 0 : errno);
    for (int error : answers.errors)
        EXPECT_TRUE(error == 0 || error == ENOSPC) << answers.text();
    signalChild(SIGKILL);
    EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
    m_disk->free();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    if (answers.errors == std::vector<int>{0, 0}) {
        EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Documents/report.txt") == after; }, 120s))
            << "the close answered success, and the change never reached the cloud";
    }
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

TEST_F(FullDiskProcessTest, AnUploadAnsweredOnAFullDiskLeavesItsEntryIdToTheNextSaveAndToARemovalAKillInterrupts)
{
    // Two files saved again; the cloud answers their uploads while the disk is full, so that the cloud's
    // new entry id of each finds no room in the metadata database. Once there is room, one is saved again
    // (its upload names the version it replaces), then the other removed and the daemon killed before
    // the batched delete went (the next start deletes only the entry the removal recorded).
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const std::string saved = "Documents/saved.txt", removed = "Documents/removed.txt";
    for (const auto& file : {saved, removed})
        ASSERT_TRUE(writeFileChecked(mountPath() / file, "first " + file));
    ASSERT_TRUE(eventually([&] { return inCloud(saved) && inCloud(removed) && handOffJournal().empty(); }, 60s));
    fakecloud::Fault answerLate;
    answerLate.method = "POST";
    answerLate.path = "/api/v1/fs-content/Documents/*";
    answerLate.holdAnswer = true;
    m_cloud->addFault(answerLate);
    for (const auto& file : {saved, removed})
        ASSERT_TRUE(writeFileChecked(mountPath() / file, "second " + file));
    ASSERT_TRUE(m_cloud->waitForHeldRequests(2, 60s));
    ASSERT_TRUE(m_disk->fill());
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();
    // The ends are heard within moments; their traces may find no room in the log either.
    (void)eventually([&] { return allLogs().find("entryId") != std::string::npos && allLogs().find("disk is full") != std::string::npos; }, 10s);
    m_disk->free();

    ASSERT_TRUE(writeFileChecked(mountPath() / saved, "third " + saved));
    EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud" / saved) == "third " + saved; }, 60s))
        << "the cloud holds: " << readFile(m_base / "cloud" / saved);
    const auto deletesBefore = requestsTo("DELETE", "/api/v1/fs/" + removed).size();
    ASSERT_EQ(::unlink((mountPath() / removed).c_str()), 0) << std::strerror(errno);
    signalChild(SIGKILL);
    EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
    EXPECT_EQ(requestsTo("DELETE", "/api/v1/fs/" + removed).size(), deletesBefore) << "the delete went before the kill";
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(eventually([&] { return !inCloud(removed) && statError(mountPath() / removed) == ENOENT; }, 60s))
        << "the acknowledged removal was undone by the kill\n" << linesOf(allLogs(), "[delete]");

    EXPECT_EQ(list(m_base / "cloud/Documents"), (std::set<std::string>{"saved.txt"}));
    EXPECT_EQ(readFile(mountPath() / saved), "third " + saved);
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

TEST_F(FullDiskProcessTest, ARemovalOnAFullDiskAnswersNoSpaceUnlessItOutlastsAKill)
{
    // rm of uploaded files while the disk is full: each removal is recorded for the next start before it
    // answers, or answers ENOSPC and leaves the file. The daemon is killed before the batched deletes go.
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> files;
    for (int index = 0; index < 8; ++index) {
        files.push_back("Documents/old-" + std::to_string(index) + ".txt");
        ASSERT_TRUE(writeFileChecked(mountPath() / files.back(), "kept " + files.back()));
    }
    ASSERT_TRUE(eventually([&] { return std::ranges::all_of(files, [&](const auto& file) { return inCloud(file); }) && handOffJournal().empty(); }, 60s));
    ASSERT_TRUE(m_disk->fill());
    std::map<std::string, int> answers;
    for (const auto& file : files)
        answers[file] = ::unlink((mountPath() / file).c_str()) == 0 ? 0 : errno;
    signalChild(SIGKILL);
    EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
    m_disk->free();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    int refused = 0;
    for (const auto& [file, error] : answers) {
        EXPECT_TRUE(error == 0 || error == ENOSPC) << file << ": " << std::strerror(error);
        if (error == 0) {
            EXPECT_TRUE(eventually([&] { return !inCloud(file) && statError(mountPath() / file) == ENOENT; }, 60s))
                << file << ": the acknowledged removal was undone by the kill";
        } else {
            ++refused;
            EXPECT_EQ(readFile(mountPath() / file), "kept " + file);
            EXPECT_TRUE(inCloud(file)) << file;
        }
    }
    std::cout << refused << " of " << answers.size() << " removals answered ENOSPC" << std::endl;
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

TEST_F(FullDiskProcessTest, ATruncatingRewriteTheFullDiskRefusedLeavesTheFileReadable)
{
    // A program rewrites uploaded files from the start (open with O_TRUNC, write, close) while the disk is
    // full: the call may fail with ENOSPC, and the file then holds its earlier bytes or a part of the new
    // ones, but it reads once the disk has room: in the mount, after a kill -9 and after a stop and a start.
    struct Case {
        const char* file;
        std::size_t before, after;
        bool onlyInCloud;  // no local copy yet: the open makes one
    };
    const std::vector<Case> cases{
        {"Documents/small.txt", 3000, 100000, false},
        {"Documents/large.bin", 300000, 400000, false},
        {"Documents/same.txt", 50000, 50000, false},
        {"Documents/shorter.txt", 200000, 1000, false},
        {"Documents/cloud-small.txt", 3000, 100000, true},
        {"Documents/cloud-shorter.txt", 200000, 1000, true},
    };
    for (const auto& test : cases) {
        if (test.onlyInCloud)
            writeCloudFile(test.file, std::string(test.before, 'o'));
    }
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& test : cases) {
        if (!test.onlyInCloud) {
            ASSERT_TRUE(writeFileChecked(mountPath() / test.file, std::string(test.before, 'o')));
        }
    }
    ASSERT_TRUE(eventually([&] { return std::ranges::all_of(cases, [&](const Case& test) { return inCloud(test.file); }) && handOffJournal().empty(); }, 60s));
    ASSERT_TRUE(m_disk->fill());
    std::map<std::string, Answers> answers;
    for (const auto& test : cases) {
        ASSERT_TRUE(m_disk->fill());
        answers[test.file] = copyNewFile(mountPath() / test.file, test.after);
    }
    m_disk->free();
    auto readable = [&](const Case& test, const std::string& when) {
        auto bytes = readFileChecked(mountPath() / test.file);
        if (!bytes) {
            ADD_FAILURE() << test.file << " " << when << ": " << bytes.error() << " (the rewrite answered " << answers[test.file].text() << ")";
        } else if (answers[test.file].errors.empty()) {
            EXPECT_EQ(*bytes, std::string(test.after, 'c')) << test.file << " " << when;
        }
    };
    for (const auto& test : cases)
        readable(test, "once the disk has room");
    // A kill -9 while the rewritten files wait for their uploads, then a start.
    signalChild(SIGKILL);
    EXPECT_EQ(waitForExit(kWait), 128 + SIGKILL);
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& test : cases)
        readable(test, "after a kill -9");
    ASSERT_TRUE(eventually([&] { return handOffJournal().empty(); }, 60s));
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& test : cases)
        readable(test, "after a stop and a start");
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}

namespace {

class FullDiskCacheProcessTest : public FullDiskProcessTest {
protected:
    static constexpr std::uint64_t kLargeDisk = 72 << 20;
    std::uint64_t diskSize() const override { return kLargeDisk; }
};

std::string patterned(size_t size, char seed)
{
    std::string contents(size, '\0');
    for (size_t index = 0; index < size; ++index)
        contents[index] = static_cast<char>(seed + (index * 31 + index / 4096) % 23);
    return contents;
}

}  // namespace

TEST_F(FullDiskCacheProcessTest, ACopyOfAFileReadWholeThatNoOpenHoldsGivesItsRoomToAStoreThatFindsNone)
{
    const auto contents = patterned(40 << 20, 'k');
    writeCloudFile("Documents/large.bin", contents);
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(readFile(mountPath() / "Documents/large.bin") == contents);
    // The whole file is kept on the disk, outside the chunk cache, once no open holds it.
    ASSERT_TRUE(eventually([&] { return m_disk->available() < kLargeDisk - (40 << 20); })) << m_disk->available();

    ASSERT_TRUE(m_disk->fill());
    // A read of another file stores its bytes: the copy nobody holds makes room for them.
    EXPECT_TRUE(readFile(mountPath() / "top.bin") == bigContents());
    m_disk->free();
    EXPECT_TRUE(eventually([&] { return m_disk->available() >= kLargeDisk / 2; }))
        << m_disk->available() << " bytes free\n" << linesOf(allLogs(), "pace");
    // The file is read again from the cloud.
    EXPECT_TRUE(readFile(mountPath() / "Documents/large.bin") == contents);
    signalChild(SIGTERM);
    EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
}
