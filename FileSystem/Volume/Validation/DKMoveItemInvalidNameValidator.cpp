/*
 * Refuses a move whose destination name the cloud would not accept, raising the alert before it
 * fills in the error.
 */
#include "FileSystem/Volume/Validation/DKMoveItemInvalidNameValidator.h"

#include "Common/CloudPath/CloudPath.h"
#include "FileSystem/Volume/Validation/DKFilenameValidation.h"
#include "FileSystem/Volume/Validation/MoveValidationPaths.h"

using namespace movevalidation;

DKMoveItemInvalidNameValidator::DKMoveItemInvalidNameValidator(DKMoveAlerts& alerts) : m_alerts(alerts) {}

bool DKMoveItemInvalidNameValidator::validate(const std::string& source, const std::string& destination, Error* error,
                                              const DKApplicationInformation&)
{
    if (DKFilenameValidation::fileNameValid(CloudPath::lastComponent(destination)))
        return true;
    // Equal parent folders, letter case aside, make this a rename rather than a move: "/A/x" to
    // "/a/y?" is reported as a rename, "/A/x" to "/B/y?" as a move.
    m_alerts.itemNameCannotContain(source,
                                   equalIgnoringCase(CloudPath::parent(source), CloudPath::parent(destination)));
    fill(error);
    return false;
}
