/*
 * Collects removals made on the drive and sends them to the cloud in batches after a quiet
 * interval. A removal is journalled, marked in pathDeleteContainer and grouped by parent in
 * m_folderWiseDeleteDict; each new one restarts the timer, whose firing takes the whole dictionary
 * and has it run on the serial m_runQueue. Removals below a folder about to move go through
 * m_folderQueue at once. m_mutex guards the dictionary, the timer, m_ending and m_sending, which
 * holds the paths being sent; m_runEnded announces that paths have left it.
 */
#include "FileSystem/Volume/Deletes/DKOrvaneDeleteManager.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <tuple>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Unicode/Unicode.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "FileSystem/Volume/Deletes/DeletedFoldersContainer.h"
#include "FileSystem/Volume/VFS/PathComparator.h"

namespace {

// A 404 says that the item is already gone, which is what the deletion was to achieve, so it
// counts as success.
bool isDone(const CFSWebAPIResponse& response) { return !response.error || response.statusCode() == 404; }

const char* kindText(const FileSystemItem& item, const char* folder, const char* file)
{
    return item.type() == FileSystemItemType::folder ? folder : file;
}

}  // namespace

// The delegate, the web API, the path container and the downloaded-files provider are used without
// a null test and must be set; the journal, the subscribed paths, the dispatcher and the event
// factory may be missing. The timer has its own queue, so a long run does not hold up its firing.
DKOrvaneDeleteManager::DKOrvaneDeleteManager(Collaborators collaborators, std::chrono::milliseconds waitInterval)
    : m_collaborators(std::move(collaborators)),
      m_waitInterval(waitInterval),
      m_runQueue(DispatchQueue::createSerial("com.orvane.orvanedrivefs.deletemanager")),
      m_timerQueue(DispatchQueue::createSerial("com.orvane.orvanedrivefs.deletemanager.timer")),
      m_folderQueue(DispatchQueue::createConcurrent("com.orvane.orvanedrivefs.deletemanager.folders"))
{
}

// Does not send what is still scheduled; flush does that. With a journal such removals can be
// resumed by the next start, without one they are dropped. The order counts: a firing in progress
// may still queue a run, so the timer is cancelled first, and only then does the empty block wait
// behind that run on the serial queue.
DKOrvaneDeleteManager::~DKOrvaneDeleteManager()
{
    DispatchTimerPtr timer;
    {
        MutexLock lock(m_mutex);
        m_ending = true;  // a run that ends now starts no new wait
        timer = std::move(m_deleteTimer);
    }
    if (timer)
        timer->cancel();
    m_runQueue->sync([] {});
    // The sends of moving folders that outlived their calls.
    MutexLock lock(m_mutex);
    m_runEnded.wait(lock, [&]() NO_THREAD_SAFETY_ANALYSIS { return m_sending.empty(); });
}

Status DKOrvaneDeleteManager::scheduleDeleteFileSystemItem(const FileSystemItem& item)
{
    // Dated now, the moment of the removal: a listing drops the entry only for an item the cloud made
    // after it (made again). The item's own creation date may be earlier than the cloud's date of the
    // same version (a file known from its own upload carries its local modification date, or none),
    // and the batch then took the removed item as made again and never deleted it.
    const double removedAt = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    Scheduled scheduled{std::make_shared<const FileSystemItem>(item), removedAt, std::nullopt, false};
    // In the journal before the removal answers: a daemon that ends before the run still sends it.
    if (m_collaborators.pendingDeletes) {
        auto recorded = m_collaborators.pendingDeletes->add(item, removedAt);
        // Nothing is marked or scheduled yet, so a removal that cannot be recorded fails as a
        // whole and the caller gets the journal's error.
        if (!recorded) {
            DKLogError("[delete] recording the deletion failed",
                       (nlohmann::json{{"path", item.path()}, {"error", recorded.error().message}}));
            return makeUnexpected(recorded.error());
        }
        scheduled.journalId = *recorded;
    }
    DispatchTimerPtr previous;
    {
        MutexLock lock(m_mutex);
        // Marked before the item can reach a batch: performDelete takes an unmarked path for an
        // item made again and does not send it.
        m_collaborators.pathDeleteContainer->scheduleDeleteAtPath(item.path(), removedAt);
        DKLogInfo("[delete] scheduling deletion",
                  (nlohmann::json{{"path", item.path()}, {"type", static_cast<int>(item.type())}}));
        addLocked(std::move(scheduled));
        previous = throttleDeleteTimerLocked();
    }
    // Cancelling waits for a firing in progress, which takes m_mutex: never under the lock.
    if (previous)
        previous->cancel();
    return {};
}

