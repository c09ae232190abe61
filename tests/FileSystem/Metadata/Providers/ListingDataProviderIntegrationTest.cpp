// Listings against the fake cloud: merged into the metadata database, served from memory for ten
// seconds, then revalidated with the ETag (304 served from the database), vanished files deleted,
// 403 with the service's message, offline answers, and upload placeholders.
#include <map>
#include <set>

#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"

#include "FileSystem/Metadata/DKHierarchyPathDeleteContainer.h"
#include "FileSystem/Metadata/Providers/DKListingDataProvider.h"
#include "FileSystem/Transfers/Upload/DKUploadFinishedHandler.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Unicode/Unicode.h"
#include "Platform/Text/JsonText.h"
#include "tests/support/RecordingLogBackend.h"

namespace {

std::set<std::string> names(const std::optional<DKListing>& listing)
{
    std::set<std::string> result;
    if (listing)
        for (const auto& name : listing->names())
            result.insert(name);
    return result;
}

class RecordingDelegate : public ListingDataProviderDelegate {
public:
    void didDiscoverLockInfo(DKListingDataProvider&, const nlohmann::json&, const std::string& path) override
    {
        std::lock_guard lock(mutex);
        lockInfo.insert(path);
    }
    void didLoseFiles(DKListingDataProvider&, const MetadataItemSet& files) override
    {
        std::lock_guard lock(mutex);
        for (const auto& file : files)
            lostFiles.insert(file.path());
    }
    void didLoseDirectories(DKListingDataProvider&, const MetadataItemSet& folders) override
    {
        std::lock_guard lock(mutex);
        for (const auto& folder : folders)
            lostFolders.insert(folder.path());
    }
    void didUpdateFiles(DKListingDataProvider&, const MetadataItemSet& files, const std::string&) override
    {
        std::lock_guard lock(mutex);
        for (const auto& file : files)
            updated.insert(file.path());
    }
    std::mutex mutex;
    std::set<std::string> lockInfo, lostFiles, lostFolders, updated;
};

class ListingProviderTest : public ListingProviderFixture {
protected:
    ListingDataProviderDelegate* delegate() override { return &m_delegate; }

    RecordingDelegate m_delegate;
};

}  // namespace

TEST_F(ListingProviderTest, MergesTheCloudListingAndRevalidatesWithTheETag)
{
    std::optional<Error> error;
    EXPECT_EQ(names(m_provider->contentsOfDirectoryAtPath("/", error)), (std::set<std::string>{"Docs"}));
    auto docs = m_provider->contentsOfDirectoryAtPath("/Docs", error);
    EXPECT_FALSE(error);
    EXPECT_EQ(names(docs), (std::set<std::string>{"Sub", "a.txt", "b.txt"}));
    const auto* file = docs->itemForPath("/docs/A.TXT");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 11u);
    EXPECT_EQ(file->uploadedBy(), "owner");
    EXPECT_EQ(m_delegate.lockInfo.size(), 2u);
    // Merged into the database.
    auto stored = m_storage->itemAtPath("/Docs/a.txt");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->entryID(), file->entryID());
    EXPECT_EQ(m_storage->contentsOfDirectoryAtPath("/Docs")->size(), 3u);
    EXPECT_TRUE(m_provider->isPathListed("/Docs"));

    // Within ten seconds: memory, no request.
    ASSERT_EQ(listingRequests("/Docs").size(), 1u);
    EXPECT_EQ(names(m_provider->contentsOfDirectoryAtPath("/docs", error)).size(), 3u);
    EXPECT_EQ(listingRequests("/Docs").size(), 1u);

    // Later: the ETag goes along, the 304 is answered from the database.
    m_now += std::chrono::seconds(11);
    auto revalidated = m_provider->contentsOfDirectoryAtPath("/Docs", error);
    auto requests = listingRequests("/Docs");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[1].header("If-None-Match"));
    EXPECT_EQ(names(revalidated), (std::set<std::string>{"Sub", "a.txt", "b.txt"}));
    EXPECT_FALSE(error);
}

