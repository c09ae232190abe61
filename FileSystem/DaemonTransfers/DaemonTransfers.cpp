/*
 * Supplies a placeholder for the daemon's transfers: build hands out an object whose uploading and
 * locking parts are null implementations and whose start and shutdown do nothing.
 */
#include "FileSystem/DaemonTransfers/DaemonTransfers.h"

namespace {

// Until the engines are wired: nothing is uploaded and nothing is locked.
class NullDaemonTransfers final : public DaemonTransfers {
public:
    std::shared_ptr<OrvaneFuseUploading> uploading() override { return m_uploading; }
    std::shared_ptr<OrvaneFuseLocking> locking() override { return m_locking; }
    // There is no provider here, so callers must be ready for null.
    std::shared_ptr<DKUploadDataProvider> uploadDataProvider() override { return nullptr; }
    void startUploading() override {}
    void shutdown() override {}

private:
    // Both parts are made once and shared, so repeated calls return the same objects.
    const std::shared_ptr<OrvaneFuseUploading> m_uploading = std::make_shared<OrvaneFuseNullUploading>();
    const std::shared_ptr<OrvaneFuseLocking> m_locking = std::make_shared<OrvaneFuseNullLocking>();
};

}  // namespace

// The configuration is ignored and this build has no failing path.
Expected<std::unique_ptr<DaemonTransfers>> DaemonTransfers::build(DaemonTransfersConfiguration)
{
    return std::unique_ptr<DaemonTransfers>(std::make_unique<NullDaemonTransfers>());
}
