// The upload hand-off journal on a small disk that the test fills, as the daemon's data folder fills up
// while files are handed over: an entry, a send or a removal whose removal the full disk refused is gone
// for the journal's users at once, and leaves the file once there is room again, at the next write or,
// without one, by the journal's own retry; the file never keeps such a row for good. A journal dropped
// while the disk is still full (the daemon killed) leaves the rows for the next start, the send of an
// upload with its entry, so that the start still tells an upload that reached the cloud.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Common/Database/SQLiteDatabase.h"
#include "FileSystem/Transfers/DaemonTransfers/UploadHandOffJournal.h"
#include "Upload/UploadCommands.h"
#include "Upload/UploadJson.h"
#include "tests/support/SQLiteTextColumn.h"
#include "tests/support/SmallDisk.h"

namespace {

using Entry = UploadHandOffJournal::Entry;

// How a case's rows are to leave the file once the disk has room again.
enum class Clearing {
    nextWrite,  // a hand-over of another file
    retry,      // no other write: the journal's own retry
};

// A step that leaves a row in the file while the disk is full: the table and key (id, or cloud path) of
// the row, what sets it up while there is room, and the step itself.
struct RefusedRemoval {
    const char* name;
    const char* table;
    const char* column;
    const char* key;
    std::function<void(UploadHandOffJournal&)> setUp;
    std::function<void(UploadHandOffJournal&)> step;
};

// Passes the command through the journal to an engine that accepts it.
Status perform(UploadHandOffJournal& journal, const cqrs::CommandPtr& command)
{
    return journal.handle(command, [](const cqrs::CommandPtr&) -> Status { return {}; });
}

cqrs::CommandPtr prepare(const std::string& id, const std::string& path)
{
    upload::PrepareUploadCommand c;
    c.id = id, c.cloudPath = path;
    return upload::command(std::move(c));
}

cqrs::CommandPtr start(const std::string& id, const std::string& path)
{
    upload::StartRegularUploadCommand c;
    c.id = id, c.cloudPath = path, c.attempt = 1;
    c.attributes.fileSize = 12, c.attributes.modifiedDate = std::chrono::system_clock::now();
    return upload::command(std::move(c));
}

cqrs::CommandPtr finished(const std::string& id, const std::string& path)
{
    upload::ReportUploadFinishedCommand c;
    c.id = id, c.cloudPath = path;
    return upload::command(std::move(c));
}

cqrs::CommandPtr ready(const std::string& id)
{
    upload::ReportUploadReadyCommand c;
    c.id = id;
    return upload::command(std::move(c));
}

cqrs::CommandPtr failed(const std::string& id)
{
    upload::ReportUploadPreparationFailureCommand c;
    c.id = id;
    return upload::command(std::move(c));
}

const std::vector<RefusedRemoval>& refusedRemovals()
{
    static const std::vector<RefusedRemoval> cases = {
        {"the entry of an upload that ended", "handOffs", "id", "U-1",
         [](UploadHandOffJournal& journal) { ASSERT_TRUE(perform(journal, prepare("U-1", "/Docs/a.txt"))); },
         [](UploadHandOffJournal& journal) { ASSERT_TRUE(perform(journal, finished("U-1", "/Docs/a.txt"))); }},
        {"the entry of an upload the engine took (its prepared record there)", "handOffs", "id", "U-1",
         [](UploadHandOffJournal& journal) { ASSERT_TRUE(perform(journal, prepare("U-1", "/Docs/a.txt"))); },
         [](UploadHandOffJournal& journal) { ASSERT_TRUE(perform(journal, ready("U-1"))); }},
        {"the entry of a preparation that failed", "handOffs", "id", "U-1",
         [](UploadHandOffJournal& journal) { ASSERT_TRUE(perform(journal, prepare("U-1", "/Docs/a.txt"))); },
         [](UploadHandOffJournal& journal) { ASSERT_TRUE(perform(journal, failed("U-1"))); }},
        {"the note of a written file", "handOffs", "id", "written:/Docs/a.txt",
         [](UploadHandOffJournal& journal) { ASSERT_TRUE(journal.noteWrittenFile("/Docs/a.txt", std::nullopt)); },
         [](UploadHandOffJournal& journal) { journal.forget(UploadHandOffJournal::writtenFileId("/Docs/a.txt")); }},
        {"the send of an upload that ended", "sends", "id", "U-1",
         [](UploadHandOffJournal& journal) {
             ASSERT_TRUE(perform(journal, prepare("U-1", "/Docs/a.txt")));
             ASSERT_TRUE(perform(journal, start("U-1", "/Docs/a.txt")));
         },
         [](UploadHandOffJournal& journal) { ASSERT_TRUE(perform(journal, finished("U-1", "/Docs/a.txt"))); }},
        {"a removal of an open file whose delete went", "removals", "cloudPath", "/Docs/a.txt",
         [](UploadHandOffJournal& journal) { ASSERT_TRUE(journal.noteRemoval("/Docs/a.txt")); },
         [](UploadHandOffJournal& journal) { journal.forgetRemoval("/Docs/a.txt"); }},
    };
    return cases;
}

class UploadHandOffJournalFullDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_disk = SmallDisk::mount(8 << 20, "orvane-handoff-disk");
        if (!m_disk)
            GTEST_SKIP() << "needs a tmpfs mount (root)";
    }
    void TearDown() override
    {
        m_journal.reset();
        m_disk.reset();
    }
    // A fresh journal folder on the disk for each case.
    void open(const std::string& folder)
    {
        m_journal.reset();
        m_folder = m_disk->path() / folder;
        auto opened = UploadHandOffJournal::open(m_folder, nullptr, [](const std::string& id) { return id == "U-1"; });
        ASSERT_TRUE(opened) << opened.error().message;
        m_journal = *opened;
    }
    // The keys the journal file holds in `table`, read through a connection of its own.
    std::set<std::string> keysInFile(const std::string& table, const std::string& column) const
    {
        return textColumnOf(m_folder / UploadHandOffJournal::kFileName, "SELECT " + column + " FROM " + table);
    }
    // What the journal's users see of the table.
    std::set<std::string> keysSeen(const std::string& table) const
    {
        std::set<std::string> keys;
        if (table == "handOffs")
            for (const auto& entry : m_journal->pending())
                keys.insert(entry.id);
        else if (table == "sends")
            for (const auto& [id, send] : m_journal->sends())
                keys.insert(id);
        else
            for (const auto& path : m_journal->removals())
                keys.insert(path);
        return keys;
    }
    // Runs the case up to its step on the full disk, and checks that the row stayed in the file but is
    // gone for the journal's users.
    void refuse(const RefusedRemoval& removal, const std::string& folder)
    {
        open(folder);
        ASSERT_FALSE(HasFatalFailure());
        removal.setUp(*m_journal);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(keysInFile(removal.table, removal.column).contains(removal.key));
        ASSERT_TRUE(m_disk->fill());
        removal.step(*m_journal);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(keysInFile(removal.table, removal.column).contains(removal.key)) << "the disk was not full enough";
        EXPECT_FALSE(keysSeen(removal.table).contains(removal.key)) << "a row whose removal the disk refused is still read";
    }

    std::unique_ptr<SmallDisk> m_disk;
    std::filesystem::path m_folder;
    std::shared_ptr<UploadHandOffJournal> m_journal;
};

}  // namespace