TEST_F(ListingProviderTest, FilesTheCloudNoLongerListsLeaveTheDatabase)
{
    std::optional<Error> error;
    m_provider->contentsOfDirectoryAtPath("/", error);
    m_provider->contentsOfDirectoryAtPath("/Docs", error);
    std::filesystem::remove(m_dir / "root/Docs/b.txt");
    std::filesystem::remove_all(m_dir / "root/Docs/Sub");
    m_cloud->rescan();  // new entry ids for everything
    m_now += std::chrono::seconds(11);
    auto listing = m_provider->contentsOfDirectoryAtPath("/Docs", error);
    EXPECT_EQ(names(listing), (std::set<std::string>{"a.txt"}));
    EXPECT_EQ(m_delegate.lostFiles, (std::set<std::string>{"/Docs/b.txt"}));
    EXPECT_EQ(m_delegate.lostFolders, (std::set<std::string>{"/Docs/Sub"}));
    EXPECT_EQ(m_delegate.updated, (std::set<std::string>{"/Docs/a.txt"}));
    EXPECT_FALSE(m_storage->itemAtPath("/Docs/b.txt"));
    EXPECT_TRUE(m_storage->itemAtPath("/Docs/Sub"));  // lost folders stay until their own listing
}

TEST_F(ListingProviderTest, AFailingCloudServesTheDatabaseAndOfflineSaysSo)
{
    std::optional<Error> error;
    m_provider->contentsOfDirectoryAtPath("/", error);
    m_provider->contentsOfDirectoryAtPath("/Docs", error);
    m_now += std::chrono::seconds(11);
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs/Docs", .status = 500});
    auto served = m_provider->contentsOfDirectoryAtPath("/Docs", error);
    EXPECT_FALSE(error);
    EXPECT_EQ(names(served).size(), 3u);

    m_provider->connectionStateChanged(false, false);
    const auto before = m_cloud->requests().size();
    auto offline = m_provider->contentsOfDirectoryAtPath("/Docs", error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, -1009);
    EXPECT_EQ(error->message, "Network unreachable for db listing");
    EXPECT_EQ(names(offline).size(), 3u);
    EXPECT_EQ(m_cloud->requests().size(), before);
}

TEST_F(ListingProviderTest, UploadPlaceholdersLieOverEveryListingUntilTheCloudListsTheFile)
{
    std::optional<Error> error;
    m_provider->contentsOfDirectoryAtPath("/", error);
    FileSystemItem uploading("/Docs/new.bin", std::nullopt, "", "", FileSystemItemType::file, "owner");
    EXPECT_FALSE(m_provider->insertUploadFileSystemItem(uploading, "/Docs"));
    EXPECT_EQ(names(m_provider->contentsOfDirectoryAtPath("/Docs", error)), (std::set<std::string>{"Sub", "a.txt", "b.txt", "new.bin"}));
    EXPECT_EQ(m_provider->uploadPathsForPath("/docs"), std::vector<std::string>{"/Docs/new.bin"});
    writeCloudFile("Docs/new.bin", "uploaded");
    m_cloud->rescan();
    m_now += std::chrono::seconds(11);
    EXPECT_EQ(names(m_provider->contentsOfDirectoryAtPath("/Docs", error)).size(), 4u);
    EXPECT_TRUE(m_provider->uploadPathsForPath("/Docs").empty());
    EXPECT_FALSE(m_provider->uploadFileSystemItemAtPath("/Docs/new.bin"));
}

