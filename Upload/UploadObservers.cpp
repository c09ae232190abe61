// Host notifications of the upload domain.
#include "Upload/UploadObservers.h"

#include "Common/CloudPath/CloudPath.h"
#include "Upload/UploadEvents.h"
#include "Upload/UploadPaths.h"

namespace upload {
namespace {

// The version file names the upload (one folder per upload), so that the host tells the reports of two
// uploads of one path apart; reports that carry none give an empty one.
FileDTO fileFor(const std::string& cloudPath, const FileAttributes& attributes, const std::string& versionPath = {})
{
    return FileDTO::make(std::string(), std::string(), cloudPath, versionPath, attributes);
}

}  // namespace

// Each branch tests one event type and makes one call on the host's record. Results of those calls
// are not looked at, so an event with a branch gives success even when, as for some rejected
// uploads, nothing is reported.
Status UploadDataProviderObserver::handle(const cqrs::EventPtr& event)
{
    if (auto e = event->as<UploadFinishedEvent>()) {
        // Anything but success ends as failed in the host's record: an aborted upload is reported
        // here just like a failed one, unlike in the presenter, which tells the two apart.
        if (e->result.base == UploadResult::Case::succeeded)
            m_dataProvider->fileUploadDone(fileFor(e->cloudPath, e->attributes, e->versionPath));
        else
            m_dataProvider->fileUploadFailed(fileFor(e->cloudPath, e->attributes, e->versionPath));
    } else if (auto e = event->as<UploadStartedEvent>()) {
        m_dataProvider->fileUploadStarted(fileFor(e->cloudPath, e->attributes, e->versionPath));
    } else if (auto e = event->as<UploadPreparedEvent>()) {
        m_dataProvider->fileUploadCreated(fileFor(e->cloudPath, e->attributes, e->versionPath));
    } else if (auto e = event->as<UploadPreparationFailedEvent>()) {
        m_dataProvider->fileUploadFailed(fileFor(e->cloudPath, e->attributes));
    } else if (auto e = event->as<UploadInvalidatedEvent>()) {
        using R = UploadValidationFailureReason;
        // These three rejections leave the host's record untouched, while the remaining reasons,
        // such as a file that is too large, count as a failed upload. An invalid parent is still
        // shown to the user by UploadPresenterObserver.
        if (e->reason != R::invalidFilename && e->reason != R::invalidFileHeader && e->reason != R::invalidParent)
            m_dataProvider->fileUploadFailed(fileFor(e->cloudPath, e->attributes));
    } else if (auto e = event->as<FileMovedEvent>()) {
        m_dataProvider->pathMoved(e->sourcePath, e->targetPath);
    } else if (auto e = event->as<DirectoryMovedEvent>()) {
        m_dataProvider->directoryMoved(e->sourcePath, e->targetPath);
    } else if (auto e = event->as<FileRemovedEvent>()) {
        m_dataProvider->pathRemoved(e->path);
    } else if (auto e = event->as<FileMigratedEvent>()) {
        // For the host's record a migrated file is simply gone from its path, so it takes the same
        // call as a removed one.
        m_dataProvider->pathRemoved(e->path);
    } else {
        // An event type without a branch is an error and not ignored, so whoever routes a new
        // event type to this observer has to add its branch above.
        return makeUnexpected(unhandledEventError(*event));
    }
    return {};
}

std::string UploadFinishedObserver::removalPath(const std::string& uploadCachePath, const std::string& entityId,
                                                const std::string& versionPath)
{
    // With cache "/c", id "42" and version "/c/docs/42/a.txt", the folder "/c/docs/42" is named by
    // the id and goes as a whole. With id "7" the names differ and just "/c/docs/42/a.txt" goes,
    // because the folder might hold files of something else. The cache root itself is not strictly
    // under the root, so it can't be chosen.
    auto folder = CloudPath::parent(versionPath);
    if (!entityId.empty() && CloudPath::lastComponent(folder) == entityId && isUnderRoot(folder, uploadCachePath))
        return folder;
    // This path comes back as it was given, without a check that it lies in the cache;
    // removeVersion makes that check before it asks.
    return versionPath;
}

// Removal is best effort: a path outside the cache is skipped silently and the result of
// removeItem is dropped, so a copy that can't be deleted doesn't turn the event into an error.
void UploadFinishedObserver::removeVersion(const std::string& entityId, const std::string& versionPath)
{
    if (!isUnderRoot(versionPath, m_uploadCachePath))
        return;  // never remove anything outside the upload cache
    (void)m_fileManager->removeItem(removalPath(m_uploadCachePath, entityId, versionPath));
}

Status UploadFinishedObserver::handle(const cqrs::EventPtr& event)
{
    if (auto e = event->as<UploadFinishedEvent>()) {
        // A removal or move that happened during the upload is passed on first and whatever the
        // result was, so the finished handler knows of it before it hears of a success.
        if (e->fileStatus.base == UploadFileStatus::Case::removed)
            m_finishedHandler->handleRemovedFile(e->cloudPath);
        else if (e->fileStatus.base == UploadFileStatus::Case::moved)
            m_finishedHandler->handleMovedFile(e->fileStatus.from, e->fileStatus.to);
        // A failed or aborted upload keeps its version copy here; the copy goes when an
        // UploadVersionRemovedEvent names it.
        if (e->result.base == UploadResult::Case::succeeded) {
            const auto& payload = *e->result.payload;
            m_finishedHandler->handleSuccess(e->cloudPath, e->versionPath, payload.groupId, payload.entryId, payload.conflictPath,
                                             e->attributes.fileSize, e->attributes.modifiedDate);
            // This has to stay after handleSuccess, which is handed versionPath: the other way
            // round the handler would get the path of a file already deleted.
            removeVersion(e->id, e->versionPath);
        }
        return {};
    }
    if (auto e = event->as<UploadVersionRemovedEvent>()) {
        removeVersion(e->id, e->versionPath);
        return {};
    }
    return makeUnexpected(unhandledEventError(*event));
}

// The queue is serial, and the throttling notice depends on that: its lookups, inserts and erases
// run one at a time in the order they were queued.
UploadPresenterObserver::UploadPresenterObserver(std::shared_ptr<UploadStatusPresenter> presenter,
                                                 std::shared_ptr<OVCloudConfigurationProvider> cloudConfigurationProvider)
    : m_presenter(std::move(presenter)), m_cloudConfigurationProvider(std::move(cloudConfigurationProvider)),
      m_throttlingQueue(DispatchQueue::createSerial("com.orvane.notification-throttling"))
{
}

UploadStatus UploadPresenterObserver::statusFor(UploadFailureReason reason, const std::string& cloudPath)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a new reason that was given no status here.
    switch (reason) {
    case UploadFailureReason::permissionDenied: return UploadStatus::permissionDenied();
    case UploadFailureReason::fileLocked: return UploadStatus::fileLocked();
    // The user is shown the file's name and not its whole path: "/Docs/a.txt" gives "a.txt".
    case UploadFailureReason::fileValidationFailed:
        return UploadStatus::createFailed(CloudPath::lastComponent(cloudPath));
    case UploadFailureReason::googleDocFile:
        return UploadStatus::uploadFailed(CloudPath::lastComponent(cloudPath));
    case UploadFailureReason::outOfSpace: return UploadStatus::outOfSpace();
    case UploadFailureReason::noConnection: return UploadStatus::noConnection();
    case UploadFailureReason::tooManyRequests: return UploadStatus::tooManyRequests();
    // These reasons have no status of their own and share the general one.
    case UploadFailureReason::fileExists:
    case UploadFailureReason::folderExists:
    case UploadFailureReason::malwareDetected:
    case UploadFailureReason::folderTooBig:
    case UploadFailureReason::internalServerError:
    case UploadFailureReason::unknownIssue: return UploadStatus::unknown();
    }
    // Reached just by a value that matches none of the cases; it also gives the function a result
    // on that path.
    return UploadStatus::unknown();
}

