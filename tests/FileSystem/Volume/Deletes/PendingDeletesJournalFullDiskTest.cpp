// The journal of pending deletes on a small disk that the test fills, as the drive's database folder
// fills up while removed items are deleted in the cloud: a row dealt with whose removal the full disk
// refused is no longer pending, and leaves the file once there is room again, at the next removal or,
// without one, by the journal's own retry. A journal dropped while the disk is still full leaves the row
// for the next start. A removal the full disk refuses to record is told as ENOSPC.
#include <cerrno>
#include <chrono>
#include <optional>
#include <filesystem>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Common/Database/SQLiteDatabase.h"
#include "FileSystem/Volume/Deletes/PendingDeletesJournal.h"
#include "Platform/FileSystem/PosixError.h"
#include "tests/support/SQLiteTextColumn.h"
#include "tests/support/SmallDisk.h"

namespace {

FileSystemItem removedFile(const std::string& path, const std::string& entryId)
{
    return FileSystemItem(path, std::nullopt, entryId, "P1", FileSystemItemType::file, "someone");
}

class PendingDeletesJournalFullDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_disk = SmallDisk::mount(4 << 20, "orvane-deletes-disk");
        if (!m_disk)
            GTEST_SKIP() << "needs a tmpfs mount (root)";
    }
    void TearDown() override
    {
        m_journal.reset();
        m_disk.reset();
    }
    void open(const std::string& folder)
    {
        m_journal.reset();
        m_folder = m_disk->path() / folder;
        auto opened = PendingDeletesJournal::open(m_folder);
        ASSERT_TRUE(opened) << opened.error().message;
        m_journal = std::move(*opened);
    }
    // The paths of the rows the file holds, read through a connection of its own.
    std::set<std::string> pathsInFile() const
    {
        return textColumnOf(m_folder / PendingDeletesJournal::kFileName, "SELECT path FROM pendingDeletes");
    }
    std::set<std::string> pathsPending() const
    {
        std::set<std::string> paths;
        auto pending = m_journal->pending();
        EXPECT_TRUE(pending);
        if (pending)
            for (const auto& entry : *pending)
                paths.insert(entry.item.path());
        return paths;
    }
    // Records the removal of /Docs/a.txt and deals with it while the disk is full.
    void refuse(const std::string& folder)
    {
        open(folder);
        ASSERT_FALSE(HasFatalFailure());
        auto id = m_journal->add(removedFile("/Docs/a.txt", "E1"), 1'767'000'000);
        ASSERT_TRUE(id) << id.error().message;
        ASSERT_TRUE(m_disk->fill());
        EXPECT_FALSE(m_journal->remove(*id)) << "a removal the file refused is told";
        ASSERT_EQ(pathsInFile(), (std::set<std::string>{"/Docs/a.txt"})) << "the disk was not full enough";
        EXPECT_TRUE(pathsPending().empty()) << "a removal dealt with is still pending";
        EXPECT_TRUE(m_journal->remove(*id)) << "dealt with twice";
    }

    std::unique_ptr<SmallDisk> m_disk;
    std::filesystem::path m_folder;
    std::unique_ptr<PendingDeletesJournal> m_journal;
};

}  // namespace

TEST_F(PendingDeletesJournalFullDiskTest, ARemovalDealtWithLeavesTheFileOnceThereIsRoom)
{
    // At the next removal.
    refuse("next");
    ASSERT_FALSE(HasFatalFailure());
    m_disk->free();
    ASSERT_TRUE(m_journal->add(removedFile("/Docs/b.txt", "E2"), 1'767'000'001));
    EXPECT_EQ(pathsInFile(), (std::set<std::string>{"/Docs/b.txt"}));
    EXPECT_EQ(pathsPending(), (std::set<std::string>{"/Docs/b.txt"}));

    // Without one: the journal's own retry. Waits for what the file holds, bounded well beyond the retry's
    // pause on a busy machine.
    refuse("retry");
    ASSERT_FALSE(HasFatalFailure());
    m_disk->free();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pathsInFile().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(pathsInFile().empty()) << "the row stayed in the file for good";
    EXPECT_TRUE(pathsPending().empty());
}

TEST_F(PendingDeletesJournalFullDiskTest, AJournalDroppedWhileTheDiskIsFullLeavesTheRowForTheNextStart)
{
    refuse("dropped");
    ASSERT_FALSE(HasFatalFailure());
    m_journal.reset();
    m_disk->free();
    open("dropped");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(pathsPending(), (std::set<std::string>{"/Docs/a.txt"}));
}

TEST_F(PendingDeletesJournalFullDiskTest, ARemovalTheFullDiskRefusesToRecordIsToldAsNoSpace)
{
    // The removal then answers ENOSPC instead of success: one not recorded would not outlive the daemon.
    open("refused");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_journal->add(removedFile("/Docs/a.txt", "E1"), 1'767'000'000));
    ASSERT_TRUE(m_disk->fill());
    std::optional<Error> refused;
    for (int index = 0; index < 200 && !refused; ++index)
        if (auto added = m_journal->add(removedFile("/Docs/f" + std::to_string(index) + ".txt", "F"), 1'767'000'001); !added)
            refused = added.error();
    ASSERT_TRUE(refused) << "the disk was not full enough";
    EXPECT_EQ(refused->domain, kPOSIXErrorDomain) << refused->message;
    EXPECT_EQ(refused->code, ENOSPC) << refused->message;
}
