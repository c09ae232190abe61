// Refuses a move into the drive's root or directly into "/Shared" or "/Private" of an item the cloud does
// not have (".DS_Store" files aside).
#pragma once

#include <memory>

#include "Common/Logger/Logger.h"
#include "FileSystem/Volume/Validation/DKItemValidator.h"
#include "FileSystem/Volume/Validation/DKMoveAlerts.h"
#include "FileSystem/Volume/Validation/DKMoveValidationContext.h"

// The context and alerts must outlive it. Called on the rename's thread.
class DKMoveItemInvalidValidator final : public DKItemValidator {
public:
    DKMoveItemInvalidValidator(DKMoveValidationContext& context, DKMoveAlerts& alerts, std::shared_ptr<Logger> logger);
    // The destination's parent is exactly "/", "/Shared" or "/Private".
    static bool invalidMove(const std::string& destination);
    bool validate(const std::string& source, const std::string& destination, Error* error,
                  const DKApplicationInformation& application) override;

private:
    DKMoveValidationContext& m_context;
    DKMoveAlerts& m_alerts;
    const std::shared_ptr<Logger> m_logger;
};