// Schedules the journal's entries without recording them a second time. They keep their journal
// ids, which forget needs, and carry the flag that makes performDelete ask the cloud before it
// sends them. If the journal cannot be read, nothing is scheduled.
void DKOrvaneDeleteManager::resumePendingDeletes()
{
    if (!m_collaborators.pendingDeletes)
        return;
    auto entries = m_collaborators.pendingDeletes->pending();
    if (!entries) {
        DKLogError("[delete] reading the deletions of an earlier run failed", (nlohmann::json{{"error", entries.error().message}}));
        return;
    }
    if (entries->empty())
        return;
    DispatchTimerPtr previous;
    {
        MutexLock lock(m_mutex);
        for (auto& entry : *entries) {
            // Hidden again under the removal's own date until the run dealt with it.
            m_collaborators.pathDeleteContainer->scheduleDeleteAtPath(entry.item.path(), entry.removedAt);
            DKLogInfo("[delete] resuming a deletion of an earlier run",
                      (nlohmann::json{{"path", entry.item.path()}, {"type", static_cast<int>(entry.item.type())}}));
            // The item is moved from here, so the mark and the log entry above have to read it
            // first.
            addLocked({std::make_shared<const FileSystemItem>(std::move(entry.item)), entry.removedAt, entry.id, true});
        }
        previous = throttleDeleteTimerLocked();
    }
    if (previous)
        previous->cancel();
}

// The caller holds m_mutex. An item /a/b/c.txt goes to the files of the entry for /a/b. Folders
// and files are kept apart because performDelete handles a parent's folders before its files.
void DKOrvaneDeleteManager::addLocked(Scheduled scheduled)
{
    const auto& item = *scheduled.item;
    auto& entry = m_folderWiseDeleteDict[CloudPath::parent(item.path())];
    (item.type() == FileSystemItemType::folder ? entry.folders : entry.files).push_back(std::move(scheduled));
}

// Restarts the wait, so a batch leaves one interval after the last removal: with 500 ms and
// removals at 0, 300 and 600 ms it leaves at 1100 ms. The caller holds m_mutex, so the old timer
// is handed back instead of cancelled here, and the caller cancels it after unlocking.
DispatchTimerPtr DKOrvaneDeleteManager::throttleDeleteTimerLocked()
{
    auto previous = std::move(m_deleteTimer);
    m_deleteTimer = DispatchTimer::create(m_timerQueue, m_waitInterval, DispatchTimer::Repeat::once, [this] {
        auto batch = takeBatchForRun();
        // Happens when another timer that fired before its cancellation, a flush or a moving
        // folder has taken everything already.
        if (batch.empty())
            return;
        // The firing only hands the batch over. Whoever cancels the timer waits for the firing,
        // and would otherwise wait for the web requests as well.
        m_runQueue->async([this, batch = std::move(batch)]() mutable { run(std::move(batch)); });
    });
    m_deleteTimer->resume();
    return previous;
}

// Emptying the dictionary and entering the paths in m_sending share one lock, so
// sendScheduledDeletes cannot look in between and miss a removal that is in neither.
DKOrvaneDeleteManager::Batch DKOrvaneDeleteManager::takeBatchForRun()
{
    MutexLock lock(m_mutex);
    Batch batch;
    batch.swap(m_folderWiseDeleteDict);
    for (const auto& [parent, entry] : batch)
        for (const auto* items : {&entry.folders, &entry.files})
            for (const auto& scheduled : *items)
                m_sending.insert(scheduled.item->path());
    return batch;
}

