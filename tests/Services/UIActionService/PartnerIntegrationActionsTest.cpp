// The partner-integration side of the UI-action service against the fake cloud through the real backend:
// the permission metadata of selected items (one listing per folder, its cache), the definitions of each
// user turned into a filter (kept in "UIAction.plist"), the partner actions of a selection with their
// co-editing state, the invocation of one, and the co-editing action.
#include <fstream>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

#include "Common/Cache/DKCacheTimeBasedExpirationPolicy.h"
#include "Common/Unicode/Unicode.h"
#include "Services/UIActionService/Handlers/DKUIActionCallParameters.h"
#include "Services/UIActionService/Integrations/ContextMenuCollaborationItem.h"
#include "Services/UIActionService/Permissions/DKFileSystemItemDescription.h"
#include "tests/Services/UIActionService/UIActionTestSupport.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace uiactiontest;

// Word co-edits .docx up to 100 KiB (the default co-editing choice), Docs co-edits .docx with a higher
// priority, and a folder action takes any selection of folders.
const nlohmann::json kDefinitions = {
    {"context_menu",
     {{{"appId", "mswopi"}, {"id", "wordEdit"}, {"text", "Edit in Word"}, {"extensions", {"docx"}},
       {"permissions", {"owner", "full", "editor"}}, {"collaboration", true}, {"collaborationDefault", true},
       {"limitations", {{"sizeKB", 100}}}},
      {{"appId", "gdocs"}, {"id", "docsEdit"}, {"text", "Edit in Docs"}, {"extensions", {"docx"}},
       {"permissions", {"owner", "full", "editor"}}, {"collaboration", true}, {"collaborationPriority", 5}, {"editorName", "Docs"}},
      {{"appId", "sharer"}, {"id", "folderShare"}, {"text", "Share folders"}, {"folders", true}, {"multiSelect", true}}}}};

// Answers every lock query with the lock it is given; records the paths asked.
class Locks final : public OVLockStatusFetcher {
public:
    // The path and the answer are handled under the mutex, but the completion runs later with the
    // mutex released, so it may call back into this object. It gets a copy of the lock taken at
    // the time of the query.
    void fetchFileLockFor(const Drive&, const std::string& path, Completion completion) override
    {
        std::optional<OVRemoteFileLock> answer;
        {
            std::lock_guard guard(m_mutex);
            m_paths.push_back(path);
            answer = lock;
        }
        // The lock-status service answers on a queue of its own.
        DispatchQueue::global()->async([completion, answer] { completion(answer, std::nullopt); });
    }
    // Returns a copy, since queries from the service's threads may add paths while the test looks
    // at them.
    std::vector<std::string> paths() const
    {
        std::lock_guard guard(m_mutex);
        return m_paths;
    }
    // Left empty, it answers queries with no lock, which is the state the tests start from. It is
    // written without the mutex, hence the need to set it first.
    std::optional<OVRemoteFileLock> lock;  // set before the calls

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_paths;
};

