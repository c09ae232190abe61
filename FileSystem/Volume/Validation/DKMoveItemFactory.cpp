/*
 * Assembles the checks of one rename into a handler that owns them. The collaborators are passed
 * on by reference and remain the caller's, whereas the item validator and logger are shared.
 */
#include "FileSystem/Volume/Validation/DKMoveItemFactory.h"

#include "FileSystem/Volume/Validation/DKMoveItemInvalidNameValidator.h"
#include "FileSystem/Volume/Validation/DKMoveItemInvalidValidator.h"
#include "FileSystem/Volume/Validation/DKMoveItemModifyAccessValidator.h"
#include "FileSystem/Volume/Validation/DKMoveItemPermissionValidator.h"

namespace {

std::vector<std::unique_ptr<DKItemValidator>> validators(DKMoveValidationContext& context, DKMoveAlerts& alerts,
                                                         DKMoveLockQueries& locks,
                                                         const std::shared_ptr<DKFileSystemItemValidator>& fileSystemValidator,
                                                         const std::shared_ptr<Logger>& logger)
{
    // Filled by push_back because an initializer list would have to copy the unique pointers,
    // which cannot be copied.
    std::vector<std::unique_ptr<DKItemValidator>> list;
    // The order decides which alert the user sees, since the handler stops at the first refusal: a
    // move that is both an invalid destination and badly named is reported as the former.
    list.push_back(std::make_unique<DKMoveItemInvalidValidator>(context, alerts, logger));
    list.push_back(std::make_unique<DKMoveItemInvalidNameValidator>(alerts));
    list.push_back(std::make_unique<DKMoveItemPermissionValidator>(context, alerts, fileSystemValidator, logger));
    list.push_back(std::make_unique<DKMoveItemModifyAccessValidator>(context, alerts, locks, fileSystemValidator));
    return list;
}

}  // namespace

DKMoveItemFactory::DKMoveItemFactory(DKMoveValidationContext& context, DKMoveAlerts& alerts, DKMoveLockQueries& locks,
                                     std::shared_ptr<DKFileSystemItemValidator> fileSystemValidator, std::shared_ptr<Logger> logger)
    : m_moveItemHandler(std::make_unique<DKMoveItemHandler>(validators(context, alerts, locks, fileSystemValidator, logger)))
{
}