void DKOrvaneDeleteManager::run(Batch batch)
{
    // Collected first, because performDelete takes the batch over and the paths are needed
    // afterwards to clear m_sending.
    std::vector<std::string> paths;
    for (const auto& [parent, entry] : batch)
        for (const auto* items : {&entry.folders, &entry.files})
            for (const auto& scheduled : *items)
                paths.push_back(scheduled.item->path());
    auto kept = performDelete(std::move(batch));
    {
        MutexLock lock(m_mutex);
        for (const auto& path : paths)
            if (auto found = m_sending.find(path); found != m_sending.end())
                m_sending.erase(found);
    }
    m_runEnded.notify_all();
    requeue(std::move(kept));
}

// Puts back the removals performDelete could not decide. Their marks and journal entries are still
// in place, so only the dictionary and the timer need them again.
void DKOrvaneDeleteManager::requeue(std::vector<Scheduled> kept)
{
    if (kept.empty())
        return;
    DispatchTimerPtr previous;
    {
        MutexLock lock(m_mutex);
        for (auto& scheduled : kept)
            addLocked(std::move(scheduled));
        // The destructor has already taken the timer it cancels, so one started now would outlive
        // it.
        if (m_ending)
            return;  // recorded in the journal for the next start
        previous = throttleDeleteTimerLocked();
    }
    if (previous)
        previous->cancel();
}

// Sends what is scheduled now and returns when that run on m_runQueue has ended. Sends on
// m_folderQueue are not waited for, and removals the run keeps are scheduled again with a new
// timer.
void DKOrvaneDeleteManager::flush()
{
    DispatchTimerPtr timer;
    {
        MutexLock lock(m_mutex);
        timer = std::move(m_deleteTimer);
    }
    if (timer)
        timer->cancel();
    // After a run the timer may have queued; then whatever is still scheduled.
    m_runQueue->sync([this] {
        auto batch = takeBatchForRun();
        if (!batch.empty())
            run(std::move(batch));
    });
}

