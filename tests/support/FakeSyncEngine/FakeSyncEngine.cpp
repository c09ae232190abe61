/*
 * Plays the sync engine on a pair of local endpoints: it answers JSON-RPC requests from an
 * in-memory JSON state and posts the notifications those requests cause. A request goes through
 * answer(), which records it, lets answerLocked() change the state, saves the state, and shortly
 * afterwards hands the notifications and any batches to two serial queues. With a runBatch option
 * a batch runs on its own queue and stores its result in the state; without one, scheduling a
 * batch just produces a successful report. The mutex guards the state, the recorded calls and the
 * batch bookkeeping, and methods ending in "Locked" expect the caller to hold it. Notifications
 * are posted with the mutex released.
 */
#include "tests/support/FakeSyncEngine/FakeSyncEngine.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "Common/IPC/Transport/DKIPCTransportProtocols.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCRequest.h"
#include "Common/IPC/Transport/ZMQ/DKIPCTransportZMQ.h"
#include "Platform/FileSystem/AtomicFile.h"
#include <algorithm>

namespace {

// Both names are relative to Options::stateFolder; without that folder neither file is read or
// written.
constexpr const char* kStateFileName = "state.json";
// Holds one JSON object a line and is only ever appended to, so it runs on across engines started
// on the same folder.
constexpr const char* kJournalFileName = "requests.jsonl";
// Item states of "path_status_update", by their two lowest bits.
constexpr int kItemTransferred = 2;
constexpr int kItemNotTransferred = 0;

// One frame of the engine's notification channel: the topic "DS", then the message.
class DSNotification final : public DKIPCTransportNotificationProtocol {
public:
    // The parentheses around params matter: with braces, nlohmann::json could take the value as a
    // one-element list and wrap it in an array.
    DSNotification(std::string method, nlohmann::json params) : m_method(std::move(method)), m_params(std::move(params)) {}
    Expected<std::string> rawData() const override
    {
        // For example, DS{"method":"drive_removed","params":{"drive_id":"d1"}}, with no separator
        // after the topic. Bytes that are not valid UTF-8, which file names can contain, are
        // replaced; the default handler would throw instead.
        return "DS" + nlohmann::json{{"method", m_method}, {"params", m_params}}.dump(-1, ' ', false,
                                                                                       nlohmann::json::error_handler_t::replace);
    }
    std::optional<std::string> name() const override { return m_method; }
    const nlohmann::json& params() const override { return m_params; }
    std::string topic() const override { return "DS"; }

private:
    std::string m_method;
    nlohmann::json m_params;
};

// The state a new engine starts from. drives() reads "drives" through a const reference, where a
// missing key is undefined behaviour, so that key has to exist from the start. The other records
// ("mirror", "skips", "recent", "batches", "held_batches") are made on first use.
nlohmann::json emptyState()
{
    return {{"drives", nlohmann::json::object()},       {"subscriptions", nlohmann::json::object()},
            {"connected_folders", nlohmann::json::object()}, {"settings", nlohmann::json::object()},
            {"sync_enabled", true},                         {"next_batch", 1}};
}

// Takes the strings of the "path" array and passes over other elements. Params of another shape
// give an empty list, so a malformed request changes no path rather than throwing.
std::vector<std::string> pathsOf(const nlohmann::json& params)
{
    std::vector<std::string> paths;
    if (params.is_object() && params.contains("path") && params["path"].is_array()) {
        for (const auto& path : params["path"])
            if (path.is_string())
                paths.push_back(path.get<std::string>());
    }
    return paths;
}

// An absent key, a value that is not a string, and params that are not an object give the same
// result: an empty string. Callers can't tell these cases from a value sent empty.
std::string stringOf(const nlohmann::json& params, const char* key)
{
    if (params.is_object() && params.contains(key) && params[key].is_string())
        return params[key].get<std::string>();
    return {};
}

// A path of the engine's (a cloud path below a drive's root) that stays below whatever folder it is
// joined to: relative, no "." or ".." component.
bool isSafeRelativePath(const std::string& path)
{
    if (path.empty())
        return false;
    // Only one leading slash is dropped: "/a/b" becomes "a/b" and passes, "//a" becomes "/a" and
    // is refused as absolute, and "/" becomes empty and is refused as well.
    std::filesystem::path relative = path.front() == '/' ? path.substr(1) : path;
    if (relative.empty() || relative.is_absolute())
        return false;
    // Compares whole components, so "a/../b" is refused while a file named "a..b" is accepted.
    for (const auto& part : relative)
        if (part == ".." || part == ".")
            return false;
    return true;
}

// Gives UTC in whole seconds, such as "2026-01-01T00:00:00Z". That is 20 characters and a
// terminator, which fits the buffer of 32.
std::string isoTime(std::chrono::system_clock::time_point time)
{
    auto seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Moves a skipped file (the engine's cloud path) from the drive's offline folder to the same path below its
// unsynced-content folder: never through a link, never over an existing file.
bool moveToUnsyncedContent(const nlohmann::json& drive, const std::string& path)
{
    auto offline = drive.value("offline_path", std::string());
    auto unsynced = drive.value("unsynced_content_location", std::string());
    // A drive without either location gets no move; joining the path to an empty folder would make
    // it relative to the working directory.
    if (offline.empty() || unsynced.empty() || !isSafeRelativePath(path))
        return false;
    std::filesystem::path relative = path.front() == '/' ? path.substr(1) : path;
    auto source = std::filesystem::path(offline) / relative;
    auto target = std::filesystem::path(unsynced) / relative;
    struct stat info {};
    // lstat looks at the entry itself, so a symbolic link at the end of the path is not a regular
    // file here and stays where it is, as does a folder.
    if (::lstat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    // Looks at the error code and not at the result of create_directories, which is also false
    // when the folders exist already. RENAME_NOREPLACE makes the check for an existing target and
    // the move one step. The rename also fails between file systems, and then the file stays in
    // the offline folder.
    return !error && ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
}

// The batch's skips with the time of each skip the engine already listed kept: a file still skipped for
// the same reason was skipped when it first was, so an idle folder's batches list the same skips and are
// not reported again (each report makes the application fetch the skips anew).
nlohmann::json keepingSkipTimes(nlohmann::json skips, const nlohmann::json& previous)
{
    if (!skips.is_array() || !previous.is_array())
        return skips;
    // Two skips are the same when these four members agree; one that is absent on both sides
    // compares as null and so agrees. skip_time is left out on purpose, as it is the value being
    // carried over.
    auto same = [](const nlohmann::json& a, const nlohmann::json& b) {
        for (const char* key : {"path", "skip_code", "location_id", "op_info"})
            if (a.value(key, nlohmann::json()) != b.value(key, nlohmann::json()))
                return false;
        return true;
    };
    for (auto& skip : skips) {
        if (!skip.is_object())
            continue;
        for (const auto& earlier : previous)
            if (earlier.is_object() && earlier.contains("skip_time") && same(skip, earlier)) {
                // A file skipped at 10:00 and again at 10:05 with the same code keeps 10:00. The
                // new list then equals the previous one, and runBatch() compares exactly these two
                // lists to decide whether there is something to report.
                skip["skip_time"] = earlier["skip_time"];
                break;
            }
    }
    return skips;
}

// The request as the journal keeps it: every secret value replaced.
nlohmann::json masked(nlohmann::json value)
{
    if (value.is_object()) {
        for (auto& [key, member] : value.items()) {
            if ((key == "oauth_token" || key == "passwd") && member.is_string())
                member = FakeSyncEngine::kMaskedSecret;
            else
                member = masked(member);
        }
    } else if (value.is_array()) {
        for (auto& element : value)
            element = masked(element);
    }
    return value;
}

}  // namespace

// Sets just the two endpoints, as sockets inside the folder; the other options keep their
// defaults.
std::unique_ptr<FakeSyncEngine> FakeSyncEngine::start(const std::filesystem::path& folder)
{
    Options options;
    options.apiEndpoint = "ipc://" + (folder / "sync-api").string();
    options.notifyEndpoint = "ipc://" + (folder / "sync-notify").string();
    return start(std::move(options));
}

std::unique_ptr<FakeSyncEngine> FakeSyncEngine::start(Options options)
{
    std::unique_ptr<FakeSyncEngine> engine(new FakeSyncEngine());
    engine->m_options = std::move(options);
    engine->m_state = emptyState();
    if (engine->m_options.stateFolder) {
        if (auto text = readWholeFile(*engine->m_options.stateFolder / kStateFileName)) {
            // Parses without exceptions: text that is not JSON gives a discarded value, which is
            // not an object, so the engine then starts from the empty state.
            auto stored = nlohmann::json::parse(*text, nullptr, false);
            // The update replaces whole top-level members and leaves the rest at their defaults. A
            // file holding just {"next_batch": 7} gives batch number 7 next, with sync enabled and
            // no drives.
            if (stored.is_object())
                engine->m_state.update(stored);
        }
    }
    engine->m_publishQueue = DispatchQueue::createSerial("test.fake-sync-engine.notifications");
    // One serial queue serves all drives, so two batches never run at the same time, and the
    // destructor can wait for the one under way by queueing an empty block.
    engine->m_batchQueue = DispatchQueue::createSerial("test.fake-sync-engine.batches");
    engine->m_transport = DKIPCTransportZMQ::create(
        DispatchQueue::createSerial("test.fake-sync-engine.callbacks"),
        DKIPCTransportConfiguration::configuration(engine->m_options.apiEndpoint, engine->m_options.notifyEndpoint,
                                                   DKIPCTransportConfiguration::server),
        DKIPCTransportJSONRPCRequest::requestClass(), DKIPCTransportGenericNotification::notificationClass());
    auto* self = engine.get();
    // Set before run(), so that no request can arrive without a handler. The block holds a plain
    // pointer to the engine, which is why the destructor ends the transport before the members go.
    engine->m_transport->listenForIncomingDataWithBlock(
        [self](const nlohmann::json& request) { return self->answer(request); });
    // On failure the unique_ptr destroys the half-started engine through the normal destructor,
    // and the caller gets null.
    if (!engine->m_transport->run())
        return nullptr;
    return engine;
}

// The order matters. The stop flag is set first, under the mutex, so that workers held in answer()
// wake and batches still waiting return at once. Then the queues are drained while the transport
// exists, because both of them post through it.
FakeSyncEngine::~FakeSyncEngine()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_batchQueue)
        m_batchQueue->sync([] {});  // a batch under way ends (the waiting ones see the stop)
    if (m_publishQueue)
        m_publishQueue->sync([] {});  // notifications under way go out first
    m_transport.reset();  // joins the workers, which no longer wait
}

DKIPCTransportConfiguration FakeSyncEngine::clientConfiguration() const
{
    return DKIPCTransportConfiguration::configuration(m_options.apiEndpoint, m_options.notifyEndpoint,
                                                      DKIPCTransportConfiguration::client);
}

// Replaces the statistics set earlier for the drive. They live outside m_state, so they are not
// saved; until they are set, "stats" is refused for the drive.
void FakeSyncEngine::setStats(const std::string& driveId, nlohmann::json statistics)
{
    std::lock_guard lock(m_mutex);
    m_stats[driveId] = std::move(statistics);
}

// Later requests for this drive are still recorded and journaled, but each one then holds its
// worker until the engine is destroyed.
void FakeSyncEngine::setUnanswered(const std::string& driveId)
{
    std::lock_guard lock(m_mutex);
    m_unanswered.insert(driveId);
}

// Leaves a known drive untouched, so the parameters and the started flag it has are not lost. A
// drive added here has no started flag, so syncStartedDrives() passes over it until "start_sync"
// comes.
void FakeSyncEngine::addDrive(const std::string& driveId)
{
    std::lock_guard lock(m_mutex);
    if (!m_state["drives"].contains(driveId))
        m_state["drives"][driveId] = {{"drive_id", driveId}};
}

// Takes no lock; it is called after m_mutex is released. The result of posting is ignored, and a
// notification that could not go out is not tried again.
void FakeSyncEngine::publish(const std::string& method, nlohmann::json params)
{
    DSNotification notification(method, std::move(params));
    (void)m_transport->postNotification(notification);
}

std::set<std::string> FakeSyncEngine::drives() const
{
    std::lock_guard lock(m_mutex);
    std::set<std::string> ids;
    for (const auto& [id, drive] : m_state["drives"].items())
        ids.insert(id);
    return ids;
}

// Returns a copy, so the caller can look through it while requests and batches go on changing the
// state.
nlohmann::json FakeSyncEngine::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

std::vector<FakeSyncEngine::Call> FakeSyncEngine::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

// calls() returns a copy made under the lock, so its elements can be moved out without touching
// the engine's record.
std::vector<FakeSyncEngine::Call> FakeSyncEngine::callsOf(const std::string& method) const
{
    std::vector<Call> found;
    for (auto& call : calls()) {
        if (call.method == method)
            found.push_back(std::move(call));
    }
    return found;
}

// done runs with m_mutex held, first at once and then at each wake-up, so it must judge by the
// list it is given: calling state() or calls() from it would lock the mutex a second time. On a
// timeout the result is what done says at that moment.
bool FakeSyncEngine::waitFor(const std::function<bool(const std::vector<Call>&)>& done, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return done(m_calls); });
}

