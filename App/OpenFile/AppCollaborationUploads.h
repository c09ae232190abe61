// The uploads a co-editing session follows, from the upload service: a drive's entries are its failed
// and skipped uploads (with their reasons), then its scheduled uploads (transferring, with their
// progress), then its recently uploaded files. The service's events on the bus (a drive's failures,
// scheduled or recent uploads stored anew) hand each observer the whole list of that drive. The upload
// service is built after the open-file manager: until it is set nothing is listed and nothing is told.
#pragma once

#include <map>
#include <memory>

#include "Common/EventBus/OVEventListener.h"
#include "Components/Collaboration/CollaborationUploadsProvider.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/Mutex.h"

class DKUploadService;
class OVListenersDispatcher;

// Thread-safe: all methods. m_mutex guards the service pointer and the observers; no observer is called
// holding it. Observers run on the adapter's serial queue, one event after the other, in their order.
class AppCollaborationUploads final : public CollaborationUploadsProvider,
                                      public OVEventListener,
                                      public std::enable_shared_from_this<AppCollaborationUploads> {
public:
    // Follows the upload service's three events on the bus (when one is given).
    static std::shared_ptr<AppCollaborationUploads> create(const std::shared_ptr<OVListenersDispatcher>& listenersDispatcher);
    void setUploadService(std::weak_ptr<DKUploadService> uploadService);

    // The drive's scheduled uploads, transferring (progress 0 before their bytes move).
    std::vector<CollaborationUpload> scheduledUploads(const std::string& driveId) override;
    [[nodiscard]] std::shared_ptr<void> observe(Observer observer) override;
    // The drive's whole list as observers get it.
    std::vector<CollaborationUpload> entriesOfDrive(const std::string& driveId);

    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

private:
    static constexpr const char* kQueueLabel = "com.orvane.openfile.uploads";
    AppCollaborationUploads() = default;
    std::shared_ptr<DKUploadService> uploadService() const;
    void forget(std::uint64_t key);

    const DispatchQueuePtr m_eventsQueue = DispatchQueue::createSerial(kQueueLabel);
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::weak_ptr<DKUploadService> m_uploadService GUARDED_BY(m_mutex);
    std::map<std::uint64_t, Observer> m_observers GUARDED_BY(m_mutex);
    std::uint64_t m_nextKey GUARDED_BY(m_mutex) = 1;
};