// Sends the removals below a folder ahead of the timer and waits for them. False means that the
// time ran out or that a removal below is still scheduled. A removal the cloud refused does not
// make the answer false, since performDelete reports it and drops it.
bool DKOrvaneDeleteManager::sendScheduledDeletes(const std::string& folder, std::chrono::duration<double> within)
{
    auto isBelow = [&](const std::string& path) {
        return CloudPath::isWithin(path, folder, [](std::string_view a, std::string_view b) { return Unicode::equalIgnoringCase(a, b); });
    };
    // One deadline for both waits: with 10 s allowed and 4 s spent on a run under way, 6 s remain
    // for the removals sent here.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(within);
    MutexLock lock(m_mutex);
    auto sendingBelow = [&]() NO_THREAD_SAFETY_ANALYSIS { return std::any_of(m_sending.begin(), m_sending.end(), isBelow); };
    auto scheduledBelow = [&]() NO_THREAD_SAFETY_ANALYSIS {
        for (const auto& [parent, entry] : m_folderWiseDeleteDict)
            for (const auto* items : {&entry.folders, &entry.files})
                for (const auto& scheduled : *items)
                    if (isBelow(scheduled.item->path()))
                        return true;
        return false;
    };
    // A run under way may be sending removals of the folder under their old paths: the folder moves after
    // them, or not at all.
    if (!m_runEnded.wait_until(lock, until, [&] { return !sendingBelow(); })) {
        DKLogWarning("[delete] a run sending deletions below a moving folder did not end in time", (nlohmann::json{{"path", folder}}));
        return false;
    }
    Batch batch;
    for (auto entry = m_folderWiseDeleteDict.begin(); entry != m_folderWiseDeleteDict.end();) {
        for (auto FolderEntry::*items : {&FolderEntry::folders, &FolderEntry::files}) {
            auto& from = entry->second.*items;
            // Moves the removals below the folder to the end and keeps the order on both sides: of
            // a, B, c, D with B and D below, a and c stay scheduled while B and D go to the batch.
            auto split = std::stable_partition(from.begin(), from.end(),
                                               [&](const Scheduled& scheduled) { return !isBelow(scheduled.item->path()); });
            if (split == from.end())
                continue;
            // Creates the batch's entry only when there is something to move; the test for an
            // empty batch below relies on that.
            auto& to = batch[entry->first].*items;
            for (auto moved = split; moved != from.end(); ++moved) {
                // The path is read before the next line moves the item away.
                m_sending.insert(moved->item->path());
                to.push_back(std::move(*moved));
            }
            from.erase(split, from.end());
        }
        // Parents left without removals are dropped. erase returns the following entry, as an
        // erased iterator cannot be advanced.
        entry = entry->second.folders.empty() && entry->second.files.empty() ? m_folderWiseDeleteDict.erase(entry) : std::next(entry);
    }
    if (batch.empty())
        return true;
    DKLogInfo("[delete] sending the deletions below a moving folder", (nlohmann::json{{"path", folder}}));
    // Sent apart from the run queue, where a run elsewhere may wait for a stalled service, and waited for
    // no longer than the call may wait: a request's own retries do not hold the call. What is left
    // unanswered in time goes on by itself, and the folder does not move meanwhile.
    m_folderQueue->async([this, batch = std::move(batch)]() mutable { run(std::move(batch)); });
    // The wait releases m_mutex, which run needs to clear m_sending.
    if (!m_runEnded.wait_until(lock, until, [&] { return !sendingBelow(); })) {
        DKLogWarning("[delete] deletions below a moving folder did not end in time", (nlohmann::json{{"path", folder}}));
        return false;
    }
    // Kept for a later run (the cloud could not be asked about a removal of an earlier daemon): not sent.
    return !scheduledBelow();
}