bool FakeSyncEngine::terminateRequested() const
{
    std::lock_guard lock(m_mutex);
    return m_terminateRequested;
}

// Schedules with reportAlways false, so an idle drive's batch sends nothing. Without a runBatch
// option the report that scheduling produces lands in the local list and is dropped, which makes
// the call silent.
void FakeSyncEngine::syncStartedDrives()
{
    std::vector<std::pair<std::string, nlohmann::json>> none;
    std::vector<PendingBatch> batches;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [id, drive] : m_state["drives"].items())
            if (drive.is_object() && drive.value("started", false))
                scheduleBatchLocked(id, false, none);
        // Whoever schedules takes the pending list within the same lock, so it is empty whenever
        // the mutex is free and no caller starts another's batches.
        batches.swap(m_pendingBatches);
    }
    for (const auto& batch : batches)
        m_batchQueue->async([this, batch] { runBatch(batch.driveId, batch.batchId, batch.reportAlways); });
}

void FakeSyncEngine::scheduleBatchLocked(const std::string& driveId, bool reportAlways,
                                         std::vector<std::pair<std::string, nlohmann::json>>& notifications)
{
    // Tested before a number is taken, so a held batch uses up none. Only a batch that has to be
    // reported is held; one from syncStartedDrives() is simply dropped while sync is off. The
    // record has one entry a drive, so ten triggers leave one batch.
    if (!m_state.value("sync_enabled", true)) {
        if (reportAlways)
            m_state["held_batches"][driveId] = true;
        return;
    }
    // With nothing to transfer, the batch counts as finished at once. With next_batch at 1, the
    // report carries batch_id 1 and the state keeps 2. No entry goes into "batches", so
    // "get_batch_status" answers for it with its fixed success reply.
    if (!m_options.runBatch) {
        int batch = m_state.value("next_batch", 1);
        m_state["next_batch"] = batch + 1;
        auto subscribed = m_state["subscriptions"].contains(driveId) ? m_state["subscriptions"][driveId]
                                                                      : nlohmann::json::object();
        notifications.emplace_back("sync_status_update",
                                   nlohmann::json{{"drive_id", driveId},
                                                  {"batch_id", batch},
                                                  {"upload", {{"remaining", 0}, {"ongoing", nlohmann::json::array()}}},
                                                  {"download", {{"remaining", 0}, {"ongoing", nlohmann::json::array()}}},
                                                  {"path_info", {{"remaining_uploads", 0}, {"remaining_downloads", 0}}},
                                                  {"end_of_sync_message", {{"status", "success"}, {"subscribed_paths", subscribed}}}});
        return;
    }
    // The stop flag comes first, so nothing is inserted once the engine is ending. A failed insert
    // means that a batch of this drive has not begun yet; it will read the state when it does.
    if (m_stopping || !m_scheduledBatches.insert(driveId).second)
        return;  // one waiting batch a drive covers every change made before it runs
    int batch = m_state.value("next_batch", 1);
    m_state["next_batch"] = batch + 1;
    // After the reply and the notifications of the request that caused it (answer() hands it on).
    m_pendingBatches.push_back({driveId, batch, reportAlways});
}

