// The command-line service's offline operations over the offline service: each path is resolved and
// checked by the path provider, then the change goes to the offline service, whose answer is awaited; a
// pending command becomes the request event the offline service listens to.
#pragma once

#include <chrono>
#include <memory>
#include <utility>

#include "Services/CommandLineService/CommandLineOfflineOperations.h"

class DKCommandLineParamPathProvider;
class DKOfflineService;

// Thread-safe; perform blocks its caller until the sync engine answered (at most kAnswerWait).
class CommandLineOfflineOperationsAdapter final : public CommandLineOfflineOperations {
public:
    // Long enough for a queued engine request behind a relaunch; a command-line call never waits longer.
    static constexpr auto kAnswerWait = std::chrono::seconds(30);
    static constexpr int kCommandLineSource = 8;

    CommandLineOfflineOperationsAdapter(std::shared_ptr<DKOfflineService> offlineService,
                                        std::shared_ptr<DKCommandLineParamPathProvider> pathProvider);

    Status perform(CommandLineFolderOperation operation, const Drive& drive, const std::string& path,
                   const std::string& cloudPath) override;
    Expected<std::shared_ptr<const OVEvent>> requestEventForPendingCommand(CommandLineFolderOperation operation,
                                                                           const Drive& drive, const std::string& path,
                                                                           const std::string& cloudPath) override;

private:
    // The connected folder's local path, then its cloud path, both as the offline service takes them.
    Expected<std::pair<std::string, std::string>> connectedFolderPaths(const Drive& drive, const std::string& path,
                                                                       const std::string& cloudPath) const;
    // A folder that no longer exists can still be disconnected: its path is then taken as given.
    std::string disconnectedFolderPath(const Drive& drive, const std::string& path) const;

    // Set once in the constructor.
    const std::shared_ptr<DKOfflineService> m_offlineService;
    const std::shared_ptr<DKCommandLineParamPathProvider> m_pathProvider;
};
