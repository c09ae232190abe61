// The metadata storage on a real database file: case-insensitive keys, transactions that leave nothing
// behind, folder moves and deletes with their descendants, the item cache, and the reader pool.
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "tests/FileSystem/Metadata/MetadataTestSupport.h"

#include "FileSystem/Metadata/MetadataStorageError.h"

namespace {

// The stored spelling of each path, in an order that does not depend on the storage. A failed
// result gives an empty set, just as an empty folder does.
std::set<std::string> paths(const Expected<MetadataItemSet>& items)
{
    std::set<std::string> result;
    if (items)
        for (const auto& item : *items)
            result.insert(item.path());
    return result;
}

class MetadataStorageTest : public MetadataFolder {
protected:
    void SetUp() override
    {
        MetadataFolder::SetUp();
        openMigratedStorage();
    }
    // A second connection that sees what was committed.
    std::int64_t rowCount()
    {
        // Opened anew for each count, so rows of a transaction that was rolled back or is still
        // open are not counted.
        auto connection = SQLiteDatabase::open(databasePath().string());
        auto statement = (*connection)->prepare("SELECT count(*) FROM FileSystemItems");
        return (*(*statement)->rows<std::int64_t>([](sqlite3_stmt* row) { return *SQLiteStatement::integer(row, 0); }))[0];
    }
};

// Counts the item cache's hits and misses, and the rows the SQL writer inserts.
class CacheCounter : public MetadataMetricsAggregator {
public:
    std::optional<MetadataActionMarker> startAction(const MetadataAction& action) override
    {
        // Only row inserts are noted, by the path the action carries. Returning no marker leaves
        // the action without an end to report.
        if (action.kind == MetadataAction::Kind::insertItem) {
            std::lock_guard lock(m_mutex);
            m_inserted.push_back(action.value);
        }
        return std::nullopt;
    }
    std::vector<std::string> takeInserted()
    {
        std::lock_guard lock(m_mutex);
        // Hands the list over and empties it under one lock, so a later call gives only what was
        // inserted since.
        return std::exchange(m_inserted, {});
    }
    void recordEvent(const MetadataEvent& event) override
    {
        // Any kind other than a hit selects m_misses, but itemNotFound then adds 0, so that event
        // changes neither count.
        std::lock_guard lock(m_mutex);
        (event.kind == MetadataEvent::Kind::itemCacheHit ? m_hits : m_misses) += event.kind == MetadataEvent::Kind::itemNotFound ? 0 : 1;
    }
    std::pair<int, int> hitsAndMisses()
    {
        std::lock_guard lock(m_mutex);
        return {m_hits, m_misses};
    }

private:
    std::mutex m_mutex;
    int m_hits = 0;
    int m_misses = 0;
    std::vector<std::string> m_inserted;
};

// Compares field by field so that a failure names the field, and the trace names the path. A
// not-a-number date equals nothing, itself included, so such a date passes only if both sides give
// it back as missing.
void expectSameFields(const FileSystemItem& answered, const FileSystemItem& read)
{
    SCOPED_TRACE(read.path());
    EXPECT_EQ(answered.path(), read.path());
    EXPECT_EQ(answered.groupID(), read.groupID());
    EXPECT_EQ(answered.entryID(), read.entryID());
    EXPECT_EQ(answered.parentFolderID(), read.parentFolderID());
    EXPECT_EQ(answered.type(), read.type());
    EXPECT_EQ(answered.uploadedBy(), read.uploadedBy());
    EXPECT_EQ(answered.modificationDate(), read.modificationDate());
    EXPECT_EQ(answered.creationDate(), read.creationDate());
    EXPECT_EQ(answered.size(), read.size());
}

}  // namespace

