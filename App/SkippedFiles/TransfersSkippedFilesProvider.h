// The skipped-files screen over the application's transfers (the upload service's skips of the mounted
// drives and the sync engine's of offline folders): lists them split into new and seen ones, retries
// them, and cancels their uploads moving the files to the cancelled-uploads folder. The transfers wait
// for the engine, so every call runs on the provider's own work queue; the list is announced as changed
// after each retry or move and whenever the upload service reports new upload state.
#pragma once

#include <atomic>
#include <memory>

#include "Common/EventBus/OVEventListener.h"
#include "Common/EventBus/OVListenersDispatcher.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesSeenRegister.h"
#include "Components/UIKit/SkippedFiles/SkippedFilesServices.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Services/CommandLineService/CommandLineTransfers.h"

// Thread-safe: all methods. Completions and the notifier run on the work queue.
class TransfersSkippedFilesProvider final : public Provider<SkippedFilesEntry>,
                                            public SkippedFilesManager,
                                            public UploadingFilesMigrator,
                                            public OVEventListener,
                                            public std::enable_shared_from_this<TransfersSkippedFilesProvider> {
public:
    // `transfers` must not be null; with a bus the list refreshes on the upload service's events.
    static std::shared_ptr<TransfersSkippedFilesProvider> create(std::shared_ptr<CommandLineTransfers> transfers,
                                                                 std::shared_ptr<OVListenersDispatcher> bus,
                                                                 DispatchQueuePtr workQueue = nullptr);

    const std::shared_ptr<RefreshNotifier>& refreshNotifier() const override { return m_notifier; }
    // [new, earlier]; on a failure two empty sections and the error.
    void load(const ResultsPage& page, Completion completion) override;
    void markOpened(const std::vector<SkippedFilesEntry>&) override {}
    void markViewed(const std::vector<SkippedFilesEntry>& entries) override;
    void retryUploads(const std::vector<SkippedFilesEntry>& entries) override;
    // A failed move reports every entry of the request under its drive with the error's message.
    void migrateSkippedFiles(const std::vector<SkippedFilesEntry>& entries,
                             std::function<void(std::optional<Failures>)> completion) override;
    void listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event) override;

    static SkippedFilesEntry entryFrom(const CommandLineSkippedFile& file);
    static CommandLineSkippedFile fileFrom(const SkippedFilesEntry& entry);

private:
    TransfersSkippedFilesProvider(std::shared_ptr<CommandLineTransfers> transfers, DispatchQueuePtr workQueue);

    // Set once in the constructor.
    const std::shared_ptr<CommandLineTransfers> m_transfers;
    const DispatchQueuePtr m_workQueue;
    const std::shared_ptr<RefreshNotifier> m_notifier;
    SkippedFilesSeenRegister m_seen;  // thread-safe itself
    // A burst of upload reports (progress arrives many times a second) announces one change: set while an
    // announcement waits on the work queue.
    std::atomic<bool> m_announcementPending{false};
};
