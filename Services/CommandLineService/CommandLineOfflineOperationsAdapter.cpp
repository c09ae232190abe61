// Offline operations of the command line over the offline service.
#include "Services/CommandLineService/CommandLineOfflineOperationsAdapter.h"

#include <condition_variable>
#include <mutex>

#include "Common/Logger/Logger.h"
#include "Services/DesktopSync/DKDesktopSyncManager.h"
#include "Services/OfflineFoldersService/DKCommandLineParamPathProvider.h"
#include "Services/OfflineFoldersService/DKOfflineService.h"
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

Status CommandLineOfflineOperationsAdapter::perform(CommandLineFolderOperation operation, const Drive& drive,
                                                    const std::string& path, const std::string& cloudPath)
{
    return start(operation, drive, path, cloudPath, true);
}

void CommandLineOfflineOperationsAdapter::runPendingCommand(CommandLineFolderOperation operation, const Drive& drive,
                                                            const std::string& path, const std::string& cloudPath)
{
    auto started = start(operation, drive, path, cloudPath, false);
    if (!started)
        Logger::sharedLogger()->info("Pending command dropped", {{"driveId", drive.driveID()}, {"error", started.error().message}});
}

Status CommandLineOfflineOperationsAdapter::start(CommandLineFolderOperation operation, const Drive& drive,
                                                  const std::string& path, const std::string& cloudPath, bool wait)
{
    Answer answer;
    auto completion = wait ? answer.completion() : DKOfflineService::Completion();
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
        auto local = TRY(m_pathProvider->localDirectoryPathForPath(path, drive));
        auto cloud = SubscribedPath::normalizedPath(cloudPath);
        if (cloud.empty() || cloud.front() != '/')
            return makeUnexpected(refused("The cloud path must begin with \"/\""));
        sent = m_offlineService->connectFolder(local, cloud, driveId, false, kCommandLineSource, completion);
        break;
    }
    case CommandLineFolderOperation::disconnect: {
        // A folder that no longer exists can still be disconnected: its path is taken as stored.
        auto local = m_pathProvider->localDirectoryPathForPath(path, drive).value_or(SubscribedPath::normalizedPath(path));
        sent = m_offlineService->disconnectFolder(local, driveId, false, kCommandLineSource, completion);
        break;
    }
    }
    if (!sent)
        return makeUnexpected(refused("Files of this folder are open"));
    if (!wait)
        return {};
    return answer.wait(kAnswerWait);
}