TEST_F(MetadataStorageTest, PathsAreKeysWithoutRegardToCase)
{
    auto missing = m_storage->itemAtPath("/Nope");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "File at /Nope not found");
    EXPECT_EQ(missing.error().domain, "OrvaneDriveFS.MetadataStorageError");

    // The arguments are path, entry id and parent id; "0" is the id of the root folder. A file
    // takes its size as the fourth.
    ASSERT_TRUE(m_storage->insertItem(folderItem("/Docs", "F1", "0"), true));
    ASSERT_TRUE(m_storage->insertItem(fileItem("/Docs/Report.PDF", "E1", "F1", 42), true));
    auto found = m_storage->itemAtPath("/docs/report.pdf");
    ASSERT_TRUE(found);
    // Asked for in lower case, the item comes back with the spelling it was stored under.
    EXPECT_EQ(found->path(), "/Docs/Report.PDF");
    EXPECT_EQ(found->size(), 42u);
    EXPECT_EQ(found->groupID(), "g-E1");
    EXPECT_EQ(paths(m_storage->contentsOfDirectoryAtPath("/DOCS")), std::set<std::string>{"/Docs/Report.PDF"});
    EXPECT_EQ(paths(m_storage->contentsOfDirectoryWithEntryId("F1")), std::set<std::string>{"/Docs/Report.PDF"});
    // Listing an unknown folder succeeds with no items, whereas looking up an unknown path is an
    // error.
    EXPECT_TRUE(m_storage->contentsOfDirectoryAtPath("/Missing")->empty());
}

TEST_F(MetadataStorageTest, ReplaceFlagDecidesWhichRowWinsAndDatesLoseTheirFraction)
{
    auto first = fileItem("/a.txt", "E1", "0", 1);
    first.setModificationDate(1.5);
    ASSERT_TRUE(m_storage->insertItem(first, true));
    // The path differs only in case, so it meets the row of E1. Without the replace flag the call
    // still succeeds, but the older row stays.
    ASSERT_TRUE(m_storage->insertItem(fileItem("/A.TXT", "E2", "0", 2), false));
    EXPECT_EQ(m_storage->itemAtPath("/a.txt")->entryID(), "E1");
    // 1.5 was stored and 1.0 is read: the fraction of a second is gone.
    EXPECT_EQ(m_storage->itemAtPath("/a.txt")->modificationDate(), 1.0);
    ASSERT_TRUE(m_storage->insertItem(fileItem("/A.TXT", "E2", "0", 2), true));
    EXPECT_EQ(m_storage->itemAtPath("/a.txt")->entryID(), "E2");
    // Replacing takes the whole row, the spelling of the path included, although the key is the
    // same.
    EXPECT_EQ(m_storage->itemAtPath("/a.txt")->path(), "/A.TXT");
}

TEST_F(MetadataStorageTest, AFailingInsertLeavesNoneOfItsList)
{
    // The third item breaks the NOT NULL constraint of Path through a direct table change.
    auto connection = SQLiteDatabase::open(databasePath().string());
    // The trigger aborts the insert whose ItemID is 'bad'. The first two items of the list have
    // gone in by then, so the failure comes in the middle of the transaction.
    ASSERT_TRUE((*connection)->execute("CREATE TRIGGER refuse BEFORE INSERT ON FileSystemItems WHEN NEW.ItemID = 'bad' "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    std::vector<FileSystemItem> items{fileItem("/1", "a", "0"), fileItem("/2", "b", "0"), fileItem("/3", "bad", "0")};
    auto result = m_storage->insertItems(items, true);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain, "OrvaneDriveFS.SQLiteError");
    // The two inserts that had succeeded are rolled back with the third, and the lookup below
    // shows that they did not stay in the cache either.
    EXPECT_EQ(rowCount(), 0);
    EXPECT_FALSE(m_storage->itemAtPath("/1"));
}

TEST_F(MetadataStorageTest, MovingAFolderRewritesOnlyTheLeadingPathOfEveryDescendant)
{
    // The rows are picked for how a prefix can go wrong: /Docs/Docs2020 repeats the folder's name,
    // /DOCS/upper spells it in another case, and /Docsy shares its letters without being below it.
    ASSERT_TRUE(m_storage->insertItems({folderItem("/Docs", "F1", "0"), folderItem("/Archive0", "A0", "0"),
                                        folderItem("/Docs/Docs2020", "F2", "F1"), fileItem("/Docs/Docs2020/x", "E1", "F2"),
                                        fileItem("/DOCS/upper", "E2", "F1"), fileItem("/Docsy/keep", "E3", "X")},
                                       true));
    // The root has a row so that top-level moves find their parent.
    ASSERT_TRUE(m_storage->insertItem(folderItem("/", "0", ""), true));
    ASSERT_TRUE(m_storage->itemAtPath("/Docs/Docs2020/x"));  // cached before the move
    ASSERT_TRUE(m_storage->move("/docs", "/Archive"));
    // Only the leading /Docs is exchanged, giving /Archive + /Docs2020/x. Replacing each
    // occurrence would have given /Archive/Archive2020/x.
    EXPECT_EQ(m_storage->itemAtPath("/Archive/Docs2020/x")->path(), "/Archive/Docs2020/x");
    EXPECT_EQ(m_storage->itemAtPath("/archive/upper")->path(), "/Archive/upper");  // other spelling moves too
    // This path was cached before the move, so a cache left as it was would still answer here.
    EXPECT_FALSE(m_storage->itemAtPath("/Docs/Docs2020/x"));
    EXPECT_EQ(m_storage->itemAtPath("/Docsy/keep")->path(), "/Docsy/keep");
    EXPECT_EQ(m_storage->itemAtPath("/Archive")->parentFolderID(), "0");

    // A change of letter case only.
    ASSERT_TRUE(m_storage->move("/Archive", "/ARCHIVE"));
    // Source and target are the same key here, so the move must not treat its own row as one in
    // the way. Docs2020 keeps its spelling, being below the renamed part.
    EXPECT_EQ(m_storage->itemAtPath("/archive/docs2020/x")->path(), "/ARCHIVE/Docs2020/x");

    // Moving to a parent without a row fails and changes nothing.
    auto refused = m_storage->move("/ARCHIVE/upper", "/Nowhere/g");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "File at /Nowhere not found");
    EXPECT_TRUE(m_storage->itemAtPath("/ARCHIVE/upper"));
    EXPECT_TRUE(m_storage->move("/absent", "/ARCHIVE/y"));  // no row: success without effect
}

