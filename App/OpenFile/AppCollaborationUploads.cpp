/*
 * Turns the upload service's state for a drive into collaboration upload entries and hands them to
 * observers when the service's events fire. An event only tells which drive changed; the entries
 * are then read afresh, so observers get the drive's whole list and not a difference. The mutex
 * guards the service pointer and the observers, and is released before the service is read or an
 * observer called.
 */
#include "App/OpenFile/AppCollaborationUploads.h"

#include "Common/EventBus/OVListenersDispatcher.h"
#include "Services/UploadService/DKUploadService.h"
#include "Services/UploadService/DKUploadServiceEvents.h"

namespace {

CollaborationUpload transfering(const DKFileTransferProgress& upload, const std::string& driveId)
{
    // An upload that has not started is shown with progress 0, without asking for its progress.
    auto entry = CollaborationUpload::transfering(upload.path(), driveId, upload.started() ? upload.progress() : 0);
    entry.timestamp = upload.timestamp();
    return entry;
}

// Gives the drive an event is about, or nullopt for other event types, which the listener then
// ignores. A further event type needs both a cast here and a registration in create.
std::optional<std::string> driveOf(const OVEvent& event)
{
    if (auto failures = dynamic_cast<const DKUploadServiceDidUpdateFailedUploadsEvent*>(&event))
        return failures->driveId;
    if (auto scheduled = dynamic_cast<const DKUploadServiceDidUpdateScheduledUploadsEvent*>(&event))
        return scheduled->driveId;
    if (auto recent = dynamic_cast<const DKUploadServiceDidUpdateRecentlyUploadedEvent*>(&event))
        return recent->driveId;
    return std::nullopt;
}

}  // namespace

std::shared_ptr<AppCollaborationUploads> AppCollaborationUploads::create(const std::shared_ptr<OVListenersDispatcher>& listenersDispatcher)
{
    // The object must be owned by a shared_ptr before it is registered as a listener, and observe
    // relies on that too for weak_from_this. Without a dispatcher it can still be queried, but no
    // events arrive through it.
    std::shared_ptr<AppCollaborationUploads> uploads(new AppCollaborationUploads());
    if (listenersDispatcher) {
        for (const auto& type : {OVEventType::of<DKUploadServiceDidUpdateFailedUploadsEvent>(),
                                 OVEventType::of<DKUploadServiceDidUpdateScheduledUploadsEvent>(),
                                 OVEventType::of<DKUploadServiceDidUpdateRecentlyUploadedEvent>()})
            listenersDispatcher->addListener(uploads, type, uploads->m_eventsQueue);
    }
    return uploads;
}

void AppCollaborationUploads::setUploadService(std::weak_ptr<DKUploadService> uploadService)
{
    MutexLock lock(m_mutex);
    m_uploadService = std::move(uploadService);
}

std::shared_ptr<DKUploadService> AppCollaborationUploads::uploadService() const
{
    MutexLock lock(m_mutex);
    // The caller gets a strong pointer, which keeps the service alive while its lists are read, or
    // null when the service is unset or gone.
    return m_uploadService.lock();
}

std::vector<CollaborationUpload> AppCollaborationUploads::scheduledUploads(const std::string& driveId)
{
    std::vector<CollaborationUpload> entries;
    if (auto service = uploadService())
        for (const auto& upload : service->scheduledUploadsForDriveId(driveId))
            entries.push_back(transfering(upload, driveId));
    return entries;
}

std::vector<CollaborationUpload> AppCollaborationUploads::entriesOfDrive(const std::string& driveId)
{
    std::vector<CollaborationUpload> entries;
    auto service = uploadService();
    if (!service)
        return entries;
    // Entries come in a fixed order: failed, scheduled, recently uploaded. Nothing is sorted by
    // timestamp or merged, so a path found in two of the lists appears twice.
    for (const auto& failure : service->uploadFailuresForDriveId(driveId)) {
        auto entry = CollaborationUpload::failed(failure.path(), driveId, static_cast<int>(failure.reason()));
        entry.timestamp = failure.timestamp();
        entries.push_back(std::move(entry));
    }
    for (const auto& upload : service->scheduledUploadsForDriveId(driveId))
        entries.push_back(transfering(upload, driveId));
    for (const auto& uploaded : service->recentlyUploadedForDriveId(driveId)) {
        auto entry = CollaborationUpload::transfered(uploaded.path(), driveId);
        entry.timestamp = uploaded.timestamp();
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::shared_ptr<void> AppCollaborationUploads::observe(Observer observer)
{
    std::uint64_t key = 0;
    {
        MutexLock lock(m_mutex);
        // Keys count up and are not reused, so a late forget cannot remove a newer observer.
        key = m_nextKey++;
        m_observers.emplace(key, std::move(observer));
    }
    std::weak_ptr<AppCollaborationUploads> weakSelf = weak_from_this();
    // The returned token holds a null pointer, yet its deleter still runs when the last copy goes,
    // and that ends the observation. Testing the token as a bool therefore gives false. The weak
    // reference lets a token outlive this object.
    return std::shared_ptr<void>(nullptr, [weakSelf, key](void*) {
        if (auto self = weakSelf.lock())
            self->forget(key);
    });
}

void AppCollaborationUploads::forget(std::uint64_t key)
{
    // Declared before the locked block so that it is destroyed after the unlock: an observer may
    // own another token, whose release would call forget and need the mutex again.
    Observer dropped;
    {
        MutexLock lock(m_mutex);
        auto found = m_observers.find(key);
        if (found == m_observers.end())
            return;
        dropped = std::move(found->second);
        m_observers.erase(found);
    }
    // What the observer holds goes outside the lock.
}

void AppCollaborationUploads::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    auto driveId = event ? driveOf(*event) : std::nullopt;
    if (!driveId)
        return;
    // Working on a copy lets an observer add or drop observers while it is called. One dropped
    // meanwhile may still get this round's entries.
    std::vector<Observer> observers;
    {
        MutexLock lock(m_mutex);
        for (const auto& [key, observer] : m_observers)
            observers.push_back(observer);
    }
    // With nobody observing, the service's three lists are not read.
    if (observers.empty())
        return;
    auto entries = entriesOfDrive(*driveId);
    for (const auto& observer : observers)
        if (observer)
            observer(entries);
}
