#include "App/FinderActions/AppSearchInFolderStandIn.h"

#include "Common/Logger/Logger.h"

void AppSearchInFolderStandIn::searchIn(const OVSearchLocation& location)
{
    Logger::sharedLogger()->info("Search in folder asked; the search window is not available",
                                 {{"driveId", location.drive ? location.drive->driveID() : std::string()},
                                  {"path", location.path}});
}
