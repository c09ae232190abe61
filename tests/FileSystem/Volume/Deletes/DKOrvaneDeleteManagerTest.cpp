// Batched deletions against the fake cloud: one request per deleted tree, local clean-up and events for
// what lies below, a refusal that stops the run with one alert and a summary, 404 as done, the sync
// trigger for excluded offline folders, recreated items left alone, scheduled deletions sent by flush, the
// deletions below a moving folder sent on their own, and removals kept in the journal across a daemon's end.
#include <condition_variable>

#include <gtest/gtest.h>

#include "Common/CloudPath/CloudPath.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "FileSystem/Volume/Deletes/DKOrvaneDeleteManager.h"
#include "FileSystem/Volume/Deletes/DeletedFoldersContainer.h"
#include "tests/FileSystem/Metadata/Providers/ProvidersTestSupport.h"
#include "tests/support/WaitFor.h"

namespace {

// An event type of the test's own, so that the listener can be registered for it alone and read
// the path from it.
class DeletedEvent : public OVEvent {
public:
    explicit DeletedEvent(std::string path) : path(std::move(path)) {}
    std::string path;
};

// Writes every call of the manager as one line of text that begins with its kind. Tests then count
// lines by prefix instead of keeping a counter for each callback.
class RecordingDelegate : public DKOrvaneDeleteManagerDelegate {
public:
    void updateFinderAtPath(const std::string& path) override { record("finder " + path); }
    void presentUnableToDeleteFolder(const std::string& path, const std::string& description) override
    {
        record("alert folder " + path + ": " + description);
    }
    void presentUnableToDeleteFile(const std::string& path, const std::string& description) override
    {
        record("alert file " + path + ": " + description);
    }
    void presentUnableToDeleteFolders(int folders, int files) override
    {
        record("summary " + std::to_string(folders) + " " + std::to_string(files));
    }
    void removeUploadWithPath(const std::string& path) override { record("upload " + path); }
    void triggerSync(std::function<void(std::optional<Error>)> completion) override
    {
        record("sync");
        // Reports success at once, within the call, so that a manager that waits for the sync to
        // end is not held up.
        completion(std::nullopt);
    }
    void itemDeletedInCloud(const FileSystemItem& item) override { record("gone " + item.path()); }

    std::vector<std::string> calls()
    {
        // Hands out a copy made under the lock, because a run started by the timer may still be
        // adding calls while the test reads them.
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    int count(const std::string& prefix)
    {
        // Both ends of the range must come from one copy, as each call returns a new one. The
        // prefix is taken literally: "upload /Docs/" leaves out the folder "/Docs" itself, and
        // "alert" counts files and folders together.
        auto all = calls();
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const auto& c) { return c.starts_with(prefix); }));
    }

private:
    void record(std::string call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

class EventRecorder : public OVEventListener {
public:
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override
    {
        std::lock_guard lock(m_mutex);
        // The cast is unchecked. It holds because the fixture registers this listener for
        // DeletedEvent only; registering it for another type would break it.
        m_paths.push_back(static_cast<const DeletedEvent&>(*event).path);
        m_changed.notify_all();
    }
    std::vector<std::string> waitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        // Events may arrive after the manager's call has returned, hence the wait. When the ten
        // seconds run out, the paths seen so far are returned, so a missing event shows up as a
        // difference in the caller's comparison and not as a hang.
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_paths.size() >= count; });
        auto paths = m_paths;
        // Sorted, so that tests compare which events came and not in what order.
        std::sort(paths.begin(), paths.end());
        return paths;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_paths;
};

