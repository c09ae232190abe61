#include "App/Search/AppSearchWindowFactory.h"

#include "Components/DrivesSettings/Adapters/DrivesServiceAdapters.h"
#include "Components/Search/MountedSearchFileSystemInteractor.h"
#include "Components/Search/SearchResultsProvider.h"
#include "Components/Search/SearchResultsViewModel.h"
#include "Components/UIKit/Main/OVURLOpener.h"
#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "UI/Kit/FolderPicker/FolderPicker.h"
#include "UI/Main/Flows/HomeWireframe.h"
#include "UI/Search/SearchLocationDropdownListViewController.h"
#include "UI/Search/SearchResultsViewController.h"

std::function<std::unique_ptr<SearchResultsViewController>()> AppSearchWindowFactory::make(Parts parts)
{
    if (!parts.backendProvider || !parts.drivesService)
        return {};
    auto drives = DrivesServiceDrivesProvider::create(parts.drivesService, parts.listenersDispatcher);
    return [parts = std::move(parts), drives]() -> std::unique_ptr<SearchResultsViewController> {
        auto provider = SearchResultsProvider::create(parts.backendProvider);
        SearchResultsViewModel::Dependencies dependencies;
        dependencies.updater = provider;
        dependencies.drives = [drives] {
            std::vector<std::shared_ptr<Drive>> configured;
            for (const auto& item : drives->items())
                if (item.isDrive())
                    configured.push_back(item.drive);
            return configured;
        };
        dependencies.interactor = std::make_shared<MountedSearchFileSystemInteractor>();
        if (parts.showError)
            dependencies.showAlert = [showError = parts.showError](const std::string& message, SearchResultsViewModel::AlertKind) {
                showError(message);
            };
        dependencies.openAddress = [](const std::string& address) { OVURLOpener::defaultOpener()->open(address, nullptr, nullptr); };
        if (auto monitor = parts.connectionMonitor)
            dependencies.hasInternetConnection = [monitor] { return monitor->hasInternetConnection(); };
        auto window = HomeWireframe().instantiator().instantiate<SearchResultsViewController>(SearchResultsViewModel::create(dependencies), provider, nullptr);
        window->setThumbnailProvider(parts.thumbnailProvider);
        SearchLocationDropdownListViewModel::DrivesConnector connect;
        if (parts.driveConnector)
            connect = [weakConnector = std::weak_ptr<DKDriveConnector>(parts.driveConnector)](const std::shared_ptr<Drive>& drive,
                                                                                               std::function<void()> finished) {
                auto connector = weakConnector.lock();
                if (!connector)
                    return finished();
                connector->connect(drive, [finished = std::move(finished)](bool, std::shared_ptr<Drive>, std::optional<Error>) { finished(); });
            };
        // The folders the picker offers: those of the drives that are connected now.
        auto picker = std::make_shared<FolderPicker>(parts.mountDirectory, [drives] {
            FolderPickerLocation::Drives mounted;
            for (const auto& item : drives->items())
                if (item.isDrive() && item.drive->status() != DriveStatus::disconnected)
                    mounted.push_back(item.drive);
            return mounted;
        });
        window->setLocationDropdownViewModel(SearchLocationDropdownListViewModel::create(std::nullopt, {}, std::move(connect), std::move(picker)));
        return window;
    };
}
