/*
 * Wires the URL events' listener to the services of the running application and registers the
 * delegate that answers IPC calls for it. The collaborators are filled first, then moved into the
 * listener, and the delegate is built last because it needs the finished listener. Missing parts
 * do not stop the composition: both objects are returned in every case.
 */
#include "App/URLEventsListenerComposer.h"

#include "App/Drives/AppDrivesCollaborators.h"
#include "App/URLEvents/AppURLEventsAdapters.h"
#include "App/URLEvents/URLEventsCallsDelegate.h"
#include "App/URLEvents/URLEventsListener.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "Common/Logger/Logger.h"
#include "Common/Logger/ZDLoggerFactory.h"
#include "Components/Alerts/HeadlessAlertDisplay.h"
#include "Components/Authentication/Domains/OrvaneDomain.h"
#include "Components/OpenFileManager/OpenFileManager.h"
#include "Platform/Dispatch/DispatchQueue.h"

URLEventsListenerComposer::Composed URLEventsListenerComposer::compose(Parts parts)
{
    URLEventsListener::Collaborators collaborators;
    collaborators.addon.forwarder =
        std::make_shared<DKAddonCommandsForwarder>(std::make_shared<AppServerNotificationPublisher>(parts.orvaneDriveServer));
    collaborators.addon.drivesProvider = std::make_shared<AppURLEventsDrivesProvider>(parts.drivesService);
    collaborators.addon.driveConnector = std::make_shared<AppURLEventsDriveConnector>(parts.drivesService, parts.driveConnector);
    collaborators.addon.connectionConfirmation =
        std::make_shared<AppURLEventsConnectionConfirmation>(&HeadlessAlertDisplay::runModal);
    collaborators.addon.serviceDomain = OrvaneDomain::shared().domain();
    // A channel that cannot be opened costs only single sign-on: the failure goes to the shared
    // log, the collaborator stays null and the other schemes work on.
    auto singleSignOnIPC = SingleSignOnIPC::open();
    if (singleSignOnIPC)
        collaborators.singleSignOnIPC = *singleSignOnIPC;
    else
        Logger::sharedLogger()->error("Cannot open the single sign-on channel", {{"error", singleSignOnIPC.error().message}});
    collaborators.logger = ZDLoggerFactory::sharedInstance().loggerWithLogFileName(URLEventsListener::kLogFileName);
    // Documents the desktop hands over ("file" URLs, also from a second start) go to the open-file manager.
    collaborators.openFile = [openFileManager = std::move(parts.openFileManager)](const std::string& path) {
        if (auto manager = openFileManager.lock())
            manager->handle(path);
    };
    Composed composed;
    composed.urlEventsListener = std::make_shared<URLEventsListener>(std::move(collaborators));
    composed.urlEventsCallsDelegate = std::make_shared<URLEventsCallsDelegate>(composed.urlEventsListener, DispatchQueue::main(),
                                                                              std::move(parts.reopen));
    // Without a dispatcher the delegate still exists, but no call is routed to it from here.
    if (parts.serverCallsDispatcher)
        parts.serverCallsDispatcher->setDelegate(composed.urlEventsCallsDelegate, URLEventsCallsDelegate::kPrefix);
    return composed;
}
