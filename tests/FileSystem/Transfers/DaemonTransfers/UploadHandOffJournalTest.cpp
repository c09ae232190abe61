// The upload hand-off journal over a real SQLite file, as the middleware in front of the engine's
// commands: a written file's note survives a reopen and is replaced by the prepare of its path in the
// same step (one hand-over, never two), and an upload's entry is gone before its end is recorded (a
// daemon killed while the end is written does not hand the same bytes over again), unless the end could
// not be recorded. Closes at the same time share their commits, yet each returns only once its own note is
// in the journal file, as does every step of hand-overs made at the same time; a returned note survives
// the process being killed right after, also while the log is copied into the file in the background.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Common/Database/SQLiteDatabase.h"
#include "FileSystem/Transfers/DaemonTransfers/UploadHandOffJournal.h"
#include "Upload/UploadCommands.h"
#include "Upload/UploadJson.h"
#include "tests/support/ChildProcesses.h"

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
    // Runs one of the UploadHandOffJournalChild tests below in a process of its own, with `variables` set,
    // and checks that it was killed, which it does to itself once all its steps succeeded; the child's
    // output is shown otherwise.
    void expectChildKilled(const std::string& test, const std::vector<std::string>& variables)
    {
        ChildProcess child;
        const auto report = m_dir.parent_path() / (m_dir.filename().string() + "-child.out");
        ASSERT_TRUE(startThisTestProgram(child, "UploadHandOffJournalChild." + test, environmentWith(variables), report));
        const auto status = child.waitForExit(std::chrono::seconds(60));
        std::ostringstream output;
        output << std::ifstream(report).rdbuf();
        std::filesystem::remove(report);
        ASSERT_EQ(status, std::optional<int>(128 + SIGKILL)) << output.str();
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

    // A connection of its own to the journal file, as another process would read it.
    std::unique_ptr<SQLiteDatabase> reader() const
    {
        auto database = SQLiteDatabase::open((m_dir / UploadHandOffJournal::kFileName).string(), 0x1 /* read-only */);
        EXPECT_TRUE(database);
        return database ? std::move(*database) : nullptr;
    }
    // How many entries the file holds under `id`.
    static std::size_t countInFile(SQLiteDatabase& database, const std::string& id)
    {
        auto statement = database.prepare("SELECT COUNT(*) FROM handOffs WHERE id = ?", std::optional<std::string>(id));
        if (!statement)
            return 0;
        auto rows = (*statement)->rows<std::int64_t>([](sqlite3_stmt* row) { return sqlite3_column_int64(row, 0); });
        return rows && !rows->empty() ? static_cast<std::size_t>(rows->front()) : 0;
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

// The release of the open replaces the note of its unreleased write by the note of a released file (the
// one a next start uploads), follows a rename like it, and goes with the prepare of the path.
TEST_F(UploadHandOffJournalTest, AReleasedFilesNoteReplacesTheUnreleasedWriteUntilThePrepareReplacesIt)
{
    ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/a.txt", "E-1"));
    ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/open.txt", std::nullopt));
    ASSERT_TRUE(m_journal->noteReleasedFile("/Docs/a.txt", "E-1"));
    ASSERT_TRUE(m_journal->moveEntries("/Docs/a.txt", "/Docs/b.txt"));
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    const Entry open{UploadHandOffJournal::writtenFileId("/Docs/open.txt"), "/Docs/open.txt", std::nullopt, std::nullopt};
    const Entry released{UploadHandOffJournal::releasedFileId("/Docs/b.txt"), "/Docs/b.txt", std::nullopt, "E-1"};
    EXPECT_EQ(m_journal->pending(), (std::vector<Entry>{open, released}));
    EXPECT_TRUE(UploadHandOffJournal::isUnreleasedWrite(open));
    EXPECT_FALSE(UploadHandOffJournal::isUnreleasedWrite(released));
    EXPECT_FALSE(UploadHandOffJournal::isUnreleasedWrite({"U-1", "/Docs/b.txt", std::nullopt, "E-1"}));

    ASSERT_TRUE(perform(prepare("U-1", "/Docs/b.txt", "E-1")));
    EXPECT_EQ(m_seenByEngine, (std::vector<Entry>{open, {"U-1", "/Docs/b.txt", std::nullopt, "E-1"}}));
    // The open's write noted again after its release had replaced it (a second close) is written again.
    ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/b.txt", "E-1"));
    EXPECT_EQ(m_journal->pending().size(), 3u);
}

// Entries come back oldest first, also when the newest went before another came and when a prepare replaced
// a note; the same in a journal file that an earlier version made with a counter table of its own.
TEST_F(UploadHandOffJournalTest, EntriesComeOldestFirstAfterRemovalsAndInAnEarlierJournalFile)
{
    for (const bool earlierFile : {false, true}) {
        SCOPED_TRACE(earlierFile ? "earlier journal file" : "new journal file");
        m_journal.reset();
        std::filesystem::remove_all(m_dir);
        std::vector<std::string> expected;  // ids, oldest first
        if (earlierFile) {
            std::filesystem::create_directories(m_dir);
            auto database = SQLiteDatabase::open((m_dir / UploadHandOffJournal::kFileName).string(), SQLiteDatabase::kMetadataFlags);
            ASSERT_TRUE(database);
            ASSERT_TRUE((*database)->execute(
                "CREATE TABLE handOffs (sequence INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, "
                "cloudPath TEXT NOT NULL, groupId TEXT, entryId TEXT);"
                "INSERT INTO handOffs (id, cloudPath) VALUES ('U-0', '/Docs/kept.txt')"));
            expected.push_back("U-0");
        }
        reopen();
        ASSERT_FALSE(HasFatalFailure());
        auto written = [](const std::string& name) { return UploadHandOffJournal::writtenFileId("/Docs/" + name); };
        auto ids = [this] {
            std::vector<std::string> result;
            for (const auto& entry : m_journal->pending())
                result.push_back(entry.id);
            return result;
        };
        for (const auto* name : {"a", "b", "c"})
            ASSERT_TRUE(m_journal->noteWrittenFile(std::string("/Docs/") + name, std::nullopt));
        m_journal->forget(written("c"));  // the newest goes
        ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/d", std::nullopt));
        ASSERT_TRUE(perform(prepare("U-1", "/Docs/a")));  // replaces the oldest note: the newest now
        expected.insert(expected.end(), {written("b"), written("d"), "U-1"});
        EXPECT_EQ(ids(), expected);
        reopen();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(ids(), expected);
        m_journal->forget("U-1");
        ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/e", std::nullopt));
        expected.back() = written("e");
        reopen();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(ids(), expected);
    }
}

// The removals of files still open outlive the process, apart from the hand-overs (a start never uploads
// them), until they are forgotten.
TEST_F(UploadHandOffJournalTest, RemovalsOfOpenFilesLastUntilForgottenAndAreNoHandOvers)
{
    ASSERT_TRUE(m_journal->noteRemoval("/Docs/a.txt"));
    ASSERT_TRUE(m_journal->noteRemoval("/Docs/b.txt"));
    ASSERT_TRUE(m_journal->noteRemoval("/Docs/a.txt"));
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_journal->removals(), (std::vector<std::string>{"/Docs/a.txt", "/Docs/b.txt"}));
    EXPECT_TRUE(m_journal->pending().empty());
    m_journal->forgetRemoval("/Docs/a.txt");
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_journal->removals(), (std::vector<std::string>{"/Docs/b.txt"}));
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

TEST_F(UploadHandOffJournalTest, AVersionTheEngineDropsForANewerOneLeavesNoEntry)
{
    // Two versions of one file, the older never prepared into a record before the newer replaced it.
    ASSERT_TRUE(perform(prepare("U-1", "/Docs/a.txt")));
    ASSERT_TRUE(perform(prepare("U-2", "/Docs/a.txt")));
    upload::RemoveUploadVersionCommand dropped;
    dropped.id = "U-1", dropped.versionPath = "/versions/U-1/a.txt";
    ASSERT_TRUE(perform(upload::command(std::move(dropped))));
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_journal->pending(), (std::vector<Entry>{{"U-2", "/Docs/a.txt", std::nullopt, std::nullopt}}));
}

