// The command-line listings of offline and connected folders over the offline service's providers.
#pragma once

#include <memory>

#include "Services/CommandLineService/CommandLineFolderListings.h"

class DKOfflineFoldersProvider;
class DKOfflineService;

// Thread-safe; measures folder sizes on the caller's thread.
class CommandLineFolderListingsAdapter final : public CommandLineFolderListings {
public:
    CommandLineFolderListingsAdapter(std::shared_ptr<DKOfflineService> offlineService,
                                     std::shared_ptr<DKOfflineFoldersProvider> provider);

    Expected<std::vector<CommandLineOfflineFolderEntry>> offlineFolders() override;
    Expected<std::vector<CommandLineConnectedFolderEntry>> connectedFolders(const std::optional<Drive>& sourceDrive) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<DKOfflineService> m_offlineService;
    const std::shared_ptr<DKOfflineFoldersProvider> m_provider;
};
