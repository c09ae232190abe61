// Makes the application's search window: the cloud search of the backend provider over the drives
// service's drives, opening hits through the mount; its location list connects drives through the drive
// connector and picks folders of the mounted drives.
#pragma once

#include <functional>
#include <memory>
#include <string>

class DKDriveConnector;
class DKDrivesService;
class OVBackendProvider;
class OVConnectionMonitorProtocol;
class OVListenersDispatcher;
class OVThumbnailsProvider;
class SearchResultsViewController;

class AppSearchWindowFactory {
public:
    struct Parts {
        std::shared_ptr<OVBackendProvider> backendProvider;
        std::shared_ptr<DKDrivesService> drivesService;
        std::shared_ptr<OVListenersDispatcher> listenersDispatcher;  // may be null: the drives list is read at each search
        std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor;  // none: always online
        std::function<void(const std::string& message)> showError;      // the search's alerts
        std::shared_ptr<OVThumbnailsProvider> thumbnailProvider;         // none: kind icons only
        // Connects a drive from the location list ("Connect"); none: the button only marks it.
        std::shared_ptr<DKDriveConnector> driveConnector;
        // Where the drives are mounted: the location list's folder picker opens there.
        std::string mountDirectory;
    };

    // Main queue: the window it makes lives on it. None without a backend provider or drives service.
    static std::function<std::unique_ptr<SearchResultsViewController>()> make(Parts parts);
};
