/*
 * Tells renames from moves: "/A/x" to "/a/y" is a rename, "/A/x" to "/a/x" is not, because the
 * names match.
 */
#include "FileSystem/Volume/Validation/DKMoveOperationType.h"

#include "Common/CloudPath/CloudPath.h"
#include "FileSystem/Volume/Validation/MoveValidationPaths.h"

bool DKMoveOperationType::isRename() const
{
    using namespace movevalidation;
    return CloudPath::lastComponent(source) != CloudPath::lastComponent(destination) &&
        equalIgnoringCase(CloudPath::parent(source), CloudPath::parent(destination));
}
