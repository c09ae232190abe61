// The application's side of the add-on handler's collaborators: the drives service as the drives
// provider, the drive connector, and the user's consent asked with a modal alert (answered by the
// headless presenter until the windows exist). Header-only: the application links the services.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App/URLEvents/OVDriveConnector.h"
#include "Components/DriveOperationCoordinators/DKDriveConnector.h"
#include "Components/SupportLogs/Token/OVDrivesProvider.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "Services/DrivesService/DKDrivesService.h"

// The loaded drives, in the service's order, each a copy with its current mount state. Thread-safe.
class AppURLEventsDrivesProvider final : public OVDrivesProvider {
public:
    explicit AppURLEventsDrivesProvider(std::weak_ptr<DKDrivesService> drivesService) : m_drivesService(std::move(drivesService)) {}

    std::vector<std::shared_ptr<const Drive>> configuredDrives() const override
    {
        std::vector<std::shared_ptr<const Drive>> drives;
        auto service = m_drivesService.lock();
        if (!service)
            return drives;
        for (const auto& [uuid, drive] : service->loadedDrives()) {
            auto copy = std::make_shared<Drive>(*drive);
            copy->mountStatus = drive->mountStatus || service->isDriveMounted(uuid);
            drives.push_back(std::move(copy));
        }
        return drives;
    }

private:
    const std::weak_ptr<DKDrivesService> m_drivesService;
};

// Connects the loaded drive of the same UUID. Completions run on the connector's callback queue.
class AppURLEventsDriveConnector final : public OVDriveConnector {
public:
    AppURLEventsDriveConnector(std::weak_ptr<DKDrivesService> drivesService, std::weak_ptr<DKDriveConnector> connector)
        : m_drivesService(std::move(drivesService)), m_connector(std::move(connector))
    {
    }

    void connect(const Drive& drive, std::function<void(bool)> completion) override
    {
        auto service = m_drivesService.lock();
        auto connector = m_connector.lock();
        auto loaded = service ? service->loadedDrive(drive.driveUUID) : nullptr;
        if (!connector || !loaded) {
            completion(false);
            return;
        }
        connector->connect(loaded, [completion](bool success, std::shared_ptr<Drive>, std::optional<Error>) { completion(success); });
    }

private:
    const std::weak_ptr<DKDrivesService> m_drivesService;
    const std::weak_ptr<DKDriveConnector> m_connector;
};

// Asks with a modal alert whose default (first) button declines: a page's command alone never mounts a
// drive. presenter: shows the alert and answers the chosen button (1000 for the first, 1001 for the second).
class AppURLEventsConnectionConfirmation final : public AddonDriveConnectionConfirming {
public:
    static constexpr int kConnectButton = 1001;
    using Presenter = std::function<int(const std::string& message, const std::string& information,
                                        const std::vector<std::string>& buttons)>;

    explicit AppURLEventsConnectionConfirmation(Presenter presenter) : m_presenter(std::move(presenter)) {}

    bool confirmConnection(const Drive& drive, const std::string& pageURL) override
    {
        auto message = localizedString("URLEvents", "com.orvane.urlEvents.alert.connectDrive.title", "Connect drive X?");
        if (auto at = message.find('X'); at != std::string::npos)
            message.replace(at, 1, "“" + drive.driveName + "”");
        auto information = localizedString("URLEvents", "com.orvane.urlEvents.alert.connectDrive.message",
                                           "A page of the service asks to open a file on this drive: X");
        if (auto at = information.find('X'); at != std::string::npos)
            information.replace(at, 1, pageURL.substr(0, pageURL.find_first_of("?#")));
        std::vector<std::string> buttons{
            localizedString("URLEvents", "com.orvane.urlEvents.alert.connectDrive.cancel", "Cancel"),
            localizedString("URLEvents", "com.orvane.urlEvents.alert.connectDrive.connect", "Connect")};
        return m_presenter && m_presenter(message, information, buttons) == kConnectButton;
    }

private:
    const Presenter m_presenter;
};