TEST_F(CloudFixture, ListingRefusedWith403CarriesTheServiceMessage)
{
    struct Case {
        std::string body;
        std::string message;
    };
    for (const auto& [body, message] : std::vector<Case>{
             {R"({"errors":[{"msg":"You may not look here"}]})", "You may not look here"},
             {R"({"errors":"nope"})", "Unknown error occured while listing contents of directory Docs"},
             {"plain text", "Unknown error occured while listing contents of directory Docs"}}) {
        m_cloud->clearFaults();
        m_cloud->addFault({.method = "GET", .path = "/api/v1/fs/Docs", .status = 403, .body = body});
        std::optional<std::string> etag;
        std::optional<Error> error;
        EXPECT_FALSE(m_api->listFolder("/Docs", etag, error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, "com.orvane.networking");
        EXPECT_EQ(error->code, 403);
        EXPECT_EQ(error->message, message);
    }
    m_cloud->clearFaults();
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs/Docs", .status = 401});
    std::optional<std::string> etag;
    std::optional<Error> error;
    EXPECT_FALSE(m_api->listFolder("/Docs", etag, error));
    EXPECT_EQ(m_rejections.load(), 1);
    EXPECT_TRUE(error);
}

TEST_F(CloudFixture, ItemsDeletedLocallyStayHiddenWhileTheCloudStillListsThem)
{
    DKHierarchyPathDeleteContainer deletes;
    deletes.scheduleDeleteAtPath("/Docs/b.txt", 4'000'000'000.0);  // dated after anything the cloud lists
    DKListingDataProvider provider(DKListingDataProvider::Dependencies{
        .apiClient = *m_api, .metadataDb = *m_storage, .userName = "someone else", .pathDeleteContainer = &deletes});
    std::optional<Error> error;
    provider.contentsOfDirectoryAtPath("/", error);
    EXPECT_EQ(names(provider.contentsOfDirectoryAtPath("/Docs", error)), (std::set<std::string>{"Sub", "a.txt"}));
}

// A fresh listing that meets a name the drive hides: one still waiting for the cloud (a removal the batched
// deletes have not sent, a file moved aside to a temporary name) keeps its row as the cloud lists it,
// whether the storage held it before or not, and is not reported lost; one the cloud has deleted already
// (its listing is older than the delete) loses its row, as a file the cloud no longer has does.
struct HiddenItemCase {
    const char* name;
    bool storedBefore;  // the folder was listed before the name was hidden
    bool scheduled;     // hidden while waiting (else: marked deleted in the cloud)
    bool rowStays;
};

class HiddenItemListingTest : public CloudFixture, public ::testing::WithParamInterface<HiddenItemCase> {};

TEST_P(HiddenItemListingTest, AHiddenItemTheCloudStillHoldsKeepsItsRowThroughAListing)
{
    const auto& given = GetParam();
    RecordingDelegate delegate;
    if (given.storedBefore) {
        DKListingDataProvider before(DKListingDataProvider::Dependencies{
            .apiClient = *m_api, .metadataDb = *m_storage, .userName = "owner", .delegate = &delegate});
        std::optional<Error> error;
        before.contentsOfDirectoryAtPath("/", error);
        ASSERT_EQ(names(before.contentsOfDirectoryAtPath("/Docs", error)), (std::set<std::string>{"Sub", "a.txt", "b.txt"}));
        ASSERT_TRUE(m_storage->itemAtPath("/Docs/b.txt"));
    }
    DKHierarchyPathDeleteContainer deletes;
    // A provider of its own: no ETag remembered, the cloud answers the whole listing.
    DKListingDataProvider provider(DKListingDataProvider::Dependencies{
        .apiClient = *m_api, .metadataDb = *m_storage, .userName = "owner", .delegate = &delegate, .pathDeleteContainer = &deletes});
    std::optional<Error> error;
    provider.contentsOfDirectoryAtPath("/", error);  // a fresh listing forgets the deleted marks
    if (given.scheduled)
        deletes.hideUnderTemporaryName("/Docs/b.txt", 4'000'000'000.0, "/Docs/b.txt.tmp");
    else
        deletes.markDeletedAtPath("/Docs/b.txt", 4'000'000'000.0);
    EXPECT_EQ(names(provider.contentsOfDirectoryAtPath("/Docs", error)), (std::set<std::string>{"Sub", "a.txt"}));
    auto row = m_storage->itemAtPath("/Docs/b.txt");
    EXPECT_EQ(row.has_value(), given.rowStays);
    if (row && given.rowStays) {
        EXPECT_FALSE(row->entryID().empty());
        EXPECT_EQ(row->size(), 6u);
    }
    EXPECT_EQ(delegate.lostFiles.contains("/Docs/b.txt"), given.storedBefore && !given.rowStays);
    // Hidden as before (a deleted mark only until this listing).
    EXPECT_EQ(provider.fileSystemItemAtPath("/Docs/b.txt", error).has_value(), false);
    EXPECT_EQ(deletes.isPathMarkedDeleted("/Docs/b.txt"), given.scheduled);
}

INSTANTIATE_TEST_SUITE_P(Marks, HiddenItemListingTest,
                         ::testing::Values(HiddenItemCase{"ScheduledStoredBefore", true, true, true},
                                           HiddenItemCase{"ScheduledNotStoredBefore", false, true, true},
                                           HiddenItemCase{"DeletedInTheCloudStoredBefore", true, false, false}),
                         [](const ::testing::TestParamInfo<HiddenItemCase>& info) { return std::string(info.param.name); });

// A stand-in listing from a hostile or broken service: only entries that are plain names directly in the
// listed folder are taken (the folder in any letter case or composition); every other entry is left out
// of the listing and the database, and reported in one line.
TEST_F(CloudFixture, ListingEntriesThatAreNotPlainNamesOfTheFolderAreDropped)
{
    const std::string longest(255, 'x');
    struct Entry {
        std::string path;
        bool taken;
    };
    const std::vector<Entry> files = {
        {"/Docs/ok.txt", true},
        {"/docs/Case.txt", true},                   // the folder as the service spells it
        {"/Docs/new\nline", true},                 // a newline is a byte a name may hold
        {"/Docs/" + longest, true},
        {"/Docs/" + longest + "y", false},          // 256 bytes
        {"/Docs/", false},
        {"/Docs/.", false},
        {"/Docs/..", false},
        {"/Docs/a/b.txt", false},                   // a subfolder's file
        {"/Other/secret.txt", false},               // another folder's file
        {"/Docs/../Other/secret.txt", false},
        {"/Docs//double.txt", false},
        {std::string("/Docs/nul\0.txt", 14), false},
        {"Docs/relative.txt", false},
        {"", false},
    };
    const std::vector<Entry> folders = {{"/Docs/Sub2", true}, {"/Docs/..", false}, {"/", false}, {"/Other", false}};
    nlohmann::json body = {{"path", "/Docs"}, {"folder_id", "77"}, {"files", nlohmann::json::array()},
                           {"folders", nlohmann::json::array()}};
    std::set<std::string> taken;
    std::size_t droppedCount = 0;
    auto expect = [&](const Entry& entry) {
        if (entry.taken)
            taken.insert(entry.path.substr(entry.path.rfind('/') + 1));
        else
            ++droppedCount;
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        body["files"].push_back({{"path", files[i].path}, {"name", "n"}, {"entry_id", "f" + std::to_string(i)},
                                 {"size", 1}, {"locked", false}});
        expect(files[i]);
    }
    for (std::size_t i = 0; i < folders.size(); ++i) {
        body["folders"].push_back({{"path", folders[i].path}, {"folder_id", "d" + std::to_string(i)}});
        expect(folders[i]);
    }
    body["files"].push_back({{"name", "no path"}, {"entry_id", "none"}});
    ++droppedCount;
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs/Docs", .status = 200, .body = jsonText(body)});

    auto log = std::make_shared<RecordingLogBackend>();
    auto logger = std::make_shared<DKLogger>();
    logger->addBackend(log);
    DKListingDataProvider provider(DKListingDataProvider::Dependencies{
        .apiClient = *m_api, .metadataDb = *m_storage, .userName = "owner", .logger = logger});
    std::optional<Error> error;
    provider.contentsOfDirectoryAtPath("/", error);
    auto listing = provider.contentsOfDirectoryAtPath("/Docs", error);
    EXPECT_FALSE(error);
    EXPECT_EQ(names(listing), taken);
    for (const auto& entry : files) {
        if (!entry.taken && !entry.path.empty()) {
            EXPECT_FALSE(m_storage->itemAtPath(entry.path)) << entry.path;
        }
    }
    EXPECT_FALSE(m_storage->itemAtPath("/Other"));
    EXPECT_EQ(m_storage->contentsOfDirectoryAtPath("/Docs")->size(), taken.size());

    logger->flush();
    std::vector<RecordingLogBackend::Record> reports;
    for (const auto& record : log->records())
        if (record.message.starts_with("Dropped listing entries"))
            reports.push_back(record);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].level, DKLoggerLevelWarning);
    EXPECT_EQ(reports[0].params["path"], "/Docs");
    EXPECT_EQ(reports[0].params["count"], droppedCount);
    EXPECT_EQ(reports[0].params["entries"].size(), 10u);  // the first ten, not every one
}

// The service's spellings (names it keeps decomposed) kept in memory past their limit go with the ETags:
// the folders are listed in full again rather than answered 304 from the storage, which keeps only
// composed paths, so the name is shown with the service's bytes again.
TEST_F(ListingProviderTest, DroppedServiceSpellingsAreListedInFullAgain)
{
    const std::string cafe = "cafe\xCC\x81.txt", creme = "cre\xCC\x80me.txt";
    writeCloudFile("Docs/" + cafe, "1");
    writeCloudFile("Docs/Sub/" + creme, "2");
    m_cloud->rescan();
    DKListingDataProvider provider(DKListingDataProvider::Dependencies{
        .apiClient = *m_api, .metadataDb = *m_storage, .userName = "owner", .now = [this] { return m_now; },
        .serviceNamesLimit = 1});
    std::optional<Error> error;
    ASSERT_TRUE(provider.contentsOfDirectoryAtPath("/", error));
    ASSERT_TRUE(provider.contentsOfDirectoryAtPath("/Docs", error));
    const auto composedCafe = "/Docs/" + Unicode::precomposed(cafe);
    EXPECT_EQ(provider.serviceNameForPath(composedCafe), cafe);
    ASSERT_TRUE(provider.contentsOfDirectoryAtPath("/Docs/Sub", error));  // past the limit: café's goes
    EXPECT_EQ(provider.serviceNameForPath("/Docs/Sub/" + Unicode::precomposed(creme)), creme);
    EXPECT_FALSE(provider.serviceNameForPath(composedCafe));

    m_now += std::chrono::seconds(11);
    ASSERT_TRUE(provider.contentsOfDirectoryAtPath("/Docs", error));
    auto requests = listingRequests("/Docs");
    ASSERT_FALSE(requests.empty());
    EXPECT_FALSE(requests.back().header("If-None-Match"));
    EXPECT_EQ(provider.serviceNameForPath(composedCafe), cafe);
}

// A restart keeps the stored rows and forgets the ETags: the folder is asked for in full again and
// answers what it answered before, each file with its own modification date (files written together share
// one), from the cloud and from the storage.
TEST_F(ListingProviderTest, AFolderListedAgainAfterARestartAnswersAsTheFirstListingDid)
{
    const std::int64_t base = 1700000000;
    const std::vector<std::int64_t> offsets{0, 0, 60, 0, 120, 60};
    std::map<std::string, std::int64_t> dates{{"/Docs/a.txt", -1}, {"/Docs/b.txt", -1}};
    for (std::size_t index = 0; index < offsets.size(); ++index) {
        const std::string name = "f" + std::to_string(index);
        writeCloudFile("Docs/" + name, name);
        const auto seconds = std::chrono::seconds(base + offsets[index]);
        std::filesystem::last_write_time(m_dir / "root/Docs" / name,
                                         std::chrono::file_clock::from_sys(std::chrono::sys_seconds(seconds)));
        dates["/Docs/" + name] = base + offsets[index];
    }
    m_cloud->rescan();
    auto listAndCheck = [&](DKListingDataProvider& provider, MetadataStorage& storage) {
        std::optional<Error> error;
        ASSERT_TRUE(provider.contentsOfDirectoryAtPath("/", error));
        auto listing = provider.contentsOfDirectoryAtPath("/Docs", error);
        ASSERT_TRUE(listing);
        EXPECT_FALSE(error);
        EXPECT_EQ(listing->items().size(), dates.size() + 1);  // and Sub
        for (const auto& [path, date] : dates) {
            const auto* item = listing->itemForPath(path);
            ASSERT_TRUE(item) << path;
            auto stored = storage.itemAtPath(path);
            ASSERT_TRUE(stored) << path;
            EXPECT_EQ(stored->entryID(), item->entryID());
            EXPECT_EQ(stored->modificationDate(), item->modificationDate()) << path;
            if (date >= 0) {
                EXPECT_EQ(item->modificationDate(), static_cast<double>(date)) << path;
            }
        }
        EXPECT_EQ(storage.contentsOfDirectoryAtPath("/Docs")->size(), dates.size() + 1);
    };
    listAndCheck(*m_provider, *m_storage);
    const auto first = listingRequests("/Docs");

    // The daemon starts again over the same database file.
    m_provider.reset();
    m_storage.reset();
    auto reopened = SQLitePureMetadataStorage::create(m_dir / "data" / SQLitePureMetadataStorage::kDatabaseFileName);
    ASSERT_TRUE(reopened) << reopened.error().message;
    m_storage = std::move(*reopened);
    DKListingDataProvider restarted(DKListingDataProvider::Dependencies{
        .apiClient = *m_api, .metadataDb = *m_storage, .userName = "owner", .delegate = delegate(),
        .now = [this] { return m_now; }});
    listAndCheck(restarted, *m_storage);
    auto requests = listingRequests("/Docs");
    ASSERT_EQ(requests.size(), first.size() + 1);
    EXPECT_FALSE(requests.back().header("If-None-Match"));
}

// A folder made through the service (the drive's mkdir) is listed with the time it was made, as a folder
// the service had before: the listings after it never show it modified at the epoch.
TEST_F(ListingProviderTest, AFolderMadeThroughTheServiceIsListedWithTheTimeItWasMade)
{
    std::optional<Error> error;
    m_provider->contentsOfDirectoryAtPath("/", error);
    m_provider->contentsOfDirectoryAtPath("/Docs", error);
    const auto secondsNow = [] {
        return static_cast<double>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    };
    const double before = secondsNow();
    auto made = m_api->createFolderAtPath("/Docs/New");
    ASSERT_TRUE(made.success()) << made.statusCode();
    const double after = secondsNow();

    m_now += std::chrono::seconds(11);
    auto listing = m_provider->contentsOfDirectoryAtPath("/Docs", error);
    ASSERT_FALSE(error) << error->message;
    ASSERT_TRUE(listing);
    const auto* folder = listing->itemForPath("/Docs/New");
    ASSERT_TRUE(folder);
    ASSERT_TRUE(folder->modificationDate());
    EXPECT_GE(*folder->modificationDate(), before);
    EXPECT_LE(*folder->modificationDate(), after);
    auto stored = m_storage->itemAtPath("/Docs/New");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->modificationDate(), folder->modificationDate());
}

// The upload engine ends a version it dropped for a newer one (a file written again, an upload cancelled)
// as the upload of a removed file, and its row leaves the storage while the cloud still holds the file.
// The folder's next listing, after its ten seconds in memory, asks the cloud in full: the file is listed
// and stored again, never answered 304 from a storage without it.
TEST_F(ListingProviderTest, AFileWhoseRowTheEndOfAnUploadRemovedIsListedAndStoredAgain)
{
    std::optional<Error> error;
    ASSERT_TRUE(m_provider->contentsOfDirectoryAtPath("/", error));
    ASSERT_EQ(names(m_provider->contentsOfDirectoryAtPath("/Docs", error)), (std::set<std::string>{"Sub", "a.txt", "b.txt"}));
    ASSERT_TRUE(m_storage->itemAtPath("/Docs/a.txt"));

    // Wired as the daemon wires it.
    DKUploadFinishedHandler::Collaborators c;
    c.metadataDb = m_storage.get();
    c.userName = "owner";
    c.storedFolderChanged = [this](const std::string& folder) { m_provider->clearCacheForPath(folder); };
    std::make_shared<DKUploadFinishedHandler>(std::move(c))->handleRemovedFile("/Docs/a.txt");
    EXPECT_FALSE(m_storage->itemAtPath("/Docs/a.txt"));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_now += std::chrono::seconds(11);
        auto listing = m_provider->contentsOfDirectoryAtPath("/Docs", error);
        EXPECT_FALSE(error);
        EXPECT_EQ(names(listing), (std::set<std::string>{"Sub", "a.txt", "b.txt"}));
        auto stored = m_storage->itemAtPath("/Docs/a.txt");
        ASSERT_TRUE(stored) << "the file the cloud holds is gone from the storage";
        EXPECT_EQ(stored->size(), 11u);
    }
}
