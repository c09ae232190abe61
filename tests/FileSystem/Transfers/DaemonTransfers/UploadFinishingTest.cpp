// What the daemon does when the upload engine has finished with a file, over a real metadata database:
// a plain success records the new version everywhere, a success under a conflict name adds the item
// under that name and leaves the uploaded path alone, a removed file leaves the database. And the
// hand-over of the uploads an earlier daemon left in its legacy queue.
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "FileSystem/Metadata/MetadataStorageMigrator.h"
#include "FileSystem/Metadata/SQLitePureMetadataStorage.h"
#include "FileSystem/Transfers/Upload/DKLegacyUploadDataProvider.h"
#include "FileSystem/Transfers/Upload/DKUploadDataProvider.h"
#include "FileSystem/Transfers/Upload/DKUploadFinishedHandler.h"
#include "tests/support/RecordingLogBackend.h"

namespace {

// Each test gets a folder and a metadata database of its own. The handler under test writes to the
// fixture's members (the storage, the records of downloaded files, the reported versions, the
// log), and the test reads its results back from these, so they outlast any one handler.
class UploadFinishingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep tests apart that run at the same time. A folder left by an
        // earlier process with the same id is cleared first, so old rows cannot decide a result.
        m_dir = std::filesystem::temp_directory_path() /
                ("orvane-upload-finishing-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        auto database = m_dir / SQLitePureMetadataStorage::kDatabaseFileName;
        auto storage = SQLitePureMetadataStorage::create(database);
        ASSERT_TRUE(storage) << storage.error().message;
        m_storage = std::move(*storage);
        // The migrations go over a second connection to the file the storage already has open, and
        // before the first insert, so that the rows meet the migrated schema.
        MetadataStorageMigrator migrator(std::move(*SQLiteDatabase::open(database.string())));
        ASSERT_TRUE(migrator.run());
        // The one folder the database knows: an upload below "/Docs" finds its parent here, one
        // below "/Elsewhere" does not.
        ASSERT_TRUE(m_storage->insertItem(FileSystemItem("/Docs", "G-docs", "F-docs", "F-root", FileSystemItemType::folder, "owner"), true));
    }
    void TearDown() override
    {
        // The storage closes its database while the file still exists; only then does the folder
        // go.
        m_storage.reset();
        std::filesystem::remove_all(m_dir);
    }
    std::shared_ptr<DKUploadFinishedHandler> handler()
    {
        // Each call builds a new handler without the rename collaborators (landingOf,
        // moveUploadedItem, storedFolderChanged). It holds plain pointers to the fixture's
        // members, so it must not outlive them.
        DKUploadFinishedHandler::Collaborators c;
        c.metadataDb = m_storage.get();
        c.downloadedFiles = &m_downloaded;
        c.userName = "jo";
        // Path and entry id are joined into one string, so a single comparison of the list checks
        // both, and also how often the callback ran.
        c.versionUploaded = [this](const std::string& path, const std::string& entryId) { m_versions.push_back(path + " " + entryId); };
        c.logger = m_logger;
        return std::make_shared<DKUploadFinishedHandler>(std::move(c));
    }

    std::filesystem::path m_dir;
    std::unique_ptr<SQLitePureMetadataStorage> m_storage;
    InMemoryDownloadedFilesDataProvider m_downloaded;
    std::vector<std::string> m_versions;
    // Must stay declared before m_logger, whose initializer takes this backend: members are
    // initialized in the order of their declaration.
    std::shared_ptr<RecordingLogBackend> m_log = std::make_shared<RecordingLogBackend>();
    std::shared_ptr<Logger> m_logger = std::make_shared<Logger>(Logger::Backends{m_log});
};

// A whole number of seconds, so the date compares exactly with the integer seconds read back from
// the records.
const upload::Date kModified = upload::dateFromSecondsSince1970(1'700'000'000);

}  // namespace