// Records the dialogs and sessions of the co-editing action.
class Collaboration final : public CollaborationPresenting {
public:
    // Neither restore call finds anything to bring back, so the co-editing tests get as far as the
    // calls that are recorded below.
    bool restoreDialog(const std::string&) override { return false; }
    bool restoreSession(const std::string&) override { return false; }
    void showCollaborationDialog(CollaborationDialogViewModel, Confirm, Answer) override {}
    // Leaves no line and does not call its answer, so a flow that stops at this dialog shows up in
    // a test only as a missing session line.
    void showDialog(const std::string&, const std::string&, const std::string&, const std::string&, Answer, const std::string&,
                    std::optional<Answer>) override
    {
    }
    // The limit is written as it is passed, in bytes: Word's 100 KB appears as 102400. A missing
    // provider name is written as "-".
    void showFileTooBigDialog(const std::string& localPath, const std::optional<OVFileLockOwner>&, const std::optional<std::string>&,
                              const std::optional<std::string>& providerName, std::int64_t limit, bool fromContextMenu,
                              std::function<void()>) override
    {
        add("too big " + localPath + " " + std::to_string(limit) + " " + providerName.value_or("-") +
            (fromContextMenu ? " menu" : ""));
    }
    void postNotification(const std::string&, const std::string&) override {}
    // The lock's owner is not part of the general item, so the cast looks for the context-menu
    // kind. The owner part is left out when the cast fails or no owner is known, and a line then
    // ends with the integration id.
    void startSession(std::shared_ptr<const CollaborationItem> item, std::optional<DesktopApplication>) override
    {
        auto menuItem = std::dynamic_pointer_cast<const ContextMenuCollaborationItem>(item);
        add("session " + item->localPath() + " " + item->remotePath() + " " + item->appId() + " " + item->integrationId() +
            (menuItem && menuItem->lockOwner() ? " owner " + menuItem->lockOwner()->id : ""));
    }
    // Gives the lines recorded so far. Sessions start on another queue, so tests read them through
    // collaborationLines(), which waits for that queue first.
    std::vector<std::string> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    // Takes the mutex itself. std::mutex is not recursive, so a caller must not already hold it.
    void add(std::string line)
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// GoogleTest builds a new fixture for each test, so folders, cloud, drives, locks and recorded
// lines are not carried from one test to the next.
class PartnerIntegrationActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto root = m_folder.path() / "cloud";
        std::filesystem::create_directories(root / "Docs" / "Plans");
        std::filesystem::create_directories(root / "Other");
        std::ofstream(root / "Docs" / "plan.docx") << "plan";
        std::ofstream(root / "Docs" / "notes.docx") << "notes";
        // 200 KiB is 204800 bytes, twice Word's limit of 102400, while the other documents hold
        // only a few bytes.
        std::ofstream(root / "Docs" / "big.docx") << std::string(200 * 1024, 'x');
        std::ofstream(root / "Other" / "b.docx") << "b";
        auto cloud = fakecloud::FakeCloud::start(fakecloud::Options{root});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with an
        // empty m_cloud.
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        // The definitions belong to user "7", which must match the user id 7 that ends the
        // arguments of the drive below. With another id the drive would get no integrations.
        m_cloud->setPartnerIntegrations("7", kDefinitions);
        m_drive = Drive::make("Demo", "drive-1", (m_folder.path() / "mnt").string(), "/off/Demo", "jo", "cloud.example", "",
                              "device", "/", 7);
        // Only drive-1 goes into drives, while all three are configured. A request for drive-2 is
        // therefore refused, although drive-2 still takes part when definitions are handed out to
        // configured drives.
        m_drives->drives.push_back(m_drive);
        // Two more configured drives: another of the same user and domain, and one of another user.
        m_sibling = Drive::make("Demo 2", "drive-2", "/mnt/Demo2", "/off/Demo2", "jo", "cloud.example", "", "device", "/", 7);
        // Same domain but user 8, so the definitions of user 7 must not reach it.
        m_stranger = Drive::make("Other", "drive-3", "/mnt/Other", "/off/Other", "al", "cloud.example", "", "device", "/", 8);
        m_drives->configured = {m_drive, m_sibling, m_stranger};
        // Needs the address of the running cloud, so it has to come after the start above.
        m_backends = std::make_shared<Backends>(m_cloud->baseURL());
    }

    // The service over the fake cloud; `storageName` is its "UIAction.plist".
    std::shared_ptr<DKUIActionService> makeService(const std::string& storageName = "UIAction.plist")
    {
        // Services made with the same storage name read the same stored definitions, which lets a
        // second service begin with what the first one saved. Another name gives a service with
        // nothing stored.
        DKUIActionServiceFactory::Parts parts;
        parts.service.requester = DKUIActionsRequester::create(m_backends, m_monitor);
        parts.service.drivesSource = m_drives;
        // One object serves as presenter and as pasteboard, so clipboard texts, notifications and
        // opened pages end up in one list whose order can be checked.
        parts.service.presenter = m_presenter;
        parts.service.pasteboard = m_presenter;
        parts.service.logger = std::make_shared<Logger>(Logger::Backends{m_log});
        parts.service.permissionsFetcher = DKPermissionsFetcher::permissionsFetcherWithBackendProvider(m_backends);
        parts.service.partnerIntegrationsFetcher = std::make_shared<DKPartnerIntegrationsFetcher>(m_backends);
        parts.service.dataStorage =
            DKDataStorage::storageWithStoragePath(m_folder.path() / storageName, KeyedArchiveClasses{});
        parts.lockStatusFetcher = m_locks;
        parts.collaboration = m_collaboration;
        // The queue is the fixture's own so that a test can wait for the sessions started on it.
        parts.sessionQueue = m_sessionQueue;
        return DKUIActionServiceFactory::uiActionService(std::move(parts));
    }
    // Starts the service and waits for its first filter.
    std::shared_ptr<DKUIActionService> startedService()
    {
        // The definitions are fetched in the background after start(). Without the wait a test
        // could load a selection before any filter exists and see no actions. EXPECT is used
        // because an ASSERT cannot stand in a function that returns a value.
        auto service = makeService();
        EXPECT_TRUE(service->start());
        EXPECT_TRUE(waitFor([&] { return service->integrationsFilterForDrive("drive-1") != nullptr; }, kTimeout));
        return service;
    }
    // An empty result stands for a refused call. The error text is dropped, so tests check only
    // whether a call was refused and not why.
    static std::optional<nlohmann::json> call(DKUIActionService& service, const std::string& method, const nlohmann::json& params)
    {
        std::optional<Error> error;
        return service.didReceiveCall(method, params, error);
    }
    // Apart from returning the entries, this makes the paths the current selection of drive-1. The
    // invocation and co-editing calls name no files and work on that selection, so the latest load
    // decides what they act on.
    static nlohmann::json load(DKUIActionService& service, const std::vector<std::string>& paths)
    {
        auto reply = call(service, "uiaction_load_integration_actions", {{"driveId", "drive-1"}, {"selectedItems", paths}});
        EXPECT_TRUE(reply.has_value());
        return reply ? (*reply)["partnerIntegrationActions"] : nlohmann::json();
    }
    std::vector<std::string> collaborationLines() const
    {
        // On a serial queue an empty block passed to sync() runs after everything queued before
        // it, so sessions already queued have been recorded when it returns.
        m_sessionQueue->sync([] {});  // sessions start there
        return m_collaboration->lines();
    }

    // Declared first and so destroyed last, after the cloud that serves its files from this
    // folder.
    TemporaryFolder m_folder;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::shared_ptr<Drive> m_drive;
    std::shared_ptr<Drive> m_sibling;
    std::shared_ptr<Drive> m_stranger;
    std::shared_ptr<Backends> m_backends;
    std::shared_ptr<Monitor> m_monitor = std::make_shared<Monitor>();
    std::shared_ptr<Presenter> m_presenter = std::make_shared<Presenter>();
    std::shared_ptr<Drives> m_drives = std::make_shared<Drives>();
    std::shared_ptr<Locks> m_locks = std::make_shared<Locks>();
    std::shared_ptr<Collaboration> m_collaboration = std::make_shared<Collaboration>();
    // It has to be serial: the wait in collaborationLines() relies on blocks finishing in the
    // order they were queued.
    DispatchQueuePtr m_sessionQueue = DispatchQueue::createSerial("com.orvane.test.sessions");
    std::shared_ptr<RecordingLogBackend> m_log = std::make_shared<RecordingLogBackend>();
};