TEST_F(MetadataStorageTest, DeletingAFolderRemovesItsDescendantsAndTheirCachedItems)
{
    // In a LIKE pattern _ stands for one character and % for any run, so an unescaped /a_b would
    // take /axb/c along. The parent id of /a_b/deep/d belongs to no row, so that file can be found
    // only by its path.
    ASSERT_TRUE(m_storage->insertItems({folderItem("/a_b", "F1", "0"), fileItem("/a_b/c", "E1", "F1"),
                                        fileItem("/a_b/deep/d", "E2", "never-listed"), folderItem("/axb", "F2", "0"),
                                        fileItem("/axb/c", "E3", "F2"), fileItem("/a%b", "E4", "0")},
                                       true));
    ASSERT_TRUE(m_storage->itemAtPath("/a_b/c"));  // now cached
    ASSERT_TRUE(m_storage->deleteItemAtPath("/A_B"));
    EXPECT_FALSE(m_storage->itemAtPath("/a_b/c"));
    EXPECT_FALSE(m_storage->itemAtPath("/a_b/deep/d"));
    EXPECT_TRUE(m_storage->itemAtPath("/axb/c"));
    EXPECT_TRUE(m_storage->itemAtPath("/a%b"));
    EXPECT_TRUE(m_storage->deleteItemAtPath("/never"));
    // The row under /axb is a folder, but the item passed in says file, and that decides: nothing
    // below it is touched.
    ASSERT_TRUE(m_storage->deleteItem(fileItem("/axb", "F2", "0")));  // a file delete removes its row only
    EXPECT_TRUE(m_storage->itemAtPath("/axb/c"));
}

TEST_F(MetadataStorageTest, UpdatingAnEntryIdReparentsTheChildren)
{
    ASSERT_TRUE(m_storage->insertItems({folderItem("/f", "old", "0"), fileItem("/f/x", "E1", "old")}, true));
    // The new id comes first, then the old one. Only the parent ids of the children change.
    ASSERT_TRUE(m_storage->updateEntryId("new", "old"));
    EXPECT_EQ(m_storage->itemAtPath("/f/x")->parentFolderID(), "new");
    EXPECT_EQ(m_storage->itemAtPath("/f")->entryID(), "old");
    // A listing by path takes the id from the folder's own row, still "old", and no child carries
    // that parent any more.
    EXPECT_TRUE(m_storage->contentsOfDirectoryAtPath("/f")->empty());
    EXPECT_EQ(paths(m_storage->contentsOfDirectoryWithEntryId("new")), std::set<std::string>{"/f/x"});
}