TEST_F(UploadHandOffJournalFullDiskTest, ARemovalTheFullDiskRefusedLeavesTheFileOnceThereIsRoom)
{
    int index = 0;
    for (const auto& removal : refusedRemovals()) {
        for (const auto clearing : {Clearing::nextWrite, Clearing::retry}) {
            SCOPED_TRACE(std::string(removal.name) + (clearing == Clearing::nextWrite ? ", at the next write" : ", by the retry"));
            refuse(removal, "case-" + std::to_string(index++));
            ASSERT_FALSE(HasFatalFailure());
            m_disk->free();
            if (clearing == Clearing::nextWrite) {
                ASSERT_TRUE(perform(*m_journal, prepare("U-2", "/Docs/b.txt")));
                EXPECT_FALSE(keysInFile(removal.table, removal.column).contains(removal.key));
            } else {
                // Waits for what the file holds; bounded well beyond the retry's pause on a busy machine.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (keysInFile(removal.table, removal.column).contains(removal.key) && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                EXPECT_FALSE(keysInFile(removal.table, removal.column).contains(removal.key)) << "the row stayed in the file for good";
            }
            EXPECT_FALSE(keysSeen(removal.table).contains(removal.key));
        }
    }
}

cqrs::CommandPtr preinvalidated(const std::string& id)
{
    upload::ReportUploadPreinvalidatedCommand c;
    c.id = id;
    return upload::command(std::move(c));
}