Status UploadPresenterObserver::handle(const cqrs::EventPtr& event)
{
    if (auto e = event->as<UploadFinishedEvent>()) {
        switch (e->result.base) {
        case UploadResult::Case::succeeded: {
            // A success is silent unless the payload names a conflict path.
            if (e->result.payload && e->result.payload->conflictPath)
                m_presenter->present(UploadStatus::conflict(e->cloudPath, *e->result.payload->conflictPath));
            // Forgetting the path lets the active-database notice be shown again after this
            // success. The key is lowercased as on insertion, so "/DB/Main.db" clears an entry
            // made for "/db/main.db". The block holds its own reference to the set, which
            // therefore outlives the observer if the block runs late.
            m_throttlingQueue->async([paths = m_throttledPaths, key = lowercasedPath(e->cloudPath)] { paths->erase(key); });
            break;
        }
        // When fileRemoved is not set it counts as false, so the cancellation is shown.
        case UploadResult::Case::aborted:
            // A file removed on purpose: its upload's end is no failure to tell of.
            if (!e->fileRemoved.value_or(false))
                m_presenter->present(UploadStatus::cancelled());
            break;
        case UploadResult::Case::failed:
            // A failure without a reason is treated as unknownIssue, which statusFor turns into
            // the unknown status.
            m_presenter->present(statusFor(e->result.reason.value_or(UploadFailureReason::unknownIssue), e->cloudPath));
            break;
        }
        return {};
    }
    if (auto e = event->as<UploadInvalidatedEvent>()) {
        switch (e->reason) {
        case UploadValidationFailureReason::fileTooLarge: {
            // The notice needs the limit as a number. If the configuration is no object, or
            // maxFileSize is absent or not a JSON integer, the user is shown nothing for this
            // rejection.
            auto configuration = m_cloudConfigurationProvider->cloudConfiguration();
            if (!configuration.is_object())
                break;
            auto limit = configuration.find("maxFileSize");
            if (limit != configuration.end() && limit->is_number_integer())
                m_presenter->present(UploadStatus::outOfSizeLimit(limit->get<std::int64_t>()));
            break;
        }
        case UploadValidationFailureReason::excludedExtension: m_presenter->present(UploadStatus::excludedExtension()); break;
        case UploadValidationFailureReason::throttledExtension: {
            auto key = lowercasedPath(e->cloudPath);
            bool shown = false;
            // sync returns after the block has run, so the block can write to the local variable
            // by reference. It also means this method must not be called on the throttling queue,
            // where the wait would never end.
            m_throttlingQueue->sync([&] { shown = m_throttledPaths->count(key) > 0; });
            if (!shown)
                m_presenter->present(UploadStatus::activeDatabaseFile());
            // Queued without waiting, yet the next event's lookup still sees it, since that lookup
            // joins the same serial queue behind it. Inserting a path already present changes
            // nothing.
            m_throttlingQueue->async([paths = m_throttledPaths, key] { paths->insert(key); });
            break;
        }
        case UploadValidationFailureReason::invalidParent: m_presenter->present(UploadStatus::invalidParent(e->cloudPath)); break;
        // Nothing is presented for these. The host's record still gets a failed upload for the
        // ones that UploadDataProviderObserver does not leave out.
        case UploadValidationFailureReason::noContents:
        case UploadValidationFailureReason::pathTooLong:
        case UploadValidationFailureReason::nameTooLong:
        case UploadValidationFailureReason::invalidFilename:
        case UploadValidationFailureReason::invalidFileHeader:
        case UploadValidationFailureReason::missingVersion: break;
        }
        return {};
    }
    return makeUnexpected(unhandledEventError(*event));
}

std::string_view toString(UploadStatus::Case base)
{
    // The case's number is the index, so the names must keep the order of UploadStatus::Case: 0
    // gives "conflict" and 13 gives "unknown". A case added to the enumeration needs its name at
    // the same position, as the index is not checked. The views point at string literals and stay
    // valid after the return.
    static constexpr std::string_view kNames[] = {"conflict",         "uploadFailed",      "createFailed",       "outOfSizeLimit",
                                                  "invalidParent",    "cancelled",         "fileLocked",         "permissionDenied",
                                                  "outOfSpace",       "noConnection",      "excludedExtension",  "activeDatabaseFile",
                                                  "tooManyRequests",  "unknown"};
    return kNames[static_cast<std::size_t>(base)];
}

}  // namespace upload