void FakeSyncEngine::runBatch(const std::string& driveId, int batchId, bool reportAlways)
{
    nlohmann::json drive, subscriptions, connected, mirror, previousSkips;
    {
        std::lock_guard lock(m_mutex);
        // Cleared under the same lock in which the inputs are copied. A change made after this
        // point is not in the copies, but it can schedule a new batch; clearing later would lose
        // such a change.
        m_scheduledBatches.erase(driveId);
        if (m_stopping)
            return;
        if (!m_state.value("sync_enabled", true)) {
            // Switched off after it was scheduled: it waits for sync to be on again.
            if (reportAlways)
                m_state["held_batches"][driveId] = true;
            return;
        }
        // A drive the engine does not know has nothing to transfer; its batch is still reported.
        drive = m_state["drives"].contains(driveId) ? m_state["drives"][driveId] : nlohmann::json::object();
        // Works on copies from here on, because the mutex is released while the batch runs.
        // Requests are answered meanwhile, and what they change is left to the batch they
        // schedule.
        subscriptions = m_state["subscriptions"].contains(driveId) ? m_state["subscriptions"][driveId] : nlohmann::json::object();
        connected = m_state["connected_folders"].contains(driveId) ? m_state["connected_folders"][driveId]
                                                                    : nlohmann::json::object();
        mirror = m_state["mirror"].contains(driveId) ? m_state["mirror"][driveId] : nlohmann::json::object();
        previousSkips = m_state["skips"].contains(driveId) ? m_state["skips"][driveId] : nlohmann::json::array();
    }
    auto started = std::chrono::system_clock::now();
    // Can take as long as the transfers do, so it must run without the mutex. mirror goes in as
    // the last batch left it and is stored back below as the callback leaves it.
    auto result = m_options.runBatch(driveId, drive, subscriptions, connected, mirror);
    auto ended = std::chrono::system_clock::now();
    auto uploaded = result.value("uploaded", nlohmann::json::array());
    auto downloaded = result.value("downloaded", nlohmann::json::array());
    auto skips = keepingSkipTimes(result.value("skips", nlohmann::json::array()), previousSkips);
    auto status = result.value("status", std::string("success"));
    std::vector<std::pair<std::string, nlohmann::json>> notifications;
    {
        std::lock_guard lock(m_mutex);
        // An empty drive means it was unknown at the start, and that batch still gets its report.
        // A drive that was known and is gone now was removed while the batch ran; storing its
        // mirror and skips would bring back records for it.
        if (!drive.empty() && !m_state["drives"].contains(driveId))
            return;  // removed meanwhile
        m_state["mirror"][driveId] = mirror;
        m_state["skips"][driveId] = skips;
        auto& recent = m_state["recent"][driveId];
        if (!recent.is_array())
            recent = nlohmann::json::array();
        auto seconds = std::chrono::duration_cast<std::chrono::seconds>(ended.time_since_epoch()).count();
        for (const auto& path : uploaded)
            recent.push_back({{"path", path}, {"location_id", 0}, {"synctime", seconds}, {"op_info", 1}});
        for (const auto& path : downloaded)
            recent.push_back({{"path", path}, {"location_id", 0}, {"synctime", seconds}, {"op_info", 2}});
        constexpr size_t kRecentKept = 500;
        // Drops the oldest entries, which are at the front: 498 kept entries and 5 new ones make
        // 503, so the first 3 go.
        if (recent.size() > kRecentKept)
            recent.erase(recent.begin(), recent.end() - kRecentKept);
        // Keyed by the number as text, since JSON object keys are strings; "get_batch_status"
        // builds its key the same way.
        m_state["batches"][std::to_string(batchId)] = {{"batch_id", batchId},
                                                       {"status", status},
                                                       {"skips", static_cast<int64_t>(skips.size())},
                                                       {"start_time", isoTime(started)},
                                                       {"end_time", isoTime(ended)}};
        // A batch that moved nothing, succeeded and lists the same skips as before stays silent
        // unless a request asked for it. A status other than "success" is reported each time.
        bool changed = reportAlways || !uploaded.empty() || !downloaded.empty() || skips != previousSkips || status != "success";
        if (changed) {
            // The engine's item states by cloud path: 2 transferred, 0 not transferred (skipped).
            nlohmann::json statuses = nlohmann::json::object();
            for (const auto& list : {uploaded, downloaded})
                for (const auto& path : list)
                    statuses[path] = kItemTransferred;
            // Comes after the transfers, so a path that is in both lists ends as not transferred.
            for (const auto& skip : skips)
                statuses[skip.value("path", "")] = kItemNotTransferred;
            if (!statuses.empty())
                notifications.emplace_back("path_status_update", nlohmann::json{{"drive_id", driveId}, {"paths", statuses}});
            auto subscribed = m_state["subscriptions"].contains(driveId) ? m_state["subscriptions"][driveId]
                                                                          : nlohmann::json::object();
            notifications.emplace_back(
                "sync_status_update",
                nlohmann::json{{"drive_id", driveId},
                               {"batch_id", batchId},
                               {"upload", {{"remaining", 0}, {"ongoing", nlohmann::json::array()}}},
                               {"download", {{"remaining", 0}, {"ongoing", nlohmann::json::array()}}},
                               {"path_info", {{"remaining_uploads", 0}, {"remaining_downloads", 0}}},
                               {"end_of_sync_message", {{"status", status}, {"subscribed_paths", subscribed}}}});
        }
        // Saved before the notifications go out, so a client that reacts to one by asking for
        // skips or the batch status finds this batch's results.
        saveLocked();
    }
    for (const auto& [name, parameters] : notifications)
        publish(name, parameters);
}