TEST_F(UploadHandOffJournalTest, ClosesAtTheSameTimeEachReturnOnlyOnceTheirNoteIsInTheFile)
{
    // Every thread notes paths of its own and one path all of them write; each checks, through a
    // connection of its own, that its note is in the file as soon as the call returned.
    constexpr int kThreads = 12;
    constexpr int kNotesEach = 20;
    const std::string shared = "/Docs/shared.txt";
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            auto database = reader();
            if (!database)
                return;
            for (int n = 0; n < kNotesEach; ++n) {
                const auto path = n == kNotesEach / 2 ? shared : "/Docs/t" + std::to_string(t) + "-" + std::to_string(n) + ".bin";
                auto noted = m_journal->noteWrittenFile(path, std::nullopt);
                EXPECT_TRUE(noted) << path;
                EXPECT_EQ(countInFile(*database, UploadHandOffJournal::writtenFileId(path)), 1u) << path << " not in the file on return";
            }
        });
    for (auto& thread : threads)
        thread.join();

    reopen();
    ASSERT_FALSE(HasFatalFailure());
    auto pending = m_journal->pending();
    std::set<std::string> paths;
    for (const auto& entry : pending)
        paths.insert(entry.cloudPath);
    EXPECT_EQ(pending.size(), static_cast<std::size_t>(kThreads * (kNotesEach - 1) + 1));
    EXPECT_EQ(paths.size(), pending.size()) << "a path noted twice";
    EXPECT_TRUE(paths.contains(shared));

    // The prepare of the shared path still replaces its one note.
    ASSERT_TRUE(perform(prepare("U-1", shared)));
    auto database = reader();
    ASSERT_TRUE(database);
    EXPECT_EQ(countInFile(*database, UploadHandOffJournal::writtenFileId(shared)), 0u);
    EXPECT_EQ(countInFile(*database, "U-1"), 1u);
}

