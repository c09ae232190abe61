/*
 * Reads the connected drives' pending counts once, then either terminates directly or leaves the
 * decision to the quit alert's response callback.
 */
#include "App/StatusBar/AppUserQuit.h"

#include "Common/Logger/Logger.h"
#include "Components/Alerts/AlertDisplay.h"
#include "Components/DriveOperationCoordinators/DKApplicationLifecycleHandler.h"

void AppUserQuit::quit(const UnsyncedFilesOfConnectedDrives& unsyncedFiles, const std::shared_ptr<AlertDisplay>& alerts,
                       const std::function<void()>& terminate)
{
    auto connected = unsyncedFiles ? unsyncedFiles() : std::nullopt;
    // Tests for a missing result, not an empty map: a connected drive with nothing pending still
    // asks.
    if (!connected || !alerts) {
        if (terminate)
            terminate();
        return;
    }
    // The lambda copies `terminate` because the answer may arrive after this call has returned,
    // when the caller's reference could dangle.
    alerts->present(DKApplicationLifecycleHandler::quitAlert(*connected), [terminate](int response) {
        // Only the quit button quits: cancelled, or closed without an answer, the application runs on.
        if (response != MessageProvider::kFirstButtonResponse) {
            Logger::sharedLogger()->info(response == MessageProvider::kAbortResponse ? "Quit alert closed without an answer"
                                                                                     : "Quit cancelled by the user");
            return;
        }
        Logger::sharedLogger()->info("Quit confirmed by the user");
        if (terminate)
            terminate();
    });
}