// Replaces the file as a whole, so a reader never meets a half-written state. The drive records
// hold the parameters as the client sent them, hence the mode that lets only the owner read the
// file.
void FakeSyncEngine::saveLocked() const
{
    if (m_options.stateFolder)
        (void)writeFileAtomically(*m_options.stateFolder / kStateFileName, m_state.dump(), 0600);
}

void FakeSyncEngine::journalLocked(const std::string& method, const nlohmann::json& params) const
{
    if (!m_options.stateFolder)
        return;
    auto line = nlohmann::json{{"method", method}, {"params", masked(params)}}.dump(
                    -1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    auto path = *m_options.stateFolder / kJournalFileName;
    // Opened anew for each line and written with one call in append mode, so the line lands at the
    // end of the file. A journal that can't be opened is passed over, and the request is answered
    // all the same.
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return;
    (void)!::write(descriptor, line.data(), line.size());
    ::close(descriptor);
}

// Runs on a transport worker. The work is split into two locked parts so that the call is on
// record, and waitFor() has been woken, before the reply is held back or worked out.
std::optional<nlohmann::json> FakeSyncEngine::answer(const nlohmann::json& request)
{
    auto method = request.value("method", std::string());
    auto params = request.contains("params") ? request["params"] : nlohmann::json();
    auto driveId = stringOf(params, "drive_id");
    {
        std::unique_lock lock(m_mutex);
        m_calls.push_back({method, params});
        journalLocked(method, params);
        m_changed.notify_all();
        if (!driveId.empty() && m_unanswered.contains(driveId)) {
            // The wait releases the mutex, so other requests go on. Only the destructor ends it,
            // and the request then gets no reply.
            m_changed.wait(lock, [&] { return m_stopping; });
            return std::nullopt;
        }
    }
    // Called with the mutex free, so the hook can wait, or use methods that lock it, such as
    // state() or setStats(). The request is already in calls(), but its effect is not yet in the
    // state.
    if (m_options.beforeAnswer)
        m_options.beforeAnswer(method);
    std::vector<std::pair<std::string, nlohmann::json>> notifications;
    std::vector<PendingBatch> batches;
    nlohmann::json reply;
    {
        std::lock_guard lock(m_mutex);
        reply = answerLocked(method, params, driveId, notifications);
        // Taken in the same lock as the request's change, so these are just the batches this
        // request scheduled.
        batches.swap(m_pendingBatches);
        saveLocked();
    }
    if (!notifications.empty() || !batches.empty()) {
        // Shortly after the reply, which the worker sends once this returns; the batches it caused run
        // after its notifications went out, so theirs come later.
        m_publishQueue->after(std::chrono::milliseconds(20), [this, notifications = std::move(notifications),
                                                              batches = std::move(batches)] {
            for (const auto& [name, parameters] : notifications)
                publish(name, parameters);
            for (const auto& batch : batches)
                m_batchQueue->async([this, batch] { runBatch(batch.driveId, batch.batchId, batch.reportAlways); });
        });
    }
    return reply;
}

// Works out the reply and changes the state, but sends and runs nothing itself: notifications go
// into the caller's list and batches into m_pendingBatches, both to follow once the reply is on
// its way.
nlohmann::json FakeSyncEngine::answerLocked(const std::string& method, const nlohmann::json& params,
                                            const std::string& driveId,
                                            std::vector<std::pair<std::string, nlohmann::json>>& notifications)
{
    // These references stay valid while other members are added to the state further down, because
    // nlohmann::json keeps objects in a std::map, which does not move its elements.
    auto& drives = m_state["drives"];
    auto& subscriptions = m_state["subscriptions"];
    auto& connected = m_state["connected_folders"];
    auto ok = nlohmann::json::object();
    auto refusal = [](const std::string& message) { return nlohmann::json{{"error", {{"message", message}}}}; };
    auto subscribedPaths = [&] {
        return subscriptions.contains(driveId) ? subscriptions[driveId] : nlohmann::json::object();
    };
    // Asks for a report even when nothing changes, since the client that sent the request waits
    // for the end of its batch.
    auto endOfBatch = [&] { scheduleBatchLocked(driveId, true, notifications); };

    if (method == "ping") {
        auto known = nlohmann::json::object();
        for (const auto& [id, drive] : drives.items())
            known[id] = nlohmann::json::object();
        return {{"drives", known}};
    }
    // Merges key by key: an update with just a new token replaces the token and keeps the paths
    // and the started flag. An update for an unknown drive adds it.
    if (method == "add_drive" || method == "update_drive") {
        auto& drive = drives[driveId];
        if (!drive.is_object())
            drive = nlohmann::json::object();
        for (const auto& [key, value] : params.items())
            drive[key] = value;
        return ok;
    }
    // Schedules no batch. If one of this drive is under way, runBatch() finds the drive gone and
    // throws its result away.
    if (method == "remove_drive") {
        drives.erase(driveId);
        subscriptions.erase(driveId);
        connected.erase(driveId);
        notifications.emplace_back("drive_removed", nlohmann::json{{"drive_id", driveId}});
        return ok;
    }
    if (method == "stats") {
        if (auto found = m_stats.find(driveId); found != m_stats.end())
            return found->second;
        return refusal("Unknown drive");
    }
    if (method == "start_sync" || method == "stop_sync") {
        // The flag is kept only for a known drive, and just syncStartedDrives() reads it:
        // "trigger_sync" and changes to subscriptions still lead to a batch on a stopped drive.
        if (drives.contains(driveId))
            drives[driveId]["started"] = method == "start_sync";
        if (method == "start_sync")
            endOfBatch();
        return ok;
    }
    if (method == "trigger_sync") {
        endOfBatch();
        return ok;
    }
    // Subscribing to a path again replaces its entry, so paths excluded below it earlier are
    // included once more.
    if (method == "subscribe_path") {
        for (const auto& path : pathsOf(params))
            subscriptions[driveId][path] = {{"state", 0x2}, {"excluded_paths", nlohmann::json::array()}};
        notifications.emplace_back("subscription_changed", nlohmann::json{{"drive_id", driveId}, {"paths", pathsOf(params)}});
        endOfBatch();
        return ok;
    }
    if (method == "unsubscribe_path" || method == "unsubscribe_all") {
        if (method == "unsubscribe_all")
            subscriptions.erase(driveId);
        else if (subscriptions.contains(driveId))
            for (const auto& path : pathsOf(params))
                subscriptions[driveId].erase(path);
        notifications.emplace_back("subscription_changed", nlohmann::json{{"drive_id", driveId}, {"paths", pathsOf(params)}});
        endOfBatch();  // which takes the local copies away
        return ok;
    }
    if (method == "include_path" || method == "exclude_path") {
        for (const auto& path : pathsOf(params)) {
            if (!subscriptions.contains(driveId))
                continue;
            for (auto& [root, details] : subscriptions[driveId].items()) {
                if (!path.starts_with(root))
                    continue;
                auto& excluded = details["excluded_paths"];
                // Removing the path first serves both methods: for "include_path" that is the
                // whole change, and for "exclude_path" it prevents a duplicate. Excluding
                // "/Photos/Raw" twice below "/Photos" leaves one entry.
                excluded.erase(std::remove(excluded.begin(), excluded.end(), path), excluded.end());
                if (method == "exclude_path")
                    excluded.push_back(path);
            }
        }
        notifications.emplace_back("exclusion_changed", nlohmann::json{{"drive_id", driveId}, {"paths", pathsOf(params)}});
        endOfBatch();
        return ok;
    }
    if (method == "get_subscribed_paths")
        return {{"subscribed_paths", subscribedPaths()}};
    if (method == "notify_path_status") {
        notifications.emplace_back("path_status_update",
                                   nlohmann::json{{"drive_id", driveId},
                                                  {"paths", nlohmann::json{{stringOf(params, "path"), kItemTransferred}}}});
        return ok;
    }
    if (method == "register_connected_folder") {
        auto cloudPath = stringOf(params, "cloud_path");
        auto localPath = stringOf(params, "local_path");
        // A local folder can belong to one cloud folder of the drive only, so a second
        // registration is refused and changes nothing. Registering a known cloud path with a new
        // local path replaces the old one.
        if (connected.contains(driveId)) {
            for (const auto& [cloud, folder] : connected[driveId].items())
                if (folder.value("local_path", "") == localPath)
                    return refusal("The local folder is connected already");
        }
        connected[driveId][cloudPath] = {{"local_path", localPath}};
        notifications.emplace_back("connected_folder_registered",
                                   nlohmann::json{{"drive_id", driveId}, {"local_path", localPath}, {"cloud_path", cloudPath}});
        endOfBatch();
        return ok;
    }
    if (method == "unregister_connected_folder") {
        auto localPath = stringOf(params, "local_path");
        if (connected.contains(driveId)) {
            for (const auto& [cloud, folder] : connected[driveId].items()) {
                if (folder.value("local_path", "") != localPath)
                    continue;
                // Made before the erase, since cloud refers to the key of the entry about to go.
                // The return after it matters too: the loop can't go on from an erased entry.
                notifications.emplace_back("connected_folder_unregistered",
                                           nlohmann::json{{"drive_id", driveId}, {"local_path", localPath}, {"cloud_path", cloud}});
                connected[driveId].erase(cloud);
                return ok;
            }
        }
        return refusal("The local folder is not connected");
    }
    if (method == "get_connected_folders")
        return connected.contains(driveId) ? connected[driveId] : nlohmann::json::object();
    if (method == "get_recent_paths" || method == "get_skipped_paths") {
        // {"<drive id>": [entries]}, newest last; a limit keeps the newest.
        const auto& kept = m_state[method == "get_recent_paths" ? "recent" : "skips"];
        auto entries = kept.contains(driveId) ? kept[driveId] : nlohmann::json::array();
        // A missing limit counts as -1, which means no limit. With 5 entries, a limit of 2 leaves
        // the last 2, and a limit of 0 leaves none.
        auto limit = params.is_object() ? params.value("limit", int64_t(-1)) : int64_t(-1);
        if (limit >= 0 && entries.size() > static_cast<size_t>(limit))
            entries.erase(entries.begin(), entries.end() - limit);
        return {{driveId, entries}};
    }
    if (method == "ignore_skip") {
        auto paths = params.is_object() && params.contains("paths") ? params["paths"] : nlohmann::json::array();
        auto& skips = m_state["skips"][driveId];
        if (!skips.is_array())
            skips = nlohmann::json::array();
        nlohmann::json ignored = nlohmann::json::array();
        for (const auto& entry : paths) {
            // Entries may be plain paths or objects with a "path" member.
            auto path = entry.is_string() ? entry.get<std::string>() : stringOf(entry, "path");
            for (auto it = skips.begin(); it != skips.end(); ++it) {
                if (it->value("path", "") != path)
                    continue;
                skips.erase(it);
                // Only paths that were in the skip list are reported as ignored, and they are
                // reported whether or not the file could be moved.
                ignored.push_back(path);
                // The skipped file leaves the drive's offline folder for its unsynced-content folder.
                if (drives.contains(driveId) && m_options.runBatch)
                    (void)moveToUnsyncedContent(drives[driveId], path);
                break;
            }
        }
        notifications.emplace_back("paths_ignored", nlohmann::json{{"drive_id", driveId}, {"paths", ignored}});
        return ok;
    }
    if (method == "get_batch_status") {
        auto batch = params.is_object() && params.contains("batch_id") ? params["batch_id"] : nlohmann::json(0);
        // An id that is not an integer gives an empty key, which no batch has, so it gets the
        // fixed answer below, as an unknown number does.
        auto key = batch.is_number_integer() ? std::to_string(batch.get<int64_t>()) : std::string();
        if (m_state["batches"].contains(key))
            return m_state["batches"][key];
        return {{"batch_id", batch}, {"status", "success"}, {"skips", 0},
                {"start_time", "2026-01-01T00:00:00Z"}, {"end_time", "2026-01-01T00:00:01Z"}};
    }
    if (method == "update_settings") {
        m_state["settings"] = params;
        return ok;
    }
    if (method == "enable_sync" || method == "disable_sync") {
        // Set before the held batches are scheduled: scheduleBatchLocked() reads this flag and
        // would otherwise hold them again.
        m_state["sync_enabled"] = method == "enable_sync";
        if (method == "enable_sync") {
            // The batches held while sync was off run now.
            auto held = m_state["held_batches"];
            m_state.erase("held_batches");
            if (held.is_object())
                for (const auto& [id, ignored] : held.items())
                    scheduleBatchLocked(id, true, notifications);
        }
        return ok;
    }
    if (method == "terminate") {
        // Only notes the request and wakes waitFor(); the engine goes on answering until its
        // owner, who can ask terminateRequested(), destroys it.
        m_terminateRequested = true;
        m_changed.notify_all();
        return ok;
    }
    return ok;  // "perform_network_diagnostics", "prepare_logs" and what else comes: acknowledged
}