// Works through a batch and returns the removals that have to wait for a later run. It can run on
// m_runQueue and m_folderQueue at the same time, so its progress is kept in locals, and the
// requests are made without m_mutex so that new removals can be scheduled meanwhile.
std::vector<DKOrvaneDeleteManager::Scheduled> DKOrvaneDeleteManager::performDelete(Batch batch)
{
    auto& container = *m_collaborators.pathDeleteContainer;
    auto& delegate = *m_collaborators.delegate;
    auto& downloaded = *m_collaborators.downloadedFilesDataProvider;

    nlohmann::json description = nlohmann::json::object();
    for (const auto& [parent, entry] : batch) {
        auto& paths = description[parent];
        for (const auto* items : {&entry.folders, &entry.files})
            for (const auto& scheduled : *items)
                paths.push_back(scheduled.item->path());
    }
    DKLogInfo("[delete] perform deleting", (nlohmann::json{{"items", description}}));

    std::vector<const std::string*> parents;
    for (const auto& [parent, entry] : batch)
        parents.push_back(&parent);
    // The order matters: an item below a deleted folder is spared its own request only if that
    // folder was handled before it. The pointers to the keys stay valid because the batch is not
    // changed here.
    std::stable_sort(parents.begin(), parents.end(),
                     [](const std::string* a, const std::string* b) { return pathComparator(*a, *b) < 0; });

    DeletedFoldersContainer deletedFolders;
    bool failed = false;
    // Set when any folder deleted in this run is an excluded offline path: the application then syncs.
    bool triggerSync = false;
    int failedFolders = 0;
    int failedFiles = 0;
    std::vector<Scheduled> kept;

    // Decides one removal. The order of the tests counts: a lifted mark comes before everything
    // else, and an earlier failure in the batch comes before any further request.
    auto handle = [&](const Scheduled& scheduled) {
        const Item& item = scheduled.item;
        const bool isFolder = item->type() == FileSystemItemType::folder;
        const std::string& path = item->path();
        bool recordDeleted = false;
        // The item is gone from the cloud: what the drive keeps of it goes too.
        auto deleted = [&] {
            fireDeleteEvent(item);
            removeCachedCopy(*item);
            if (isFolder) {
                if (m_collaborators.subscribedPaths && m_collaborators.subscribedPaths->isExcludedPath(path))
                    triggerSync = true;
                // Lets later items below this folder go without a request of their own.
                deletedFolders.markItemDeleted(*item);
            } else {
                delegate.removeUploadWithPath(path);
                downloaded.removeDownloadedFileWithPath(path);
                recordDeleted = true;
            }
        };
        // The name may hold a new item by now, so nothing is sent and no cached copy is removed;
        // only the journal entry is still dropped at the end.
        if (!container.isPathMarkedDeleted(path)) {
            DKLogInfo(kindText(*item, "[delete] folder was recreated or already deleted",
                               "[delete] file was recreated or already deleted"),
                      (nlohmann::json{{"path", path}, {"markedDelete", false}}));
            if (!isFolder && failed)
                delegate.updateFinderAtPath(path);
        } else if (failed) {
            // After the first failure nothing more of the batch is sent. With three files of which
            // the first is refused, the other two are only counted here, and failedFiles ends at
            // 3.
            ++(isFolder ? failedFolders : failedFiles);
            delegate.updateFinderAtPath(path);
            if (!isFolder)
                downloaded.removeDownloadedFileWithPath(path);
        } else if (deletedFolders.isParentAlreadyDeletedForItem(*item)) {
            DKLogInfo(kindText(*item, "[delete] skipping remove folder", "[delete] skipping remove file"),
                      (nlohmann::json{{"path", path}}));
            // The cloud dropped the item together with its folder, so the listeners are told and
            // the local remains cleared as after a request of its own.
            fireDeleteEvent(item);
            removeCachedCopy(*item);
            if (!isFolder) {
                delegate.removeUploadWithPath(path);
                downloaded.removeDownloadedFileWithPath(path);
                recordDeleted = true;
            }
        } else {
            // A removal an earlier daemon recorded is sent only while the cloud holds the entry removed.
            const auto inTheCloud = scheduled.ofEarlierRun ? cloudEntryOf(*item) : CloudEntry::removed;
            // A removal made since this start arrives here as removed without a listing, so
            // unknown, other and gone arise only for removals read from the journal.
            if (inTheCloud == CloudEntry::unknown) {
                DKLogWarning("[delete] the cloud could not be asked about a deletion of an earlier run",
                             (nlohmann::json{{"path", path}}));
                // The return passes over the unmarking and the forgetting below, which is what
                // keeps the removal alive for the next run.
                kept.push_back(scheduled);  // stays hidden and recorded
                return;
            }
            // Neither a request nor a local cleanup: both would hit the item that has the name
            // now. The old removal just ends.
            if (inTheCloud == CloudEntry::other) {
                DKLogInfo("[delete] the name of a deletion of an earlier run holds another item", (nlohmann::json{{"path", path}}));
            } else if (inTheCloud == CloudEntry::gone) {
                DKLogInfo("[delete] an item of a deletion of an earlier run is gone", (nlohmann::json{{"path", path}}));
                deleted();
            } else {
                DKLogInfo(kindText(*item, "[delete] remove folder", "[delete] remove file"), (nlohmann::json{{"path", path}}));
                auto response = m_collaborators.webAPI->deleteItemAtPath(path);
                if (isDone(response)) {
                    deleted();
                } else {
                    DKLogError(kindText(*item, "[delete] failed remove folder", "[delete] failed remove file"),
                               (nlohmann::json{{"path", path}}));
                    delegate.updateFinderAtPath(path);
                    auto text = getErrorStringFromResponse(response.responseObject);
                    ++(isFolder ? failedFolders : failedFiles);
                    if (isFolder)
                        delegate.presentUnableToDeleteFolder(path, text);
                    else
                        delegate.presentUnableToDeleteFile(path, text);
                    // Set for the whole batch: the items after this one take the counting branch
                    // above.
                    failed = true;
                    if (!isFolder)
                        downloaded.removeDownloadedFileWithPath(path);
                }
            }
        }
        // Reached for every outcome except a kept removal. A refused one is unmarked and forgotten
        // as well, so a later start does not try it again.
        container.unmarkPathDeleted(path);
        if (recordDeleted)
            container.markDeletedAtPath(path, item->creationDate());
        // Last, so that a daemon that ends between the request and this line still finds the entry
        // at its next start: cloudEntryOf then answers gone, and the local cleanup is made up for.
        forget(scheduled);
    };

    for (const auto* parent : parents) {
        const auto& entry = batch.at(*parent);
        for (const auto& scheduled : entry.folders)
            handle(scheduled);
        for (const auto& scheduled : entry.files)
            handle(scheduled);
    }

    // A summary with the counts, in addition to the message already shown for the item that was
    // refused. After a failure no sync is triggered, even if an excluded folder was deleted before
    // it.
    if (failed) {
        delegate.presentUnableToDeleteFolders(failedFolders, failedFiles);
    } else if (triggerSync) {
        delegate.triggerSync([](std::optional<Error> error) {
            if (error)
                DKLogError("OrvaneDrive not notified about triggering sync from delete manager.",
                           (nlohmann::json{{"error", error->message}}));
        });
    }
    return kept;
}