class DeleteManagerTest : public CloudFixture {
protected:
    void SetUp() override
    {
        // The base comes first: the folders made next lie in the directory it sets up.
        CloudFixture::SetUp();
        std::filesystem::create_directories(m_dir / "root/Other");
        std::filesystem::create_directories(m_dir / "root/Third");
        m_dispatcher = OVListenersDispatcher::create();
        m_events = std::make_shared<EventRecorder>();
        m_dispatcher->addListener(m_events, OVEventType::of<DeletedEvent>());
        m_cache = m_dir / ".Cache";
        // With a wait of an hour the timer plays no part, so a batch leaves only when a test asks
        // for it. Tests about the timer make their own manager with a short wait. The cache path
        // has to be set before this, since it is copied into the manager's collaborators.
        m_manager = makeManager(std::chrono::hours(1));
    }
    void TearDown() override
    {
        // The manager must go before the base is torn down, because it holds the cloud client
        // without owning it.
        m_manager.reset();
        CloudFixture::TearDown();
    }

    std::unique_ptr<DKOrvaneDeleteManager> makeManager(std::chrono::milliseconds wait,
                                                       std::shared_ptr<PendingDeletesJournal> journal = nullptr)
    {
        // The web API pointer has a deleter that does nothing: the fixture keeps owning the
        // client, and the manager only borrows it. The other shared objects are really shared,
        // which lets a test look at what the manager did to them.
        DKOrvaneDeleteManager::Collaborators collaborators{
            .listenersDispatcher = m_dispatcher,
            .deleteEventFactory = [](const DKOrvaneDeleteManager::Item& item) -> std::shared_ptr<const OVEvent> {
                return std::make_shared<const DeletedEvent>(item->path());
            },
            .cachePath = m_cache,
            .webAPI = std::shared_ptr<StorageWebAPI>(m_api.get(), [](StorageWebAPI*) {}),
            .pathDeleteContainer = m_container,
            .downloadedFilesDataProvider = m_downloaded,
            .subscribedPaths = m_subscribed,
            .delegate = m_delegate,
            .pendingDeletes = std::move(journal),
        };
        return std::make_unique<DKOrvaneDeleteManager>(std::move(collaborators), wait);
    }

    static FileSystemItem item(const std::string& path, FileSystemItemType type, double date = 100)
    {
        // The entry id is made from the path, "e/Docs/a.txt" for example, and is not the one the
        // cloud gives the file. Deletions sent in the same run do not depend on it; those resumed
        // from the journal do, so that test builds its item by hand.
        FileSystemItem result(path, std::nullopt, "e" + path, "p", type, "owner");
        result.setModificationDate(date);
        return result;
    }
    std::vector<std::string> deleteRequests() const
    {
        // Other requests, such as folder listings, are left out. The order is the one in which the
        // requests were recorded, which the ordering tests rely on.
        std::vector<std::string> paths;
        for (const auto& request : m_cloud->requests())
            if (request.method == "DELETE")
                paths.push_back(request.path);
        return paths;
    }
    std::shared_ptr<PendingDeletesJournal> openJournal() const
    {
        auto journal = PendingDeletesJournal::open(m_dir / "data");
        EXPECT_TRUE(journal) << journal.error().message;
        // Turns the sole owner into a shared one, as the manager and the test both use the
        // journal. On failure the error is reported above and the caller gets null, so tests
        // assert it where they need it.
        return journal ? std::shared_ptr<PendingDeletesJournal>(std::move(*journal)) : nullptr;
    }
    static std::vector<std::string> journalPaths(PendingDeletesJournal& journal)
    {
        std::vector<std::string> paths;
        // A journal that cannot be read gives an empty list here, the same as one with nothing
        // pending.
        if (auto entries = journal.pending())
            for (const auto& entry : *entries)
                paths.push_back(entry.item.path());
        return paths;
    }
    // The entry id the cloud gives the file now.
    std::string cloudEntryId(const std::string& path) const
    {
        std::optional<std::string> noETag;
        std::optional<Error> error;
        auto listing = m_api->listFolder(CloudPath::parent(path), noETag, error);
        // The client may give no response, or one without content; both end in the empty string.
        // An id sent as a number is turned into text, because reading it as a string would throw.
        if (listing && listing->responseObject)
            for (const auto& file : listing->responseObject->value("files", nlohmann::json::array()))
                if (file.value("path", "") == path)
                    return file["entry_id"].is_string() ? file["entry_id"].get<std::string>() : file["entry_id"].dump();
        return "";
    }
    void cacheFile(const std::string& relative)
    {
        auto path = m_cache / relative;
        // The folder has to exist before the file is written. A failed assertion leaves only this
        // helper, not the test that called it.
        ASSERT_TRUE(CachePaths::ensureFolder(m_cache, path.parent_path()));
        ASSERT_TRUE(CachePaths::writeFile(m_cache, path, "x"));
    }