TEST_F(UploadHandOffJournalTest, HandOversAtTheSameTimeHaveEachStepInTheFileOnReturn)
{
    // Every thread takes files of its own through a whole hand-over (the close's note, the release's
    // note, the engine's prepare, its readiness) while the others do the same; each step must be in the
    // file, and the one before it gone, as soon as its call returned.
    constexpr int kThreads = 8;
    constexpr int kFilesEach = 15;
    for (int t = 0; t < kThreads; ++t)
        for (int n = 0; n < kFilesEach; ++n)
            m_prepared.insert("U-" + std::to_string(t) + "-" + std::to_string(n));  // set before any thread reads it
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            auto database = reader();
            if (!database)
                return;
            auto passed = [](const cqrs::CommandPtr&) -> Status { return {}; };
            for (int n = 0; n < kFilesEach; ++n) {
                const auto suffix = std::to_string(t) + "-" + std::to_string(n);
                const auto path = "/Docs/h" + suffix + ".bin";
                const auto id = "U-" + suffix;
                const auto written = UploadHandOffJournal::writtenFileId(path);
                const auto released = UploadHandOffJournal::releasedFileId(path);
                ASSERT_TRUE(m_journal->noteWrittenFile(path, std::nullopt));
                EXPECT_EQ(countInFile(*database, written), 1u) << path;
                ASSERT_TRUE(m_journal->noteReleasedFile(path, std::nullopt));
                EXPECT_EQ(countInFile(*database, released), 1u) << path;
                EXPECT_EQ(countInFile(*database, written), 0u) << path;
                ASSERT_TRUE(m_journal->handle(prepare(id, path), passed));
                EXPECT_EQ(countInFile(*database, id), 1u) << path;
                EXPECT_EQ(countInFile(*database, released), 0u) << path;
                // A second close of the same open after the prepare notes the file again.
                ASSERT_TRUE(m_journal->noteWrittenFile(path, std::nullopt));
                EXPECT_EQ(countInFile(*database, written), 1u) << path;
                upload::ReportUploadReadyCommand ready;
                ready.id = id, ready.cloudPath = path;
                ASSERT_TRUE(m_journal->handle(upload::command(std::move(ready)), passed));
                EXPECT_EQ(countInFile(*database, id), 0u) << path;
            }
        });
    for (auto& thread : threads)
        thread.join();

    // What is left is the note of each file's second close, once per file.
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    auto pending = m_journal->pending();
    EXPECT_EQ(pending.size(), static_cast<std::size_t>(kThreads * kFilesEach));
    for (const auto& entry : pending)
        EXPECT_TRUE(UploadHandOffJournal::isUnreleasedWrite(entry)) << entry.id;
}

// The cases of the kill test below: the notes its child makes before it is killed, and the entries the
// next start finds of them, oldest first.
struct KilledNotesCase {
    const char* name;
    std::function<bool(UploadHandOffJournal&)> steps;  // false: a step failed
    std::vector<Entry> expected;
};