// Compares the removed item with what has its name now: first on the local disk, which needs no
// request, then in a listing of the parent folder. Unknown is the answer whenever the cloud gives
// no usable listing, and the caller then sends nothing.
DKOrvaneDeleteManager::CloudEntry DKOrvaneDeleteManager::cloudEntryOf(const FileSystemItem& item)
{
    const bool isFolder = item.type() == FileSystemItemType::folder;
    // The removal took the item's local copy: a copy at the name now was made after it (a folder made
    // again and written into is not empty).
    if (auto local = CachePaths::join(m_collaborators.cachePath, item.path())) {
        std::error_code code;
        // Looks at a link itself and not at its target, so a dangling link at a file's name counts
        // as a copy too.
        const auto status = std::filesystem::symlink_status(*local, code);
        // For a file, whatever exists at the name counts. For a folder, an empty directory proves
        // nothing and the listing decides. If is_empty fails it returns false, which reads as not
        // empty, and no deletion is sent.
        if (!isFolder ? std::filesystem::exists(status)
                      : std::filesystem::is_directory(status) && !std::filesystem::is_empty(*local, code))
            return CloudEntry::other;
    }
    std::optional<std::string> noETag;
    std::optional<Error> error;
    auto listing = m_collaborators.webAPI->listFolder(CloudPath::parent(item.path()), noETag, error);
    // A parent that is not found has taken the item with it. Other errors, and a missing listing
    // without an error, leave the question open.
    if (!listing)
        return error && error->code == 404 ? CloudEntry::gone : CloudEntry::unknown;
    if (!listing->responseObject || !listing->responseObject->is_object())
        return CloudEntry::unknown;
    const auto& body = *listing->responseObject;
    for (const auto& [key, idKey, folders] : {std::tuple{"files", "entry_id", false}, std::tuple{"folders", "folder_id", true}}) {
        auto children = body.find(key);
        if (children == body.end() || !children->is_array())
            continue;
        for (const auto& child : *children) {
            auto path = child.is_object() ? child.find("path") : child.end();
            // The listed path is brought to precomposed form and compared without regard to case,
            // so an accent stored as a separate character does not hide the item.
            if (!child.is_object() || path == child.end() || !path->is_string() ||
                !Unicode::equalIgnoringCase(Unicode::precomposed(path->get<std::string>()), item.path()))
                continue;
            std::string entryId;
            // An id may come as text or as a number; the number 42 becomes "42" and can be
            // compared with entryID().
            if (auto id = child.find(idKey); id != child.end())
                entryId = id->is_string() ? id->get<std::string>() : id->is_number() ? id->dump() : std::string();
            // The first entry with the name decides. For a removed file with id "42", a file with
            // 42 gives removed, while a file with 43 or a folder of that name gives other. An
            // entry without an id also gives other, since nothing shows that it is the same item.
            return folders == isFolder && !entryId.empty() && entryId == item.entryID() ? CloudEntry::removed : CloudEntry::other;
        }
    }
    return CloudEntry::gone;
}