TEST_F(PartnerIntegrationActionsTest, PermissionsListEachFolderOnceAndAnswerFromTheCacheUntilItExpires)
{
    // The cache reads its time from this counter of seconds, so it expires only when a step moves
    // the counter and the test never has to sleep. It is shared because the policy keeps the
    // function that reads it.
    auto now = std::make_shared<std::atomic<std::int64_t>>(0);
    auto cache = std::make_shared<DKPermissionsFetcher::Cache>();
    using Policy = DKCacheTimeBasedExpirationPolicy<const DKPermissionsFetcher::FolderEntry>;
    // Reading an entry does not extend its life. Its age counts from the listing, however often it
    // has answered since.
    cache->setPolicy(Policy::policyWithExpireTime(std::chrono::duration<double>(DKPermissionsFetcher::kExpireTime),
                                                  Policy::ResetOnAccess::no, [now] {
                                                      return Policy::Clock::time_point(std::chrono::seconds(now->load()));
                                                  }));
    auto fetcher = std::make_shared<DKPermissionsFetcher>(m_backends, cache, DispatchQueue::createSerial("com.orvane.test.permissions"));
    m_cloud->setListingPermission("/Docs", "Editor");
    // Turns the fetch into a blocking call. The completion refers to a promise on this stack
    // frame, and get() keeps the frame alive until the answer has been set.
    auto ask = [&](std::vector<std::string> paths) {
        std::promise<DKPermissionsFetcher::Result> answer;
        fetcher->permissionsForPaths(paths, *m_drive, [&](DKPermissionsFetcher::Result result) { answer.set_value(std::move(result)); });
        auto future = answer.get_future();
        EXPECT_EQ(future.wait_for(kTimeout), std::future_status::ready);
        return future.get();
    };
    // Counts the requests since the cloud started, so the numbers in the table below are running
    // totals and not counts for each step.
    auto listings = [&](const char* folder) { return m_cloud->requestsTo(std::string("/api/v1/fs") + folder, "GET").size(); };

    struct Step {
        const char* what;
        std::vector<std::string> paths;
        std::int64_t secondsLater;
        size_t docsListings;   // of /Docs, in total
        size_t otherListings;  // of /Other, in total
        std::vector<std::string> folders;  // in the result
    };
    // Each step builds on the cache and clock left by the one before, so their order matters.
    // "/DOCS" and "/Docs" count as one folder. At second 5 the unknown child new.docx forces a
    // second listing; 11 seconds later the clock stands at 16, that listing has expired and a
    // third follows. The last step takes /Docs from the cache, lists /Other once, and leaves out
    // the folder that does not exist.
    const Step steps[] = {
        {"three files of one folder", {"/Docs/plan.docx", "/DOCS/notes.docx", "/Docs/big.docx"}, 0, 1, 0, {"/Docs"}},
        {"the same again: cached", {"/Docs/plan.docx", "/Docs/big.docx"}, 5, 1, 0, {"/Docs"}},
        {"a child the cache does not list", {"/Docs/new.docx"}, 0, 2, 0, {"/Docs"}},
        {"after the expiry", {"/Docs/plan.docx"}, 11, 3, 0, {"/Docs"}},
        {"two folders and a missing one", {"/Docs/plan.docx", "/Other/b.docx", "/Nowhere/x.docx"}, 0, 3, 1, {"/Docs", "/Other"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        *now += step.secondsLater;
        auto result = ask(step.paths);
        EXPECT_EQ(listings("/Docs"), step.docsListings);
        EXPECT_EQ(listings("/Other"), step.otherListings);
        std::vector<std::string> folders;
        for (const auto& [folder, entry] : result)
            folders.push_back(folder);
        EXPECT_EQ(folders, step.folders);
    }
    // The folder's own permission, or the owner's when the listing names none; ids and sizes per child.
    auto result = ask({"/Docs/plan.docx", "/Docs/Plans", "/Other/b.docx"});
    EXPECT_EQ(result["/Docs"]["permission"], "Editor");
    EXPECT_EQ(result["/Other"]["permission"], "Owner");
    // A subfolder is found among the children of its parent, under its full path.
    EXPECT_EQ(result["/Docs"]["children"]["/Docs/Plans"]["type"], "folder");
    EXPECT_EQ(result["/Docs"]["children"]["/Docs/big.docx"]["size"], 200 * 1024);
    EXPECT_NE(result["/Docs"]["children"]["/Docs/plan.docx"]["id"], "");

    // The clock has not moved and /Docs was just answered from the cache, so the rise from 3
    // listings to 4 comes from the clearing alone.
    fetcher->clearCache();
    ask({"/Docs/plan.docx"});
    EXPECT_EQ(listings("/Docs"), 4u);
}

TEST(PartnerIntegrationItemDescription, ListingEntriesAndPermissionTexts)
{
    // An "e" followed by the combining accent U+0301, which in UTF-8 is CC 81. It looks like the
    // single character "é" but differs from it byte by byte.
    const std::string decomposed = "/Docs/Cafe\xCC\x81.docx";
    auto entry = DKPermissionsFetcher::entryWithResponse(
        {{"files", {{{"path", decomposed}, {"group_id", "g1"}, {"size", 12}}, {{"name", "no path"}}, {{"path", "/Docs/x"}}}},
         {"folders", {{{"path", "/Docs/Sub"}, {"folder_id", "f1"}}}}});
    EXPECT_EQ(entry["permission"], "Owner");
    // Three of the four entries are kept: the one without a path has nothing to serve as its key
    // and is dropped.
    EXPECT_EQ(entry["children"].size(), 3u);
    // Children are keyed by the precomposed path, so a lookup with the decomposed spelling misses.
    // Code that looks up a child must bring its path into that form first.
    EXPECT_TRUE(entry["children"].contains(Unicode::precomposed(decomposed)));
    EXPECT_FALSE(entry["children"].contains(decomposed));
    // A missing group_id becomes an empty id, but a missing size adds no key at all, so a reader
    // must allow for its absence.
    EXPECT_EQ(entry["children"]["/Docs/x"], (nlohmann::json{{"id", ""}, {"type", "file"}}));
    EXPECT_EQ(entry["children"]["/Docs/Sub"], (nlohmann::json{{"id", "f1"}, {"type", "folder"}}));

    using partnerkit::FileSystemItemPermission;
    // The texts are matched with their case. An unknown one such as "RWD" counts as owner, and so
    // does "editor" in lower case, so a misspelt level grants the owner's actions.
    const std::pair<const char*, FileSystemItemPermission> permissions[] = {
        {"Owner", FileSystemItemPermission::owner}, {"Full", FileSystemItemPermission::full},
        {"Viewer", FileSystemItemPermission::viewer}, {"Editor", FileSystemItemPermission::editor},
        {"Nav", FileSystemItemPermission::nav}, {"RWD", FileSystemItemPermission::owner}, {"editor", FileSystemItemPermission::owner}};
    for (const auto& [text, level] : permissions)
        EXPECT_EQ(DKFileSystemItemDescription::permissionFromString(text), level) << text;
    // Types are matched by case as well, and whatever is not exactly "folder" is taken as a file.
    EXPECT_EQ(DKFileSystemItemDescription::typeFromString("Folder"), partnerkit::FileSystemItemType::file);
    EXPECT_EQ(DKFileSystemItemDescription::typeFromString("folder"), partnerkit::FileSystemItemType::folder);

    auto log = std::make_shared<RecordingLogBackend>();
    Logger logger(Logger::Backends{log});
    // The folder metadata is an empty object here. A permission that is missing altogether gives
    // viewer and a logged line, in contrast to an unknown text, which gives owner.
    auto item = DKFileSystemItemDescription::itemWithPath("/Docs/x", {{"id", "g9"}, {"type", "file"}, {"size", 5}}, nlohmann::json::object(), logger);
    EXPECT_EQ(item->permission(), FileSystemItemPermission::viewer);
    EXPECT_EQ(item->id(), "g9");
    EXPECT_EQ(item->size(), 5);
    // Flushed before the messages are read, so that the line has reached the recording backend.
    logger.flush();
    EXPECT_EQ(log->messages(), std::vector<std::string>{"Permission for item not found. Assuming Viewer."});
}

TEST_F(PartnerIntegrationActionsTest, SelectionsGetTheirPartnerActionsInMenuOrder)
{
    auto service = startedService();
    // Set before anything in /Other is listed, as the cached answer of an earlier listing would
    // hide the change.
    m_cloud->setListingPermission("/Other", "Viewer");
    struct Case {
        const char* what;
        std::vector<std::string> paths;
        // "entryActionId enabled default sizeLimitation", in order
        std::vector<std::string> entries;
    };
    // Puts an entry on one line. dump() keeps the JSON form of the limit, so no limit shows as a
    // pair of quotes and a limit as a bare number.
    auto describe = [](const nlohmann::json& entries) {
        std::vector<std::string> lines;
        for (const auto& entry : entries)
            lines.push_back(entry["entryActionId"].get<std::string>() + " " + (entry["enabled"].get<bool>() ? "on" : "off") + " " +
                            std::to_string(entry["collaborationDefault"].get<int>()) + " " + entry["sizeLimitation"].dump());
        return lines;
    };
    // The entry for Word stays enabled on the large file and only reports its limit of 100; the
    // size is enforced when co-editing is asked for. Viewer is in neither document action's list
    // of permissions, which leaves b.docx without entries. A path that no listing contains gives
    // an empty list and not an error.
    const Case cases[] = {
        // The default co-editing choice first, then by priority.
        {"one small document", {"/Docs/plan.docx"}, {"wordEdit on 1 \"\"", "docsEdit on 0 \"\""}},
        {"one document over Word's limit", {"/Docs/big.docx"}, {"wordEdit on 1 100", "docsEdit on 0 \"\""}},
        {"a document the user may only view", {"/Other/b.docx"}, {}},
        {"two folders", {"/Docs/Plans", "/Other"}, {"folderShare on 0 \"\""}},
        {"a path the cloud does not know", {"/Docs/gone.docx"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(load(*service, c.paths)), c.entries);
    }
    // Only the single documents with co-editing actions asked for their lock.
    EXPECT_EQ(m_locks->paths(), (std::vector<std::string>{"/Docs/plan.docx", "/Docs/big.docx"}));

    // The text sent to the menu is not the one defined: "Edit in Docs" arrives as "Co-edit in
    // Docs". Without a lock the owner is an empty object rather than null, and the missing icon
    // and tooltip are empty texts.
    auto entry = load(*service, {"/Docs/plan.docx"})[1];
    EXPECT_EQ(entry, (nlohmann::json{{"appId", "gdocs"}, {"entryActionId", "docsEdit"}, {"text", "Co-edit in Docs"},
                                     {"iconURL", ""}, {"tooltip", ""}, {"actionType", "unknown"}, {"collaboration", true},
                                     {"collaborationDefault", 0}, {"lockOwner", nlohmann::json::object()}, {"sizeLimitation", ""},
                                     {"collaborationProviderName", "Google"}, {"enabled", true}}))
        << entry.dump();

    // drive-2 is configured but is not among the drives of the source, so the call is refused
    // instead of being answered with an empty list.
    EXPECT_FALSE(call(*service, "uiaction_load_integration_actions", {{"driveId", "drive-2"}, {"selectedItems", {"/Docs/plan.docx"}}}));
}

TEST_F(PartnerIntegrationActionsTest, ADocumentBeingCoEditedOffersOnlyItsSessionsIntegration)
{
    // The lock names both the app and the integration of the running session. Those two decide
    // which entry stays usable.
    auto lock = OVRemoteFileLock::fromJson({{"owner", {{"id", "42"}, {"firstName", "Ann"}, {"lastName", "Lee"}}},
                                            {"collaboration", {{"appId", "gdocs"}, {"integrationIds", {"docsEdit"}}}}});
    ASSERT_TRUE(lock) << lock.error().message;
    // Set before the service exists, since its queries read the lock from other threads.
    m_locks->lock = *lock;
    auto service = startedService();
    auto entries = load(*service, {"/Docs/plan.docx"});
    // The other integration is not removed, only disabled. The session's own entry moves to the
    // front and takes over the default mark, although the definitions give that mark to wordEdit.
    ASSERT_EQ(entries.size(), 2u);
    const nlohmann::json owner{{"id", "42"}, {"firstName", "Ann"}, {"lastName", "Lee"}};
    EXPECT_EQ(entries[0]["entryActionId"], "docsEdit");
    EXPECT_EQ(entries[0]["enabled"], true);
    EXPECT_EQ(entries[0]["collaborationDefault"], 1);
    EXPECT_EQ(entries[0]["lockOwner"], owner);
    EXPECT_EQ(entries[1]["entryActionId"], "wordEdit");
    EXPECT_EQ(entries[1]["enabled"], false);
    EXPECT_EQ(entries[1]["collaborationDefault"], 0);
    // The disabled entry carries the owner too, so the menu can tell who holds the document.
    EXPECT_EQ(entries[1]["lockOwner"], owner);

    // Sent back, the session's entry starts co-editing with the lock's owner.
    EXPECT_EQ(call(*service, "uiaction_collaboration_action", {{"driveId", "drive-1"}, {"integrationAction", entries[0]}}),
              DKUIActionCallParameters::okReply());
    auto mount = m_drive->mountPoint;
    // The request named no file: the path comes from the selection loaded above. The drive starts
    // at "/", so the local path is the mount point followed by the whole cloud path.
    EXPECT_EQ(collaborationLines(), std::vector<std::string>{"session " + mount + "/Docs/plan.docx /Docs/plan.docx gdocs docsEdit owner 42"});
}

TEST_F(PartnerIntegrationActionsTest, APartnerActionIsInvokedForTheDrivesCurrentSelection)
{
    auto service = startedService();
    // Written by hand with few keys instead of being taken from a loaded entry, which shows that
    // an invocation does not need the rest of the entry.
    const nlohmann::json action{{"entryActionId", "folderShare"}, {"appId", "sharer"}, {"collaboration", false}};
    // Before any selection the integration gets no ids.
    EXPECT_EQ(call(*service, "uiaction_integration_action", {{"driveId", "drive-1"}, {"integrationAction", action}}),
              DKUIActionCallParameters::okReply());
    // Called for its effect on the current selection; the entries it returns are not used.
    load(*service, {"/Docs/plan.docx", "/Docs/Plans", "/Docs/notes.docx"});
    // The items keep the order of the paths: 0 and 2 are the documents and 1 is the folder. The
    // checks on the ids below rely on that.
    auto items = service->currentSelectedItems("drive-1");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(call(*service, "uiaction_integration_action", {{"driveId", "drive-1"}, {"integrationAction", action}}),
              DKUIActionCallParameters::okReply());
    // The reply does not wait for the partner call, so the test waits until both requests have
    // reached the cloud.
    ASSERT_TRUE(waitFor([&] { return m_cloud->partnerInvocations().size() == 2; }, kTimeout));
    auto invocations = m_cloud->partnerInvocations();
    EXPECT_EQ(invocations[0]["appId"], "sharer");
    EXPECT_EQ(invocations[0]["body"], (nlohmann::json{{"integrationId", "folderShare"}, {"files", nlohmann::json::array()},
                                                      {"folders", nlohmann::json::array()}}));
    // Files and folders are sent in separate lists, each in the order of selection. The whole
    // selection goes out, documents included, although the definition is for folders: the filter
    // applies when the entries are loaded and not here.
    EXPECT_EQ(invocations[1]["body"]["files"], (nlohmann::json{items[0]->id(), items[2]->id()}));
    EXPECT_EQ(invocations[1]["body"]["folders"], (nlohmann::json{items[1]->id()}));
    // The partner's page opens in the browser, once per invocation.
    ASSERT_TRUE(m_presenter->waitForLines(2));
    EXPECT_EQ(m_presenter->lines()[0], "open " + m_cloud->baseURL() + "/apps/sharer/open?integration=folderShare");

    // Each row lacks one thing the call needs: the entry's id, the app's id, a known drive, or the
    // action itself.
    const char* incomplete[] = {R"({"driveId": "drive-1", "integrationAction": {"appId": "sharer"}})",
                                R"({"driveId": "drive-1", "integrationAction": {"entryActionId": "folderShare"}})",
                                R"({"driveId": "drive-9", "integrationAction": {"entryActionId": "folderShare", "appId": "sharer"}})",
                                R"({"driveId": "drive-1"})"};
    for (const char* params : incomplete)
        EXPECT_FALSE(call(*service, "uiaction_integration_action", nlohmann::json::parse(params))) << params;
}

TEST_F(PartnerIntegrationActionsTest, CoEditingAFileOverTheLimitShowsTheDialogInstead)
{
    auto service = startedService();
    auto entries = load(*service, {"/Docs/big.docx"});
    ASSERT_EQ(entries.size(), 2u);
    // The limit travels to the menu in KB, as the number 100. The dialog below gets the same limit
    // as 100 * 1024 = 102400 bytes.
    ASSERT_EQ(entries[0]["sizeLimitation"], 100);
    auto mount = m_drive->mountPoint;
    // Showing the dialog counts as a refused call, so no reply comes back. The second entry has no
    // limit and starts a session for the same file of 204800 bytes.
    EXPECT_FALSE(call(*service, "uiaction_collaboration_action", {{"driveId", "drive-1"}, {"integrationAction", entries[0]}}));
    EXPECT_EQ(call(*service, "uiaction_collaboration_action", {{"driveId", "drive-1"}, {"integrationAction", entries[1]}}),
              DKUIActionCallParameters::okReply());
    // Both calls appear in one list, in the order they were made, and the refused one adds no
    // session line. There is no owner part because no lock was set.
    EXPECT_EQ(collaborationLines(), (std::vector<std::string>{"too big " + mount + "/Docs/big.docx 102400 Microsoft menu",
                                                             "session " + mount + "/Docs/big.docx /Docs/big.docx gdocs docsEdit"}));
}

TEST(PartnerIntegrationCollaborationItem, TheLocalPathLiesUnderTheMountPoint)
{
    struct Case {
        const char* startPath;
        const char* cloudPath;
        std::optional<std::string> local;
    };
    // The start path is taken off the cloud path and the rest is put under the mount point, with
    // doubled and trailing separators ignored. The match is by whole components, so "/Docs" does
    // not cover "/Docsier". Paths with "." or ".." are refused and not resolved, which keeps the
    // result from leaving the mount point. A relative path and the root itself have no local path
    // either.
    const Case cases[] = {
        {"/", "/Docs/a.docx", "/mnt/Demo/Docs/a.docx"},
        {"/Docs", "/Docs/a.docx", "/mnt/Demo/a.docx"},
        {"/Docs/", "/Docs//Sub/a.docx", "/mnt/Demo/Sub/a.docx"},
        {"/Docs", "/Other/a.docx", std::nullopt},
        {"/Docs", "/Docsier/a.docx", std::nullopt},
        {"/", "/Docs/../../etc/passwd", std::nullopt},
        {"/", "/Docs/./a.docx", std::nullopt},
        {"/", "/", std::nullopt},
        {"/", "Docs/a.docx", std::nullopt},
    };
    for (const auto& c : cases) {
        // The start path is given when a drive is made, so each row needs a drive of its own.
        auto drive = Drive::make("Demo", "d", "/mnt/Demo", "/off", "jo", "cloud.example", "", "device", c.startPath, 7);
        EXPECT_EQ(ContextMenuCollaborationItem::localPathForCloudPath(*drive, c.cloudPath), c.local) << c.startPath << " " << c.cloudPath;
    }
}

TEST_F(PartnerIntegrationActionsTest, StoredDefinitionsServeUntilTheCloudAnswersWithNewOnes)
{
    {
        // The inner block stops and releases the first service before another one opens the same
        // stored file.
        auto first = startedService();
        EXPECT_EQ(load(*first, {"/Docs/plan.docx"}).size(), 2u);
        ASSERT_TRUE(first->stop());
    }
    ASSERT_TRUE(std::filesystem::exists(m_folder.path() / "UIAction.plist"));
    // Answers that are no definitions leave the stored filter in place.
    struct Case {
        const char* what;
        int status;
        const char* body;
    };
    // Three ways of failing: an error status, valid JSON that is not an object, and a body that is
    // not JSON at all.
    const Case cases[] = {{"a refusal", 404, R"({"error": "no such user"})"}, {"a list", 200, "[]"}, {"not JSON", 200, "<html>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fault is used up by one request, so each row sets its own and none is left over for
        // the next.
        m_cloud->addFault({.method = "GET", .path = "/rest/public/2.0/workgroup_apps/users/7/apps", .status = c.status, .times = 1,
                           .body = c.body});
        // Taken before the service exists, so that the check below can show exactly one request
        // was made: a failed fetch is not tried again at once.
        auto before = m_cloud->requestsTo("/rest/public/2.0/workgroup_apps/users/7/apps").size();
        // This service is not started. The fetch is asked for directly, and whatever filter it has
        // comes from the stored file.
        auto service = makeService();
        service->loadIntegrationsForDrive(m_drive);
        // The load hands back no result here, so the log is the sign that the answer has arrived
        // and been turned down.
        ASSERT_TRUE(waitFor([&] { return m_log->text().find("Error fetching integrations") != std::string::npos; }, kTimeout))
            << m_log->text();
        EXPECT_EQ(m_cloud->requestsTo("/rest/public/2.0/workgroup_apps/users/7/apps").size(), before + 1);
        // Two entries, wordEdit and docsEdit, show that the stored filter is still in use after
        // the failure.
        EXPECT_EQ(load(*service, {"/Docs/plan.docx"}).size(), 2u);
        // Empties the log. Otherwise the next row would find this row's message and stop waiting
        // before its own answer had come.
        m_log->takeMessages();
    }
    // New definitions replace the filter of every configured drive of the same user and domain.
    m_cloud->setPartnerIntegrations("7", {{"context_menu", {kDefinitions["context_menu"][2]}}});
    // A new storage name means no stored definitions, so a filter that appears below can only come
    // from the cloud's answer.
    auto service = makeService("Fresh.plist");
    service->loadIntegrationsForDrive(m_drive);
    // The load was asked for drive-1 but the wait is for drive-2, which gets its filter only
    // because it shares the user and domain.
    ASSERT_TRUE(waitFor([&] { return service->integrationsFilterForDrive("drive-2") != nullptr; }, kTimeout));
    // This compares pointers: the two drives share one filter object and not two equal ones.
    EXPECT_EQ(service->integrationsFilterForDrive("drive-1"), service->integrationsFilterForDrive("drive-2"));
    EXPECT_EQ(service->integrationsFilterForDrive("drive-3"), nullptr);
    // Only the folder action is left in the definitions, so a document now gets no entries.
    EXPECT_EQ(load(*service, {"/Docs/plan.docx"}).size(), 0u);
    auto defined = service->integrationsForDrive(*m_sibling);
    ASSERT_TRUE(defined);
    ASSERT_EQ(defined->size(), 1u);
    EXPECT_EQ(defined->front().entryActionId(), "folderShare");
}

TEST_F(PartnerIntegrationActionsTest, TheDirectLinkNamesTheIdOfTheItemsListing)
{
    auto service = makeService();
    // Asks for the item first, because its id is assigned by the cloud and the expected link has
    // to contain it.
    auto items = service->fileSystemItemsForDrive(*m_drive, {"/Docs/plan.docx"});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(call(*service, "uiaction_copy_direct_link_action", {{"driveId", "drive-1"}, {"path", "/Docs/plan.docx"}, {"type", false}}),
              DKUIActionCallParameters::okReply());
    // A file that cannot be found is still answered with the ok reply. The failure reaches the
    // user only as a notification.
    EXPECT_EQ(call(*service, "uiaction_copy_direct_link_action", {{"driveId", "drive-1"}, {"path", "/Docs/gone.docx"}, {"type", false}}),
              DKUIActionCallParameters::okReply());
    // The file that exists gives two lines, the clipboard text and its notification, and the
    // missing one gives a single line.
    ASSERT_TRUE(m_presenter->waitForLines(3));
    auto lines = m_presenter->lines();
    EXPECT_EQ(lines[0], "clipboard https://cloud.example/navigate/file/" + items[0]->id());
    EXPECT_EQ(lines[1], "notify direct link");
    // rfind with position 0 matches only at the start, so this checks the beginning of the line
    // and leaves the rest of the text open.
    EXPECT_EQ(lines[2].rfind("notify direct link failed", 0), 0u) << lines[2];
}

}  // namespace