// A file handed over while the disk is full, as the daemon hands it: the open's note of its write (taken
// while there was room), then at the release the note of the released file, then the engine's prepare.
// The full disk refuses the prepare's entry, and the release's note too when the disk fills before it.
struct RefusedHandOff {
    const char* name;
    bool releasedBeforeTheFill;  // the release's note took; only the prepare's entry is refused
    const char* noteLeft;        // the note that stays in the file in the entry's place
    std::function<cqrs::CommandPtr()> end;
};

const std::vector<RefusedHandOff>& refusedHandOffs()
{
    static const std::vector<RefusedHandOff> cases = {
        {"released, then taken by the engine", true, "released:/Docs/a.txt", [] { return ready("U-1"); }},
        {"released, then uploaded", true, "released:/Docs/a.txt", [] { return finished("U-1", "/Docs/a.txt"); }},
        {"its release refused too, then uploaded", false, "written:/Docs/a.txt", [] { return finished("U-1", "/Docs/a.txt"); }},
        {"its release refused too, then taken by the engine", false, "written:/Docs/a.txt", [] { return ready("U-1"); }},
        {"released, then its preparation failed", true, "released:/Docs/a.txt", [] { return failed("U-1"); }},
        {"released, then refused by the engine", true, "released:/Docs/a.txt", [] { return preinvalidated("U-1"); }},
    };
    return cases;
}

TEST_F(UploadHandOffJournalFullDiskTest, AHandOffWhoseEntryTheFullDiskRefusedLeavesTheFileOnceItsUploadEnded)
{
    int index = 0;
    for (const auto& handOff : refusedHandOffs()) {
        SCOPED_TRACE(handOff.name);
        open("handoff-" + std::to_string(index++));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/a.txt", std::nullopt));
        if (handOff.releasedBeforeTheFill) {
            ASSERT_TRUE(m_journal->noteReleasedFile("/Docs/a.txt", std::nullopt));
        }
        ASSERT_TRUE(m_disk->fill());
        if (!handOff.releasedBeforeTheFill) {
            auto refused = m_journal->noteReleasedFile("/Docs/a.txt", std::nullopt);
            ASSERT_FALSE(refused) << "the disk was not full enough";
            EXPECT_EQ(refused.error().code, ENOSPC) << refused.error().message;  // what a close it answered tells
        }
        ASSERT_TRUE(perform(*m_journal, prepare("U-1", "/Docs/a.txt")));  // the engine still has the file
        ASSERT_EQ(keysInFile("handOffs", "id"), (std::set<std::string>{handOff.noteLeft})) << "the disk was not full enough";
        // Until the upload is the engine's, the note is what a start after a kill hands the file over by.
        EXPECT_EQ(keysSeen("handOffs"), (std::set<std::string>{handOff.noteLeft}));
        m_disk->free();
        ASSERT_TRUE(perform(*m_journal, handOff.end()));
        EXPECT_TRUE(keysInFile("handOffs", "id").empty()) << "the note stayed in the file after the upload's end";
        EXPECT_TRUE(keysSeen("handOffs").empty());
    }
}

