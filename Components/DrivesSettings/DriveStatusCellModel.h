// What the status column shows of a drive: its status text (or the operation in progress) and, for the
// appliance states, a tooltip naming the host.
#pragma once

#include <optional>
#include <string>

#include "Components/DrivesSettings/DrivesListItem.h"
#include "Components/DrivesSettings/DrivesViewModel.h"

// Value type, built for each row each time the table draws it.
struct DriveStatusCellModel {
    std::string statusLabel;
    std::optional<std::string> tooltip;

    // None for a status outside 0 to 3 (the drive model never gives one): no cell is built for it.
    static std::optional<DriveStatusCellModel> make(const DrivesListItem& item,
                                                    std::optional<DrivesViewModel::OperationProgress> progress);
    bool operator==(const DriveStatusCellModel&) const = default;
};