std::vector<KilledNotesCase> killedNotesCases()
{
    constexpr int kNotes = 50;
    auto written = [](int n) { return "/Docs/k" + std::to_string(n) + ".bin"; };
    auto writtenEntry = [=](int n) { return Entry{UploadHandOffJournal::writtenFileId(written(n)), written(n), std::nullopt, std::nullopt}; };
    auto releasedEntry = [](const std::string& path, std::optional<std::string> entryId) {
        return Entry{UploadHandOffJournal::releasedFileId(path), path, std::nullopt, std::move(entryId)};
    };
    std::vector<Entry> allWritten;
    for (int n = 0; n < kNotes; ++n)
        allWritten.push_back(writtenEntry(n));
    return {
        {"written files",
         [=](UploadHandOffJournal& journal) {
             for (int n = 0; n < kNotes; ++n)
                 if (!journal.noteWrittenFile(written(n), std::nullopt))
                     return false;
             return true;
         },
         allWritten},
        {"released after their writes, one released twice, one never written",
         [=](UploadHandOffJournal& journal) {
             for (int n = 0; n < 3; ++n)
                 if (!journal.noteWrittenFile(written(n), std::nullopt))
                     return false;
             return journal.noteReleasedFile(written(1), "E-1") && journal.noteReleasedFile("/Docs/fresh.bin", std::nullopt) &&
                    journal.noteReleasedFile(written(0), std::nullopt) && journal.noteReleasedFile(written(1), "E-2");
         },
         {writtenEntry(2), releasedEntry("/Docs/fresh.bin", std::nullopt), releasedEntry(written(0), std::nullopt),
          releasedEntry(written(1), "E-2")}},
    };
}

constexpr const char* kKilledNotesDirVariable = "ORVANE_JOURNAL_KILLED_NOTES_DIR";
constexpr const char* kKilledNotesCaseVariable = "ORVANE_JOURNAL_KILLED_NOTES_CASE";

}  // namespace

// Run as a child process by the next test (started again rather than forked: a fork of a program whose
// other threads may hold a lock can hang): makes one case's notes and ends by SIGKILL; any other exit
// status tells which step failed.
TEST(UploadHandOffJournalChild, MakesACasesNotesAndIsKilled)
{
    const char* folder = std::getenv(kKilledNotesDirVariable);
    const char* index = std::getenv(kKilledNotesCaseVariable);
    if (!folder || !index)
        GTEST_SKIP() << "runs only as the child of ANoteThatReturnedSurvivesTheProcessKilledRightAfter";
    const auto cases = killedNotesCases();
    const auto number = static_cast<std::size_t>(std::atoi(index));
    if (number >= cases.size())
        ::_exit(2);
    auto opened = UploadHandOffJournal::open(folder, nullptr);
    if (!opened)
        ::_exit(3);
    if (!cases[number].steps(**opened))
        ::_exit(4);
    ::kill(::getpid(), SIGKILL);
    ::_exit(5);
}

TEST_F(UploadHandOffJournalTest, ANoteThatReturnedSurvivesTheProcessKilledRightAfter)
{
    // The journal's commits are not synced to the disk: what a returned note promises is that it outlives
    // the process (a kill, a crash), which a child killed right after its last note shows. A released
    // file's note takes the place of the write's note when there is one, else comes on its own, and a
    // second release of the path replaces the first: each is in the file with nothing of what it replaced.
    m_journal.reset();
    const auto cases = killedNotesCases();
    for (std::size_t number = 0; number < cases.size(); ++number) {
        SCOPED_TRACE(cases[number].name);
        std::filesystem::remove_all(m_dir);
        expectChildKilled("MakesACasesNotesAndIsKilled",
                          {std::string(kKilledNotesDirVariable) + "=" + m_dir.string(),
                           std::string(kKilledNotesCaseVariable) + "=" + std::to_string(number)});
        ASSERT_FALSE(HasFatalFailure());
        reopen();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(m_journal->pending(), cases[number].expected);
        // The next start finds the same entries in an order that still holds: new ones come after them.
        ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/after.bin", std::nullopt));
        auto pending = m_journal->pending();
        ASSERT_FALSE(pending.empty());
        EXPECT_EQ(pending.back().cloudPath, "/Docs/after.bin");
        m_journal.reset();
    }
}

namespace {

constexpr int kManyNotes = 8000;  // about three pages of log each
constexpr const char* kManyNotesChildVariable = "ORVANE_JOURNAL_MANY_NOTES_DIR";

}  // namespace