    std::shared_ptr<OVListenersDispatcher> m_dispatcher;
    std::shared_ptr<EventRecorder> m_events;
    std::filesystem::path m_cache;
    // One test puts a new container here to act as a restarted daemon that remembers no marks. A
    // manager made earlier keeps the old one.
    std::shared_ptr<DKHierarchyPathDeleteContainer> m_container = std::make_shared<DKHierarchyPathDeleteContainer>();
    std::shared_ptr<InMemoryDownloadedFilesDataProvider> m_downloaded = std::make_shared<InMemoryDownloadedFilesDataProvider>();
    std::shared_ptr<DKSubscribedPaths> m_subscribed = std::make_shared<DKSubscribedPaths>();
    std::shared_ptr<RecordingDelegate> m_delegate = std::make_shared<RecordingDelegate>();
    std::unique_ptr<DKOrvaneDeleteManager> m_manager;
};

}  // namespace

TEST_F(DeleteManagerTest, DeletedTreeCostsOneRequestAndCleansUpBelowIt)
{
    cacheFile("Docs/a.txt");
    // Makes the file known as downloaded, so that the test can see the run take this record away
    // together with the cached copy.
    m_downloaded->setDownloadedFileWithFile({.entryId = "x"}, "/Docs/a.txt");
    // The file system deletes children before their folder.
    m_manager->scheduleDeleteFileSystemItem(item("/Docs/a.txt", FileSystemItemType::file));
    m_manager->scheduleDeleteFileSystemItem(item("/Docs/b.txt", FileSystemItemType::file));
    m_manager->scheduleDeleteFileSystemItem(item("/Docs", FileSystemItemType::folder));
    m_manager->scheduleDeleteFileSystemItem(item("/Docs", FileSystemItemType::folder));  // twice in one burst
    // Marking a folder hides everything below it, even a path that was never scheduled or looked
    // up.
    EXPECT_TRUE(m_container->isPathMarkedDeleted("/Docs/Sub/deeper"));
    EXPECT_TRUE(deleteRequests().empty()) << "nothing is sent before the wait ends";

    // Returns only when the batch has been dealt with, so the requests and the cloud's folder can
    // be checked straight away.
    m_manager->flush();

    EXPECT_EQ(deleteRequests(), std::vector<std::string>{"/api/v1/fs/Docs"});
    EXPECT_FALSE(std::filesystem::exists(m_dir / "root/Docs"));
    // Four items were scheduled but three events are expected: the second request for the folder
    // must not give a second event.
    EXPECT_EQ(m_events->waitFor(3), (std::vector<std::string>{"/Docs", "/Docs/a.txt", "/Docs/b.txt"}));
    EXPECT_FALSE(std::filesystem::exists(m_cache / "Docs"));
    EXPECT_FALSE(m_downloaded->downloadedFileAtPath("/Docs/a.txt"));
    // Uploads are dropped for both files although no request of their own was sent for them.
    EXPECT_EQ(m_delegate->count("upload /Docs/"), 2);
    // What the daemon keeps of the tree goes with it: the folder and both files below it.
    EXPECT_EQ(m_delegate->count("gone /Docs"), 3);
    // Deleted files stay marked with their date; the folder itself was dealt with and unmarked.
    EXPECT_TRUE(m_container->isPathMarkedDeleted("/Docs/a.txt", 100.0));
    EXPECT_FALSE(m_container->isPathMarkedDeleted("/Docs"));
    EXPECT_EQ(m_delegate->count("sync"), 0);
}

