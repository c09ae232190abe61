/*
 * Asks the validators one after another and stops at the first refusal, leaving the alert and the
 * error to the validator that refused.
 */
#include "FileSystem/Volume/Validation/DKMoveItemHandler.h"

#include "FileSystem/Volume/Validation/MoveValidationPaths.h"

Error DKMoveItemHandler::refusal()
{
    return movevalidation::refusal();
}

bool DKMoveItemHandler::canMoveItem(const std::string& source, const std::string& destination, Error* error,
                                    const DKApplicationInformation& application)
{
    // With an empty list every move is allowed.
    for (const auto& validator : m_validators)
        if (!validator->validate(source, destination, error, application))
            return false;
    return true;
}
