// Refuses a rename or move the user's rights in the folders do not allow: renaming needs write, taking a
// wanted item out of a folder needs delete (or its upload still running), putting one into a folder needs
// read and write. A refusal withdraws the pending-deletion marks of both paths (a save sequence).
#pragma once

#include <memory>

#include "Common/Logger/Logger.h"
#include "FileSystem/Volume/Validation/DKFileSystemItemValidator.h"
#include "FileSystem/Volume/Validation/DKItemValidator.h"
#include "FileSystem/Volume/Validation/DKMoveAlerts.h"
#include "FileSystem/Volume/Validation/DKMoveValidationContext.h"

// The context and alerts must outlive it. Called on the rename's thread.
class DKMoveItemPermissionValidator final : public DKItemValidator {
public:
    DKMoveItemPermissionValidator(DKMoveValidationContext& context, DKMoveAlerts& alerts,
                                  std::shared_ptr<DKFileSystemItemValidator> fileSystemValidator, std::shared_ptr<Logger> logger);
    bool validate(const std::string& source, const std::string& destination, Error* error,
                  const DKApplicationInformation& application) override;

private:
    DKMoveValidationContext& m_context;
    DKMoveAlerts& m_alerts;
    const std::shared_ptr<DKFileSystemItemValidator> m_fileSystemValidator;
    const std::shared_ptr<Logger> m_logger;
};