TEST_F(DeleteManagerTest, RefusalStopsTheRunWithOneAlertAndASummary)
{
    // Only this one folder is refused; the other two would succeed if they were asked for. That
    // they are still there afterwards therefore shows that the run stopped.
    m_cloud->addFault({.method = "DELETE", .path = "/api/v1/fs/Docs", .status = 403,
                       .body = R"({"errorMessage":"No rights"})", .headers = {{"Content-Type", "application/json"}}});
    for (const char* path : {"/Docs", "/Other", "/Third"})
        m_manager->scheduleDeleteFileSystemItem(item(path, FileSystemItemType::folder));
    m_manager->flush();

    EXPECT_EQ(deleteRequests(), std::vector<std::string>{"/api/v1/fs/Docs"});
    EXPECT_TRUE(std::filesystem::exists(m_dir / "root/Other"));
    // The cloud client keeps no body of a refused request, so the description is the response object's.
    EXPECT_EQ(m_delegate->count("alert folder /Docs: "), 1);
    EXPECT_EQ(m_delegate->count("alert"), 1);
    // Every item of the run is refreshed, not just the refused one, because all three were hidden
    // when they were scheduled and must be shown again.
    EXPECT_EQ(m_delegate->count("finder "), 3);
    // Counts three folders and no files: the refused folder and the two that were never sent.
    EXPECT_EQ(m_delegate->count("summary 3 0"), 1);
    EXPECT_EQ(m_delegate->count("gone "), 0) << "refused items are kept";
    EXPECT_FALSE(m_container->isPathMarkedDeleted("/Other")) << "the refused items reappear";
}

TEST_F(DeleteManagerTest, NotFoundCountsAsDoneAndRecreatedItemsAreLeftAlone)
{
    m_cloud->addFault({.method = "DELETE", .path = "/api/v1/fs/Gone.txt", .status = 404});
    m_manager->scheduleDeleteFileSystemItem(item("/Gone.txt", FileSystemItemType::file));
    m_manager->scheduleDeleteFileSystemItem(item("/Docs/a.txt", FileSystemItemType::file));
    // Takes the mark away after the file was scheduled. The run looks at the mark again before it
    // sends, and an item without one is passed over.
    m_container->unmarkPathDeleted("/Docs/a.txt");  // made again before the run
    m_manager->scheduleDeleteFileSystemItem(item("/Docs/b.txt", FileSystemItemType::file));
    m_manager->flush();

    // The parent of "/Gone.txt" is the root, that of "/Docs/b.txt" lies one level deeper. The 404
    // does not stop the run, unlike the 403 above.
    EXPECT_EQ(deleteRequests(), (std::vector<std::string>{"/api/v1/fs/Gone.txt", "/api/v1/fs/Docs/b.txt"}))
        << "shallower parents first";
    EXPECT_TRUE(std::filesystem::exists(m_dir / "root/Docs/a.txt"));
    EXPECT_EQ(m_delegate->count("alert"), 0);
    EXPECT_EQ(m_delegate->count("upload /Gone.txt"), 1);
    EXPECT_EQ(m_delegate->count("gone /Gone.txt"), 1) << "404: the cloud does not have it";
    EXPECT_EQ(m_delegate->count("gone /Docs/a.txt"), 0);
    // An item the cloud did not have ends like a deleted one and stays marked, so it does not show
    // up again.
    EXPECT_TRUE(m_container->isPathMarkedDeleted("/Gone.txt"));
}

