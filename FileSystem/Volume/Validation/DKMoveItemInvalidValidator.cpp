/*
 * Tests the destination path first and looks the item up only when that test hits, so an ordinary
 * move costs no database query; a refusal raises the alert, logs if there is a logger and fills
 * the error.
 */
#include "FileSystem/Volume/Validation/DKMoveItemInvalidValidator.h"

#include "Common/CloudPath/CloudPath.h"
#include "FileSystem/Volume/Validation/MoveValidationPaths.h"

using namespace movevalidation;

DKMoveItemInvalidValidator::DKMoveItemInvalidValidator(DKMoveValidationContext& context, DKMoveAlerts& alerts,
                                                       std::shared_ptr<Logger> logger)
    : m_context(context), m_alerts(alerts), m_logger(std::move(logger))
{
}

bool DKMoveItemInvalidValidator::invalidMove(const std::string& destination)
{
    // The match is exact, letter case included: "/Shared/a.txt" has the parent "/Shared" and
    // matches, "/Shared/x/a.txt" does not.
    auto parent = CloudPath::parent(destination);
    return parent == "/" || parent == "/Shared" || parent == "/Private";
}

bool DKMoveItemInvalidValidator::validate(const std::string& source, const std::string& destination, Error* error,
                                          const DKApplicationInformation&)
{
    if (!invalidMove(destination))
        return true;
    auto name = CloudPath::lastComponent(source);
    if (name == ".DS_Store" || name == "._.DS_Store")
        return true;
    // Tests that a type is present, not its value, so a known file (type 0) passes as a known
    // folder does.
    if (m_context.itemType(source))
        return true;
    m_alerts.invalidMove(destination);
    if (m_logger)
        m_logger->error("Moving item at path failed (save file failed,, permission error)",
                        {{"sourcePath", source}, {"destinationPath", destination}});
    fill(error);
    return false;
}