// Does nothing for a removal that was never recorded. A failure is only logged: the entry then
// comes back at the next start, where cloudEntryOf is asked before anything is sent.
void DKOrvaneDeleteManager::forget(const Scheduled& scheduled)
{
    if (!scheduled.journalId || !m_collaborators.pendingDeletes)
        return;
    if (auto removed = m_collaborators.pendingDeletes->remove(*scheduled.journalId); !removed)
        DKLogError("[delete] forgetting a deletion failed",
                   (nlohmann::json{{"path", scheduled.item->path()}, {"error", removed.error().message}}));
}

// Deletes one item at once and waits for the answer, without the journal, the marks or the batch.
// False means an error other than 404.
bool DKOrvaneDeleteManager::deleteFileSystemItem(const FileSystemItem& item)
{
    DKLogInfo("[delete] remove file", (nlohmann::json{{"path", item.path()}}));
    auto response = m_collaborators.webAPI->deleteItemAtPath(item.path());
    if (!isDone(response)) {
        DKLogError("[delete] failed remove folder", (nlohmann::json{{"path", item.path()}}));
        return false;
    }
    if (item.type() == FileSystemItemType::folder)
        m_collaborators.downloadedFilesDataProvider->removeDownloadedFileWithPath(item.path());
    else
        m_collaborators.delegate->removeUploadWithPath(item.path());
    return true;
}

void DKOrvaneDeleteManager::updateFinderAtPath(const std::string& path)
{
    m_collaborators.delegate->updateFinderAtPath(path);
}

// Gets the text shown to the user out of an error response. An answer in neither of the two known
// shapes gives an empty text.
std::string DKOrvaneDeleteManager::getErrorStringFromResponse(const std::optional<nlohmann::json>& responseObject)
{
    if (!responseObject)
        return std::string();
    if (responseObject->is_object()) {
        auto found = responseObject->find("errorMessage");
        return found != responseObject->end() && found->is_string() ? found->get<std::string>() : std::string();
    }
    if (!responseObject->is_string())
        return std::string();
    const auto& text = responseObject->get_ref<const std::string&>();
    // Takes a JSON text apart by hand: {"errorMessage":"Locked"} is cut to :"Locked"} at the first
    // colon, and dropping the quotes, colons and braces leaves Locked. Colons and quotes inside
    // the message are lost as well.
    auto colon = text.find(':');
    // A text without ":" is shown whole.
    std::string result;
    for (char c : colon == std::string::npos ? std::string_view(text) : std::string_view(text).substr(colon)) {
        if (c != '"' && c != ':' && c != '}')
            result.push_back(c);
    }
    return result;
}

void DKOrvaneDeleteManager::removeCachedCopy(const FileSystemItem& item)
{
    // The service's path becomes a local path only through the checked join; failures are ignored.
    auto local = CachePaths::join(m_collaborators.cachePath, item.path());
    if (local)
        (void)CachePaths::remove(m_collaborators.cachePath, *local);
}

void DKOrvaneDeleteManager::fireDeleteEvent(const Item& item)
{
    // The delegate is told in any case and before the listeners; the event needs both the
    // dispatcher and the factory.
    m_collaborators.delegate->itemDeletedInCloud(*item);
    if (m_collaborators.listenersDispatcher && m_collaborators.deleteEventFactory)
        m_collaborators.listenersDispatcher->fireEvent(m_collaborators.deleteEventFactory(item));
}