// Run as a child process by the next test (started again rather than forked: a fork would not have the
// dispatch threads that copy the log): makes the notes, checks the log's size, and ends by SIGKILL; any
// other exit status tells which check failed.
TEST(UploadHandOffJournalChild, MakesNotesBeyondOneLogAndIsKilled)
{
    const char* folder = std::getenv(kManyNotesChildVariable);
    if (!folder)
        GTEST_SKIP() << "runs only as the child of NotesBeyondOneLogKeepItBoundedAndSurviveAKill";
    const std::filesystem::path dir = folder;
    const auto log = dir / (std::string(UploadHandOffJournal::kFileName) + "-wal");
    auto logBytes = [log] {
        std::error_code code;
        auto bytes = std::filesystem::file_size(log, code);
        return code ? std::uintmax_t{0} : bytes;
    };
    auto opened = UploadHandOffJournal::open(dir, nullptr);
    if (!opened)
        ::_exit(3);
    for (int n = 0; n < kManyNotes; ++n)
        if (!(*opened)->noteWrittenFile("/Docs/many/f" + std::to_string(n) + ".bin", std::nullopt))
            ::_exit(4);
    // 16,000 pages of 4 KiB make the longest log; without copies it would hold every note's pages.
    if (logBytes() > (std::uintmax_t{80} << 20))
        ::_exit(5);
    // Once the copies caught up, the next commit starts the log again and cuts it back to 4 MB.
    for (int tick = 0; tick < 200 && logBytes() > (std::uintmax_t{5} << 20); ++tick) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!(*opened)->noteRemoval("/Docs/tick"))
            ::_exit(6);
        (*opened)->forgetRemoval("/Docs/tick");
    }
    if (logBytes() > (std::uintmax_t{5} << 20))
        ::_exit(7);
    ::kill(::getpid(), SIGKILL);
    ::_exit(8);
}

// The log is copied into the file on a queue of the journal's own, not by the commits: notes far beyond
// what one log holds, made back to back (so that the copies in the background run while commits go on),
// keep the log bounded, it is cut back once the commits pause, and the notes all survive a kill.
TEST_F(UploadHandOffJournalTest, NotesBeyondOneLogKeepItBoundedAndSurviveAKill)
{
    m_journal.reset();
    expectChildKilled("MakesNotesBeyondOneLogAndIsKilled", {std::string(kManyNotesChildVariable) + "=" + m_dir.string()});
    ASSERT_FALSE(HasFatalFailure());
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(m_journal->pending().size(), static_cast<std::size_t>(kManyNotes));
    EXPECT_TRUE(m_journal->removals().empty());
}

// A rename moves the entries of the path, or of everything below a renamed folder (letter case ignored),
// durably; a sibling whose name only begins like the folder stays. A note moved keeps its one-note-per-path
// rule under the new name: a prepare of the new path replaces it.
TEST_F(UploadHandOffJournalTest, EntriesFollowARenameOfTheirFileOrFolder)
{
    ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/a.txt", "E-1"));
    ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/Sub/b.txt", std::nullopt));
    ASSERT_TRUE(m_journal->noteWrittenFile("/Docs/Subway.txt", std::nullopt));
    ASSERT_TRUE(perform(prepare("U-1", "/Docs/Sub/c.txt")));

    ASSERT_TRUE(m_journal->moveEntries("/Docs/a.txt", "/Docs/renamed.txt"));
    ASSERT_TRUE(m_journal->moveEntries("/docs/SUB", "/Other/Moved"));
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    std::map<std::string, Entry> byPath;
    for (const auto& entry : m_journal->pending())
        byPath[entry.cloudPath] = entry;
    ASSERT_EQ(byPath.size(), 4u) << ::testing::PrintToString(m_journal->pending().size());
    EXPECT_EQ(byPath["/Docs/renamed.txt"],
              (Entry{UploadHandOffJournal::writtenFileId("/Docs/renamed.txt"), "/Docs/renamed.txt", std::nullopt, "E-1"}));
    EXPECT_EQ(byPath["/Other/Moved/b.txt"].id, UploadHandOffJournal::writtenFileId("/Other/Moved/b.txt"));
    EXPECT_EQ(byPath["/Other/Moved/c.txt"].id, "U-1");
    EXPECT_EQ(byPath["/Docs/Subway.txt"].id, UploadHandOffJournal::writtenFileId("/Docs/Subway.txt"));

    ASSERT_TRUE(perform(prepare("U-2", "/Docs/renamed.txt", "E-1")));
    for (const auto& entry : m_journal->pending())
        EXPECT_NE(entry.id, UploadHandOffJournal::writtenFileId("/Docs/renamed.txt"));
}

