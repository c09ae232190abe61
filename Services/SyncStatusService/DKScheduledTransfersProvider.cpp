#include "Services/SyncStatusService/DKScheduledTransfersProvider.h"

#include <algorithm>
#include <unordered_set>

#include "Services/OfflineFoldersService/DKOfflineServiceEvents.h"

namespace {

bool isFolder(const std::string& path)
{
    return !path.empty() && path.back() == '/';
}

DKScheduledTransfersProvider::Transfers transfersOf(const std::vector<OfflineTransferProgress>& reported)
{
    DKScheduledTransfersProvider::Transfers transfers;
    transfers.reserve(reported.size());
    for (const auto& entry : reported)
        transfers.emplace_back(entry.path, entry.bytesTransfered, entry.bytesToTransfer, entry.timestamp, entry.locationId,
                               entry.direction, entry.started);
    return transfers;
}

}  // namespace

std::shared_ptr<DKScheduledTransfersProvider> DKScheduledTransfersProvider::create(
    std::shared_ptr<DKUploadService> uploadService, std::shared_ptr<OVListenersDispatcher> listenersDispatcher)
{
    auto provider = std::shared_ptr<DKScheduledTransfersProvider>(new DKScheduledTransfersProvider(std::move(uploadService)));
    if (listenersDispatcher) {
        listenersDispatcher->addListener(provider, OVEventType::of<DKOfflineServiceSyncOperationStatusEvent>());
        listenersDispatcher->addListener(provider, OVEventType::of<DKOfflineServicePendingUploadsEvent>());
    }
    return provider;
}

DKScheduledTransfersProvider::DKScheduledTransfersProvider(std::shared_ptr<DKUploadService> uploadService)
    : m_uploadService(std::move(uploadService))
{
}

void DKScheduledTransfersProvider::updatePendingUploads(const Transfers& pending, const Transfers& finished,
                                                        const std::string& driveId)
{
    MutexLock lock(m_pendingMutex);
    auto& set = m_pendingOfflineUploads[driveId];
    for (const auto& transfer : pending)
        if (std::find(set.begin(), set.end(), transfer) == set.end())
            set.push_back(transfer);
    std::erase_if(set, [&](const DKFileTransferProgress& transfer) {
        return std::find(finished.begin(), finished.end(), transfer) != finished.end();
    });
}

void DKScheduledTransfersProvider::updateOngoingTransfers(Transfers transfers, const std::string& driveId)
{
    MutexLock lock(m_ongoingMutex);
    m_ongoingOfflineTransfers[driveId] = std::move(transfers);
}

void DKScheduledTransfersProvider::finalizeTransfersForDriveId(const std::string& driveId)
{
    {
        MutexLock lock(m_pendingMutex);
        m_pendingOfflineUploads.erase(driveId);
    }
    MutexLock lock(m_ongoingMutex);
    m_ongoingOfflineTransfers.erase(driveId);
}

std::vector<RecentsEntry> DKScheduledTransfersProvider::scheduledUploadsWithDrive(const std::shared_ptr<const Drive>& drive) const
{
    std::vector<RecentsEntry> entries;
    if (!drive)
        return entries;
    if (m_uploadService)
        for (const auto& upload : m_uploadService->scheduledUploadsForDriveId(drive->driveID()))
            entries.push_back(upload.started()
                                  ? RecentsEntry::transferingFile(upload.path(), std::nullopt, upload.timestamp(), TransferOrigin::online(),
                                                                  upload.bytesTransfered(), upload.bytesToTransfer(), drive)
                                  : RecentsEntry::pendingFile(upload.path(), std::nullopt, upload.timestamp(), TransferOrigin::online(), drive));
    // Offline entries once each, in the order first seen: transfers in progress win over pending ones.
    std::unordered_set<RecentsEntry> seen;
    std::vector<RecentsEntry> offline;
    auto add = [&](RecentsEntry entry) {
        if (seen.insert(entry).second)
            offline.push_back(std::move(entry));
    };
    Transfers ongoing, pending;
    {
        MutexLock lock(m_ongoingMutex);
        if (auto found = m_ongoingOfflineTransfers.find(drive->driveID()); found != m_ongoingOfflineTransfers.end())
            ongoing = found->second;
    }
    for (const auto& transfer : ongoing)
        if (!isFolder(transfer.path()))
            add(RecentsEntry::transferingFile(transfer.path(), std::nullopt, transfer.timestamp(),
                                              TransferOrigin::offlineWithLocationId(transfer.locationId().value_or(0)),
                                              transfer.bytesTransfered(), transfer.bytesToTransfer(), drive));
    {
        MutexLock lock(m_pendingMutex);
        if (auto found = m_pendingOfflineUploads.find(drive->driveID()); found != m_pendingOfflineUploads.end())
            pending = found->second;
    }
    for (const auto& transfer : pending)
        if (!isFolder(transfer.path()))
            add(RecentsEntry::pendingFile(transfer.path(), std::nullopt, transfer.timestamp(),
                                          TransferOrigin::offlineWithLocationId(transfer.locationId().value_or(0)), drive));
    entries.insert(entries.end(), std::make_move_iterator(offline.begin()), std::make_move_iterator(offline.end()));
    return entries;
}

void DKScheduledTransfersProvider::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    if (auto status = std::dynamic_pointer_cast<const DKOfflineServiceSyncOperationStatusEvent>(event)) {
        updateOngoingTransfers(transfersOf(status->status.transfersInProgress), status->status.driveId);
        if (status->status.isFinished)
            finalizeTransfersForDriveId(status->status.driveId);
    } else if (auto pending = std::dynamic_pointer_cast<const DKOfflineServicePendingUploadsEvent>(event)) {
        updatePendingUploads(transfersOf(pending->pendingUploads), transfersOf(pending->finishedUploads), pending->driveId);
    }
}