TEST_F(MetadataStorageTest, CachedLookupsNeedNoConnectionAndWritesInvalidateThem)
{
    ASSERT_FALSE(m_storage->itemAtPath("/later"));  // a negative entry
    // The insert has to drop the remembered "not found", or the next lookup would go on failing
    // for a row that exists.
    ASSERT_TRUE(m_storage->insertItem(fileItem("/later", "E1", "0"), true));
    EXPECT_TRUE(m_storage->itemAtPath("/LATER"));  // every insert clears the cache
    // A row changed behind the storage's back is not seen while cached.
    auto connection = SQLiteDatabase::open(databasePath().string());
    // Written through a connection of its own, so the storage is not told and keeps its cached
    // item.
    ASSERT_TRUE((*connection)->execute("UPDATE FileSystemItems SET ItemID = 'changed'"));
    EXPECT_EQ(m_storage->itemAtPath("/later")->entryID(), "E1");
    // Inserting an unrelated path clears the whole cache, so the next lookup of /later reads the
    // row and finds the changed id.
    ASSERT_TRUE(m_storage->insertItem(fileItem("/other", "E2", "0"), true));
    EXPECT_EQ(m_storage->itemAtPath("/later")->entryID(), "changed");
}

TEST_F(MetadataStorageTest, AStoredListingAnswersLookUpsOfItsItemsAsReadsOfTheirRowsWould)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    ASSERT_TRUE(m_storage->insertItems({folderItem("/Docs", "D1", "0"), fileItem("/Docs/gone.txt", "G1", "D1")}, true));
    // Items whose values the table changes on the way: fractions of seconds, missing dates and sizes, a
    // not-a-number date (stored as NULL), dates beyond the 64-bit range, a size above it, empty texts.
    struct Case {
        FileSystemItem item;
        // Kept beside the item because its constructor takes neither dates nor size; the loop
        // below sets them on a copy.
        std::optional<double> modified, created;
        std::optional<std::uint64_t> size;
    };
    const std::vector<Case> cases{
        {FileSystemItem("/Docs/Fraction.txt", std::string("g1"), "E1", "D1", FileSystemItemType::file, "ann"), 1767000000.75, -2.5, 42},
        {FileSystemItem("/Docs/bare", std::nullopt, "E2", "D1", FileSystemItemType::file, ""), std::nullopt, std::nullopt, std::nullopt},
        {FileSystemItem("/Docs/odd", std::string(), "", "D1", FileSystemItemType::file, "bob"), std::nan(""), 7.0,
         std::numeric_limits<std::uint64_t>::max()},
        {FileSystemItem("/Docs/Sub", std::nullopt, "F1", "D1", FileSystemItemType::folder, ""), -kInfinity, kInfinity, 0},
    };
    MetadataListingChanges changes;
    for (auto entry : cases) {
        entry.item.setModificationDate(entry.modified);
        entry.item.setCreationDate(entry.created);
        entry.item.setSize(entry.size);
        changes.items.insert(entry.item);
    }
    changes.lostFiles = {fileItem("/Docs/gone.txt", "G1", "D1")};
    auto counter = std::make_shared<CacheCounter>();
    // Attached after the first insert, so the counts cover only the listing and the lookups that
    // follow.
    m_storage->setMetricsAggregator(counter);
    ASSERT_TRUE(m_storage->storeListing(changes));
    // /Docs and the four listed items: two rows before, one lost file removed, four added.
    EXPECT_EQ(rowCount(), 5);

    // A storage opened anew on the file reads every row; the first one answers from what it wrote.
    auto reopened = SQLitePureMetadataStorage::create(databasePath());
    ASSERT_TRUE(reopened) << reopened.error().message;
    for (const auto& entry : cases) {
        auto answered = m_storage->itemAtPath(entry.item.path());
        auto read = (*reopened)->itemAtPath(entry.item.path());
        ASSERT_TRUE(answered && read) << entry.item.path();
        // The cached answer must equal the read one, so whatever the table does to a value on its
        // way in must also be done to the item that goes into the cache.
        expectSameFields(*answered, *read);
    }
    // Four hits and no miss: storing the listing filled the cache by itself. The reopened storage
    // has no counter, so its reads are not in the numbers.
    EXPECT_EQ(counter->hitsAndMisses(), std::make_pair(static_cast<int>(cases.size()), 0));
    EXPECT_FALSE(m_storage->itemAtPath("/Docs/gone.txt"));

    // A listing that fails leaves nothing of it answered, from the cache or the table.
    auto connection = SQLiteDatabase::open(databasePath().string());
    ASSERT_TRUE((*connection)->execute("CREATE TRIGGER refuse BEFORE INSERT ON FileSystemItems WHEN NEW.ItemID = 'bad' "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    MetadataListingChanges refused;
    // Whichever of the two is written first, neither may remain; the count below is still 5.
    refused.items = {fileItem("/Docs/new.txt", "N1", "D1"), fileItem("/Docs/bad.txt", "bad", "D1")};
    ASSERT_FALSE(m_storage->storeListing(refused));
    EXPECT_FALSE(m_storage->itemAtPath("/Docs/new.txt"));
    EXPECT_EQ(rowCount(), 5);
}

// A folder listed again (after a start) rewrites only the rows that change, and only while the rows its
// caller read are still the table's; the table ends as a full rewrite would leave it.
TEST_F(MetadataStorageTest, AListingRewritesOnlyRowsThatChangedSinceItsCallerReadThem)
{
    auto dated = [](FileSystemItem item, double date) {
        item.setModificationDate(date);
        item.setCreationDate(date);
        return item;
    };
    // Stored with a fraction of a second that a read drops: listed again without it, the row is the same.
    const MetadataItemSet first{folderItem("/Docs/Sub", "S1", "D1"), dated(fileItem("/Docs/a", "A1", "D1", 5), 1700000000.5),
                                fileItem("/Docs/b", "B1", "D1", 6), fileItem("/Docs/c", "C1", "D1", 7)};
    struct Case {
        const char* name;
        bool writeBetween;      // another write to a row after the caller's read
        bool renameToo;         // the listing also renames a folder
        // The paths the SQL writer has to insert, as the counter reports them. A row that is
        // already right must not appear.
        std::set<std::string> inserted;
        bool asListed = false;  // the listing's own set, beside an item of another size for one of its paths
    };
    // Only /Docs/B differs from its row, so it is the one insert when the rows read can be relied
    // on. A write in between or a rename brings back the full rewrite of all four.
    const std::vector<Case> cases{
        {"unchanged rows stay", false, false, {"/Docs/B"}},
        {"a write came between", true, false, {"/Docs/Sub", "/Docs/a", "/Docs/B", "/Docs/c"}},
        {"a rename comes first", false, true, {"/Docs/Sub", "/Docs/a", "/Docs/B", "/Docs/c"}},
        {"the listing's set is written as listed", false, false, {"/Docs/B", "/Docs/new"}, true},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        m_storage->setMetricsAggregator(nullptr);
        // Clears what the case before left. In the first round there is no such row, and the
        // deletion succeeds all the same.
        ASSERT_TRUE(m_storage->deleteItemAtPath("/Docs"));
        ASSERT_TRUE(m_storage->insertItemsSet(first, true));
        ASSERT_TRUE(m_storage->insertItem(folderItem("/Docs", "D1", "0"), true));
        // Taken before the read, so a write that slips in between makes the count stale and leads
        // to a full rewrite, not to an overlooked change.
        const auto count = m_storage->writeCount();
        auto read = m_storage->contentsOfDirectoryAtPath("/Docs");
        ASSERT_TRUE(read);
        if (entry.writeBetween) {
            ASSERT_TRUE(m_storage->insertItem(fileItem("/Docs/c", "C1", "D1", 99), true));  // the cloud's 7 must win
        }
        // Listed again: the same rows, but /Docs/b spelled /Docs/B with a new size.
        MetadataListingChanges changes;
        const MetadataItemSet listed{folderItem("/Docs/Sub", "S1", "D1"), dated(fileItem("/Docs/a", "A1", "D1", 5), 1700000000.0),
                                     fileItem("/Docs/B", "B1", "D1", 60), fileItem("/Docs/c", "C1", "D1", 7)};
        MetadataItemSet expected = listed;
        if (entry.asListed) {
            // Passed by pointer, so the set must live until storeListing returns. For /Docs/c its
            // size of 7 wins over the 700 in changes.items; the row already holds 7 and is not
            // written.
            changes.listedItems = &listed;
            changes.items = {fileItem("/Docs/c", "C1", "D1", 700), fileItem("/Docs/new", "N1", "D1", 8)};
            expected.insert(fileItem("/Docs/new", "N1", "D1", 8));
        } else {
            changes.items = listed;
        }
        // The folder is renamed to its own name, so no path changes; that there is a rename at all
        // is enough for the full rewrite.
        if (entry.renameToo)
            changes.renamedFolders = {{"/Docs/Sub", "/Docs/Sub"}};
        changes.readRows = &*read;
        // Goes with readRows: the rows are used for the comparison only if the storage's write
        // count is still this one.
        changes.readRowsWriteCount = count;
        auto counter = std::make_shared<CacheCounter>();
        m_storage->setMetricsAggregator(counter);
        ASSERT_TRUE(m_storage->storeListing(changes));
        auto inserted = counter->takeInserted();
        EXPECT_EQ(std::set<std::string>(inserted.begin(), inserted.end()), entry.inserted);

        auto reopened = SQLitePureMetadataStorage::create(databasePath());
        ASSERT_TRUE(reopened);
        for (const auto& item : expected) {
            auto answered = m_storage->itemAtPath(item.path());
            auto stored = (*reopened)->itemAtPath(item.path());
            ASSERT_TRUE(answered && stored) << item.path();
            expectSameFields(*answered, *stored);
            // Checks the row against what a read of the listed item should give, so that a cache
            // and a table that are wrong in the same way do not pass.
            expectSameFields(*stored, SQLitePureMetadataReader::itemAsStored(item));
        }
        // The size shows that no row is left over, for instance /Docs/b beside /Docs/B.
        EXPECT_EQ((*reopened)->contentsOfDirectoryAtPath("/Docs")->size(), expected.size());
    }
}

TEST_F(MetadataStorageTest, ParallelReadsBorrowTheirOwnConnectionsAndSeeCommittedWrites)
{
    ASSERT_TRUE(m_storage->insertItem(folderItem("/p", "P", "0"), true));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // Threads 0, 4, 8 and 12 write 50 files each, which makes the 200 expected below; the other
    // twelve list the folder meanwhile. The loop variable is captured by copy because it moves on
    // while the threads run.
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                if (t % 4 == 0) {
                    // The path carries thread and index, so each insert makes a row of its own.
                    // The shared entry id does not matter, since rows are told apart by path.
                    if (!m_storage->insertItem(fileItem("/p/" + std::to_string(t) + "-" + std::to_string(i), "E", "P"), true))
                        ++failures;
                } else if (!m_storage->contentsOfDirectoryAtPath("/p")) {
                    ++failures;
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(m_storage->contentsOfDirectoryAtPath("/p")->size(), 200u);
    // Each reader borrowed during the run has been given back; a loan left open would show here.
    EXPECT_EQ(m_storage->readerPool().usedConnections(), 0);
}

TEST(ThreadsafeMetadataReaderPool, KeepsTenAndOpensExtraOnesForOneLoan)
{
    int opened = 0;
    std::vector<std::unique_ptr<MetadataReader>> free;
    auto factory = [&]() -> Expected<std::unique_ptr<MetadataReader>> {
        ++opened;
        return std::make_unique<SQLitePureMetadataReader>(std::move(*SQLiteDatabase::open(std::nullopt)));
    };
    // The ten readers the pool starts with come from the same factory, so the count is set back to
    // 0 before the pool is made.
    for (int i = 0; i < 10; ++i)
        free.push_back(*factory());
    opened = 0;
    ThreadsafeMetadataReaderPool pool(factory, std::move(free));
    std::vector<MetadataReader*> lent;
    // Ten loans use up the free readers and the eleventh makes the pool call the factory, hence
    // one opening and eleven in use.
    for (int i = 0; i < 11; ++i)
        lent.push_back(*pool.lend());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(pool.usedConnections(), 11);
    for (auto* reader : lent)
        pool.takeBack(reader);
    EXPECT_EQ(pool.usedConnections(), 0);
    (void)*pool.lend();
    // One more loan is served by a reader the pool kept, so the count stays at 1.
    EXPECT_EQ(opened, 1);
}