// The request that makes an upload's cloud file (the whole file, or the last chunk) is recorded before it
// goes, once (a retry keeps the first send), across a reopen, until the upload ends or its version is
// dropped. A journal of the version before these records opens with none: its uploads count as never sent.
TEST_F(UploadHandOffJournalTest, AnUploadsSendIsRecordedBeforeItGoesAndLastsUntilItsEnd)
{
    using Send = UploadHandOffJournal::Send;
    const auto modified = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'767'000'000'700));
    upload::FileAttributes attributes;
    attributes.modifiedDate = modified, attributes.fileSize = 12;
    auto regular = [&](std::int64_t attempt) {
        upload::StartRegularUploadCommand c;
        c.id = "U-1", c.cloudPath = "/Docs/a.txt", c.attributes = attributes, c.attempt = attempt;
        return upload::command(std::move(c));
    };
    auto chunk = [&](std::int64_t number, bool last) {
        upload::UploadChunkCommand c;
        c.uploadId = "U-2", c.cloudPath = "/Docs/big.bin", c.attributes = attributes;
        c.chunk.number = number, c.chunk.isLast = last;
        return upload::command(std::move(c));
    };
    // What the journal holds of a send when the engine (the request) sees the command.
    auto sendSeenByEngine = [&](const cqrs::CommandPtr& command, const std::string& id) {
        std::optional<Send> seen;
        EXPECT_TRUE(m_journal->handle(command, [&](const cqrs::CommandPtr&) -> Status {
            auto sends = m_journal->sends();
            if (auto found = sends.find(id); found != sends.end())
                seen = found->second;
            return {};
        }));
        return seen;
    };
    const double before = upload::secondsSince1970(std::chrono::system_clock::now());
    auto first = sendSeenByEngine(regular(1), "U-1");
    const double after = upload::secondsSince1970(std::chrono::system_clock::now());
    ASSERT_TRUE(first) << "the send is recorded only after the request went";
    EXPECT_GE(first->sentAt, before);
    EXPECT_LE(first->sentAt, after);
    EXPECT_EQ(first->fileSize, 12);
    EXPECT_EQ(first->modifiedSecond, 1'767'000'000);
    EXPECT_EQ(sendSeenByEngine(regular(2), "U-1"), first) << "a retry keeps the first send";
    EXPECT_FALSE(sendSeenByEngine(chunk(1, false), "U-2")) << "a chunk before the last makes no cloud file";
    EXPECT_TRUE(sendSeenByEngine(chunk(2, true), "U-2"));
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    auto sends = m_journal->sends();
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends.at("U-1"), *first);

    ASSERT_TRUE(perform(finished("U-1", "/Docs/a.txt")));
    upload::RemoveUploadVersionCommand dropped;
    dropped.id = "U-2", dropped.versionPath = "/versions/U-2/big.bin";
    ASSERT_TRUE(perform(upload::command(std::move(dropped))));
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(m_journal->sends().empty());

    // A journal file of the version before: hand-overs and removals, no sends.
    m_journal.reset();
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    {
        auto database = SQLiteDatabase::open((m_dir / UploadHandOffJournal::kFileName).string(), SQLiteDatabase::kMetadataFlags);
        ASSERT_TRUE(database);
        ASSERT_TRUE((*database)->execute(
            "CREATE TABLE handOffs (id TEXT NOT NULL PRIMARY KEY, sequence INTEGER NOT NULL, cloudPath TEXT NOT NULL, "
            "groupId TEXT, entryId TEXT) WITHOUT ROWID;"
            "CREATE TABLE removals (sequence INTEGER PRIMARY KEY AUTOINCREMENT, cloudPath TEXT NOT NULL UNIQUE);"
            "INSERT INTO handOffs (id, sequence, cloudPath) VALUES ('U-0', 1, '/Docs/kept.txt')"));
    }
    reopen();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(m_journal->sends().empty());
    EXPECT_EQ(m_journal->pending(), (std::vector<Entry>{{"U-0", "/Docs/kept.txt", std::nullopt, std::nullopt}}));
    EXPECT_TRUE(sendSeenByEngine(regular(1), "U-1")) << "the earlier file takes sends once opened";
}
