// Makes the lists an advanced window shows for one drive: its hosts, and its connected folders.
#pragma once

#include <memory>

#include "Common/Models/ConnectedFoldersEntry.h"
#include "Common/Models/Drive.h"
#include "Components/UIKit/DataSource/Provider.h"
#include "Services/DrivesService/Hosts/HostEntry.h"

// Main queue only.
class AdvancedProvidersFactory {
public:
    virtual ~AdvancedProvidersFactory() = default;
    // The drive's hosts; none when the hosts are not known here.
    virtual std::shared_ptr<Provider<HostEntry>> hostsProviderFor(const std::shared_ptr<const Drive>& drive) = 0;
    // The drive's connected folders.
    virtual std::shared_ptr<Provider<ConnectedFoldersEntry>> connectedFoldersProviderFor(const std::shared_ptr<const Drive>& drive) = 0;
};