TEST_F(UploadFinishingTest, ASuccessRecordsTheNewVersionInTheFileSystemTheStoreAndTheDatabase)
{
    handler()->handleSuccess("/Docs/a.txt", "/upload/a.txt", "G-1", "E-2", std::nullopt, 42, kModified);
    EXPECT_EQ(m_versions, std::vector<std::string>{"/Docs/a.txt E-2"});
    EXPECT_EQ(m_downloaded.downloadedFileAtPath("/Docs/a.txt"), (OVDownloadedFile{"G-1", "E-2", 42, 1'700'000'000}));
    auto item = m_storage->itemAtPath("/Docs/a.txt");
    ASSERT_TRUE(item) << item.error().message;
    EXPECT_EQ(item->entryID(), "E-2");
    EXPECT_EQ(item->size(), 42u);
    EXPECT_EQ(item->modificationDate(), 1'700'000'000);
    EXPECT_EQ(item->uploadedBy(), "jo");
    m_logger->flush();
    EXPECT_NE(m_log->text().find("Updating new entryId..."), std::string::npos);
}

TEST_F(UploadFinishingTest, AConflictAddsTheItemUnderItsNewNameAndLeavesTheUploadedPathAlone)
{
    handler()->handleSuccess("/Docs/a.txt", "/upload/a.txt", "G-1", "E-3", std::string("/Docs/a (1).txt"), 7, kModified);
    // With a conflict name given, "/Docs/a.txt" did not become version E-3, so neither a new
    // version nor a downloaded file may be recorded for it.
    EXPECT_TRUE(m_versions.empty());
    EXPECT_FALSE(m_downloaded.downloadedFileAtPath("/Docs/a.txt"));
    EXPECT_FALSE(m_storage->itemAtPath("/Docs/a.txt"));
    auto item = m_storage->itemAtPath("/Docs/a (1).txt");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->entryID(), "E-3");
    // Flushed before the search: a line still on its way to the backend would make the check for
    // its absence pass wrongly.
    m_logger->flush();
    EXPECT_EQ(m_log->text().find("Updating new entryId..."), std::string::npos);

    // A folder the database does not know: nothing is added there.
    handler()->handleSuccess("/Elsewhere/b.txt", "/upload/b.txt", std::nullopt, "E-4", std::nullopt, 1, kModified);
    EXPECT_FALSE(m_storage->itemAtPath("/Elsewhere/b.txt"));
    // The version is reported even though the database took no item. It is the only one in the
    // list, as the conflict above reported none.
    EXPECT_EQ(m_versions, std::vector<std::string>{"/Elsewhere/b.txt E-4"});
}

// A file renamed on this computer only just after its upload was answered (the record of uploads in
// progress noted the rename): the item the upload made under the old name is moved to the new one in the
// cloud and recorded there only; the move refused records it where the cloud keeps it. An upload of a
// name no rename left is recorded under its name.
TEST_F(UploadFinishingTest, AnItemMadeUnderANameTheFileLeftGoesToItsNewName)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "move refused" : "moved");
        auto provider = std::make_shared<DKUploadDataProvider>(nullptr, nullptr);
        std::vector<std::string> moves, changed;
        DKUploadFinishedHandler::Collaborators c;
        c.metadataDb = m_storage.get();
        c.downloadedFiles = &m_downloaded;
        c.userName = "jo";
        // Translates the provider's answer into the handler's own type. An empty result means that
        // no rename concerns the path, which is then recorded as uploaded.
        c.landingOf = [provider](const std::string& path, const std::function<void()>& recordHere) {
            using Landing = DKUploadFinishedHandler::Collaborators::Landing;
            auto landed = provider->landingOf(path, recordHere);
            return landed ? std::optional<Landing>(Landing{landed->path, landed->inTheCloud}) : std::nullopt;
        };
        c.moveUploadedItem = [&](const std::string& from, const std::string& to) {
            moves.push_back(from + " -> " + to);
            return !refused;
        };
        c.storedFolderChanged = [&](const std::string& folder) { changed.push_back(folder); };
        // Declared after the lists its callbacks capture by reference, so it is destroyed before
        // them.
        auto finishing = std::make_shared<DKUploadFinishedHandler>(std::move(c));
        // The rename is noted before the success arrives; this is what lets landingOf answer
        // "/Docs/data.md" for the old name.
        provider->fileRenamedLocally("/Docs/report.md", "/Docs/data.md");
        finishing->handleSuccess("/Docs/report.md", "/upload/V/report.md", "G-1", "E-7", std::nullopt, 42, kModified);
        EXPECT_EQ(moves, std::vector<std::string>{"/Docs/report.md -> /Docs/data.md"});
        // Moved: the item is expected at data.md and nothing at report.md. Refused: the other way
        // round, since the cloud still has the old name.
        const std::string kept = refused ? "/Docs/report.md" : "/Docs/data.md";
        const std::string left = refused ? "/Docs/data.md" : "/Docs/report.md";
        auto item = m_storage->itemAtPath(kept);
        ASSERT_TRUE(item) << item.error().message;
        EXPECT_EQ(item->entryID(), "E-7");
        EXPECT_FALSE(m_storage->itemAtPath(left));
        EXPECT_EQ(m_downloaded.downloadedFileAtPath(kept), (OVDownloadedFile{"G-1", "E-7", 42, 1'700'000'000}));
        EXPECT_FALSE(m_downloaded.downloadedFileAtPath(left));
        // Old and new name share one folder, which is expected twice in both passes. The list is
        // not cleared later, so this check belongs before the second upload.
        EXPECT_EQ(changed, (std::vector<std::string>{"/Docs", "/Docs"}));
        (void)m_storage->deleteItemAtPath(kept);
        // Both passes share the fixture's records: data.md left over from the first would fail the
        // second, which expects nothing under that name.
        m_downloaded.removeDownloadedFileWithPath(kept);

        // Emptied so that the check below speaks for other.md alone, a name without a noted
        // rename.
        moves.clear();
        finishing->handleSuccess("/Docs/other.md", "/upload/W/other.md", "G-1", "E-8", std::nullopt, 42, kModified);
        EXPECT_TRUE(moves.empty());
        EXPECT_TRUE(m_storage->itemAtPath("/Docs/other.md"));
        (void)m_storage->deleteItemAtPath("/Docs/other.md");
    }
}

TEST_F(UploadFinishingTest, ARemovedFileLeavesTheDatabase)
{
    // The item enters the database through a success, and its presence is asserted, so that its
    // absence afterwards can only come from the removal.
    handler()->handleSuccess("/Docs/gone.txt", "/upload/gone.txt", std::nullopt, "E-5", std::nullopt, 1, kModified);
    ASSERT_TRUE(m_storage->itemAtPath("/Docs/gone.txt"));
    handler()->handleRemovedFile("/Docs/gone.txt");
    EXPECT_FALSE(m_storage->itemAtPath("/Docs/gone.txt"));
}

TEST_F(UploadFinishingTest, LegacyUploadsAreHandedOverOnceFoundInTheOlderFolderOrNot)
{
    auto cache = m_dir / "Cache";
    auto current = m_dir / "Uploads-new";
    auto older = m_dir / "Uploads-old";
    std::filesystem::create_directories(cache);
    std::filesystem::create_directories(current);
    // Only the current folder gets the file "v1"; the older folder is never created, although both
    // records below point into it.
    std::ofstream(current / "v1", std::ios::binary) << "version one";
    // Opened before the raw connection below, whose insert needs the queue's table to exist.
    auto legacy = std::make_shared<OrvaneDriveDb>(m_dir / OrvaneDriveDb::kFileName);
    ASSERT_TRUE(legacy->isOpen());
    auto database = SQLiteDatabase::open((m_dir / OrvaneDriveDb::kFileName).string());
    ASSERT_TRUE(database);
    // One record whose version moved from the older folder to the current one, one whose version is gone.
    ASSERT_TRUE((*database)->execute(
        "INSERT INTO OrvaneUploadQueue (filePath, FileID, CurrentVersionPath, VersionModifiedDate) VALUES "
        "('/Docs/moved.txt', 'E-1', '" + (older / "v1").string() + "', 1700000000), "
        "('/Docs/lost.txt', 'E-2', '" + (older / "v2").string() + "', 1700000000);"));
    DKLegacyUploadDataProvider provider(cache, current, older, legacy, m_logger);
    auto files = provider.fetchLegacyUploadData();
    // Of the two records, older/v1 is found as current/v1 and handed over; v2 is in neither
    // folder, so its record yields only a log line.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, "/Docs/moved.txt");
    EXPECT_EQ(files[0].versionPath, (current / "v1").string());
    EXPECT_EQ(files[0].entryId, "E-1");
    // The copy lies in the cache under its cloud path. The path is written without its leading
    // slash, as appending an absolute path would replace the cache folder.
    std::ifstream copied(cache / "Docs/moved.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "version one");
    m_logger->flush();
    EXPECT_NE(m_log->text().find("File for legacy upload not found"), std::string::npos);
    // Both records left the legacy queue.
    EXPECT_TRUE(provider.fetchLegacyUploadData().empty());
    // The fallback holds one element, so a query that fails counts as not empty and fails the test
    // instead of passing for an emptied queue.
    EXPECT_TRUE(legacy->getAllFilesToUpload().value_or(std::vector<OrvaneDriveFile>{{}}).empty());
}
