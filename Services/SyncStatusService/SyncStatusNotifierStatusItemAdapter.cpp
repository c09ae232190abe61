#include "Services/SyncStatusService/SyncStatusNotifierStatusItemAdapter.h"

namespace {

// Keeps the notifier's token as long as the observer's token lives.
class HeldToken final : public OVSyncStatusToken {
public:
    explicit HeldToken(std::unique_ptr<SyncStatusToken> token) : m_token(std::move(token)) {}

private:
    std::unique_ptr<SyncStatusToken> m_token;
};

}  // namespace

SyncStatusInfo SyncStatusNotifierStatusItemAdapter::reduced(const OVSyncStatusInfo& info)
{
    SyncStatusInfo copy;
    copy.status = static_cast<int>(info.status());
    copy.statusDescription = info.statusDescription();
    copy.newSkippedFiles = static_cast<int>(info.newSkippedFiles());
    copy.syncError = static_cast<int>(info.syncError());
    copy.allSkippedFiles = static_cast<int>(info.allSkippedFiles());
    return copy;
}

std::shared_ptr<OVSyncStatusToken> SyncStatusNotifierStatusItemAdapter::registerWithBlock(Block block)
{
    auto token = m_notifier->registerWithBlock([block = std::move(block)](const OVSyncStatusInfo& info) {
        if (block)
            block(reduced(info));
    });
    return std::make_shared<HeldToken>(std::move(token));
}