TEST_F(UploadHandOffJournalFullDiskTest, AJournalDroppedAfterARefusedHandOffLeavesTheReleasedFileForTheNextStart)
{
    // The daemon killed after the refused entry, before the engine took the upload: the next start finds
    // the released file's note and hands the file over again.
    open("refused-then-dropped");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/a.txt", std::nullopt));
    ASSERT_TRUE(m_journal->noteReleasedFile("/Docs/a.txt", std::nullopt));
    ASSERT_TRUE(m_disk->fill());
    ASSERT_TRUE(perform(*m_journal, prepare("U-2", "/Docs/a.txt")));
    ASSERT_TRUE(keysInFile("handOffs", "id").contains("released:/Docs/a.txt"));
    ASSERT_FALSE(keysInFile("handOffs", "id").contains("U-2")) << "the disk was not full enough";
    m_journal.reset();
    m_disk->free();
    open("refused-then-dropped");
    ASSERT_FALSE(HasFatalFailure());
    auto pending = m_journal->pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.front().id, "released:/Docs/a.txt");
    EXPECT_FALSE(UploadHandOffJournal::isUnreleasedWrite(pending.front()));
}

TEST_F(UploadHandOffJournalFullDiskTest, ANoteOfTheSameFileWrittenAgainAfterARefusedHandOffOutlastsThatUpload)
{
    // The file is opened and written again while its refused hand-over is still uploading: the new open's
    // note is its own, and the end of the earlier upload does not take it.
    open("written-again");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/a.txt", std::nullopt));
    ASSERT_TRUE(m_journal->noteReleasedFile("/Docs/a.txt", std::nullopt));
    ASSERT_TRUE(m_disk->fill());
    ASSERT_TRUE(perform(*m_journal, prepare("U-1", "/Docs/a.txt")));
    ASSERT_FALSE(keysInFile("handOffs", "id").contains("U-1")) << "the disk was not full enough";
    m_disk->free();
    ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/a.txt", std::nullopt));
    ASSERT_TRUE(perform(*m_journal, finished("U-1", "/Docs/a.txt")));
    EXPECT_TRUE(keysInFile("handOffs", "id").contains("written:/Docs/a.txt")) << "the new open's note went with the earlier upload";
    EXPECT_TRUE(keysSeen("handOffs").contains("written:/Docs/a.txt"));
}

TEST_F(UploadHandOffJournalFullDiskTest, AWriteOfTheSameRowAfterTheRefusedRemovalKeepsIt)
{
    // The note of a written file forgotten while the disk is full, and the same file written again once
    // there is room: the new note stays, the retry of the removal does not take it.
    open("rewritten");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/a.txt", std::nullopt));
    ASSERT_TRUE(m_disk->fill());
    m_journal->forget(UploadHandOffJournal::writtenFileId("/Docs/a.txt"));
    ASSERT_TRUE(keysInFile("handOffs", "id").contains("written:/Docs/a.txt")) << "the disk was not full enough";
    m_disk->free();
    ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/a.txt", std::nullopt));
    EXPECT_EQ(keysInFile("handOffs", "id"), (std::set<std::string>{"written:/Docs/a.txt"}));
    EXPECT_EQ(keysSeen("handOffs"), (std::set<std::string>{"written:/Docs/a.txt"}));
    // A journal closing writes what it kept: nothing more is to go.
    m_journal.reset();
    EXPECT_EQ(keysInFile("handOffs", "id"), (std::set<std::string>{"written:/Docs/a.txt"}));
}

TEST_F(UploadHandOffJournalFullDiskTest, AJournalDroppedWhileTheDiskIsFullLeavesTheEntryWithItsSendForTheNextStart)
{
    // The upload reached the cloud and ended while the disk was full; the daemon then ends before there
    // is room: the next start finds the entry and the send that tells it the cloud holds the upload.
    open("dropped");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(perform(*m_journal, prepare("U-1", "/Docs/a.txt")));
    ASSERT_TRUE(perform(*m_journal, start("U-1", "/Docs/a.txt")));
    ASSERT_TRUE(m_disk->fill());
    ASSERT_TRUE(perform(*m_journal, finished("U-1", "/Docs/a.txt")));
    ASSERT_TRUE(keysInFile("handOffs", "id").contains("U-1")) << "the disk was not full enough";
    m_journal.reset();
    m_disk->free();
    open("dropped");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(keysSeen("handOffs"), (std::set<std::string>{"U-1"}));
    EXPECT_EQ(keysSeen("sends"), (std::set<std::string>{"U-1"}));
}
