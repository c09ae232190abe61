/*
 * Turns a list item and its optional running operation into the status cell's text and tooltip,
 * the operation taking precedence over the item's own status.
 */
#include "Components/DrivesSettings/DriveStatusCellModel.h"

#include "Components/DrivesSettings/DrivesStrings.h"

std::optional<DriveStatusCellModel> DriveStatusCellModel::make(const DrivesListItem& item,
                                                               std::optional<DrivesViewModel::OperationProgress> progress)
{
    // A running operation hides the stored status: a mounted drive being disconnected shows the
    // disconnecting text, without a tooltip.
    if (progress)
        return DriveStatusCellModel{progress == DrivesViewModel::OperationProgress::connecting ? DrivesStrings::statusConnecting()
                                                                                            : DrivesStrings::statusDisconnecting(),
                                    std::nullopt};
    std::optional<std::string> hostName;
    if (item.drive && item.drive->connectedHost)
        hostName = item.drive->connectedHost->name;
    switch (item.status()) {
    case 0: return DriveStatusCellModel{DrivesStrings::statusDisconnected(), std::nullopt};
    case 1: return DriveStatusCellModel{DrivesStrings::statusConnected(), std::nullopt};
    // States 2 and 3 name the host in the tooltip, which is left out when the drive has no
    // connectedHost; the label shows either way.
    case 2:
        return DriveStatusCellModel{DrivesStrings::statusVortiqConnected(),
                                    hostName ? std::optional(DrivesStrings::statusVortiqConnectedTooltip(*hostName)) : std::nullopt};
    case 3:
        return DriveStatusCellModel{DrivesStrings::statusVortiqOffline(),
                                    hostName ? std::optional(DrivesStrings::statusVortiqOfflineTooltip(*hostName)) : std::nullopt};
    default: return std::nullopt;
    }
}