TEST_F(DeleteManagerTest, ParentsRunByDepthNotByName)
{
    // By name "/Docs/Sub" comes before "/Other" and "/Other/Plain"; by depth the folder "/Other/Plain"
    // (parent "/Other") goes first, and its child then needs no request of its own.
    m_manager->scheduleDeleteFileSystemItem(item("/Docs/Sub/x.txt", FileSystemItemType::file));
    m_manager->scheduleDeleteFileSystemItem(item("/Other/Plain/p.txt", FileSystemItemType::file));
    m_manager->scheduleDeleteFileSystemItem(item("/Other/Plain", FileSystemItemType::folder));
    m_manager->scheduleDeleteFileSystemItem(item("/Top.txt", FileSystemItemType::file));
    m_manager->flush();

    // Three requests for four items. The parents are "/", "/Other" and "/Docs/Sub", at depths 0, 1
    // and 2, which gives the order. The file "p.txt" goes with its folder.
    EXPECT_EQ(deleteRequests(),
              (std::vector<std::string>{"/api/v1/fs/Top.txt", "/api/v1/fs/Other/Plain", "/api/v1/fs/Docs/Sub/x.txt"}));
    // A path covered by its folder's request still gets an event of its own, so listeners hear of
    // all four.
    EXPECT_EQ(m_events->waitFor(4),
              (std::vector<std::string>{"/Docs/Sub/x.txt", "/Other/Plain", "/Other/Plain/p.txt", "/Top.txt"}));
}

TEST_F(DeleteManagerTest, AnExcludedFolderTriggersSyncWhateverIsDeletedAfterIt)
{
    // "/Docs" is kept offline except for "/Docs/Sub". Deleting that exception is what calls for a
    // sync.
    m_subscribed->updateSubscribedPaths({"/Docs"}, {"/Docs/Sub"});
    m_manager->scheduleDeleteFileSystemItem(item("/Docs/Sub", FileSystemItemType::folder));
    m_manager->scheduleDeleteFileSystemItem(item("/Other/Plain", FileSystemItemType::folder));
    m_manager->flush();
    EXPECT_EQ(deleteRequests().size(), 2u);
    // The need for a sync must outlast the ordinary folder deleted in the same run, and it leads
    // to one sync, not one for each item.
    EXPECT_EQ(m_delegate->count("sync"), 1);
}

TEST_F(DeleteManagerTest, RunStartsWhenTheBurstEnds)
{
    // With a short wait the run starts by itself. The manager from the set-up is replaced before
    // anything is scheduled, so nothing is lost with it.
    m_manager = makeManager(std::chrono::milliseconds(50));
    m_manager->scheduleDeleteFileSystemItem(item("/Docs/a.txt", FileSystemItemType::file));
    m_manager->scheduleDeleteFileSystemItem(item("/Docs/b.txt", FileSystemItemType::file));
    // Nothing here calls flush first, so two requests can arrive only if the timer started the
    // run.
    ASSERT_TRUE(m_cloud->waitForRequestCount(2, std::chrono::seconds(10)));
    EXPECT_EQ(m_events->waitFor(2).size(), 2u);
    m_manager->flush();  // nothing left: no further request
    EXPECT_EQ(deleteRequests().size(), 2u);
}

TEST_F(DeleteManagerTest, SingleDeletionIsImmediateAndReportsRefusal)
{
    // No scheduling and no flush: the request is made within the call, and its outcome is the
    // returned value.
    EXPECT_TRUE(m_manager->deleteFileSystemItem(item("/Docs/a.txt", FileSystemItemType::file)));
    EXPECT_EQ(m_delegate->count("upload /Docs/a.txt"), 1);
    m_cloud->addFault({.method = "DELETE", .path = "/api/v1/fs/Docs", .status = 500});
    // A refused deletion is told to the caller as false, where a batch would show an alert.
    EXPECT_FALSE(m_manager->deleteFileSystemItem(item("/Docs", FileSystemItemType::folder)));
}

