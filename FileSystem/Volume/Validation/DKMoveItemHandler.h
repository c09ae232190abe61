// Whether the virtual file system may rename or move an item: its validators in order (DKMoveItemFactory
// builds the four of a rename: invalid destination, invalid name, permission, modify access); the first
// that refuses tells the user through one alert, withdraws pending-deletion marks where a save sequence
// was under way, and the operation fails with a POSIX-domain error of code -1. The origin validator
// (DKMoveOriginValidator) keeps items on their side of the offline folders' boundary.
//
// The cloud file system's block check (OrvaneFuse::blockMoveItemAtPath) builds a DKMoveItemFactory(context,
// alerts, locks, itemValidator, logger) for each rename and calls moveItemHandler().canMoveItem(source,
// destination, &error, application), then, for a move the handler allows, asks
// DKMoveOriginValidator::validate(source, destination) and refuses a wanted item's move across the boundary
// with the origin alert; the desktop-sync side, which serves the offline folders, asks the origin validator
// for the moves it takes and shows the same alert on no.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FileSystem/Volume/Validation/DKItemValidator.h"
#include "FileSystem/Volume/Validation/DKMoveAlerts.h"
#include "FileSystem/Volume/Validation/DKMoveLockQueries.h"
#include "FileSystem/Volume/Validation/DKMoveOperationType.h"
#include "FileSystem/Volume/Validation/DKMoveOriginValidator.h"
#include "FileSystem/Volume/Validation/DKMoveValidationContext.h"

// Holds its validators. Built per rename; called on the rename's thread.
class DKMoveItemHandler {
public:
    explicit DKMoveItemHandler(std::vector<std::unique_ptr<DKItemValidator>> validators)
        : m_validators(std::move(validators))
    {
    }

    // True when every validator allows, asked in order; the first refusal ends it.
    bool canMoveItem(const std::string& source, const std::string& destination, Error* error,
                     const DKApplicationInformation& application);

    // The refusal every validator hands back: POSIX domain, code -1.
    static Error refusal();

private:
    // Set once in the constructor.
    const std::vector<std::unique_ptr<DKItemValidator>> m_validators;
};
