// Where the sync status comes from: the sync-status service's notifier, the test harness's mock, or the
// empty stand-in until the sync-status service is wired.
#pragma once

#include <functional>
#include <memory>

#include "Components/UIKit/StatusBar/SyncStatusInfo.h"

// The registration lives as long as its token.
class OVSyncStatusToken {
public:
    virtual ~OVSyncStatusToken() = default;
};

class OVSyncStatusNotifierProtocol {
public:
    using Block = std::function<void(const SyncStatusInfo&)>;
    virtual ~OVSyncStatusNotifierProtocol() = default;
    // Calls the block with every status report, on any queue, until the token is released.
    [[nodiscard]] virtual std::shared_ptr<OVSyncStatusToken> registerWithBlock(Block block) = 0;
};

// Reports nothing: the stand-in until the sync-status service exists.
class OVNullSyncStatusNotifier : public OVSyncStatusNotifierProtocol {
public:
    std::shared_ptr<OVSyncStatusToken> registerWithBlock(Block) override
    {
        return std::make_shared<OVSyncStatusToken>();
    }
};
