// The sync-status notifier as the status item and the main tab bar observe it: each summary reaches them
// reduced to its status value, its status line and its count of new skipped files.
#pragma once

#include <memory>

#include "Components/UIKit/StatusBar/OVSyncStatusNotifierProtocol.h"
#include "Services/SyncStatusService/SyncStatusNotifier.h"

// Owner: the application's user interface. Thread-safe (the notifier is); observers run where the
// notifier calls them.
class SyncStatusNotifierStatusItemAdapter final : public OVSyncStatusNotifierProtocol {
public:
    explicit SyncStatusNotifierStatusItemAdapter(std::shared_ptr<SyncStatusNotifier> notifier) : m_notifier(std::move(notifier)) {}

    std::shared_ptr<OVSyncStatusToken> registerWithBlock(Block block) override;

    // The reduced copy of a summary.
    static SyncStatusInfo reduced(const OVSyncStatusInfo& info);

private:
    // Set once in the constructor.
    const std::shared_ptr<SyncStatusNotifier> m_notifier;
};
