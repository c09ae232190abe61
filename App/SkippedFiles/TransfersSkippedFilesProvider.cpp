#include "App/SkippedFiles/TransfersSkippedFilesProvider.h"

#include "Common/Logger/Logger.h"
#include "Services/UploadService/DKUploadServiceEvents.h"

namespace {

std::vector<CommandLineSkippedFile> filesFrom(const std::vector<SkippedFilesEntry>& entries)
{
    std::vector<CommandLineSkippedFile> files;
    files.reserve(entries.size());
    for (const auto& entry : entries)
        files.push_back(TransfersSkippedFilesProvider::fileFrom(entry));
    return files;
}

}  // namespace

std::shared_ptr<TransfersSkippedFilesProvider> TransfersSkippedFilesProvider::create(std::shared_ptr<CommandLineTransfers> transfers,
                                                                                     std::shared_ptr<OVListenersDispatcher> bus,
                                                                                     DispatchQueuePtr workQueue)
{
    auto provider = std::shared_ptr<TransfersSkippedFilesProvider>(new TransfersSkippedFilesProvider(
        std::move(transfers), workQueue ? std::move(workQueue) : DispatchQueue::createSerial("com.orvane.skippedFiles")));
    if (bus) {
        bus->addListener(provider, OVEventType::of<DKUploadServiceDidUpdateScheduledUploadsEvent>());
        bus->addListener(provider, OVEventType::of<DKUploadServiceDidUpdateRecentlyUploadedEvent>());
    }
    return provider;
}

TransfersSkippedFilesProvider::TransfersSkippedFilesProvider(std::shared_ptr<CommandLineTransfers> transfers, DispatchQueuePtr workQueue)
    : m_transfers(std::move(transfers)), m_workQueue(std::move(workQueue)), m_notifier(RefreshNotifier::create())
{
}

SkippedFilesEntry TransfersSkippedFilesProvider::entryFrom(const CommandLineSkippedFile& file)
{
    SkippedFilesEntry entry;
    entry.reason = static_cast<int>(file.reason);
    entry.path = file.path;
    entry.timestamp = file.timestamp;
    entry.driveId = file.driveId;
    entry.driveName = file.driveName;
    entry.origin = file.isOnline ? TransferOrigin::online() : TransferOrigin::offlineWithLocationId(0);
    return entry;
}

CommandLineSkippedFile TransfersSkippedFilesProvider::fileFrom(const SkippedFilesEntry& entry)
{
    return {entry.reason, entry.path, entry.timestamp, entry.driveId, entry.driveName, entry.origin.isOnline};
}

void TransfersSkippedFilesProvider::load(const ResultsPage&, Completion completion)
{
    std::weak_ptr<TransfersSkippedFilesProvider> weakSelf = weak_from_this();
    m_workQueue->async([weakSelf, completion = std::move(completion)] {
        auto self = weakSelf.lock();
        if (!self)
            return completion({{}, {}}, std::nullopt);
        auto groups = self->m_transfers->skippedFiles();
        if (!groups)
            return completion({{}, {}}, groups.error());
        std::vector<SkippedFilesEntry> entries;
        for (const auto& group : *groups)
            for (const auto& file : group)
                entries.push_back(entryFrom(file));
        completion(self->m_seen.split(entries), std::nullopt);
    });
}

void TransfersSkippedFilesProvider::markViewed(const std::vector<SkippedFilesEntry>& entries) { m_seen.markViewed(entries); }

void TransfersSkippedFilesProvider::retryUploads(const std::vector<SkippedFilesEntry>& entries)
{
    std::weak_ptr<TransfersSkippedFilesProvider> weakSelf = weak_from_this();
    m_workQueue->async([weakSelf, files = filesFrom(entries)] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (auto status = self->m_transfers->retryUploads(files); !status)
            Logger::sharedLogger()->error("Skipped files: retry failed", {{"error", status.error().description()}});
        self->m_notifier->notify();
    });
}

void TransfersSkippedFilesProvider::migrateSkippedFiles(const std::vector<SkippedFilesEntry>& entries,
                                                        std::function<void(std::optional<Failures>)> completion)
{
    std::weak_ptr<TransfersSkippedFilesProvider> weakSelf = weak_from_this();
    m_workQueue->async([weakSelf, entries, completion = std::move(completion)] {
        auto self = weakSelf.lock();
        std::optional<Failures> failures;
        Status status = self ? self->m_transfers->migrateSkippedFiles(filesFrom(entries))
                             : Status(makeUnexpected(Error::make("com.orvane.skippedFiles", 1, "The application is quitting")));
        if (!status) {
            failures.emplace();
            for (const auto& entry : entries)
                (*failures)[entry.driveId][entry.path] = status.error().localizedDescription();
        }
        if (self)
            self->m_notifier->notify();
        if (completion)
            completion(std::move(failures));
    });
}

void TransfersSkippedFilesProvider::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>&)
{
    if (m_announcementPending.exchange(true))
        return;  // one announcement already waits behind the loads it would cause
    std::weak_ptr<TransfersSkippedFilesProvider> weakSelf = weak_from_this();
    m_workQueue->async([weakSelf] {
        if (auto self = weakSelf.lock()) {
            self->m_announcementPending = false;
            self->m_notifier->notify();
        }
    });
}