TEST(DeleteManager, ErrorStringFromResponse)
{
    struct Case {
        std::optional<nlohmann::json> response;
        std::string expected;
    };
    // The third case is a JSON string whose text is itself JSON, so it has to be parsed once more
    // to reach the message. When that text is not JSON, as with "plain text", it is used as it is.
    // A number, an object without the message and no response at all give an empty string.
    const std::vector<Case> cases = {
        {nlohmann::json{{"errorMessage", "Folder is locked"}}, "Folder is locked"},
        {nlohmann::json{{"other", 1}}, ""},
        {nlohmann::json(R"({"errorMessage":"Access denied"})"), "Access denied"},
        {nlohmann::json("plain text"), "plain text"},
        {nlohmann::json(42), ""},
        {std::nullopt, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DKOrvaneDeleteManager::getErrorStringFromResponse(c.response), c.expected)
            << (c.response ? c.response->dump() : "none");
}

TEST(DeletedFoldersContainer, ParentsAreComparedByComponentsWithoutCase)
{
    DeletedFoldersContainer container;
    container.markItemDeleted(FileSystemItem("/a", std::nullopt, "1", "p", FileSystemItemType::folder, "o"));
    container.markItemDeleted(FileSystemItem("/f.txt", std::nullopt, "2", "p", FileSystemItemType::file, "o"));
    // Asks about a file at the given path. Only the path matters; the other values are filler.
    auto isBelow = [&](const std::string& path) {
        return container.isParentAlreadyDeletedForItem(FileSystemItem(path, std::nullopt, "3", "p", FileSystemItemType::file, "o"));
    };
    EXPECT_TRUE(isBelow("/A/b.txt"));
    // A folder is not its own parent: "/a" was recorded, but only what lies below it counts as
    // already deleted.
    EXPECT_FALSE(isBelow("/a"));
    // "/ab/c" begins with the same letters as "/a" but has another first component. A plain prefix
    // comparison would take it for a child and leave it in the cloud.
    EXPECT_FALSE(isBelow("/ab/c"));
    EXPECT_FALSE(isBelow("/f.txt/x")) << "files are not recorded";
}

TEST_F(DeleteManagerTest, RemovalsStayInTheJournalUntilTheRunDealtWithThem)
{
    auto journal = openJournal();
    ASSERT_TRUE(journal);
    // Replaces the manager from the set-up, which has no journal.
    m_manager = makeManager(std::chrono::hours(1), journal);
    writeCloudFile("Docs/Sub/x.txt", "kept");
    // The file was written straight into the cloud's folder, so the cloud has to look at its
    // folder again to know about it.
    m_cloud->rescan();
    m_cloud->addFault({.method = "DELETE", .path = "/api/v1/fs/Docs/Sub/x.txt", .status = 403});
    m_manager->scheduleDeleteFileSystemItem(item("/Docs/a.txt", FileSystemItemType::file));
    m_manager->scheduleDeleteFileSystemItem(item("/Docs/Sub/x.txt", FileSystemItemType::file));
    // The entries are there before anything is sent, in the order they were scheduled. If they
    // were written only by the run, a daemon killed during the wait would lose them.
    EXPECT_EQ(journalPaths(*journal), (std::vector<std::string>{"/Docs/a.txt", "/Docs/Sub/x.txt"})) << "written as each answers";

    m_manager->flush();
    // Deleted, and refused (shown again with its alert, as the run always did): neither is pending any more.
    EXPECT_TRUE(journalPaths(*journal).empty());
    EXPECT_FALSE(std::filesystem::exists(m_dir / "root/Docs/a.txt"));
    // The refused file leaves the journal although it still exists. Were it kept, each new start
    // would try the same refused deletion again.
    EXPECT_TRUE(std::filesystem::exists(m_dir / "root/Docs/Sub/x.txt"));
    EXPECT_EQ(m_delegate->count("alert file /Docs/Sub/x.txt"), 1);
}

// A daemon killed within the wait: its removals were answered and recorded, and the next start hides them
// again and deletes each while the cloud still holds the entry removed; a name holding another item keeps it.
TEST_F(DeleteManagerTest, AnEarlierRunsRemovalsAreSentAtTheNextStartOnlyForTheEntryRemoved)
{
    // What should become of a resumed removal: sent, dropped because the name now belongs to
    // another item, dropped because the cloud no longer has it, or kept until the cloud can be
    // asked.
    enum class Then { sent, keptForNewItem, alreadyGone, keptUntilTheCloudAnswers };
    struct Case {
        const char* label;
        std::string path;
        bool recordTheCloudsEntry;  // else the entry removed was an earlier one, replaced in the cloud since
        bool madeAgainLocally;
        bool listingFails;
        Then then;
    };
    const std::vector<Case> cases = {
        {"the entry removed", "/Docs/a.txt", true, false, false, Then::sent},
        {"another entry under the name in the cloud", "/Docs/a.txt", false, false, false, Then::keptForNewItem},
        {"made again on the drive", "/Docs/a.txt", true, true, false, Then::keptForNewItem},
        {"gone from the cloud", "/Docs/gone.txt", true, false, false, Then::alreadyGone},
        {"the cloud not answering", "/Docs/a.txt", true, false, true, Then::keptUntilTheCloudAnswers},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Written anew for each case, because an earlier case may have deleted it.
        writeCloudFile("Docs/a.txt", "hello world");
        m_cloud->rescan();
        m_cloud->clearRequests();
        // A cached copy left over from an earlier case would look like a file made again on the
        // drive and change the result.
        std::filesystem::remove_all(m_cache);
        // The cloud has no "/Docs/gone.txt" and so no id to look up; that case uses the made-up id
        // even though its flag is set.
        const std::string entryId = c.recordTheCloudsEntry && c.path == "/Docs/a.txt" ? cloudEntryId(c.path) : "e-old";
        ASSERT_FALSE(entryId.empty());
        FileSystemItem removed(c.path, std::nullopt, entryId, "p", FileSystemItemType::file, "owner");
        removed.setModificationDate(100);
        {
            // The block ends the first manager and closes its journal before the journal is opened
            // a second time below, as it would be between two runs of the daemon.
            auto journal = openJournal();
            auto manager = makeManager(std::chrono::hours(1), journal);
            manager->scheduleDeleteFileSystemItem(removed);
            // Ends without sending (a kill loses the batch); the journal keeps the removal.
        }
        // The second start tells a new local item by its cached file. The path loses its leading
        // slash because the helper expects one relative to the cache.
        if (c.madeAgainLocally)
            cacheFile(c.path.substr(1));
        // The listing of the parent folder is made to fail, not the deletion. Without it the
        // manager cannot tell whether the entry is still the one removed, so it must not delete.
        if (c.listingFails)
            m_cloud->addFault({.method = "GET", .path = "/api/v1/fs/Docs", .status = 503});

        // The next start, with a container that knows nothing yet.
        m_container = std::make_shared<DKHierarchyPathDeleteContainer>();
        auto journal = openJournal();
        m_manager = makeManager(std::chrono::hours(1), journal);
        // Reads the journal, marks its paths as deleted and schedules them again. The requests
        // still wait for the flush.
        m_manager->resumePendingDeletes();
        EXPECT_TRUE(m_container->isPathMarkedDeleted(c.path)) << "hidden before anything is sent";
        m_manager->flush();

        const bool deleteSent = !deleteRequests().empty();
        EXPECT_EQ(deleteSent, c.then == Then::sent);
        EXPECT_EQ(std::filesystem::exists(m_dir / "root/Docs/a.txt"), c.then != Then::sent);
        // The mark goes only when the name now holds another item, which has to be visible. A file
        // that is gone, or about which the cloud has not answered, stays hidden.
        EXPECT_EQ(m_container->isPathMarkedDeleted(c.path), c.then != Then::keptForNewItem);
        EXPECT_EQ(journalPaths(*journal).size(), c.then == Then::keptUntilTheCloudAnswers ? 1u : 0u);
        if (c.then == Then::keptUntilTheCloudAnswers) {
            // With the cloud answering again, a further flush picks up the removal that was kept,
            // without a restart or a second resume.
            m_cloud->clearFaults();
            m_manager->flush();
            EXPECT_FALSE(std::filesystem::exists(m_dir / "root/Docs/a.txt"));
            EXPECT_TRUE(journalPaths(*journal).empty());
        }
        // Ends the manager and its hold on the journal before the next case opens the journal
        // again.
        m_manager.reset();
    }
}

TEST_F(DeleteManagerTest, AMovingFolderSendsOnlyTheRemovalsAtOrBelowIt)
{
    auto journal = openJournal();
    ASSERT_TRUE(journal);
    m_manager = makeManager(std::chrono::hours(1), journal);
    m_manager->scheduleDeleteFileSystemItem(item("/Docs/a.txt", FileSystemItemType::file));
    m_manager->scheduleDeleteFileSystemItem(item("/Docs/Sub", FileSystemItemType::folder));
    m_manager->scheduleDeleteFileSystemItem(item("/Other", FileSystemItemType::folder));
    m_manager->scheduleDeleteFileSystemItem(item("/Docsx.txt", FileSystemItemType::file));

    // Sends what lies in the folder and nothing else. "/Docsx.txt" begins with the same letters
    // but is not below "/Docs", so it stays in the journal with "/Other".
    EXPECT_TRUE(m_manager->sendScheduledDeletes("/docs", std::chrono::seconds(30))) << "letter case ignored";
    EXPECT_EQ(deleteRequests(), (std::vector<std::string>{"/api/v1/fs/Docs/Sub", "/api/v1/fs/Docs/a.txt"}));
    EXPECT_TRUE(m_container->isPathMarkedDeleted("/Other")) << "the others keep their wait";
    EXPECT_EQ(journalPaths(*journal), (std::vector<std::string>{"/Other", "/Docsx.txt"}));

    m_manager->flush();
    // The two requests already sent and one each for "/Other" and "/Docsx.txt". Nothing from the
    // folder is sent twice.
    EXPECT_EQ(deleteRequests().size(), 4u);
    EXPECT_TRUE(journalPaths(*journal).empty());
}

TEST_F(DeleteManagerTest, AMovingFolderWaitsBoundedForARunSendingItsRemovals)
{
    // The cloud takes this request and leaves it unanswered, which keeps a run in the middle of
    // its work for as long as the test needs.
    m_cloud->addFault({.method = "DELETE", .path = "/api/v1/fs/Docs/b.txt", .hold = true});
    // The run has to start from the timer. Calling flush here would wait for the held answer and
    // block the test.
    m_manager = makeManager(std::chrono::milliseconds(50));
    m_manager->scheduleDeleteFileSystemItem(item("/Docs/b.txt", FileSystemItemType::file));
    // Makes sure that the request is really on its way. Any earlier, the call below could find the
    // removal still scheduled and send it itself.
    ASSERT_TRUE(waitFor([&] { return !m_cloud->heldRequests().empty(); }, std::chrono::seconds(10), std::chrono::milliseconds(10)));

    // The run holds a removal of the folder under its old path: the folder must not move before it ends.
    EXPECT_FALSE(m_manager->sendScheduledDeletes("/Docs", std::chrono::milliseconds(200)));
    EXPECT_TRUE(m_manager->sendScheduledDeletes("/Other", std::chrono::milliseconds(200))) << "nothing of it is under way";

    // The rule is lifted before the held request is let go, so that the deletion can finish
    // normally and later requests are not held.
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();
    // True only once the run has finished with the folder, which is why the file can be checked
    // for right after.
    EXPECT_TRUE(m_manager->sendScheduledDeletes("/Docs", std::chrono::seconds(30)));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "root/Docs/b.txt"));
}
