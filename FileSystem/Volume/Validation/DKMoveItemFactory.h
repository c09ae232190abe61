// Builds the move-item handler of one rename: the four validators in their order (invalid destination,
// invalid name, permission, modify access) over the given collaborators.
#pragma once

#include <memory>

#include "Common/Logger/Logger.h"
#include "FileSystem/Volume/Validation/DKFileSystemItemValidator.h"
#include "FileSystem/Volume/Validation/DKMoveItemHandler.h"

// Built per rename; the context, alerts and lock queries must outlive it and its handler.
class DKMoveItemFactory {
public:
    DKMoveItemFactory(DKMoveValidationContext& context, DKMoveAlerts& alerts, DKMoveLockQueries& locks,
                      std::shared_ptr<DKFileSystemItemValidator> fileSystemValidator, std::shared_ptr<Logger> logger);
    DKMoveItemHandler& moveItemHandler() { return *m_moveItemHandler; }

private:
    // Set once in the constructor.
    const std::unique_ptr<DKMoveItemHandler> m_moveItemHandler;
};
