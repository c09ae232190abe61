// Refuses a destination name the service does not accept.
#pragma once

#include "FileSystem/Volume/Validation/DKItemValidator.h"
#include "FileSystem/Volume/Validation/DKMoveAlerts.h"

// The alerts must outlive it. Called on the rename's thread.
class DKMoveItemInvalidNameValidator final : public DKItemValidator {
public:
    explicit DKMoveItemInvalidNameValidator(DKMoveAlerts& alerts);
    bool validate(const std::string& source, const std::string& destination, Error* error,
                  const DKApplicationInformation& application) override;

private:
    DKMoveAlerts& m_alerts;
};
