// The upload hand-off journal over a real SQLite file, as the middleware in front of the engine's
// commands: a written file's note survives a reopen and is replaced by the prepare of its path in the
// same step (one hand-over, never two), and an upload's entry is gone before its end is recorded (a
// daemon killed while the end is written does not hand the same bytes over again), unless the end could
// not be recorded.
#include <unistd.h>

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "FileSystem/DaemonTransfers/UploadHandOffJournal.h"
#include "Upload/UploadCommands.h"

namespace {

using Entry = UploadHandOffJournal::Entry;

class UploadHandOffJournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("orvane-handoff-journal-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        reopen();
    }
    void TearDown() override
    {
        m_journal.reset();
        std::filesystem::remove_all(m_dir);
    }
    // A new object over the same file, as the next daemon would open it.
    void reopen()
    {
        m_journal.reset();
        auto opened = UploadHandOffJournal::open(m_dir, nullptr, [this](const std::string& id) { return m_prepared.contains(id); });
        ASSERT_TRUE(opened) << opened.error().message;
        m_journal = *opened;
    }
    static cqrs::CommandPtr prepare(const std::string& id, const std::string& path, std::optional<std::string> entryId = std::nullopt)
    {
        upload::PrepareUploadCommand c;
        c.id = id, c.cloudPath = path, c.entryId = std::move(entryId);
        return upload::command(std::move(c));
    }
    static cqrs::CommandPtr finished(const std::string& id, const std::string& path)
    {
        upload::ReportUploadFinishedCommand c;
        c.id = id, c.cloudPath = path;
        return upload::command(std::move(c));
    }
    // Passes the command through the journal to an engine that sees the journal as it is at that moment.
    Status perform(const cqrs::CommandPtr& command, bool engineAccepts = true)
    {
        return m_journal->handle(command, [&](const cqrs::CommandPtr&) -> Status {
            m_seenByEngine = m_journal->pending();
            if (!engineAccepts)
                return makeUnexpected(Error::make("test", 1, "not recorded"));
            return {};
        });
    }

    std::filesystem::path m_dir;
    std::shared_ptr<UploadHandOffJournal> m_journal;
    std::set<std::string> m_prepared;
    std::vector<Entry> m_seenByEngine;
};

TEST_F(UploadHandOffJournalTest, AWrittenFilesNoteLastsUntilThePrepareOfItsPathReplacesIt)
{
    const std::string noteId = UploadHandOffJournal::writtenFileId("/Docs/a.txt");
    ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/a.txt", "E-1"));
    ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/a.txt", "E-1"));  // every close of the open notes it
    ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/new.txt", std::nullopt));
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_journal->pending(), (std::vector<Entry>{{noteId, "/Docs/a.txt", std::nullopt, "E-1"},
                                                        {UploadHandOffJournal::writtenFileId("/Docs/new.txt"), "/Docs/new.txt",
                                                         std::nullopt, std::nullopt}}));

    // The release hands the file over: when the engine sees the prepare, the note is already gone.
    ASSERT_TRUE(perform(prepare("U-1", "/Docs/a.txt", "E-1")));
    EXPECT_EQ(m_seenByEngine, (std::vector<Entry>{{UploadHandOffJournal::writtenFileId("/Docs/new.txt"), "/Docs/new.txt",
                                                   std::nullopt, std::nullopt},
                                                  {"U-1", "/Docs/a.txt", std::nullopt, "E-1"}}));
    // A later write of the same path (another open) is noted again.
    ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/a.txt", "E-1"));
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    auto pending = m_journal->pending();
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[2].id, noteId);
}

TEST_F(UploadHandOffJournalTest, AnUploadsEntryIsGoneBeforeItsEndIsRecordedAndComesBackWhenTheEndIsNot)
{
    ASSERT_TRUE(perform(prepare("U-1", "/Docs/a.txt")));
    ASSERT_TRUE(perform(prepare("U-2", "/Docs/b.txt")));
    ASSERT_EQ(m_journal->pending().size(), 2u);

    // The engine could not record the end: the entry stays for the next start.
    EXPECT_FALSE(perform(finished("U-1", "/Docs/a.txt"), false));
    EXPECT_EQ(m_seenByEngine.size(), 1u);
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(m_journal->pending().size(), 2u);

    // While the end is recorded the entry is no longer there: a kill at any moment of it leaves nothing
    // for the next start to hand over again.
    ASSERT_TRUE(perform(finished("U-1", "/Docs/a.txt")));
    EXPECT_EQ(m_seenByEngine, (std::vector<Entry>{{"U-2", "/Docs/b.txt", std::nullopt, std::nullopt}}));
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_journal->pending(), (std::vector<Entry>{{"U-2", "/Docs/b.txt", std::nullopt, std::nullopt}}));

    // Ready with its prepared record: the engine's to resume, the entry goes after the command passed.
    m_prepared.insert("U-2");
    upload::ReportUploadReadyCommand ready;
    ready.id = "U-2", ready.cloudPath = "/Docs/b.txt";
    ASSERT_TRUE(perform(upload::command(std::move(ready))));
    EXPECT_EQ(m_seenByEngine.size(), 1u);
    EXPECT_TRUE(m_journal->pending().empty());
}

}  // namespace
