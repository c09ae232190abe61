#include "FileSystem/Volume/Deletes/DKOrvaneDeleteManager.h"

#include <algorithm>
#include <chrono>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/DKLogger.h"
#include "FileSystem/ReadPath/Cache/CachePaths.h"
#include "FileSystem/Volume/Deletes/DeletedFoldersContainer.h"
#include "FileSystem/Volume/VFS/PathComparator.h"

namespace {

bool isDone(const CFSWebAPIResponse& response) { return !response.error || response.statusCode() == 404; }

const char* kindText(const FileSystemItem& item, const char* folder, const char* file)
{
    return item.type() == FileSystemItemType::folder ? folder : file;
}

}  // namespace

DKOrvaneDeleteManager::DKOrvaneDeleteManager(Collaborators collaborators, std::chrono::milliseconds waitInterval)
    : m_collaborators(std::move(collaborators)),
      m_waitInterval(waitInterval),
      m_runQueue(DispatchQueue::createSerial("com.orvane.orvanedrivefs.deletemanager")),
      m_timerQueue(DispatchQueue::createSerial("com.orvane.orvanedrivefs.deletemanager.timer"))
{
}

DKOrvaneDeleteManager::~DKOrvaneDeleteManager()
{
    DispatchTimerPtr timer;
    {
        MutexLock lock(m_mutex);
        timer = std::move(m_deleteTimer);
    }
    if (timer)
        timer->cancel();
    m_runQueue->sync([] {});
}

void DKOrvaneDeleteManager::scheduleDeleteFileSystemItem(const FileSystemItem& item)
{
    auto shared = std::make_shared<const FileSystemItem>(item);
    DispatchTimerPtr previous;
    {
        MutexLock lock(m_mutex);
        // Dated now, the moment of the removal: a listing drops the entry only for an item the cloud made
        // after it (made again). The item's own creation date may be earlier than the cloud's date of the
        // same version (a file known from its own upload carries its local modification date, or none),
        // and the batch then took the removed item as made again and never deleted it.
        m_collaborators.pathDeleteContainer->scheduleDeleteAtPath(
            item.path(), std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
        DKLogInfo("[delete] scheduling deletion",
                  (nlohmann::json{{"path", item.path()}, {"type", static_cast<int>(item.type())}}));
        auto& entry = m_folderWiseDeleteDict[CloudPath::parent(item.path())];
        (item.type() == FileSystemItemType::folder ? entry.folders : entry.files).push_back(std::move(shared));
        previous = throttleDeleteTimerLocked();
    }
    // Cancelling waits for a firing in progress, which takes m_mutex: never under the lock.
    if (previous)
        previous->cancel();
}

DispatchTimerPtr DKOrvaneDeleteManager::throttleDeleteTimerLocked()
{
    auto previous = std::move(m_deleteTimer);
    m_deleteTimer = DispatchTimer::create(m_timerQueue, m_waitInterval, DispatchTimer::Repeat::once, [this] {
        auto batch = takeBatch();
        if (batch.empty())
            return;
        m_runQueue->async([this, batch = std::move(batch)]() mutable { performDelete(std::move(batch)); });
    });
    m_deleteTimer->resume();
    return previous;
}

DKOrvaneDeleteManager::Batch DKOrvaneDeleteManager::takeBatch()
{
    MutexLock lock(m_mutex);
    Batch batch;
    batch.swap(m_folderWiseDeleteDict);
    return batch;
}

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
        auto batch = takeBatch();
        if (!batch.empty())
            performDelete(std::move(batch));
    });
}

void DKOrvaneDeleteManager::performDelete(Batch batch)
{
    auto& container = *m_collaborators.pathDeleteContainer;
    auto& delegate = *m_collaborators.delegate;
    auto& downloaded = *m_collaborators.downloadedFilesDataProvider;

    nlohmann::json description = nlohmann::json::object();
    for (const auto& [parent, entry] : batch) {
        auto& paths = description[parent];
        for (const auto& item : entry.folders)
            paths.push_back(item->path());
        for (const auto& item : entry.files)
            paths.push_back(item->path());
    }
    DKLogInfo("[delete] perform deleting", (nlohmann::json{{"items", description}}));

    std::vector<const std::string*> parents;
    for (const auto& [parent, entry] : batch)
        parents.push_back(&parent);
    std::stable_sort(parents.begin(), parents.end(),
                     [](const std::string* a, const std::string* b) { return pathComparator(*a, *b) < 0; });

    DeletedFoldersContainer deletedFolders;
    bool failed = false;
    // Set when any folder deleted in this run is an excluded offline path: the application then syncs.
    bool triggerSync = false;
    int failedFolders = 0;
    int failedFiles = 0;

    auto handle = [&](const Item& item) {
        const bool isFolder = item->type() == FileSystemItemType::folder;
        const std::string& path = item->path();
        bool recordDeleted = false;
        if (!container.isPathMarkedDeleted(path)) {
            DKLogInfo(kindText(*item, "[delete] folder was recreated or already deleted",
                               "[delete] file was recreated or already deleted"),
                      (nlohmann::json{{"path", path}, {"markedDelete", false}}));
            if (!isFolder && failed)
                delegate.updateFinderAtPath(path);
        } else if (failed) {
            ++(isFolder ? failedFolders : failedFiles);
            delegate.updateFinderAtPath(path);
            if (!isFolder)
                downloaded.removeDownloadedFileWithPath(path);
        } else if (deletedFolders.isParentAlreadyDeletedForItem(*item)) {
            DKLogInfo(kindText(*item, "[delete] skipping remove folder", "[delete] skipping remove file"),
                      (nlohmann::json{{"path", path}}));
            fireDeleteEvent(item);
            removeCachedCopy(*item);
            if (!isFolder) {
                delegate.removeUploadWithPath(path);
                downloaded.removeDownloadedFileWithPath(path);
                recordDeleted = true;
            }
        } else {
            DKLogInfo(kindText(*item, "[delete] remove folder", "[delete] remove file"), (nlohmann::json{{"path", path}}));
            auto response = m_collaborators.webAPI->deleteItemAtPath(path);
            if (isDone(response)) {
                fireDeleteEvent(item);
                removeCachedCopy(*item);
                if (isFolder) {
                    if (m_collaborators.subscribedPaths && m_collaborators.subscribedPaths->isExcludedPath(path))
                        triggerSync = true;
                    deletedFolders.markItemDeleted(*item);
                } else {
                    delegate.removeUploadWithPath(path);
                    downloaded.removeDownloadedFileWithPath(path);
                    recordDeleted = true;
                }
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
                failed = true;
                if (!isFolder)
                    downloaded.removeDownloadedFileWithPath(path);
            }
        }
        container.unmarkPathDeleted(path);
        if (recordDeleted)
            container.markDeletedAtPath(path, item->creationDate());
    };

    for (const auto* parent : parents) {
        const auto& entry = batch.at(*parent);
        for (const auto& item : entry.folders)
            handle(item);
        for (const auto& item : entry.files)
            handle(item);
    }

    if (failed) {
        delegate.presentUnableToDeleteFolders(failedFolders, failedFiles);
    } else if (triggerSync) {
        delegate.triggerSync([](std::optional<Error> error) {
            if (error)
                DKLogError("OrvaneDrive not notified about triggering sync from delete manager.",
                           (nlohmann::json{{"error", error->message}}));
        });
    }
}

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
    m_collaborators.delegate->itemDeletedInCloud(*item);
    if (m_collaborators.listenersDispatcher && m_collaborators.deleteEventFactory)
        m_collaborators.listenersDispatcher->fireEvent(m_collaborators.deleteEventFactory(item));
}
