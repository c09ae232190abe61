// Offline operations of the command line over the offline service.
#include "Services/CommandLineService/CommandLineOfflineOperationsAdapter.h"

#include <condition_variable>
#include <mutex>

#include "Common/Logger/Logger.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/OfflineFoldersService/DKCommandLineParamPathProvider.h"
#include "Services/OfflineFoldersService/DKOfflineService.h"
#include "Services/OfflineFoldersService/DKOfflineServiceEvents.h"
#include "Platform/Dispatch/Mutex.h"

namespace {
// The first answer that is not "the engine does not run yet" (the manager then runs the request later and
// answers again), or that one when nothing else came in time.
class Answer {
public:
    DKOfflineService::Completion completion()
    {
        return [self = m_state](const Status& result) {
            MutexLock lock(self->mutex);
            bool notRunning = !result && result.error().code == DKDesktopSyncManager::kNotRunningCode;
            if (notRunning) {
                self->notRunning = result;
                return;
            }
            if (!self->result)
                self->result = result;
            self->done.notify_all();
        };
    }
    Status wait(std::chrono::seconds limit)
    {
        MutexLock lock(m_state->mutex);
        if (m_state->done.wait_for(lock, limit, [&]() REQUIRES(m_state->mutex) { return m_state->result.has_value(); }))
            return *m_state->result;
        if (m_state->notRunning)
            return *m_state->notRunning;
        auto text = std::string("The sync engine did not answer");
        return makeUnexpected(Error::make(DKDesktopSyncManager::kErrorDomain, -1, text, {{Error::kLocalizedDescriptionKey, text}}));
    }

private:
    struct State {
        Mutex mutex;
        std::condition_variable_any done;
        std::optional<Status> result GUARDED_BY(mutex);
        std::optional<Status> notRunning GUARDED_BY(mutex);
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

Error refused(const std::string& text)
{
    return Error::make("com.orvane.commandLine.offline", -1, text, {{Error::kLocalizedDescriptionKey, text}});
}
}

CommandLineOfflineOperationsAdapter::CommandLineOfflineOperationsAdapter(std::shared_ptr<DKOfflineService> offlineService,
                                                                         std::shared_ptr<DKCommandLineParamPathProvider> pathProvider)
    : m_offlineService(std::move(offlineService))
    , m_pathProvider(std::move(pathProvider))
{
}

Expected<std::pair<std::string, std::string>> CommandLineOfflineOperationsAdapter::connectedFolderPaths(
    const Drive& drive, const std::string& path, const std::string& cloudPath) const
{
    auto local = TRY(m_pathProvider->localDirectoryPathForPath(path, drive));
    auto cloud = SubscribedPath::normalizedPath(cloudPath);
    if (cloud.empty() || cloud.front() != '/')
        return makeUnexpected(refused("The cloud path must begin with \"/\""));
    return std::pair{std::move(local), std::move(cloud)};
}

std::string CommandLineOfflineOperationsAdapter::disconnectedFolderPath(const Drive& drive, const std::string& path) const
{
    return m_pathProvider->localDirectoryPathForPath(path, drive).value_or(SubscribedPath::normalizedPath(path));
}

Status CommandLineOfflineOperationsAdapter::perform(CommandLineFolderOperation operation, const Drive& drive,
                                                    const std::string& path, const std::string& cloudPath)
{
    Answer answer;
    auto completion = answer.completion();
    const auto& driveId = drive.driveID();
    bool sent = false;
    switch (operation) {
    case CommandLineFolderOperation::subscribe:
        sent = m_offlineService->subscribePaths({TRY(m_pathProvider->pathToSubscribeForPath(path, drive))}, driveId, false, completion);
        break;
    case CommandLineFolderOperation::unsubscribe:
        sent = m_offlineService->unsubscribePaths(TRY(m_pathProvider->pathsToUnsubscribeForPath(path, drive)), driveId, completion);
        break;
    case CommandLineFolderOperation::unsubscribeAll:
        sent = m_offlineService->unsubscribeAllForDriveId(driveId, completion);
        break;
    case CommandLineFolderOperation::include:
        sent = m_offlineService->includePaths({TRY(m_pathProvider->pathToIncludeForPath(path, drive))}, driveId, completion);
        break;
    case CommandLineFolderOperation::exclude:
        sent = m_offlineService->excludePaths({TRY(m_pathProvider->pathToExcludeForPath(path, drive))}, driveId, completion);
        break;
    case CommandLineFolderOperation::connect: {
        auto [local, cloud] = TRY(connectedFolderPaths(drive, path, cloudPath));
        sent = m_offlineService->connectFolder(local, cloud, driveId, false, kCommandLineSource, completion);
        break;
    }
    case CommandLineFolderOperation::disconnect:
        sent = m_offlineService->disconnectFolder(disconnectedFolderPath(drive, path), driveId, false, kCommandLineSource,
                                                  completion);
        break;
    }
    if (!sent)
        return makeUnexpected(refused("Files of this folder are open"));
    return answer.wait(kAnswerWait);
}

Expected<std::shared_ptr<const OVEvent>> CommandLineOfflineOperationsAdapter::requestEventForPendingCommand(
    CommandLineFolderOperation operation, const Drive& drive, const std::string& path, const std::string& cloudPath)
{
    const auto& driveId = drive.driveID();
    switch (operation) {
    case CommandLineFolderOperation::subscribe:
        return std::make_shared<const DKFolderSyncRequestedEvent>(driveId, TRY(m_pathProvider->pathToSubscribeForPath(path, drive)));
    case CommandLineFolderOperation::unsubscribe: {
        auto paths = TRY(m_pathProvider->pathsToUnsubscribeForPath(path, drive));
        if (paths.empty())
            return makeUnexpected(refused("No subscription for the given path exists"));
        return std::make_shared<const DKFolderUnsyncRequestedEvent>(driveId, paths.front());
    }
    case CommandLineFolderOperation::unsubscribeAll:
        return std::make_shared<const DKFolderUnsyncAllRequestedEvent>(driveId);
    case CommandLineFolderOperation::include:
        return std::make_shared<const DKIncludePathRequestedEvent>(driveId, TRY(m_pathProvider->pathToIncludeForPath(path, drive)));
    case CommandLineFolderOperation::exclude:
        return std::make_shared<const DKExcludePathRequestedEvent>(driveId, TRY(m_pathProvider->pathToExcludeForPath(path, drive)));
    case CommandLineFolderOperation::connect: {
        auto [local, cloud] = TRY(connectedFolderPaths(drive, path, cloudPath));
        return std::make_shared<const DKFolderConnectionRequestedEvent>(driveId, std::move(local), std::move(cloud));
    }
    case CommandLineFolderOperation::disconnect:
        return std::make_shared<const DKFolderDisconnectionRequestedEvent>(driveId, disconnectedFolderPath(drive, path));
    }
    return makeUnexpected(refused("Unknown folder command"));
}
