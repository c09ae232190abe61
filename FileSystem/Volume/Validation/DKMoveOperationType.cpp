#include "FileSystem/Volume/Validation/DKMoveOperationType.h"

#include "FileSystem/Volume/Validation/MoveValidationPaths.h"

bool DKMoveOperationType::isRename() const
{
    using namespace movevalidation;
    return nameOf(source) != nameOf(destination) && equalIgnoringCase(parentOf(source), parentOf(destination));
}
