/*
 * Judges the parents, not the items, and accepts a move when both are offline or neither is.
 */
#include "FileSystem/Volume/Validation/DKMoveOriginValidator.h"

#include "Common/CloudPath/CloudPath.h"
#include "FileSystem/Volume/Validation/MoveValidationPaths.h"

bool DKMoveOriginValidator::validate(const std::string& source, const std::string& destination) const
{
    using namespace movevalidation;
    auto sourceParent = CloudPath::parent(source);
    auto destinationParent = CloudPath::parent(destination);
    // Parents differing only in letter case count as one folder and need no lookup.
    if (equalIgnoringCase(sourceParent, destinationParent))
        return true;
    return m_isPathInSubscribedPath(sourceParent) == m_isPathInSubscribedPath(destinationParent);
}
