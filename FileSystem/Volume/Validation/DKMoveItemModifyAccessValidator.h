// Refuses a rename or move of a file someone else is working on: co-editing on the source or the
// destination, then a lock of another user on either (which also withdraws the pending-deletion marks).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "FileSystem/Volume/Validation/DKFileSystemItemValidator.h"
#include "FileSystem/Volume/Validation/DKItemValidator.h"
#include "FileSystem/Volume/Validation/DKMoveAlerts.h"
#include "FileSystem/Volume/Validation/DKMoveLockQueries.h"
#include "FileSystem/Volume/Validation/DKMoveValidationContext.h"

// The context, alerts and lock queries must outlive it. Called on the rename's thread.
class DKMoveItemModifyAccessValidator final : public DKItemValidator {
public:
    DKMoveItemModifyAccessValidator(DKMoveValidationContext& context, DKMoveAlerts& alerts, DKMoveLockQueries& locks,
                                    std::shared_ptr<DKFileSystemItemValidator> fileSystemValidator);
    bool validate(const std::string& source, const std::string& destination, Error* error,
                  const DKApplicationInformation& application) override;
    // A stored file, wanted for the application, that another user has locked (locking enabled for it).
    bool isFileLockedForPath(const std::string& path, const std::optional<std::string>& bundleID);
    // A stored file, wanted for the application, that is being co-edited.
    bool isFileCollaborationActiveWithPath(const std::string& path, const std::optional<std::string>& bundleID);

private:
    bool isLockableFile(const std::string& path, const std::optional<std::string>& bundleId);

    DKMoveValidationContext& m_context;
    DKMoveAlerts& m_alerts;
    DKMoveLockQueries& m_locks;
    const std::shared_ptr<DKFileSystemItemValidator> m_fileSystemValidator;
};
